/*
 * Builds and drives the Micro screen's service tools: the "MCU Control" and "Admin-Setup" sheets
 * and the dosing-queue panel. Their buttons send single commands to the master card through the
 * MCU4 calls and report each outcome through the post callback. Most exchanges go through
 * MicroTryOnLine, which makes up to four attempts a second apart; MicroSubCommandRetry wraps the
 * date-time-and-output command that carries each sub-command. Buttons are found again by object
 * name across the three sheets, and the command buttons carry "helpContext" and "helpKeyword"
 * properties that choose what BitBtn7Click does. TMicroServiceTools creates this object with the
 * MVC log, chart and pump-test tools, all posting into the form's message intake, and places their
 * pages on the form.
 */
#include "micro/micro_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>

#include <algorithm>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/rights.h"
#include "core/system_clock.h"
#include "core/system_services.h"
#include "core/text_conversions.h"
#include "mcu/mcu4_commands.h"
#include "micro/chart_tools.h"
#include "micro/commissioning.h"
#include "micro/flash_pages.h"
#include "micro/flash_image.h"
#include "micro/flash_update.h"
#include "micro/hygiene_stop.h"
#include "micro/micro_fil_tread.h"
#include "micro/micro_form.h"
#include "micro/micro_shared.h"
#include "micro/micro_texts.h"
#include "micro/project_files.h"
#include "micro/pump_tests.h"
#include "micro/status_display.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "shell/neighbour_services.h"

namespace {

// Attempts per exchange in MicroTryOnLine, with a pause of kSvcRestMs after each failed one.
constexpr int kSvcTries = 4;
constexpr int kSvcRestMs = 1000;
// Written to MicroPollPause just before a card restart.
constexpr int kSvcRestartPollPause = 15;
constexpr int kSvcRestartWaitMs = 5000;
// "Reset pump life timer" shares the command group's handler under a context of its own.
constexpr int kSvcPumpLifeContext = -1;
// Card address that "Prepare to read" sends to, in place of the master card.
constexpr int kSvcCounterCard = 33;
// Output switched on together with the inverter pump and off again when it stops.
constexpr std::uint8_t kSvcPumpOutput = 30;
constexpr int kSvcReadCounterWaitMs = 500;

// Captions of the output-counter functions; a caption's index is the function code "Manuel" sends,
// so the order must match the codes.
const char* const kSvcCounterFunctions[] = {"0 - get data from the buffer",      "1 - start the counter (immediately)",
                                            "2 - stop the counter (immediately)", "3 - clear the counter (immediately)",
                                            "4 - set counter No.",                "5 - prepare counter data"};

// The help context a button was given in AddButton; a control without the property reads as 0.
int SvcHelpContext(const QObject* control) { return control->property("helpContext").toInt(); }

// True only when the user answers Yes.
bool SvcConfirm(const QString& text) {
  return zov::ShowBox({QStringLiteral("User handling"), text, zov::BoxIcon::Warning, zov::BoxButtons::YesNo}) ==
         zov::IdYes;
}

}  // namespace

// Stops at the first attempt that returns true. A failed attempt is followed by a one-second
// sleep, the last one included, so four failures block for about four seconds.
bool MicroTryOnLine(const std::function<bool()>& attempt) {
  for (int t = 0; t < kSvcTries; ++t) {
    if (attempt()) return true;
    zov::SleepMs(kSvcRestMs);
  }
  return false;
}

// The clock sent is `clock` when valid, else now. On success `clock` receives the date-time from
// the card's reply, so it is both input and output.
bool MicroSubCommandRetry(MicroSubCommand sub, std::uint8_t output, std::uint16_t value, QDateTime& clock) {
  const int address = MicroMasterCardAddress();
  const QDateTime sent = clock.isValid() ? clock : zov::Now();
  // Each attempt starts again from `sent` and `value`, so fields changed by a failed reply never
  // carry into the next try.
  return MicroTryOnLine([&] {
    std::uint8_t mode = output, B13 = 0, B12 = 0;
    QDateTime dateTime = sent;
    std::uint16_t out = value, W14 = 0, W16 = 0, W18 = 0, W20 = 0;
    bool ok = false;
    MCU4SetDateTimeVOut(kMicroScreenTag, MicroComPort, address, static_cast<std::uint8_t>(sub), mode, B13, B12, dateTime,
                        out, W14, W16, W18, W20, ok);
    if (ok) clock = dateTime;
    return ok;
  });
}

// Clamps the speed into one byte before sending it as the output byte, e.g. 300 goes as 255 and -5
// as 0.
bool MicroInverterSpeedRetry(int speed) {
  QDateTime clock;
  return MicroSubCommandRetry(MicroSubCommand::InverterSpeed, static_cast<std::uint8_t>(std::clamp(speed, 0, 255)), 0,
                              clock);
}

