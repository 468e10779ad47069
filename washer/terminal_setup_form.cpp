/*
 * Builds and drives the operator-terminal set-up window and a text-only window of hand-keyed
 * terminal parameters. ShowSetup fills the widgets from VarFil: the terminal count and line from
 * [Program], and each terminal's values from its own [Terminal<n>] section. Choosing a terminal
 * number reloads that section. The loading_ flag keeps these programmatic changes from enabling
 * the two Save buttons. GenSaveClick stores the general values, which take effect after a restart.
 * SaveClick stores the selected terminal and then sends its six function keys to the terminal
 * itself, either straight over the serial line or through an MCU card.
 */
#include "washer/terminal_setup_form.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <mutex>
#include <thread>

#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/rights.h"
#include "core/translation.h"
#include "mcu/mcu12_commands.h"
#include "mcu/serial_line.h"
#include "platform/clock.h"

namespace {

// Pause between two key frames sent by SaveClick. No pause follows the last key.
constexpr int kTermEditKeyPauseMs = 75;
// Wait passed to Skriv485 when a frame goes through an MCU card.
constexpr int kTermEditRs485WaitMs = 300;

// VarFil section of one terminal; terminal 3 gives "Terminal3".
QString TermEditSection(int terminal) { return QStringLiteral("Terminal") + QString::number(terminal); }

// Spin box limited to low..high. The dialog's own bounds therefore keep every value typed here
// inside those limits.
QSpinBox* TermEditSpin(int low, int high, QWidget* parent) {
  auto* spin = new QSpinBox(parent);
  spin->setRange(low, high);
  return spin;
}

}  // namespace

// Shows each line of Texts() as its own label, in order.
TTerminalSettings::TTerminalSettings(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TerminalSettings"));
  auto* layout = new QVBoxLayout(this);
  for (const QString& text : Texts()) layout->addWidget(new QLabel(text, this));
}

// Static, so the lines can be read without building the window.
QStringList TTerminalSettings::Texts() {
  return {QStringLiteral("Press the key \"full stop\" and power up the terminal."),
          QStringLiteral("Arrow right will step the parameters one position forward."),
          QStringLiteral("<F1> (First function key) saves each parameter."),
          QStringLiteral("End: Press <Enter> will store the information to the terminal EEPROM."),
          QStringLiteral("VW=4"),
          QStringLiteral("TM=1"),
          QStringLiteral("MA=01,02,03..32 (terminal number)"),
          QStringLiteral("KR=0"),
          QStringLiteral("BR=2"),
          QStringLiteral("DF=4"),
          QStringLiteral("HS=0"),
          QStringLiteral("EN=1"),
          QStringLiteral("KC=0"),
          QStringLiteral("CU=1"),
          QStringLiteral("TD=0")};
}

