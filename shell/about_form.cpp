/*
 * A system information window: the constructor builds every label, spin box, gauge and the
 * one-second QueueTimer, records the window in the global About and calls FormCreate once to fill
 * the facts that do not change. Each non-spontaneous show re-reads the watchdog kind and the
 * rights of the current log-on to decide which rows are visible, and starts the timer when the MCU
 * line is 1..10; each non-spontaneous hide stops it. Clicks on the version labels, the logo, the
 * project panel and the group box reach their handlers through eventFilter, not through signals.
 * FormShow and QueueTimerTimer share queueSnapshot_ and queueMax_ between ticks.
 */
#include "shell/about_form.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>

#include "core/ask_form.h"
#include "core/col_width_form.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/record_files.h"
#include "core/rights.h"
#include "core/system_services.h"
#include "core/text_conversions.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "mcu/mcu5_commands.h"
#include "mcu/serial_line.h"
#include "mcu/serial_port.h"
#include "platform/clock.h"
#include "platform/mac_address.h"
#include "shell/cpu_last_form.h"
#include "shell/main_window.h"

// Set by the constructor and cleared by the destructor only while it still points at that window.
TAbout* About = nullptr;

namespace {

const QString kAboutProgram = QStringLiteral("Program");
const QString kDefaultLogo = QStringLiteral("Zodudeviduda");
// Only this watchdog number shows the temperature row and lets QueueTimerTimer read the card.
constexpr int kCabinetWatchdog = 4;  // the computer control card

// The callers share the lookup one at a time, as the channel and the result once were
// kept for the whole unit.
std::mutex& CounterValueLock() {
  // A function-local static, so it is built on first use and every caller gets the same mutex.
  static std::mutex lock;
  return lock;
}

// A null name leaves the object name unset; every call in this file passes one.
QLabel* NewAboutLabel(QWidget* parent, const char* name, const QString& text = QString()) {
  auto* label = new QLabel(text, parent);
  if (name) label->setObjectName(QLatin1String(name));
  return label;
}

// The 0..100 range matches the clamp QueueTimerTimer applies before setting the value.
QProgressBar* NewAboutGauge(QWidget* parent, const char* name) {
  auto* gauge = new QProgressBar(parent);
  gauge->setObjectName(QLatin1String(name));
  gauge->setRange(0, 100);
  gauge->setValue(0);
  return gauge;
}

}  // namespace

// Walks the whole LogD week of today through ReadLogDWeek's callback and keeps the value of each
// record whose code is the channel. A later record overwrites an earlier one, so the result is the
// last match in the order the reader passes records.
int LastDigitalCounterValue(int card, int counter) {
  std::lock_guard<std::mutex> guard(CounterValueLock());
  // Six counters per card: card 1 counter 1 gives channel 1, and card 2 counter 3 gives 6 + 3 = 9.
  const int channel = (card - 1) * 6 + counter;
  int value = 0;
  ReadLogDWeek(
      [&](const LogDRecord& record) {
        if (record.code == channel) value = record.value;
      },
      zov::Now().date());
  return value;
}

// Any slash, backslash or ".." anywhere is refused, so "a..b" is refused as well as "../a".
bool IsPlainLogoName(const QString& name) {
  return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QStringLiteral(".."));
}

