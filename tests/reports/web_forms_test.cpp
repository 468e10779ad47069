// The setup windows of the web production display, offscreen: what they load from and
// save to "Json.ini", the day stepping and copying, and the counter and font-size pickers.
#include "core/ini_access.h"
#include "core/rights.h"
#include "mcu/micro_flash_image.h"
#include "reports/json_counter_form.h"
#include "reports/json_font_size_form.h"
#include "reports/web_setup_form.h"
#include "tests/reports/reports_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace web_setup_forms {

using zov::test::ReportsTest;

// Json.ini holds Monday (Day2) and Tuesday (Day3) targets and counter 1's name; VarFil's system
// number starts with 77 and energy recovery is on.
class WebFormsTest : public ReportsTest {
 protected:
  void SetUp() override {
    ReportsTest::SetUp();
    // Hours 7 to 16 used; Monday's and Tuesday's targets; two counters named.
    tree.WriteFile(QStringLiteral("Data/Json.ini"),
                   "[Program]\r\nMeter1=True\r\nHeading=False\r\nMsg1=Hello\r\nUrl=https://yr.example\r\n"
                   "PopUpTimer=0\r\nKgHour0=1;1;0;\r\nKgHour27=M;S;\r\n"
                   "[Day2]\r\nKgHour8=10;1;\r\nKgHour9=20;2;\r\nKgHour17=99;9;\r\n"
                   "[Day3]\r\nKgHour8=30;3;\r\n"
                   "[Counters]\r\n1=0;1;2;Water\r\n");
    VarFil("[Program]\r\nSystemNumber=77_Laundry\r\nZOVBrundoSystems=1\r\n");
  }
  QString Json(const QString& section, const QString& key) const {
    return ReadIni(QStringLiteral("Json"), section, key, QStringLiteral("<none>"));
  }
  // Changes a cell as the user would: the window takes it as an unsaved change.
  static void Type(TWebForm& form, int row, int column, const QString& text) {
    form.TimeGrid->item(row, column)->setText(text);
  }
  // Records each message box and answers No unless a test sets another answer.
  zov::test::BoxRecorder boxes{zov::IdNo};
};

TEST_F(WebFormsTest, TheWindowOpensOnMondayWithTheSettingsLoaded) {
  TWebForm form;
  form.show();
  // Days run Sunday 1 to Saturday 7; the window opens on Monday, Button1 steps to the next day and
  // Button2 copies to the following one.
  EXPECT_EQ(form.ShownDay(), 2);
  EXPECT_EQ(form.Button1->text(), QStringLiteral("Monday ->"));
  EXPECT_EQ(form.Button2->text(), QStringLiteral("Kopier til: Tuesday"));
  EXPECT_EQ(form.pos(), QPoint(0, 0));
  EXPECT_TRUE(form.WebMeter->isChecked());
  // Heading=False in Json.ini hides the heading size control.
  EXPECT_FALSE(form.HeadingSizeReduction->isVisibleTo(&form)) << "shown only with the heading";
  EXPECT_EQ(form.msg1->text(), QStringLiteral("Hello"));
  EXPECT_EQ(form.Url->text(), QStringLiteral("https://yr.example"));
  // Button14 saves and stays disabled until something changes.
  EXPECT_FALSE(form.Button14->isEnabled());
  EXPECT_FALSE(form.WebMeter->isEnabled()) << "switches for administrators only";
  EXPECT_FALSE(form.Url->isEnabled());
  // The web system number comes from the plant's, and is kept.
  EXPECT_EQ(form.SystemNummer1->text(), QStringLiteral("77"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("Program"), QStringLiteral("system"), QString()), QStringLiteral("77"));
  // The grid: headers, labels, the rows of the keys.
  const std::tuple<int, int, const char*> cells[] = {
      {0, 0, "Hour"}, {0, 1, "Kilo"}, {0, 2, "kWt"},   {0, 3, "1Cnt1"}, {0, 8, "2Cnt1"}, {0, 19, "2Cnt12"},
      {1, 0, "Activ"}, {2, 0, "0->1"}, {25, 0, "23->24"}, {26, 0, "Unit"}, {30, 0, "Hours"},
      {1, 1, "1"},    {27, 2, "S"},  {9, 1, "10"},     {10, 2, "2"},    {18, 1, "99"}};
  for (const auto& [row, column, text] : cells)
    EXPECT_EQ(form.TimeGrid->item(row, column)->text(), QLatin1String(text)) << row << "," << column;
  EXPECT_EQ(form.TimeGrid->rowCount(), 32);
  EXPECT_EQ(form.TimeGrid->columnCount(), 20);
  // Rows of unused hours are hidden but keep their values.
  EXPECT_TRUE(form.TimeGrid->isRowHidden(8)) << "6-7 is not used";
  EXPECT_FALSE(form.TimeGrid->isRowHidden(9));
  EXPECT_TRUE(form.TimeGrid->isRowHidden(18)) << "16-17 is not used";
  // Width 52 with energy recovery on; the next test shows 0 with it off.
  EXPECT_EQ(form.TimeGrid->columnWidth(2), 52);
  // The counters' buttons, for the constructor only.
  EXPECT_EQ(form.CounterButtons[1]->text(), QStringLiteral("Water"));
  EXPECT_EQ(form.CounterButtons[1]->toolTip(), QStringLiteral("1 Water"));
  EXPECT_EQ(form.CounterButtons[17]->text(), QStringLiteral("CNT 17"));
  EXPECT_FALSE(form.CounterButtons[1]->isEnabled());
}

