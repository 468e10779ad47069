/*
 * Drives the commissioning checklist on the "Test-System" tab, where each button's `helpContext`
 * holds a step number. Every click goes through BitBtn21Click to RunStep, which runs the step
 * against the card and writes its outcome to the per-system record "SystemCheck_<number>". The
 * number comes from the digits of ComputerNumber at the moment of writing. Multi-phase steps
 * change their button's step number (20↔25, 75→76/77, 94↔95, 96↔97), so the next click runs the
 * other phase. Timer3 and Timer4 poll for the end of the flash download and the dosing test.
 * Renaming, USB listing, dosing results and reboot go through replaceable function members that
 * the constructor fills.
 */
#include "micro/commissioning.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "core/ask_form.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/report_calls.h"
#include "core/system_services.h"
#include "core/text_conversions.h"
#include "mcu/mcu4_commands.h"
#include "micro/flash_image.h"
#include "micro/flash_pages.h"
#include "micro/flash_update.h"
#include "micro/hygiene_stop.h"
#include "micro/micro_fil_tread.h"
#include "micro/micro_form.h"
#include "micro/micro_shared.h"
#include "micro/project_files.h"
#include "micro/setup_export.h"
#include "micro/status_display.h"
#include "micro/system_setup_tab.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "shell/main_window.h"
#include "shell/neighbour_services.h"

namespace {

// Caption of the yes/no questions asked to the technician.
const QString kCheckCaption = QStringLiteral("User handling");
const QString kZovMicroKeys = QStringLiteral("ZovMicro");
// Timer4 adds 5 per tick and gives up once its count passes this value, i.e. on the 61st tick with
// no result.
constexpr int kDosingWatchGiveUpSeconds = 300;

// One checklist button: its object name, its starting step number, its caption and whether it is
// visible from the start.
struct StepButtonEntry {
  const char* name;
  int step;
  const char* caption;
  bool shown;
};
// "Test Leakage card" and "Read cnt" share step 17, so both run the same counter read.
// StepButton(17) returns whichever it finds first.
const StepButtonEntry kStepButtons[] = {
    {"BitBtn23", 1, "System number", true},   {"BitBtn56", 2, "TMC Date Time", true},
    {"BitBtn60", 3, "WIPV units", true},      {"BitBtn27", 5, "Update Flash", true},
    {"BitBtn28", 8, "Restart System", true},  {"BitBtn21", 10, "Start dosing", true},
    {"BitBtn43", 12, "Remote support", false}, {"BitBtn34", 15, "Test Bouble", false},
    {"BitBtn35", 17, "Test Leakage card", false}, {"BitBtn58", 17, "Read cnt", false},
    {"BitBtn59", 18, "Start cnt", false},     {"BitBtn25", 20, "Start Inverter setup", false},
    {"BitBtn22", 50, "Valves", true},         {"BitBtn24", 75, "Start pump", true},
    {"BitBtn26", 90, "Audible alarm", true},  {"BitBtn29", 94, "Start Air test", true},
    {"BitBtn32", 96, "Start pressure test", true}, {"BitBtn31", 100, "Check report", true}};

// The number a text's digits spell, read up to nine of them; 0 when it has none.
int NumberFromDigits(const QString& text) { return static_cast<int>(DigitsNumber(text, 9)); }

// A button's step number lives in its `helpContext` property and changes as multi-phase steps move
// on.
int StepOf(const QPushButton* button) { return button->property("helpContext").toInt(); }
void SetStepOf(QPushButton* button, int step) { button->setProperty("helpContext", step); }

// Reads a one-byte flash-image field, e.g. an output number. Larger values are cut to their low
// byte.
std::uint8_t Page0Byte(const char* field) { return static_cast<std::uint8_t>(MicroValue(field)); }

}  // namespace

// Path of the check record, named from the digits of the stored FTP user name. "9999" is used when
// none is set.
QString MicroSystemCheckRecord() {
  return DataDir + QStringLiteral("SystemCheck_") +
         DigitsOnly(ReadVarFil(QStringLiteral("ftp"), QStringLiteral("FtpUserName"), QStringLiteral("9999")));
}

// Sets up the default hooks and the two polling timers, then adds the checklist tab and places the
// setup-transfer buttons on the form's first page.
TMicroCommissioning::TMicroCommissioning(TMicroForm& form)
    : QObject(&form), form_(form), transfer_(std::make_unique<TMicroSetupTransfer>(form)) {
  // A rename happens only for a valid name, and both conditions must hold to count as done.
  RenameComputer = [](const QString& name) { return IsValidComputerName(name) && SetComputerNameTo(name); };
  UsbDrives = [] { return ListUsbDrives(); };
  // Without a status reader both results are 0, which Timer4Timer treats as "not finished yet".
  DosingTestResults = [] {
    if (MicroFilStatus == nullptr) return std::pair{0, 0};
    const MicroStatusState& state = MicroFilStatus->State();
    return std::pair{static_cast<int>(state.LastBubblePulses), static_cast<int>(state.LastResult)};
  };
  // The flag value is handed straight to the control's shutdown call when that call exists.
  Reboot = [](int flags) {
    if (ZovMCUControl && ZovMCUControl->ShutdownWindows) ZovMCUControl->ShutdownWindows(flags);
  };
  // Timer3 ticks every 10 s while the flash download runs, and each tick adds 10 to its count.
  Timer3 = new QTimer(this);
  Timer3->setInterval(10000);
  connect(Timer3, &QTimer::timeout, this, [this] { Timer3Timer(); });
  // Timer4 polls the dosing-test results every 5 s.
  Timer4 = new QTimer(this);
  Timer4->setInterval(5000);
  connect(Timer4, &QTimer::timeout, this, [this] { Timer4Timer(); });
  form_.Pages->addTab(BuildTab(), QStringLiteral("Test-System"));
  // The transfer buttons are added only when page 0 uses a vertical layout.
  if (auto* layout = qobject_cast<QVBoxLayout*>(form_.Pages->widget(0)->layout())) layout->addWidget(transfer_->ButtonBox());
}

