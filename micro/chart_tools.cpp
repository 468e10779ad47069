/*
 * Hover texts, column widths, the speed view and the calibration-chart save for the Micro screen's
 * flow charts, plus the simulated washer signal, the alarm outputs, the drain-out and the rules
 * for selecting table rows. The constructor builds a panel of sixteen widgets and wires them, and
 * several controls of `TMicroForm`, to the click methods. Those methods read and write the form's
 * four chart grids, the flash-image values (`MicroValue`/`SetMicroValue`) and the "ZovMicro"
 * VarFil keys. The grids' `helpContext` property tells count charts (1) from capacity charts (2),
 * and `speedContext_` records which speed pair is shown. Card commands go out synchronously on the
 * calling thread.
 */
#include "micro/chart_tools.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimeEdit>

#include <algorithm>

#include "core/directories.h"
#include "core/global_settings.h"
#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/rights.h"
#include "core/system_services.h"
#include "core/text_conversions.h"
#include "mcu/mcu4_commands.h"
#include "micro/flash_image.h"
#include "micro/flash_update.h"
#include "micro/hygiene_stop.h"
#include "micro/message_intake.h"
#include "micro/micro_charts.h"
#include "micro/micro_fil_tread.h"
#include "micro/micro_form.h"
#include "micro/micro_service.h"
#include "micro/micro_shared.h"
#include "micro/micro_texts.h"
#include "micro/project_files.h"
#include "micro/status_display.h"
#include "micro/version_list.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace {

// VarFil section that holds every setting this file reads or writes.
const QString kChartSection = QStringLiteral("ZovMicro");
// Length of the drain-out countdown: one second is slept per step.
constexpr int kDrainSeconds = 30;
// Extra pause on ZADAV systems between starting the inverter and switching the pump on.
constexpr int kDrainZadavWaitMs = 2000;
// Flash-light duration that the "Remote alarm" button passes to ExtraAlarm.
constexpr int kRemoteAlarmFlashSeconds = 3;

// A column's heading comes from row 0 of the grid, so it shows the second that the column stands
// for.
QString ChartSecondHead(const TMultiGrid& grid, int col) { return grid.Cells(col, 0); }

}  // namespace

// Adds the row's cells from column 1 to `col`, clamped to the chart's last column. Blank or
// non-numeric cells count as 0. Columns above 30 are multiplied by 5 because each covers five
// seconds: with 2 in every cell, col 32 gives 30·2 + 2·2·5 = 80.
long ChartRunningSum(const TMultiGrid& grid, int row, int col) {
  long sum = 0;
  // The upper bound clamps `col`, so a hover over a column past the chart adds only the chart's
  // columns.
  for (int c = 1; c <= std::min(col, kMicroChartColumns); ++c)
    sum += grid.Cells(c, row).trimmed().toLong() * (c > 30 ? 5 : 1);
  return sum;
}

