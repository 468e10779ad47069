// The message text editor as a real window on a real language file, and the built-in
// parameter descriptions it and the detail window share.
#include "supervision/message_text_editor.h"

#include <QPushButton>
#include <QTest>
#include <array>
#include <memory>

#include "core/directories.h"
#include "core/grid_draw.h"
#include "core/translation.h"
#include "mcu/micro_flash_image.h"
#include "platform/ini_file.h"
#include "tests/core/clocked_tree.h"
#include "tests/support/modal_dialogs.h"

namespace {

using zov::test::BoxRecorder;
using zov::test::WhenModal;

// Each case pairs a kind, a message number and a parameter index with its description. The empty
// ones cover an index past the message's last description (2/5/8), messages with no entry (2/2,
// 1/62, 3/1), kinds 0 and 4, and index 0; every one of them must return an empty text rather than
// fail.
TEST(ParamDescription, TheBuiltInTablesByKindNumberAndIndex) {
  struct Case {
    int kind, number, index;
    const char* expected;
  };
  const Case cases[] = {
      {2, 5, 7, "Dosingtimer in 1/10 sec)"},
      {2, 5, 8, ""},
      {2, 53, 4, "Max timer (sec.) "},
      {2, 17, 1, "pH value"},
      {2, 18, 4, "Number of errors"},
      {2, 2, 1, ""},
      {1, 15, 3, "Number of wash cycles"},
      {1, 1, 1, "Kilo washgods"},
      {1, 23, 9, "Group number"},
      {1, 62, 1, ""},
      {3, 40, 2, "Output number"},
      {3, 50, 4, "Calculated pumpcapacity/min"},
      {3, 1, 1, ""},
      {4, 5, 1, ""},
      {0, 5, 1, ""},
      {2, 5, 0, ""},
  };
  // The loop has no other trace, so the triple is streamed into the failure message to name the
  // case that broke.
  for (const Case& c : cases)
    EXPECT_EQ(TEvAlForm::ParamDescription(c.kind, c.number, c.index), QLatin1String(c.expected))
        << c.kind << " " << c.number << " " << c.index;
}

TEST(ParamDescription, Error72FollowsTheMicroCardsFlag) {
  // Clearing the shared image first makes the flag read as unset, so every index of error 72, even
  // 5, gives the same text.
  MicroFlashImage.Clear();
  EXPECT_EQ(TEvAlForm::ParamDescription(2, 72, 1), QStringLiteral("New prewater check delay in sec."));
  EXPECT_EQ(TEvAlForm::ParamDescription(2, 72, 2), QStringLiteral("New prewater check delay in sec."));
  EXPECT_EQ(TEvAlForm::ParamDescription(2, 72, 5), QStringLiteral("New prewater check delay in sec."));
  const std::array<std::uint8_t, 1> flag{1};
  // Once the flag is written, index 1 gets its own wording, index 2 keeps the old one and index 3
  // becomes empty. The flag changes how many descriptions there are, not just the words.
  MicroFlashImage.Write(0, 309, flag);
  EXPECT_EQ(TEvAlForm::ParamDescription(2, 72, 1), QStringLiteral("Prewater check delay timer in sec."));
  EXPECT_EQ(TEvAlForm::ParamDescription(2, 72, 2), QStringLiteral("New prewater check delay in sec."));
  EXPECT_EQ(TEvAlForm::ParamDescription(2, 72, 3), QString());
  // The image is global; clearing it again keeps the flag from reaching later tests.
  MicroFlashImage.Clear();
}

// Save is enabled by a click on the grid, as a user's would be.
void ClickCell(TEvAlForm* dialog, int col, int row) {
  // The click is aimed at the child widget under the cell's centre, with the point mapped into
  // that child's coordinates, so it lands where a real mouse would.
  const QPoint at = dialog->Grid->CellRect(col, row).center();
  QWidget* target = dialog->Grid->childAt(at);
  ASSERT_NE(target, nullptr);
  QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(dialog->Grid, at));
  // A click can leave the grid in editor mode; switching it off puts the grid back as the test had
  // it before OK is pressed.
  if (dialog->Grid->EditorMode()) dialog->Grid->SetEditorMode(false);
}

// Every test gets a fresh tree, the NO language file, TemporaryLanguage cleared and a new
// TEvAlForm. TearDown destroys the form before it resets those globals.
class MessageTextEditorTest : public zov::test::ClockedTree {
 protected:
  void SetUp() override {
    ClockedTree::SetUp();
    SetLanguageFile(LanguageDir + QStringLiteral("NO"));
    TemporaryLanguage = false;
    form = std::make_unique<TEvAlForm>();
  }
  void TearDown() override {
    form.reset();
    SetLanguageFile(QString());
    TemporaryLanguage = false;
    ClockedTree::TearDown();
  }
  QString Language(const QString& section, const QString& key) {
    return zov::IniFile::Read(tree.Path(QStringLiteral("Language/NO.INI")), section, key, QStringLiteral("<none>"));
  }
  std::unique_ptr<TEvAlForm> form;
};

