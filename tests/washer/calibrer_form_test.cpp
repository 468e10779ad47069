// The pump calibration window against simulated MCU cards on a real pty, offscreen, on
// real set-up files. The tests call the timer handlers themselves, as the window's timers
// would, so a 30 s run takes no wall time; the card's calibration run is set on the card.
#include "washer/calibrer_form.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <map>

#include "core/ask_form.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/grid_draw.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "core/translation.h"
#include "core/settings_rows.h"
#include "mcu/mcu_frame.h"
#include "tests/support/byte_time_out.h"
#include "tests/mcu/mcu12_fixture.h"
#include "tests/support/prompt_player.h"
#include "tests/support/qt_print.h"
#include "tests/support/window_picture.h"
#include "tests/washer/io_row_text.h"
#include "washer/table_editor_hooks.h"
#include "washer/washer_services.h"

namespace {

using zov::test::BoxRecorder;
using zov::test::IoRowText;
using zov::test::PromptPlayer;
using zov::test::SimMcu12State;
using zov::test::SimRequest;

// Washer column: flow type 1, card 1, pump output 5, water counter 1, water valve 6,
// capacity 300 ml/min.
std::map<int, QString> ChartColumn() {
  // Field 25 is the high-speed capacity. Field 33 is not set, so the window offers no speed
  // choice; the show test expects FartBox hidden.
  return {{7, "1"}, {11, "1,0"}, {12, "5,0"}, {15, "6,0"}, {17, "1"}, {25, "300"}};
}

// One byte per second, so 255 in the "too many" case still fits. The default of 30 seconds is the
// run length the window starts.
QByteArray Steady(int perSecond, int seconds = 30) { return QByteArray(seconds, static_cast<char>(perSecond)); }

// VarFil.ini: `program` lines come first in [Program] (the first of a key counts), then
// further sections.
QByteArray CalibVarFil(const QByteArray& program = QByteArray(), const QByteArray& sections = QByteArray()) {
  // The caller's lines override the defaults that follow them. For example,
  // CalibVarFil("Unit=0\r\n") gives Unit=0 before Unit=1, and 0 counts.
  return "[Program]\r\n" + program +
         "WashExtractors=4\r\nActiveUser=Ola\r\nUnit=1\r\nStartTestTimer=0\r\nMinHz=8\r\n"
         "[Products]\r\nProduct1=Alkali\r\nProduct2=Detergent\r\n"
         "[ProductWeight]\r\nWeight2=1,25\r\n" +
         sections;
}

class CalibrerFormTest : public zov::test::Mcu12Test {
 protected:
  // ask_ is declared before prompts_ and so is built first, as prompts_ plays answers into it.
  // Both rights start off, so tests that need them grant them explicitly.
  CalibrerFormTest() : Mcu12Test(CalibVarFil()), prompts_(ask_) {
    ResetMcuAnswered();
    NumberOfWashers = 4;
    NumberOfTunnels = 1;
    AdminAccess = false;
    ConstructorAccess = false;
    // One recipe file for all washers: columns 3, 5 and 7 dose product 2.
    WriteRecipes("0;0;2;0;2;0;2;", "30;120;50;50;50;50;50;50;50;50;");
  }
  // The window, rights and answered flag are shared with later tests, so they are hidden or reset
  // here.
  ~CalibrerFormTest() override {
    form_.hide();
    AdminAccess = false;
    ConstructorAccess = false;
    ResetMcuAnswered();
  }

  void WriteRecipes(const QByteArray& products, const QByteArray& widths) {
    tree_.WriteFile(QStringLiteral("Data/MachineDosing.ini"),
                    "[MachineDosing]\r\nProducts=" + products + "\r\n[Heading]\r\nColWidths=" + widths + "\r\n");
  }
  void WriteMachineIO(const QByteArray& body) { tree_.WriteFile(QStringLiteral("Data/MachineIO.ini"), body); }
  QString IoField(int washer, int column, int field) const {
    return GetFieldText(ReadIni(QStringLiteral("MachineIO"), QStringLiteral("Extractor") + QString::number(washer),
                                QString::number(column), QString()),
                        field);
  }
  // The window's public fields are set before show(). The labels checked right after Open come
  // from them, so setting them after would leave the old column shown.
  void Open(bool washer, int machine, int column, int product, int group = 1) {
    form_.Washer = washer;
    form_.Machine = machine;
    form_.Column = column;
    form_.Product = product;
    form_.DosingGroup = group;
    form_.show();
  }
  // The card's calibration run as the status poll reads it.
  void CardRun(int card, const QByteArray& pulses, bool finished) {
    // The count is the series length as one byte, and state 1 marks the run finished. The window's
    // next TimerTimer poll reads these values.
    SetCard(card, [&](SimMcu12State& s) {
      s.calibrationValues = pulses;
      s.calibrationCount = static_cast<std::uint8_t>(pulses.size());
      s.calibrationState = finished ? 1 : 0;
    });
  }
  // A run at 25 % deviation whose second 9 gives 12 pulses after 20: "Unstable flow".
  void RunUnstableCalibration() {
    // 25 % around an average of 20 allows 15 to 25. Second 9 has 12 pulses, below 15.
    tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), CalibVarFil("MaxCntProsent=25\r\n"));
    WriteMachineIO("[Extractor1]\r\n3=" + IoRowText(ChartColumn()) + "\r\n");
    Open(true, 1, 3, 2);
    auto dip = Steady(20);
    dip[8] = 12;
    RunCalibration(1, dip);
  }
  // Start, product, the whole run and the evaluation.
  void RunCalibration(int card, const QByteArray& pulses) {
    form_.PumpeKalibrerClick();
    ASSERT_TRUE(form_.Fortsett2->isEnabled());
    form_.Fortsett2Click();
    form_.Timer3Timer();
    CardRun(card, pulses, true);
    form_.TimerTimer();
    ASSERT_TRUE(form_.Timer5->isActive());
    form_.Timer5Timer();
  }
  // Requests the simulated cards received, with address and data, filtered to one command byte.
  std::vector<SimRequest> Frames(int command) const {
    std::vector<SimRequest> out;
    for (const SimRequest& r : sim_->Requests())
      if (r.command == command) out.push_back(r);
    return out;
  }
  QStringList FileLines(const QString& path) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  }
  QStringList CalibrationLog() const { return FileLines(SynkDir + QStringLiteral("PumpCalibrate2024.Txt")); }
  // The event list is newest first: index 0 is the latest message, and value(1) is the one before
  // it.
  QString TopLine() const { return form_.EventLines().value(0); }

  TAskForm ask_;
  PromptPlayer prompts_;
  BoxRecorder boxes_;
  TCalibrerForm form_;
};