TEST_F(WebFormsTest, AdministratorsAndTheConstructorGetTheirControls) {
  AdminAccess = true;
  LogonName = QStringLiteral("plomvek");
  VarFil("[Program]\r\nsystem=12\r\nZOVBrundoSystems=0\r\n");
  TWebForm form;
  form.show();
  EXPECT_TRUE(form.WebMeter->isEnabled());
  EXPECT_TRUE(form.SystemKode->isEnabled());
  EXPECT_TRUE(form.CounterButtons[5]->isEnabled());
  // Counter columns can be selected only with these rights; once they are dropped only the kilo
  // column is.
  EXPECT_TRUE(form.TimeGridSelectCell(9, 3));
  EXPECT_EQ(form.SystemNummer1->text(), QStringLiteral("12"));
  // Without energy recovery the energy column and its switch are hidden.
  EXPECT_EQ(form.TimeGrid->columnWidth(2), 0);
  EXPECT_FALSE(form.ShowBrundoTotal->isVisibleTo(&form));
  AdminAccess = false;
  LogonName.clear();
  EXPECT_FALSE(form.TimeGridSelectCell(9, 3)) << "only the kilos for others";
  EXPECT_TRUE(form.TimeGridSelectCell(9, 1));
}

TEST_F(WebFormsTest, LeavingADayWithUnsavedChanges) {
  struct Case {
    const char* name;
    int answer;
    int day;
    const char* kilos8;
  };
  // No keeps Monday with the typed 55; Yes moves to Tuesday, shows Day3's 30 and discards the
  // change.
  const Case cases[] = {{"No stays on the day", zov::IdNo, 2, "55"}, {"Yes goes on and loses them", zov::IdYes, 3, "30"}};
  for (const Case& c : cases) {
    TWebForm form;
    form.show();
    Type(form, 9, 1, QStringLiteral("55"));
    ASSERT_TRUE(form.Button14->isEnabled()) << c.name;
    boxes.Clear();
    boxes.SetAnswer(c.answer);
    form.Button1Click();
    ASSERT_EQ(boxes.Boxes().size(), 1u) << c.name;
    EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("User handling"));
    EXPECT_EQ(boxes.Boxes()[0].text,
              QStringLiteral("Warning!\rSetup for Monday NOT Saved\rpress <Yes> to continue to next day without saving"));
    EXPECT_EQ(form.ShownDay(), c.day) << c.name;
    EXPECT_EQ(form.TimeGrid->item(9, 1)->text(), QLatin1String(c.kilos8)) << c.name;
  }
  // Neither answer saves anything.
  EXPECT_EQ(Json(QStringLiteral("Day2"), QStringLiteral("KgHour8")), QStringLiteral("10;1;")) << "nothing saved";
}