// Picks the text by chart kind, then by column. Column 0 is the product name and columns
// 1..kMicroChartColumns are the seconds; count charts also have the average and OK columns, and
// capacity charts have the capacity column. Any other column gets an empty string.
QString ChartHoverText(const TMultiGrid& grid, bool countChart, bool calibrating, int col, int row,
                       const TMultiGrid* gramRow) {
  // `col` is -1 or `row` is 0 when the pointer is outside the cells or on the heading row.
  if (col < 0 || row < 1) return MicroTr("Please move mouse inside the grids to get information");
  const QString cell = grid.Cells(col, row);
  if (countChart) {
    if (col == 0) return MicroTr("Product name: ") + cell;
    if (col >= 1 && col <= kMicroChartColumns) {
      // Turns a column into its second: up to 30 the column number itself, after that 5·col − 120.
      // Column 31 gives 35 and column 32 gives 40.
      const int second = col <= 30 ? col : 5 * col - 120;
      // Grams come from the matching row of the capacity chart, summed to the same column. Without
      // such a chart the figure is 0.
      const long grams = gramRow != nullptr ? ChartRunningSum(*gramRow, row, col) : 0;
      return MicroTr("Cal sec") + QLatin1Char(' ') + QString::number(second) + QStringLiteral(" = ") + cell +
             QLatin1Char(' ') + MicroTr("Pulses") + QStringLiteral(". ") + MicroTr("1 to sec") + QLatin1Char(' ') +
             ChartSecondHead(grid, col) + QStringLiteral(" = ") + QString::number(ChartRunningSum(grid, row, col)) +
             QLatin1Char(' ') + MicroTr("pulses") + QStringLiteral(" and ") + QString::number(grams) + QLatin1Char(' ') +
             MicroTr("Grams") + QLatin1Char('.');
    }
    // The average and OK columns are only meaningful on count charts. The OK text names the
    // product from column 0 of the same row.
    if (col == kCountAwgCol) return MicroTr("Awerage pulses used for dosings that exceed 60 sec.");
    if (col == kCountOkCol)
      return MicroTr("Set to Checked when update of product") + QStringLiteral(" :") + grid.Cells(0, row);
    return {};
  }
  // From here on the grid is a capacity chart.
  if (col == 0) return MicroTr("Product name") + QStringLiteral(": ") + cell;
  // During calibration the text shows the column heading and the running sum in grams.
  if (calibrating) {
    if (col == kCapPCapCol) return MicroTr("Total pump capacity in gram for 60 sec") + QStringLiteral(": ") + cell;
    if (col > kMicroChartColumns) return {};
    return MicroTr("Calibrate second") + QStringLiteral(": ") + ChartSecondHead(grid, col) + QStringLiteral(" = ") +
           MicroTr("gram") + QStringLiteral(": ") + cell + QStringLiteral(". ") + MicroTr("From sec 1 to sec") +
           QLatin1Char(' ') + ChartSecondHead(grid, col) + QStringLiteral(" = ") +
           QString::number(ChartRunningSum(grid, row, col)) + QLatin1Char(' ') + MicroTr("gram") + QStringLiteral(". ");
  }
  // Outside calibration the capacity column is described as the theoretical capacity.
  if (col == kCapPCapCol)
    return MicroTr("Teoretical pump capacity in gram for 60 sec") + QStringLiteral(": ") + cell;
  if (col > kMicroChartColumns) return {};
  QString text = MicroTr("Calibrate second") + QStringLiteral(": ") + QString::number(col) + QStringLiteral(". ") +
                 MicroTr("Gram") + QLatin1Char('=') + cell + QStringLiteral(". ") + MicroTr("Gram from sec 1 to sec") +
                 QStringLiteral(" :") + ChartSecondHead(grid, col) + QStringLiteral(" =");
  // The last column gets no running sum in this text. Grid14HighMouseMove writes that row's total
  // into the capacity column instead.
  if (col == kMicroChartColumns) return text + QLatin1Char('.');
  return text + QString::number(ChartRunningSum(grid, row, col)) + QLatin1Char(' ') + MicroTr("gram") + QLatin1Char('.');
}