TEST_F(CalibrerFormTest, ShowReadsTheColumnAndGreetsTheUser) {
  // Groups 1, 1, 2 make the label cover washers 1 to 2, shown as "1 - 2".
  tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), CalibVarFil({}, "[Extractor1]\r\nMachineGroup=1\r\n"
                                                                     "[Extractor2]\r\nMachineGroup=1\r\n"
                                                                     "[Extractor3]\r\nMachineGroup=2\r\n"
                                                                     "[CounterNames]\r\nCounter12=Product flow\r\n"));
  auto column = ChartColumn();
  // The second value of field 11 is the product's own counter 2, named from Counter12. The rights
  // test shows that counter 1 of card 1 is stored as Counter11.
  column[11] = "1,2";
  // Field 15 "6,8" is shown as 6.8.
  column[15] = "6,8";
  column[16] = "9";
  WriteMachineIO("[Extractor1]\r\n3=" + IoRowText(column) + "\r\n");
  Open(true, 1, 3, 2);
  EXPECT_EQ(form_.MaskinLabel->text(), QStringLiteral("Wash Extractor:1 - 2"));
  EXPECT_EQ(form_.VannUtg->text(), QStringLiteral("6.8"));
  EXPECT_EQ(form_.TellerNummer->text(), QStringLiteral("Product flow (2)"));
  EXPECT_EQ(form_.VektLabel->text(), QStringLiteral("1.25"));
  EXPECT_EQ(form_.ProduktLabel->text(), QStringLiteral("Detergent"));
  EXPECT_EQ(TopLine(), QStringLiteral("3 Select one of the activ buttons: Ola."));
  // The top line's tag is its message number.
  EXPECT_EQ(form_.EventTag(0), 3);
  EXPECT_FALSE(form_.FartBox->isVisibleTo(&form_));
  EXPECT_TRUE(form_.LuftTest->isVisibleTo(&form_));
  // Halt is off while nothing runs.
  EXPECT_FALSE(form_.Avslutt->isEnabled());
  EXPECT_EQ(form_.windowTitle(), QStringLiteral("[CalibrerForm] "));
  // The counter is the product's own: it cannot be stepped.
  form_.TellerNummer2Click();
  EXPECT_EQ(form_.CounterShown(), 2);
}

// Field 11's second value, the product counter, comes first, then its first value, the water
// counter. Flow types 0 and 5 with neither fall back to counter 7. Flow type 6 with water counter
// 4 gets 4.
TEST_F(CalibrerFormTest, CounterRulesOfTheColumn) {
  struct Case {
    const char* name;
    int flowType;
    QString field11;
    int counter;
  } cases[] = {{"own product counter", 1, "1,3", 3},
               {"water counter", 1, "2,0", 2},
               {"time-based without a water counter", 0, "0,0", 7},
               {"flow type 5 without a water counter", 5, "0,0", 7},
               {"flow type 6 with a water counter", 6, "4,0", 4}};
  for (const Case& c : cases) {
    auto column = ChartColumn();
    column[7] = QString::number(c.flowType);
    column[11] = c.field11;
    WriteMachineIO("[Extractor1]\r\n3=" + IoRowText(column) + "\r\n");
    EXPECT_EQ(ReadCalibrationColumnIo(true, 1, 3).counter, c.counter) << c.name;
  }
}

// Flow type 3 gives one box and no run, but the window stays open.
TEST_F(CalibrerFormTest, APowderDoserIsRefusedButTheWindowStays) {
  auto column = ChartColumn();
  column[7] = "3";
  WriteMachineIO("[Extractor1]\r\n3=" + IoRowText(column) + "\r\n");
  Open(true, 1, 3, 2);
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text, QStringLiteral("Sorry, not possibel to calibrate a powderdoser for this menu"));
  EXPECT_TRUE(form_.isVisible());
}

// Thirty seconds of 20 give total 600 and average 20. The grid has a header row plus 30.
TEST_F(CalibrerFormTest, SteadyTwentyPulsesGiveTheChartAndTheCapacity) {
  WriteMachineIO("[Extractor1]\r\n3=" + IoRowText(ChartColumn()) + "\r\n");
  Open(true, 1, 3, 2);
  RunCalibration(1, Steady(20));
  // The run went to the pump's output, charted on its counter, for 30 s.
  const auto starts = Frames(7);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].data.left(3), zov::test::Bytes({5, 1, 30}));
  EXPECT_EQ(form_.Grid->RowCount(), 31);
  EXPECT_EQ(form_.Grid->Cells(1, 30), QStringLiteral("20"));
  EXPECT_EQ(form_.Total(), 600);
  EXPECT_EQ(form_.Average(), 20);
  EXPECT_EQ(form_.EventLines().value(1), QStringLiteral("15 Chart procedure ok."));
  EXPECT_EQ(TopLine(), QStringLiteral("21 Insert the measured volume in (ml)."));
  EXPECT_TRUE(form_.LagreJa->isEnabled());
  EXPECT_TRUE(form_.Volum->text().isEmpty());
  EXPECT_FALSE(form_.CalibrationRunning());

  // At unit 1 (ml), 250 doubles to a capacity of 500.
  form_.Volum->setText(QStringLiteral("250"));
  form_.LagreJaClick();
  // The expected chart is 29 seconds of 20, then the average 20.
  QString chart = QStringLiteral("31.01.2024 10:15;");
  for (int k = 0; k < 29; ++k) chart += QStringLiteral("20;");
  chart += QStringLiteral("20;");
  EXPECT_EQ(ReadIni(QStringLiteral("HzChart"), QStringLiteral("Extractor1"), QStringLiteral("3"), QString()), chart);
  EXPECT_EQ(IoField(1, 3, 25), QStringLiteral("500"));
  EXPECT_EQ(IoField(1, 3, 26), QStringLiteral("20"));
  EXPECT_EQ(form_.Kapasitet->text(), QStringLiteral("500"));
  const QStringList log = CalibrationLog();
  ASSERT_EQ(log.size(), 2);
  EXPECT_TRUE(log[0].startsWith(QStringLiteral("Mach;Date;Time;Prod;Col;OldC;NewC;1;2;")));
  EXPECT_TRUE(log[0].endsWith(QStringLiteral(";30;User")));
  // mid(17) drops the 17-character "date time;" prefix, so the log carries the chart's values. Its
  // own time field has seconds, while the chart entry stops at minutes.
  EXPECT_EQ(log[1], QStringLiteral("1;31.01.2024;10:15:02;Detergent;3;300;500;") + chart.mid(17));
  EXPECT_FALSE(form_.LagreJa->isEnabled());
  // After saving, the speed choice is back at index 0.
  EXPECT_EQ(form_.FartValg->currentIndex(), 0);
}

TEST_F(CalibrerFormTest, VerdictsOnThePulseSeries) {
  auto dip = Steady(20);
  // Index 8 is second 9. In the other series, index k-1 is second k: second 3 is zero and second
  // 20 has 3 pulses.
  dip[8] = 12;  // second 9 after 20 in second 8
  auto totalLow = Steady(20);
  // Seconds 14 to 30, seventeen of them, drop to 10, so the run totals 13 × 20 + 17 × 10 = 430.
  for (int k = 14; k <= 30; ++k) totalLow[k - 1] = 10;
  auto zero = Steady(20);
  zero[2] = 0;
  auto many = Steady(255);
  auto few = Steady(20);
  few[19] = 3;
  struct Case {
    const char* name;
    QByteArray pulses;
    int minHz, deviation, verdict;
    QStringList details;
  } cases[] = {
      {"steady", Steady(20), 5, 50, 0, {}},
      {"unstable", dip, 5, 25, 2, {"9", "12", "25", "15"}},
      {"too few in total", totalLow, 10, 50, 4, {"170", "170"}},
      {"zero at the start", zero, 0, 100, 5, {"2"}},
      {"too many", many, 5, 50, 3, {"6", "255", "255"}},
      {"too few in a second", few, 5, 100, 1, {"20", "3", "5"}},
  };
  for (const Case& c : cases) {
    const ChartVerdict v = JudgeChart(c.pulses, true, c.minHz, c.deviation);
    EXPECT_EQ(v.verdict, c.verdict) << c.name;
    EXPECT_EQ(v.details, c.details) << c.name;
  }
  // The average of thirty seconds of 20 is 20.
  EXPECT_EQ(JudgeChart(Steady(20), true, 5, 50).average, 20);
  // A time-based column is never judged.
  EXPECT_EQ(JudgeChart(QByteArray(30, '\0'), false, 5, 50).verdict, 0);
}