TMicroCommissioning::~TMicroCommissioning() = default;

// Builds the checklist tab: the step buttons two per row, then the edits, the PDF box, the
// project-file combo box and the two counter labels.
QWidget* TMicroCommissioning::BuildTab() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("TestSystemTab"));
  auto* grid = new QGridLayout(page);
  int row = 0;
  // Every button, hidden ones included, takes a grid slot. The 18 buttons fill rows 0..8, and the
  // first edit lands in grid row 18/2+1 = 10.
  for (const StepButtonEntry& entry : kStepButtons) {
    auto* button = new QPushButton(QLatin1String(entry.caption), page);
    button->setObjectName(QLatin1String(entry.name));
    SetStepOf(button, entry.step);
    button->setVisible(entry.shown);
    connect(button, &QPushButton::clicked, this, [this, button] { BitBtn21Click(button); });
    grid->addWidget(button, row / 2, row % 2);
    ++row;
  }
  // Places a label and its edit on one grid row at `row/2 + 1`. Adding 2 to `row` gives the next
  // edit the following grid row.
  auto edit = [&](const char* name, const QString& text) {
    auto* field = new QLineEdit(text, page);
    field->setObjectName(QLatin1String(name));
    grid->addWidget(new QLabel(QLatin1String(name), page), row / 2 + 1, 0);
    grid->addWidget(field, row / 2 + 1, 1);
    row += 2;
    return field;
  };
  ComputerNumber = edit("ComputerNumber", QStringLiteral("????"));
  CheckedBy = edit("CheckedBy", QString());
  CheckedBy->setVisible(false);
  ValveTestCnt = edit("ValveTestCnt", QStringLiteral("3"));
  VisPDF = new QCheckBox(QStringLiteral("Show PDF"), page);
  VisPDF->setObjectName(QStringLiteral("VisPDF"));
  grid->addWidget(VisPDF, row / 2 + 1, 0);
  ComboBox33 = new QComboBox(page);
  ComboBox33->setObjectName(QStringLiteral("ComboBox33"));
  connect(ComboBox33, &QComboBox::textActivated, this, [this](const QString& item) { ComboBox33Change(item); });
  grid->addWidget(ComboBox33, row / 2 + 1, 1);
  row += 2;
  Panel63 = new QLabel(QStringLiteral("CNT Test"), page);
  Panel63->setObjectName(QStringLiteral("Panel63"));
  Panel63->setVisible(false);
  Panel77 = new QLabel(page);
  Panel77->setObjectName(QStringLiteral("Panel77"));
  grid->addWidget(Panel63, row / 2 + 1, 0);
  grid->addWidget(Panel77, row / 2 + 1, 1);
  return page;
}

// Finds the tab's button that now carries `step`. Buttons on other pages, or without the property,
// are skipped. Returns nullptr when none matches.
QPushButton* TMicroCommissioning::StepButton(int step) const {
  for (QPushButton* button : form_.findChildren<QPushButton*>())
    if (button->property("helpContext").isValid() && StepOf(button) == step &&
        button->parentWidget() && button->parentWidget()->objectName() == QLatin1String("TestSystemTab"))
      return button;
  return nullptr;
}

int TMicroCommissioning::ComputerDigits() const { return NumberFromDigits(ComputerNumber->text()); }

QString TMicroCommissioning::RecordName(int n) const { return QStringLiteral("SystemCheck_%1").arg(n); }

// The report name uses the digits after the first dash, or all digits when there is no dash.
// Numbers below 100 get "M0": "12-45" gives M045, "1234" gives M1234.
QString TMicroCommissioning::ReportBaseName() const {
  const QString text = ComputerNumber->text();
  const int dash = static_cast<int>(text.indexOf(QLatin1Char('-')));
  const int k = NumberFromDigits(dash >= 0 ? text.mid(dash + 1) : text);
  return (k < 100 ? QStringLiteral("M0") : QStringLiteral("M")) + QString::number(k);
}

// Each write goes to the record of the number shown now, so editing ComputerNumber redirects later
// writes to another record.
void TMicroCommissioning::Write(const QString& section, const QString& key, const QString& value) const {
  WriteIni(RecordName(ComputerDigits()), section, key, value);
}

void TMicroCommissioning::WriteBool(const QString& key, bool value) const {
  Write(QStringLiteral("Program"), key, value ? QStringLiteral("True") : QStringLiteral("False"));
}

// Only a "Yes" answer returns true. "No" and closing the box both count as no.
bool TMicroCommissioning::Ask(const QString& text) const {
  return zov::ShowBox({kCheckCaption, text, zov::BoxIcon::Warning, zov::BoxButtons::YesNo}) == zov::IdYes;
}