// Builds the panel and its widgets with the form's names and captions, places them and connects
// every signal. The form's four charts get mouse-move handlers and help contexts, and Grid3/Grid4
// get their row-selection rules.
TMicroChartTools::TMicroChartTools(TMicroForm& form, MicroServicePost post) : form_(form), post_(std::move(post)) {
  panel_ = new QWidget;
  panel_->setObjectName(QStringLiteral("ChartTools"));
  auto* grid = new QGridLayout(panel_);
  ShowAllCol = MicroNamedCheck("ShowAllCol", "Unhide colums");
  TimeCalibrate1 = MicroNamedCheck("TimeCalibrate1", "Time calibrate");
  TubeCal = MicroNamedCheck("TubeCal", "TubeCal");
  Speed = MicroNamedButton("Speed", "Show Low-Speed");
  Speed->setProperty("helpContext", 0);
  SavetoCalChart = MicroNamedButton("SavetoCalChart", "Save to Cal Chart");
  GetFile = MicroNamedButton("BitBtn19", "Get file");
  GetFile->setVisible(false);
  Panel29 = new QLabel;
  Panel29->setObjectName(QStringLiteral("Panel29"));
  SimulerKilo = new QSpinBox;
  SimulerKilo->setObjectName(QStringLiteral("SimulerKilo"));
  SimulerKilo->setRange(0, 255);
  SimulerKilo->setValue(10);
  Group = new QListWidget;
  Group->setObjectName(QStringLiteral("Group"));
  // The first sixteen list entries are the fixed washer signals. A row's index + 1 is the code
  // that TestDoseringKnappClick sends, so "Prewash (1)" sends 1.
  const char* const signalNames[] = {"Prewash (1)", "Mainwash (2)", "Bleach (3)", "Neutral (4)", "Softener (5)",
                                 "Starch (6)", "Signal (7)", "Signal (8)", "Signal (9)", "Signal (10)",
                                 "Signal (11)", "Signal (12)", "Signal (13)", "Signal (14)", "Signal (15)",
                                 "Reset End (16)"};
  for (const char* s : signalNames) Group->addItem(QLatin1String(s));
  // Fifteen program entries follow the signals. "New program-1" sits at row 16 and therefore sends
  // code 17.
  for (int k = 1; k <= 15; ++k) Group->addItem(QStringLiteral("New program-%1").arg(k));
  TestDoseringKnapp = MicroNamedButton("TestDoseringKnapp", "Execute");
  TestDoseringKnapp->setEnabled(false);
  ClearMessage = MicroNamedButton("BitBtn40", "Clear Message");
  ClearMessage->setVisible(false);
  RemoteAlarm = MicroNamedButton("Button13", "Remote alarm");
  LocalAlarm = MicroNamedButton("Button18", "Local alarm");
  DrainOut = MicroNamedButton("DrainOut", "Drain out");
  Gram = MicroNamedButton("Gram", "Gram");
  CheckBox1 = MicroNamedCheck("CheckBox1", "ShowDrainOutButton");
  // The drain-out button is shown only while the stored ReadyForDrainOut flag is set.
  CheckBox1->setChecked(ReadVarFilBool(kChartSection, QStringLiteral("ReadyForDrainOut"), false));
  DrainOut->setVisible(CheckBox1->isChecked());
  // Lays the widgets out four to a row in list order: index i goes to row i/4, column i%4. Group,
  // at index 8, lands in row 2, column 0.
  int i = 0;
  for (QWidget* w : std::initializer_list<QWidget*>{ShowAllCol, TimeCalibrate1, TubeCal, Speed, SavetoCalChart, GetFile,
                                                    Panel29, SimulerKilo, Group, TestDoseringKnapp, ClearMessage,
                                                    RemoteAlarm, LocalAlarm, DrainOut, CheckBox1, Gram}) {
    grid->addWidget(w, i / 4, i % 4);
    ++i;
  }
  connect(ShowAllCol, &QCheckBox::clicked, this, [this] { ShowAllColClick(); });
  connect(TimeCalibrate1, &QCheckBox::clicked, this, [this] { TimeCalibrate1Click(); });
  connect(TubeCal, &QCheckBox::clicked, this, [this] { TubeCalClick(); });
  connect(Speed, &QPushButton::clicked, this, [this] { SpeedClick(); });
  connect(SavetoCalChart, &QPushButton::clicked, this, [this] { SavetoCalChartClick(); });
  // The file dialog opens in the first USB drive when there is one. BitBtn19Click receives an
  // empty string on cancel.
  connect(GetFile, &QPushButton::clicked, this, [this] {
    // Without a USB drive the user's own folder: this machine has no second disk's letter.
    const QStringList usb = ListUsbDrives();
    const QString start = usb.isEmpty() ? QDir::homePath() : usb.first();
    BitBtn19Click(QFileDialog::getOpenFileName(panel_, QString(), start + QStringLiteral("/calibratedata.ini"),
                                               QStringLiteral("*.ini")));
  });
  connect(Group, &QListWidget::itemClicked, this, [this] { GroupClick(); });
  connect(TestDoseringKnapp, &QPushButton::clicked, this, [this] { TestDoseringKnappClick(); });
  // Editing the washer number or the kilo value re-validates the washer and re-enables the Execute
  // button.
  connect(form_.TestMaskNummer, &QLineEdit::textEdited, this, [this] { TestMaskNummerChange(); });
  connect(SimulerKilo, &QSpinBox::valueChanged, this, [this] { TestMaskNummerChange(); });
  connect(ClearMessage, &QPushButton::clicked, this, [this] { BitBtn40Click(); });
  connect(RemoteAlarm, &QPushButton::clicked, this, [this] { Button13Click(); });
  connect(LocalAlarm, &QPushButton::clicked, this, [this] { Button18Click(); });
  connect(DrainOut, &QPushButton::clicked, this, [this] { Button16Click(); });
  connect(CheckBox1, &QCheckBox::clicked, this, [this] { PaskClick(); });
  connect(Gram, &QPushButton::clicked, this, [this] { GramClick(); });
  // The form's Pask and ShowAllProductValves boxes and this panel's CheckBox1 all share one
  // handler, which stores the three flags together.
  connect(form_.Pask, &QCheckBox::clicked, this, [this] { PaskClick(); });
  connect(form_.ShowAllProductValves, &QCheckBox::clicked, this, [this] { PaskClick(); });
  for (TMultiGrid* chart : {form_.Grid10High, form_.Grid10Low, form_.Grid14High, form_.Grid14Low})
    chart->OnMouseMove = [this, chart](Qt::KeyboardModifiers, int x, int y) {
      int col = -1, row = -1;
      chart->MouseToCell(QPoint(x, y), col, row);
      Grid14HighMouseMove(chart, col, row);
    };
  // Each grid's select-cell callback passes the selection rule back through `canSelect`.
  form_.Grid3->OnSelectCell = [this](int col, int row, bool& canSelect) { canSelect = Grid3SelectCell(col, row); };
  form_.Grid4->OnSelectCell = [this](int col, int row, bool& canSelect) { canSelect = Grid4SelectCell(col, row); };
  // Help context 1 marks the Grid10 charts as count charts and 2 marks the Grid14 charts as
  // capacity charts. Grid14HighMouseMove reads this to choose the hover text.
  form_.Grid10High->setProperty("helpContext", 1);
  form_.Grid10Low->setProperty("helpContext", 1);
  form_.Grid14High->setProperty("helpContext", 2);
  form_.Grid14Low->setProperty("helpContext", 2);
}