TEST_F(CalibrerFormTest, AnUnstableRunAsksNoVolumeAndTheLineExplainsItself) {
  RunUnstableCalibration();
  // The values are position 9, pulses 12, and the legal range 25 to 15 from 20 ± 25 %.
  EXPECT_EQ(form_.EventLines().value(1), QStringLiteral("17 Unstable flow: [(9) (12) (25) (15)]."));
  EXPECT_EQ(TopLine(), QStringLiteral("22 Error in chart procedure. Recalibrate."));
  EXPECT_FALSE(form_.LagreJa->isEnabled());
  EXPECT_TRUE(form_.PumpeKalibrer->isEnabled());

  // Row 1 is message 17 because row 0, the newest, is message 22.
  form_.ListBox1->setCurrentRow(1);
  boxes_.Clear();
  form_.ListBox1DblClick();
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].caption, QStringLiteral("Message 17"));
  // The help box puts each value after its description, one per line, separated by \r.
  EXPECT_EQ(boxes_.Boxes()[0].text, QStringLiteral("17 Unstable flow\rPosition (Sec) = 9\rNumber of pulses = 12"
                                                   "\rMax legal value = 25\rMin legal value = 15"));
  // A line without values explains nothing.
  form_.ListBox1->setCurrentRow(0);
  boxes_.Clear();
  form_.ListBox1DblClick();
  EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(CalibrerFormTest, TheHelpBoxTakesTheDescriptionsWhereTheMessageEditorWritesThem) {
  const QString languageBefore = LanguageFile;
  // The language file is switched only for this test and restored before the assertions, so a
  // failing ASSERT cannot leave it changed.
  LanguageFile = LanguageDir + QStringLiteral("NO");
  // The message editor keeps the descriptions of calibration message 17 in "Kalibre17".
  tree_.WriteFile(QStringLiteral("Language/NO.ini"), "[Kalibre17]\r\n1=Sekund\r\n3=Hoyeste\r\n");
  RunUnstableCalibration();
  form_.ListBox1->setCurrentRow(1);
  boxes_.Clear();
  form_.ListBox1DblClick();
  LanguageFile = languageBefore;
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  // Only descriptions 1 and 3 are translated. Descriptions 2 and 4 keep their English text.
  EXPECT_EQ(boxes_.Boxes()[0].text, QStringLiteral("17 Unstable flow\rSekund = 9\rNumber of pulses = 12"
                                                   "\rHoyeste = 25\rMin legal value = 15"));
}

TEST_F(CalibrerFormTest, CapacityFromMillilitresAndGrams) {
  // At unit 1, 250 ml gives 500. At unit 0 (grams), 250 / 1.25 = 200, doubled to 400.
  struct Case {
    int unit;
    const char* measured;
    const char* capacity;
  } cases[] = {{1, "250", "500"}, {0, "250", "400"}};
  for (const Case& c : cases) {
    tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), CalibVarFil("Unit=" + QByteArray::number(c.unit) + "\r\n"));
    WriteMachineIO("[Extractor1]\r\n3=" + IoRowText(ChartColumn()) + "\r\n");
    Open(true, 1, 3, 2);
    RunCalibration(1, Steady(20));
    form_.Volum->setText(QLatin1String(c.measured));
    form_.LagreJaClick();
    EXPECT_EQ(IoField(1, 3, 25), QLatin1String(c.capacity)) << c.unit;
    // Hiding lets the next Open show the window anew on the rewritten VarFil.
    form_.hide();
  }
}

TEST_F(CalibrerFormTest, MediumSpeedIsSetOnTheColumnsOwnCardAndStoredAtItsPlaces) {
  // The column's card is 2; the volume counter's card stays 1.
  auto column = ChartColumn();
  // The column's card is field 17. Field 33 gives the column a speed pump.
  column[17] = "2";
  column[33] = "3";
  column[34] = "120,500";
  column[35] = "60,200";
  column[27] = "280";
  WriteMachineIO("[Extractor1]\r\n3=" + IoRowText(column) + "\r\n");
  tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), CalibVarFil("VolumMCU=1\r\n"));
  Open(true, 1, 3, 2);
  EXPECT_TRUE(form_.FartBox->isVisibleTo(&form_));
  form_.FartValg->setCurrentIndex(2);
  form_.FartValgChange();
  // At medium speed, the capacity and old capacity come from field 27 (280). The suggested volume
  // is half of that, 140.
  EXPECT_EQ(form_.Kapasitet->text(), QStringLiteral("280"));
  EXPECT_EQ(form_.GammelKap->text(), QStringLiteral("280"));
  EXPECT_EQ(form_.Volum->text(), QStringLiteral("140"));
  RunCalibration(2, Steady(20));
  // Card 2's analog output 3 gets 120, the first value of field 34, and card 1's stays 0.
  EXPECT_EQ(Card(2).analogOutputs[3], 120);
  EXPECT_EQ(Card(1).analogOutputs[3], 0);
  for (const SimRequest& r : Frames(21)) EXPECT_EQ(r.address, 2);
  form_.Volum->setText(QStringLiteral("200"));
  form_.LagreJaClick();
  // 200 ml doubles to 400 in field 27, with average 20 in field 28. High-speed field 25 is
  // untouched.
  EXPECT_EQ(IoField(1, 3, 27), QStringLiteral("400"));
  EXPECT_EQ(IoField(1, 3, 28), QStringLiteral("20"));
  EXPECT_EQ(IoField(1, 3, 25), QStringLiteral("300"));
  // The chart goes to key 53, column 3 plus the medium offset 50, and key 3 stays empty.
  EXPECT_FALSE(ReadIni(QStringLiteral("HzChart"), QStringLiteral("Extractor1"), QStringLiteral("53"), QString()).isEmpty());
  EXPECT_TRUE(ReadIni(QStringLiteral("HzChart"), QStringLiteral("Extractor1"), QStringLiteral("3"), QString()).isEmpty());
  EXPECT_TRUE(CalibrationLog().value(1).contains(QStringLiteral(";3;280;400;")));
}

