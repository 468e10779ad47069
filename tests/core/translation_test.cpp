/*
 * Checks how the program picks a language file from the Language key in VarFil.ini's [Program]
 * section and translates through it. Free texts, numbered texts and form texts each look up their
 * own section in Language/Norsk.ini. A missing entry is written back with its English text as the
 * value, unless the INI format could not hold it. The Translation fixture must call
 * LoadLanguageFile after VarFil.ini is written, because the translators only use the LanguageFile
 * that call sets. The plain TextTables test checks the English lists that supply the defaults.
 */
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/text_tables.h"
#include "core/translation.h"
#include "platform/ini_file.h"
#include "tests/core/clocked_tree.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

class Translation : public zov::test::ClockedTree {
 protected:
  // A null body leaves the language file unwritten, but the language is still chosen. A later
  // translation then adds to a file that did not exist.
  void UseLanguage(const QByteArray& body) {
    tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Program]\r\nLanguage=Norsk\r\n");
    if (!body.isNull()) tree.WriteFile(QStringLiteral("Language/Norsk.ini"), body);
    LoadLanguageFile();
  }
  QByteArray File() const { return tree.ReadFile(QStringLiteral("Language/Norsk.ini")); }
  // The "<missing>" default lets a test tell an absent key from a key whose stored value is empty.
  QString Stored(const char* section, const QString& key) const {
    return zov::IniFile::Read(tree.Path(QStringLiteral("Language/Norsk.ini")), QLatin1String(section), key,
                              QStringLiteral("<missing>"));
  }
};

TEST_F(Translation, WithoutALanguageEverythingStaysEnglishAndNothingIsWritten) {
  // An empty Language value is the English case: every translator returns its input or the table
  // text, and the empty Language folder shows that nothing was written back.
  tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Program]\r\nLanguage=\r\n");
  LoadLanguageFile();
  EXPECT_TRUE(LanguageFile.isEmpty());
  EXPECT_EQ(TranslateText(QStringLiteral("Counter:")), QStringLiteral("Counter:"));
  EXPECT_EQ(TranslateSectionText(QStringLiteral("Errors"), 34, QStringLiteral("x")), QStringLiteral("x"));
  EXPECT_EQ(TranslatedErrorText(34), QStringLiteral("Lost communication to MCU"));
  EXPECT_TRUE(QDir(tree.Path(QStringLiteral("Language"))).isEmpty());
}

TEST_F(Translation, LanguageNamesThatLeaveTheFolderAreRefused) {
  // Names with "..", a slash or a backslash could point outside LanguageDir, so each one must
  // leave LanguageFile empty.
  for (const char* name : {"../x", "..", "sub/x", "a\\b"}) {
    tree.WriteFile(QStringLiteral("Data/VarFil.ini"), QByteArray("[Program]\r\nLanguage=") + name + "\r\n");
    LoadLanguageFile();
    EXPECT_TRUE(LanguageFile.isEmpty()) << name;
  }
  UseLanguage(QByteArray());
  // LanguageFile is LanguageDir plus the bare name, with no extension added, even when the file is
  // absent.
  EXPECT_EQ(LanguageFile, LanguageDir + QStringLiteral("Norsk"));
}

