/*
 * Holds one machine's multivoltage card set-up and moves it between the window's fields, the micro
 * image, the ini file and the card. LoadMachine fills the fields for the current machine from
 * micro values and ini keys. The window edits the fields and calls an action such as UpdateMvc,
 * UpdateTerminal, CounterModeChanged or Calibrate. Each action writes the image, sends a command
 * to the card only when the UpDateMCUData flag is set, and saves the image to the project file
 * through LagreTilFlash. The window reads back the enable flags, progress and texts set here, the
 * card frame reads the settingsSaved and namesSaved marks after the window closes, and notices go
 * through the callback passed at construction.
 */
#include "micro/multivoltage_setup.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

#include "core/date_time_utils.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/text_conversions.h"
#include "core/translation.h"
#include "micro/flash_image.h"
#include "micro/micro_texts.h"
#include "micro/project_files.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace {

const QString kMicroSection = QStringLiteral("ZovMicro");
// Pause used for the settings and limits commands; kOtherRestMs serves the other commands.
constexpr int kSettingsRestMs = 2000;
constexpr int kOtherRestMs = 1000;
// Tries per command; UpdateMvc also sets progress to this count when all its sends succeed.
constexpr int kMvcTries = 5;
// Fallbacks that CalibrationPoints uses when a raw or unit field does not parse.
constexpr int kRawLowDefault = 219;
constexpr int kRawHighDefault = 953;
constexpr int kUnitLowMin = 1;
constexpr int kUnitHighMin = 5;

QString MvcSection(int machine) { return QStringLiteral("MVC%1").arg(machine); }

// Trimmed whole number from text, or fallback when the text is empty or not a number: " 12 " gives
// 12, while "12a" gives fallback.
int FieldInt(const QString& text, int fallback) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  return ok ? v : fallback;
}

// Clamps a value to one byte before it goes to the image or the card: 300 becomes 255 and -4
// becomes 0.
std::uint8_t Byte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }


// Always four decimals: 1.5 gives "1.5000".
QString Decimals4(double v) { return QString::number(v, 'f', 4); }

}  // namespace

// LoadMachine accepts a stored SignalType only if it matches one of these codes; the text is what
// the type list shows.
const std::array<MvcTypeEntry, 6>& MvcTypeEntries() {
  static const std::array<MvcTypeEntry, 6> entries = {{
      {"0-MVC Not in use", 0},
      {"1;5 Signal system   (Type 4)", 4},
      {"2;EK-Protocol         (Type 16)", 16},
      {"3;31Bit & 3 signals  (Type 8)", 8},
      {"4;2 Signal system   (Type 2))", 2},
      {"5:3 Signal system   (Type 17)", 17},
  }};
  return entries;
}

// Which controls the window shows for type code t; code 0 hides almost everything. Type 8, for
// example, shows the bleach and des delays, the clock caption and the signal-count, max-program
// and calibration parts, disables counters 1 and 2, and keeps counter 4.
MvcVisibility MvcVisibilityFor(int t) {
  MvcVisibility v{};
  v.bleachDelay = t == 2 || t == 8 || t == 16;
  v.stepList = t == 2;
  v.starchDelay = t == 16;
  v.desDelay = t == 8 || t == 16;
  v.clockDelayCaption = t == 8;
  v.signalCount = v.maxProgram = v.calibrationGroup = t == 2 || t == 4 || t == 8 || t == 16;
  v.kilos = v.display = v.grid = v.holdType = v.updateButtons = v.calibrationArea = t != 0;
  v.counters12Enabled = t != 8;
  v.counter4 = t != 2;
  return v;
}

// Caption, range and hint for the signal-count box of each type; type 16, for example, allows 0 to
// 20 drain-valve pulses. Other codes get an empty shape.
MvcSignalCountShape MvcSignalCountFor(int t) {
  switch (t) {
    case 2: return {{}, 0, 1, {}};
    case 4:
      return {QStringLiteral("Multiclass"), 0, 1,
              QStringLiteral("0 = Up to 15 dosing programs.\r1 = Multiclass up to 99 dosing programs.")};
    case 8: return {QStringLiteral("AntiringingTime"), 1, 255, {}};
    case 16: return {QStringLiteral("DrainValvePulses"), 0, 20, {}};
    default: return {};
  }
}

