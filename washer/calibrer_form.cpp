// The calibration window: its controls, its opening and the calibration procedure itself
// (pre-water, the 30 s product run, the evaluation of the pulse series and the saving of
// capacity, chart and log line for every column the same pump doses). The tests, the
// volume test, the settings and the event list are in calibrer_form_tools.cpp.
#include "washer/calibrer_form.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/ask_form.h"
#include "core/basis_grid_form.h"
#include "core/col_width_form.h"
#include "core/global_settings.h"
#include "core/grid_draw.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/rights.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "mcu/mcu12_commands.h"
#include "platform/clock.h"
#include "washer/dosing_lookups.h"
#include "washer/setup_tables.h"

// Set by the constructor and cleared by the destructor only while it still points at this window,
// so other code can check whether the window exists.
TCalibrerForm* CalibrerForm = nullptr;

namespace {

// The VarFil section that FormShow reads the window's test settings from.
const QString kCalibrProgramSection = QStringLiteral("Program");
constexpr int kFirstVerdictMessage = 15;  // 16..20 follow the verdicts 1..5
constexpr int kIndicatorSize = 16;

QLabel* CalibrLabel(QWidget* parent, const char* name, const QString& text = QString()) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  return label;
}

QSpinBox* CalibrSpin(QWidget* parent, const char* name, int low, int high, int step) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(QLatin1String(name));
  spin->setRange(low, high);
  spin->setSingleStep(step);
  return spin;
}

QTimer* CalibrTimer(QObject* parent, const char* name, int ms) {
  auto* timer = new QTimer(parent);
  timer->setObjectName(QLatin1String(name));
  timer->setInterval(ms);
  return timer;
}

// Draws a 16×16 filled circle with a dark grey outline on a transparent background. Timer4 swaps
// its fill colour to make the indicator blink.
QPixmap CalibrIndicatorPicture(const QColor& colour) {
  QPixmap picture(kIndicatorSize, kIndicatorSize);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(colour);
  painter.setPen(Qt::darkGray);
  painter.drawEllipse(1, 1, kIndicatorSize - 2, kIndicatorSize - 2);
  return picture;
}

}  // namespace

// --- the column's I/O values and the verdict ---------------------------------------

CalibrationColumnIo ReadCalibrationColumnIo(bool washer, int machine, int column) {
  // Copies the fields of the washer or tunnel I/O row into one common record, so the window works
  // the same way for both kinds of machine.
  CalibrationColumnIo io;
  if (washer) {
    const WasherIORow row = ReadWasherIORow(machine, column);
    io.flowType = row.flowType;
    io.mcu = row.mcu;
    io.pumpOutput = row.pumpOutput;
    io.waterValve = row.waterValve;
    io.secondWaterValve = row.alternateWaterValve;
    io.airValve = row.airValve;
    io.waterCounter = row.waterCounter;
    io.productCounter = row.productCounter;
    io.dosingValve = row.dosingValve;
    io.dosingValveMcu = row.dosingValveMcu;
    io.analogOutput = row.analogOutput;
    // Only washers carry the two speed values and three per-speed capacities. A tunnel repeats its
    // single capacity (field 8) for all three speeds below.
    io.speedValue = {row.speedValue[0], row.speedValue[1]};
    for (int s = 0; s < 3; ++s) io.capacity[static_cast<std::size_t>(s)] = row.capacity[static_cast<std::size_t>(s)];
  } else {
    const TunnelIORowFields row = ReadTunnelIORow(machine, column);
    io.flowType = row.field7;
    io.mcu = row.field16;
    io.pumpOutput = row.field18a;
    io.waterValve = row.field20;
    io.airMcu = row.field21;
    io.airValve = row.field22;
    io.waterCounter = row.field17a;
    io.productCounter = row.field17b;
    io.dosingValveMcu = row.field24;
    io.dosingValve = row.field25a;
    io.capacity = {row.field8, row.field8, row.field8};
  }
  // The product counter is used when there is one, otherwise the water counter. For example,
  // product counter 0 with water counter 4 gives 4.
  io.counter = io.productCounter > 0 ? io.productCounter : io.waterCounter;
  // A time-based column without a water counter runs on the card's time counter.
  if ((io.flowType == 0 || io.flowType == 5 || io.flowType == 6) && io.waterCounter < 1) io.counter = 7;
  return io;
}

ChartVerdict JudgeChart(const QByteArray& pulses, bool chartFlowType, int minHz, int maxDeviationPercent) {
  // Sums seconds 14..30, which is 17 seconds: that is where the 17 below comes from. For non-chart
  // flow types the result is returned at once with verdict 0 and average 0.
  ChartVerdict result;
  const auto number = [](long long n) { return QString::number(n); };
  long long s = 0;
  for (int k = 14; k <= TCalibrerForm::kRunSeconds; ++k) s += CalibrationPulse(pulses, k);
  if (!chartFlowType) return result;
  // Verdict 4 means too few pulses over those 17 seconds. With minHz 5 the sum must exceed 85; a
  // sum of 85 fails with details "85" and "85".
  if (!(static_cast<long long>(minHz) * 17 < s)) {
    result.verdict = 4;
    result.details = {number(static_cast<long long>(minHz) * 17), number(s)};
    return result;
  }
  // The average is the rounded pulse count per second over seconds 14..30: a sum of 340 gives 20.
  result.average = static_cast<int>(std::nearbyint(static_cast<double>(s) / 17.0));
  // Compares each second from 6 to 30 with the second before it, and the first second that fails
  // decides the verdict. Below minHz gives 1. Outside the previous second's value plus or minus
  // the allowed percentage gives 2. A previous second at 255, the largest value a second's byte
  // holds, gives 3. For example, q=20 at 50% gives hi=30 and lo=10, so p=9 with minHz 5 gives
  // verdict 2.
  for (int k = 6; k <= TCalibrerForm::kRunSeconds; ++k) {
    const int q = CalibrationPulse(pulses, k - 1);
    const int p = CalibrationPulse(pulses, k);
    const int hi = static_cast<int>(std::trunc(q + q * maxDeviationPercent / 100.0));
    const int lo = static_cast<int>(std::trunc(q - q * maxDeviationPercent / 100.0));
    if (p < minHz) {
      result.verdict = 1;
      result.details = {number(k), number(p), number(minHz)};
    } else if (p > hi || p < lo) {
      result.verdict = 2;
      result.details = {number(k), number(p), number(hi), number(lo)};
    } else if (q >= 255) {
      result.verdict = 3;
      result.details = {number(k), number(q), number(255)};
    }
    if (result.verdict != 0) return result;
  }
  // Only reached when every other check passed. A zero in seconds 1..5 gives verdict 5, with the
  // number of seconds before it as the detail: a zero at second 3 gives "2".
  for (int k = 1; k <= 5; ++k)
    if (CalibrationPulse(pulses, k) == 0) {
      result.verdict = 5;
      result.details = {number(k - 1)};
      break;
    }
  return result;
}