// Widgets are built and laid out first; FormCreate runs last because it fills labels that must
// already exist.
TAbout::TAbout(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("About"));
  setWindowTitle(QStringLiteral("About"));

  auto* info = new QGridLayout;
  PortCaption = NewAboutLabel(this, "PortCaption", QStringLiteral("Port:"));
  PortLabel = NewAboutLabel(this, "PortLabel");
  Label4 = NewAboutLabel(this, "Label4", QStringLiteral("Version:"));
  Label1 = NewAboutLabel(this, "Label1");
  ExeDate = NewAboutLabel(this, "ExeDate");
  ComputerCaption = NewAboutLabel(this, "ComputerCaption", QStringLiteral("Computer name:"));
  ComputerName = NewAboutLabel(this, "ComputerName");
  IpCaption = NewAboutLabel(this, "IpCaption", QStringLiteral("TCP/IP address:"));
  IpAddress = NewAboutLabel(this, "IpAddress");
  ThreadCaption = NewAboutLabel(this, "ThreadCaption", QStringLiteral("Threads:"));
  ThreadCount = NewAboutLabel(this, "ThreadCount");
  QueueCaption = NewAboutLabel(this, "QueueCaption", QStringLiteral("Queue ms/s:"));
  QueueL = NewAboutLabel(this, "QueueL", QStringLiteral("0"));
  QueueM = NewAboutLabel(this, "QueueM", QStringLiteral("0"));
  TempCaption = NewAboutLabel(this, "TempCaption", QStringLiteral("Cabinet temp"));
  Label13 = NewAboutLabel(this, "Label13");
  Label13->setToolTip(QStringLiteral("Computer control card system temperature"));
  MultiLanguage = NewAboutLabel(this, "MultiLanguage", QStringLiteral("Multi language"));
  int row = 0;
  // Puts up to three widgets in columns 0..2 of the current row, then moves to the next row; a
  // null widget leaves its cell empty.
  auto line = [&](QWidget* a, QWidget* b, QWidget* c = nullptr) {
    info->addWidget(a, row, 0);
    if (b) info->addWidget(b, row, 1);
    if (c) info->addWidget(c, row, 2);
    ++row;
  };
  line(Label4, Label1, ExeDate);
  line(PortCaption, PortLabel);
  line(ComputerCaption, ComputerName);
  line(IpCaption, IpAddress);
  line(ThreadCaption, ThreadCount);
  line(QueueCaption, QueueL, QueueM);
  line(TempCaption, Label13);
  line(MultiLanguage, nullptr);

  // The "MAC" title only lasts until FormCreate clears it.
  GroupBox2 = new QGroupBox(QStringLiteral("MAC"), this);
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  Logo1 = NewAboutLabel(GroupBox2, "Logo1");
  Logo1->setMinimumSize(64, 64);
  Panel3 = NewAboutLabel(GroupBox2, "Panel3");
  Panel3->setFrameShape(QFrame::Panel);
  Panel3->setAlignment(Qt::AlignCenter);
  auto* box = new QVBoxLayout(GroupBox2);
  box->addWidget(Logo1, 1, Qt::AlignCenter);
  box->addWidget(Panel3);

  MCU1 = new QSpinBox(this);
  MCU1->setObjectName(QStringLiteral("MCU1"));
  // With cards 1..32 and counters 1..6, LastDigitalCounterValue gets channels 1..192.
  MCU1->setRange(1, 32);
  Teller = new QSpinBox(this);
  Teller->setObjectName(QStringLiteral("Teller"));
  Teller->setRange(1, 6);
  GaugeLast = NewAboutGauge(this, "GaugeLast");
  GaugeLast->setFormat(QStringLiteral("Com load %p%"));
  GaugeVent = NewAboutGauge(this, "GaugeVent");
  GaugeVent->setFormat(QStringLiteral("Com wait %p%"));
  LoggeComLast = new QCheckBox(QStringLiteral("Com load logging"), this);
  LoggeComLast->setObjectName(QStringLiteral("LoggeComLast"));
  LoggeComLast->setToolTip(QStringLiteral("Set to on for CPU and comunication logging"));
  Button1 = new QPushButton(QStringLiteral("Close"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setAutoDefault(false);

  auto* counters = new QHBoxLayout;
  counters->addWidget(MCU1);
  counters->addWidget(Teller);
  counters->addWidget(GaugeLast, 1);
  counters->addWidget(GaugeVent, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(LoggeComLast);
  bottom->addStretch(1);
  bottom->addWidget(Button1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(GroupBox2, 1);
  layout->addLayout(info);
  layout->addLayout(counters);
  layout->addLayout(bottom);

  QueueTimer = new QTimer(this);
  QueueTimer->setObjectName(QStringLiteral("QueueTimer"));
  // QueueTimerTimer reads the growth of the wait time between ticks, so this interval makes its
  // figures ms per second.
  QueueTimer->setInterval(1000);
  connect(QueueTimer, &QTimer::timeout, this, &TAbout::QueueTimerTimer);
  connect(LoggeComLast, &QCheckBox::clicked, this, &TAbout::LoggeComLastClick);
  connect(Button1, &QPushButton::clicked, this, &TAbout::Button1Click);
  // Labels have no click signal, so left-button releases on these five widgets are caught in
  // eventFilter.
  for (QWidget* clickable : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label4),
                             static_cast<QWidget*>(Logo1), static_cast<QWidget*>(Panel3),
                             static_cast<QWidget*>(GroupBox2)})
    clickable->installEventFilter(this);
  // About points here before FormCreate runs, so code it calls can already reach this window.
  About = this;
  FormCreate();
}

TAbout::~TAbout() {
  // A newer TAbout that took the global keeps it.
  if (About == this) About = nullptr;
}

bool TAbout::eventFilter(QObject* watched, QEvent* event) {
  // Only left-button releases are handled; every other event and button goes on to the base filter
  // unchanged.
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    // Each control answers its own click; the logo's and the project panel's do not go
    // on to the group box around them.
    if (watched == Label1) Label1Click();
    else if (watched == Label4) Label4Click();
    else if (watched == Logo1) Logo1Click();
    else if (watched == Panel3) Panel3Click();
    else if (watched == GroupBox2) GroupBox2Click();
    if (watched == Logo1 || watched == Panel3) return true;
  }
  // Releases on Label1, Label4 and GroupBox2 also reach the base filter after their handler has
  // run.
  return TBasisForm::eventFilter(watched, event);
}

