// What the MVC card window does on the card: counters, protocol 31, the touch screen,
// outputs, the analogue output, names, calibration, the manual input test, the card mode
// and the display options.
#include "washer/mv_form.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include "core/ask_form.h"
#include "core/col_width_form.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "core/text_conversions.h"
#include "core/translation.h"
#include "mcu/analog_kal_form.h"
#include "mcu/mv_commands.h"
#include "platform/message_box.h"
#include "washer/click_filter.h"

namespace {

// Setting a counter's type is retried until the card confirms it, for at most four attempts.
constexpr int kCounterTypeTries = 4;
// Passed as the command to MVCCounters: 0 reads the kinds of all four counters at once, 3 resets
// the counter whose number is sent with it.
constexpr std::uint8_t kCounterRead = 0;
constexpr std::uint8_t kCounterReset = 3;
// Sent as the protocol-31 state when reading it, and also for box item 2 in ActivateProt31Click;
// Bit31protocol returns the card's state in the same variable.
constexpr std::uint8_t kProtocol31Read = 255;
// The item shown when the card reports protocol 31 as active. Only items 0..2 can be sent, so this
// item and any later one keep the Activate button disabled.
constexpr int kProt31ActivatedItem = 3;
// Only chooser items 5..11 change one of the seven DisplayValues fields, so only they need the
// display's values read again after a change.
constexpr int kTouchScreenUpdateAbove = 4;

// The card's counter command for a type box item: "Off", "Pulse", "Time".
std::uint8_t CounterTypeCode(int index) {
  // For example "Time" (item 2) sends 5. Item 0 and any index outside the box send 255.
  switch (index) {
    case 1: return 2;
    case 2: return 5;
    default: return 255;
  }
}

// Returns the id of the button the user pressed, which callers compare with zov::IdYes.
int BoxAnswer(const QString& caption, const QString& text, zov::BoxIcon icon, zov::BoxButtons buttons) {
  zov::MessageBoxRequest box;
  box.caption = caption;
  box.text = text;
  box.icon = icon;
  box.buttons = buttons;
  return zov::ShowBox(box);
}

}  // namespace