// The card address and com port are read once here and used by every later command.
TMultivoltageSetup::TMultivoltageSetup(NoticeFn notice) : notice_(std::move(notice)) {
  cardAddress = ReadVarFilInt(kMicroSection, QStringLiteral("MCUCh"), kDefaultMicroCardAddress);
  MicroComPort = ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("MicroCom"), 3);
}

// Every action that contacts the card checks this ini flag first; without it, the action only
// stores locally or stops.
bool TMultivoltageSetup::UpdateData() const {
  return ReadVarFilBool(kMicroSection, QStringLiteral("UpDateMCUData"), false);
}

// A 0 or 1 for the 4-20 mA box followed by the machine number, so machine 3 with the box checked
// uses "13"; the two variants keep separate calibration pairs.
QString TMultivoltageSetup::CalibrationSuffix() const {
  return (fields.fourTo20 ? QStringLiteral("1") : QStringLiteral("0")) + QString::number(machine);
}

void TMultivoltageSetup::LoadMachine() {
  const int m = machine;
  // While loading is set, CounterModeChanged ignores calls, so filling the counter fields sends
  // nothing to the card.
  loading = true;
  // Each load starts with no favourite rows marked, both in the image and in rowMarks_.
  SetMicroValue("ChangedRows", 0, m);
  rowMarks_ = {};
  caption = QStringLiteral("MVB No :") + QString::number(m);

  // The ini holds "unit;raw" for low and "unit;raw;date" for high. A missing raw part leaves the
  // previous raw field unchanged, and the date goes into the hint.
  const QStringList low = ReadVarFil(kMicroSection, QStringLiteral("CalibrateLowValues") + CalibrationSuffix(),
                                     QStringLiteral("1")).split(u';');
  const QStringList high = ReadVarFil(kMicroSection, QStringLiteral("CalibrateHighValues") + CalibrationSuffix(),
                                      QStringLiteral("100")).split(u';');
  fields.unitLow = low.value(0);
  if (low.size() > 1) fields.rawLow = low.value(1);
  fields.unitHigh = high.value(0);
  if (high.size() > 1) fields.rawHigh = high.value(1);
  calibrationHint = QStringLiteral("Last date calibrate:") + high.value(2);

  const int c12 = static_cast<int>(MicroValue("Counter12Setup", m));
  const int c34 = static_cast<int>(MicroValue("Counter34Setup", m));
  // Two counters share each byte, low nibble first: Counter12Setup 0x21 gives counter 1 mode 1 and
  // counter 2 mode 2.
  fields.counterModes = {c12 & 0x0F, c12 >> 4, c34 & 0x0F, c34 >> 4};
  for (int k = 0; k < kMvcCounters; ++k)
    fields.counterNames[k] = ReadVarFil(MvcSection(m), QStringLiteral("Input%1").arg(k + 1), QString());

  const int code = static_cast<int>(MicroValue("SignalType", m));
  const auto& entries = MvcTypeEntries();
  // An unknown code leaves typeCode as it was.
  if (std::any_of(entries.begin(), entries.end(), [code](const MvcTypeEntry& e) { return e.code == code; }))
    fields.typeCode = code;

  fields.bleachDelay = static_cast<int>(MicroValue("BleachDelay", m));
  const int des = static_cast<int>(MicroValue("DesDelay", m));
  fields.desDelay = des;
  // For type 2 the des-delay value is a bit set of steps: 5 selects steps 0 and 2.
  if (fields.typeCode == 2)
    for (int b = 0; b < kMvcStepCount; ++b) fields.steps[b] = (des >> b & 1) != 0;
  fields.signalCount = static_cast<int>(MicroValue("SignalCnt", m));
  fields.starchDelay = static_cast<int>(MicroValue("StarchDelay", m));
  fields.holdType = static_cast<int>(MicroValue("StopType1", m));
  const int bits = static_cast<int>(MicroValue("SignalType2", m));
  fields.inverseSignal = (bits & 1) != 0;
  fields.inverseRange = (bits & 2) != 0;
  fields.analogueActive = (bits & 4) != 0;
  fields.maxProgram = static_cast<int>(MicroValue("MaxPrg", m));
  // An older project may hold a maximum above what the card takes: it is shown as stored.
  fields.maxKilo = static_cast<int>(MicroValue("MaxKilo", m));
  fields.minKilo = static_cast<int>(MicroValue("MinKilo", m));
  const int t1 = static_cast<int>(MicroValue("TerminalSetup1", m));
  const int t2 = static_cast<int>(MicroValue("TerminalSetup2", m));
  // Display items 0 to 7 come from the TerminalSetup1 bits and the rest from TerminalSetup2,
  // except item 6, which KiloType sets.
  for (int i = 0; i < 8; ++i) fields.display[i] = (t1 >> i & 1) != 0;
  fields.display[6] = MicroValue("KiloType", m) != 0;
  for (int i = 8; i < kMvcDisplayItems; ++i) fields.display[i] = (t2 >> (i - 8) & 1) != 0;
  for (int r = 0; r < kMvcFavourites; ++r)
    fields.favourites[r] = QString::number(MicroValue("Favourite", m, r));

  // The bleach step stays selected only while the bleach delay is disabled.
  if (fields.typeCode == 2 && !BleachStepEnabled()) fields.steps[kMvcBleachStep] = false;
  loading = false;

  for (int k = 0; k < kMvcCounters; ++k) {
    const QString factor = ReadVarFil(MvcSection(m), QStringLiteral("EnergyFactor%1").arg(k + 1), QStringLiteral("1"));
    counterHints[k] = MicroTr("Counter Energy factor") + QStringLiteral("=") + factor;
    // A caption appears only for a counter in use, for example "X2" for counter 2 in a nonzero
    // mode.
    counterCaptions[k] = fields.counterModes[k] != 0 ? QStringLiteral("X%1").arg(k + 1) : QString();
  }
  saveNamesVisible = false;
}

