/*
 * Builds and drives one machine's multivoltage card frame. The constructor lays out the lamp rows,
 * counter rows, analogue rows and the option menu. Init then reads this machine's option word,
 * counter names and calibration pair, and ShowParts hides each part whose option is unchecked.
 * SettIOFarge takes each status and repaints lamps, values and titles from it. The click handlers
 * send commands to the card at cardAddress_ and keep the per-output HandMark, SwitchValue and
 * Pending state from one status to the next, while CardSetup opens the set-up window through
 * SetupOpener and marks the micro pages its saves touched.
 */
#include "micro/multivoltage_frame.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

#include "core/ask_form.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "core/translation.h"
#include "micro/flash_image.h"
#include "micro/micro_texts.h"
#include "micro/flash_update.h"
#include "micro/micro_shared.h"
#include "micro/mvc_commands.h"
#include "micro/process_frames.h"
#include "micro/process_frames_common.h"
#include "platform/message_box.h"

namespace {

const QString kFrameMicro = QStringLiteral("ZovMicro");
const QString kFrameSection = QStringLiteral("MultivoltageFrame");
constexpr int kInputRowHeight = 30;
constexpr int kCounterRowHeight = 23;
constexpr std::uint16_t kCounterBits = 2 | 256 | 16384 | 512;
constexpr std::uint16_t kAnalogueBits = 2048 | 8192;

// Text for the given number in the frame's translation section, with text as the fallback.
QString Section(int number, const QString& text) { return TranslateSectionText(kFrameSection, number, text); }

// Lays up to three widgets side by side in a row with no margins, skipping null ones. Init later
// reads labels back by their layout index, so the order of a, b and c matters.
QWidget* Row(QWidget* parent, QWidget* a, QWidget* b = nullptr, QWidget* c = nullptr) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  for (QWidget* w : {a, b, c})
    if (w) layout->addWidget(w);
  return row;
}

// Shows a message box and ignores its answer; used for errors and notices that need no choice.
void Box(const QString& caption, const QString& text, zov::BoxIcon icon) {
  zov::MessageBoxRequest box;
  box.caption = caption;
  box.text = text;
  box.icon = icon;
  zov::ShowBox(box);
}

// Splits a stored "unit;raw" text into two numbers. A missing or unreadable part gives 0, so "100"
// yields (100, 0), and a third part such as a date is ignored.
QPair<int, int> Pair(const QString& text) {
  const QStringList parts = text.split(u';');
  return {parts.value(0).trimmed().toInt(), parts.value(1).trimmed().toInt()};
}

}  // namespace

// ShowParts and OptionClick find entries by index, so this order fixes which widget each menu item
// controls. The bits do not follow index order: Counter-4 at index 8 is 512 and Counter-3 at index
// 11 is 16384.
const std::array<MvcOption, 13>& MvcOptions() {
  static const std::array<MvcOption, 13> options = {{
      {"Macine Hold", 1},          {"Counter-1", 2},     {"Extra Outputs-1", 8}, {"Analogue Out", 16},
      {"Input-3", 32},             {"Input-4", 64},      {"Input-5", 128},       {"Counter-2", 256},
      {"Counter-4", 512},          {"Digital temperature", 2048}, {"pH-1", 8192}, {"Counter-3", 16384},
      {"Extra Outputs-2", 32768},
  }};
  return options;
}

// A function-local static, so a replaced opener stays in force for every frame; CardSetup checks
// that it is not empty before calling it.
std::function<MvcSetupMarks(int)>& TMicroMulitvoltage::SetupOpener() {
  static std::function<MvcSetupMarks(int)> opener = OpenMultivoltageSetup;
  return opener;
}