// Every handler here dereferences a widget pointer, so the widgets must be built before this runs.
void TMVForm::ConnectActions() {
  connect(Previous, &QPushButton::clicked, this, [this] { PreviousClick(); });
  connect(Next, &QPushButton::clicked, this, [this] { NextClick(); });
  connect(CopyNames, &QPushButton::clicked, this, [this] { CopyNamesClick(); });
  OnLeftClick(WasherName, [this] { WasherNameClick(); });
  // The check box only shows or hides the panel. Signal and All test Man again themselves before
  // they act.
  connect(Man, &QCheckBox::toggled, this, [this](bool on) { SignalPanel->setVisible(on); });
  connect(Signal, &QPushButton::clicked, this, [this] { SignalClick(); });
  connect(All, &QPushButton::clicked, this, [this] { AllClick(); });
  // List rows count from 0 and the handlers count inputs from 1, hence row + 1. The modifiers are
  // read at the moment of the press so that a Ctrl-press renames the input.
  for (auto [list, digital] : {std::pair{MvInputs, false}, std::pair{DigInputs, true}}) {
    connect(list, &QListWidget::itemPressed, this, [this, list, digital](QListWidgetItem* item) {
      InputNameClick(digital, list->row(item) + 1, QApplication::keyboardModifiers());
    });
  }
  // Index 0 of the sensor arrays is unused. Clicking value 3 (pt-100) or value 4 (4-20 mA) opens
  // the calibration for that channel.
  for (int k = 1; k <= 4; ++k) {
    OnLeftClick(SensorNames[static_cast<std::size_t>(k)], [this, k] { SensorNameClick(k); });
  }
  OnLeftClick(SensorValues[3], [this] { CalibrationClick(3); });
  OnLeftClick(SensorValues[4], [this] { CalibrationClick(4); });
  connect(SetValue, &QPushButton::clicked, this, [this] { SetValueClick(); });
  // Any change of the analogue value re-enables the button, which SetValueClick disables after a
  // successful send.
  connect(AoutValue, &QSpinBox::valueChanged, this, [this] { SetValue->setEnabled(true); });
  // Image k switches card output k. The label's handler gets 4 - k and OutputNameClick maps it
  // back, so label 1 edits the key OutputName3 and still updates label 1.
  for (int k = 1; k <= 3; ++k) {
    OnLeftClick(OutputImages[static_cast<std::size_t>(k)], [this, k] { OutputClick(k); });
    // Label k shows "OutputName" + (4 - k).
    OnLeftClick(OutputLabels[static_cast<std::size_t>(k)], [this, k] { OutputNameClick(4 - k); });
  }
  // QComboBox::activated is emitted only for a user's pick, so setting the index in code never
  // sends a counter command.
  for (int i = 1; i <= kMvCounters; ++i) {
    const auto ii = static_cast<std::size_t>(i);
    connect(CounterTypes[ii], &QComboBox::activated, this, [this, i](int index) { CounterTypeClick(i, index); });
    // A Ctrl-click edits the counter's factor; a plain click offers to reset the counter.
    OnLeftClick(CounterValues[ii], [this, i](Qt::KeyboardModifiers keys) { CounterValueClick(i, keys); });
    OnLeftClick(CounterLabels[ii], [this, i] { CounterLabelClick(i); });
  }
  OnLeftClick(ModePanel, [this] { ModePanelClick(); });
  // Both boxes share one handler, which tells them apart by pointer; clicked, unlike toggled, is
  // emitted only by the user.
  connect(MvcActive, &QCheckBox::clicked, this, [this] { ActiveClick(MvcActive); });
  connect(Log, &QCheckBox::clicked, this, [this] { ActiveClick(Log); });
  connect(Update, &QPushButton::clicked, this, [this] { UpdateClick(); });
  connect(Chooser, &QComboBox::activated, this, [this](int index) { ChooserChange(index); });
  connect(ActivateValue, &QPushButton::clicked, this, [this] { ActivateValueClick(); });
  connect(ShowMachineNumber, &QCheckBox::clicked, this, [this] { ShowMachineNumberClick(); });
  connect(Prot31Box, &QComboBox::activated, this, [this](int index) { Prot31BoxChange(index); });
  connect(ActivateProt31, &QPushButton::clicked, this, [this] { ActivateProt31Click(); });
}

// Returns false without asking when no AskForm exists. Otherwise it returns the ok flag the dialog
// sets, and every caller stores the edited text only when that flag is true.
bool TMVForm::AskName(const QString& caption, const QString& heading, QString& text) {
  if (!AskForm) return false;
  bool ok = false;
  AskForm->Ask(caption, heading, text, ok, true);
  return ok;
}

// --- counters

void TMVForm::CounterTypeClick(int counter, int index) {
  // The kinds and counts arrays are filled by MVCCounters but are not used here.
  std::array<std::uint8_t, 4> kinds{};
  std::array<std::uint32_t, 4> counts{};
  bool ok = false;
  for (int attempt = 0; attempt < kCounterTypeTries && !ok; ++attempt)
    MVCCounters(objectName(), McuComPort, Address(), CounterTypeCode(index), static_cast<std::uint8_t>(counter), kinds,
                counts, ok);
  // On success the box index is stored, not the command code: picking "Time" on counter 2 stores
  // Cnt2=2 while the card received 5.
  if (ok)
    WriteVarFil(Section(), QStringLiteral("Cnt") + QString::number(counter), QString::number(index));
  else
    BoxAnswer(windowTitle(), TranslateText(QStringLiteral("Start counter error :")) + QString::number(counter),
              zov::BoxIcon::None, zov::BoxButtons::Ok);
}