// Sends a date/time command with the current PC time, the selector and the parameter as mode byte.
// The card's reply values are dropped and only the success flag is returned.
bool TMicroCommissioning::SetClock(int selector, int parameter) {
  std::uint8_t mode = static_cast<std::uint8_t>(parameter), b13 = 0, b12 = 0;
  QDateTime clock = zov::Now();
  std::uint16_t output = 0, w14 = 0, w16 = 0, w18 = 0, w20 = 0;
  bool ok = false;
  MCU4SetDateTimeVOut(kMicroScreenTag, MicroComPort, MicroMasterCardAddress(), static_cast<std::uint8_t>(selector), mode,
                      b13, b12, clock, output, w14, w16, w18, w20, ok);
  return ok;
}

// Sets one output of the master card. The steps pass 0xFFFF to switch an output on and 0 to switch
// it off, and the result is not checked.
void TMicroCommissioning::SlaveOutput(int output, int value) {
  bool ok = false;
  MCU4SetSlaveRemoteOutput(kMicroScreenTag, MicroComPort, MicroMasterCardAddress(), 0, static_cast<std::uint8_t>(output),
                           static_cast<std::uint16_t>(value), ok);
}

// Sends a counter command to the master card. On success the returned count comes back, and on a
// failed exchange the result is empty.
std::optional<std::uint32_t> TMicroCommissioning::Counter(int counter, int command, int value) {
  std::uint8_t b4 = 0, b6 = 0;
  std::uint32_t count = 0;
  bool ok = false;
  MCU4ReadSetSlaveInputCounter(kMicroScreenTag, MicroComPort, MicroMasterCardAddress(), static_cast<std::uint8_t>(counter),
                               static_cast<std::uint8_t>(command), 0, static_cast<std::uint16_t>(value), b4, b6, count, ok);
  if (!ok) return std::nullopt;
  return count;
}

// Renames the PC, showing an error box and posting a Micro event when the rename hook refuses or
// is missing.
void TMicroCommissioning::SetComputerName(const QString& name) {
  // A PC already called so is left alone; a refused rename is shown and goes into the
  // Micro events, and the step goes on.
  if (name.isEmpty() || name == GetComputerNameText()) return;
  // Without a rename hook the name is reported as not changed.
  if (RenameComputer && RenameComputer(name)) return;
  zov::ShowBox({QStringLiteral("Error"), QStringLiteral("Computer name not changed to :") + name, zov::BoxIcon::Error,
                zov::BoxButtons::Ok});
  form_.PostMicroEvent(QStringLiteral("Computer name not changed to :") + name);
}

// ---- the steps ----

void TMicroCommissioning::BitBtn21Click(QPushButton* button) {
  // Before any step, the PC is renamed to the current number and the CheckedBy name is stored, so
  // every click keeps both up to date.
  const int n = ComputerDigits();
  if (n > 0) SetComputerName(QString::number(n));
  Write(QStringLiteral("Program"), QStringLiteral("CheckedBy"), CheckedBy->text());
  const int step = StepOf(button);
  bool record = true;
  // The step may clear `record` to skip the Buttons entry, e.g. an unknown step or valves refused
  // during dosing.
  const bool outcome = RunStep(step, button, record);
  if (!record) return;
  // The step's number after the step: a toggling step records its new phase.
  const QString key = QString::number(StepOf(button));
  // The key is read after the step. Clicking "Start Air test" (94) stores "95"=False and
  // "95Button"="Stop Air test".
  WriteIniKeys(RecordName(ComputerDigits()), QStringLiteral("Buttons"),
               {{key, outcome ? QStringLiteral("True") : QStringLiteral("False")}, {key + QStringLiteral("Button"), button->text()}});
  // The report is made only after step 100's outcome is in the record.
  if (step == 100) Step100Report(button);
}