TMicroMulitvoltage::TMicroMulitvoltage(QWidget* parent) : QWidget(parent) {
  auto* outer = new QVBoxLayout(this);
  OuterGroup = new QGroupBox(this);
  outer->addWidget(OuterGroup);
  auto* layout = new QVBoxLayout(OuterGroup);
  SignalGroup = new QGroupBox(OuterGroup);
  auto* inputs = new QVBoxLayout(SignalGroup);
  // Rows for inputs 1 and 2 are always shown; ShowParts hides rows 3 to 5 according to their
  // options.
  for (int i = 0; i < 5; ++i) {
    InputLamps[i] = new TMicroImage(SignalGroup, QStringLiteral("Input%1").arg(i + 1));
    InputRows[i] = Row(SignalGroup, InputLamps[i], new QLabel(SignalGroup));
    inputs->addWidget(InputRows[i]);
  }
  OutputGroup = new QGroupBox(OuterGroup);
  auto* outputs = new QVBoxLayout(OutputGroup);
  // The hold row (lamp 0) has no OutputRows slot because it shows and hides with the whole
  // OutputGroup; the two extra-output rows go to slots 0 and 1.
  for (int i = 0; i < 3; ++i) {
    OutputLamps[i] = new TMicroImage(OutputGroup, QStringLiteral("Output%1").arg(i));
    QWidget* row = Row(OutputGroup, OutputLamps[i], new QLabel(OutputGroup));
    outputs->addWidget(row);
    if (i > 0) OutputRows[i - 1] = row;
    connect(OutputLamps[i], &TMicroImage::Pressed, this, [this, i](Qt::MouseButton) { OutputClick(i); });
  }
  CounterGroup = new QGroupBox(OuterGroup);
  auto* counters = new QVBoxLayout(CounterGroup);
  // Counter clicks pass 1-based numbers: the value label resets the counter and the name label
  // renames it.
  for (int k = 0; k < 4; ++k) {
    CounterLamps[k] = new TMicroImage(CounterGroup, QStringLiteral("Counter%1").arg(k + 1));
    CounterNames[k] = new QLabel(CounterGroup);
    CounterValues[k] = new QLabel(CounterGroup);
    CounterRows[k] = Row(CounterGroup, CounterLamps[k], CounterNames[k], CounterValues[k]);
    counters->addWidget(CounterRows[k]);
    OnMicroTextClick(CounterValues[k], [this, k] { CounterValueClick(k + 1); });
    OnMicroTextClick(CounterNames[k], [this, k] { CounterNameClick(k + 1); });
  }
  AnalogGroup = new QGroupBox(OuterGroup);
  auto* analog = new QVBoxLayout(AnalogGroup);
  Temperature = new QLabel(AnalogGroup);
  MilliAmps = new QLabel(AnalogGroup);
  TemperatureRow = Row(AnalogGroup, new QLabel(AnalogGroup), Temperature);
  MilliAmpsRow = Row(AnalogGroup, new QLabel(AnalogGroup), MilliAmps);
  analog->addWidget(TemperatureRow);
  analog->addWidget(MilliAmpsRow);
  // Range 0..255 and disabled, so the slider only displays the analogue output value each status
  // carries.
  AnalogOut = new QSlider(Qt::Horizontal, OuterGroup);
  AnalogOut->setRange(0, 255);
  AnalogOut->setEnabled(false);
  for (QWidget* w : std::initializer_list<QWidget*>{SignalGroup, OutputGroup, CounterGroup, AnalogGroup, AnalogOut})
    layout->addWidget(w);

  Menu = new QMenu(this);
  const auto& options = MvcOptions();
  // Each option item is checkable. Init sets the checks from the option word, and a click reaches
  // OptionClick after Qt has already toggled the check.
  for (int i = 0; i < static_cast<int>(options.size()); ++i) {
    OptionItems[i] = Menu->addAction(QString::fromLatin1(options[i].text));
    OptionItems[i]->setCheckable(true);
    connect(OptionItems[i], &QAction::triggered, this, [this, i] { OptionClick(i); });
  }
  CardSetupItem = Menu->addAction(QStringLiteral("Card Setup"));
  // The signals box opens the card set-up as the menu item does.
  OnMicroTextClick(SignalGroup, [this] { CardSetup(); });
  connect(CardSetupItem, &QAction::triggered, this, &TMicroMulitvoltage::CardSetup);
  // The menu pops up on right-click at the cursor, mapped from frame coordinates to screen
  // coordinates.
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { Menu->popup(mapToGlobal(p)); });
}

