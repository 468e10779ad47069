// The translation editor on a real language file in a temp tree: the order of numbered
// rows, sections in file order, the texts a window's controls carry, the message tables,
// the keyed texts, its menu by the plant's settings, Save with the rows a language file
// cannot hold, who may open it, and its layout.
#include "core/edit_trans_form.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "tests/core/numbered_controls.h"

#include <array>
#include <functional>

#include "core/directories.h"
#include "core/global_settings.h"
#include "core/form_translation.h"
#include "core/grid_draw.h"
#include "core/rights.h"
#include "core/text_tables.h"
#include "core/translation.h"
#include "platform/ini_file.h"
#include "tests/core/clocked_tree.h"

// Stands in for the main window: the editor finds it by its class name.
class TZovMCUControl : public QWidget {
  Q_OBJECT

 public:
  // The editor loads the main window's texts from the section named after this object name, as the
  // main-window test expects.
  TZovMCUControl() {
    setObjectName(QStringLiteral("ZovMCUControl"));
    setWindowTitle(QStringLiteral("Orvane"));
    caption = new QLabel(QStringLiteral("Events"), this);
    // Tag 4 lists the caption's current text as the row "4=Events".
    caption->setProperty(kTagProperty, 4);
  }
  QLabel* caption;
};

namespace {

using zov::test::Numbered;

// A window with every kind of control the editor collects, and some it leaves alone.
class SetupWindow : public QWidget {
 public:
  // The object name is the section this window's texts are saved under, and tag 1 lists its title
  // as "1=Setup".
  SetupWindow() {
    setObjectName(QStringLiteral("SetupWindow"));
    setWindowTitle(QStringLiteral("Setup"));
    setProperty(kTagProperty, 1);
    auto* layout = new QVBoxLayout(this);
    // The expected rows below show the first number keying a control's text and the second its
    // hint: "5=Save" and "6=Save all".
    auto* save = Numbered(new QPushButton(QStringLiteral("Save"), this), 5, 6);
    save->setToolTip(QStringLiteral("Save all"));
    // Tag 0 lists no text, and this button's hint 40 is not listed either.
    auto* untaggedButton = Numbered(new QPushButton(QStringLiteral("Untagged"), this), 0, 40);
    untaggedButton->setToolTip(QStringLiteral("never listed"));
    // A frame lists its tag with an empty text, "7=", and its hint is not listed.
    auto* panel = Numbered(new QFrame(this), 7);
    panel->setToolTip(QStringLiteral("panel hint, never listed"));
    Numbered(new QGroupBox(QStringLiteral("Ports"), this), 8);
    Numbered(new QCheckBox(QStringLiteral("Active"), this), 9, 41);
    auto* edit = Numbered(new QLineEdit(this), 0, 10);
    edit->setToolTip(QStringLiteral("Type a name"));
    auto* label = Numbered(new QLabel(QStringLiteral("Name:"), this), 2, 11);
    label->setToolTip(QStringLiteral("The name"));
    // A label that shows a picture lists only its hint, "12=Logo"; tag 42 gets no row.
    auto* picture = Numbered(new QLabel(this), 42, 12);
    QPixmap pixels(4, 4);
    pixels.fill(Qt::red);
    picture->setPixmap(pixels);
    picture->setToolTip(QStringLiteral("Logo"));
    auto* menu = new QMenu(this);
    // An action in a menu is collected too, although the menu is in no layout.
    Numbered(menu->addAction(QStringLiteral("Print")), 13);
    auto* frame = new QWidget(this);
    // Controls inside frames are collected at any depth: 14, and 3 with 15 from the nested frame.
    frame->setProperty(kFrameProperty, true);
    Numbered(new QLabel(QStringLiteral("Temperature"), frame), 14);
    auto* inner = new QWidget(frame);
    inner->setProperty(kFrameProperty, true);
    Numbered(new QPushButton(QStringLiteral("Zoom"), inner), 3, 15)->setToolTip(QStringLiteral("Zoom in"));
    // The layout holds only some of the controls; the group box, check box and menu are collected
    // all the same.
    for (QWidget* w : std::initializer_list<QWidget*>{save, untaggedButton, panel, edit, label, picture, frame})
      layout->addWidget(w);
  }
};

// Each test runs with administrator access. TearDown takes away the rights and the language file,
// so neither carries over to the next test.
class EditTransFormTest : public zov::test::ClockedTree {
 protected:
  void SetUp() override {
    ClockedTree::SetUp();
    AdminAccess = true;
  }
  void TearDown() override {
    AdminAccess = false;
    ClearAllRights();
    SetLanguageFile(QString());
    ClockedTree::TearDown();
  }