// Runs one step by number and returns its outcome. Steps that only switch to their next phase
// return false and leave the button shown.
bool TMicroCommissioning::RunStep(int step, QPushButton* button, bool& record) {
  switch (step) {
    // The comma expression hides the button only when the number was accepted.
    case 1: return Step1SystemNumber() && (button->hide(), true);
    case 2: {
      // Selector 2 sets the card's clock. Its success also sets the UpDateMCUData flag and the
      // form's Update box.
      const bool accepted = SetClock(2, 0);
      WriteBool(QStringLiteral("DateTime"), accepted);
      WriteVarFil(kZovMicroKeys, QStringLiteral("UpDateMCUData"), accepted ? QStringLiteral("True") : QStringLiteral("False"));
      form_.Update->setChecked(accepted);
      if (accepted) button->hide();
      return accepted;
    }
    case 3:
      WriteBool(QStringLiteral("Hypo"), Ask(QStringLiteral("Config system for WIPV (Hypo) if module (s) in use")));
      button->hide();
      return true;
    case 5: {
      // Timer3 counts from 0 for this download. Timer3Timer hides the button when FlashReady is
      // set.
      Timer3Tag = 0;
      flashButton_ = button;
      button->setEnabled(false);
      // The request flag is set before the update window opens, and every page is listed for
      // download.
      FlashRequest = 1;
      if (FlashUpdate) {
        ListEveryMicroPage();
        FlashUpdate->show();
      }
      Timer3->start();
      WriteBool(QStringLiteral("Flash download"), true);
      return true;
    }
    // Sends selectors 3 and 8, sets the hose time to 900 and lets status reading resume. The
    // results are not checked, and the step always counts as done.
    case 8:
      SetClock(3, 0);
      SetClock(8, 0);
      SetMicroValue("PumpeSlangeMaxTid", 900);
      WriteVarFil(kZovMicroKeys, QStringLiteral("StopReadStatus"), QStringLiteral("False"));
      button->hide();
      return true;
    case 10: return Step10StartDosing(button);
    case 12: {
      // This PC's own setting; none set takes the "File not found" branch.
      const QString installer = PerPcCommandLine(QStringLiteral("RemoteSupportInstaller"), QString(), true);
      // "No" records LogmeIn false. "Yes" with no installer found shows the path (empty when none
      // is set) and records nothing.
      if (Ask(QStringLiteral("Click <Yes> for installing logmein"))) {
        if (!installer.isEmpty() && QFileInfo::exists(installer)) {
          ShellOpenFile(installer, QFileInfo(installer).absolutePath());
          WriteBool(QStringLiteral("LogmeIn"), true);
        } else {
          zov::ShowBox({QStringLiteral("File not found"), installer, zov::BoxIcon::Error, zov::BoxButtons::Ok});
        }
      } else {
        WriteBool(QStringLiteral("LogmeIn"), false);
      }
      button->hide();
      return true;
    }
    case 15: return Step15Bubbles(button);
    // A failed read leaves Panel77 unchanged. The step counts as done either way.
    case 17:
      if (const auto count = Counter(13, 0, 0)) Panel77->setText(QString::number(*count));
      return true;
    case 18:
      Counter(13, 254, 0);
      Counter(13, 4, 5);
      return true;
    // Switching the inverter output on turns the button into "Stop Inverter setup" (step 25). Step
    // 25 switches it off and turns the button back.
    case 20:
      SlaveOutput(Page0Byte("InverterSpin1"), 0xFFFF);
      button->setText(QStringLiteral("Stop Inverter setup"));
      SetStepOf(button, 25);
      return true;
    case 25: {
      SlaveOutput(Page0Byte("InverterSpin1"), 0);
      const bool yes = Ask(QStringLiteral("Iverter setup\rClick <Yes> when all inverter parametre is adjusted"));
      WriteBool(QStringLiteral("Inverter setup"), yes);
      button->setText(QStringLiteral("Start Inverter setup"));
      SetStepOf(button, 20);
      if (yes) button->hide();
      return yes;
    }
    case 50: {
      // The valves are not opened while the card doses a washer.
      if (MicroDosingMachine > 0) {
        zov::ShowBox({QStringLiteral("Sorry"), QStringLiteral("NOT possible to execute test of dosingvalves while active dosings"),
                      zov::BoxIcon::Warning, zov::BoxButtons::Ok});
        record = false;
        return false;
      }
      // The cycle count is read from ValveTestCnt. Text that is not a number, or less than 1,
      // gives one cycle.
      const int cycles = std::max(1, ValveTestCnt->text().toInt());
      // The hook updates the caption with each cycle number while it runs.
      if (ProductValveTest)
        ProductValveTest(cycles, [button](int cycle) { button->setText(QStringLiteral("Valves :") + QString::number(cycle)); });
      const bool yes = Ask(QStringLiteral("Confirm that all valves was set TO Open and then Closed"));
      WriteBool(QStringLiteral("Product valves test"), yes);
      if (yes) button->hide();
      button->setEnabled(true);
      return yes;
    }
    // All three pump phases share one handler, which reads the phase from the button.
    case 75:
    case 76:
    case 77: return Step75Pump(button, record);
    // The alarm output gets the value 10 and the method waits one second before asking.
    case 90: {
      SlaveOutput(Page0Byte("AudibleAlarmOutPutSpin"), 10);
      zov::SleepMs(1000);
      const bool yes = Ask(QStringLiteral("Confirm that audible alarm was working"));
      WriteBool(QStringLiteral("Audible alarm test"), yes);
      if (yes) button->hide();
      return yes;
    }
    // The first click only opens the air valve and waits for the second click, which asks for the
    // result.
    case 94:
      button->setText(QStringLiteral("Stop Air test"));
      SlaveOutput(Page0Byte("OutPutAirvalveSpin"), 0xFFFF);
      SetStepOf(button, 95);
      return false;
    case 95: {
      button->setText(QStringLiteral("Start Air test"));
      SlaveOutput(Page0Byte("OutPutAirvalveSpin"), 0);
      const bool yes = Ask(QStringLiteral("Press <Yes> if compressed air was ok"));
      WriteBool(QStringLiteral("Compressed air test"), yes);
      SetStepOf(button, 94);
      if (yes) button->hide();
      return yes;
    }
    case 96: return Step96Pressure(button);
    case 97: return Step97Pressure(button);
    case 100: {
      // Asks until a name of at least three characters (without the spaces around it) is given.
      // Cancel asks again.
      while (CheckedBy->text().trimmed().size() < 3) {
        QString name = CheckedBy->text();
        bool ok = false;
        form_.Prompt().Ask(QStringLiteral("Enter name"), QStringLiteral("Please insert a name for this checkout"), name, ok, false);
        if (ok) CheckedBy->setText(name.trimmed());
      }
      Write(QStringLiteral("Program"), QStringLiteral("CheckedBy"), CheckedBy->text());
      // Finishing the checklist allows the drain-out button on the Micro screen.
      WriteVarFil(kZovMicroKeys, QStringLiteral("ReadyForDrainOut"), QStringLiteral("True"));
      WriteBool(QStringLiteral("Start-up Checklist"), true);
      if (StartProjectCleanUp) StartProjectCleanUp();
      return true;
    }
    // Step numbers without a case run nothing and record nothing.
    default: record = false; return false;
  }
}