// With the micro system active, the word lives in this machine's micro image value; otherwise it
// lives in the MVCZOVIO<machine> key of the Program section. StoreOptionWord writes to the same
// place.
std::uint16_t TMicroMulitvoltage::OptionWord() const {
  if (microSystem_) return static_cast<std::uint16_t>(MicroValue("MultiVoltageIO", machine_));
  return static_cast<std::uint16_t>(ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("MVCZOVIO") + QString::number(machine_), 0));
}

void TMicroMulitvoltage::StoreOptionWord(std::uint16_t word) {
  if (microSystem_)
    SetMicroValue("MultiVoltageIO", word, machine_);
  else
    WriteVarFil(QStringLiteral("Program"), QStringLiteral("MVCZOVIO") + QString::number(machine_), QString::number(word));
}

// Order matters here: the card address and micro-system flag must be set before OptionWord reads
// the word, and the option checks before ShowParts reads them.
void TMicroMulitvoltage::Init(int machine) {
  machine_ = machine;
  cardAddress_ = ReadVarFilInt(kFrameMicro, QStringLiteral("MCUCh"), kDefaultMicroCardAddress);
  microSystem_ = ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("ZovMicro"), 0) > 0;
  VisTellernavn();
  for (TMicroImage* lamp : InputLamps) lamp->Load(QStringLiteral("Button0"));
  for (TMicroImage* lamp : OutputLamps) lamp->Load(QStringLiteral("Button0"));
  for (TMicroImage* lamp : CounterLamps) lamp->Load(QStringLiteral("Button0"));
  const std::uint16_t word = OptionWord();
  for (int i = 0; i < static_cast<int>(MvcOptions().size()); ++i) OptionItems[i]->setChecked(word & MvcOptions()[i].bit);
  ShowParts();
  // Reads back the label that Row placed at index at. Rows built lamp-first have their caption at
  // 1; the analogue rows have it at 0.
  auto label = [](QWidget* row, int at) { return static_cast<QLabel*>(row->layout()->itemAt(at)->widget()); };
  for (int i = 0; i < 5; ++i) label(InputRows[i], 1)->setText(Section(i + 1, QStringLiteral("Input-%1").arg(i + 1)));
  // The hold row has no OutputRows entry, so it is reached through the lamp's parent, which is the
  // row widget once Row has laid the lamp out.
  label(OutputLamps[0]->parentWidget(), 1)->setText(Section(6, QStringLiteral("Hold Machine   ")));
  label(TemperatureRow, 0)->setText(Section(9, QStringLiteral("Temperature")));
  label(MilliAmpsRow, 0)->setText(Section(10, QStringLiteral("4-20mA")));
  SignalGroup->setTitle(Section(20, QStringLiteral("Multivoltage signals")));
  OutputGroup->setTitle(Section(21, QStringLiteral("Output")));
  AnalogGroup->setTitle(Section(23, QStringLiteral("Analogue inputs")));
  // The counter box title carries the machine number, for example "Counters card :3".
  CounterGroup->setTitle(Section(24, QStringLiteral("Counters card")) + QStringLiteral(" :") + QString::number(machine));
  LesAnaloge();
}

// Maps option indices to widgets: 0 is the hold/outputs box, 2 and 12 the two extra outputs, 3 the
// analogue slider, 4 to 6 inputs 3 to 5, 1, 7, 11 and 8 counters 1 to 4, 9 the temperature row and
// 10 the 4-20 mA row.
void TMicroMulitvoltage::ShowParts() {
  auto on = [this](int index) { return OptionItems[index]->isChecked(); };
  OutputGroup->setVisible(on(0));
  OutputRows[0]->setVisible(on(2));
  OutputRows[1]->setVisible(on(12));
  AnalogOut->setVisible(on(3));
  InputRows[2]->setVisible(on(4));
  InputRows[3]->setVisible(on(5));
  InputRows[4]->setVisible(on(6));
  const std::array<bool, 4> counters = {on(1), on(7), on(11), on(8)};
  int inputs = 0, counterRows = 0, analogRows = 0;
  // isVisibleTo reflects the setVisible calls just made, even while the frame itself is hidden.
  for (int i = 2; i < 5; ++i) inputs += InputRows[i]->isVisibleTo(this) ? 1 : 0;
  for (int k = 0; k < 4; ++k) {
    CounterRows[k]->setVisible(counters[k]);
    counterRows += counters[k] ? 1 : 0;
  }
  TemperatureRow->setVisible(on(9));
  MilliAmpsRow->setVisible(on(10));
  analogRows = (on(9) ? 1 : 0) + (on(10) ? 1 : 0);
  // Each box gets a fixed height made of a base plus one row height per shown row; two extra
  // inputs give 71 + 2 * 30 = 131. A box with no rows is hidden.
  SignalGroup->setFixedHeight(71 + kInputRowHeight * inputs);
  CounterGroup->setFixedHeight(17 + kCounterRowHeight * counterRows);
  AnalogGroup->setFixedHeight(14 + kCounterRowHeight * analogRows);
  CounterGroup->setVisible(counterRows > 0);
  AnalogGroup->setVisible(analogRows > 0);
}