TEST_F(CalibrerFormTest, AStartWithASpeedPumpNeedsASpeed) {
  auto column = ChartColumn();
  column[33] = "3";
  WriteMachineIO("[Extractor1]\r\n3=" + IoRowText(column) + "\r\n");
  Open(true, 1, 3, 2);
  // Index 0 chooses no speed, so a column with a speed pump refuses to start and the window stays
  // idle.
  form_.FartValg->setCurrentIndex(0);
  form_.PumpeKalibrerClick();
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text, QStringLiteral("Please select actual pump speed selected"));
  EXPECT_EQ(form_.State(), TCalibrerForm::kIdle);
}

// Washers 1 to 3 share group 1 and washer 4 is in group 2. Columns 3 and 5 use output 5 and column
// 7 uses output 6, so only columns 3 and 5 of washers 1 to 3 change.
TEST_F(CalibrerFormTest, SaveWritesEveryColumnOfTheMachineGroupOnThatPump) {
  tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), CalibVarFil({}, "[Extractor1]\r\nMachineGroup=1\r\n"
                                                                     "[Extractor2]\r\nMachineGroup=1\r\n"
                                                                     "[Extractor3]\r\nMachineGroup=1\r\n"
                                                                     "[Extractor4]\r\nMachineGroup=2\r\n"));
  auto other = ChartColumn();
  other[12] = "6,0";
  QByteArray io;
  for (int w = 1; w <= 4; ++w)
    io += "[Extractor" + QByteArray::number(w) + "]\r\n3=" + IoRowText(ChartColumn()) +
          "\r\n5=" + IoRowText(ChartColumn()) + "\r\n7=" + IoRowText(other) + "\r\n";
  WriteMachineIO(io);
  Open(true, 1, 3, 2);
  RunCalibration(1, Steady(20));
  form_.Volum->setText(QStringLiteral("250"));
  form_.LagreJaClick();
  for (int w = 1; w <= 4; ++w) {
    const QString expected = w <= 3 ? QStringLiteral("500") : QStringLiteral("300");
    EXPECT_EQ(IoField(w, 3, 25), expected) << w;
    EXPECT_EQ(IoField(w, 5, 25), expected) << w;
    EXPECT_EQ(IoField(w, 7, 25), QStringLiteral("300")) << w;
  }
  QStringList machinesAndColumns;
  for (const QString& line : CalibrationLog().mid(1)) machinesAndColumns << line.section(';', 0, 0) + line.section(';', 4, 4);
  EXPECT_EQ(machinesAndColumns, (QStringList{"13", "15", "23", "25", "33", "35"}));
  EXPECT_TRUE(form_.EventLines().contains(QStringLiteral("35 Chart and pumpcapacity saved. Washer: [(2) (5) (250) (500)].")));
}

TEST_F(CalibrerFormTest, TheMeasuredValuePromptComesBackUntilAWholeNumberOfTenAndCancelLeavesTheSave) {
  WriteMachineIO("[Extractor1]\r\n3=" + IoRowText(ChartColumn()) + "\r\n");
  Open(true, 1, 3, 2);
  RunCalibration(1, Steady(20));
  form_.Volum->setText(QStringLiteral("abc"));
  // The first click refuses "abc", and the prompt's "5" is refused again before the cancel. The
  // second click's prompt starts from 5, refuses "12,5" and accepts "250".
  prompts_.Queue(QStringLiteral("5"));
  prompts_.Queue(QString(), false);
  const std::int64_t before = zov::TickMs();
  form_.LagreJaClick();
  ASSERT_EQ(prompts_.seen.size(), 2u);
  EXPECT_EQ(prompts_.seen[0].title, QStringLiteral("[Pumpcapacity error !!!]"));
  EXPECT_EQ(prompts_.seen[0].heading, QStringLiteral("Enter a legal pumpcapacity"));
  EXPECT_EQ(prompts_.seen[0].text, QStringLiteral("abc"));
  // The unchanged tick count shows no wait between the repeated prompts.
  EXPECT_EQ(zov::TickMs(), before) << "the window never sleeps";
  // Cancel left the save: nothing stored, Save and "No" still offered.
  EXPECT_EQ(IoField(1, 3, 25), QStringLiteral("300"));
  EXPECT_TRUE(form_.LagreJa->isEnabled());
  EXPECT_TRUE(form_.IkkeLagre->isEnabled());
  EXPECT_TRUE(CalibrationLog().isEmpty());

  prompts_.Queue(QStringLiteral("12,5"));
  prompts_.Queue(QStringLiteral("250"));
  form_.LagreJaClick();
  ASSERT_EQ(prompts_.seen.size(), 4u);
  EXPECT_EQ(prompts_.seen[2].text, QStringLiteral("5"));
  EXPECT_EQ(IoField(1, 3, 25), QStringLiteral("500"));
  EXPECT_FALSE(form_.LagreJa->isEnabled());
}

TEST_F(CalibrerFormTest, AFailedWriteIsShownAsTheTableEditorsShowItAndSaveStaysOffered) {
  WriteMachineIO("[Extractor1]\r\n3=" + IoRowText(ChartColumn()) + "\r\n");
  Open(true, 1, 3, 2);
  RunCalibration(1, Steady(20));
  form_.Volum->setText(QStringLiteral("250"));
  const QString chartFile = DataDir + QStringLiteral("HzChart.ini");
  QFile::remove(chartFile);
  // A directory made at the chart's path makes the chart write fail.
  ASSERT_TRUE(QDir().mkpath(chartFile));
  boxes_.Clear();
  form_.LagreJaClick();
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].caption, QStringLiteral("Warning !!!"));
  // The box names the file and each row not written, separated by \r.
  EXPECT_EQ(boxes_.Boxes()[0].text,
            QStringLiteral("Could not write ") + chartFile + QStringLiteral("\rRows not written: Extractor1: 3"));
  EXPECT_TRUE(form_.LagreJa->isEnabled());
  EXPECT_TRUE(form_.IkkeLagre->isEnabled());
  // Not said saved, not logged.
  EXPECT_EQ(TopLine(), QStringLiteral("21 Insert the measured volume in (ml)."));
  EXPECT_TRUE(CalibrationLog().isEmpty());

  // Once the file can be written, the same Save stores it.
  ASSERT_TRUE(QDir(chartFile).removeRecursively());
  boxes_.Clear();
  form_.LagreJaClick();
  EXPECT_TRUE(boxes_.Boxes().empty());
  EXPECT_EQ(IoField(1, 3, 25), QStringLiteral("500"));
  EXPECT_FALSE(form_.LagreJa->isEnabled());
  EXPECT_EQ(CalibrationLog().size(), 2);  // header and the column's line
}