TEST_F(Translation, FreeTextsKeepTheirColonOutOfTheKeyAndMissingOnesAreAdded) {
  UseLanguage("[Text]\r\nCounter=Teller\r\n");
  // A trailing colon is cut off before the lookup and put back afterwards, so "Counter:" finds
  // Counter=Teller and returns "Teller:". A colon elsewhere stays in the key, as "Error: file"
  // does.
  const std::pair<const char*, const char*> cases[] = {
      {"Counter:", "Teller:"},
      {"Counter", "Teller"},
      {"Error: file", "Error: file"},
      {"Temp directory in use:", "Temp directory in use:"},
      {":", ":"},
      {"", ""},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(TranslateText(QString::fromUtf8(text)), QString::fromUtf8(expected)) << text;
  // Each untranslated text is added with itself as the value. The key never carries the trailing
  // colon, so "Temp directory in use:" has no entry of its own.
  EXPECT_EQ(Stored("Text", QStringLiteral("Error: file")), QStringLiteral("Error: file"));
  EXPECT_EQ(Stored("Text", QStringLiteral("Temp directory in use")), QStringLiteral("Temp directory in use"));
  EXPECT_EQ(Stored("Text", QStringLiteral("Temp directory in use:")), QStringLiteral("<missing>"));
}

TEST_F(Translation, TextsTheFileCannotHoldAreUsedInEnglishAndNeverWritten) {
  UseLanguage("[Text]\r\nA=B\r\n");
  const QByteArray before = File();
  // An '=', a line break, a leading ';' or a leading '[' would corrupt an entry or start a new
  // one. Such texts come back unchanged, and the file stays the same byte for byte.
  for (const char* text : {"x=y", "two\r\nlines", "one\nline", ";comment", "[Section]", "[Text] Counter"}) {
    EXPECT_EQ(TranslateText(QString::fromUtf8(text)), QString::fromUtf8(text)) << text;
    EXPECT_EQ(File(), before) << text;
  }
  EXPECT_EQ(TranslateSectionText(QStringLiteral("Texts"), 5, QStringLiteral("a\r\nb")), QStringLiteral("a\r\nb"));
  EXPECT_EQ(File(), before);
}

// The blanks around a text are no part of its entry and stay around its translation, at
// its first use as at every later one.
TEST_F(Translation, AKeyWithBlanksAroundIsOneEntryAsTheFileReadsIt) {
  UseLanguage("[Text]\r\nNovember=Novembre\r\n");
  // "December " is trimmed to the key December, which is added only once. The second call finds
  // it, so the file does not change.
  EXPECT_EQ(TranslateText(QStringLiteral("December ")), QStringLiteral("December "));
  const QByteArray once = File();
  EXPECT_EQ(TranslateText(QStringLiteral("December ")), QStringLiteral("December "));
  EXPECT_EQ(File(), once);
  EXPECT_EQ(once, QByteArray("[Text]\r\nNovember=Novembre\r\nDecember=December\r\n"));
  // The blanks around the text are put back around the translation: "  November\t" gives "
  // Novembre\t".
  EXPECT_EQ(TranslateText(QStringLiteral("  November\t")), QStringLiteral("  Novembre\t"));
  EXPECT_EQ(TranslateText(QStringLiteral(" December:")), QStringLiteral(" December:"));
  // A numbered text the same way: error 54 ends in a blank.
  EXPECT_EQ(TranslatedErrorText(54), QStringLiteral("Brundo Filter service "));
  EXPECT_EQ(TranslatedErrorText(54), QStringLiteral("Brundo Filter service "));
  // The trailing blank of error 54's English text is put back on whatever the file holds. The
  // changed value is also picked up on the next call.
  ASSERT_TRUE(zov::IniFile::Write(tree.Path(QStringLiteral("Language/Norsk.ini")), QStringLiteral("Errors"),
                                  QStringLiteral("54"), QStringLiteral("Brundo filterservice")));
  EXPECT_EQ(TranslatedErrorText(54), QStringLiteral("Brundo filterservice "));
}

TEST_F(Translation, NumberedTextsComeFromTheirSectionOrAreWrittenBack) {
  // Numbered texts use the sections Events, Errors, Kalibrer and an object's name. A missing
  // number is stored in its section with the English table text.
  UseLanguage("[Events]\r\n28=Start av Zov-Control\r\n[AskForm]\r\n3=Ja\r\n");
  EXPECT_EQ(TranslatedEventText(28), QStringLiteral("Start av Zov-Control"));
  EXPECT_EQ(TranslatedErrorText(34), QStringLiteral("Lost communication to MCU"));
  EXPECT_EQ(Stored("Errors", QStringLiteral("34")), QStringLiteral("Lost communication to MCU"));
  EXPECT_EQ(TranslatedCalibrationText(52), QStringLiteral("Please adjust \"Min Cnt Hz\" to minimum 8"));
  EXPECT_EQ(Stored("Kalibrer", QStringLiteral("52")), QStringLiteral("Please adjust \"Min Cnt Hz\" to minimum 8"));
  // Status 85 and error -1 have no text, so both give an empty string.
  EXPECT_EQ(TranslatedStatusText(85), QString());
  EXPECT_EQ(TranslatedErrorText(-1), QString());

  QObject form;
  form.setObjectName(QStringLiteral("AskForm"));
  EXPECT_EQ(TranslateFormText(&form, 3, QStringLiteral("Yes")), QStringLiteral("Ja"));
  const QByteArray before = File();
  // Number 0 returns the given default and writes nothing. Number 4 is missing, so it is stored
  // under the form's section.
  EXPECT_EQ(TranslateFormText(&form, 0, QStringLiteral("No")), QStringLiteral("No"));
  EXPECT_EQ(File(), before);
  EXPECT_EQ(TranslateFormText(&form, 4, QStringLiteral("No")), QStringLiteral("No"));
  EXPECT_EQ(Stored("AskForm", QStringLiteral("4")), QStringLiteral("No"));
}

TEST(TextTables, NumberingAndTextsAsTheListsKnowThem) {
  const struct {
    const char* const* table;
    int number;
    const char* text;
  } cases[] = {
      {EventTexts, 1, "Pre-Wash"},
      {EventTexts, 28, "Start of Zov-Control"},
      {EventTexts, 64, ""},
      {EventTexts, 69, "Max-Dosing timer exceeded"},
      {EventTexts, 75, "Actual group not defined in the dosingtable"},
      {ErrorTexts, 3, "interrupted. Restart by \"Restart Machines\" button"},
      {ErrorTexts, 33, "Possible water valve leakage !!! (PULSES received from counter when there is no active "
                       "waterflushing)"},
      {ErrorTexts, 52, ""},
      {ErrorTexts, 54, "Brundo Filter service "},
      {ErrorTexts, 75, "To less flush water for proper cleaning of routing valves"},
      {ErrorTexts, 76, ""},
      {StatusTexts, 29, "Program transfer"},
      {StatusTexts, 77, ""},
      {CalibrationTexts, 1, "Preflushing with water"},
      {CalibrationTexts, 24, "Error in calibration procedure"},
      {CalibrationTexts, 52, "Please adjust \"Min Cnt Hz\" to minimum 8"},
  };
  for (const auto& c : cases) EXPECT_STREQ(c.table[c.number], c.text) << c.number;
  // Each table is indexed from 1. Slot 0 and the unused numbers in between hold empty strings.
  for (const char* const* table : {EventTexts, ErrorTexts, StatusTexts, CalibrationTexts}) EXPECT_STREQ(table[0], "");
}

TEST_F(Translation, EventLinePrefixCarriesMachineColourAndTime) {
  // The prefix is "M", the machine number, the colour as a decimal number, and the time 10:15:30,
  // each part ended by ';'.
  EXPECT_EQ(EventLinePrefix(3, 255), QStringLiteral("M3;255;10:15:30;"));
  EXPECT_EQ(EventLinePrefix(12, 16711680), QStringLiteral("M12;16711680;10:15:30;"));
}

}  // namespace