// A single read command returns the kinds of all four counters; kinds[i - 1] belongs to counter i.
// When the read fails the boxes keep their items.
void TMVForm::ReadCounterTypes() {
  std::array<std::uint8_t, 4> kinds{};
  std::array<std::uint32_t, 4> counts{};
  bool ok = false;
  MVCCounters(objectName(), McuComPort, Address(), kCounterRead, 0, kinds, counts, ok);
  if (ok) {
    for (int i = 1; i <= kMvCounters; ++i) {
      const std::uint8_t kind = kinds[static_cast<std::size_t>(i - 1)];
      const QSignalBlocker quiet(CounterTypes[static_cast<std::size_t>(i)]);
      // Card kind 1 shows "Pulse", kind 2 shows "Time", and any other kind shows "Off". The
      // blocker keeps the change from reaching any handler connected to the box.
      CounterTypes[static_cast<std::size_t>(i)]->setCurrentIndex(kind == 1 ? 1 : kind == 2 ? 2 : 0);
    }
  }
  // The factors are read from the settings even when the card did not answer. A missing key gives
  // "1", and the tooltip shows the text exactly as it is stored.
  const IniSectionValues card = IniSectionValues::VarFil(Section());
  for (int i = 1; i <= kMvCounters; ++i) {
    const QString factor = card.Text(QStringLiteral("CounterFactor") + QString::number(i), QStringLiteral("1"));
    factors_[static_cast<std::size_t>(i)] = ParseFloatText(factor);
    CounterValues[static_cast<std::size_t>(i)]->setToolTip(QStringLiteral("Factor :") + factor);
  }
}

void TMVForm::CounterValueClick(int counter, Qt::KeyboardModifiers keys) {
  const auto ci = static_cast<std::size_t>(counter);
  if (keys & Qt::ControlModifier) {
    QString text = ReadVarFil(Section(), QStringLiteral("CounterFactor") + QString::number(counter), QStringLiteral("1"));
    if (!AskName(QStringLiteral("Counter factor "), QStringLiteral("Counter factor "), text)) return;
    // Kept as typed; a text that is no number counts as 0.
    factors_[ci] = ParseFloatText(text);
    CounterValues[ci]->setToolTip(QStringLiteral("Factor :") + text);
    WriteVarFil(Section(), QStringLiteral("CounterFactor") + QString::number(counter), text);
    return;
  }
  // The reset is sent only after a Yes. A failed reset shows no message at all; only a confirmed
  // one is reported.
  if (BoxAnswer(TranslateText(QStringLiteral("User handling")),
                TranslateText(QStringLiteral("Confirm that you whant to reset counter :")) + QString::number(counter),
                zov::BoxIcon::Warning, zov::BoxButtons::YesNo) != zov::IdYes)
    return;
  std::array<std::uint8_t, 4> kinds{};
  std::array<std::uint32_t, 4> counts{};
  bool ok = false;
  MVCCounters(objectName(), McuComPort, Address(), kCounterReset, static_cast<std::uint8_t>(counter), kinds, counts, ok);
  if (ok)
    BoxAnswer(QStringLiteral("info"),
              QStringLiteral("Reset counter :") + QString::number(counter) + QStringLiteral("\ron card :") +
                  QString::number(Address()) + QStringLiteral("\rTrue"),
              zov::BoxIcon::Information, zov::BoxButtons::Ok);
}

// The name is stored as CntNameN, the same key that ReadProtocol31 shows for counters 1 and 2
// while protocol 31 is off.
void TMVForm::CounterLabelClick(int counter) {
  if (!AdminAccess) return;
  QLabel* label = CounterLabels[static_cast<std::size_t>(counter)];
  QString name = label->text();
  if (!AskName(TranslateText(QStringLiteral("Edit")), TranslateText(QStringLiteral("Name of actual counter")), name)) return;
  label->setText(name);
  WriteVarFil(Section(), QStringLiteral("CntName") + QString::number(counter), name);
}

// --- protocol 31