TEST_F(WebFormsTest, AnUncheckedHourIsHiddenAndLeftOutOfTheTotals) {
  TWebForm form;
  form.show();
  // Kilo help sums visible rows only: 10 + 20 = 30, since row 18's 99 is hidden; unchecking 8-9
  // leaves 10.
  EXPECT_EQ(form.CellHelp(9, 1), QStringLiteral("Produksjon kilo :30"));
  form.JasonTimer->item(8)->setCheckState(Qt::Unchecked);  // 8-9
  EXPECT_TRUE(form.TimeGrid->isRowHidden(10));
  EXPECT_EQ(form.CellHelp(9, 1), QStringLiteral("Produksjon kilo :10"));
  EXPECT_EQ(form.CellHelp(9, 2), QStringLiteral("Recovered energy in kWt :1"));
  EXPECT_EQ(form.CellHelp(9, 0), QStringLiteral("Timer+ :8")) << "hours 7 to 16 less one";
  EXPECT_EQ(form.CellHelp(9, 4), QStringLiteral("1Cnt2 :0"));
  EXPECT_EQ(form.CellHelp(27, 4), QStringLiteral("Click cell to select font size"));
  EXPECT_EQ(form.CellHelp(1, 8), QStringLiteral("Checked will acticate web gauge for actual counter (2Cnt1)+ 1N Prodinfo, 2N =Prodinfo2"));
  form.Button14Click();
  // Unchecking item 8 clears bit 8 (256) of the used-hours mask.
  EXPECT_EQ(Json(QStringLiteral("Program"), QStringLiteral("JsonUsedHours")), QString::number(65408 - 256));
  // Totals over visible rows, 19 fields from the kilo column on: 10 kilos, 1 kWt, zeros for the
  // counters.
  EXPECT_EQ(Json(QStringLiteral("Day2"), QStringLiteral("Total")), QStringLiteral("10;1;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;"));
  EXPECT_EQ(Json(QStringLiteral("Day2"), QStringLiteral("WeekDay")), QStringLiteral("Monday"));
  // Every saved row is written with 19 fields, empty ones kept.
  EXPECT_EQ(Json(QStringLiteral("Day2"), QStringLiteral("KgHour9")), QStringLiteral("20;2;;;;;;;;;;;;;;;;;;"))
      << "a hidden row keeps its values";
}

TEST_F(WebFormsTest, CopyingOnSaturdayWritesSundaysRows) {
  TWebForm form;
  form.show();
  EXPECT_TRUE(form.Button2->isEnabled());
  // Five steps from Monday (2) reach Saturday (7); with no change no box is shown.
  for (int step = 0; step < 5; ++step) form.Button1Click();  // no change: no question
  ASSERT_EQ(form.ShownDay(), 7);
  EXPECT_EQ(form.Button2->text(), QStringLiteral("Kopier til: Sunday"));
  Type(form, 9, 1, QStringLiteral("70"));
  form.Button2Click();
  EXPECT_FALSE(form.Button2->isEnabled());
  // Copying from Saturday writes the grid to Day1, Sunday, for every hour row, even empty
  // KgHour24.
  EXPECT_EQ(Json(QStringLiteral("Day1"), QStringLiteral("KgHour8")), QStringLiteral("70;;;;;;;;;;;;;;;;;;;"));
  EXPECT_EQ(Json(QStringLiteral("Day1"), QStringLiteral("KgHour24")), QStringLiteral(";;;;;;;;;;;;;;;;;;;"));
  EXPECT_EQ(Json(QStringLiteral("Day7"), QStringLiteral("KgHour8")), QStringLiteral("<none>")) << "Saturday itself unsaved";
  boxes.SetAnswer(zov::IdYes);
  // Saturday's change is unsaved, so stepping asks; Yes wraps from 7 to 1.
  form.Button1Click();
  EXPECT_EQ(form.ShownDay(), 1);
  EXPECT_FALSE(form.Button2->isEnabled()) << "copying starts from Monday";
}