// Blocks for five seconds before sending the restart, then tries it up to four times.
bool RestartMicroCard() {
  MicroPollPause = kSvcRestartPollPause;
  zov::SleepMs(kSvcRestartWaitMs);
  QDateTime clock;
  return MicroSubCommandRetry(MicroSubCommand::Restart, 0, 0, clock);
}

// Builds the three sheets; every button is parented to its sheet so Button() can find it by name
// later.
TMicroService::TMicroService(TMicroForm& form, MicroServicePost post) : form_(form), post_(std::move(post)) {
  mcuControl_ = new QWidget;
  mcuControl_->setObjectName(QStringLiteral("MCU Control"));
  auto* grid = new QGridLayout(mcuControl_);
  int row = 0;
  // Lays widgets into three columns in order: the n-th placed widget goes to row n/3, column n%3,
  // e.g. the twelfth (n=11) to row 3, column 2.
  auto place = [&](QWidget* w) {
    grid->addWidget(w, row / 3, row % 3);
    ++row;
  };
  // Every command button runs BitBtn7Click. helpContext chooses its branch there and keyword
  // becomes the MicroSubCommand for the buttons that send one.
  const struct {
    const char* name;
    const char* caption;
    int helpContext;
    int keyword;
  } commands[] = {{"BitBtn7", "DateTime", 1, 2},
                  {"BitBtn9", "Reload HW data and do initial tests", 2, 4},
                  {"BitBtn11", "Reload hardware variables", 3, 5},
                  {"GreenBtn", "Press green button", 4, 6},
                  {"RedBtn", "Press red button", 0, 7},
                  {"BitBtn5", "Reset pump life timer", kSvcPumpLifeContext, 8},
                  {"BitBtn2", "Activate output", 16, 9},
                  {"BitBtn13", "Check pump tube service", 7, 0},
                  {"BitBtn20", "Audible Alarm Off", 8, 0},
                  {"BitBtn39", "Read flash data from MCU", 10, 0},
                  {"BitBtn36", "Write data to MCU flash", 11, -1},
                  {"BitBtn10", "Restore from FTP", 5, 0}};
  for (const auto& c : commands) {
    QPushButton* button = AddButton(mcuControl_, c.name, c.caption, c.helpContext, c.keyword);
    // The lambda passes the clicked button itself, whose properties BitBtn7Click reads.
    connect(button, &QPushButton::clicked, this, [this, button] { BitBtn7Click(button); });
    place(button);
  }
  // BitBtn11 stays hidden but is still found by name, e.g. by EnableServiceButtons.
  Button(QStringLiteral("BitBtn11"))->setVisible(false);
  DateTimePicker1 = new QDateEdit(zov::Now().date());
  DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
  DateTimePicker2 = new QTimeEdit(zov::Now().time());
  DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
  ClockLabel = new QLabel;
  ClockLabel->setObjectName(QStringLiteral("ClockLabel"));
  OutPut = MicroNamedSpin("OutPut", 1, 32, 1);
  Timer = MicroNamedSpin("Timer", 0, 65535, 10);
  ShowAdvancedSetup = MicroNamedCheck("Showadvancedsetup1", "Show advanced setup");
  for (QWidget* w : std::initializer_list<QWidget*>{DateTimePicker1, DateTimePicker2, ClockLabel, OutPut, Timer,
                                                    ShowAdvancedSetup})
    place(w);
  const struct {
    const char* name;
    const char* caption;
    int keyword;
  } clears[] = {{"BitBtn15", "clear both FLASH read and write addresses", 1},
                {"BitBtn16", "clear FLASH read address", 2},
                {"BitBtn17", "clear FLASH write address", 3}};
  // BitBtn15..17 get the keywords 1..3, which BitBtn15Click sends as the status byte and uses to
  // find the button again.
  for (const auto& c : clears) {
    QPushButton* button = AddButton(mcuControl_, c.name, c.caption, 0, c.keyword);
    connect(button, &QPushButton::clicked, this, [this, k = c.keyword] { BitBtn15Click(k); });
    place(button);
  }
  ErasePageSpin = MicroNamedSpin("ErasePageSpin", 0, 50, 0);
  place(ErasePageSpin);
  QPushButton* erase = AddButton(mcuControl_, "BitBtn12", "Erase flash page", 0, 0);
  connect(erase, &QPushButton::clicked, this, [this] { BitBtn12Click(); });
  // Changing the page re-enables "Erase flash page", which a successful erase disables, so each
  // erase needs a new page choice.
  connect(ErasePageSpin, &QSpinBox::valueChanged, erase, [erase] { erase->setEnabled(true); });
  place(erase);
  SpinEdit3 = MicroNamedSpin("SpinEdit3", 0, 255, 25);
  SpinEdit3->setToolTip(QStringLiteral("Inverterspeed 0..255 (0-50hz)"));
  place(SpinEdit3);
  QPushButton* inverter = AddButton(mcuControl_, "BitBtn18", "Start Inverter pump", 0, 0);
  connect(inverter, &QPushButton::clicked, this, [this] { BitBtn18Click(); });
  // The speed goes to the card on every change of the spin, whether or not the inverter pump has
  // been started.
  connect(SpinEdit3, &QSpinBox::valueChanged, this, [this] { SpinEdit3Change(); });
  place(inverter);
  Param = MicroNamedSpin("Param", 0, 65535, 0);
  place(Param);
  QPushButton* firmware = AddButton(mcuControl_, "Button4", "Firmware", 0, 0);
  connect(firmware, &QPushButton::clicked, this, [this] { Button4Click(); });
  place(firmware);
  AntStartTest = MicroNamedSpin("AntStartTest", 1, 1000, 10);
  place(AntStartTest);
  QPushButton* autoTest = AddButton(mcuControl_, "Button10", "Auto Test reset", 0, 0);
  connect(autoTest, &QPushButton::clicked, this, [this] { Button10Click(); });
  place(autoTest);
  // Drives the auto test's later restarts; Button10Click sets its interval and starts it.
  Timer9 = new QTimer(this);
  connect(Timer9, &QTimer::timeout, this, [this] { Timer9Timer(); });
  QPushButton* backups = AddButton(mcuControl_, "BitBtn57", "Show old config files", 0, 0);
  connect(backups, &QPushButton::clicked, this, [this] { BitBtn57Click(); });
  place(backups);
  ListBox1 = new QListWidget;
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  // Hidden until "Show old config files" fills it; a click on an entry offers that backup for
  // restore.
  ListBox1->setVisible(false);
  connect(ListBox1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { ListBox1Click(ListBox1->row(item)); });
  place(ListBox1);
  Grid12 = new TMultiGrid;
  Grid12->setObjectName(QStringLiteral("Grid12"));
  // The grid spans all three columns on the row after the placed widgets' last row.
  grid->addWidget(Grid12, row / 3 + 1, 0, 1, 3);

  admin_ = new QWidget;
  admin_->setObjectName(QStringLiteral("Admin-Setup"));
  auto* form2 = new QFormLayout(admin_);
  QPushButton* queueTime = AddButton(admin_, "Button15", "Rensk køtid", 0, 0);
  connect(queueTime, &QPushButton::clicked, this, [this] { Button15Click(); });
  QPushButton* filter = AddButton(admin_, "Button2", "Activate Filter settings", 0, 0);
  connect(filter, &QPushButton::clicked, this, [this] { Button2Click(); });
  form2->addRow(queueTime, filter);
  SpinEdit1 = MicroNamedSpin("SpinEdit1", 0, 255, 1);
  QPushButton* prepare = AddButton(admin_, "Button19", "Prepare to read", 0, 0);
  // The two buttons share Button19Click; the flag chooses the prepare or the read half.
  QPushButton* readCnt = AddButton(admin_, "Button20", "Read Cnt", 1, 0);
  connect(prepare, &QPushButton::clicked, this, [this] { Button19Click(false); });
  connect(readCnt, &QPushButton::clicked, this, [this] { Button19Click(true); });
  form2->addRow(SpinEdit1);
  form2->addRow(prepare, readCnt);
  SpinEdit5 = MicroNamedSpin("SpinEdit5", 1, 30, 1);
  ComboBox4 = new QComboBox;
  ComboBox4->setObjectName(QStringLiteral("ComboBox4"));
  for (const char* f : kSvcCounterFunctions) ComboBox4->addItem(QLatin1String(f));
  OutputCounterGroup = new QLabel(QStringLiteral("Output Counters"));
  OutputCounterGroup->setObjectName(QStringLiteral("OutputCounters"));
  form2->addRow(OutputCounterGroup);
  form2->addRow(SpinEdit5, ComboBox4);
  const char* counterButtons[] = {"Manuel", "Start", "Read"};
  auto* counterRow = new QHBoxLayout;
  // Named by their captions; k (0 Manuel, 1 Start, 2 Read) chooses OutputCounterClick's branch.
  for (int k = 0; k < 3; ++k) {
    QPushButton* b = AddButton(admin_, counterButtons[k], counterButtons[k], k, 0);
    connect(b, &QPushButton::clicked, this, [this, k] { OutputCounterClick(k); });
    counterRow->addWidget(b);
  }
  form2->addRow(counterRow);
  SpinEdit6 = MicroNamedSpin("SpinEdit6", 0, 255, 50);
  QPushButton* analogue = AddButton(admin_, "Button26", "Set Analogvalue", 0, 0);
  connect(analogue, &QPushButton::clicked, this, [this] { Button26Click(); });
  form2->addRow(SpinEdit6, analogue);
  QPushButton* purge = AddButton(admin_, "Button27", "Kø sletting", 0, 0);
  connect(purge, &QPushButton::clicked, this, [this] { Button27Click(); });
  QPushButton* a1 = AddButton(admin_, "Button28", "ReadA1Buffer", 0, 0);
  connect(a1, &QPushButton::clicked, this, [this] { Button28Click(); });
  form2->addRow(purge, a1);
  const char* notes[] = {"Open test file", "Calibrate info", "Open test logg"};
  // Button3Click receives 1..3, one file per button.
  for (int k = 0; k < 3; ++k) {
    QPushButton* b = AddButton(admin_, notes[k], notes[k], k + 1, 0);
    connect(b, &QPushButton::clicked, this, [this, k] { Button3Click(k + 1); });
    form2->addRow(b);
  }

  queuePanel_ = new QWidget;
  queuePanel_->setObjectName(QStringLiteral("QueuePanel"));
  auto* queueRow = new QHBoxLayout(queuePanel_);
  Queue = AddButton(queuePanel_, "Queue", "Queue", 0, 0);
  Queue->setToolTip(QStringLiteral("Check how many washer currently waiting for dosing"));
  QueueDel = AddButton(queuePanel_, "QueueDel", "QueueDel", 1, 0);
  QueueDel->setToolTip(QStringLiteral("Remove all waiiting washers from dosing queue"));
  // QueueDel is shown and enabled only after a queue count finds waiting washers, and hidden again
  // after it deletes them.
  QueueDel->setVisible(false);
  QueueDel->setEnabled(false);
  connect(Queue, &QPushButton::clicked, this, [this] { QueueClick(0); });
  connect(QueueDel, &QPushButton::clicked, this, [this] { QueueClick(1); });
  queueRow->addWidget(Queue);
  queueRow->addWidget(QueueDel);
}

