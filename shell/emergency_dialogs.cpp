/*
 * Builds the two modal dialogs and their answers. TEmergencyStop lays three answer buttons on a
 * coloured panel, and each button runs its handler and then ends the dialog. Both restart answers
 * share RestartDosings, while Shut Down only records choice 3 and switches the outputs off. A
 * one-second timer counts into the window title and, once started, answers "Restart system 1" by
 * itself. TShutdownForm measures ten seconds from the tick taken when it is shown, repaints every
 * 100 ms, and accepts at zero; Cancel rejects. Each constructor fills its global pointer only when
 * it is empty, and each destructor clears it only if it holds that dialog.
 */
#include "shell/emergency_dialogs.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "core/colour_settings.h"
#include "core/global_settings.h"
#include "mcu/mcu12_commands.h"
#include "platform/clock.h"
#include "shell/main_window.h"
#include "shell/neighbour_services.h"

// Set by the first dialog built and cleared only by that same dialog's destructor, so a later
// instance never takes the pointer over.
TEmergencyStop* EmergencyStop = nullptr;
TShutdownForm* ShutdownForm = nullptr;

namespace {

// The automatic choice answers at the 20th second.
constexpr int kAutoChoiceTicks = 19;
constexpr int kShutdownCountdownMs = 10000;
// The background swaps colour for every 300 ms of remaining time: 9700 ms left gives 32 (even,
// red), and 9500 ms left gives 31 (odd, blue).
constexpr int kShutdownBlinkMs = 300;

QPushButton* AnswerButton(QWidget* owner, const char* name, const QString& caption, int tag) {
  auto* button = new QPushButton(caption, owner);
  button->setObjectName(QLatin1String(name));
  button->setProperty(kTagProperty, tag);
  // Enter must not answer for the operator: only a deliberate click does.
  button->setAutoDefault(false);
  button->setMinimumHeight(40);
  return button;
}

QLabel* Explanation(QWidget* owner, const char* name, const QString& text, int tag) {
  auto* label = new QLabel(text, owner);
  label->setObjectName(QLatin1String(name));
  label->setProperty(kTagProperty, tag);
  label->setWordWrap(true);
  return label;
}

// Calls the release handler for washers 1 to NumberOfWashers in turn; when no handler is set,
// nothing is released.
void ReleaseEveryDosingTurn() {
  const auto& release = WasherDosing().ReleaseDosingTurn;
  if (!release) return;
  for (int n = 1; n <= NumberOfWashers; ++n) release(n);
}

}  // namespace

// --------------------------------------------------------------------------- TEmergencyStop

TEmergencyStop::TEmergencyStop(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("EmergencyStop"));
  setWindowTitle(QString());
  // No border icons: the window cannot be closed other than by its answers.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
  setModal(true);

  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setAutoFillBackground(true);
  QPalette red = Panel1->palette();
  red.setColor(QPalette::Window, ColourFromValue(0xFF));
  Panel1->setPalette(red);
  BitBtn1 = AnswerButton(Panel1, "BitBtn1", QStringLiteral("Restart system 1"), 1);
  BitBtn2 = AnswerButton(Panel1, "BitBtn2", QStringLiteral("Restart system 2"), 2);
  BitBtn3 = AnswerButton(Panel1, "BitBtn3", QStringLiteral("Shut Down"), 3);
  Label1 = Explanation(Panel1, "Label1", QStringLiteral("Restart dosings"), 4);
  Label2 = Explanation(Panel1, "Label2", QStringLiteral("Restart AND remove all waiting dosings"), 5);
  Label3 = Explanation(Panel1, "Label3", QStringLiteral("This will stop the MelbControl software"), 6);
  auto* grid = new QGridLayout(Panel1);
  grid->addWidget(BitBtn1, 0, 0);
  grid->addWidget(Label1, 0, 1);
  grid->addWidget(BitBtn2, 1, 0);
  grid->addWidget(Label2, 1, 1);
  grid->addWidget(BitBtn3, 2, 0);
  grid->addWidget(Label3, 2, 1);
  grid->setColumnStretch(1, 1);

  Panel2 = new QWidget(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setMinimumWidth(80);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(Panel2);
  layout->addWidget(Panel1, 1);
  resize(520, 200);

  // Timer1 is not started here: StartAutoChoice starts it, so the dialog only answers by itself
  // when asked to.
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, &TEmergencyStop::Timer1Timer);

  connect(BitBtn1, &QPushButton::clicked, this, [this] {
    BitBtn1Click();
    done(QDialog::Accepted);
  });
  connect(BitBtn2, &QPushButton::clicked, this, [this] {
    BitBtn2Click();
    done(QDialog::Accepted);
  });
  // Shut Down ends with Rejected and both restarts end with Accepted, so the exec result tells a
  // shutdown from a restart.
  connect(BitBtn3, &QPushButton::clicked, this, [this] {
    BitBtn3Click();
    done(QDialog::Rejected);
  });
  if (!EmergencyStop) EmergencyStop = this;
}

TEmergencyStop::~TEmergencyStop() {
  if (EmergencyStop == this) EmergencyStop = nullptr;
}