TEST_F(MessageTextEditorTest, ShowsTheTextAndParametersAndSavesTheTranslations) {
  tree.WriteFile(QStringLiteral("Language/NO.INI"), "[Errors]\r\n5=Doseringsfeil\r\n[Error5]\r\n2=Kolonne\r\n");
  std::vector<QStringList> shown;
  QString title;
  bool saveEnabledAtStart = true;
  // The callback runs once the dialog is modal inside EditMessage, so it must be registered before
  // that call. The checks after EditMessage use only what it captured.
  WhenModal<TEvAlForm>([&](TEvAlForm* dialog) {
    title = dialog->windowTitle();
    saveEnabledAtStart = dialog->OKBtn->isEnabled();
    for (int row = 0; row < dialog->Grid->RowCount(); ++row)
      shown.push_back({dialog->Grid->Cells(0, row), dialog->Grid->Cells(1, row)});
    dialog->Grid->SetCells(1, 1, QStringLiteral("Doseringsfeil!"));
    dialog->Grid->SetCells(1, 3, QStringLiteral("Antall"));
    dialog->Grid->SetCells(1, 9, QStringLiteral("Ekstra"));
    // Only one cell is clicked, yet all three edited rows are saved.
    ClickCell(dialog, 1, 1);
    dialog->OKBtn->click();
  });
  // With 8 parameters the grid has 10 rows: a header, the message text, then parameters 1..8 in
  // rows 2..9. Row 3 therefore shows key 2 of [Error5], "Kolonne".
  form->EditMessage(QStringLiteral("Errors"), 2, 8, 5);
  EXPECT_EQ(title, QStringLiteral("Errors - 5"));
  EXPECT_FALSE(saveEnabledAtStart);
  ASSERT_EQ(shown.size(), 10u);
  EXPECT_EQ(shown[0], (QStringList{"Uk Language", "Your Language"}));
  EXPECT_EQ(shown[1][1], QStringLiteral("Doseringsfeil"));
  EXPECT_EQ(shown[2], (QStringList{"Name of the product", "Name of the product"}));
  EXPECT_EQ(shown[3], (QStringList{"Column Number", "Kolonne"}));
  // Row 8 is parameter 7, whose description comes from ParamDescription(2, 5, 7). It has no
  // translation, so the English text fills both columns and is saved as it is (see key 1).
  EXPECT_EQ(shown[8], (QStringList{"Dosingtimer in 1/10 sec)", "Dosingtimer in 1/10 sec)"}));
  EXPECT_EQ(shown[9], (QStringList{"", ""})) << "more parameters than descriptions";

  EXPECT_EQ(Language(QStringLiteral("Errors"), QStringLiteral("5")), QStringLiteral("Doseringsfeil!"));
  EXPECT_EQ(Language(QStringLiteral("Error5"), QStringLiteral("2")), QStringLiteral("Antall"));
  EXPECT_EQ(Language(QStringLiteral("Error5"), QStringLiteral("1")), QStringLiteral("Name of the product"));
  EXPECT_EQ(Language(QStringLiteral("Error5"), QStringLiteral("8")), QStringLiteral("Ekstra"));
}