TMicroService::~TMicroService() = default;

// Sets the object name and the two properties the handlers look buttons up and branch by.
QPushButton* TMicroService::AddButton(QWidget* parent, const char* name, const char* caption, int helpContext,
                                      int keyword) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(QLatin1String(name));
  button->setProperty("helpContext", helpContext);
  button->setProperty("helpKeyword", keyword);
  return button;
}

// Searches the sheets in order and returns the first match, else nullptr. Callers here use the
// result without a check, so each name they pass must be one the constructor created.
QPushButton* TMicroService::Button(const QString& name) const {
  for (QWidget* sheet : {mcuControl_, admin_, queuePanel_})
    if (auto* b = sheet->findChild<QPushButton*>(name)) return b;
  return nullptr;
}

void TMicroService::Post(const QString& text, int colour, int machine) { post_(text, colour, machine); }

// Switches the MCU Control command buttons, the date and time pickers and "Show advanced setup";
// "Activate output" (BitBtn2) and the other sheets' buttons keep their state.
void TMicroService::EnableServiceButtons(bool on) {
  for (const char* name : {"BitBtn7", "BitBtn9", "BitBtn11", "GreenBtn", "RedBtn", "BitBtn5", "BitBtn13", "BitBtn39",
                           "BitBtn36", "BitBtn20", "BitBtn57", "BitBtn10"})
    Button(QLatin1String(name))->setEnabled(on);
  DateTimePicker1->setEnabled(on);
  DateTimePicker2->setEnabled(on);
  ShowAdvancedSetup->setEnabled(on);
}