  void UseLanguage(const QByteArray& content) {
    // VarFil.ini names the language Norsk; varFil_ is appended so that plant settings set before
    // survive this rewrite. The file is then loaded at once.
    tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Program]\r\nLanguage=Norsk\r\n" + varFil_);
    tree.WriteFile(QStringLiteral("Language/Norsk.ini"), content);
    LoadLanguageFile();
  }
  void PlantSettings(const QByteArray& program) {
    // The lines are kept so that a later UseLanguage writes them again.
    varFil_ = program;
    tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Program]\r\nLanguage=Norsk\r\n" + varFil_);
  }
  QByteArray LanguageBytes() const { return tree.ReadFile(QStringLiteral("Language/Norsk.ini")); }

  // Column 0 and 1 of every data row, "key=text".
  QStringList Rows() const {
    QStringList rows;
    // Row 0 is the Tag/Name header, so data rows start at 1.
    for (int r = 1; r < form.Grid->RowCount(); ++r) rows << form.Grid->Cells(0, r) + '=' + form.Grid->Cells(1, r);
    return rows;
  }
  void ClickGrid() {
    // A click on a data cell is what turns Lagre on, as the error-text test shows.
    QTest::mouseClick(form.Grid->viewport(), Qt::LeftButton, {}, form.Grid->CellRect(1, 1).center());
  }

  QByteArray varFil_;
  // The form is built with the fixture, before SetUp runs; the access test shows that rights count
  // when it is shown or executed.
  TEditTransForm form;
};

// Numbers stay sorted on insert, a repeated number replaces its text, and 0 and negative numbers
// are dropped. ClearGrid leaves only the header row.
TEST_F(EditTransFormTest, NumberedRowsStayInAscendingOrder) {
  form.SetNumberedText(5, QStringLiteral("five"));
  form.SetNumberedText(2, QStringLiteral("two"));
  EXPECT_EQ(Rows(), (QStringList{"2=two", "5=five"}));
  form.SetNumberedText(3, QStringLiteral("three"));
  form.SetNumberedText(5, QStringLiteral("FIVE"));
  form.SetNumberedText(0, QStringLiteral("zero is no number"));
  form.SetNumberedText(-4, QStringLiteral("nor is this"));
  form.SetNumberedText(9, QStringLiteral("nine"));
  EXPECT_EQ(Rows(), (QStringList{"2=two", "3=three", "5=FIVE", "9=nine"}));
  form.ClearGrid();
  EXPECT_EQ(form.Grid->RowCount(), 1);
  EXPECT_EQ(form.Grid->Cells(0, 0), QStringLiteral("Tag"));
  EXPECT_EQ(form.Grid->Cells(1, 0), QStringLiteral("Name"));
}

TEST_F(EditTransFormTest, ASectionLoadsInFileOrderOrByItsNumbersInRange) {
  UseLanguage("[Form]\r\n20=twenty\r\nOK=Ja\r\n3=three\r\n1000=too high\r\n7=seven\r\n");
  // With 0 as the third argument, every key is loaded in file order, names and numbers alike.
  form.LoadSection(LanguageFile, QStringLiteral("Form"), 0, 1);
  EXPECT_EQ(Rows(), (QStringList{"20=twenty", "OK=Ja", "3=three", "1000=too high", "7=seven"}));
  EXPECT_EQ(form.Section(), QStringLiteral("Form"));

  form.ClearGrid();
  // With 999, only numeric keys up to 999 come in, sorted: 3, 7, 20. "OK" is not a number and 1000
  // is above the limit.
  form.LoadSection(LanguageFile, QStringLiteral("Form"), 999, 1);
  EXPECT_EQ(Rows(), (QStringList{"3=three", "7=seven", "20=twenty"}));

  // A file without the section, or no language file at all: the section is empty.
  form.ClearGrid();
  form.LoadSection(LanguageFile, QStringLiteral("Missing"), 0, 1);
  EXPECT_TRUE(Rows().isEmpty());
  EXPECT_EQ(form.Section(), QStringLiteral("Missing"));
  // With an empty file name, the grid stays empty.
  form.LoadSection(QString(), QStringLiteral("Form"), 0, 1);
  EXPECT_TRUE(Rows().isEmpty());
}