TTermEditForm::TTermEditForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("TermEditForm"));
  auto* layout = new QVBoxLayout(this);
  auto* general = new QGroupBox(this);
  auto* generalRows = new QFormLayout(general);
  // The count allows 0..16 terminals. The terminal number further down accepts up to 32, but
  // ShowSetup and AntTerminalerChange lower its maximum to this count.
  AntTerminaler = TermEditSpin(0, 16, general);
  ComPort = TermEditSpin(1, 4, general);
  GenSave = new QPushButton(QStringLiteral("Save"), general);
  generalRows->addRow(QStringLiteral("No. of terminals:"), AntTerminaler);
  generalRows->addRow(QStringLiteral("Com-port:"), ComPort);
  generalRows->addRow(GenSave);
  layout->addWidget(general);

  auto* terminal = new QGroupBox(this);
  auto* rows = new QFormLayout(terminal);
  TerminalNo = TermEditSpin(1, 32, terminal);
  Address = TermEditSpin(1, 32, terminal);
  McuNo = TermEditSpin(0, 32, terminal);
  InfoTimer = TermEditSpin(10, 50, terminal);
  rows->addRow(QStringLiteral("Terminal No:"), TerminalNo);
  rows->addRow(QStringLiteral("Multidrop Adress:"), Address);
  rows->addRow(QStringLiteral("MCU No:"), McuNo);
  rows->addRow(QStringLiteral("Info text timer:"), InfoTimer);
  rows->addRow(new QLabel(QStringLiteral("Buttons for Machines/Tunnels:"), terminal));
  for (size_t k = 0; k < Keys.size(); ++k) {
    Keys[k] = new QComboBox(terminal);
    rows->addRow(QStringLiteral("F%1").arg(k + 1), Keys[k]);
  }
  layout->addWidget(terminal);

  auto* buttons = new QHBoxLayout;
  TerminalSetups = new QPushButton(QStringLiteral("Terminal Setups"), this);
  Save = new QPushButton(QStringLiteral("Save"), this);
  CloseButton = new QPushButton(QStringLiteral("Close"), this);
  buttons->addWidget(TerminalSetups);
  buttons->addWidget(Save);
  buttons->addWidget(CloseButton);
  layout->addLayout(buttons);

  // Programmatic value changes also emit these signals. Each handler checks loading_ so that
  // filling the form does not mark it as changed.
  connect(AntTerminaler, &QSpinBox::valueChanged, this, [this] { AntTerminalerChange(); });
  connect(ComPort, &QSpinBox::valueChanged, this, [this] {
    // A port the user picks counts as valid even when the stored "TermCom" was outside 1..4. Until
    // then SendToTerminal sends nothing.
    if (!loading_) comPortValid_ = true;
    AntTerminalerChange();
  });
  connect(TerminalNo, &QSpinBox::valueChanged, this, [this] { TerminalChange(); });
  for (QSpinBox* spin : {Address, McuNo, InfoTimer})
    connect(spin, &QSpinBox::valueChanged, this, [this] { MCUNoChange(); });
  for (QComboBox* keys : Keys) connect(keys, &QComboBox::currentIndexChanged, this, [this] { MCUNoChange(); });
  connect(GenSave, &QPushButton::clicked, this, [this] { GenSaveClick(); });
  connect(Save, &QPushButton::clicked, this, [this] { SaveClick(); });
  connect(TerminalSetups, &QPushButton::clicked, this, [this] { erminalSetups1Click(); });
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
}

void TTermEditForm::ShowSetup(bool modal) {
  setWindowTitle(QLatin1Char('[') + objectName() + QLatin1Char(']'));
  // loading_ stays set while the general values and key lists are filled, so AntTerminalerChange
  // ignores those changes.
  loading_ = true;
  loadedTerminals_ = ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("NumberOfTerminals"), 0);
  AntTerminaler->setValue(loadedTerminals_);
  // With no "TermCom" stored, the MCU line's port is the default.
  const int port = ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("TermCom"), McuComPort);
  comPortValid_ = port >= 1 && port <= 4;
  ComPort->setValue(port);
  // At least 1 even with no terminals, so the terminal spin box keeps a usable range.
  TerminalNo->setMaximum(std::max(1, loadedTerminals_));
  // Every key list offers "." followed by the washers and then the tunnels. With 2 washers and 1
  // tunnel it reads ".", "M1", "M2", "T1".
  QStringList codes{QStringLiteral(".")};
  for (int n = 1; n <= NumberOfWashers; ++n) codes << QStringLiteral("M") + QString::number(n);
  for (int n = 1; n <= NumberOfTunnels; ++n) codes << QStringLiteral("T") + QString::number(n);
  for (QComboBox* keys : Keys) {
    keys->clear();
    keys->addItems(codes);
  }
  loading_ = false;
  // A change to 1 also triggers TerminalChange through the signal. The explicit call that follows
  // loads terminal 1 when the value was already 1.
  TerminalNo->setValue(1);
  TerminalChange();
  // Disabled last, because the value changes above may have enabled it.
  GenSave->setEnabled(false);
  if (modal)
    exec();
  else
    show();
}

void TTermEditForm::TerminalChange() {
  loading_ = true;
  const int t = TerminalNo->value();
  const QString section = TermEditSection(t);
  // Address defaults to the terminal number itself when the section has no "Terminal" key.
  Address->setValue(ReadVarFilInt(section, QStringLiteral("Terminal"), t));
  McuNo->setValue(ReadVarFilInt(section, QStringLiteral("MCU"), 0));
  InfoTimer->setValue(ReadVarFilInt(section, QStringLiteral("TerminalTimer"), 10));
  for (size_t k = 0; k < Keys.size(); ++k)
    Keys[k]->setCurrentIndex(Keys[k]->findText(ReadVarFil(section, QStringLiteral("F%1").arg(k + 1), QString())));
  loading_ = false;
  // The values just shown come from the file, so there is nothing to save yet.
  Save->setEnabled(false);
}