// Note for the loaded state, based on any nonzero signal count; StepNote, used after edits, checks
// for a count of exactly 1.
QString TMultivoltageSetup::LoadedStepNote() const {
  return fields.signalCount != 0 ? QStringLiteral("Program number by Cnt-4 (IN4)") : QStringLiteral("Program by terminal");
}

bool TMultivoltageSetup::BleachStepEnabled() const { return fields.bleachDelay == kMvcDelayDisabled; }

QString TMultivoltageSetup::StepNote() const {
  return fields.signalCount == 1 ? QStringLiteral("Program number by CNT (IN4)")
                                 : QStringLiteral("Program by Toutch terminal");
}

// A delay set to the disabled marker leaves the settings unsent, so Update MVC is enabled.
void TMultivoltageSetup::DisableDelay(int& delay) {
  delay = kMvcDelayDisabled;
  updateMvcEnabled = true;
}

// Out-of-range input is clamped, so 3 becomes 6; limitsChanged makes the next UpdateMvc send the
// limits too.
void TMultivoltageSetup::SetMinKilo(int v) {
  fields.minKilo = std::clamp(v, 6, 255);
  limitsChanged = updateMvcEnabled = true;
}
void TMultivoltageSetup::SetMaxKilo(int v) {
  fields.maxKilo = std::clamp(v, 5, 255);
  limitsChanged = updateMvcEnabled = true;
}
void TMultivoltageSetup::SetMaxProgram(int v) {
  fields.maxProgram = std::clamp(v, 1, 99);
  limitsChanged = updateMvcEnabled = true;
}