TMicroChartTools::~TMicroChartTools() = default;


// Forwards to the post callback given at construction. The machine defaults to 0.
void TMicroChartTools::Post(const QString& text, int colour, int machine) { post_(text, colour, machine); }

// Shows the hover text of the cell under the pointer in Panel29.
void TMicroChartTools::Grid14HighMouseMove(TMultiGrid* grid, int col, int row) {
  // Only the Grid10 charts carry help context 1, which makes them count charts.
  const bool count = grid->property("helpContext").toInt() == 1;
  const bool calibrating = form_.ControlVisible(QStringLiteral("PageControl2"));
  // The gram figures of a count chart come from the capacity chart of the speed now shown: high
  // when `speedContext_` is 0.
  const TMultiGrid* grams = speedContext_ == 0 ? form_.Grid14High : form_.Grid14Low;
  Panel29->setText(ChartHoverText(*grid, count, calibrating, col, row, grams));
  // Outside calibration the 60-s total of a capacity row is kept where its column shows.
  if (!count && !calibrating && col == kMicroChartColumns && row >= 1)
    grid->SetCells(kCapPCapCol, row, QString::number(ChartRunningSum(*grid, row, kMicroChartColumns)));
}

// A checked box gives columns 1..5 a width of 20 and an unchecked box gives them width 0, hiding
// them.
void TMicroChartTools::ShowAllColClick() {
  const int width = ShowAllCol->isChecked() ? 20 : 0;
  QList<TMultiGrid*> grids{form_.Grid10High, form_.Grid10Low};
  // The capacity charts are included only while the Projects control is visible.
  if (form_.ControlVisible(QStringLiteral("Projects"))) grids << form_.Grid14High << form_.Grid14Low;
  for (TMultiGrid* g : grids)
    for (int c = 1; c <= 5; ++c) g->SetColWidths(c, width);
}

void TMicroChartTools::TimeCalibrate1Click() {
  // Works the other way round from ShowAllCol: a checked box hides every second column of the
  // capacity charts.
  const int width = TimeCalibrate1->isChecked() ? 0 : 20;
  for (TMultiGrid* g : {form_.Grid14High, form_.Grid14Low})
    for (int c = 1; c <= kMicroChartColumns; ++c) g->SetColWidths(c, width);
}

void TMicroChartTools::TubeCalClick() {
  // Leaving time calibration shows the capacity columns again. This only happens when time
  // calibration is on.
  if (!TimeCalibrate1->isChecked()) return;
  TimeCalibrate1->setChecked(false);
  TimeCalibrate1Click();
}

void TMicroChartTools::SpeedClick() {
  // Only ZADAV systems have a low speed; the others always show the high-speed charts.
  if (!MicroIsZadav()) speedContext_ = 1;
  // The value is forced to 1 first on non-ZADAV systems, so the toggle always lands on 0 there and
  // the high charts stay shown.
  speedContext_ = speedContext_ == 0 ? 1 : 0;
  const bool high = speedContext_ == 0;
  form_.Grid10High->setVisible(high);
  form_.Grid14High->setVisible(high);
  form_.Grid10Low->setVisible(!high);
  form_.Grid14Low->setVisible(!high);
  form_.ProductChartLow->setVisible(!high);
  Speed->setText(high ? QStringLiteral("Show Low-Speed") : QStringLiteral("Show High-Speed"));
  Speed->setProperty("helpKeyword", high ? QStringLiteral("High") : QStringLiteral("Low"));
  // The help context mirrors `speedContext_`: 0 while high speed is shown and 1 while low speed is
  // shown.
  Speed->setProperty("helpContext", speedContext_);
}