// --- the window ------------------------------------------------------------------

TCalibrerForm::TCalibrerForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("CalibrerForm"));
  // The window is not modal, so the rest of the program stays usable while a calibration runs.
  setModal(false);

  MaskinLabel = CalibrLabel(this, "MaskinLabel");
  ProduktLabel = CalibrLabel(this, "ProduktLabel");
  VektLabel = CalibrLabel(this, "VektLabel");

  IOPanel = new QGroupBox(QStringLiteral("I/O"), this);
  IOPanel->setObjectName(QStringLiteral("IOPanel"));
  PumpeUtg = CalibrLabel(IOPanel, "PumpeUtg");
  VannUtg = CalibrLabel(IOPanel, "VannUtg");
  LuftUtg = CalibrLabel(IOPanel, "LuftUtg");
  TellerNummer = CalibrLabel(IOPanel, "TellerNummer");
  // The "+" and "-" buttons sit beside the counter name in the I/O panel's counter row.
  TellerNummer2 = PlainButton(IOPanel, "TellerNummer2", "+");
  Label8 = PlainButton(IOPanel, "Label8", "-");
  McuNr = CalibrLabel(IOPanel, "McuNr");
  auto* io = new QGridLayout(IOPanel);
  io->addWidget(new QLabel(QStringLiteral("Pump"), IOPanel), 0, 0);
  io->addWidget(PumpeUtg, 0, 1);
  io->addWidget(new QLabel(QStringLiteral("Water"), IOPanel), 1, 0);
  io->addWidget(VannUtg, 1, 1);
  io->addWidget(new QLabel(QStringLiteral("Air"), IOPanel), 2, 0);
  io->addWidget(LuftUtg, 2, 1);
  io->addWidget(new QLabel(QStringLiteral("Counter"), IOPanel), 3, 0);
  io->addWidget(TellerNummer, 3, 1);
  io->addWidget(Label8, 3, 2);
  io->addWidget(TellerNummer2, 3, 3);
  io->addWidget(new QLabel(QStringLiteral("MCU"), IOPanel), 4, 0);
  io->addWidget(McuNr, 4, 1);

  FartBox = new QGroupBox(QStringLiteral("Pump speed"), this);
  FartBox->setObjectName(QStringLiteral("FartBox"));
  FartValg = new QComboBox(FartBox);
  FartValg->setObjectName(QStringLiteral("FartValg"));
  FartValg->addItems({QStringLiteral("Select speed"), QStringLiteral("High"), QStringLiteral("Medium"),
                      QStringLiteral("Very low")});
  AoutLabel = CalibrLabel(FartBox, "AoutLabel");
  auto* speed = new QHBoxLayout(FartBox);
  speed->addWidget(FartValg);
  speed->addWidget(AoutLabel);

  PumpeKalibrer = PlainButton(this, "PumpeKalibrer", "&Start Calibrate");
  Fortsett1 = PlainButton(this, "Fortsett1", "Pre-Water");
  Fortsett2 = PlainButton(this, "Fortsett2", "Product");
  LagreJa = PlainButton(this, "LagreJa", "Save pump capacity");
  IkkeLagre = PlainButton(this, "IkkeLagre", "No");
  TestPumpe = PlainButton(this, "TestPumpe", "Test Product");
  TestVann = PlainButton(this, "TestVann", "Test Water");
  LuftTest = PlainButton(this, "LuftTest", "Test Air");
  DoserVolum = PlainButton(this, "DoserVolum", "Volume");
  Avslutt = PlainButton(this, "Avslutt", "Halt");
  Steng = PlainButton(this, "Steng", "&Close");
  TestLav = PlainButton(this, "TestLav", "Test Lav");
  TestHoy = PlainButton(this, "TestHoy", "Test Hoy");
  TestA = PlainButton(this, "TestA", "TestA");
  // TestA and its count box start disabled; FormShow only changes their visibility.
  TestA->setEnabled(false);
  TestAntall = CalibrSpin(this, "TestAntall", 1, 999, 1);
  TestAntall->setEnabled(false);

  SetupBox = new QGroupBox(QStringLiteral("Setup"), this);
  SetupBox->setObjectName(QStringLiteral("SetupBox"));
  TestTid = CalibrSpin(SetupBox, "TestTid", 1, 999, 1);
  LuftTid = CalibrSpin(SetupBox, "LuftTid", 1, 999, 1);
  TestVolum = CalibrSpin(SetupBox, "TestVolum", 10, 2000, 5);
  StartTid = CalibrSpin(SetupBox, "StartTid", 0, 999, 1);
  MinHzPulser = CalibrSpin(SetupBox, "MinHzPulser", 0, 255, 1);
  MaxCNTAvvik = CalibrSpin(SetupBox, "MaxCNTAvvik", 0, 100, 1);
  TestTidLabel = CalibrLabel(SetupBox, "TestTidLabel", QStringLiteral("Product/water test (s)"));
  LuftTidLabel = CalibrLabel(SetupBox, "LuftTidLabel", QStringLiteral("Air test (s)"));
  TestVolumLabel = CalibrLabel(SetupBox, "TestVolumLabel", QStringLiteral("Test volume (ml)"));
  StartTidLabel = CalibrLabel(SetupBox, "StartTidLabel", QStringLiteral("Pre-water (s)"));
  MinHzLabel = CalibrLabel(SetupBox, "MinHzLabel", QStringLiteral("Min Cnt Hz"));
  MaxCntLabel = CalibrLabel(SetupBox, "MaxCntLabel", QStringLiteral("Max % deviation"));
  LagreSetups = PlainButton(SetupBox, "LagreSetups", "Save");
  auto* setup = new QGridLayout(SetupBox);
  // Each setting's label and spin box share one grid row, and the Save button goes in the row
  // after the last setting.
  const std::pair<QLabel*, QSpinBox*> fields[] = {{TestTidLabel, TestTid},     {LuftTidLabel, LuftTid},
                                                  {TestVolumLabel, TestVolum}, {StartTidLabel, StartTid},
                                                  {MinHzLabel, MinHzPulser},   {MaxCntLabel, MaxCNTAvvik}};
  int row = 0;
  for (const auto& [label, spin] : fields) {
    setup->addWidget(label, row, 0);
    setup->addWidget(spin, row++, 1);
  }
  setup->addWidget(LagreSetups, row, 1);

  GramBox = new QComboBox(this);
  GramBox->setObjectName(QStringLiteral("GramBox"));
  GramBox->addItems({QStringLiteral("gr"), QStringLiteral("ml")});
  Volum = new QLineEdit(this);
  Volum->setObjectName(QStringLiteral("Volum"));
  Kapasitet = CalibrLabel(this, "Kapasitet");
  GammelKap = CalibrLabel(this, "GammelKap");
  Teller = CalibrLabel(this, "Teller", QStringLiteral("Pulses"));
  HovedCnt = CalibrLabel(this, "HovedCnt", QStringLiteral("0"));
  GjennomsnLabel = CalibrLabel(this, "GjennomsnLabel", QStringLiteral("Average"));
  Gjennomsn = CalibrLabel(this, "Gjennomsn", QStringLiteral("0"));
  VolumCntLabel = CalibrLabel(this, "VolumCntLabel", QStringLiteral("Volume counter"));
  VolumCnt = CalibrLabel(this, "VolumCnt", QStringLiteral("0"));
  Indikator = CalibrLabel(this, "Indikator");
  Indikator->setFixedSize(kIndicatorSize, kIndicatorSize);

  Grid = new TStringGridDraw(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->SetColCount(2);
  Grid->SetRowCount(1);
  Grid->SetFixedCols(0);
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  ClearEvents1 = PopupMenu1->addAction(QStringLiteral("Clear Events"));
  ClearEvents1->setObjectName(QStringLiteral("ClearEvents1"));
  HideIO1 = PopupMenu1->addAction(QStringLiteral("Show IO Panel"));
  HideIO1->setObjectName(QStringLiteral("HideIO1"));
  HideIO1->setCheckable(true);
  OpenDosingvalve = PopupMenu1->addAction(QStringLiteral("Open Dosingvalve"));
  OpenDosingvalve->setObjectName(QStringLiteral("OpenDosingvalve"));
  OpenDosingvalve->setCheckable(true);
  vannfortype2 = PopupMenu1->addAction(QStringLiteral("Water for flowtype 2, 5 and 5"));
  vannfortype2->setObjectName(QStringLiteral("vannfortype2"));
  vannfortype2->setCheckable(true);
  Edit1 = PopupMenu1->addAction(QStringLiteral("Edit"));
  Edit1->setObjectName(QStringLiteral("Edit1"));
  GridMenu = new QMenu(this);
  Kopieralt1 = GridMenu->addAction(QStringLiteral("Copy all"));
  Kopieralt1->setObjectName(QStringLiteral("Kopieralt1"));
  IOMenu = new QMenu(this);
  EditCntName1 = IOMenu->addAction(QStringLiteral("Edit Cnt Name"));
  EditCntName1->setObjectName(QStringLiteral("EditCntName1"));

  // Timer polls the product run and Timer1 the pre-water run, both every second. Timer3 is the
  // one-shot delay before the run starts. Timer4 blinks the indicator every 250 ms, and Timer5
  // waits between the end of a run and its evaluation.
  Timer = CalibrTimer(this, "Timer", 1000);
  Timer1 = CalibrTimer(this, "Timer1", 1000);
  Timer2 = CalibrTimer(this, "Timer2", 1000);
  Timer3 = CalibrTimer(this, "Timer3", 100);
  Timer3->setSingleShot(true);
  Timer4 = CalibrTimer(this, "Timer4", 250);
  Timer5 = CalibrTimer(this, "Timer5", 1000);
  Timer6 = CalibrTimer(this, "Timer6", 1000);

  // Layout: the column and its I/O on the left, the buttons in the middle, the pulses and
  // the event list on the right.
  auto* left = new QVBoxLayout;
  left->addWidget(MaskinLabel);
  left->addWidget(ProduktLabel);
  left->addWidget(VektLabel);
  left->addWidget(IOPanel);
  left->addWidget(FartBox);
  left->addWidget(SetupBox);
  left->addStretch();
  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {PumpeKalibrer, Fortsett1, Fortsett2, LagreJa, IkkeLagre, TestPumpe, TestVann, LuftTest,
                         DoserVolum, Avslutt, TestLav, TestHoy, TestA})
    buttons->addWidget(b);
  buttons->addWidget(TestAntall);
  buttons->addStretch();
  buttons->addWidget(Steng);
  auto* values = new QGridLayout;
  values->addWidget(CalibrLabel(this, "UnitLabel", QStringLiteral("Unit")), 0, 0);
  values->addWidget(GramBox, 0, 1);
  values->addWidget(CalibrLabel(this, "VolumLabel", QStringLiteral("Measured")), 1, 0);
  values->addWidget(Volum, 1, 1);
  values->addWidget(CalibrLabel(this, "KapasitetLabel", QStringLiteral("Capacity (ml/min)")), 2, 0);
  values->addWidget(Kapasitet, 2, 1);
  values->addWidget(CalibrLabel(this, "GammelKapLabel", QStringLiteral("Old capacity")), 3, 0);
  values->addWidget(GammelKap, 3, 1);
  values->addWidget(Teller, 4, 0);
  values->addWidget(HovedCnt, 4, 1);
  values->addWidget(Indikator, 4, 2);
  values->addWidget(GjennomsnLabel, 5, 0);
  values->addWidget(Gjennomsn, 5, 1);
  values->addWidget(VolumCntLabel, 6, 0);
  values->addWidget(VolumCnt, 6, 1);
  auto* right = new QVBoxLayout;
  right->addLayout(values);
  auto* lists = new QHBoxLayout;
  lists->addWidget(Grid, 1);
  lists->addWidget(ListBox1, 3);
  right->addLayout(lists, 1);
  auto* all = new QHBoxLayout(this);
  all->addLayout(left);
  all->addLayout(buttons);
  all->addLayout(right, 1);
  resize(980, 620);

  connect(PumpeKalibrer, &QPushButton::clicked, this, &TCalibrerForm::PumpeKalibrerClick);
  connect(Fortsett1, &QPushButton::clicked, this, &TCalibrerForm::Fortsett1Click);
  connect(Fortsett2, &QPushButton::clicked, this, &TCalibrerForm::Fortsett2Click);
  connect(LagreJa, &QPushButton::clicked, this, &TCalibrerForm::LagreJaClick);
  connect(IkkeLagre, &QPushButton::clicked, this, &TCalibrerForm::IkkeLagreClick);
  connect(TestPumpe, &QPushButton::clicked, this, &TCalibrerForm::TestPumpeClick);
  connect(TestVann, &QPushButton::clicked, this, &TCalibrerForm::TestVannClick);
  connect(LuftTest, &QPushButton::clicked, this, &TCalibrerForm::LuftTestClick);
  connect(DoserVolum, &QPushButton::clicked, this, &TCalibrerForm::DoserVolumClick);
  connect(Avslutt, &QPushButton::clicked, this, &TCalibrerForm::AvsluttClick);
  connect(Steng, &QPushButton::clicked, this, &TCalibrerForm::StengClick);
  // Both test buttons share one handler and differ only in the argument: 1 for low, 3 for high.
  connect(TestLav, &QPushButton::clicked, this, [this] { Button1Click(1); });
  connect(TestHoy, &QPushButton::clicked, this, [this] { Button1Click(3); });
  connect(LagreSetups, &QPushButton::clicked, this, &TCalibrerForm::LagreSetupsClick);
  connect(TellerNummer2, &QPushButton::clicked, this, &TCalibrerForm::TellerNummer2Click);
  connect(Label8, &QPushButton::clicked, this, &TCalibrerForm::Label8Click);
  // activated is emitted only for the user's own choice, so FormShow's setCurrentIndex calls do
  // not trigger these handlers.
  connect(FartValg, qOverload<int>(&QComboBox::activated), this, [this](int) { FartValgChange(); });
  connect(GramBox, qOverload<int>(&QComboBox::activated), this, [this](int) { GramBoxClick(); });
  // valueChanged also fires when FormShow sets the values from the settings. FormShow keeps
  // showing_ true while it does so.
  for (QSpinBox* spin : {TestTid, LuftTid, TestVolum, StartTid})
    connect(spin, qOverload<int>(&QSpinBox::valueChanged), this, [this](int) { StartTidChange(); });
  connect(MinHzPulser, qOverload<int>(&QSpinBox::valueChanged), this, [this](int) { MinHzPulserChange(); });
  connect(MaxCNTAvvik, qOverload<int>(&QSpinBox::valueChanged), this, [this](int) { MaxCNTAvvikChange(); });
  connect(ClearEvents1, &QAction::triggered, this, &TCalibrerForm::ClearEvents1Click);
  connect(HideIO1, &QAction::triggered, this, &TCalibrerForm::HideIO1Click);
  connect(OpenDosingvalve, &QAction::triggered, this, &TCalibrerForm::OpenDosingvalveClick);
  connect(vannfortype2, &QAction::triggered, this, &TCalibrerForm::vannfortype2Click);
  connect(Edit1, &QAction::triggered, this, &TCalibrerForm::Edit1Click);
  connect(Kopieralt1, &QAction::triggered, this, &TCalibrerForm::Kopieralt1Click);
  connect(EditCntName1, &QAction::triggered, this, &TCalibrerForm::EditCntName1Click);
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { ListBox1DblClick(); });
  ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ListBox1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    PopupMenu1Popup();
    PopupMenu1->popup(ListBox1->mapToGlobal(at));
  });
  Grid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Grid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { GridMenu->popup(Grid->mapToGlobal(at)); });
  IOPanel->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(IOPanel, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    PopupMenu1Popup();
    // PopupMenu1Popup runs first, and the counter menu appears only if EditCntName1 is visible
    // afterwards.
    if (EditCntName1->isVisible()) IOMenu->popup(IOPanel->mapToGlobal(at));
  });
  connect(Timer, &QTimer::timeout, this, &TCalibrerForm::TimerTimer);
  connect(Timer1, &QTimer::timeout, this, &TCalibrerForm::Timer1Timer);
  connect(Timer2, &QTimer::timeout, this, &TCalibrerForm::Timer2Timer);
  connect(Timer3, &QTimer::timeout, this, &TCalibrerForm::Timer3Timer);
  connect(Timer4, &QTimer::timeout, this, &TCalibrerForm::Timer4Timer);
  connect(Timer5, &QTimer::timeout, this, &TCalibrerForm::Timer5Timer);
  connect(Timer6, &QTimer::timeout, this, &TCalibrerForm::Timer6Timer);
  CalibrerForm = this;
}