TEST_F(CalibrerFormTest, TheTunnelBranch) {
  tree_.WriteFile(QStringLiteral("Data/CBWDosing.ini"),
                  "[Tunnel1]\r\nProducts=1;2;2;2;\r\nColWidths=30;120;50;50;50;0;\r\n");
  // Besides capacity field 8 and output field 18, fields 20 to 22 are set. The air test below
  // reads field 21 as card 2 and field 22 as output 9.
  const auto row = [](const QString& pump) {
    return IoRowText({{7, "1"}, {8, "300"}, {16, "1"}, {17, "1,0"}, {18, pump + ",0"}, {20, "6"}, {21, "2"}, {22, "9"}},
                    32);
  };
  tree_.WriteFile(QStringLiteral("Data/CBWIO.ini"), "[Tunnel1]\r\n1=" + row("4") + "\r\n2=" + row("5") + "\r\n3=" +
                                                        row("5") + "\r\n4=" + row("5") + "\r\n");
  // The reload flag is global, so it is cleared before the window opens and again after the check.
  TunnelGroupReload[1][3] = false;
  Open(false, 1, 2, 2, 3);
  EXPECT_EQ(form_.MaskinLabel->text(), QStringLiteral("Tunnel:1"));
  EXPECT_FALSE(form_.FartBox->isVisibleTo(&form_));
  // The tunnel column's capacity is field 8.
  EXPECT_EQ(form_.Kapasitet->text(), QStringLiteral("300"));
  RunCalibration(1, Steady(20));
  form_.Volum->setText(QStringLiteral("250"));
  form_.LagreJaClick();
  EXPECT_TRUE(TunnelGroupReload[1][3]);
  TunnelGroupReload[1][3] = false;
  const auto field = [](int column, int n) {
    return GetFieldText(ReadIni(QStringLiteral("CBWIO"), QStringLiteral("Tunnel1"), QString::number(column), QString()), n);
  };
  // Columns 2 and 3 use the product on output 5; column 4 is not in use, column 1 another product.
  EXPECT_EQ(field(2, 8), QStringLiteral("500"));
  EXPECT_EQ(field(2, 27), QStringLiteral("20"));
  EXPECT_EQ(field(3, 8), QStringLiteral("500"));
  EXPECT_EQ(field(4, 8), QStringLiteral("300"));
  EXPECT_EQ(field(1, 8), QStringLiteral("300"));
  EXPECT_FALSE(ReadIni(QStringLiteral("HzChart"), QStringLiteral("Tunnel1"), QStringLiteral("2"), QString()).isEmpty());
  const QStringList log = CalibrationLog();
  ASSERT_EQ(log.size(), 3);
  EXPECT_TRUE(log[1].startsWith(QStringLiteral("5;")));  // four washers + tunnel 1
  EXPECT_TRUE(form_.EventLines().contains(QStringLiteral("36 Chart and pumpcapacity saved. Tunnel: [(1) (3) (250) (500)].")));
}

TEST_F(CalibrerFormTest, PreWaterRunsTheWaterValveOnTheWaterCounter) {
  // StartTestTimer 5 adds a pre-water step before the product.
  tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), CalibVarFil("StartTestTimer=5\r\n"));
  WriteMachineIO("[Extractor1]\r\n3=" + IoRowText(ChartColumn()) + "\r\n");
  // Counter 1 gives 10 pulses a second, so 5 s of pre-water counts 50.
  SetCard(1, [](SimMcu12State& s) { s.pulseRates[1] = 10; });
  Open(true, 1, 3, 2);
  form_.PumpeKalibrerClick();
  EXPECT_EQ(TopLine(), QStringLiteral("14 Ready for prewater flushing: [(5)]."));
  EXPECT_EQ(form_.State(), TCalibrerForm::kPreWater);
  EXPECT_TRUE(form_.Fortsett1->isEnabled());
  EXPECT_TRUE(form_.Avslutt->isEnabled());
  form_.Fortsett1Click();
  EXPECT_EQ(Card(1).lastPumpRun, zov::test::Bytes({6, 1, 0x27, 0x0F, 0, 50, 0, 0}));
  clock_.Advance(5000);
  form_.Timer1Timer();
  EXPECT_EQ(TopLine(), QStringLiteral("26 Prewater completed: [(50)]."));
  EXPECT_EQ(form_.State(), TCalibrerForm::kProduct);
  EXPECT_TRUE(form_.Fortsett2->isEnabled());
}

TEST_F(CalibrerFormTest, ASilentCardNamesItsCardOutputAndCounter) {
  WriteMachineIO("[Extractor1]\r\n3=" + IoRowText(ChartColumn()) + "\r\n");
  Open(true, 1, 3, 2);
  // Only address 99 answers, so card 1 is silent. ShortByteTimeOut keeps the failed exchanges
  // short.
  sim_->AnswerAddresses({99});
  const zov::test::ShortByteTimeOut shortBytes;
  form_.PumpeKalibrerClick();
  form_.Fortsett2Click();
  form_.Timer3Timer();
  EXPECT_EQ(form_.EventLines().value(1), QStringLiteral("5 Error in chart calibration procedure: [(1) (5) (1)]."));
  EXPECT_EQ(TopLine(), QStringLiteral("7 Error in calibration. Water valve: [(1) (5)]."));
  EXPECT_TRUE(form_.Avslutt->isEnabled());
  // After the failure, Halt is offered and the status poll stops.
  EXPECT_FALSE(form_.Timer->isActive());
}

TEST_F(CalibrerFormTest, AVolumeCounterIsReadAndTheVerdictWaitsForTheThirdTick) {
  tree_.WriteFile(QStringLiteral("Data/VarFil.ini"),
                  CalibVarFil("VolumeCounter=5\r\nVolumByPassValve=7\r\nVolumMCU=2\r\nFlowFactor=2\r\n"));
  WriteMachineIO("[Extractor1]\r\n3=" + IoRowText(ChartColumn()) + "\r\n");
  Open(true, 1, 3, 2);
  EXPECT_TRUE(form_.VolumCnt->isVisibleTo(&form_));
  form_.PumpeKalibrerClick();
  form_.Fortsett2Click();
  // The volume counter restarts on its own card, and the bypass valve opens there.
  ASSERT_EQ(Frames(12).size(), 1u);
  EXPECT_EQ(Frames(12)[0].address, 2);
  EXPECT_TRUE(Card(2).outputs >> 6 & 1u);
  form_.Timer3Timer();
  SetCard(2, [](SimMcu12State& s) { s.counters[5] = 501; });
  // An unfinished 12-second run keeps the bypass valve open until the finished run is polled.
  CardRun(1, Steady(20, 12), false);
  form_.TimerTimer();
  EXPECT_EQ(form_.VolumCnt->text(), QStringLiteral("501"));
  EXPECT_EQ(form_.Volum->text(), QStringLiteral("250"));  // 501 / 2, halves to even
  CardRun(1, Steady(20), true);
  form_.TimerTimer();
  EXPECT_FALSE(Card(2).outputs >> 6 & 1u);
  // With a volume counter, the verdict waits for the third Timer5 tick. Save is enabled only then,
  // and the timer stops.
  form_.Timer5Timer();
  form_.Timer5Timer();
  EXPECT_FALSE(form_.LagreJa->isEnabled());
  form_.Timer5Timer();
  EXPECT_TRUE(form_.LagreJa->isEnabled());
  EXPECT_FALSE(form_.Timer5->isActive());
  EXPECT_EQ(form_.EventLines().value(1), QStringLiteral("15 Chart procedure ok."));
}