void TMVForm::ReadProtocol31() {
  std::uint8_t state = kProtocol31Read;
  bool ok = false;
  Bit31protocol(objectName(), McuComPort, Address(), state, ok);
  // On failure the group title shows the port and address, and the box and the counter panels keep
  // what they showed before.
  if (!ok) {
    Protocol31->setTitle(QStringLiteral("Error! Com: ") + QString::number(McuComPort.load()) + QStringLiteral(" Adress:") +
                         QString::number(Address()));
    return;
  }
  Protocol31->setTitle(QStringLiteral("Protocol 31"));
  // Only state 1 counts as active. The box then shows item 3, which the Activate button refuses,
  // so the active state can be seen but not sent again.
  const bool active = state == 1;
  {
    const QSignalBlocker quiet(Prot31Box);
    Prot31Box->setCurrentIndex(active ? kProt31ActivatedItem : 0);
  }
  const IniSectionValues card = IniSectionValues::VarFil(Section());
  // While protocol 31 is active, counters 1 and 2 carry its data and clock lines: their labels are
  // replaced and their type boxes and values are hidden. Otherwise each stored name is shown, with
  // the counter number as the default.
  for (int i = 1; i <= 2; ++i) {
    const auto ii = static_cast<std::size_t>(i);
    CounterLabels[ii]->setText(active ? (i == 1 ? QStringLiteral("1 Protocol-31 Data") : QStringLiteral("2 Protocol-31 Clk"))
                                      : card.Text(QStringLiteral("CntName") + QString::number(i), QString::number(i)));
    CounterTypes[ii]->setVisible(!active);
    CounterValues[ii]->setVisible(!active);
  }
}

void TMVForm::Prot31BoxChange(int index) { ActivateProt31->setEnabled(index >= 0 && index < kProt31ActivatedItem); }

void TMVForm::ActivateProt31Click() {
  const int index = Prot31Box->currentIndex();
  // This repeats the range check of Prot31BoxChange, so item 3 or an empty selection sends
  // nothing.
  if (index < 0 || index >= kProt31ActivatedItem) return;
  // Item 0 sends 0, item 1 sends 1 and item 2 sends 255.
  std::uint8_t value = index == 2 ? kProtocol31Read : static_cast<std::uint8_t>(index);
  bool ok = false;
  Bit31protocol(objectName(), McuComPort, Address(), value, ok);
  if (!ok) {
    BoxAnswer(QStringLiteral("2"),
              QStringLiteral("Error comport :") + QString::number(McuComPort.load()) + QStringLiteral(" Adress:") +
                  QString::number(Address()),
              zov::BoxIcon::None, zov::BoxButtons::Ok);
    return;
  }
  // After a success the panel is read back from the card, so the box and the counter panels show
  // the card's actual state.
  ActivateProt31->setEnabled(false);
  ReadProtocol31();
}

// --- touch screen

void TMVForm::UpdateClick() {
  // Entries 4..10 of the eleven returned values fill the seven fields in order, values[4] going
  // into PrgMin and values[10] into CustMax. On failure the fields keep their old text.
  std::array<std::uint16_t, 11> values{};
  bool ok = false;
  TouchscreenStatus(objectName(), McuComPort, Address(), values, ok);
  if (!ok) return;
  for (std::size_t i = 0; i < DisplayValues.size(); ++i) DisplayValues[i]->setText(QString::number(values[i + 4]));
}

// Item 1 edits a bit set through DisplayFlags, items above 1 edit a single number, and item 0
// shows neither editor.
void TMVForm::ChooserChange(int index) {
  DisplayFlags->setVisible(index == 1);
  const bool number = index > 1;
  NewValueLabel->setVisible(number);
  NewValue->setVisible(number);
  // Items 2, 3 and 5..11 start from the value the display holds.
  QLineEdit* from = nullptr;
  if (index == 2) from = PrgEdit;
  if (index == 3) from = KgEdit;
  if (index >= 5 && index <= 11) from = DisplayValues[static_cast<std::size_t>(index - 5)];
  // The spin box starts from the field's current text; for example item 7 starts from
  // DisplayValues[2] (KgMin). Item 4, or text that is not a number, starts from 0.
  NewValue->setValue(from ? from->text().toInt() : 0);
  // Activating needs admin rights and a chosen item other than 0.
  ActivateValue->setEnabled(AdminAccess && index > 0);
}