TCalibrerForm::~TCalibrerForm() {
  // Clears the shared pointer only if it still points at this window, so destroying a different
  // instance leaves the current one reachable.
  if (CalibrerForm == this) CalibrerForm = nullptr;
}

void TCalibrerForm::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  // Runs on every show, so each opening resets the run state and rereads the column and its
  // settings.
  FormShow();
}

QString TCalibrerForm::Section() const {
  // Washers use sections named "Extractor" plus the number, tunnels "Tunnel" plus the number:
  // washer 4 gives "Extractor4".
  return (Washer ? QStringLiteral("Extractor") : QStringLiteral("Tunnel")) + QString::number(Machine);
}

QString TCalibrerForm::ProductName() const { return ReadProductName(Product); }

// An empty combo box reports -1, which is treated like index 0, "Select speed".
int TCalibrerForm::SpeedIndex() const { return FartValg->currentIndex() < 0 ? 0 : FartValg->currentIndex(); }

// Formats card addresses for event details: CardIo(2, 7) gives ": [(2) (7)]".
QString TCalibrerForm::CardIo(int a, int b) const {
  return CalibrationDetail({QString::number(a), QString::number(b)});
}

QString TCalibrerForm::CardIo(int a, int b, int c) const {
  return CalibrationDetail({QString::number(a), QString::number(b), QString::number(c)});
}