TEST_F(CalibrerFormTest, TheWaterOptionRunsTheWaterValveWithAFlowTypeTwoProduct) {
  auto column = ChartColumn();
  column[7] = "2";
  WriteMachineIO("[Extractor1]\r\n3=" + IoRowText(column) + "\r\n");
  // The water option is only taken with admin rights, as the rights test shows it unchecked
  // without them.
  AdminAccess = true;
  Open(true, 1, 3, 2);
  form_.vannfortype2->setChecked(true);
  form_.vannfortype2Click();
  form_.PumpeKalibrerClick();
  form_.Fortsett2Click();
  form_.Timer3Timer();
  ASSERT_EQ(Frames(6).size(), 1u);
  // The run goes to the water valve, output 6, which sits at bit 5 of card 1 while running.
  EXPECT_EQ(Frames(6)[0].data.at(0), 6);
  EXPECT_TRUE(Card(1).outputs >> 5 & 1u);
  CardRun(1, Steady(20), true);
  form_.TimerTimer();
  EXPECT_FALSE(Card(1).outputs >> 5 & 1u);
  form_.Timer5Timer();
  // "No" keeps everything as stored.
  form_.IkkeLagreClick();
  EXPECT_EQ(TopLine(), QStringLiteral("34 Chart table NOT saved."));
  EXPECT_FALSE(form_.LagreJa->isEnabled());
  EXPECT_EQ(IoField(1, 3, 25), QStringLiteral("300"));
  // Refusing the save never creates the chart file.
  EXPECT_FALSE(tree_.Exists(QStringLiteral("Data/HzChart.ini")));
}

// --- the tests, the volume test, "Halt" --------------------------------------------

TEST_F(CalibrerFormTest, ProductTestRunsTheTestTimeAndCountsThePulses) {
  WriteMachineIO("[Extractor1]\r\n3=" + IoRowText(ChartColumn()) + "\r\n");
  // At 20 pulses a second, the grid shows 100 after 5 s and the test ends with 200 after 10 s.
  SetCard(1, [](SimMcu12State& s) { s.pulseRates[1] = 20; });
  Open(true, 1, 3, 2);
  form_.TestPumpeClick();
  EXPECT_EQ(TopLine(), QStringLiteral("37 Detergent Pump activated: [(10) (3)]."));
  EXPECT_EQ(Card(1).lastPumpRun.left(6), zov::test::Bytes({5, 1, 0x27, 0x0F, 0, 100}));
  clock_.Advance(5000);
  form_.Timer1Timer();
  EXPECT_EQ(form_.Grid->Cells(1, 1), QStringLiteral("100"));
  clock_.Advance(5000);
  form_.Timer1Timer();
  EXPECT_EQ(TopLine(), QStringLiteral("29 Pump testing completed: [(200)]."));
  // Halt is off again once the test has finished.
  EXPECT_FALSE(form_.Avslutt->isEnabled());
}

TEST_F(CalibrerFormTest, WaterTestOpensTheDosingValveAndRunsOnTheWaterCounter) {
  auto column = ChartColumn();
  // Field 13 is valve 4 and field 14 is its card, so card 2's bit 3 opens.
  column[13] = "4";  // dosing valve on card 2
  column[14] = "2";
  WriteMachineIO("[Extractor1]\r\n3=" + IoRowText(column) + "\r\n");
  SetCard(1, [](SimMcu12State& s) { s.pulseRates[1] = 3; });
  Open(true, 1, 3, 2);
  form_.TestVannClick();
  EXPECT_TRUE(Card(2).outputs >> 3 & 1u);
  EXPECT_FALSE(form_.OpenDosingvalve->isVisible());
  EXPECT_EQ(Card(1).lastPumpRun.left(6), zov::test::Bytes({6, 1, 0x27, 0x0F, 0, 100}));
  EXPECT_EQ(TopLine(), QStringLiteral("39 Water output activated: [(10)]."));
  // 3 pulses a second for 10 s gives the total of 30.
  clock_.Advance(10000);
  form_.Timer1Timer();
  EXPECT_EQ(TopLine(), QStringLiteral("25 Water testing completed."));
  EXPECT_EQ(form_.Total(), 30);
  // Halt closes the dosing valve and shows the option to leave it alone.
  form_.AvsluttClick();
  EXPECT_FALSE(Card(2).outputs >> 3 & 1u);
  EXPECT_TRUE(form_.OpenDosingvalve->isVisible());
  // Without the option the valve stays as it is, and the choice is stored at once.
  form_.OpenDosingvalve->setChecked(false);
  // Unchecking stores CalibrateValve false at once. The next water test then sends no output frame
  // (command 3) to card 2.
  form_.OpenDosingvalveClick();
  EXPECT_FALSE(ReadVarFilBool(QStringLiteral("Program"), QStringLiteral("CalibrateValve"), true));
  sim_->ClearRequests();
  form_.TestVannClick();
  for (const SimRequest& r : Frames(3)) EXPECT_NE(r.address, 2);
  // Hiding the IO panel also stores IOBox false.
  form_.HideIO1Click();
  EXPECT_FALSE(form_.IOPanel->isVisibleTo(&form_));
  EXPECT_FALSE(ReadVarFilBool(QStringLiteral("Program"), QStringLiteral("IOBox"), true));
}

TEST_F(CalibrerFormTest, TheCounterStepsWithinOneToSevenWithoutAProductCounter) {
  // Without a product counter, stepping stops at 7 going up and at 1 going down. One step up from
  // 1 makes the next pump test run on counter 2.
  WriteMachineIO("[Extractor1]\r\n3=" + IoRowText(ChartColumn()) + "\r\n");
  Open(true, 1, 3, 2);
  for (int i = 0; i < 9; ++i) form_.TellerNummer2Click();
  EXPECT_EQ(form_.CounterShown(), 7);
  for (int i = 0; i < 9; ++i) form_.Label8Click();
  EXPECT_EQ(form_.CounterShown(), 1);
  form_.TellerNummer2Click();
  form_.TestPumpeClick();
  EXPECT_EQ(Card(1).lastPumpRun.left(2), zov::test::Bytes({5, 2}));
}

TEST_F(CalibrerFormTest, VolumeTestDosesByCapacityAndChart) {
  auto column = ChartColumn();
  // Capacity 600, with a chart of 20 pulses in every second.
  column[25] = "600";
  WriteMachineIO("[Extractor1]\r\n3=" + IoRowText(column) + "\r\n");
  QByteArray chart = "31.01.2024 10:00;";
  for (int k = 0; k < 30; ++k) chart += "20;";
  tree_.WriteFile(QStringLiteral("Data/HzChart.ini"), "[Extractor1]\r\n3=" + chart + "\r\n");
  Open(true, 1, 3, 2);
  form_.DoserVolumClick();
  // 100 ml at 600 ml/min: 10 s, 200 pulses by the chart, at most 15 s.
  EXPECT_EQ(Card(1).lastPumpRun.left(6), zov::test::Bytes({5, 1, 0, 200, 0, 150}));
  const QStringList lines = form_.EventLines();
  EXPECT_EQ(lines.value(2), QStringLiteral("9 Product dosing test timer: [(10.0) (200) (100) (125)]."));
  EXPECT_EQ(lines.value(0), QStringLiteral("11 Product measuring: [(10.0) (200)]."));
  // The window stays in the volume test until the card reports an end.
  EXPECT_EQ(form_.State(), TCalibrerForm::kVolumeTest);
  clock_.Advance(15000);  // no pulses: the card stops at its time limit
  form_.Timer1Timer();
  // The failure message gives the counted 0 against the 200 asked.
  EXPECT_EQ(TopLine(), QStringLiteral("28 Volum dosing failure: [(0) (200)]."));
}