void TMicroChartTools::SetSpeedButtonVisible(bool visible) { Speed->setVisible(visible); }

// Copies only when the focused widget is one of the four charts. Any other widget copies nothing.
void TMicroChartTools::CopyAltClick(TMultiGrid* focused) {
  for (TMultiGrid* g : {form_.Grid10High, form_.Grid10Low, form_.Grid14High, form_.Grid14Low})
    if (g == focused) g->CopyAllToClipboard();
}

// Fills the average and OK columns of every visible row of both count charts, then lets the chart
// be stored.
void TMicroChartTools::ComputeChartAverages() {
  for (TMultiGrid* g : {form_.Grid10Low, form_.Grid10High}) {
    for (int r = 1; r < g->RowCount(); ++r) {
      // Rows of height 0 are hidden products and are skipped.
      if (g->RowHeights(r) <= 0) continue;
      g->SetCells(kCountAwgCol, r, QString::number(ChartAverage(*g, r, 30)));
      g->SetCells(kCountOkCol, r, QStringLiteral("1"));
    }
  }
  // Enabled even when no row was visible.
  form_.LagreChart->setEnabled(true);
}

void TMicroChartTools::SavetoCalChartClick() {
  // Writes every cell of rows 1..kMicroProducts into the named flash-image chart. Each value is
  // clamped to one byte, so "300" is stored as 255 and text that is not a number is stored as 0.
  auto store = [](const TMultiGrid& g, const char* field) {
    for (int r = 1; r < g.RowCount() && r <= kMicroProducts; ++r)
      for (int c = 1; c <= kMicroChartColumns; ++c)
        SetMicroValue(field, static_cast<std::uint32_t>(std::clamp(g.Cells(c, r).trimmed().toInt(), 0, 255)), r, c);
  };
  store(*form_.Grid10High, "HighCalibrationChart");
  if (MicroIsZadav()) store(*form_.Grid10Low, "LowCalibrationChart");
  // On a failed save the button stays enabled so the user can try again.
  if (!SaveMicroImage(MicroProjectFilePath()).ok) {
    ShowErrorBox(MicroTr("Error"), MicroTr("Not saved") + QStringLiteral(" :") + MicroProjectFilePath());
    return;
  }
  SavetoCalChart->setEnabled(false);
  // With card updates off, the chart stays in the saved image only. The pages are not marked for
  // download and TempChartOk is not set.
  if (!MicroUpdateEnabled.load()) return;
  MarkMicroPageDirty(46);
  if (MicroIsZadav()) MarkMicroPageDirty(52);
  WriteVarFil(kChartSection, QStringLiteral("TempChartOk"), QStringLiteral("True"));
}

void TMicroChartTools::BitBtn19Click(const QString& chosen) {
  // An empty string means the dialog was cancelled.
  if (chosen.isEmpty()) return;
  const QString name = QFileInfo(chosen).fileName();
  // Only a file named calibratedata.ini is accepted. The letter case is ignored.
  if (name.compare(QStringLiteral("calibratedata.ini"), Qt::CaseInsensitive) != 0) {
    ShowErrorBox(QStringLiteral("Warning!"), QStringLiteral("Selected file is not a valid chartfile."));
    return;
  }
  // Before the import, the chart in use is copied to KopiDir under the date in yyyyMMdd form
  // followed by "_calibratedata.ini".
  const QString current = DataDir + QStringLiteral("calibratedata.ini");
  if (QFile::exists(current))
    CopyFileVerified(current, KopiDir + zov::Now().date().toString(QStringLiteral("yyyyMMdd")) +
                                  QStringLiteral("_calibratedata.ini"));
  // The chosen file keeps its own name, including its letter case, in DataDir.
  CopyFileVerified(chosen, DataDir + name);
  ShowMessageBox(QStringLiteral("Successfully import"),
                 QStringLiteral("Chartfile import\r") + chosen + QStringLiteral("\rInstalled and ready for use"));
}

void TMicroChartTools::PageControl3Change() {
  // Resets the service page's date picker to today and its time picker to now, then refills the
  // card version grid.
  TMicroService& service = *form_.ServiceTools().Service;
  const QDateTime now = zov::Now();
  service.DateTimePicker1->setDate(now.date());
  service.DateTimePicker2->setTime(now.time());
  FillMicroVersionGrid(*service.Grid12);
}