// Reads the key with "1" before the machine number, which is the one the set-up window writes when
// its 4-20 mA box is checked. The defaults "1" and "100" have no raw part, so both raw values
// become 0 and AnalogToUnits returns 0 until a calibration is stored.
void TMicroMulitvoltage::LesAnaloge() {
  const QString m = QString::number(machine_);
  const auto low = Pair(ReadVarFil(kFrameMicro, QStringLiteral("CalibrateLowValues1") + m, QStringLiteral("1")));
  const auto high = Pair(ReadVarFil(kFrameMicro, QStringLiteral("CalibrateHighValues1") + m, QStringLiteral("100")));
  unitLow_ = low.first;
  rawLow_ = low.second;
  unitHigh_ = high.first;
  rawHigh_ = high.second;
}

// Converts linearly through the two calibration points and extends the line past both ends. With
// unit 0 at raw 200 and unit 100 at raw 1000, f is 0.125: raw 600 gives 100 - 0.125 * 400 = 50,
// and raw 120 gives 0 - 0.125 * 80 = -10.
int TMicroMulitvoltage::AnalogToUnits(int raw) const {
  if (rawHigh_ - rawLow_ <= 0) return 0;
  const double f = static_cast<double>(unitHigh_ - unitLow_) / (rawHigh_ - rawLow_);
  double units = 0;
  if (raw < rawLow_)
    units = unitLow_ - f * (rawLow_ - raw);
  else if (raw == rawLow_)
    units = unitLow_;
  else if (raw < rawHigh_)
    units = unitHigh_ - f * (rawHigh_ - raw);
  else if (raw == rawHigh_)
    units = unitHigh_;
  else
    units = unitHigh_ + f * (raw - rawHigh_);
  // nearbyint uses the current rounding mode, which by default rounds to nearest with halves to
  // even.
  return static_cast<int>(std::nearbyint(units));
}

// A counter without a stored name shows its number. Names are re-read at every status, so a name
// saved by the set-up window appears with the next one.
void TMicroMulitvoltage::VisTellernavn() {
  for (int k = 0; k < 4; ++k) {
    const QString name = ReadVarFil(QStringLiteral("MVC%1").arg(machine_), QStringLiteral("Input%1").arg(k + 1), QString());
    CounterNames[k]->setText(name.isEmpty() ? QString::number(k + 1) : name);
  }
}