// For type 2 the selected steps are packed into a bit set (steps 0 and 3 give 9) and written back
// to desDelay. An empty set gives 0 with a red warning but is still stored. Other types store the
// des delay clamped to a byte.
std::uint8_t TMultivoltageSetup::SettDisDelay() {
  std::uint8_t value = Byte(fields.desDelay);
  if (fields.typeCode == 2) {
    value = 0;
    for (int b = 0; b < kMvcStepCount; ++b)
      if (fields.steps[b]) value |= static_cast<std::uint8_t>(1 << b);
    if (value == 0)
      Notice(false, QStringLiteral("Caution! No groups are selected for Machine :") + QString::number(machine),
             kMvcNoticeRed);
    fields.desDelay = value;
  }
  SetMicroValue("DesDelay", value, machine);
  return value;
}

// Writes every setting field into the image for this machine and saves the image to the project
// file. The terminal setup and favourites are not written here; UpdateTerminal stores them before
// calling. settingsSaved tells the card frame to mark the settings pages.
void TMultivoltageSetup::LagreTilFlash() {
  const int m = machine;
  SetMicroValue("SignalType", Byte(fields.typeCode), m);
  SettDisDelay();
  const auto& c = fields.counterModes;
  // Each mode is masked to 4 bits so one counter cannot spill into its neighbour's nibble.
  SetMicroValue("Counter12Setup", (c[0] & 0x0F) | (c[1] & 0x0F) << 4, m);
  SetMicroValue("Counter34Setup", (c[2] & 0x0F) | (c[3] & 0x0F) << 4, m);
  SetMicroValue("BleachDelay", Byte(fields.bleachDelay), m);
  SetMicroValue("StarchDelay", Byte(fields.starchDelay), m);
  SetMicroValue("SignalCnt", Byte(fields.signalCount), m);
  SetMicroValue("StopType1", Byte(fields.holdType), m);
  SetMicroValue("SignalType2", (fields.inverseSignal ? 1 : 0) | (fields.inverseRange ? 2 : 0) |
                                   (fields.analogueActive ? 4 : 0), m);
  SetMicroValue("MaxPrg", Byte(fields.maxProgram), m);
  // MaxKilo takes 16 bits; the other limits take one byte.
  SetMicroValue("MaxKilo", static_cast<std::uint32_t>(std::clamp(fields.maxKilo, 0, 0xFFFF)), m);
  SetMicroValue("MinKilo", Byte(fields.minKilo), m);
  settingsSaved = true;
  SaveMicroImage(MicroProjectFilePath());
}

void TMultivoltageSetup::UpdateMvc() {
  const int type = fields.typeCode;
  // SettDisDelay runs first so the type-2 step bits are in the byte that is sent.
  const std::uint8_t des = SettDisDelay();
  // These marks are set before the flag check, so MayClose asks and the card frame marks pages
  // even when nothing reaches the card.
  sent = settingsSaved = true;
  if (!UpdateData()) return;

  MvcRequest settings{.purpose = MvcPurpose::SendSettings};
  settings.settings = {Byte(type), Byte(fields.bleachDelay), des, Byte(fields.starchDelay), Byte(fields.signalCount),
                       static_cast<std::uint8_t>((fields.inverseSignal ? 1 : 0) | (fields.inverseRange ? 2 : 0) |
                                                 (fields.analogueActive ? 4 : 0)),
                       Byte(fields.holdType)};
  // Both sends use kMvcTries tries with kSettingsRestMs, and the callback stores its number in
  // progress for the window's bar.
  const MvcTries how{kMvcTries, kSettingsRestMs, type, [this](int k) { progress = k; }};
  bool ok = SendMvcCommand(tag, cardAddress, machine, settings, how);
  // Limits are sent only after the settings are accepted, and only when a limit has changed since
  // the last successful send.
  if (ok && limitsChanged) {
    MvcRequest limits{.purpose = MvcPurpose::SendLimits};
    limits.maxProgram = Byte(fields.maxProgram);
    limits.minKilo = Byte(fields.minKilo);
    limits.maxKilo = fields.maxKilo;
    ok = SendMvcCommand(tag, cardAddress, machine, limits, how);
    if (ok) limitsChanged = false;
  }
  if (ok) {
    progress = kMvcTries;
    LagreTilFlash();
    updateMvcEnabled = false;
    return;
  }
  // On failure the button stays enabled and the image is not saved, so the user can retry.
  progress = 0;
  Notice(false,
         MicroTr("Warning") + QStringLiteral(" ! ") + MicroTr("Mashine type") + QStringLiteral(" ") + QString::number(type) +
             QStringLiteral(" ") + MicroTr("was not acepted by MVC") + QStringLiteral(" :") + QString::number(machine) +
             QStringLiteral(". ") + MicroTr("Please retry"),
         kMvcNoticeRed);
}