void TMicroChartTools::TestDoseringKnappClick() {
  const int washer = form_.TestMaskNummer->text().toInt();
  // Refused while this washer is the one the card doses now with a hygiene product set.
  if (washer == MicroDosingMachine.load() && MicroValue("HygieneProduktNr") != 0) {
    Post(QStringLiteral("Not possible to activate new dosing while dosing to this machine is active."), kMicroNoticeGreen);
    return;
  }
  // With no list row selected, `currentRow` is -1, so the code becomes 1.
  const int code = std::max(Group->currentRow(), 0) + 1;
  // The nine status bytes: 20, the SimulerKilo value (0..255) and the signal code, with the rest
  // zero.
  const std::array<std::uint8_t, 9> p = {20, static_cast<std::uint8_t>(SimulerKilo->value()),
                                         static_cast<std::uint8_t>(code), 0, 0, 0, 0, 0, 0};
  Mcu4MultivoltageStatus status;
  bool ok = false;
  // The washer number is cut to one byte. The card's answer and success flag are not used.
  MCU4MultivoltageStatus(kMicroScreenTag, MicroComPort, MicroMasterCardAddress(), static_cast<std::uint8_t>(washer), p,
                         status, ok);
  // The button stays disabled until the washer number, the kilo value or the selected signal
  // changes.
  TestDoseringKnapp->setEnabled(false);
}

void TMicroChartTools::TestMaskNummerChange() {
  bool number = false;
  const int washer = form_.TestMaskNummer->text().toInt(&number);
  // Only a number from 1 to 25 enables Execute and is stored. Empty or other text changes nothing.
  if (!number || washer < 1 || washer > 25) return;
  TestDoseringKnapp->setEnabled(true);
  WriteVarFil(kChartSection, QStringLiteral("TestMaskNummer"), QString::number(washer));
}

// Choosing a signal is enough to allow another test dosing.
void TMicroChartTools::GroupClick() { TestDoseringKnapp->setEnabled(true); }

void TMicroChartTools::ExtraAlarm(bool show, int flashSeconds) {
  // The card number of the extra output comes from the flash image. Card 0 means no extra alarm
  // output, and the method then does nothing.
  const auto card = static_cast<std::uint8_t>(MicroValue("AudibleAlarmExtraoutput1"));
  if (card == 0) return;
  const int address = MicroMasterCardAddress();
  // The flash output is driven only when flashing is configured and a positive duration is asked
  // for.
  const bool flash = MicroValue("AudibleAlarmExtraFlash") != 0 && flashSeconds > 0;
  if (flash) MCU4MultivoltageStatusRetry(kMicroScreenTag, address, card, 2, static_cast<std::uint8_t>(flashSeconds));
  // The audible time comes from the form's edit, clamped to one byte, so an empty edit gives 0
  // seconds.
  const int audible = std::clamp(form_.EkstraAudibleAlarmTimer1->text().toInt(), 0, 255);
  const bool ok = MCU4MultivoltageStatusRetry(kMicroScreenTag, address, card, 1, static_cast<std::uint8_t>(audible));
  // Without a status reader there is no shared state, and only the notices are posted.
  MicroStatusState* state = MicroFilStatus != nullptr ? &MicroFilStatus->State() : nullptr;
  // The audible command's result decides the branch. The flash command's result is not checked.
  if (ok) {
    if (!show) return;
    if (state != nullptr) {
      state->ExtraAlarmStart = zov::TickMs();
      // The stored duration comes from VarFil (default 10), not from the edit that was sent to the
      // card.
      state->ExtraAlarmSeconds = ReadVarFilInt(kChartSection, QStringLiteral("EkstraAudibleAlarmTimer"), 10);
    }
    Post(QString::number(audible) + QStringLiteral(" sec. audible alarm output 1 on MVC: ") + QString::number(card),
         kMicroNoticeBlue);
    if (flash)
      Post(QString::number(flashSeconds) + QStringLiteral(" sec. flash light output 2 on MVC: ") + QString::number(card),
           kMicroNoticeBlue);
    return;
  }
  // On an I/O error the state gets seconds −1 with the current tick, even when `show` is false.
  if (show) Post(QStringLiteral("I/O Error MVC: ") + QString::number(card), kMicroNoticeBlue);
  if (state != nullptr) {
    state->ExtraAlarmStart = zov::TickMs();
    state->ExtraAlarmSeconds = -1;
  }
}