// Status bits: 0 to 4 are the inputs, 5 the 24 V AC supply, 6, 8 and 9 the hold and the two
// outputs, and 12 to 15 the counter lamps.
void TMicroMulitvoltage::SettIOFarge(std::uint16_t status, int temperature, int analogue, int /*spare*/,
                                     const std::array<std::uint32_t, 4>& counters, int analogOut) {
  VisTellernavn();
  const bool supply = status & (1 << 5);
  for (int i = 0; i < 5; ++i)
    InputLamps[i]->Load(!supply ? QStringLiteral("Button2") : (status >> i & 1) ? QStringLiteral("Button1") : QStringLiteral("Button0"));
  OuterGroup->setTitle(supply ? OuterGroup->property("helpKeyword").toString() : QStringLiteral("24VAC missing"));
  // The temperature arrives in tenths of a degree: 235 shows as "23.5 °C".
  Temperature->setText(QString::number(temperature * 0.1, 'f', 1) + QStringLiteral(" °C"));
  MilliAmps->setText(QString::number(AnalogToUnits(analogue)));
  MilliAmps->setToolTip(QStringLiteral("Analogue value :") + QString::number(analogue));
  for (int k = 0; k < 4; ++k) {
    CounterLamps[k]->Load((status >> (12 + k) & 1) ? QStringLiteral("Button1") : QStringLiteral("Button0"));
    CounterValues[k]->setText(QString::number(counters[k]));
  }
  const std::array<int, 3> bits = {6, 8, 9};
  for (int i = 0; i < 3; ++i) {
    // An output that is off sets SwitchValue to 1, so the next click forces it on. An output that
    // is on and not forced from here sets 0, so the next click forces it off. A forced output
    // keeps its switch value and shows Button3.
    if (!(status >> bits[i] & 1)) {
      OutputLamps[i]->Load(QStringLiteral("Button0"));
      SwitchValue[i] = 1;
    } else if (HandMark[i]) {
      OutputLamps[i]->Load(QStringLiteral("Button3"));
    } else {
      OutputLamps[i]->Load(QStringLiteral("Button1"));
      SwitchValue[i] = 0;
    }
    // Each status ends the wait that OutputClick starts, so the next forcing click no longer shows
    // the wait warning.
    Pending[i] = QStringLiteral("0");
  }
  AnalogOut->setValue(analogOut);
}

void TMicroMulitvoltage::Enable(bool on) {
  OutputGroup->setEnabled(on);
  for (QWidget* row : OutputRows) row->setEnabled(on);
  // The open set-up window, if there is one, follows the same enable state for its send buttons.
  if (TMultivoltageForm* form = MultivoltageFormShown()) form->ShowSendButtons(on);
}

void TMicroMulitvoltage::ApplyRights() {
  // The option items and the Card Setup item are shown only to an administrator.
  for (QAction* item : OptionItems) item->setVisible(AdminAccess);
  CardSetupItem->setVisible(AdminAccess);
}

void TMicroMulitvoltage::OptionClick(int index) {
  if (index < 0 || index >= static_cast<int>(MvcOptions().size())) return;
  // The menu has toggled the check already when it calls here from a click.
  SetMicroValue("SaveRequest", 1);
  ShowParts();
  const std::uint16_t bit = MvcOptions()[index].bit;
  int word = OptionWord();
  // A checked item adds the bit and an unchecked one subtracts it, never going below 0: word 3
  // with Counter-1 (2) unchecked becomes 1.
  word = OptionItems[index]->isChecked() ? word + bit : std::max(0, word - bit);
  StoreOptionWord(static_cast<std::uint16_t>(word));
}

void TMicroMulitvoltage::CardSetup() {
  // An empty opener leaves both marks false, so pages are marked only when UpDateMCUData is set.
  const MvcSetupMarks marks = SetupOpener() ? SetupOpener()(machine_) : MvcSetupMarks{};
  // The window may have changed the calibration, so the pair is re-read before the next status
  // converts the analogue value.
  LesAnaloge();
  SetMicroValue("SaveRequest", 1);
  // Without saved settings, page marks are made only when the UpDateMCUData flag is set.
  if (!marks.settingsSaved && !ReadVarFilBool(kFrameMicro, QStringLiteral("UpDateMCUData"), false)) return;
  if (marks.settingsSaved) {
    MarkMicroPageDirty(1);
    MarkMicroPageDirty(48);
  }
  if (marks.namesSaved) MarkMicroPageDirty(56);
  const int count = static_cast<int>(MicroValue("MachineCount"));
  // The set-up window sets NewFavorittPrg<m> when a favourite row is edited. Each flagged machine
  // marks page 17 + m (machine 3 marks page 20), clears its flag and raises ReloadFlag.
  for (int i = 1; i <= count; ++i) {
    const QString key = QStringLiteral("NewFavorittPrg") + QString::number(i);
    if (!ReadVarFilBool(kFrameMicro, key, false)) continue;
    MarkMicroPageDirty(17 + i);
    WriteVarFil(kFrameMicro, key, QStringLiteral("false"));
    SetMicroValue("ReloadFlag", 1);
  }
}