void TMultivoltageSetup::FavouriteClicked(int row) {
  // Each row is marked once per LoadMachine: row 2 sets bit 4 in ChangedRows. The NewFavorittPrg
  // flag lets the card frame mark this machine's favourite page after the window closes.
  if (row >= 0 && row < kMvcFavourites && !rowMarks_[row]) {
    rowMarks_[row] = true;
    SetMicroValue("ChangedRows", MicroValue("ChangedRows", machine) | 1u << row, machine);
    WriteVarFil(kMicroSection, QStringLiteral("NewFavorittPrg") + QString::number(machine), QStringLiteral("true"));
  }
  // Any click enables the terminal button, even for a row already marked.
  updateTerminalEnabled = true;
}

void TMultivoltageSetup::UpdateTerminal() {
  const int m = machine;
  // An unreadable favourite is stored as 0 and one above a byte as 255.
  for (int r = 0; r < kMvcFavourites; ++r) SetMicroValue("Favourite", Byte(FieldInt(fields.favourites[r], 0)), m, r);
  int t1 = 0, t2 = 0;
  for (int i = 0; i < 8; ++i) t1 |= fields.display[i] ? 1 << i : 0;
  for (int i = 8; i < kMvcDisplayItems; ++i) t2 |= fields.display[i] ? 1 << (i - 8) : 0;
  SetMicroValue("TerminalSetup1", t1, m);
  SetMicroValue("TerminalSetup2", t2, m);
  sent = true;
  bool ok = true;
  // The send is tried only with UpDateMCUData set. The image is saved either way, and the terminal
  // button stays enabled only after a failed send.
  if (UpdateData()) {
    MvcRequest terminal{.purpose = MvcPurpose::SendTerminalSetup};
    terminal.terminal1 = static_cast<std::uint8_t>(t1);
    terminal.terminal2 = static_cast<std::uint8_t>(t2);
    ok = SendMvcCommand(tag, cardAddress, m, terminal, {kMvcTries, kOtherRestMs});
    if (!ok)
      Notice(false,
             QStringLiteral("Error by sending terminal data to multivoltage card :") + QString::number(m) +
                 QStringLiteral(". ComPort:") + QString::number(MicroComPort),
             kMvcNoticeRed);
  }
  LagreTilFlash();
  if (ok) updateTerminalEnabled = false;
}

bool TMultivoltageSetup::SendTestMessage() {
  std::uint8_t result = 0;
  bool ok = false;
  // On success the send button is disabled; a failure only gives a notice.
  MCU4DisplayTouchscreen(tag, MicroComPort, cardAddress, static_cast<std::uint8_t>(machine), 5, 0, 0, 0,
                         fields.message, result, ok);
  if (ok)
    sendEnabled = false;
  else
    Notice(false, QStringLiteral("Error by sending to Touch Terminal:") + QString::number(machine), kMvcNoticeRed);
  return ok;
}