TEST_F(WebFormsTest, SavingAPopUpOfFiveMinutes) {
  AdminAccess = true;
  TWebForm form;
  form.show();
  form.popup->setText(QStringLiteral("Lunch at 12"));
  form.PopUpTimer1->setText(QStringLiteral("5"));
  form.Url->setText(QStringLiteral("https://other.example"));
  form.SystemKode->setText(QStringLiteral("ab"));
  form.WebHeading->click();
  EXPECT_TRUE(form.HeadingSizeReduction->isVisibleTo(&form));
  // A non-zero timer confirms its minutes in a box, saves them and resets the field to 0; the
  // system code goes to VarFil.
  form.Button14Click();
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Infomation"));
  EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Info message will be shown in :5 minutes"));
  EXPECT_EQ(form.PopUpTimer1->text(), QStringLiteral("0"));
  EXPECT_FALSE(form.Button14->isEnabled());
  const std::pair<const char*, const char*> keys[] = {
      {"PopUp", "Lunch at 12"}, {"PopUpTimer", "5"}, {"url", "https://other.example"}, {"Heading", "True"},
      {"Meter1", "True"}, {"Msg1", "Hello"}, {"NewStringValue", "True"}, {"KgHour0", "1;1;0;;;;;;;;;;;;;;;;;"},
      {"KgHour27", "M;S;;;;;;;;;;;;;;;;;;"}};
  for (const auto& [key, value] : keys) EXPECT_EQ(Json(QStringLiteral("Program"), QLatin1String(key)), QLatin1String(value)) << key;
  EXPECT_EQ(ReadVarFil(QStringLiteral("Program"), QStringLiteral("systemcode"), QString()), QStringLiteral("ab"));
  // Minutes that are no number count 0: no message.
  boxes.Clear();
  // Text that is no number saves 0 and shows no box.
  form.PopUpTimer1->setText(QStringLiteral("soon"));
  form.Button14Click();
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(Json(QStringLiteral("Program"), QStringLiteral("PopUpTimer")), QStringLiteral("0"));
}

// Kopier copies the current cell down the column into the visible hour rows below it; hidden rows
// 8 and 18 stay empty.
TEST_F(WebFormsTest, KopierFillsTheVisibleHoursOfTheColumn) {
  AdminAccess = true;
  TWebForm form;
  form.show();
  form.TimeGrid->setCurrentCell(9, 3);
  Type(form, 9, 3, QStringLiteral("4"));
  form.Kopier->trigger();
  for (int row = 9; row <= 18; ++row)
    EXPECT_EQ(form.TimeGrid->item(row, 3)->text(), row == 18 ? QString() : QStringLiteral("4")) << row;
  EXPECT_EQ(form.TimeGrid->item(8, 3)->text(), QString()) << "6-7 is hidden";
}

TEST_F(WebFormsTest, TheFontSizeAndUnitCellsOpenThePicker) {
  AdminAccess = true;
  TWebForm form;
  form.show();
  auto pick = [&](int row, int column, const std::function<void(TJsonFontSizeForm&)>& choose) {
    // TimeGridMouseDown opens the picker and runs it before returning, so this zero timer fires
    // while it is open and choose() acts on it.
    QTimer::singleShot(0, &form, [&form, choose] {
      auto* picker = form.findChild<TJsonFontSizeForm*>();
      ASSERT_NE(picker, nullptr);
      choose(*picker);
    });
    form.TimeGridMouseDown(row, column);
  };
  pick(27, 1, [](TJsonFontSizeForm& picker) {
    EXPECT_EQ(picker.ListBox1->count(), 6);
    EXPECT_EQ(picker.ListBox1->currentItem()->text(), QStringLiteral("M"));
    EXPECT_EQ(picker.pos(), QPoint(400, 300));
    // Row 4 of the six sizes is XL, which goes back into the cell.
    picker.ListBox1->setCurrentRow(4);
    picker.ListBox1Click();
  });
  EXPECT_EQ(form.TimeGrid->item(27, 1)->text(), QStringLiteral("XL"));
  pick(26, 3, [](TJsonFontSizeForm& picker) {
    EXPECT_TRUE(picker.Edit1->isVisible());
    // The unit picker shows an edit line starting at "Liter"; choosing row 2 fills it with "kWt"
    // and Button1 takes the edited text.
    EXPECT_EQ(picker.Edit1->text(), QStringLiteral("Liter")) << "no known unit yet";
    picker.ListBox1->setCurrentRow(2);
    picker.ListBox1Click();
    EXPECT_EQ(picker.Edit1->text(), QStringLiteral("kWt"));
    picker.Edit1->setText(QStringLiteral("kWt/h"));
    picker.Button1Click();
  });
  EXPECT_EQ(form.TimeGrid->item(26, 3)->text(), QStringLiteral("kWt/h"));
}