void TCalibrerForm::FormShow() {
  showing_ = true;
  // 1. Size, grid, panel, settings.
  const QString name = objectName();
  // Restores the stored window size, falling back to the current one. A stored value of 0 or less
  // in either dimension leaves the size unchanged.
  const int h = ReadIniInt(QLatin1String(kLayoutIniFile), name, QStringLiteral("Height"), height());
  const int w = ReadIniInt(QLatin1String(kLayoutIniFile), name, QStringLiteral("Width"), width());
  if (h > 0 && w > 0) resize(w, h);
  // Stops every timer and resets the run state, so a run left in progress when the window was
  // hidden is no longer polled after it is shown again.
  for (QTimer* t : {Timer, Timer1, Timer2, Timer3, Timer4, Timer5, Timer6}) t->stop();
  state_ = kIdle;
  running_ = waterRun_ = lowRateWarned_ = waterOption_ = dosingValveOpen_ = false;
  total_ = 0;
  average_ = 0;
  volumePulses_ = 0;
  pulses_.clear();
  // The list is kept and emptied on closing; an opener that shows another column meanwhile
  // adds to it.
  ClearGrid();
  Grid->SetColWidths(0, 25);
  Grid->SetColWidths(1, 45);
  const IniSectionValues program = IniSectionValues::VarFil(kCalibrProgramSection);
  IOPanel->setVisible(program.Bool(QStringLiteral("IOBox"), true));
  HideIO1->setChecked(IOPanel->isVisibleTo(this));
  TestTid->setValue(program.Int(QStringLiteral("TestTimerForWater"), 10));
  LuftTid->setValue(program.Int(QStringLiteral("TestTimerForAir"), 10));
  TestVolum->setValue(program.Int(QStringLiteral("TestVolume"), 100));
  MinHzPulser->setValue(program.Int(QStringLiteral("MinHz"), 5));
  MaxCNTAvvik->setValue(program.Int(QStringLiteral("MaxCntProsent"), 50));
  StartTid->setValue(program.Int(QStringLiteral("StartTestTimer"), 0));
  volumeCounter_ = program.Int(QStringLiteral("VolumeCounter"), 0);
  bypassValve_ = program.Int(QStringLiteral("VolumByPassValve"), 0);
  volumeMcu_ = program.Int(QStringLiteral("VolumMCU"), 1);
  flowFactor_ = ReadIniFloat(QStringLiteral("VarFil"), kCalibrProgramSection, QStringLiteral("FlowFactor"), 1.0);
  // FlowFactor divides the volume counter value shown in Volum, so a stored 0 is replaced by 1.
  if (flowFactor_ == 0) flowFactor_ = 1.0;
  // A stored Unit of 1 selects "ml"; any other value selects "gr".
  GramBox->setCurrentIndex(program.Int(QStringLiteral("Unit"), 0) == 1 ? 1 : 0);
  GramBox->setEnabled(true);
  Avslutt->setEnabled(false);
  LagreJa->setEnabled(false);
  IkkeLagre->setEnabled(false);
  Volum->clear();
  Volum->setStyleSheet(QString());
  SetIndicator(false);

  // 2. The column.
  io_ = ReadCalibrationColumnIo(Washer, Machine, Column);
  counter_ = io_.counter;
  if (Washer) {
    // Names the washer range that shares the calibration, e.g. "Wash Extractor:3 - 5".
    MaskinLabel->setText(TranslateText(QStringLiteral("Wash Extractor")) + QLatin1Char(':') +
                         QString::number(Machine) + QStringLiteral(" - ") +
                         QString::number(CalibrationLabelLastWasher(Machine)));
  } else {
    MaskinLabel->setText(TranslateText(QStringLiteral("Tunnel")) + QLatin1Char(':') + QString::number(Machine));
  }

  // 4. What the column offers.
  const bool counted = io_.flowType > 0;
  const int preWater = StartTid->value();
  FartBox->setVisible(SpeedControlled());
  AoutLabel->clear();
  Fortsett1->setVisible(preWater > 0 || io_.waterValve > 0);
  TestVann->setVisible(io_.waterValve > 0);
  TestTid->setVisible(io_.waterValve > 0);
  TestTidLabel->setVisible(io_.waterValve > 0);
  LuftTest->setVisible(io_.airValve > 0);
  LuftTid->setVisible(io_.airValve > 0);
  LuftTidLabel->setVisible(io_.airValve > 0);
  for (QWidget* c : std::initializer_list<QWidget*>{TellerNummer, TellerNummer2, Label8, DoserVolum, MaxCNTAvvik,
                                                    MaxCntLabel, MinHzPulser, MinHzLabel, StartTid, StartTidLabel,
                                                    TestVolum, TestVolumLabel, Teller, HovedCnt, GjennomsnLabel,
                                                    Gjennomsn})
    c->setVisible(counted);
  // The volume counter display appears only when a counter number of 5 or more is set and the flow
  // type records a chart.
  const bool volumeCounted = volumeCounter_ >= 5 && IsChartFlowType(io_.flowType);
  VolumCnt->setVisible(volumeCounted);
  VolumCntLabel->setVisible(volumeCounted);
  const bool constructor = ConstructorAccess;
  for (QWidget* c : std::initializer_list<QWidget*>{TestLav, TestHoy, TestA, TestAntall}) c->setVisible(constructor);

  // 5. The I/O.
  PumpeUtg->setText(QString::number(io_.pumpOutput));
  VannUtg->setText(QString::number(io_.waterValve) +
                   (io_.secondWaterValve > 0 ? QLatin1Char('.') + QString::number(io_.secondWaterValve) : QString()));
  LuftUtg->setText(QString::number(io_.airValve));
  McuNr->setText(QString::number(io_.mcu));
  ShowCounterName();
  ProduktLabel->setText(ProductName());
  VektLabel->setText(FormatFixed(ReadProductWeight(Product), 0, 2));
  ReadShownCapacity();
  GammelKap->setText(QString::number(shownCapacity_));

  // 6. Ready.
  SettInnMld(3, QStringLiteral(": ") + ReadActiveUser());
  setWindowTitle(QLatin1Char('[') + name + QStringLiteral("] "));
  OpenDosingvalve->setChecked(program.Bool(QStringLiteral("CalibrateValve"), true));
  OpenDosingvalve->setVisible(true);
  vannfortype2->setChecked(false);
  // Preselects High, so a speed-controlled pump is calibrated at high speed unless the user picks
  // another speed.
  FartValg->setCurrentIndex(1);
  Knapper(true);
  SettAvAlleForsett();
  LagreSetups->setEnabled(false);
  // showing_ is cleared before MinHzPulserChange so that call runs in full. LagreSetups is
  // disabled again afterwards, so the window always opens with nothing to save.
  showing_ = false;
  MinHzPulserChange();
  LagreSetups->setEnabled(false);

  // 3. A powder doser cannot be calibrated here; the window stays open.
  if (io_.flowType == 3)
    ShowErrorBox(TranslateText(QStringLiteral("Warning")),
                 TranslateText(QStringLiteral("Sorry, not possibel to calibrate a powderdoser for this menu")));
}