void TMultivoltageSetup::CounterModeChanged(int counter, int mode) {
  // The mode is clamped to 0..2 because it then indexes the mode texts.
  if (loading || counter < 1 || counter > kMvcCounters) return;
  fields.counterModes[counter - 1] = std::clamp(mode, 0, 2);
  // While the flash update window shows, the new mode is only kept in the field, with no command
  // and no save.
  if (flashUpdateVisible && flashUpdateVisible()) {
    bottomText = MicroTr("Please wait until the data is downloaded to MCU flash");
    return;
  }
  MvcRequest request{.purpose = MvcPurpose::CounterMode};
  request.counter = counter;
  request.mode = static_cast<std::uint8_t>(fields.counterModes[counter - 1]);
  static const std::array<const char*, 3> kModeTexts = {"Off", "Pulse mode", "Time mode"};
  if (SendMvcCommand(tag, cardAddress, machine, request, {kMvcTries, kOtherRestMs}))
    caption = MicroTr("Counter startup executed") + QStringLiteral("  ") +
              QString::fromUtf8(kModeTexts[request.mode]) + QStringLiteral("\r\r") + MicroTr("Counter number") +
              QStringLiteral(" :") + QString::number(counter);
  else
    Notice(false,
           MicroTr("Caution") + QStringLiteral("! ") + MicroTr("Sending data to multivoltage card") + QStringLiteral(" :") +
               QString::number(machine) + QStringLiteral(". MCUCh:") + QString::number(cardAddress),
           kMvcNoticeRed);
  // The image is saved whether or not the command succeeded.
  LagreTilFlash();
}

void TMultivoltageSetup::CounterNameEdited(int counter, const QString& name) {
  if (counter < 1 || counter > kMvcCounters) return;
  fields.counterNames[counter - 1] = name;
  // A name over 10 characters is still stored and only the caption warns: a 12-character name
  // shows "12 Char. Max Char=10".
  caption = name.size() <= 10 ? QStringLiteral("MVB No :") + QString::number(machine)
                              : QString::number(name.size()) + QStringLiteral(" Char. Max Char=10");
  saveNamesVisible = true;
}

void TMultivoltageSetup::SaveCounterNames() {
  const int m = machine;
  // Only counters in use are written. A zero energy factor is replaced by 1 in the image before it
  // goes to the ini with four decimals.
  for (int k = 1; k <= kMvcCounters; ++k) {
    const int mode = fields.counterModes[k - 1];
    if (mode == 0) continue;
    double factor = MicroEnergyFactor(m, k);
    if (factor == 0.0) {
      factor = 1.0;
      SetMicroEnergyFactor(m, k, factor);
    }
    WriteVarFilKeys(MvcSection(m), {{QStringLiteral("Input%1").arg(k), fields.counterNames[k - 1]},
                                    {QStringLiteral("Cnt%1").arg(k), QString::number(mode)},
                                    {QStringLiteral("EnergyFactor%1").arg(k), Decimals4(factor)}});
  }
  // namesSaved tells the card frame to mark the names page once the window closes.
  namesSaved = true;
  saveNamesVisible = false;
}

void TMultivoltageSetup::SetEnergyFactor(int counter, double factor) {
  if (counter < 1 || counter > kMvcCounters) return;
  SetMicroEnergyFactor(machine, counter, factor);
  counterHints[counter - 1] = MicroTr("Counter Energy factor") + QStringLiteral("=") + Decimals4(factor);
}

QString TMultivoltageSetup::EnergyFactorCaption(int counter) const {
  return QStringLiteral("MVC:") + QString::number(machine) + QStringLiteral(" / ") + MicroTr("Counter") +
         QStringLiteral(":") + QString::number(counter);
}

bool TMultivoltageSetup::EnergyFactorEntered(int counter, const QString& text) {
  bool ok = false;
  // A comma is taken as the decimal point, so "1,25" gives 1.25; unreadable text changes nothing
  // and returns false.
  const double factor = QString(text).trimmed().replace(u',', u'.').toDouble(&ok);
  if (!ok) return false;
  SetEnergyFactor(counter, factor);
  return true;
}

// Reads the card status. W6, shown as A1, is kept per machine for the copy buttons and shown on
// the bar capped at 1000.
bool TMultivoltageSetup::ReadAnalogue() {
  Mcu4MultivoltageStatus status;
  if (!SendMvcCommand(tag, cardAddress, machine, {.purpose = MvcPurpose::ReadStatus}, {}, &status)) return false;
  if (machine >= 0 && machine < static_cast<int>(lastRead.size())) lastRead[machine] = status.W6;
  progress = std::min<int>(status.W6, 1000);
  readText = QStringLiteral("Card :") + QString::number(machine) + QStringLiteral(" A1 :") + QString::number(status.W6);
  return true;
}

