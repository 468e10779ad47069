#pragma once
// The work of the Micro screen's "System setup" tab kept apart from its controls: the
// check-then-write path every Save of the screen takes, the pre pump pulse and speed
// rules, the system number, the step names and output maximum times, and the switch
// between volume and time dosing. Main thread.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// One cell or control of a Save: the image field it goes to, and its text. `label` names
// the cell in the refusal ("ValveDelay", "Row 3 Col 2").
struct MicroFieldEntry {
  std::string_view field;
  int index = 0;
  QString text;
  QString label;
  int index2 = 0;
};

// A whole number as the Saves read it (surrounding blanks allowed).
std::optional<long long> MicroWholeNumber(const QString& text);

// Every entry is checked before one is written: when any text is no whole number nothing
// reaches the image and the label of the first such entry is returned. Values are held
// at the field's largest by the image's own writer.
std::optional<QString> StoreMicroFields(std::span<const MicroFieldEntry> entries);

// round(pre pump time x pre water pulses / pre water time x 2.5); nothing while the pre
// water time is 0.
std::optional<int> PrePumpPulses(int prePumpTime, int preWaterPulses, int preWaterTime);
// A speed up-down's label: position x 0.196 with one decimal and "Hz".
QString SpeedHzText(int position);
// The pressure label of a raw A3 value: the bar with one decimal, a blank and "Bar".
QString PressureLabelText(int raw);

// The system type of the combo's item (0..3 store 0, 2, 3, 4) and back (nothing for a
// stored value the combo has no item for).
int SystemTypeOfItem(int item);
std::optional<int> SystemItemOfType(int type);

// A system number typed by the user: a whole number 0..65535. A larger number would keep
// only its low 16 bits in the image and name another plant, so it is refused like text.
std::optional<int> ParseSystemNumber(const QString& answer);
// Page 0's word and [ftp] FtpUserName.
void StoreSystemNumber(int number);
// [Program] System as the fallback number: "systemnumber" (the default) or any other
// text that is no number counts as 0.
int FallbackSystemNumber();

// Output maximum times, one cell per output 1..30: "*" stores 0xFFFF, a number above 0
// stores itself, anything else leaves the stored time as it is.
void StoreMaxTimes(const QStringList& cells);
QString MaxTimeCellText(int output);
// Step names 1..31, each cut to 14 characters.
void StoreStepNames(const QStringList& names);

// "PumpSpeed.txt" in ErrorDir: a line of the low pump speed change, the header first
// when the file is new. False when the file cannot be written.
bool AppendPumpSpeedLine(int oldSpeed, int newSpeed);

// The dosing-mode byte of page 2: bit 0 silent mode, bit 1 time dosing.
void StoreDosingMode(bool silentMode, bool timeDosing);
bool TimeDosingOn();
bool SilentModeOn();

// The ON-time switch: the product and water timeouts are kept in [ZovMicro] while time
// dosing runs and given back when it ends; the silent_mode log and TimeOutCounter follow.
// The pages are marked (with "Update") by the caller's finish of the "Panel80" row.
void SwitchMicroToTimeDosing();
void SwitchMicroToVolumeDosing();

// The analogue readouts of the "Admin-Setup" sheet, one exchange each on the Micro line
// to the master card: A3 through the slave-input read (selector 103), A4 with the card's
// clock read. Nothing when the card did not answer.
std::optional<std::uint32_t> ReadMicroA3();
std::optional<int> ReadMicroA4();
// "<raw> Analog. <raw x factor, one decimal> Bar"; the factor typed with ',' or '.'
// (no number: 0.01).
QString A4LabelText(int raw, const QString& factor);

// The range of a page-0 setting control (or of the two alarm timers of the settings
// file), by control name; nothing for a control without one.
struct MicroControlRange {
  int min = 0;
  int max = 0;
};
std::optional<MicroControlRange> MicroControlRangeOf(std::string_view control);
// A typed value held in [min, max] as a spin edit holds it; nothing when the text is no
// whole number (the Save refuses such a text) or already in range.
std::optional<QString> HeldInRange(const QString& text, int min, int max);