TEST_F(WebFormsTest, TheCounterListsOfTheCardsAndOfTheMicroMachines) {
  VarFil("[Program]\r\nNumberOfMCU1=1\r\nNumberOfMCU2=1\r\n"
         "[MCU1]\r\nCnt1=1\r\nCnt2=0\r\nCnt3=2\r\nInput11=Water\r\n"
         "[MCU17]\r\nCnt6=1\r\nInput32=Gas\r\n");
  // Counters with Cnt 0 are left out; counter 3 without an input name shows its number; the second
  // card kind's card is read from section MCU17.
  EXPECT_EQ(JsonCounterEntries(), (QStringList{"1;1;Water", "1;3;3", "17;6;Gas"}));
  VarFil("[Program]\r\nZovMicro=1\r\n[ZovMicro]\r\nWashExtractorsMicro=2\r\n[MCU2]\r\nInput11=Pulse A\r\nInput14=Pulse D\r\n");
  // Machine 2's word at 62: bits 1 (counter 1) and 9 (counter 4).
  const std::uint8_t word[2] = {0x02, 0x02};
  MicroFlashImage.Write(0, 62, word);
  EXPECT_EQ(JsonCounterEntries(), (QStringList{"2;1;Pulse A", "2;4;Pulse D"}));
  MicroFlashImage.Clear();
  // With no flash word no Micro counter is listed.
  EXPECT_TRUE(JsonCounterEntries().isEmpty()) << "no counter bit set";
}

TEST_F(WebFormsTest, TheCounterWindowSavesTheChosenEntry) {
  // Two counters are defined, so the window lists two entries.
  VarFil("[Program]\r\nNumberOfMCU1=1\r\n[MCU1]\r\nCnt1=1\r\nCnt2=1\r\nInput12=Steam\r\n");
  AdminAccess = true;
  LogonName = QStringLiteral("plomvek");
  TWebForm web;
  web.show();
  // The counter window runs inside CounterButtonClick; this zero timer works on it while it is
  // open.
  QTimer::singleShot(0, &web, [&web] {
    auto* form = web.findChild<TJsonCounterForm*>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("ZOV Web config"));
    EXPECT_EQ(form->ComboBox1->count(), 2);
    EXPECT_EQ(form->ComboBox1->currentIndex(), -1) << "counter 3 has no definition";
    EXPECT_FALSE(form->Button1->isEnabled());
    form->ComboBox1->setCurrentIndex(1);
    form->ComboBox1Change();
    form->Button1Click();
  });
  web.CounterButtonClick(3);
  // Choosing entry 1 saves it under counter 3 and renames the counter's button.
  EXPECT_EQ(Json(QStringLiteral("Counters"), QStringLiteral("3")), QStringLiteral("1;1;2;Steam"));
  EXPECT_EQ(web.CounterButtons[3]->text(), QStringLiteral("Steam"));
  auto* form = web.findChild<TJsonCounterForm*>();
  EXPECT_EQ(form->toolTip(), QStringLiteral("1;2;Steam"));
  EXPECT_EQ(form->ChosenIndex(), 1);
  // Reopening for counter 3 selects its saved entry again.
  form->SetCounter(3);
  form->FormShow();
  EXPECT_EQ(form->ComboBox1->currentIndex(), 1) << "the definition's index is selected";
}

}  // namespace web_setup_forms
