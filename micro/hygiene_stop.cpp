/*
 * Shows the hygiene-stop windows and releases stopped machines on the card, purges the master
 * card's dosing queue and raises the inverter ready-signal error, with helpers that read the Micro
 * settings. TMicroSafety keeps one window per machine 1..25 in windows_ (slot 0 unused), made on
 * first use and deleted with it. The purge sends command 99 twice, first to count and then to
 * remove, asking the operator in between unless it runs after a reset. Events go through the
 * message intake and into a year log.
 */
#include "micro/hygiene_stop.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/text_logs.h"
#include "core/text_tables.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "mcu/mcu4_commands.h"
#include "micro/flash_image.h"
#include "micro/message_intake.h"
#include "platform/clock.h"
#include "platform/message_box.h"

const QString kMicroScreenTag = QStringLiteral("MicroForm");

namespace {

// Goes out as the first of the nine parameter bytes when the operator releases a machine.
constexpr std::uint8_t kReleaseMachine = 20;
constexpr int kQueueTries = 4;
constexpr int kQueueRestMs = 1000;
constexpr int kInverterError = 45;
constexpr int kEmergencyError = 14;

QString ZovMicro() { return QStringLiteral("ZovMicro"); }

// Command 99 with one data byte: 0 reports the washers waiting, 1 removes them. The
// reply's first byte is the number of washers. Up to 4 tries, 1 s apart.
bool DosingQueueCommand(std::uint8_t what, int& washers) {
  // The address is read once, so all four tries go to the same card.
  const int address = MicroMasterCardAddress();
  for (int k = 0; k < kQueueTries; ++k) {
    // The pause comes only between tries, so four failures add about 3 s of sleeping to the calls'
    // own time.
    if (k > 0) zov::SleepMs(kQueueRestMs);
    // In and out: it carries the data byte to the card and holds the reply's first byte
    // afterwards.
    std::uint8_t selector = what;
    std::uint16_t W4 = 0, W6 = 0, W8 = 0, W10 = 0;
    bool ok = false;
    MCU4ReadTimeCal(kMicroScreenTag, MicroComPort, address, selector, W4, W6, W8, W10, ok);
    if (ok) {
      washers = selector;
      return true;
    }
  }
  return false;
}

}  // namespace

const QString kMicroYearLogHeader = QStringLiteral("DateTime;Message;Error");

QString MicroErrorText(int number) {
  return TranslateSectionText(QStringLiteral("Errors"), number, QString::fromUtf8(MessageTableText(true, number)));
}

// The count is zero-based in VarFil: "WashExtractorsMicro" 6 gives station 7, and a missing key
// gives 1.
int MicroStationNumber() { return ReadVarFilInt(ZovMicro(), QStringLiteral("WashExtractorsMicro"), 0) + 1; }

int MicroMasterCardAddress() { return ReadVarFilInt(ZovMicro(), QStringLiteral("MCUCh"), kDefaultMicroCardAddress); }