// Five contexts finish inside the switch: 7 opens the pump-life log, 8 silences the alarm, 10 and
// 11 raise a flash read or write request, 5 an FTP restore request. Every other context falls
// through and sends its keyword as a sub-command with up to four tries.
void TMicroService::BitBtn7Click(QPushButton* button) {
  const int context = SvcHelpContext(button);
  switch (context) {
    case 7:
      ShellOpenFile(ErrorDir + QStringLiteral("PumpLifeTimeReset.INI"), ErrorDir);
      return;
    case 8:
      if (form_.ServiceTools().Charts) form_.ServiceTools().Charts->SetAlarmOutputs(false, false, true);
      return;
    case 10:
      if (!SvcConfirm(QStringLiteral("Confirm that you whant to download MCU flash to current file"))) return;
      // The read, write and FTP requests leave the button disabled; this handler does not enable
      // it again.
      button->setEnabled(false);
      // FlashRequest 2 asks for a read of the card's flash and 1 for a write.
      FlashRequest = 2;
      return;
    case 11:
      if (!SvcConfirm(QStringLiteral("Confirm that you whant to override MCU flash by data from current file"))) return;
      FlashRequest = 1;
      if (FlashUpdate != nullptr)
        ListEveryMicroPage();
      button->setEnabled(false);
      return;
    case 5:
      FtpRestoreRequest = 1;
      button->setEnabled(false);
      return;
    default: break;
  }
  // Disabled while the exchange runs so a second click cannot queue another.
  button->setEnabled(false);
  const auto sub = static_cast<MicroSubCommand>(button->property("helpKeyword").toInt());
  QDateTime clock;
  std::uint8_t output = 0;
  std::uint16_t value = 0;
  bool ok = false;
  // The clock is set locally first; a failure only shows an error box and the picked time is still
  // sent to the card.
  if (context == 1) {
    clock = QDateTime(DateTimePicker1->date(), DateTimePicker2->time());
    QString why;
    if (!SetSystemClock(clock, &why)) ShowErrorBox(button->text(), why);
    ClockLabel->setText(DateText(clock.date()) + QLatin1Char(' ') + clock.toString(QStringLiteral("hh:mm")));
  } else if (context == 3) {
    // Saves the screen's data before the hardware-variable reload is sent.
    FinishMicroSave("BitBtn11");
  } else if (context == 16) {
    output = static_cast<std::uint8_t>(OutPut->value());
    value = static_cast<std::uint16_t>(Timer->value());
  } else if (context == kSvcPumpLifeContext) {
    SetMicroValue("TubeServiceCount", 0);
    const std::uint32_t seconds = MicroFilStatus != nullptr ? MicroFilStatus->State().LastPumpSeconds : 0;
    WriteIniFile(ErrorDir + QStringLiteral("PumpLifeTimeReset"), QStringLiteral("PumpTubeService"),
             DateTimeText(zov::Now()), QString::number(seconds / 3600));
  }
  // "Reload HW data" restarts the card instead of sending its keyword.
  if (context == 2) ok = RestartMicroCard();
  else ok = MicroSubCommandRetry(sub, output, value, clock);
  // After a successful restart every service button stays off; any other outcome re-enables just
  // this button.
  if (ok && context == 2) EnableServiceButtons(false);
  else button->setEnabled(true);
  // Both outcomes are posted in green; a failure names the button by object name, a success by
  // caption.
  Post(ok ? button->text() : QStringLiteral("MCU Error :") + button->objectName(), kMicroNoticeGreen);
}