void TCalibrerForm::ReadShownCapacity() {
  // The stored capacity of the chosen speed; the high speed's until one is chosen.
  const int speed = SpeedControlled() ? std::max(SpeedIndex(), 1) : 1;
  shownCapacity_ = io_.capacity[static_cast<std::size_t>(speed - 1)];
  Kapasitet->setText(QString::number(shownCapacity_));
}

void TCalibrerForm::ShowCounterName() {
  // The key joins the MCU and counter numbers, e.g. MCU 2 counter 5 looks up "Counter25". Without
  // a stored name only the number is shown; with one it reads "Name (5)".
  const QString name =
      ReadVarFil(QStringLiteral("CounterNames"),
                 QStringLiteral("Counter") + QString::number(io_.mcu) + QString::number(counter_), QString());
  TellerNummer->setText(name.isEmpty() ? QString::number(counter_)
                                       : name + QStringLiteral(" (") + QString::number(counter_) + QLatin1Char(')'));
}

void TCalibrerForm::SettInnMld(int number, const QString& detail, const QString& before) {
  // The newest event goes to the top. Its message number is kept in UserRole, which is where
  // EventTag reads it back from, so the tag does not depend on the translated text.
  auto* item = new QListWidgetItem(QString::number(number) + QLatin1Char(' ') + before +
                                   TranslatedCalibrationText(number) + detail + QLatin1Char('.'));
  item->setData(Qt::UserRole, number);
  ListBox1->insertItem(0, item);
}