// Capacity 0 gives a box and no run.
TEST_F(CalibrerFormTest, VolumeTestWithoutCapacityOrChartStartsNothing) {
  auto column = ChartColumn();
  column[25] = "0";
  WriteMachineIO("[Extractor1]\r\n3=" + IoRowText(column) + "\r\n");
  Open(true, 1, 3, 2);
  form_.DoserVolumClick();
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text,
            QStringLiteral("Pumpcapasity 0\rPlease calibrate actual product prior execute volumetest."));
  // With a capacity but no chart.
  column[25] = "600";
  // The second click reads the rewritten file without reopening. With a capacity but no chart
  // entry, it reports 22 and sends neither command 4 nor command 3.
  WriteMachineIO("[Extractor1]\r\n3=" + IoRowText(column) + "\r\n");
  form_.DoserVolumClick();
  EXPECT_EQ(TopLine(), QStringLiteral("22 Error in chart procedure. Recalibrate."));
  EXPECT_TRUE(Frames(4).empty());
  EXPECT_TRUE(Frames(3).empty());
}

TEST_F(CalibrerFormTest, AirTestAndHaltByWasherAndTunnel) {
  auto column = ChartColumn();
  column[16] = "9";
  WriteMachineIO("[Extractor1]\r\n3=" + IoRowText(column) + "\r\n");
  Open(true, 1, 3, 2);
  form_.LuftTestClick();
  EXPECT_EQ(TopLine(), QStringLiteral("31 Compressed air valve activated: [(10)]."));
  // The washer's air valve runs on card 1.
  EXPECT_EQ(Frames(6).at(0).address, 1);
  form_.AvsluttClick();
  EXPECT_EQ(TopLine(), QStringLiteral("4 Halt by the user !."));
  // The washer's air valve ends by its own time: "Halt" switches off only the pump.
  QList<int> off;
  for (const SimRequest& r : Frames(3)) off << r.data.at(0);
  EXPECT_EQ(off, QList<int>{5});
  EXPECT_EQ(form_.State(), TCalibrerForm::kIdle);
  form_.hide();

  sim_->ClearRequests();
  tree_.WriteFile(QStringLiteral("Data/CBWDosing.ini"), "[Tunnel1]\r\nProducts=2;\r\nColWidths=30;120;50;\r\n");
  tree_.WriteFile(QStringLiteral("Data/CBWIO.ini"),
                  "[Tunnel1]\r\n1=" +
                      IoRowText({{7, "1"}, {16, "1"}, {17, "1,0"}, {18, "5,0"}, {21, "2"}, {22, "9"}}, 32) + "\r\n");
  Open(false, 1, 1, 2);
  form_.LuftTestClick();
  // The tunnel's air valve is on card 2 (field 21). Halt sends it off as output 9 (field 22) on
  // that card.
  EXPECT_EQ(Frames(6).at(0).address, 2);
  form_.AvsluttClick();
  bool airOff = false;
  for (const SimRequest& r : Frames(3)) airOff |= r.address == 2 && r.data.at(0) == 9 && r.data.at(1) == 0;
  EXPECT_TRUE(airOff);
}

TEST_F(CalibrerFormTest, SettingsWarningsAndSave) {
  // MinHz 5 is below the 8 the warning asks for.
  tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), CalibVarFil("MinHz=5\r\n"));
  WriteMachineIO("[Extractor1]\r\n3=" + IoRowText(ChartColumn()) + "\r\n");
  Open(true, 1, 3, 2);
  // MinHz 5 with a chart column: warned at show, once per opening.
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].caption, QStringLiteral("Warning !!!!"));
  EXPECT_EQ(boxes_.Boxes()[0].text, QStringLiteral("Low pulses/sec (accuracy !!!!!)  (5 Hz)\r\rPlease adjust "
                                                   "\"Min Cnt Hz\" to minimum 8.  "));
  EXPECT_FALSE(form_.LagreSetups->isEnabled());
  // Raising it to 6 gives no box but enables saving. The 60 % deviation gives its own warning.
  form_.MinHzPulser->setValue(6);
  EXPECT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_TRUE(form_.LagreSetups->isEnabled());
  form_.MaxCNTAvvik->setValue(60);
  ASSERT_EQ(boxes_.Boxes().size(), 2u);
  EXPECT_EQ(boxes_.Boxes()[1].text, QStringLiteral("Hight % divagation (accuracy !!!!!)  (60%)"));
  form_.TestVolum->setValue(250);
  form_.LagreSetupsClick();
  // The saved values include test volume 250, MinHz 6 and deviation 60.
  EXPECT_EQ(TopLine(), QStringLiteral("33 Setups saved: [(10) (10) (0) (250) (6) (60)]."));
  EXPECT_EQ(ReadVarFil(QStringLiteral("Program"), QStringLiteral("TestVolume"), QString()), QStringLiteral("250"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("Program"), QStringLiteral("MaxCntProsent"), QString()), QStringLiteral("60"));
  EXPECT_FALSE(form_.LagreSetups->isEnabled());
  // The test volume keeps its range and steps.
  EXPECT_EQ(form_.TestVolum->minimum(), 10);
  EXPECT_EQ(form_.TestVolum->maximum(), 2000);
  EXPECT_EQ(form_.TestVolum->singleStep(), 5);
  form_.hide();
  Open(true, 1, 3, 2);
  // Reopening warns again because the stored 6 is still below 8.
  EXPECT_EQ(boxes_.Boxes().size(), 3u);  // 6 Hz stored: warned again at the next opening
}

TEST_F(CalibrerFormTest, UnitChangeConvertsTheMeasuredValue) {
  // Unit 0 is grams.
  tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), CalibVarFil("Unit=0\r\n"));
  WriteMachineIO("[Extractor1]\r\n3=" + IoRowText(ChartColumn()) + "\r\n");
  Open(true, 1, 3, 2);
  form_.Volum->setText(QStringLiteral("250"));
  form_.GramBox->setCurrentIndex(1);
  form_.GramBoxClick();
  // Switching to ml converts 250 g by weight 1.25 to 200 and stores Unit 1 at once.
  EXPECT_EQ(form_.Volum->text(), QStringLiteral("200"));
  EXPECT_EQ(TopLine(), QStringLiteral("42 ml of product: [(200)]."));
  EXPECT_EQ(ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("Unit"), -1), 1);
  form_.Volum->setText(QStringLiteral("x"));
  form_.GramBox->setCurrentIndex(0);
  form_.GramBoxClick();
  // With non-numeric text, switching back to grams is expected to show 1250.
  EXPECT_EQ(form_.Volum->text(), QStringLiteral("1250"));
}