// Asks for the computer number until a valid one is given, then spreads it to the PC name, the
// records, the FTP user name and the card's system number. Cancel asks again, so the function only
// returns true.
bool TMicroCommissioning::Step1SystemNumber() {
  QString answer = QString::number(ComputerDigits());
  for (;;) {
    bool ok = false;
    form_.Prompt().Ask(QStringLiteral("Enter number"), QStringLiteral("Please insert a new or confirm current computer number"),
                       answer, ok, false);
    if (!ok) continue;
    QString kept;
    // Only digits and dashes are kept, so "M 12-34" becomes "12-34", which reads as 1234.
    for (const QChar c : answer)
      if (c.isDigit() || c == QLatin1Char('-')) kept += c;
    // The old number is read before ComputerNumber changes, so the ComputerName entry goes into
    // the previous record.
    const int shownBefore = ComputerDigits();
    // 0 and anything above 65535 are asked for again.
    const int number = NumberFromDigits(kept);
    // The number also becomes the card's 16-bit system number.
    if (number <= 0 || number > 0xFFFF) continue;
    SetComputerName(QString::number(number));
    ComputerNumber->setText(kept);
    WriteIni(RecordName(shownBefore), QStringLiteral("Program"), QStringLiteral("ComputerName"), kept);
    // The new number's record gets its System entry.
    WriteIni(RecordName(number), QStringLiteral("Program"), QStringLiteral("System"), QString::number(number));
    WriteVarFil(QStringLiteral("ftp"), QStringLiteral("FtpUserName"), QString::number(number));
    SetMicroValue("SystemNumber", static_cast<std::uint32_t>(number));
    return true;
  }
}

bool TMicroCommissioning::Step10StartDosing(QPushButton* button) {
  if (MicroIsZadav())
    zov::ShowBox({kCheckCaption, QStringLiteral("Unplug contact X3"), zov::BoxIcon::Error, zov::BoxButtons::Ok});
  // A simulated washer signal: washer 1, 20, 100 kilo, "New program-1", then "Prewash (1)".
  auto signal = [](std::uint8_t code) {
    Mcu4MultivoltageStatus status;
    bool ok = false;
    MCU4MultivoltageStatus(kMicroScreenTag, MicroComPort, MicroMasterCardAddress(), 1, {20, 100, code, 0, 0, 0, 0, 0, 0},
                           status, ok);
    return ok;
  };
  // Sends the program signal first, then the prewash signal 2 s later. Only a failure of the
  // second is reported.
  signal(17);
  zov::SleepMs(2000);
  if (!signal(1))
    zov::ShowBox({QStringLiteral("Error"),
                  QStringLiteral("Sending data to multivoltage card :5. MCUCh:%1. ComPort:%2")
                      .arg(MicroMasterCardAddress())
                      .arg(MicroComPort.load()),
                  zov::BoxIcon::Error, zov::BoxButtons::Ok});
  button->setEnabled(false);
  // The record number is fixed now, so Timer4Timer writes the result to the record of the test's
  // start even if the number changes.
  dosingButton_ = button;
  dosingRecord_ = ComputerDigits();
  Timer4Tag = 0;
  Timer4->start();
  WriteBool(QStringLiteral("Dosing test"), true);
  return true;
}

// Stops and hides the flash button once FlashReady is set. Until then it shows the elapsed seconds
// in steps of 10.
void TMicroCommissioning::Timer3Timer() {
  if (ReadVarFilBool(kZovMicroKeys, QStringLiteral("FlashReady"), false)) {
    if (flashButton_) flashButton_->hide();
    Timer3->stop();
    return;
  }
  Timer3Tag += 10;
  if (flashButton_) flashButton_->setText(QStringLiteral("Flash count:%1").arg(Timer3Tag));
}

// Polls the dosing results until the bubble count is positive and the flow is below 100, or until
// the time limit is passed.
void TMicroCommissioning::Timer4Timer() {
  const auto [bubbles, flow] = DosingTestResults ? DosingTestResults() : std::pair{0, 0};
  // ZADAV systems have no bubble check, so their bubble result is always 1.
  const int bubbleResult = MicroIsZadav() ? 1 : bubbles;
  const QString record = RecordName(dosingRecord_);
  if (bubbleResult <= 0 || flow >= 100) {
    Timer4Tag += 5;
    if (dosingButton_) dosingButton_->setText(QStringLiteral("Testing :%1").arg(Timer4Tag));
    // On giving up, the record gets "Dosing test"=False and the button is re-enabled as "Start new
    // dosing".
    if (Timer4Tag > kDosingWatchGiveUpSeconds) {
      WriteIni(record, QStringLiteral("Program"), QStringLiteral("Dosing test"), QStringLiteral("False"));
      Timer4->stop();
      if (dosingButton_) {
        dosingButton_->setText(QStringLiteral("Start new dosing"));
        dosingButton_->setEnabled(true);
      }
    }
    return;
  }
  Timer4->stop();
  std::vector<std::pair<QString, QString>> keys = {{QStringLiteral("Dosing test"), QStringLiteral("True")}};
  // The bubble count is written only on systems that use it.
  if (!MicroIsZadav()) keys.emplace_back(QStringLiteral("Bouble sensor test"), QString::number(bubbles));
  keys.emplace_back(QStringLiteral("Flow sensor test"), QString::number(flow));
  WriteIniKeys(record, QStringLiteral("Program"), keys);
  // Step 10 is marked done here, because the click recorded the test as only started.
  WriteIni(record, QStringLiteral("Buttons"), QStringLiteral("10"), QStringLiteral("True"));
  if (dosingButton_) {
    dosingButton_->hide();
    dosingButton_->setEnabled(true);
  }
}