void TMicroChartTools::Button13Click() {
  // The button is disabled during the blocking card calls so a second click cannot start another
  // alarm.
  RemoteAlarm->setEnabled(false);
  // Clears a running extra-alarm timing before the new alarm is set.
  if (MicroFilStatus != nullptr) MicroFilStatus->State().ExtraAlarmSeconds = -1;
  ExtraAlarm(true, kRemoteAlarmFlashSeconds);
  RemoteAlarm->setEnabled(true);
}

void TMicroChartTools::Button18Click() { SetAlarmOutputs(true, true, false); }

// Switches the card's alarm output on and/or resets it, then adjusts the Clear Message button.
// With no alarm configured (AktivAlarm1 is 0) the button is hidden and nothing is sent.
void TMicroChartTools::SetAlarmOutputs(bool showButton, bool alarmOn, bool reset) {
  if (showButton) ClearMessage->setVisible(true);
  if (MicroValue("AktivAlarm1") == 0) {
    ClearMessage->setVisible(false);
    return;
  }
  QDateTime clock;
  bool ok = true;
  // Both commands use the same `clock` variable, whose value is not used here.
  if (alarmOn) ok = MicroSubCommandRetry(MicroSubCommand::OutputOn, 31, 0, clock);
  // The reset command is sent even if switching the output on failed. Either failure leaves `ok`
  // false.
  if (reset) ok = MicroSubCommandRetry(MicroSubCommand::GreenButton, 0, 0, clock) && ok;
  if (!ok) return;
  // On success from Clear Message, the button is hidden again. After a failure it keeps its state.
  if (!showButton) ClearMessage->setVisible(false);
  // The caption shows "Alarm off" when the output was switched on.
  ClearMessage->setText(alarmOn ? QStringLiteral("Alarm off") : QStringLiteral("Clear Message"));
}

void TMicroChartTools::BitBtn40Click() {
  ClearMessage->setProperty("helpContext", 0);
  // While a flash download window is open, the alarm is not cleared. The user is told to use the
  // button after the download.
  if (FlashUpdate != nullptr && FlashUpdate->isVisible()) {
    Post(QStringLiteral("Press button <alarm off> when data is downloaded to MCU"), kMicroNoticeGreen);
    return;
  }
  // The card status picture is green while the card is in order; the alarm is then reset.
  SetAlarmOutputs(false, true, form_.ControlChecked(QStringLiteral("Green")));
  // The message window and the stored product message are cleared after the alarm outputs are set.
  if (MessageForm != nullptr) {
    MessageForm->Memo1->clear();
    MessageForm->close();
  }
  WriteVarFil(kChartSection, QStringLiteral("ProdInfo4Msg"), QString());
}

void TMicroChartTools::Button16Click() {
  // The drain valve output is 10 on ZADAV systems and 5 on the others.
  const int drain = MicroIsZadav() ? 10 : 5;
  const QString caption = DrainOut->text();
  // The button shows "Wait" and then the countdown. Its caption is restored only if the user says
  // the drain failed.
  DrainOut->setText(QStringLiteral("Wait"));
  const int address = MicroMasterCardAddress();
  const auto water = static_cast<std::uint8_t>(MicroValue("OutPutWatervalveSpin"));
  const auto inverter = static_cast<std::uint8_t>(MicroValue("InverterSpin1"));
  const auto pump = static_cast<std::uint8_t>(MicroValue("PumpOutPutSpin"));
  // Opens the drain, the water valve and the inverter output in that order. The method returns at
  // the first switch-on that fails.
  for (std::uint8_t output : {static_cast<std::uint8_t>(drain), water, inverter})
    if (!MCU4SetSlaveRemoteOutputRetry(kMicroScreenTag, address, output, true)) return;
  // Full inverter speed, then the pump. The shutdown below uses the reverse order: outputs off,
  // inverter speed 0, pump last.
  if (!MicroInverterSpeedRetry(255)) return;
  if (MicroIsZadav()) zov::SleepMs(kDrainZadavWaitMs);
  if (!MCU4SetSlaveRemoteOutputRetry(kMicroScreenTag, address, pump, true)) return;
  // Blocks the calling thread for the whole countdown, repainting the number each second.
  for (int s = 0; s < kDrainSeconds; ++s) {
    DrainOut->setText(QString::number(s));
    zov::SleepMs(1000);
  }
  // The switch-off results are not checked.
  for (std::uint8_t output : {static_cast<std::uint8_t>(drain), water, inverter})
    MCU4SetSlaveRemoteOutputRetry(kMicroScreenTag, address, output, false);
  MicroInverterSpeedRetry(0);
  MCU4SetSlaveRemoteOutputRetry(kMicroScreenTag, address, pump, false);
  // Only a "Yes" clears ReadyForDrainOut and hides the button. "No" keeps it for another try.
  if (zov::ShowBox({QStringLiteral("User handling"), QStringLiteral("Was the system properly drained ???"),
                    zov::BoxIcon::Question, zov::BoxButtons::YesNo}) == zov::IdYes) {
    DrainOut->setVisible(false);
    CheckBox1->setChecked(false);
    WriteVarFil(kChartSection, QStringLiteral("ReadyForDrainOut"), QStringLiteral("False"));
  } else {
    DrainOut->setText(caption);
  }
}