void TMicroService::BitBtn15Click(int keyword) {
  // BitBtn15..17 carry the keywords 1..3.
  QPushButton* button = Button(QStringLiteral("BitBtn%1").arg(14 + keyword));
  bool ok = false;
  MCU4Status(kMicroScreenTag, MicroComPort, MicroMasterCardAddress(), static_cast<std::uint8_t>(keyword), ok);
  // Posted green on success and red on failure.
  Post(button->text() + QLatin1Char(' ') + BoolToText(ok), ok ? kMicroNoticeGreen : kMicroNoticeRed);
}

void TMicroService::BitBtn12Click() {
  const int page = ErasePageSpin->value();
  bool ok = false;
  // The page number is sent as a 16-bit value.
  MCU4ErasePage(kMicroScreenTag, MicroComPort, MicroMasterCardAddress(), static_cast<std::uint16_t>(page), ok);
  if (ok) {
    Button(QStringLiteral("BitBtn12"))->setEnabled(false);
    ShowMessageBox(QStringLiteral("Erase page"), QString::number(page));
  } else {
    ShowErrorBox(QStringLiteral("Not possible to Erase page"), QString::number(page));
  }
}

// Toggles on inverterRunning_. The output number read from "InverterSpin1" is taken afresh on
// every click.
void TMicroService::BitBtn18Click() {
  QPushButton* button = Button(QStringLiteral("BitBtn18"));
  const int address = MicroMasterCardAddress();
  const auto enable = static_cast<std::uint8_t>(MicroValue("InverterSpin1"));
  if (!inverterRunning_) {
    // When the speed cannot be set nothing is switched and the state stays off; the two output
    // commands' own results are not checked.
    if (!MicroInverterSpeedRetry(SpinEdit3->value())) return;
    MCU4SetSlaveRemoteOutputRetry(kMicroScreenTag, address, kSvcPumpOutput, true);
    MCU4SetSlaveRemoteOutputRetry(kMicroScreenTag, address, enable, true);
    inverterRunning_ = true;
    button->setText(QStringLiteral("Stop"));
    return;
  }
  // Stopping switches the enable output off and sets the speed back to "EditAOutWater"; output 30
  // goes off only when both succeed. The state is reset to off whatever the outcome.
  if (MCU4SetSlaveRemoteOutputRetry(kMicroScreenTag, address, enable, false) &&
      MicroInverterSpeedRetry(static_cast<int>(MicroValue("EditAOutWater"))))
    MCU4SetSlaveRemoteOutputRetry(kMicroScreenTag, address, kSvcPumpOutput, false);
  inverterRunning_ = false;
  button->setText(QStringLiteral("Start Inverter pump"));
}

void TMicroService::SpinEdit3Change() { MicroInverterSpeedRetry(SpinEdit3->value()); }