void TTermEditForm::AntTerminalerChange() {
  if (loading_) return;
  // The maximum changes only when the count differs from the loaded one. Lowering it clamps the
  // selected terminal number.
  if (AntTerminaler->value() != loadedTerminals_) TerminalNo->setMaximum(std::max(1, AntTerminaler->value()));
  GenSave->setEnabled(true);
}

void TTermEditForm::MCUNoChange() {
  if (!loading_) Save->setEnabled(true);
}

void TTermEditForm::GenSaveClick() {
  // Without administrator rights the click does nothing, and the button stays enabled.
  if (!AdminAccess) return;
  WriteVarFilKeys(QStringLiteral("Program"), {{QStringLiteral("NumberOfTerminals"), QString::number(AntTerminaler->value())},
                                              {QStringLiteral("TermCom"), QString::number(ComPort->value())}});
  // The terminal threads read these values only when they are created, which is why the message
  // asks for a restart.
  ShowMessageBox(TranslateText(QStringLiteral("Basic setup data")),
                 TranslateText(QStringLiteral("Restart program to activate new values")));
  GenSave->setEnabled(false);
}

void TTermEditForm::SaveClick() {
  if (!AdminAccess) return;
  const int t = TerminalNo->value();
  // The stored address is always the terminal number. The address box is overwritten before the
  // frames are built, so the frames go to that address.
  Address->setValue(t);
  std::vector<std::pair<QString, QString>> entries{{QStringLiteral("Terminal"), QString::number(t)},
                                                   {QStringLiteral("MCU"), QString::number(McuNo->value())},
                                                   {QStringLiteral("TerminalTimer"), QString::number(InfoTimer->value())}};
  for (size_t k = 0; k < Keys.size(); ++k) entries.emplace_back(QStringLiteral("F%1").arg(k + 1), Keys[k]->currentText());
  WriteVarFilKeys(TermEditSection(t), entries);
  for (size_t k = 0; k < Keys.size(); ++k) {
    // Each frame is the key's escape command followed by the key number 1..6 and the chosen code.
    // For example, key F2 set to "M1" gives ESC "m02M1".
    SendToTerminal(QByteArray("\x1Bm0") + QByteArray::number(static_cast<int>(k) + 1) + Keys[k]->currentText().toLatin1());
    if (k + 1 < Keys.size()) zov::SleepMs(kTermEditKeyPauseMs);
  }
  Save->setEnabled(false);
}

void TTermEditForm::SendToTerminal(const QByteArray& text) {
  // Frame: CR, the address modulo 100 as two digits, the text, 0x1E and CR. Address 5 gives "05".
  const QByteArray frame = QByteArray(1, '\r') + QByteArray::number(Address->value() % 100).rightJustified(2, '0') +
                           text + '\x1E' + '\r';
  const int port = ComPort->value();
  if (!comPortValid_ || port < 1 || port > 4) return;
  bool ok = false;
  // The frame goes through an MCU card only when one is set and the terminal line is the MCU line.
  // Otherwise it is written to the port directly.
  if (McuNo->value() > 0 && port == McuComPort) {
    Skriv485(QStringLiteral("TermEdit"), port, McuNo->value(), kTermEditRs485WaitMs, frame, ok);
    return;
  }
  {
    // The line lock is held for the whole frame, so no other writer can put bytes between its
    // bytes. Writing stops at the first byte that fails.
    std::lock_guard<zov::CountedMutex> line(ComLineStates[port].LineLock);
    for (char c : frame) {
      WriteComByte(port, static_cast<std::uint8_t>(c), ok);
      if (!ok) break;
    }
  }
  std::this_thread::yield();
}

// Opens the parameter list modally and returns when it is closed.
void TTermEditForm::erminalSetups1Click() {
  TTerminalSettings settings(this);
  settings.exec();
}