void TMultivoltageSetup::CopyReadToLow() {
  // The machine is clamped to 0..25 to index lastRead, and the calibrate button is enabled for the
  // new raw value.
  fields.rawLow = QString::number(lastRead[std::clamp(machine, 0, 25)]);
  calibrateEnabled = true;
}
void TMultivoltageSetup::CopyReadToHigh() {
  fields.rawHigh = QString::number(lastRead[std::clamp(machine, 0, 25)]);
  calibrateEnabled = true;
}

void TMultivoltageSetup::UnlegalValues() {
  Notice(false,
         QStringLiteral("Warning! Unlegal values used. Unit low:") + fields.unitLow + QStringLiteral(". Unit high:") +
             fields.unitHigh + QStringLiteral(". Analog low:") + fields.rawLow + QStringLiteral(". Analog high:") +
             fields.rawHigh,
         kMvcNoticeRed);
}

// Turns a weight t in units into analogue points along the line through (UL, AL) and (UH, AH), the
// inverse of the frame's AnalogToUnits. Pairs closer than 50 points or 25 units are refused. With
// UL 1, UH 100, AL 219 and AH 953, f is 99 / 734, so t = 10 gives 953 - 90 / f ≈ 285.7, stored as
// 286.
bool TMultivoltageSetup::CalibrationPoints(int t) {
  const double UL = FieldInt(fields.unitLow, kUnitLowMin);
  const double UH = FieldInt(fields.unitHigh, kUnitHighMin);
  const double AL = FieldInt(fields.rawLow, kRawLowDefault);
  const double AH = FieldInt(fields.rawHigh, kRawHighDefault);
  if (AH - AL < 50 || UH - UL < 25) {
    UnlegalValues();
    return false;
  }
  const double f = (UH - UL) / (AH - AL);
  QString log = QStringLiteral("factor :") + FormatUpToDecimals(f, 4);
  double points = 0;
  QString text;
  if (t < UL) {
    points = AL - (UL - t) / f;
    text = QStringLiteral("Weight under LU. Points :");
  } else if (t == UL) {
    points = AL;
    text = QStringLiteral("Weight equal LU. Points :");
  } else if (t < UH) {
    points = AH - (UH - t) / f;
    text = QStringLiteral("Weight between LU and HU. Points :");
  } else if (t == UH) {
    points = AH;
    text = QStringLiteral("Weight equal HU. Points :");
  } else {
    points = AH + (t - UH) / f;
    text = QStringLiteral("Weight over HU. Points :");
  }
  calibrationLog << log << text + FormatUpToDecimals(points, 1);
  // The card takes 16 bits; rounding is to the nearest, halves to even.
  const auto stored = static_cast<std::uint16_t>(static_cast<long long>(std::nearbyint(points)) & 0xFFFF);
  // t == 10 stores into the Raw10 pair and any other t into Raw100; 286 goes out as high byte 1
  // and low byte 30.
  const bool ten = t == 10;
  SetMicroValue(ten ? "Raw10High" : "Raw100High", stored >> 8, machine);
  SetMicroValue(ten ? "Raw10Low" : "Raw100Low", stored & 0xFF, machine);
  (ten ? lowText : highText) = (ten ? QStringLiteral("Low :") : QStringLiteral("High :")) + QString::number(stored);
  return true;
}