void TMicroService::Button4Click() {
  std::uint8_t B3 = 0, B4 = 0, B5 = 0, B6 = 0;
  bool ok = false;
  // Param is sent as the 16-bit parameter; B3 and B4 of the reply carry the packed date.
  MCU4SystemControlAndStatus(kMicroScreenTag, MicroComPort, MicroMasterCardAddress(),
                             static_cast<std::uint16_t>(Param->value()), B3, B4, B5, B6, ok);
  if (!ok) {
    Post(QStringLiteral("MCU Error :") + QStringLiteral("Button4"), kMicroNoticeGreen);
    return;
  }
  // The firmware date travels packed as the card versions do: YYMMDD.
  const QString date = FormatPackedDate(B3, B4, true);
  // Splits the six digits into two-digit fields, e.g. "240315" shows Year 24, Month 03, Day 15.
  ShowMessageBox(QStringLiteral("Firmware"), QStringLiteral("Year:") + date.mid(0, 2) + QStringLiteral(" Month:") +
                                                 date.mid(2, 2) + QStringLiteral(" Day:") + date.mid(4, 2));
}

// Returns true while more restarts remain, e.g. with AntStartTest at 3 the counts 1 and 2 return
// true and 3 returns false. A failed restart returns false without counting.
bool TMicroService::AutoRestartOnce() {
  if (!RestartMicroCard()) {
    Post(QStringLiteral("Command 62 Error"), kMicroNoticeGreen);
    return false;
  }
  EnableServiceButtons(false);
  ++AutoTestCount;
  Button(QStringLiteral("Button10"))->setText(QString::number(AutoTestCount) + QStringLiteral(" / ") +
                                              QString::number(AntStartTest->value()));
  return AutoTestCount < AntStartTest->value();
}

void TMicroService::Button10Click() {
  Button(QStringLiteral("Button10"))->setEnabled(false);
  AutoTestCount = 0;
  // The pause between restarts is the two settings in seconds plus 45 s, e.g. 20 and 10 give 75000
  // ms.
  Timer9->setInterval(static_cast<int>(MicroValue("PreWaterTimer") + MicroValue("PrepumpTime")) * 1000 + 45000);
  // The first restart runs at once; the timer only takes over when more remain.
  if (AutoRestartOnce()) {
    Timer9->start();
    return;
  }
  Button(QStringLiteral("Button10"))->setEnabled(true);
  EnableServiceButtons(true);
}

void TMicroService::Timer9Timer() {
  // Each tick restarts once more; the last restart or a failure stops the timer and gives the
  // buttons back.
  if (AutoRestartOnce()) return;
  Timer9->stop();
  Button(QStringLiteral("Button10"))->setEnabled(true);
  EnableServiceButtons(true);
}

void TMicroService::BitBtn57Click() {
  ListBox1->clear();
  // Files ending in "BackUp.rec" in KopiDir, listed by name with their full paths.
  const QStringList files = QDir(KopiDir).entryList({QStringLiteral("*BackUp.rec")}, QDir::Files, QDir::Name);
  for (const QString& f : files) ListBox1->addItem(QDir(KopiDir).filePath(f));
  ListBox1->setVisible(true);
}

void TMicroService::ListBox1Click(int row) {
  // Ignores clicks that do not land on an entry.
  if (row < 0 || row >= ListBox1->count()) return;
  const QString backup = ListBox1->item(row)->text();
  if (!SvcConfirm(QStringLiteral("Confirm overwriting of datafile by backup file :\r") + backup)) return;
  const QString project = MicroProjectFilePath();
  if (!ReplaceFileViaTmp(backup, project)) {
    Post(QStringLiteral("Copy failed :") + backup, kMicroNoticeRed);
    return;
  }
  // The screen must not save its image over the copied file on the way out.
  form_.setProperty("closeWithoutSave", true);
  // The application quits after a successful restore.
  QCoreApplication::exit(0);
}

void TMicroService::Button15Click() {
  // The machine count is clamped to 0..25 before the loop.
  const int machines = std::clamp(MicroMachineCount(), 0, 25);
  // Zeroes two bytes at offset 299 of page 17+m for each machine m, e.g. machine 1 writes at
  // 18*kPageSize+299.
  for (int m = 1; m <= machines; ++m) WriteMicroNumber((17 + m) * TFlash::kPageSize + 299, 2, 0);
  // Hidden afterwards, so it works once per showing of the sheet.
  Button(QStringLiteral("Button15"))->setVisible(false);
}

void TMicroService::Button2Click() {
  // The write filter of the operating system the plant PCs once had; on Linux the system
  // image is kept read-only by other means, so the button only goes off.
  Button(QStringLiteral("Button2"))->setEnabled(false);
}