// McuComPort is read on every call, so the timer follows a port that changes while the window is
// open.
int TAbout::McuLine() const { return McuComPort; }

// Called once, from the constructor; FormShow refreshes the parts that can change.
void TAbout::FormCreate() {
  QString host, ip;
  GetHostAndIP(host, ip);
  ComputerName->setText(host);
  IpAddress->setText(ip);
  Label1->setText(QStringLiteral("Quenmar V8"));
  // The date shown is the running executable's last modification time, formatted day.month.year
  // hour:minute.
  ExeDate->setText(QFileInfo(QCoreApplication::applicationFilePath()).lastModified().toString(QStringLiteral("dd.MM.yyyy HH:mm")));
  // A ZovMicro setting above 0 shows the Micro port instead of the MCU port.
  const bool micro = ReadVarFilInt(kAboutProgram, QStringLiteral("ZovMicro"), 0) > 0;
  PortLabel->setText(QString::number(micro ? MicroComPort.load() : McuComPort.load()));
  Panel3->setText(ReadVarFil(kAboutProgram, QStringLiteral("Projectname"), QString()));
  Label4->setToolTip(QStringLiteral("SystemNumber:") + ReadVarFil(kAboutProgram, QStringLiteral("SystemNumber"), QString()));
  GroupBox2->setTitle(QString());
  // Size falls back to 420 x 420; Button1Click writes the same two keys.
  resize(ReadIniInt(kLayoutIniFile, kAboutProgram, objectName() + QStringLiteral("Width"), 420),
         ReadIniInt(kLayoutIniFile, kAboutProgram, objectName() + QStringLiteral("Height"), 420));
  LoggeComLast->setChecked(ReadVarFilBool(kAboutProgram, QStringLiteral("ComLoad"), false));
  // Run here as well as on every show, so the temperature row is right before the first showing.
  TakeWatchdogKind();
}