// Runs the pump for 15 s while counter 17 counts bubble pulses. At least 11 pulses pass the step.
bool TMicroCommissioning::Step15Bubbles(QPushButton* button) {
  if (MicroIsZadav()) {
    if (SwitchInverterPump) SwitchInverterPump(255, true);
  } else {
    SetClock(10, 255);
  }
  // The value the first command returns is passed back in the second one.
  const auto prepared = Counter(17, 254, 0);
  if (!prepared || !Counter(17, 4, static_cast<int>(*prepared)))
    zov::ShowBox({QStringLiteral("Error"), QStringLiteral("Starting counter 17"), zov::BoxIcon::Error, zov::BoxButtons::Ok});
  std::uint8_t result = 255;
  // The returned result byte is not checked.
  MCU4SetOutputs(kMicroScreenTag, MicroComPort, MicroMasterCardAddress(), {Page0Byte("PumpOutPutSpin"), 4, 0, 0, 0, 0}, 150,
                 result);
  // Blocks the calling thread for the whole measuring time.
  zov::SleepMs(15000);
  const int count = static_cast<int>(Counter(17, 0, 0).value_or(0));
  // A failed final read counts as 0 pulses, which shows the bubble error.
  if (count < 11)
    zov::ShowBox({QStringLiteral("Bubble Error"), QStringLiteral("Buble signals :%1\rMin value :10").arg(count),
                  zov::BoxIcon::Error, zov::BoxButtons::Ok});
  else
    button->hide();
  Write(QStringLiteral("Program"), QStringLiteral("Boubles received"), QString::number(count));
  return count >= 11;
}

// Phase 75 starts the pump, 76 moves a ZADAV pump to low speed and 77 stops it and asks for the
// result. Non-ZADAV systems go from 75 straight to 77.
bool TMicroCommissioning::Step75Pump(QPushButton* button, bool& record) {
  const int phase = StepOf(button);
  const int water = Page0Byte("OutPutWatervalveSpin");
  const int pump = Page0Byte("PumpOutPutSpin");
  if (phase == 75 && !MicroIsZadav()) {
    button->setText(QStringLiteral("Starting pump..."));
    SlaveOutput(pump, 0xFFFF);
    SlaveOutput(water, 0xFFFF);
    button->setText(QStringLiteral("Stop pump"));
    SetStepOf(button, 77);
    // A plain start records nothing, so only the stop phase writes an outcome.
    record = false;
    return false;
  }
  if (phase == 75) {
    button->setText(QStringLiteral("Starting pump..."));
    if (SwitchInverterPump) SwitchInverterPump(Page0Byte("EditAOutWater"), true);
    button->setText(QStringLiteral("Open water valve"));
    Panel63->show();
    // Three 20-second flow tests as pairs of speed and output: the water speed on output 1, the
    // low speed on output 5, then full speed on output 5.
    const std::pair<int, int> speeds[] = {{Page0Byte("EditAOutWater"), 1}, {Page0Byte("LowSpeedVOut"), 5}, {255, 5}};
    QString results;
    int count = 0;
    for (int s = 1; s <= 3; ++s) {
      const auto [speed, output] = speeds[s - 1];
      Panel63->setText(QStringLiteral("new CNT test"));
      SlaveOutput(output, 0xFFFF);
      SetClock(1, speed);
      Counter(13, 254, 0);
      bool reset = false;
      // Up to five tries to reset counter 13, one second apart. When all fail, a notice is shown
      // and the test still runs.
      for (int attempt = 0; attempt < 5 && !reset; ++attempt) {
        reset = Counter(13, 4, 20).has_value();
        if (!reset) zov::SleepMs(1000);
      }
      if (!reset) zov::ShowBox({QString(), QStringLiteral("Counter Reset failed"), zov::BoxIcon::None, zov::BoxButtons::Ok});
      for (int second = 1; second <= 20; ++second) {
        zov::SleepMs(1000);
        count = static_cast<int>(Counter(13, 0, 0).value_or(0));
        button->setText(QStringLiteral("CNT :%1 off 3 %2").arg(s).arg(second));
        // Shows the pulses so far and their rate per second, e.g. 130 pulses after 10 s shows
        // "(13.0)".
        Panel63->setText(QStringLiteral("Pulses :%1 (%2)").arg(count).arg(count / static_cast<double>(second), 0, 'f', 1));
      }
      SlaveOutput(output, 0);
      count = static_cast<int>(Counter(13, 0, 0).value_or(0));
      Panel77->setText(QStringLiteral("Pulses :%1").arg(count));
      // The average is the whole-number quotient over 20 s: 401 pulses give 20.
      const int average = count / 20;
      button->setText(QStringLiteral("Pulses :%1").arg(average));
      // Each test adds "count;average;" to the string, e.g. "401;20;".
      results += QStringLiteral("%1;%2;").arg(count).arg(average);
      // A test with 9 pulses or fewer stops the series, and the pump start counts as failed below.
      if (count <= 9) break;
    }
    Write(QStringLiteral("Program"), QStringLiteral("Counter speed result"), results);
    SlaveOutput(1, 0xFFFF);
    zov::SleepMs(2000);
    // Only a last test above 9 pulses moves on to phase 76. Otherwise the inverter stops and the
    // button stays at phase 75.
    if (count > 9) {
      SetClock(1, 255);
      Ask(QStringLiteral("Check for any water lequages\rClick <Yes> when ok"));
      button->setText(QStringLiteral("Set to Low speed"));
      SetStepOf(button, 76);
      Panel63->hide();
      return true;
    }
    if (SwitchInverterPump) SwitchInverterPump(0, false);
    button->setText(QStringLiteral("Start pump"));
    return false;
  }
  // Sets the low speed and moves on to the stop phase.
  if (phase == 76) {
    SetClock(1, Page0Byte("LowSpeedVOut"));
    button->setText(QStringLiteral("Stop pump"));
    SetStepOf(button, 77);
    return true;
  }
  // Stop phase: the pump or inverter is switched off, then the water valve, then the technician is
  // asked.
  QString question;
  if (MicroIsZadav()) {
    if (SwitchInverterPump) SwitchInverterPump(0, false);
    question = QStringLiteral("Pump and/or Inverter setup\rClick <Yes> if pump is ok");
  } else {
    SlaveOutput(pump, 0);
    question = QStringLiteral("Pump test\rClick <Yes> if pump is ok");
  }
  SlaveOutput(water, 0);
  button->setText(QStringLiteral("Start pump"));
  const bool yes = Ask(question);
  WriteBool(QStringLiteral("Pump Test"), yes);
  // The button returns to phase 75, so a "No" lets the test be repeated.
  SetStepOf(button, 75);
  if (yes) button->hide();
  return yes;
}