// MCU1 cards are addressed from 1 and MCU2 cards from 17, so with NumberOfMCU2 = 3 the second loop
// resets cards 17, 18 and 19.
void TEmergencyStop::AllOutputsOff() {
  const int port = McuComPort;
  const QString tag = QStringLiteral("NodStopp");
  bool ok = false;
  for (int mcu = 1; mcu <= NumberOfMCU1; ++mcu) ResetUtganger(tag, port, mcu, ok);
  for (int mcu = 17; mcu <= 16 + NumberOfMCU2; ++mcu) ResetUtganger(tag, port, mcu, ok);
}

// The count starts again from 0 because the dialog is reused across emergencies.
void TEmergencyStop::StartAutoChoice() {
  tickCount_ = 0;
  Timer1->start();
}

// The choice is recorded before the outputs are touched. If ZovMCUControl is null, the outputs are
// set but no machine is started.
void TEmergencyStop::RestartDosings(int choice) {
  EmergencyStopChoice = choice;
  AllOutputsOff();
  SettFasteUtganger();
  // The machines stopped by the emergency are not all marked as stopped: they are
  // released whatever their mark.
  if (ZovMCUControl) {
    ZovMCUControl->ForceMachineRelease = true;
    ZovMCUControl->StartMaskiner1Click();
  }
}

void TEmergencyStop::BitBtn1Click() { RestartDosings(1); }

// Differs from answer 1 only by releasing every washer's dosing turn before the restart.
void TEmergencyStop::BitBtn2Click() {
  ReleaseEveryDosingTurn();
  RestartDosings(2);
}

// Switches every output off but starts nothing: no fixed outputs and no machine release.
void TEmergencyStop::BitBtn3Click() {
  ReleaseEveryDosingTurn();
  EmergencyStopChoice = 3;
  AllOutputsOff();
}

void TEmergencyStop::Timer1Timer() {
  ++tickCount_;
  setWindowTitle(QString::number(tickCount_));
  if (tickCount_ <= kAutoChoiceTicks) return;
  // Stopping first keeps a further tick from running BitBtn1Click a second time while the dialog
  // closes.
  Timer1->stop();
  BitBtn1Click();
  done(QDialog::Accepted);
}

void TEmergencyStop::closeEvent(QCloseEvent* event) {
  // Only an answer ends the dialog (those end it without a close event).
  event->ignore();
}

void TEmergencyStop::hideEvent(QHideEvent* event) {
  // An answer given before the 20 seconds ends the count too: a count left running
  // would restart the plant by itself later, with every output switched off.
  Timer1->stop();
  TBasisForm::hideEvent(event);
}

// --------------------------------------------------------------------------- TShutdownForm

TShutdownForm::TShutdownForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ShutdownForm"));
  setWindowTitle(QStringLiteral("Shutting down"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
  setAutoFillBackground(true);

  Label1 = new QLabel(QStringLiteral("System shutdown in"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  CountLabel = new QLabel(this);
  CountLabel->setObjectName(QStringLiteral("CountLabel"));
  QFont big = CountLabel->font();
  big.setPointSize(big.pointSize() * 2);
  CountLabel->setFont(big);
  CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  QPalette white = palette();
  white.setColor(QPalette::WindowText, Qt::white);
  Label1->setPalette(white);
  CountLabel->setPalette(white);

  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(Label1);
  row->addWidget(CountLabel);
  row->addStretch();
  layout->addLayout(row);
  layout->addWidget(CancelButton, 0, Qt::AlignHCenter);
  resize(260, 110);

  // The timer only triggers repaints: the time left comes from the tick clock, so late timeouts do
  // not stretch the ten seconds.
  Timer = new QTimer(this);
  Timer->setObjectName(QStringLiteral("Timer"));
  Timer->setInterval(100);
  connect(Timer, &QTimer::timeout, this, &TShutdownForm::UpdateCountdown);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  if (!ShutdownForm) ShutdownForm = this;
}

TShutdownForm::~TShutdownForm() {
  if (ShutdownForm == this) ShutdownForm = nullptr;
}

TShutdownForm::Answer TShutdownForm::AskShutdown() {
  return exec() == QDialog::Rejected ? Answer::Refuse : Answer::Accept;
}

void TShutdownForm::UpdateCountdown() {
  // Start tick 5000 and now 8400 give 5000 + 10000 - 8400 = 6600: the label shows "6" and 6600 /
  // 300 = 22 paints red. A clock past the end clamps to 0 instead of going negative.
  left_ = static_cast<int>(std::max<std::int64_t>(0, startTick_ + kShutdownCountdownMs - zov::TickMs()));
  CountLabel->setText(QString::number(left_ / 1000));
  QPalette background = palette();
  background.setColor(QPalette::Window, (left_ / kShutdownBlinkMs) % 2 == 1 ? Qt::blue : Qt::red);
  setPalette(background);
  if (left_ == 0) done(QDialog::Accepted);
}

void TShutdownForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centred on the window that asks, or on the desktop when there is none.
  if (QWidget* owner = parentWidget() ? parentWidget() : ZovMCUControl) {
    move(owner->frameGeometry().center() - rect().center());
  } else {
    CentreOnDesktop(this);
  }
  // The start tick is taken on every show, so a reused form counts the full ten seconds again. The
  // immediate update shows "10" before the first timeout.
  startTick_ = zov::TickMs();
  UpdateCountdown();
  Timer->start();
}

void TShutdownForm::hideEvent(QHideEvent* event) {
  // Without this, a hidden form would keep counting and could call done later.
  Timer->stop();
  QDialog::hideEvent(event);
}