void TAbout::TakeWatchdogKind() {
  // The main window knows which watchdog it started; before its first showing the
  // settings say.
  watchdogKind_ = ZovMCUControl && ZovMCUControl->Shown()
                      ? ZovMCUControl->WatchdogNumber
                      : ReadVarFilInt(kAboutProgram, QStringLiteral("NewWatchDogNumber"), 0);
  // Any watchdog other than the cabinet one hides the temperature caption and value.
  const bool cabinet = watchdogKind_ == kCabinetWatchdog;
  Label13->setVisible(cabinet);
  TempCaption->setVisible(cabinet);
}

void TAbout::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  // Spontaneous shows, which come from the window system, do not run FormShow again.
  if (!event->spontaneous()) FormShow();
}

void TAbout::hideEvent(QHideEvent* event) {
  // A spontaneous hide, such as one from the window system, leaves the timer running.
  if (!event->spontaneous()) FormClose();
  TBasisForm::hideEvent(event);
}

void TAbout::FormShow() {
  // 0 while there is no main control window.
  ThreadCount->setText(QString::number(ZovMCUControl ? ZovMCUControl->Threads().ThreadCount() : 0));
  MultiLanguage->setVisible(TemporaryLanguage);
  TakeWatchdogKind();
  // Port, computer name and address rows are shown only to an admin log-on.
  const bool admin = AdminAccess;
  for (QWidget* w : {static_cast<QWidget*>(PortCaption), static_cast<QWidget*>(PortLabel),
                     static_cast<QWidget*>(ComputerCaption), static_cast<QWidget*>(ComputerName),
                     static_cast<QWidget*>(IpCaption), static_cast<QWidget*>(IpAddress)})
    w->setVisible(admin);
  // Queue figures and the two counter spin boxes are shown only to a constructor log-on;
  // Panel3Click depends on the spin boxes being visible.
  const bool constructor = IsConstructorCode(LogonName);
  for (QWidget* w : {static_cast<QWidget*>(ThreadCaption), static_cast<QWidget*>(ThreadCount),
                     static_cast<QWidget*>(QueueCaption), static_cast<QWidget*>(QueueL),
                     static_cast<QWidget*>(QueueM), static_cast<QWidget*>(MCU1), static_cast<QWidget*>(Teller)})
    w->setVisible(constructor);
  // Hidden on every show; an admin brings it back by clicking Label1.
  LoggeComLast->setVisible(false);
  const int line = McuLine();
  if (line >= 1 && line <= 10) {
    queueSnapshot_ = ComLineStates[line].LockWaitMs.load();
    QueueTimer->start();
  }
  // The logo is reloaded on every show, so a name changed in the settings appears the next time
  // the window is shown.
  LoadLogo();
}

void TAbout::LoadLogo() {
  const QString name = ReadVarFil(kAboutProgram, QStringLiteral("ProgramLogo"), kDefaultLogo);
  // Clearing first means a refused or unloadable name leaves an empty picture rather than the
  // previous one.
  Logo1->setPixmap(QPixmap());
  // A name that would reach outside the picture folder shows no picture.
  if (IsPlainLogoName(name)) LoadControlBitmap(Logo1, name);
}

// The queue time is the growth of LockWaitMs since the last tick: a snapshot of 1200 and a reading
// of 1450 show 250 in QueueL. QueueM changes only when a tick beats queueMax_, which FormClose
// does not reset.
void TAbout::QueueTimerTimer() {
  const int line = McuLine();
  if (line >= 1 && line <= 10) {
    const std::int64_t waited = ComLineStates[line].LockWaitMs.load();
    const std::int64_t d = waited - queueSnapshot_;
    if (d > queueMax_) {
      queueMax_ = d;
      QueueM->setText(QString::number(d));
    }
    QueueL->setText(QString::number(d));
    queueSnapshot_ = waited;
  }
  // Both gauges are clamped to 0..100 before they are set.
  GaugeLast->setValue(std::clamp(McuLoadPercent.load(), 0, 100));
  GaugeVent->setValue(std::clamp(McuWaitPercent.load(), 0, 100));
  // A read that reports no success keeps the last temperature shown; b3 and w6 are read but not
  // shown.
  if (watchdogKind_ == kCabinetWatchdog && AlarmComPort > 0) {
    // Mode 0 and threshold 0, as the computer control card's own window reads it.
    std::uint8_t b3 = 0;
    std::uint16_t w4 = 0, w6 = 0;
    bool ok = false;
    MCU5GetTemperatureSetTreshold(QStringLiteral("About"), AlarmComPort, 1, 0, 0, b3, w4, w6, ok);
    if (ok) Label13->setText(QString::number(w4) + QStringLiteral("°C"));
  }
}