TEST_F(CalibrerFormTest, EventListIsKeptOldestFirst) {
  WriteMachineIO("[Extractor1]\r\n3=" + IoRowText(ChartColumn()) + "\r\n");
  Open(true, 1, 3, 2);
  form_.SettInnMld(12);
  form_.SettInnMld(13);
  // Clearing empties only the shown list.
  form_.ClearEvents1Click();
  EXPECT_EQ(form_.ListBox1->count(), 0);
  form_.SettInnMld(30);
  form_.StengClick();
  EXPECT_FALSE(form_.isVisible());
  // After closing, the file holds all four lines, oldest first, including 12 and 13 that were
  // cleared from the list. Each line is stamped with the fixed clock's date and time.
  EXPECT_EQ(FileLines(ProdDir + QStringLiteral("KalibrateInfo2024.Txt")),
            (QStringList{"31.01.2024;10:15:02;3 Select one of the activ buttons: Ola.",
                         "31.01.2024;10:15:02;12 Arrange for measuring pump capacity.",
                         "31.01.2024;10:15:02;13 Correct position of 3-way valve/test tube.",
                         "31.01.2024;10:15:02;30 Air testing completed."}));
}

TEST_F(CalibrerFormTest, TheOpenerShowsAnotherColumnAndTheListIsKeptOnce) {
  WriteMachineIO("[Extractor1]\r\n3=" + IoRowText(ChartColumn()) + "\r\n4=" + IoRowText(ChartColumn()) + "\r\n");
  Open(true, 1, 3, 2);
  // On an open window, the opener switches to the new column and group. The list keeps both
  // greetings.
  OpenPumpCalibration(true, 1, 4, 2, 2);
  EXPECT_FALSE(form_.Washer);
  EXPECT_EQ(form_.Column, 4);
  EXPECT_EQ(form_.DosingGroup, 2);
  EXPECT_EQ(form_.ListBox1->count(), 2);
  // In the middle of a run the window keeps its column.
  form_.PumpeKalibrerClick();
  // Once a run has started, the opener leaves the window on column 4.
  OpenPumpCalibration(false, 1, 3, 2, 1);
  EXPECT_EQ(form_.Column, 4);
  form_.StengClick();
  EXPECT_FALSE(form_.isVisible());
  // After closing, the file holds five lines.
  EXPECT_EQ(FileLines(ProdDir + QStringLiteral("KalibrateInfo2024.Txt")).size(), 5);
}

TEST_F(CalibrerFormTest, TheRecipeEditorsHookOpensTheWindow) {
  // Registering the services fills the recipe editors' hook. The hooks are emptied right after the
  // call, so later tests do not reach this window through them.
  RegisterWasherServices();
  ASSERT_TRUE(WasherTableEditorHooks().openPumpCalibration);
  WasherTableEditorHooks().openPumpCalibration(true, 1, 2, 2, 3);
  WasherTableEditorHooks() = {};
  EXPECT_TRUE(form_.isVisible());
  EXPECT_FALSE(form_.Washer);
  EXPECT_EQ(form_.Column, 2);
  EXPECT_EQ(form_.DosingGroup, 3);
}

TEST_F(CalibrerFormTest, ClosingDuringARunWarns) {
  WriteMachineIO("[Extractor1]\r\n3=" + IoRowText(ChartColumn()) + "\r\n");
  Open(true, 1, 3, 2);
  boxes_.Clear();
  form_.PumpeKalibrerClick();
  form_.Fortsett2Click();
  form_.Timer3Timer();
  // Closing while the card runs warns and leaves no run going.
  form_.StengClick();
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].caption, QStringLiteral("Warning !!!!"));
  EXPECT_EQ(boxes_.Boxes()[0].text, QStringLiteral("Please wait 10 sec for a new calibarion procedure"));
  EXPECT_FALSE(form_.CalibrationRunning());
}

TEST_F(CalibrerFormTest, RightsAreCheckedInTheHandlersToo) {
  WriteMachineIO("[Extractor1]\r\n3=" + IoRowText(ChartColumn()) + "\r\n");
  Open(true, 1, 3, 2);
  // Without rights, the menu hides the constructor and admin items, and the handlers refuse too:
  // the water option unchecks itself, Button1Click sends no command 4, and renaming asks nothing.
  form_.PopupMenu1Popup();
  EXPECT_FALSE(form_.Edit1->isVisible());
  EXPECT_FALSE(form_.vannfortype2->isVisible());
  EXPECT_FALSE(form_.EditCntName1->isVisible());
  EXPECT_FALSE(form_.TestLav->isVisibleTo(&form_));
  form_.vannfortype2->setChecked(true);
  form_.vannfortype2Click();
  EXPECT_FALSE(form_.vannfortype2->isChecked());
  form_.Button1Click(1);
  form_.EditCntName1Click();
  EXPECT_TRUE(prompts_.seen.empty());
  EXPECT_TRUE(Frames(4).empty());

  ConstructorAccess = true;
  AdminAccess = true;
  form_.PopupMenu1Popup();
  EXPECT_TRUE(form_.Edit1->isVisible());
  EXPECT_TRUE(form_.EditCntName1->isVisible());
  prompts_.Queue(QStringLiteral("Main flow"));
  form_.EditCntName1Click();
  EXPECT_EQ(prompts_.seen.at(0).text, QStringLiteral("????"));
  EXPECT_EQ(form_.TellerNummer->text(), QStringLiteral("Main flow (1)"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("CounterNames"), QStringLiteral("Counter11"), QString()),
            QStringLiteral("Main flow"));
}

TEST_F(CalibrerFormTest, ConstructorTestsRunTheWaterValveWithTheirExtraByte) {
  tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), CalibVarFil("StartTestTimer=3\r\n"));
  WriteMachineIO("[Extractor1]\r\n3=" + IoRowText(ChartColumn()) + "\r\n");
  ConstructorAccess = true;
  Open(true, 1, 3, 2);
  form_.Button1Click(3);
  // StartTestTimer 3 is shown as Tid:3. Button1Click(3) is shown as Type:3, and the water valve
  // run frame ends with that 3.
  EXPECT_EQ(TopLine(), QStringLiteral("2 MCU:1 Utg:6 Cnt:1 Tid:3 Type:3"));
  EXPECT_EQ(Card(1).lastPumpRun, zov::test::Bytes({6, 1, 0, 30, 0, 60, 0, 3}));
  clock_.Advance(6000);
  form_.Timer6Timer();
  // After 6 s, Timer6 ends the test with a line numbered 0 and stops.
  EXPECT_TRUE(TopLine().startsWith(QStringLiteral("0 ")));
  EXPECT_TRUE(TopLine().endsWith(QStringLiteral("Ferdig")));
  EXPECT_FALSE(form_.Timer6->isActive());
}

TEST_F(CalibrerFormTest, CopyAllAndAPictureAfterAChartRun) {
  WriteMachineIO("[Extractor1]\r\n3=" + IoRowText(ChartColumn()) + "\r\n");
  Open(true, 1, 3, 2);
  RunCalibration(1, Steady(20));
  form_.Kopieralt1Click();
  const QString copied = QApplication::clipboard()->text();
  // The copy is tab-separated with CRLF lines, a "Sec Pulses" header, then one row per second.
  EXPECT_TRUE(copied.startsWith(QStringLiteral("Sec\tPulses\r\n1\t20\r\n")));
  zov::test::SaveWindowPicture(form_, QStringLiteral("calibrer_form_chart_run"));
}

}  // namespace