// "Prepare" sends SpinEdit1's value to card 33. "Read" asks the master card with selector 0 and
// accepts the reply only when it returns that same value as the selector. Every post goes to
// machine 1 in blue.
void TMicroService::Button19Click(bool read) {
  const int n = SpinEdit1->value();
  std::uint32_t L4 = 0, L8 = 0;
  bool ok = false;
  if (!read) {
    std::uint8_t selector = static_cast<std::uint8_t>(n);
    MCU4LesCounters(kMicroScreenTag, MicroComPort, kSvcCounterCard, selector, L4, L8, ok);
    Post(QStringLiteral("Prepare Cnt:%1 Result:%2").arg(n).arg(BoolToText(ok)), kMicroNoticeBlue, 1);
    return;
  }
  std::uint8_t selector = 0;
  MCU4LesCounters(kMicroScreenTag, MicroComPort, MicroMasterCardAddress(), selector, L4, L8, ok);
  if (ok && selector == n)
    Post(QStringLiteral("Read Cnt:%1 Pulses:%2 Status:%3 Result:%4").arg(n).arg(L4).arg(L8).arg(BoolToText(ok)),
         kMicroNoticeBlue, 1);
  else
    Post(QStringLiteral("Read Cnt error:%1 Result:%2").arg(n).arg(BoolToText(ok)), kMicroNoticeBlue, 1);
}

void TMicroService::OutputCounterClick(int which) {
  const int address = MicroMasterCardAddress();
  const auto output = static_cast<std::uint8_t>(SpinEdit5->value());
  std::uint8_t counter = 0, status = 0;
  std::uint32_t value = 0;
  // counter, status and value are shared across the sends, so a failure's error box shows the last
  // reply's fields.
  auto send = [&](int function) {
    bool ok = false;
    PumpControlCounters(kMicroScreenTag, MicroComPort, address, output, static_cast<std::uint8_t>(function), counter,
                        status, value, ok);
    return ok;
  };
  auto errorBox = [&] {
    ShowErrorBox(QStringLiteral("Error"), QStringLiteral("%1\r%2\r%3").arg(counter).arg(status).arg(value));
  };
  // "Manuel" sends the function picked in the combo box and ignores the result.
  if (which == 0) {
    send(ComboBox4->currentIndex());
    return;
  }
  if (which == 1) {
    if (send(1)) OutputCounterGroup->setText(QStringLiteral("CNT: %1 starded").arg(output));
    else errorBox();
    return;
  }
  // "Read" sets the counter number, then prepares its data, waits 500 ms and takes the data from
  // the buffer; the first failing step stops it, and a failed set skips the prepare.
  if (!send(4) || !send(5)) {
    errorBox();
    return;
  }
  zov::SleepMs(kSvcReadCounterWaitMs);
  if (!send(0)) {
    errorBox();
    return;
  }
  ShowMessageBox(QStringLiteral("Output Counters"), QStringLiteral("True\r%1\r%2\r%3\r%4\r%5")
                                                        .arg(QLatin1String(kSvcCounterFunctions[0]))
                                                        .arg(output)
                                                        .arg(counter)
                                                        .arg(status)
                                                        .arg(value));
}

void TMicroService::Button26Click() {
  // Hides the chart tools' speed button before sending, when those tools exist.
  if (form_.ServiceTools().Charts) form_.ServiceTools().Charts->SetSpeedButtonVisible(false);
  QDateTime clock;
  // The value goes as the exchange's output byte, as the commissioning's full speed does.
  if (!MicroSubCommandRetry(MicroSubCommand::AnalogueOut2, static_cast<std::uint8_t>(SpinEdit6->value()), 0, clock))
    ShowErrorBox(QStringLiteral("Error"), QStringLiteral("AVOut2"));
}

void TMicroService::Button27Click() { PurgeDosingQueue(false); }

void TMicroService::Button28Click() {
  // The reply holds eight values and eight records; the message shows the values on one line
  // joined by ';' and each record's first three fields on a line of its own.
  std::array<std::uint16_t, 8> values{};
  std::array<Mcu4A1Record, 8> records{};
  bool ok = false;
  A1InBuffer(kMicroScreenTag, MicroComPort, MicroMasterCardAddress(), values, records, ok);
  if (!ok) {
    ShowErrorBox(QStringLiteral("Error"), QStringLiteral("Error"));
    return;
  }
  QStringList first;
  for (std::uint16_t v : values) first << QString::number(v);
  QString text = first.join(QLatin1Char(';'));
  for (const Mcu4A1Record& r : records)
    text += QStringLiteral("\r%1   %2   %3").arg(r[0]).arg(r[1]).arg(r[2]);
  ShowMessageBox(QStringLiteral("ReadA1Buffer"), text);
}