void TMVForm::ActivateValueClick() {
  const int index = Chooser->currentIndex();
  std::uint16_t value = 0;
  // For items 0 and 1 each checked row n sets bit n, so rows 0 and 2 checked give 5. Any other
  // item sends the spin box value, cut to 16 bits.
  if (index <= 1) {
    for (int bit = 0; bit < DisplayFlags->count(); ++bit)
      if (DisplayFlags->item(bit)->checkState() == Qt::Checked) value |= static_cast<std::uint16_t>(1u << bit);
  } else {
    value = static_cast<std::uint16_t>(NewValue->value());
  }
  // The chooser's item number is sent as the item code.
  auto item = static_cast<std::uint8_t>(index);
  bool ok = false;
  TouchScreenCfgRead(objectName(), McuComPort, Address(), item, value, ok);
  // A failure is reported only in the window title, and the chooser keeps its item so the user can
  // try again.
  if (!ok) {
    setWindowTitle(QStringLiteral("Error comport :") + QString::number(McuComPort.load()));
    return;
  }
  if (index > kTouchScreenUpdateAbove) UpdateClick();
  {
    // The blocker stops ChooserChange from running on this reset, which is why the editors are
    // hidden by hand below.
    const QSignalBlocker quiet(Chooser);
    Chooser->setCurrentIndex(0);
  }
  DisplayFlags->hide();
  NewValueLabel->hide();
  NewValue->hide();
  ActivateValue->setEnabled(false);
}

// The setting is only stored; nothing is sent to the card.
void TMVForm::ShowMachineNumberClick() {
  WriteVarFil(Section(), QStringLiteral("ShowMachineNumberInDisplay"), BoolToText(ShowMachineNumber->isChecked()));
}

// --- outputs

void TMVForm::OutputClick(int output) {
  // Switching outputs needs both admin access and the right to activate outputs.
  if (!AdminAccess || !RightActivateOutputs) return;
  // The new state is the opposite of the one outputOn_ holds for this output.
  const bool switchOn = !outputOn_[static_cast<std::size_t>(output)];
  auto out = static_cast<std::uint8_t>(output);
  // Switching on sends 0xFFFF as the time, and switching off sends 0.
  std::uint16_t time = switchOn ? 0xFFFF : 0;
  bool ok = false;
  // The image's object name is passed here, where the other commands in this window pass the
  // form's own object name.
  TMCUtTid(OutputImages[static_cast<std::size_t>(output)]->objectName(), McuComPort, Address(), out, time, ok);
  if (ok) {
    // The image changes only when the card confirms. A failure leaves it as it was and shows an
    // error icon only for a failed switch-on.
    ShowOutputImage(output, switchOn);
    return;
  }
  BoxAnswer(TranslateText(QStringLiteral("Caution")) + QStringLiteral(" !"), TranslateText(QStringLiteral("MVC I/O Error")),
            switchOn ? zov::BoxIcon::Error : zov::BoxIcon::None, zov::BoxButtons::Ok);
}

// The value is sent as a single byte.
void TMVForm::SetValueClick() {
  auto value = static_cast<std::uint8_t>(AoutValue->value());
  bool ok = false;
  TMCAout(objectName(), McuComPort, Address(), value, ok);
  if (ok) {
    // The button stays disabled until the spin box changes again. After a failure it stays enabled
    // for another try, and the group title shows the port and address.
    SetValue->setEnabled(false);
    return;
  }
  AnalogOut->setTitle(QStringLiteral("Error comport :") + QString::number(McuComPort.load()) + QStringLiteral(" Address :") +
                      QString::number(Address()));
}

// --- names