THygienestopForm::THygienestopForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("HygienestopForm"));
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  Panel1 = new QLabel(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setAlignment(Qt::AlignCenter);
  Button1 = new QPushButton(QStringLiteral("Proceed wash process"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setCursor(Qt::PointingHandCursor);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Panel1);
  layout->addWidget(Button1);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

// The button stays disabled while the command is out, so a second click cannot send it again.
void THygienestopForm::Button1Click() {
  Button1->setEnabled(false);
  const int m = Panel1HelpContext;
  const std::array<std::uint8_t, 9> p = {kReleaseMachine, 0, 0, 0, 0, 0, 0, 0, 0};
  Mcu4MultivoltageStatus status;
  bool ok = false;
  // Goes to the card address and machine the window was given in ShowHygieneStop.
  MCU4MultivoltageStatus(kMicroScreenTag, MicroComPort, Panel1Tag, static_cast<std::uint8_t>(m), p, status, ok);
  if (ok) {
    // On success the machine's "HygineStop" key is emptied before the window closes; on failure
    // the window stays open for another try.
    WriteVarFil(ZovMicro(), QStringLiteral("HygineStop") + QString::number(m), QString());
    close();
  } else {
    Button1->setEnabled(true);
    setWindowTitle(QStringLiteral("Transmitting error"));
  }
}

TMicroSafety::TMicroSafety(TMicroMessageIntake& intake) : intake_(intake) {}

TMicroSafety::~TMicroSafety() {
  for (THygienestopForm* window : windows_) delete window;
}

THygienestopForm* TMicroSafety::HygieneWindow(int m) const {
  // Slot 0 and numbers above 25 give nullptr instead of indexing out of range.
  return m >= 1 && m <= kMaxMachines ? windows_[static_cast<std::size_t>(m)] : nullptr;
}

void TMicroSafety::ShowHygieneStop(int m) {
  if (m < 1 || m > kMaxMachines) return;
  THygienestopForm*& window = windows_[static_cast<std::size_t>(m)];
  // Made without a parent and reused: the array owns it, and the destructor deletes it.
  if (window == nullptr) window = new THygienestopForm();
  window->Panel1->setText(TranslateText(QStringLiteral("Stopped")) + QStringLiteral(": ") + MicroMachineName(m) +
                          QLatin1Char('(') + QString::number(m) + QLatin1Char(')'));
  window->Panel1HelpContext = m;
  // Read again on every show, so a changed "MCUCh" reaches the next release.
  window->Panel1Tag = MicroMasterCardAddress();
  window->setWindowTitle(TranslateText(QStringLiteral("Hygine stop procedure")));
  window->Button1->setEnabled(true);
  window->Button1->setText(TranslateText(QStringLiteral("Proceed wash process")));
  window->show();
  // Placed once shown: the base window centres itself when it is shown.
  window->move(((m - 1) % 3) * 300 + 50, ((m - 1) / 3) * 120 + 50);
}

void TMicroSafety::CloseAllHygieneWindows() {
  // Only closes them: the windows stay in the array for the next stop.
  for (THygienestopForm* window : windows_)
    if (window != nullptr && window->isVisible()) window->close();
}

void TMicroSafety::PurgeDosingQueue(bool afterReset) {
  int washers = 0;
  // When counting fails, nothing is removed and only the runtime error log records it.
  if (!DosingQueueCommand(0, washers)) {
    AppendRuntimeErrorLine(kMicroScreenTag, QStringLiteral("Dosing queue count (command 99) failed 4 times, ") +
                                                (afterReset ? QStringLiteral("after reset") : QStringLiteral("not after reset")));
    return;
  }
  if (!afterReset) {
    // With nothing waiting there is no question; after a reset removal is sent whatever the count.
    if (washers <= 0) return;
    zov::MessageBoxRequest box;
    box.caption = TranslateText(QStringLiteral("User handling"));
    box.text = TranslateText(QStringLiteral("Warning")) + QStringLiteral("!\r") + QString::number(washers) +
               QLatin1Char(' ') + TranslateText(QStringLiteral("washer found in dosing queue")) + QLatin1Char('\r') +
               TranslateText(QStringLiteral("Press <Yes> to remowe all waiting washers")) + QLatin1Char('\r') +
               TranslateText(QStringLiteral("or press <No> to continue dosing to waiting machines"));
    box.icon = zov::BoxIcon::Warning;
    box.buttons = zov::BoxButtons::YesNo;
    // Any answer but Yes leaves the washers in the queue.
    if (zov::ShowBox(box) != zov::IdYes) return;
  }
  int removed = 0;
  if (!DosingQueueCommand(1, removed)) {
    AppendRuntimeErrorLine(kMicroScreenTag, QStringLiteral("Dosing queue removal (command 99) failed 4 times, ") +
                                                (afterReset ? QStringLiteral("after reset") : QStringLiteral("not after reset")));
    return;
  }
  MicroMessage event;
  event.machine = MicroStationNumber();
  event.time = zov::Now();
  // The event and the log give the number from the count command.
  event.detail = QString::number(washers) + QLatin1Char(' ') +
                 TranslateText(QStringLiteral("washer removed from dosing queue")) + QStringLiteral(" *");
  event.colour = 0x8000;
  intake_.TakeMessage(event);
  // Written to the "emergency" year log as message;error text under the DateTime;Message;Error
  // header.
  AppendYearLog(QStringLiteral("Number of washers removed from queue after system reset :") + QString::number(washers) +
                    QLatin1Char(';') + MicroErrorText(kEmergencyError),
                kMicroYearLogHeader, QStringLiteral("emergency"));
}

void TMicroSafety::CheckInverterSignal(std::uint32_t inputBits) {
  // A 1-based input number; 0 means the inverter signal is not wired.
  const int i = static_cast<int>(MicroValue("InverterSignal"));
  // A set bit means ready. InverterSignal 3 tests bit 2 (mask 4): inputs 0x0004 return quietly,
  // inputs 0 raise the error. Numbers above 32 would not fit the mask and are skipped.
  if (i == 0 || i > 32 || (inputBits & (1u << (i - 1))) != 0) return;
  const QString detail = QStringLiteral("[(") + QString::number(i) + QStringLiteral(")]");
  MicroMessage error;
  error.isError = true;
  error.machine = MicroStationNumber();
  error.time = zov::Now();
  error.detail = detail;
  error.number = kInverterError;
  // The colour configured for error 45, or 255 when none is set.
  error.colour = ReadMsgColour(QStringLiteral("Error"), kInverterError, 255);
  intake_.TakeMessage(error);
  AppendYearLog(MicroErrorText(kInverterError) + QStringLiteral(" :") + detail, kMicroYearLogHeader,
                QStringLiteral("system_errors"));
}