void TMultivoltageSetup::Calibrate() {
  // The pairs reach the ini before the UpDateMCUData check, so they are kept even when the card is
  // not contacted; LoadMachine shows the date back as the hint.
  const QString s = CalibrationSuffix();
  WriteVarFil(kMicroSection, QStringLiteral("CalibrateLowValues") + s, fields.unitLow + u';' + fields.rawLow);
  WriteVarFil(kMicroSection, QStringLiteral("CalibrateHighValues") + s,
              fields.unitHigh + u';' + fields.rawHigh + u';' + DateText(zov::Now().date()));
  if (!UpdateData()) return;
  MvcRequest request{.purpose = MvcPurpose::SendCalibration};
  request.analogueActive = fields.analogueActive;
  if (fields.analogueActive) {
    bool lowOk = false, highOk = false;
    const int low = fields.rawLow.trimmed().toInt(&lowOk);
    const int high = fields.rawHigh.trimmed().toInt(&highOk);
    // The raw values must parse, low must be at least 0, high at least 10, and low no higher than
    // high.
    if (!lowOk || !highOk || low < 0 || high < 10 || low > high) {
      UnlegalValues();
      return;
    }
    calibrateEnabled = false;
    // If the 10 point is refused, the 100 point is not computed and nothing is sent;
    // calibrateEnabled has already been cleared.
    if (!CalibrationPoints(10)) return;
    CalibrationPoints(100);
    // The points are read back from the image bytes that CalibrationPoints just wrote.
    request.points10 = static_cast<std::uint16_t>(MicroValue("Raw10High", machine) << 8 | MicroValue("Raw10Low", machine));
    request.points100 =
        static_cast<std::uint16_t>(MicroValue("Raw100High", machine) << 8 | MicroValue("Raw100Low", machine));
  } else {
    // With analogue scaling off, the command still goes out, carrying only the inactive flag.
    Notice(false, QStringLiteral("Warning! Analogue scale will no be disabled"), kMvcNoticeRed);
  }
  // A successful send toggles reading.
  if (SendMvcCommand(tag, cardAddress, machine, request, {kMvcTries, kOtherRestMs}))
    reading = !reading;
  else
    Notice(false,
           QStringLiteral("Error by sending calibration data to MVC :") + QString::number(machine) +
               QStringLiteral(". ComPort:") + QString::number(MicroComPort),
           kMvcNoticeRed);
}

QString TMultivoltageSetup::AnalogueInfo() const {
  const int m = machine;
  return QStringLiteral("Analogue info. Low value :") + lowText + QStringLiteral(". Kg10ByteHigh :") +
         QString::number(MicroValue("Raw10High", m)) + QStringLiteral(". Kg10ByteLow :") +
         QString::number(MicroValue("Raw10Low", m)) + QStringLiteral(". High value :") + highText +
         QStringLiteral(". Kg100ByteHigh :") + QString::number(MicroValue("Raw100High", m)) +
         QStringLiteral(". Kg100ByteLow :") + QString::number(MicroValue("Raw100Low", m));
}

// Machines count from 1 up to the image's MachineCount.
bool TMultivoltageSetup::MachineInRange(int m) {
  return m >= 1 && m <= static_cast<int>(MicroValue("MachineCount"));
}

// Switching is refused when the target is out of range or the same machine, and, while settings
// are unsent, unless the user confirms. A switch reloads all fields and clears both update
// buttons.
bool TMultivoltageSetup::GoTo(int target) {
  if (!MachineInRange(target) || target == machine) return false;
  if (updateMvcEnabled) {
    zov::MessageBoxRequest box;
    box.caption = QStringLiteral("User handling");
    box.text = QStringLiteral(
        "Multivoltage card EEprom not updatet yet\r\rDo you realy want to open a new Multivoltage card before current "
        "card is ready ?????");
    box.icon = zov::BoxIcon::Warning;
    box.buttons = zov::BoxButtons::YesNo;
    if (zov::ShowBox(box) != zov::IdYes) return false;
  }
  machine = target;
  LoadMachine();
  updateMvcEnabled = updateTerminalEnabled = false;
  return true;
}

bool TMultivoltageSetup::MayClose() {
  // Closing asks only after something was sent; a No answer sets reading and a Yes clears it.
  if (!sent) return true;
  const bool yes = Notice(true, MicroTr("Do you whant to exit this setup menu ?"), kMvcNoticeGreen);
  reading = !yes;
  return yes;
}