void TMVForm::OutputNameClick(int k) {
  // k is the key number; the label sits at index 4 - k, so k = 3 edits label 1.
  if (!AdminAccess) return;
  QLabel* label = OutputLabels[static_cast<std::size_t>(4 - k)];
  QString name = label->text();
  if (!AskName(TranslateText(QStringLiteral("Edit")), TranslateText(QStringLiteral("Name of actual output")), name)) return;
  label->setText(name);
  WriteVarFil(Section(), QStringLiteral("OutputName") + QString::number(k), name);
}

void TMVForm::SensorNameClick(int k) {
  if (!AdminAccess) return;
  QLabel* label = SensorNames[static_cast<std::size_t>(k)];
  QString name = label->text();
  if (!AskName(TranslateText(QStringLiteral("Edit")), TranslateText(QStringLiteral("Navn til analog sensor")), name)) return;
  label->setText(name);
  WriteVarFil(Section(), QStringLiteral("Analog") + QString::number(k), name);
}

// The washer's name lives in its own "ExtractorN" section rather than in the card's section.
void TMVForm::WasherNameClick() {
  if (!AdminAccess) return;
  QString name = WasherName->text();
  if (!AskName(TranslateText(QStringLiteral("Edit")), TranslateText(QStringLiteral("Washer name")), name)) return;
  WasherName->setText(name);
  WriteVarFil(QStringLiteral("Extractor") + QString::number(card_), QStringLiteral("Name"), name);
}

void TMVForm::InputNameClick(bool digital, int input, Qt::KeyboardModifiers keys) {
  // Only an admin's Ctrl-press renames an input; a plain press does nothing here.
  if (!AdminAccess || !(keys & Qt::ControlModifier)) return;
  QListWidget* list = digital ? DigInputs : MvInputs;
  // The 1-based input number is checked against the list's length. The name is stored as InputN or
  // DigInputN, depending on the list.
  if (input < 1 || input > list->count()) return;
  QString name = list->item(input - 1)->text();
  if (!AskName(TranslateText(QStringLiteral("Edit")), TranslateText(QStringLiteral("Name of actual I/O: ")), name)) return;
  list->item(input - 1)->setText(name);
  WriteVarFil(Section(), (digital ? QStringLiteral("DigInput") : QStringLiteral("Input")) + QString::number(input), name);
}

void TMVForm::CopyNamesClick() {
  // Nothing is copied while Next is disabled. The listed names of the five analogue and four
  // digital inputs are written to the following card's section; from card 2 they go into "MVC3".
  if (!AdminAccess || !Next->isEnabled()) return;
  std::vector<std::pair<QString, QString>> names;
  for (int i = 1; i <= kMvInputs; ++i) names.emplace_back(QStringLiteral("Input") + QString::number(i), MvInputs->item(i - 1)->text());
  for (int i = 1; i <= kMvDigitalInputs; ++i)
    names.emplace_back(QStringLiteral("DigInput") + QString::number(i), DigInputs->item(i - 1)->text());
  WriteVarFilKeys(QStringLiteral("MVC") + QString::number(card_ + 1), names);
}

void TMVForm::CalibrationClick(int channel) {
  if (!AdminAccess || !AnalogKalForm) return;
  AnalogKalForm->ShowCalibration(McuComPort, Address(), channel, false);
}

// --- the manual input test

std::uint8_t TMVForm::CheckedInputs() const {
  // Row n sets bit n, so rows 1 and 4 checked give 2 + 16 = 18.
  std::uint8_t value = 0;
  for (int bit = 0; bit < kMvInputs; ++bit)
    if (MvInputs->item(bit)->checkState() == Qt::Checked) value |= static_cast<std::uint8_t>(1u << bit);
  return value;
}

void TMVForm::SignalClick() {
  // The supervision thread copies the value into the inputs the washer starts from.
  if (!AdminAccess || !Man->isChecked()) return;
  const std::uint8_t value = CheckedInputs();
  // The value is written into the card's shared record under the card's lock.
  WriteRecord([value](TMvcCard& record) { record.pendingInputs = value; });
  Signal->setText(QStringLiteral("Signal") + QStringLiteral(" (") + QString::number(value) + QLatin1Char(')'));
  // The check boxes are cleared so that the next test starts from no inputs.
  for (int i = 0; i < MvInputs->count(); ++i) MvInputs->item(i)->setCheckState(Qt::Unchecked);
}