void TMicroMulitvoltage::CounterValueClick(int k) {
  if (k < 1 || k > 4) return;
  zov::MessageBoxRequest box;
  box.caption = QStringLiteral("Warning !!!");
  box.text = QStringLiteral("Reset of counter :") + QString::number(k) + QStringLiteral("\r") +
             QStringLiteral("MV Card number :") + QString::number(machine_) + QStringLiteral("\r") +
             QStringLiteral("Do you whant reset the counter value ???");
  box.icon = zov::BoxIcon::Warning;
  box.buttons = zov::BoxButtons::YesNo;
  // Nothing is sent unless the user answers Yes.
  if (zov::ShowBox(box) != zov::IdYes) return;
  MvcRequest reset{.purpose = MvcPurpose::CounterReset};
  reset.counter = k;
  const MvcBytes bytes = MvcCommandBytes(reset);
  // The reset goes out as a two-byte command built for this counter, and
  // MCU4MultivoltageStatusRetry does the retries.
  if (!MCU4MultivoltageStatusRetry(objectName(), cardAddress_, static_cast<std::uint8_t>(machine_), bytes[0], bytes[1]))
    Box(QStringLiteral("Error"),
        QStringLiteral("Reset av teller :") + QString::number(machine_) + QStringLiteral("\r") +
            QString::number(10 + k) + QStringLiteral("\r") + QString::number(k),
        zov::BoxIcon::Error);
}

void TMicroMulitvoltage::CounterNameClick(int k) {
  // Without an ask window there is no way to enter a name, so the click does nothing.
  if (k < 1 || k > 4 || !AskForm) return;
  // The prompt starts from the current label, which is the counter number when no name is stored.
  QString name = CounterNames[k - 1]->text();
  bool ok = false;
  AskForm->Ask(QStringLiteral("MVC:") + QString::number(machine_) + QStringLiteral(" / ") + MicroTr("Counter") +
                   QStringLiteral(":") + QString::number(k),
               MicroTr("Counter label"), name, ok, false);
  if (!ok) return;
  CounterNames[k - 1]->setText(name);
  // Stored under InputK in the MVC<machine> section, the key VisTellernavn reads, so the name
  // survives the next status refresh.
  WriteVarFil(QStringLiteral("MVC%1").arg(machine_), QStringLiteral("Input%1").arg(k), name);
}

void TMicroMulitvoltage::OutputClick(int lamp) {
  // Forcing needs both administrator access and the right to activate outputs.
  if (lamp < 0 || lamp > 2 || !AdminAccess || !RightActivateOutputs) return;
  static constexpr std::array<MvcOutput, 3> kOutputs = {MvcOutput::Hold, MvcOutput::Output1, MvcOutput::Output2};
  MvcRequest forcing{.purpose = MvcPurpose::OutputForcing};
  forcing.output = kOutputs[lamp];
  // SwitchValue, set by the last status, decides on or off: 1 forces on and 0 forces off.
  forcing.on = SwitchValue[lamp] == 1;
  if (!SendMvcCommand(objectName(), cardAddress_, machine_, forcing, {})) {
    Box(MicroTr("Caution") + QStringLiteral(" !"), MicroTr("MVC I/O Error"), zov::BoxIcon::Error);
    return;
  }
  // HandMark flips only when the command went through; while the output stays on, the next status
  // then shows the lamp as forced (Button3).
  HandMark[lamp] = !HandMark[lamp];
  if (Pending[lamp] == QStringLiteral("1"))
    Box(MicroTr("Warning") + QStringLiteral("!"), MicroTr("Please Wait, IO forcing still active"), zov::BoxIcon::Warning);
  else
    Box(MicroTr("Information"),
        MicroTr("MVC") + QStringLiteral(": ") + QString::number(machine_) + QStringLiteral(" ") + MicroTr("set to") +
            QStringLiteral(": ") + QString::number(SwitchValue[lamp]),
        zov::BoxIcon::Information);
  // Pending stays "1" until the next status clears it. A second click before then still sends, but
  // shows the wait warning instead of the set-to message.
  Pending[lamp] = QStringLiteral("1");
}