// helpContext 0 asks for the queue count and 1 deletes the queue; the reply's selector carries the
// number of washers in each case.
void TMicroService::QueueClick(int helpContext) {
  std::uint8_t selector = static_cast<std::uint8_t>(helpContext);
  std::uint16_t W4 = 0, W6 = 0, W8 = 0, W10 = 0;
  bool ok = false;
  MCU4ReadTimeCal(kMicroScreenTag, MicroComPort, MicroMasterCardAddress(), selector, W4, W6, W8, W10, ok);
  QPushButton* button = helpContext == 0 ? Queue : QueueDel;
  if (!ok) {
    Post(QStringLiteral("MCU Error :") + button->objectName(), kMicroNoticeRed);
    return;
  }
  if (helpContext == 0) {
    if (selector > 0) {
      Post(MicroTr("Washers found waiting in dosing queue") + QStringLiteral(" :") + QString::number(selector), kMicroNoticeGreen);
      // The delete button becomes visible only to administrators, though it is enabled for every
      // user.
      QueueDel->setVisible(AdminAccess.load());
      QueueDel->setEnabled(true);
    } else {
      Post(MicroTr("No washers found in dosing queue"), kMicroNoticeGreen);
    }
    return;
  }
  QueueDel->setVisible(false);
  QueueDel->setEnabled(false);
  Post(QString::number(selector) + QStringLiteral(" washers in dosing queue removed"), kMicroNoticeGreen);
}

// Sends request 0 and then request 1, each with up to four tries. The second is sent even when the
// first fails, but the purge is posted only when both were answered.
void TMicroService::PurgeDosingQueue(bool afterCalibration) {
  const int address = MicroMasterCardAddress();
  bool all = true;
  for (std::uint8_t request : {std::uint8_t{0}, std::uint8_t{1}}) {
    const bool ok = MicroTryOnLine([&] {
      std::uint8_t selector = request;
      std::uint16_t W4 = 0, W6 = 0, W8 = 0, W10 = 0;
      bool answered = false;
      MCU4ReadTimeCal(kMicroScreenTag, MicroComPort, address, selector, W4, W6, W8, W10, answered);
      return answered;
    });
    all = all && ok;
  }
  if (!all) return;
  Post(MicroTr(afterCalibration ? "Queue purging after calibrate" : "Queue purging"), kMicroNoticeGreen);
  // After calibration, a successful purge also sets the form's calibration state to 5.
  if (afterCalibration) form_.SetCalibrationState(5);
}

// 1 opens the system check record, 2 this year's calibration info file, falling back to the plain
// calibration file when the first is absent, and 3 the impeller speed file; each opens with its
// own folder as the working directory.
void TMicroService::Button3Click(int which) {
  const QString year = QString::number(zov::Now().date().year());
  QString file;
  switch (which) {
    case 1: {
      file = MicroSystemCheckRecord() + QStringLiteral(".ini");
      break;
    }
    case 2:
      file = ErrorDir + QStringLiteral("calibrationinfo") + year + QStringLiteral(".txt");
      if (!QFile::exists(file)) file = ErrorDir + QStringLiteral("calibration") + year + QStringLiteral(".txt");
      break;
    default: file = ErrorDir + QStringLiteral("impellerspeed.txt"); break;
  }
  ShellOpenFile(file, QFileInfo(file).absolutePath());
}

// Captures the form by reference, so the form must outlive this object and every tool it creates.
TMicroServiceTools::TMicroServiceTools(TMicroForm& form) {
  Post = [&form](const QString& text, int colour, int machine) {
    MicroMessage message;
    // A machine of 0 or less posts to the slot one past the form's last machine.
    message.machine = machine > 0 ? machine : form.MachineCount() + 1;
    message.time = zov::Now();
    message.detail = text;
    message.colour = colour;
    form.Intake().TakeMessage(message);
  };
  // Calls this->Post at post time, so each tool uses whatever Post holds when it posts.
  auto post = [this](const QString& text, int colour, int machine) { Post(text, colour, machine); };
  Service = std::make_unique<TMicroService>(form, post);
  MvcLog = std::make_unique<TMvcIoLog>(&form, post);
  Charts = std::make_unique<TMicroChartTools>(form, post);
  PumpTests = std::make_unique<TMicroPumpTests>(form, post);
  form.Pages->addTab(Service->McuControlSheet(), QStringLiteral("MCU Control"));
  form.Pages->addTab(Service->AdminSheet(), QStringLiteral("Admin-Setup"));
  form.Pages->addTab(MvcLog->LogPage(), QStringLiteral("MVC-Log"));
  form.Pages->addTab(MvcLog->HoldPage(), QStringLiteral("Hold/Prod"));
  // The queue panel goes below the form's own widgets only when the form has a layout, and the
  // chart and pump-test panels only when a "FlowChart" page layout exists.
  if (auto* layout = form.layout()) layout->addWidget(Service->QueuePanel());
  if (QLayout* flowChart = form.PageLayout(QStringLiteral("FlowChart"))) {
    flowChart->addWidget(Charts->Panel());
    flowChart->addWidget(PumpTests->Panel());
  }
}

TMicroServiceTools::~TMicroServiceTools() = default;