// Only the timer stops; queueMax_ and the last figures stay for the next showing.
void TAbout::FormClose() { QueueTimer->stop(); }

void TAbout::Label1Click() {
  // For an admin, each click on the version text shows or hides the logging check box.
  if (AdminAccess) LoggeComLast->setVisible(!LoggeComLast->isVisible());
}

void TAbout::Label4Click() {
  // Opens the performance window only when one has been created.
  if (AdminAccess && cpuLastForm) cpuLastForm->show();
}

void TAbout::Logo1Click() {
  // The dialog starts with the current logo name; a cancelled dialog changes nothing.
  if (!AdminAccess || !AskForm) return;
  QString name = ReadVarFil(kAboutProgram, QStringLiteral("ProgramLogo"), kDefaultLogo);
  bool ok = false;
  AskForm->Ask(QStringLiteral("Program logo navn"), QStringLiteral("Legg inn nytt navn på logo"), name, ok, true);
  if (!ok) return;
  // The name becomes a file in the picture folder: a name that would lead out of it is
  // refused and the old logo stays.
  if (!IsPlainLogoName(name)) {
    ShowErrorBox(TranslateText(QStringLiteral("Program logo")),
                 TranslateText(QStringLiteral("Not a file name in the picture folder")) + QStringLiteral(": ") + name);
    return;
  }
  // The setting is written only after the name passes the check, then the picture is reloaded from
  // it.
  WriteVarFil(kAboutProgram, QStringLiteral("ProgramLogo"), name);
  LoadLogo();
}

void TAbout::Panel3Click() {
  // Works only when both spin boxes are visible, that is for a constructor log-on. The counter
  // value replaces the project name, which FormCreate alone sets, so it stays until the window is
  // built again.
  if (MCU1->isVisible() && Teller->isVisible())
    Panel3->setText(QString::number(LastDigitalCounterValue(MCU1->value(), Teller->value())));
}

void TAbout::GroupBox2Click() {
  // Looks up the address as shown in IpAddress, so the label must have been filled by FormCreate.
  const QString address = IpAddress->text();
  QString mac;
  const int code = zov::GetMacAddress(address, mac);
  QString text = mac;
  // A nonzero code from the lookup is added on a new line after whatever MAC text came back.
  if (code != 0) text += QStringLiteral("\rErrorCode=") + QString::number(code);
  ShowMessageBox(QStringLiteral("MacAdress for :") + address, text);
}

void TAbout::LoggeComLastClick() {
  // Stores the choice in the settings and switches the global flag at once, so logging follows
  // without a restart.
  const bool on = LoggeComLast->isChecked();
  WriteVarFil(kAboutProgram, QStringLiteral("ComLoad"), BoolToText(on));
  ComLoadLogging = on;
}

void TAbout::Button1Click() {
  // Stores the size under the keys FormCreate reads; close then hides the window, which stops the
  // timer through FormClose.
  WriteIniKeys(kLayoutIniFile, kAboutProgram,
               {{objectName() + QStringLiteral("Height"), QString::number(height())},
                {objectName() + QStringLiteral("Width"), QString::number(width())}});
  close();
}