// Saving one changed row leaves every other line of the language file as it was: a long
// text, quotes, blanks at a line's end, a key spelt "034".
TEST_F(MessageTextEditorTest, SavingOneRowLeavesEveryOtherByte) {
  // 16 copies of the 25-byte phrase make 400 bytes; 398 of them plus "ok" give a 400-byte text, so
  // a value cut short would fail the check.
  const QByteArray longText = QByteArray("Doseringsfeil i kolonne. ").repeated(16).left(398) + "ok";
  const QByteArray file = "[Errors]\r\n5=" + longText + "\r\n034=Gammel\r\n6=\"  Sitert  \"\r\n"
                          "[Error5]\r\n1=Produktnavn   \r\n2=Kolonne\r\n3=\"Teller \"\r\n\r\n[Events]\r\n1=Start\r\n";
  // line is the exact run of bytes the save may change, and edited is what must replace it.
  const struct {
    const char* name;
    int row;
    QByteArray line, edited;
  } cases[] = {
      {"a parameter", 3, "\r\n2=Kolonne\r\n", "\r\n2=Kolonnenummer\r\n"},
      {"the long text, kept whole", 1, "\r\n5=" + longText + "\r\n", "\r\n5=" + longText + "!\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tree.WriteFile(QStringLiteral("Language/NO.INI"), file);
    QString shown;
    WhenModal<TEvAlForm>([&](TEvAlForm* dialog) {
      shown = dialog->Grid->Cells(1, 1);
      // The cell text is the edited line after '=' without its trailing CRLF, e.g.
      // "Kolonnenummer".
      const QString edited = QString::fromLatin1(c.edited.mid(c.edited.indexOf('=') + 1).chopped(2));
      dialog->Grid->SetCells(1, c.row, edited);
      ClickCell(dialog, 1, c.row);
      dialog->OKBtn->click();
    });
    form->EditMessage(QStringLiteral("Errors"), 2, 3, 5);
    EXPECT_EQ(shown, QString::fromLatin1(longText));
    QByteArray expected = file;
    // Only that one run is swapped. The quoted value, the trailing blanks after "Produktnavn", the
    // key "034", the blank line and [Events] must all come back byte for byte.
    expected.replace(c.line, c.edited);
    EXPECT_EQ(tree.ReadFile(QStringLiteral("Language/NO.INI")), expected);
  }
}

TEST_F(MessageTextEditorTest, AMessageWithoutParametersAndTheCalibrationSection) {
  int rows = 0;
  WhenModal<TEvAlForm>([&](TEvAlForm* dialog) {
    rows = dialog->Grid->RowCount();
    dialog->Avbryt->click();
  });
  // No language file is written beforehand. With 0 parameters the grid has just the header and the
  // text row, and even Cancel leaves the text written to the file.
  form->EditMessage(QStringLiteral("Kalibrer"), 3, 0, 7);
  EXPECT_EQ(rows, 2);
  // The text missing from the language file is added with its English wording.
  EXPECT_NE(Language(QStringLiteral("Kalibrer"), QStringLiteral("7")), QStringLiteral("<none>"));
  // ParameterSection drops the section's last character and appends the number: "Kalibrer" becomes
  // "Kalibre12" and "Events" becomes "Event12".
  EXPECT_EQ(TEvAlForm::ParameterSection(QStringLiteral("Kalibrer"), 12), QStringLiteral("Kalibre12"));
  EXPECT_EQ(TEvAlForm::ParameterSection(QStringLiteral("Events"), 12), QStringLiteral("Event12"));
  EXPECT_EQ(TEvAlForm::ParameterSection(QStringLiteral("Errors"), 12), QStringLiteral("Error12"));
}

// Written as it stands, the text cell would add a line "17=forged". Instead that row is not
// written at all, while the parameter row is still saved. One box is shown, ending with " 1", the
// rejected row.
TEST_F(MessageTextEditorTest, ATranslationWithALineBreakIsNotWritten) {
  tree.WriteFile(QStringLiteral("Language/NO.INI"), "[Events]\r\n16=Vask\r\n");
  BoxRecorder boxes;
  WhenModal<TEvAlForm>([](TEvAlForm* dialog) {
    dialog->Grid->SetCells(1, 1, QStringLiteral("Vask\r\n17=forged"));
    dialog->Grid->SetCells(1, 2, QStringLiteral("Sykluser"));
    ClickCell(dialog, 1, 2);
    dialog->OKBtn->click();
  });
  form->EditMessage(QStringLiteral("Events"), 1, 1, 16);
  EXPECT_EQ(Language(QStringLiteral("Events"), QStringLiteral("16")), QStringLiteral("Vask"));
  EXPECT_EQ(Language(QStringLiteral("Events"), QStringLiteral("17")), QStringLiteral("<none>"));
  EXPECT_EQ(Language(QStringLiteral("Event16"), QStringLiteral("1")), QStringLiteral("Sykluser"));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_TRUE(boxes.Boxes()[0].text.endsWith(QStringLiteral(" 1")));
}

TEST_F(MessageTextEditorTest, NothingOpensWithATemporaryLanguageOrWithoutALanguageFile) {
  bool opened = false;
  const auto watch = [&] {
    WhenModal<TEvAlForm>([&](TEvAlForm* dialog) {
      opened = true;
      dialog->Avbryt->click();
    });
  };
  // The watch is registered once and stays pending through both blocked calls, so neither opens
  // the dialog nor creates NO.INI.
  TemporaryLanguage = true;
  watch();
  form->EditMessage(QStringLiteral("Events"), 1, 0, 16);
  TemporaryLanguage = false;
  SetLanguageFile(QString());
  form->EditMessage(QStringLiteral("Events"), 1, 0, 16);
  EXPECT_FALSE(opened);
  EXPECT_FALSE(tree.Exists(QStringLiteral("Language/NO.INI")));
  // A real opening afterwards proves the watch worked.
  SetLanguageFile(LanguageDir + QStringLiteral("NO"));
  form->EditMessage(QStringLiteral("Events"), 1, 0, 16);
  EXPECT_TRUE(opened);
}

}  // namespace