// Stores a flash-image value and mirrors it into the form's page-0 edit when one exists for that
// field.
void TMicroCommissioning::StorePage0Value(const char* field, std::uint32_t value) {
  SetMicroValue(field, value);
  if (QLineEdit* edit = form_.Page0Edit(field)) edit->setText(QString::number(value));
}

void TMicroCommissioning::StoreAnalogueInput(const char* field) {
  std::optional<std::uint32_t> value;
  // Up to five reads of the analogue input. When all fail, the field keeps its value.
  for (int attempt = 0; attempt < 5 && !value; ++attempt) value = ReadMicroA3();
  if (value) StorePage0Value(field, *value);
}

// Prepares the leakage test and sets the button to step 97. It returns false, so the first click
// records "97"=False.
bool TMicroCommissioning::Step96Pressure(QPushButton* button) {
  const bool display = form_.AnalogPressure1->isChecked();
  // With an analogue sensor, the empty-system reading becomes AnalogMin and output 2 pressurises
  // the system. Without one, output 1 is used.
  if (display) {
    Ask(QStringLiteral("Drain out all water off the system by open the line ball valwe"));
    StoreAnalogueInput("AnalogMin");
    Ask(QStringLiteral("Close outlet ballvalve\rOpen pressure ballvalve\rConnect pressure instrument\rWhen done, press <Yes>"));
    SlaveOutput(2, 0xFFFF);
    Ask(QStringLiteral("TAdjust air reduction valve to aprox 2 bar\rWhen done, press <Yes>"));
  } else {
    Ask(QStringLiteral("Close outlet ballvalve\rWhen done, press <Yes>"));
    SlaveOutput(1, 0xFFFF);
  }
  button->setText(QStringLiteral("Stop Pressure test"));
  SetStepOf(button, 97);
  return false;
}

// Reads the pressurised value, asks for the bar value and records the result. The output opened in
// step 96 is then closed.
bool TMicroCommissioning::Step97Pressure(QPushButton* button) {
  const bool display = form_.AnalogPressure1->isChecked();
  bool yes = false;
  if (display) {
    StoreAnalogueInput("AnalogMax");
    QString bar = QString::number(MicroValue("MaxBar"));
    bool ok = false;
    form_.Prompt().Ask(QStringLiteral("Enter pressure"), QStringLiteral("Insert pressure in bar (2 digits)"), bar, ok, false);
    // The bar value is stored only when the dialog was confirmed and the text is a whole number
    // from 0 to 255.
    if (const auto value = MicroWholeNumber(bar); ok && value && *value >= 0 && *value <= 255)
      StorePage0Value("MaxBar", static_cast<std::uint32_t>(*value));
    // MaxDePressure is set to 350 whenever the analogue path runs.
    SetMicroValue("MaxDePressure", 350);
    button->setText(QStringLiteral("Start pressure test"));
    SetStepOf(button, 96);
    const QString low = QString::number(MicroValue("AnalogMin")), highText = QString::number(MicroValue("AnalogMax")),
                  barText = QString::number(MicroValue("MaxBar"));
    yes = Ask(QStringLiteral("Low analogue value :%1\rHigh analoge value :%2\rPressure in bar :%3\r"
                             "Confirm by <Yes> if there was no leakage and values ok\rand open Drain valve")
                  .arg(low, highText, barText));
    // Only a confirmed test stores the three values, saves the image and, with updates on, marks
    // page 0 for download.
    if (yes) {
      Write(QStringLiteral("Program"), QStringLiteral("Analogevalues"), low + QLatin1Char(';') + highText + QLatin1Char(';') + barText);
      SaveMicroImage(MicroProjectFilePath());
      if (MicroUpdateEnabled) MarkMicroPageDirty(0);
    }
  } else {
    button->setText(QStringLiteral("Start pressure test"));
    SetStepOf(button, 96);
    yes = Ask(QStringLiteral("Confirm by <Yes> if there was no leakage\rand open Drain valve"));
  }
  WriteBool(QStringLiteral("Leakage test by water pressure"), yes);
  if (yes) button->hide();
  // The output to close is chosen again from the AnalogPressure1 box.
  SlaveOutput(display ? 2 : 1, 0);
  return yes;
}