QStringList TCalibrerForm::EventLines() const {
  QStringList lines;
  for (int i = 0; i < ListBox1->count(); ++i) lines << ListBox1->item(i)->text();
  return lines;
}

int TCalibrerForm::EventTag(int row) const {
  // Returns -1 for a row outside the list, including any row when the list is empty.
  return row >= 0 && row < ListBox1->count() ? ListBox1->item(row)->data(Qt::UserRole).toInt() : -1;
}

void TCalibrerForm::Knapper(bool on) {
  // Enables or disables the start and test controls together, and Halt always gets the opposite
  // state, so Halt is only offered while they are blocked.
  for (QPushButton* b : {PumpeKalibrer, TestPumpe, TestVann, LuftTest, DoserVolum, TestLav, TestHoy}) b->setEnabled(on);
  FartValg->setEnabled(on);
  Avslutt->setEnabled(!on);
  // Back to idle, the counter display shows pulses again (a start or an air test changed it).
  if (on) Teller->setText(TranslateText(QStringLiteral("Pulses")));
}

void TCalibrerForm::SettAvAlleForsett() {
  Fortsett1->setEnabled(false);
  Fortsett2->setEnabled(false);
}

void TCalibrerForm::SettTreVeisventil(bool on) {
  bool ok = false;
  if (on) {
    // Opens the valve only when the menu option is checked, a valve is configured and it is not
    // already open. The menu item is hidden while the valve is open, so the option cannot change
    // during a run.
    if (!OpenDosingvalve->isChecked() || io_.dosingValve <= 0 || dosingValveOpen_) return;
    SettUtgang(kCalibrationTag, McuComPort, io_.dosingValveMcu, io_.dosingValve, 1, ok);
    dosingValveOpen_ = true;
    OpenDosingvalve->setVisible(false);
  } else {
    // dosingValveOpen_ makes closing a no-op when this window never opened the valve.
    if (!dosingValveOpen_) return;
    SettUtgang(kCalibrationTag, McuComPort, io_.dosingValveMcu, io_.dosingValve, 0, ok);
    dosingValveOpen_ = false;
    OpenDosingvalve->setVisible(true);
  }
}

int TCalibrerForm::TidsVolum() const {
  // The volume expected from the shown capacity over one run: 300 ml/min gives 300/60*30 = 150.
  return static_cast<int>(std::nearbyint(shownCapacity_ / 60.0 * kRunSeconds));
}

void TCalibrerForm::ClearGrid() {
  // Leaves only the header row, with no fixed rows. AddGridRow fixes the header again once a data
  // row exists.
  Grid->SetRowCount(1);
  Grid->SetFixedRows(0);
  Grid->SetCells(0, 0, TranslateText(QStringLiteral("Sec")));
  Grid->SetCells(1, 0, TranslateText(QStringLiteral("Pulses")));
  gridRows_ = 0;
}

void TCalibrerForm::AddGridRow(const QString& pulses) {
  ++gridRows_;
  Grid->SetRowCount(gridRows_ + 1);
  Grid->SetFixedRows(1);
  // Numbers rows from 1, so row n holds second n of the run.
  Grid->SetCells(0, gridRows_, QString::number(gridRows_));
  Grid->SetCells(1, gridRows_, pulses);
}

void TCalibrerForm::SetIndicator(bool on) {
  if (on) {
    indicatorPhase_ = 0;
    Indikator->setPixmap(CalibrIndicatorPicture(Qt::lightGray));
    Indikator->setVisible(true);
    // Starts grey. Timer4 only starts blinking once pulses have been counted.
    Timer4->start();
  } else {
    Timer4->stop();
    Indikator->setVisible(false);
  }
}

void TCalibrerForm::Timer4Timer() {
  // The indicator stays grey until total_ is above 0, so a grey indicator during a run means no
  // pulses yet.
  if (total_ <= 0) return;
  indicatorPhase_ ^= 1;
  Indikator->setPixmap(CalibrIndicatorPicture(indicatorPhase_ ? QColor(Qt::green) : QColor(Qt::lightGray)));
}

// --- the procedure ---------------------------------------------------------------

void TCalibrerForm::PumpeKalibrerClick() {
  // A speed-controlled pump needs a real speed choice, because it decides the analog output value
  // and the capacity field that is saved.
  if (SpeedControlled() && SpeedIndex() == 0) {
    ShowErrorBox(TranslateText(QStringLiteral("Caution")),
                 TranslateText(QStringLiteral("Please select actual pump speed selected")));
    return;
  }
  // The dosing valve is opened before the run starts, and only if SettTreVeisventil's conditions
  // allow it.
  SettTreVeisventil(true);
  GramBox->setEnabled(false);
  ClearGrid();
  SettInnMld(12);
  SettInnMld(13);
  SettInnMld(14, CalibrationDetail({QString::number(StartTid->value())}));
  Knapper(false);
  Teller->setText(TranslateText(QStringLiteral("Wating !")));
  // Pre-water is skipped when its time is 0 or the column has no water valve; the product step is
  // then offered directly.
  if (StartTid->value() == 0 || io_.waterValve == 0) {
    state_ = kProduct;
    Fortsett2->setEnabled(true);
  } else {
    state_ = kPreWater;
    Fortsett1->setEnabled(true);
  }
}

// Records the state and the counter that Timer1 polls. The seconds argument is unused.
void TCalibrerForm::StartPulseStatusRun(int state, int output, int counter, int seconds) {
  state_ = state;
  currentOutput_ = output;
  pollCounter_ = counter;
  Q_UNUSED(seconds);
}