void TMicroChartTools::PaskClick() {
  // Writes all three flags in one call whichever box was clicked, so the stored values always
  // match the boxes.
  WriteVarFilKeys(kChartSection,
                  {{QStringLiteral("Pask"), BoolToText(form_.Pask->isChecked())},
                   {QStringLiteral("ShowAllProductValves"), BoolToText(form_.ShowAllProductValves->isChecked())},
                   {QStringLiteral("ReadyForDrainOut"), BoolToText(CheckBox1->isChecked())}});
  DrainOut->setVisible(CheckBox1->isChecked());
}

void TMicroChartTools::checkforerrors1Click(int helpContext) {
  const QString year = QString::number(zov::Now().date().year());
  // Help context 1 opens the system error file, 2 the MCU error file and 3 the MVC reset file.
  // Each file name ends in the current year and ".txt", e.g. mcu_errors<year>.txt.
  const char* names[] = {"system_errors", "mcu_errors", "ResetMVC_"};
  // Any other help context opens nothing.
  if (helpContext < 1 || helpContext > 3) return;
  const QString file = ErrorDir + QLatin1String(names[helpContext - 1]) + year + QStringLiteral(".txt");
  ShellOpenFile(file, ErrorDir);
}

bool TMicroChartTools::Grid3SelectCell(int col, int row) {
  // Row 15 can be selected only with constructor access.
  if (row == 15 && !ConstructorAccess.load()) return false;
  // Selecting a row from 17 to 21 flags that the MCU needs a restart.
  if (row >= 17 && row <= 21) WriteVarFil(kChartSection, QStringLiteral("MCURestart"), QStringLiteral("True"));
  // Row 16 can be selected, but without constructor access a recalibration warning for that
  // column's product is shown first.
  if (row == 16 && !ConstructorAccess.load())
    ShowErrorBox(form_.Grid3->Cells(col, 0),
                 MicroTr("Product") + QStringLiteral(" :") + MicroProductName(col) + QStringLiteral("\r\r") +
                     MicroTr("Output for product shutlevalve") + QStringLiteral("\r\r") + MicroTr("WARNING") +
                     QStringLiteral("!\r\r") + MicroTr("When output changed, consider to recalibrate product") +
                     QStringLiteral("\r") + MicroTr("if diviation in viscosity of the products"));
  // The heading row 0 is never selectable.
  return row >= 1;
}

bool TMicroChartTools::Grid4SelectCell(int, int row) { return row >= 1; }

void TMicroChartTools::SystemCustomerClick() {
  // Enables the system-setup save button when the form has it.
  if (QPushButton* save = form_.SaveButton("LageSystemOppsett")) save->setEnabled(true);
}

void TMicroChartTools::CopyNextWasherClick(int helpContext) {
  const int washer = form_.SelectedWasher();
  // Help context 1 copies to the next washer and any other value copies to the previous one.
  const int target = helpContext == 1 ? washer + 1 : washer - 1;
  // No copy past washer 1 or 25. Copying "next" from washer 25 targets 26 and returns.
  if (target < 1 || target > 25) return;
  // Copies three program fields for programs 1 up to the last row of Grid2, but never more than
  // 99.
  for (int program = 1; program <= form_.Grid2->RowCount() - 1 && program <= 99; ++program) {
    for (const char* field : {"ProgramRecipe", "ProgramKiloWord", "ProgramWaterPerKilo"})
      SetMicroValue(field, MicroValue(field, washer, program), target, program);
  }
  // Only a copy to the next washer moves the form on to that washer and saves its program table.
  if (helpContext != 1) return;
  form_.NextClick();
  form_.MaskinProgramLagreClick();
}

// Only shows a fixed message. No card or file is touched.
void TMicroChartTools::GramClick() { ShowMessageBox(QString(), QStringLiteral("Utkoblet med exit")); }