TEST_F(EditTransFormTest, AWindowsTextsAreItsSectionAndWhatItsControlsCarry) {
  // Key 300 is a text the program fetches by number: no control has it, it is listed.
  UseLanguage("[SetupWindow]\r\n300=Fetched by number\r\n5=Lagre\r\n");
  SetupWindow window;
  form.ShowFormTexts(&window);
  EXPECT_EQ(Rows(), (QStringList{"1=Setup", "2=Name:", "3=Zoom", "5=Save", "6=Save all", "7=", "8=Ports", "9=Active",
                                 "10=Type a name", "11=The name", "12=Logo", "13=Print", "14=Temperature",
                                 "15=Zoom in", "300=Fetched by number"}));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Setup"));
  EXPECT_EQ(form.Section(), QStringLiteral("SetupWindow"));
  // The window is kept as the edited form; a save translates it at once, as a later test checks.
  EXPECT_EQ(form.EditedForm(), &window);
}

TEST_F(EditTransFormTest, ErrorTextListsTheBuiltInTextsAndSavesAnEditedRowUnderItsNumber) {
  UseLanguage("[Events]\r\n1=Start\r\n");
  form.show();
  form.MenuEntry(QStringLiteral("Util|ErrorText"))->trigger();
  // One row per built-in error text plus the header; ErrorTexts is indexed from 1.
  ASSERT_EQ(form.Grid->RowCount(), kErrorTextCount + 1);
  for (int n = 1; n <= kErrorTextCount; ++n) {
    EXPECT_EQ(form.Grid->Cells(0, n), QString::number(n));
    EXPECT_EQ(form.Grid->Cells(1, n), QString::fromUtf8(ErrorTexts[n])) << n;
  }
  EXPECT_EQ(form.Section(), QStringLiteral("Errors"));
  // Lagre stays off until a grid click, and is off again after a save.
  EXPECT_FALSE(form.Lagre->isEnabled());
  ClickGrid();
  ASSERT_TRUE(form.Lagre->isEnabled());
  form.Grid->SetCells(1, 34, QStringLiteral("Feil 34"));
  QTest::mouseClick(form.Lagre, Qt::LeftButton);
  // Row 1 was never edited, yet it is in the Errors section afterwards, with its built-in text.
  EXPECT_EQ(zov::IniFile::Read(tree.Path("Language/Norsk.ini"), "Errors", "34", "<missing>"), QStringLiteral("Feil 34"));
  EXPECT_EQ(zov::IniFile::Read(tree.Path("Language/Norsk.ini"), "Errors", "1", "<missing>"),
            QString::fromUtf8(ErrorTexts[1]));
  EXPECT_FALSE(form.Lagre->isEnabled());

  // Stored texts win over the built-in ones; an empty stored text does not.
  UseLanguage("[Events]\r\n2=Stopp\r\n3=\r\n");
  form.MenuEntry(QStringLiteral("Util|EventText"))->trigger();
  ASSERT_EQ(form.Grid->RowCount(), kEventTextCount + 1);
  EXPECT_EQ(form.Grid->Cells(1, 2), QStringLiteral("Stopp"));
  EXPECT_EQ(form.Grid->Cells(1, 3), QString::fromUtf8(EventTexts[3]));
}