void TCalibrerForm::Fortsett1Click() {
  currentOutput_ = io_.waterValve;
  SetIndicator(true);
  SettInnMld(1);
  bool ok = false;
  // The time argument is StartTid times ten, capped at 65535 to fit the 16-bit parameter: 30 gives
  // 300.
  KjoerPumpe(kCalibrationTag, McuComPort, io_.mcu, io_.waterValve, io_.waterCounter, 9999,
             static_cast<std::uint16_t>(std::min(StartTid->value() * 10, 65535)), 0, 0, ok);
  if (ok) {
    StartPulseStatusRun(kPreWater, io_.waterValve, io_.waterCounter, StartTid->value());
    waterRun_ = true;
    Timer1->start();
    Fortsett1->setEnabled(false);
  } else {
    // On a refused start, the event names the card, the valve and the counter, and only Halt is
    // enabled.
    SettInnMld(2, CardIo(io_.mcu, io_.waterValve, io_.waterCounter));
    Avslutt->setEnabled(true);
  }
}

void TCalibrerForm::Timer1Timer() {
  bool ok = false, ended = false, timeLimit = false;
  std::uint16_t count = 0, time = 0;
  // Polls the counter recorded by StartPulseStatusRun. A failed poll leaves the grid and totals
  // untouched and waits for the next tick.
  LesPumpeStatus(kCalibrationTag, McuComPort, io_.mcu, pollCounter_, count, time, ended, timeLimit, ok);
  if (ok) {
    AddGridRow(IsChartFlowType(io_.flowType) ? QString::number(count) : QStringLiteral("-"));
    // The card counts the run's pulses from its start: the total is its count.
    total_ = count;
    HovedCnt->setText(QString::number(total_));
  }
  // Keeps polling until the card reports the run ended. What follows then depends on the state
  // that started the run.
  if (!ok || !ended) return;
  Timer1->stop();
  SetIndicator(false);
  switch (state_) {
    case kIdle:
      waterRun_ = false;
      Knapper(true);
      SettInnMld(25);
      break;
    case kPreWater:
      waterRun_ = false;
      SettInnMld(26, CalibrationDetail({QString::number(total_)}));
      Fortsett2->setEnabled(true);
      state_ = kProduct;
      break;
    case kVolumeTest:
      // A run stopped by its time limit reports the counted pulses against expectedPulses_ rather
      // than the plain end message.
      if (timeLimit)
        SettInnMld(28, CalibrationDetail({QString::number(count), QString::number(expectedPulses_)}));
      else
        SettInnMld(27);
      state_ = kProduct;
      Knapper(true);
      Gjennomsn->setVisible(true);
      GjennomsnLabel->setVisible(IsChartFlowType(io_.flowType));
      break;
    case kProductTest:
      Knapper(true);
      SettInnMld(29, CalibrationDetail({QString::number(total_)}));
      break;
    default:
      break;
  }
}

void TCalibrerForm::Fortsett2Click() {
  running_ = true;
  SetIndicator(true);
  ClearGrid();
  total_ = 0;
  HovedCnt->setText(QStringLiteral("0"));
  bool ok = false;
  if (SpeedControlled()) {
    const int speed = SpeedIndex();
    // High drives the output at 255, Medium uses speedValue[0] and Very low uses speedValue[1].
    std::uint8_t value = speed <= 1 ? 255 : static_cast<std::uint8_t>(io_.speedValue[speed == 2 ? 0 : 1]);
    AoutLabel->setText(QStringLiteral("Aout :") + QString::number(value));
    // The pump's speed output is an analog output of the column's own card.
    SettAnalogUtgang(kCalibrationTag, McuComPort, io_.mcu, io_.analogOutput, value, ok);
  }
  if (volumeCounter_ >= 5) {
    // With a volume counter (number 5 or more), the counter is started and the bypass valve
    // opened. A failure is reported with message 8, but the run still goes on.
    StartTeller(kCalibrationTag, McuComPort, volumeMcu_, volumeCounter_, 0, 0, ok);
    if (ok && bypassValve_ > 0) SettUtgang(kCalibrationTag, McuComPort, volumeMcu_, bypassValve_, 1, ok);
    if (!ok) SettInnMld(8, CardIo(volumeMcu_, bypassValve_, volumeCounter_));
  }
  volumePulses_ = 0;
  VolumCnt->setText(QStringLiteral("0"));
  currentOutput_ = io_.pumpOutput;
  // With speed control, the run starts one second after the speed output is set; otherwise after
  // 100 ms.
  Timer3->setInterval(SpeedControlled() ? 1000 : 100);
  Timer3->start();
}

void TCalibrerForm::Timer3Timer() {
  Timer3->stop();
  bool ok = false;
  // Starts the card's 30-second calibration on the pump output and chosen counter. For flow types
  // 2, 4 and 5 with the water option, the water valve is also run for 10 × 30.
  StartKalibrering(kCalibrationTag, McuComPort, io_.mcu, static_cast<std::uint8_t>(io_.pumpOutput),
                   static_cast<std::uint8_t>(counter_), kRunSeconds, ok);
  // Remembers which output the card refused, so message 7 names the pump or the water valve. A
  // refused start gives message 5 followed by message 7.
  int refusedOutput = io_.pumpOutput;
  if (!ok) {
    SettInnMld(5, CardIo(io_.mcu, io_.pumpOutput, counter_));
  } else if ((io_.flowType == 2 || io_.flowType == 4 || io_.flowType == 5) && waterOption_) {
    SettUtgangTid(kCalibrationTag, McuComPort, io_.mcu, io_.waterValve, 10.0 * kRunSeconds, ok);
    refusedOutput = io_.waterValve;
  }
  if (!ok) {
    SettInnMld(7, CardIo(io_.mcu, refusedOutput));
    Avslutt->setEnabled(true);
    return;
  }
  Timer->start();
  Knapper(false);
  Teller->setText(TranslateText(QStringLiteral("Pulses")));
  Fortsett2->setEnabled(false);
  if (IsChartFlowType(io_.flowType))
    SettInnMld(6, CalibrationDetail({ProductName(), QString::number(Column), QString::number(kRunSeconds)}));
  else
    SettInnMld(48, CalibrationDetail({ProductName(), QString::number(Column)}));
  average_ = 0;
  Gjennomsn->setText(QStringLiteral("0"));
}