void TMVForm::AllClick() {
  if (!AdminAccess || !Man->isChecked()) return;
  const std::uint8_t value = CheckedInputs();
  // The number of cards is bounded by the spin box, the configured number of cards and the record
  // table: a spin value of 10 with 6 cards reaches cards 1..6.
  const int count = std::min(AllCount->value(), std::min(NumberOfMVC.load(), kMaxMvcCards));
  for (int n = 1; n <= count; ++n) {
    // Each card is locked only while its own record is written, so two card locks are never held
    // at once.
    std::lock_guard<std::mutex> guard(MvcCardLocks[n]);
    MvcCards[n].pendingInputs = value;
  }
  Signal->setText(QStringLiteral("Signal") + QStringLiteral(" (") + QString::number(value) + QLatin1Char(')'));
  for (int i = 0; i < MvInputs->count(); ++i) MvInputs->item(i)->setCheckState(Qt::Unchecked);
}

// --- card mode

void TMVForm::ModePanelClick() {
  if (!AdminAccess) return;
  // A constructor enables both boxes without being asked. Any other admin must first confirm, and
  // then gets only the card's Active box.
  if (ConstructorAccess) {
    MvcActive->setEnabled(true);
    Log->setEnabled(true);
    return;
  }
  if (BoxAnswer(TranslateText(QStringLiteral("User handling")),
                TranslateText(QStringLiteral("Confirm that you whant to discative or activate MVC :")) +
                    QString::number(Address()),
                zov::BoxIcon::Warning, zov::BoxButtons::YesNo) == zov::IdYes)
    MvcActive->setEnabled(true);
}

void TMVForm::ActiveClick(QCheckBox* box) {
  // Clicks are ignored while armed_ is false.
  if (!armed_ || !AdminAccess) return;
  if (box == MvcActive) {
    const bool on = MvcActive->isChecked();
    // The state is stored both in the settings and in the shared record, so the saved
    // configuration and the supervision thread's poll agree.
    WriteVarFil(Section(), QStringLiteral("CardActive"), BoolToText(on));
    WriteRecord([on](TMvcCard& record) { record.cardActive = on; });
    if (on) {
      LoadCard();
      firmwareDue_ = true;
    } else {
      setWindowTitle(QStringLiteral("Card Off"));
    }
    return;
  }
  if (box == Log) {
    // The Logging setting also decides which touch screen groups are shown.
    WriteVarFil(Section(), QStringLiteral("Logging"), BoolToText(Log->isChecked()));
    ShowTouchGroups(Log->isChecked());
  }
}

// --- display options

void TMVForm::DisplayOptionClick(int key) {
  // Keys outside 0..11 are ignored. Each option is stored under its key number, and the options
  // are then applied to the shared record as well.
  if (!AdminAccess || key < 0 || key >= kMvDisplayOptions) return;
  WriteVarFil(Section(), QString::number(key), BoolToText(DisplayOptions[static_cast<std::size_t>(key)]->isChecked()));
  ApplyDisplayOptions(true);
}

// --- navigation

void TMVForm::NextClick() {
  // The window height is saved per card before moving on, for example under the form's name plus
  // "Height3" for card 3. Only Next saves it.
  WriteIniKeys(QLatin1String(kLayoutIniFile), QStringLiteral("Program"),
               {{objectName() + QStringLiteral("Height") + QString::number(card_), QString::number(height())}});
  // At the last card the index stays put, and LoadCard reloads that same card.
  if (card_ < NumberOfMVC) ++card_;
  LoadCard();
}

void TMVForm::PreviousClick() {
  // At card 1 the index stays put, and the same card is reloaded.
  if (card_ > 1) --card_;
  LoadCard();
}