TEST_F(EditTransFormTest, OtherTextListsTheStoredKeysInFileOrderThenTheMissingBuiltInTexts) {
  const QString first = QString::fromUtf8(StatusTexts[1]);
  // The first status text is stored under its upper-case spelling, which must still count as that
  // text.
  UseLanguage("[Text]\r\nZebra=Sebra\r\n" + first.toUpper().toUtf8() + "=Oversatt\r\nApple=Eple\r\n");
  form.show();
  form.MenuEntry(QStringLiteral("Util|OtherText"))->trigger();
  const QStringList rows = Rows();
  ASSERT_GE(rows.size(), 3);
  EXPECT_EQ(rows.mid(0, 3), (QStringList{"Zebra=Sebra", first.toUpper() + "=Oversatt", "Apple=Eple"}));
  // Keyed texts widen column 0 to 200; the default is 32, as the layout test shows.
  EXPECT_EQ(form.Grid->ColWidths(0), 200);
  // Every built-in text once, keyed by its English text; the one stored under another
  // case is not listed again.
  QStringList expected = rows.mid(0, 3);
  // Starts at 2 because text 1 is already stored. Blank built-ins are skipped, and each missing
  // one is listed with its English text as both key and value.
  for (int n = 2; n <= kStatusTextCount; ++n) {
    const QString english = QString::fromUtf8(StatusTexts[n]);
    bool listed = english.trimmed().isEmpty();
    for (const QString& row : expected) listed = listed || row.section('=', 0, 0).trimmed().compare(english.trimmed(), Qt::CaseInsensitive) == 0;
    if (!listed) expected << english + '=' + english;
  }
  EXPECT_EQ(rows, expected);
}

TEST_F(EditTransFormTest, SaveLeavesOutRowsTheFileCannotHoldAndNamesThemInOneBox) {
  zov::test::BoxRecorder boxes;
  UseLanguage("[Text]\r\nOld=Gammel\r\n");
  form.show();
  form.MenuEntry(QStringLiteral("Util|OtherText"))->trigger();
  // New rows go after the loaded ones, starting at the first index past the end.
  const int first = form.Grid->RowCount();
  // An '=' in the key, a leading ';' or '[', or a line break in key or text keeps a row out of the
  // file. The empty key is written as "=empty key", and Plain is saved.
  const std::array<std::pair<QString, QString>, 7> rows = {{
      {"a=b", "key with equals"},
      {";comment", "key like a comment"},
      {"[Section]", "key like a section"},
      {"two\nlines", "key with a line break"},
      {"Fine", "text with\r\na line break"},
      {"", "empty key"},
      {"Plain", "Vanlig"},
  }};
  for (size_t i = 0; i < rows.size(); ++i) form.SetRow(first + static_cast<int>(i), rows[i].first, rows[i].second);
  ClickGrid();
  QTest::mouseClick(form.Lagre, Qt::LeftButton);

  const QString file = tree.Path("Language/Norsk.ini");
  EXPECT_EQ(zov::IniFile::Read(file, "Text", "Plain", "<missing>"), QStringLiteral("Vanlig"));
  EXPECT_EQ(zov::IniFile::Read(file, "Text", "Old", "<missing>"), QStringLiteral("Gammel"));
  EXPECT_TRUE(LanguageBytes().contains("\r\n=empty key\r\n")) << "an empty key is written as it is";
  for (const char* absent : {"key with equals", "key like a comment", "key like a section", "line break"})
    EXPECT_FALSE(LanguageBytes().contains(absent)) << absent;
  // Equal counts of keys and values mean no skipped row left a stray line.
  EXPECT_EQ(zov::IniFile::SectionKeys(file, "Text").size(), zov::IniFile::SectionValues(file, "Text").size());
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  const QString text = boxes.Boxes()[0].text;
  // The single box names each skipped row by its grid row number followed by ": "; the saved Plain
  // row is not named.
  for (int i : {0, 1, 2, 3, 4}) EXPECT_TRUE(text.contains(QString::number(first + i) + ": ")) << i;
  EXPECT_FALSE(text.contains(QString::number(first + 6) + ": Plain"));
}