void TCalibrerForm::TimerTimer() {
  // During a water run the water counter is read; otherwise the counter chosen for the column.
  const int counter = waterRun_ ? io_.waterCounter : counter_;
  bool ok = false, finished = false, state2 = false;
  std::uint8_t count = 0;
  QByteArray values;
  LesKalibrerStatus(kCalibrationTag, McuComPort, io_.mcu, static_cast<std::uint8_t>(counter), count, values,
                    finished, state2, ok);
  if (!ok) {
    SettInnMld(24, CardIo(io_.mcu, counter));
    return;
  }
  // Rebuilds the grid and total from every second returned so far on each tick, limited to the
  // card's count and 30 seconds. Late corrections from the card therefore replace earlier values.
  pulses_ = values.left(kRunSeconds);
  const int seconds = std::min<int>({count, static_cast<int>(pulses_.size()), kRunSeconds});
  const bool chart = IsChartFlowType(io_.flowType);
  ClearGrid();
  total_ = 0;
  for (int k = 1; k <= seconds; ++k) {
    const int p = CalibrationPulse(pulses_, k);
    AddGridRow(chart ? QString::number(p) : QStringLiteral("-"));
    total_ += p;
  }
  HovedCnt->setText(QString::number(total_));
  if (volumeCounter_ >= 5) {
    std::uint32_t value = 0;
    LesTeller(kCalibrationTag, McuComPort, volumeMcu_, volumeCounter_, value, ok);
    if (!ok) {
      SettInnMld(23, CardIo(volumeMcu_, volumeCounter_));
    } else {
      volumePulses_ = value;
      VolumCnt->setText(QString::number(value));
      // The measured field follows the volume counter: 450 pulses with a flow factor of 1.5 shows
      // 300.
      Volum->setText(QString::number(std::nearbyint(value / flowFactor_), 'f', 0));
    }
  }
  if (!finished) return;
  // Once the card reports the run finished, the water valve and bypass valve opened for it are
  // closed, and evaluation is handed to Timer5.
  if ((io_.flowType == 2 || io_.flowType == 4 || io_.flowType == 5) && waterOption_)
    SettUtgang(kCalibrationTag, McuComPort, io_.mcu, io_.waterValve, 0, ok);
  if (volumeCounter_ >= 5 && bypassValve_ > 0) SettUtgang(kCalibrationTag, McuComPort, volumeMcu_, bypassValve_, 0, ok);
  Timer->stop();
  SetIndicator(false);
  running_ = false;
  evaluationTicks_ = 0;
  Timer5->start();
}

void TCalibrerForm::Timer5Timer() {
  if (volumeCounter_ >= 5) {
    std::uint32_t value = 0;
    bool ok = false;
    LesTeller(kCalibrationTag, McuComPort, volumeMcu_, volumeCounter_, value, ok);
    if (ok) {
      volumePulses_ = value;
      VolumCnt->setText(QString::number(value));
      Volum->setText(QString::number(std::nearbyint(value / flowFactor_), 'f', 0));
    }
    // With a volume counter, the counter is read for two more ticks and evaluation happens on the
    // third, so late pulses are still counted. Without one, evaluation happens on the first tick.
    if (++evaluationTicks_ < 3) return;
  }
  Timer5->stop();
  const bool chart = IsChartFlowType(io_.flowType);
  const ChartVerdict verdict = JudgeChart(pulses_, chart, MinHzPulser->value(), MaxCNTAvvik->value());
  average_ = verdict.average;
  Gjennomsn->setText(QString::number(average_));
  // A passing run gives message 15 for chart types or 49 for time types.
  if (verdict.verdict == 0)
    SettInnMld(chart ? 15 : 49);
  else
    SettInnMld(kFirstVerdictMessage + verdict.verdict,
               CalibrationDetail(verdict.details));
  Fortsett2->setEnabled(false);
  // A failed chart ends the run with message 22 and the buttons offered again; the run cannot be
  // saved.
  if (verdict.verdict != 0) {
    Knapper(true);
    SettInnMld(22);
    return;
  }
  // The unit is told from the combo box: index 1 is "ml", otherwise grams.
  SettInnMld(21, GramBox->currentIndex() == 1 ? QStringLiteral(" (ml)") : QStringLiteral(" (g)"));
  LagreJa->setEnabled(true);
  IkkeLagre->setEnabled(true);
  // The field is emptied even if the volume counter filled it, and highlighted, so the measured
  // value has to be typed in.
  Volum->clear();
  Volum->setStyleSheet(QStringLiteral("background-color: cyan;"));
}

// --- saving ----------------------------------------------------------------------

void TCalibrerForm::LagreJaClick() {
  // 1. A whole number of at least 10; the prompt comes back until one is given.
  int measured = 0;
  // A null AskForm ends the save silently. Otherwise the prompt is prefilled with the current text
  // and repeats until the value parses and is at least 10.
  while (!TextToInt(Volum->text().trimmed(), &measured) || measured < 10) {
    if (!AskForm) return;
    QString answer = Volum->text();
    bool ok = false;
    AskForm->Ask(TranslatedCalibrationText(43) + QStringLiteral(" !!!"), TranslatedCalibrationText(44), answer, ok,
                 false);
    // Cancel leaves the save: the value can be given with another Save, or the run left
    // with "No".
    if (!ok) return;
    Volum->setText(answer);
  }
  // 2..6. The columns the pump doses.
  CalibrationSaveRequest request;
  request.washer = Washer;
  request.machine = Machine;
  request.dosingGroup = DosingGroup;
  request.product = Product;
  request.flowType = io_.flowType;
  request.pumpOutput = io_.pumpOutput;
  request.measured = measured;
  // Index 0 is "gr", so the capacity is divided by the product weight.
  request.grams = GramBox->currentIndex() == 0;
  request.speedOffset = CalibrationSpeedOffset(SpeedControlled(), SpeedIndex());
  request.pulses = pulses_;
  request.average = average_;
  request.when = zov::Now();
  request.oldCapacity = GammelKap->text();
  // Runs the whole save synchronously and writes the card's events for every column that was
  // stored.
  const CalibrationSaveOutcome outcome = CalibrationSave(std::move(request)).Run();
  Kapasitet->setText(QString::number(outcome.capacity));
  for (const CalibrationSaveMessage& message : outcome.messages) SettInnMld(message.number, message.detail);
  if (!outcome.unwritten.empty()) {
    // Told file by file as the table editors tell it; Save stays offered, so nothing
    // measured is lost and the save can be tried again.
    QStringList files;
    // Lists each file once, in order of first failure, and reports each file with only its own
    // rows.
    for (const auto& row : outcome.unwritten)
      if (!files.contains(row.first)) files << row.first;
    for (const QString& file : files) {
      QStringList rows;
      for (const auto& row : outcome.unwritten)
        if (row.first == file) rows << row.second;
      TBasisGridForm::ReportUnwrittenRows(IniFilePath(file, QStringLiteral(".ini")), rows);
    }
    return;
  }
  // 7.
  LagreJa->setEnabled(false);
  IkkeLagre->setEnabled(false);
  Volum->setStyleSheet(QString());
  Knapper(true);
  GramBox->setEnabled(true);
  // Resets the speed to "Select speed", so the next calibration of a speed-controlled pump needs a
  // new choice.
  FartValg->setCurrentIndex(0);
}