// Makes the checklist report, copies its PDF to a USB drive, clears the checklist flags and hides
// the button.
void TMicroCommissioning::Step100Report(QPushButton* button) {
  const QString base = ReportBaseName();
  const QString pdf = DataDir + base + QStringLiteral(".pdf");
  // The warning only says that no PDF viewer is registered. The report is still made.
  if (VisPDF->isChecked() && !HasShellOpenCommand(QStringLiteral(".pdf")))
    zov::ShowBox({QStringLiteral("Information"), QStringLiteral("Adobe Reader do not exist\r") + pdf + QStringLiteral("\rcreated"),
                  zov::BoxIcon::Information, zov::BoxButtons::Ok});
  if (ReportCalls().MakeSystemCheckReport) ReportCalls().MakeSystemCheckReport(base, CheckedBy->text(), VisPDF->isChecked());
  // The button is hidden and the flags are cleared whether or not the copy succeeded.
  CopyReportToUsb(pdf, base);
  WriteVarFilKeys(kZovMicroKeys, {{QStringLiteral("ReadyForTest"), QStringLiteral("False")},
                                  {QStringLiteral("MicroCheckList"), QStringLiteral("False")}});
  if (Reports().ResetMicroChecklist) Reports().ResetMicroChecklist();
  button->hide();
}

// Tries to copy the PDF to "Report/" on the first USB drive. On failure it offers Retry until the
// copy works or the technician cancels.
bool TMicroCommissioning::CopyReportToUsb(const QString& pdf, const QString& base) {
  // The technician may give up: the PDF then stays in the data folder and the step goes on.
  for (;;) {
    // Without a drive-listing hook the list is empty, and the "insert a USB disk" warning follows.
    const QStringList drives = UsbDrives ? UsbDrives() : QStringList();
    QString failure;
    if (drives.isEmpty()) {
      failure = QStringLiteral("Please insert a USB disk");
    } else {
      QString folder = drives.first();
      // A slash is added when needed so that the folder joins the drive path correctly.
      if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
      folder += QStringLiteral("Report/");
      const QString target = folder + base + QStringLiteral(".pdf");
      // Shows the source and target paths before each copy try.
      zov::ShowBox({QString(), pdf + QStringLiteral("\r") + target, zov::BoxIcon::None, zov::BoxButtons::Ok});
      QFile source(pdf);
      // The folder is created first and an existing report is removed, because QFile::copy does
      // not overwrite.
      if (!QDir().mkpath(folder)) failure = folder + QStringLiteral(": ") + LastErrorText();
      else if (QFile::exists(target) && !QFile::remove(target)) failure = target + QStringLiteral(": ") + LastErrorText();
      else if (!source.copy(target)) failure = target + QStringLiteral(": ") + source.errorString();
      if (failure.isEmpty()) return true;
    }
    // Any answer other than Retry ends the loop and reports where the PDF was left.
    if (zov::ShowBox({QStringLiteral("Warning!"), failure, zov::BoxIcon::Warning, zov::BoxButtons::RetryCancel, 0}) !=
        zov::IdRetry) {
      zov::ShowBox({QStringLiteral("Warning!"), QStringLiteral("The report is left in ") + pdf, zov::BoxIcon::Warning,
                    zov::BoxButtons::Ok});
      return false;
    }
  }
}

// Chooses the project file from the combo box, hides the box and marks step 4 done in the record.
// No table button carries step 4.
void TMicroCommissioning::ComboBox33Change(const QString& item) {
  WriteVarFil(kZovMicroKeys, QStringLiteral("ProjectFile"), DataDir + item + QStringLiteral(".rec"));
  ComboBox33->hide();
  const QString record = RecordName(ComputerDigits());
  // Step 4 is recorded as done with "SystemFile" as its button caption.
  WriteIniKeys(record, QStringLiteral("Buttons"), {{QStringLiteral("4"), QStringLiteral("True")}, {QStringLiteral("4Button"), QStringLiteral("SystemFile")}});
  WriteIni(record, QStringLiteral("Program"), QStringLiteral("SystemFile"), item + QStringLiteral(".rec"));
}

// Renames the PC to the raw ComputerNumber text, dashes included, then reboots through the hook
// with flags 6.
void TMicroCommissioning::Label1Click() {
  SetComputerName(ComputerNumber->text());
  if (Reboot) Reboot(6);
}