// A language file as translators and years of saves left it: a long text, blanks kept by
// quotes or left at a line's end, a key spelt "034", comments, Windows-1252 letters.
QByteArray WornLanguageFile() {
  return "; Norsk\r\n"
         "[Events]\r\n"
         "1=Start\r\n"
         "5=Vask\r\n"
         "034=Gammel n\xF8kkel\r\n"
         "7=" + QByteArray("Teksten er lang. ").repeated(24).left(400) + "\r\n"
         "8=\"  Sitert  \"\r\n"
         "9=Slutt med blanke   \r\n"
         "\r\n"
         "[MultivoltageFrame]\r\n"
         "Voltage=Spenning\r\n"
         "Current = Str\xF8m \r\n"
         "Phase='Fase '\r\n"
         "[Errors]\r\n"
         "1=Feil\r\n";
}

TEST_F(EditTransFormTest, SaveWritesOnlyTheEditedRowEveryOtherByteStays) {
  const struct {
    const char* name;
    std::function<void(TEditTransForm&)> load;
    const char* key;
    // Each line carries its CRLF on both sides, so the replace below hits only that one line.
    QByteArray line, edited;
  } cases[] = {
      {"a numbered section as the event list opens it",
       [](TEditTransForm& f) {
         f.ClearGrid();
         // With 1000, only numeric keys are loaded, 034 among them.
         f.LoadSection(CurrentLanguageFile(), QStringLiteral("Events"), 1000, 1);
       },
       "5", "\r\n5=Vask\r\n", "\r\n5=Vask ferdig\r\n"},
      {"a keyed section from the menu",
       [](TEditTransForm& f) { f.MenuEntry(QStringLiteral("MICRO/ZADAV|Multivoltage Frames"))->trigger(); },
       "Voltage", "\r\nVoltage=Spenning\r\n", "\r\nVoltage=Spenning (V)\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UseLanguage(WornLanguageFile());
    form.show();
    c.load(form);
    int row = 0;
    for (int r = 1; r < form.Grid->RowCount(); ++r)
      if (form.Grid->Cells(0, r) == QLatin1String(c.key)) row = r;
    ASSERT_GT(row, 0);
    ClickGrid();
    // The new text is the part of edited after '=', minus its closing CRLF: "\r\n5=Vask
    // ferdig\r\n" gives "Vask ferdig".
    form.Grid->SetCells(1, row, QString::fromLatin1(c.edited.mid(c.edited.indexOf('=') + 1).chopped(2)));
    QTest::mouseClick(form.Lagre, Qt::LeftButton);
    QByteArray expected = WornLanguageFile();
    expected.replace(c.line, c.edited);
    // The whole file is compared, so comments, the blank line, the quotes, the trailing blanks and
    // "Current = ..." must all survive the save.
    EXPECT_EQ(LanguageBytes(), expected);
    form.hide();
  }
}

TEST_F(EditTransFormTest, ALongTextIsShownWholeAndAnEditKeepsIt) {
  UseLanguage(WornLanguageFile());
  form.show();
  form.ClearGrid();
  form.LoadSection(CurrentLanguageFile(), QStringLiteral("Events"), 1000, 1);
  const QStringList rows = Rows();
  // Six rows in numeric order: 1, 5, 7, 8, 9, 34. Index 3 is key 8, shown without its quotes, and
  // 034 comes last as 34.
  ASSERT_EQ(rows.size(), 6);
  EXPECT_EQ(rows[3], QStringLiteral("8=  Sitert  "));
  EXPECT_EQ(rows[5], QString::fromUtf8("34=Gammel nøkkel"));
  // Key 7 is list index 2, so it sits in grid row 3.
  ASSERT_EQ(form.Grid->Cells(0, 3), QStringLiteral("7"));
  const QString text = form.Grid->Cells(1, 3);
  ASSERT_EQ(text.size(), 400);
  ClickGrid();
  form.Grid->SetCells(1, 3, text + QStringLiteral("!"));
  QTest::mouseClick(form.Lagre, Qt::LeftButton);
  // The 400 characters and the '!' are written whole, not cut short.
  EXPECT_TRUE(LanguageBytes().contains("\r\n7=" + text.toLatin1() + "!\r\n"));
  // The key that was not edited keeps its spelling 034, and no line "34=" is added.
  EXPECT_TRUE(LanguageBytes().contains("\r\n034=Gammel n\xF8kkel\r\n"));
  EXPECT_FALSE(LanguageBytes().contains("\r\n34="));
}

TEST_F(EditTransFormTest, SaveTranslatesTheEditedWindowAtOnce) {
  UseLanguage("[SetupWindow]\r\n5=Save\r\n");
  SetupWindow window;
  // The first push button the window made is Save.
  auto* save = window.findChildren<QPushButton*>().front();
  form.show();
  form.ShowFormTexts(&window);
  // Rows 1, 2 and 3 hold keys 1, 2 and 3, so key 5 is in grid row 4.
  ASSERT_EQ(form.Grid->Cells(0, 4), QStringLiteral("5"));
  ClickGrid();
  form.Grid->SetCells(1, 4, QStringLiteral("Lagre"));
  QTest::mouseClick(form.Lagre, Qt::LeftButton);
  EXPECT_EQ(save->text(), QStringLiteral("Lagre"));
  // Hint 12 was never edited, yet it is written to the section as well.
  EXPECT_EQ(zov::IniFile::Read(tree.Path("Language/Norsk.ini"), "SetupWindow", "12", "<missing>"),
            QStringLiteral("Logo"));
}

TEST_F(EditTransFormTest, WithoutALanguageFileSaveStaysOff) {
  SetLanguageFile(QString());
  form.show();
  form.MenuEntry(QStringLiteral("Util|ErrorText"))->trigger();
  ClickGrid();
  // With no language file, Lagre stays off even after a click.
  EXPECT_FALSE(form.Lagre->isEnabled());
}

TEST_F(EditTransFormTest, TheMainWindowsTextsComeOnTheFirstShowAndAfterMenusMainScreenOnly) {
  UseLanguage("[ZovMCUControl]\r\n4=Hendelser\r\n");
  TZovMCUControl mainWindow;
  // Once registered, the main window is found, and the first show loads its section.
  RegisterForm(&mainWindow);
  form.show();
  EXPECT_EQ(form.Section(), QStringLiteral("ZovMCUControl"));
  // The row shows the window's current caption, not the stored "Hendelser".
  EXPECT_EQ(Rows(), QStringList{"4=Events"});
  form.hide();

  form.MenuEntry(QStringLiteral("Util|ErrorText"))->trigger();
  form.show();
  EXPECT_EQ(form.Section(), QStringLiteral("Errors")) << "a later show keeps the last section";
  form.MenuEntry(QStringLiteral("&MainMenu|Menus/MainSceen"))->trigger();
  EXPECT_EQ(form.Section(), QStringLiteral("ZovMCUControl"));

  // An entry whose window is not built loads nothing.
  form.MenuEntry(QStringLiteral("Util|EventGrids-Text"))->trigger();
  EXPECT_EQ(form.Section(), QStringLiteral("ZovMCUControl"));
}

struct MenuCase {
  const char* program;
  bool micro, mcu1, mcu2, mcu3;
};

class EditTransFormMenu : public EditTransFormTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(EditTransFormMenu, EntriesFollowThePlantsSettingsFile) {
  const MenuCase& c = GetParam();
  // The running counts say otherwise: the settings file decides.
  NumberOfMCU1 = 3;
  NumberOfMCU2 = 0;
  PlantSettings(c.program);
  UseLanguage("");
  form.show();
  for (const char* entry : {"&MainMenu|&WashExtractors", "&MainMenu|&Tunnels", "&MainMenu|WashExtractor Status",
                            "&MainMenu|Trouble Setups", "&MainMenu|Menus/MainSceen", "&MainMenu|Calibration-Texts",
                            "&MainMenu|ClockDate", "&MainMenu|Column test", "Tunnels", "Counters", "Counters|Counters",
                            "Tanks", "&MainMenu|MCU Outputs", "Restore", "Util|Terminals", "Util|Customers",
                            "Util|OtherText", "Util|ErrorText", "Util|EventText", "Util|Log", "Util|Products",
                            "Util|Groups/Machines"})
    EXPECT_EQ(form.MenuEntry(QString::fromLatin1(entry))->isVisible(), !c.micro) << entry << " " << c.program;
  for (const char* entry : {"Util|Setups", "About", "MICRO/ZADAV", "Users|Setup users", "Util|EventGrids-Text"})
    EXPECT_TRUE(form.MenuEntry(QString::fromLatin1(entry))->isVisible()) << entry;
  EXPECT_EQ(form.MenuEntry("&MainMenu|&MCU-1 I/O")->isVisible(), c.mcu1) << c.program;
  EXPECT_EQ(form.MenuEntry("&MainMenu|MCU-2 I/O")->isVisible(), c.mcu2) << c.program;
  EXPECT_EQ(form.MenuEntry("&MainMenu|MCU-3 I/O")->isVisible(), c.mcu3) << c.program;
  // Reset here, because TearDown does not touch it.
  NumberOfMCU1 = 0;
}

// No settings at all; ZovMicro=1 with a second MCU; and ZovMicro=0 with a first and third MCU.
INSTANTIATE_TEST_SUITE_P(Plants, EditTransFormMenu,
                         ::testing::Values(MenuCase{"", false, false, false, false},
                                           MenuCase{"ZovMicro=1\r\nNumberOfMCU2=1\r\n", true, false, true, false},
                                           MenuCase{"ZovMicro=0\r\nNumberOfMCU1=2\r\nNumberOfMCU3=1\r\n", false, true,
                                                    false, true}));

TEST_F(EditTransFormTest, EntriesWithoutAnActionLeaveTheGridAlone) {
  UseLanguage("[Events]\r\n1=Start\r\n");
  form.show();
  form.MenuEntry(QStringLiteral("Util|EventText"))->trigger();
  const QStringList before = Rows();
  // These entries have no action, so the grid and the section stay as they were.
  for (const char* entry : {"&MainMenu|MCU Outputs", "Users|Identify", "&MainMenu|Powder Unit"}) {
    form.MenuEntry(QString::fromLatin1(entry))->trigger();
    EXPECT_EQ(Rows(), before) << entry;
    EXPECT_EQ(form.Section(), QStringLiteral("Events")) << entry;
  }
}

TEST_F(EditTransFormTest, ItOpensOnlyForAnAdministratorOrTheTagEditRight) {
  AdminAccess = false;
  // Without a right, exec returns Rejected and show leaves the form hidden.
  EXPECT_EQ(form.exec(), QDialog::Rejected);
  form.show();
  EXPECT_FALSE(form.isVisible());

  std::array<bool, kRightFieldCount + 1> granted{};
  granted[RightTagEdit] = true;
  // Only the tag-edit right is granted here.
  SetGrantedRights(granted);
  form.show();
  EXPECT_TRUE(form.isVisible());
  form.hide();
  ClearAllRights();
  AdminAccess = true;
  form.show();
  EXPECT_TRUE(form.isVisible());
}

TEST_F(EditTransFormTest, CloseKeepsTheGeometryInTheLayoutFile) {
  // The layout file's Program section gives the height, the width and column 1's width when the
  // form is built; column 0 is not stored and stays 32.
  tree.WriteFile(QStringLiteral("Data/melbzovc.ini"),
                 "[Program]\r\nEditTransFormHeight=410\r\nEditTransFormWidth=520\r\nEditTransFormColwidth1=300\r\n");
  TEditTransForm editor;
  EXPECT_EQ(editor.size(), QSize(520, 410));
  EXPECT_EQ(editor.Grid->ColWidths(1), 300);
  EXPECT_EQ(editor.Grid->ColWidths(0), 32);
  editor.show();
  editor.resize(600, 450);
  editor.Grid->SetColWidths(1, 280);
  // Avslutt hides the form and writes the current size and column 1's width back.
  QTest::mouseClick(editor.Avslutt, Qt::LeftButton);
  EXPECT_FALSE(editor.isVisible());
  const QString layout = tree.Path("Data/melbzovc.ini");
  EXPECT_EQ(zov::IniFile::Read(layout, "Program", "EditTransFormHeight", ""), QStringLiteral("450"));
  EXPECT_EQ(zov::IniFile::Read(layout, "Program", "EditTransFormWidth", ""), QStringLiteral("600"));
  EXPECT_EQ(zov::IniFile::Read(layout, "Program", "EditTransFormColwidth1", ""), QStringLiteral("280"));
}

}  // namespace

#include "edit_trans_form_test.moc"
