/*
 * Gives named, typed access to the Micro flash image through one constant table, in which each row
 * gives a field's page, byte offset, width, kind and up to two index ranges. Every accessor
 * follows the same path: FindMicroField looks up the row, MicroFieldOffset checks the indexes and
 * turns them into one image offset, and the raw helpers read or write that many bytes through
 * MicroFlashImage.ReadRange and WriteRange. Numbers are assembled little-endian, bit fields are
 * read, changed and written back whole, and texts are NUL-terminated and blank-padded. The rest
 * are convenience accessors built on those paths: recipe and machine names, card-info dates,
 * palette colours, pressure conversion and system type names.
 */
#include "micro/flash_image.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "core/translation.h"
#include "mcu/mcu4_commands.h"
#include "platform/text_codec.h"

namespace {

using K = MicroFieldKind;

// clang-format off
constexpr MicroFieldLayout kMicroFields[] = {
    {"ProjectName", 0, 0, 21, K::Text},
    {"MachineCount", 0, 21, 1, K::U8},
    {"EmergencyStop", 0, 22, 1, K::U8},
    {"MultiVoltageBox", 0, 23, 1, K::U8},
    {"ReloadFlag", 0, 24, 1, K::U8},
    {"System1", 0, 26, 1, K::U8},
    {"Country", 0, 27, 1, K::U8},
    {"Sted", 0, 28, 31, K::Text},
    {"OutPutWatervalveSpin", 0, 110, 1, K::U8},
    {"OutPutAirvalveSpin", 0, 111, 1, K::U8},
    {"ValveDelay", 0, 112, 1, K::U8},
    {"PumpOutPutSpin", 0, 113, 1, K::U8},
    {"InverterSpin1", 0, 114, 1, K::U8},
    {"ComputerStopTimerSpinEdit", 0, 115, 1, K::U8},
    {"PumpWaterTid", 0, 116, 1, K::U8},
    {"StandardPrgSpinEdit", 0, 117, 1, K::U8},
    {"TubeServiceFlag", 0, 118, 1, K::U8},
    {"EditAOutWater", 0, 119, 1, K::U8},
    {"LowSpeedVolume", 0, 120, 2, K::U16},
    {"LowSpeedVOut", 0, 122, 1, K::U8},
    {"InitCalProduct", 0, 123, 1, K::U8},
    {"AlarmLatch", 0, 124, 4, K::U32},
    {"StartAir", 0, 128, 1, K::U8},
    {"CardCount", 0, 129, 1, K::U8},
    {"CounterInput1", 0, 130, 1, K::U8},
    {"Grid1SpinEdit", 0, 131, 1, K::U8},
    {"Grid2SpinEdit", 0, 132, 1, K::U8},
    {"InverterSignal", 0, 133, 1, K::U8},
    {"AudibleAlarmOffTimerSpin", 0, 135, 1, K::U8},
    {"AudibleAlarmRepetionTimerSpin", 0, 136, 1, K::U8},
    {"AudibleAlarmOutPutSpin", 0, 137, 1, K::U8},
    {"PrepumpPulses", 0, 138, 2, K::U16},
    {"PrepumpTime", 0, 140, 1, K::U8},
    {"PreWaterPulses", 0, 141, 1, K::U8},
    {"PreWaterTimer", 0, 142, 1, K::U8},
    {"BoubleActive", 0, 145, 1, K::U8},
    {"AudibleAlarmExtraoutput1", 0, 146, 1, K::U8},
    {"SpareBoubleTimer", 0, 148, 1, K::U8},
    {"MultiVoltageCards", 0, 149, 4, K::U32},
    {"SaveRequest", 0, 153, 1, K::U8},
    {"BoubleAlarm", 0, 154, 1, K::U8},
    {"TubeServiceCount", 0, 155, 1, K::U8},
    {"PumpFlushTime", 0, 156, 1, K::U8},
    {"DeCompressTim", 0, 157, 1, K::U8},
    {"VeryLowSpeedValveReductionTimer", 0, 159, 1, K::U8},
    {"HygineTime", 0, 162, 2, K::U16},
    {"HygieneProduktNr", 0, 164, 1, K::U8},
    {"HygineTemp", 0, 165, 1, K::U8},
    {"Showadvancedsetup1", 0, 166, 1, K::U8},
    {"AktivAlarm1", 0, 167, 1, K::U8},
    {"PumpeSlangeMaxTid", 0, 172, 2, K::U16},
    {"VannRegulator", 0, 302, 1, K::U8},
    {"BackFlowPreventer", 0, 303, 1, K::U8},
    {"HighPressure", 0, 307, 1, K::U8},
    {"PumpLogg", 0, 308, 1, K::U8},
    {"AnalogPressure1", 0, 309, 1, K::U8},
    {"StartWaterThreshold", 0, 310, 2, K::U16},
    {"BlockFilterThreshold", 0, 312, 2, K::U16},
    {"BlockLineThreshold", 0, 314, 2, K::U16},
    {"PositionSignal", 0, 316, 1, K::U8},
    {"HardwareVersion", 0, 317, 1, K::U8},
    {"EndOfLineSignal", 0, 318, 1, K::U8},
    {"WaterCheckDelay1", 0, 319, 1, K::U8},
    {"AnalogMin", 0, 320, 2, K::U16},
    {"AnalogMax", 0, 322, 2, K::U16},
    {"MaxBar", 0, 324, 1, K::U8},
    {"SystemNumber", 0, 325, 2, K::U16},
    {"AudibleAlarmExtraFlash", 0, 327, 1, K::U8},
    {"MaxDePressure", 0, 328, 2, K::U16},
    {"WaterPulsSec1", 0, 330, 1, K::U8},
    {"WaterPulsTmeout", 0, 331, 1, K::U8},
    {"VeryLowSpeedVolume", 0, 332, 2, K::U16},
    {"VeryLowSpeedVOut", 0, 334, 1, K::U8},
    {"VeryLowPumpcapacity", 0, 335, 2, K::U16},
    {"CompressedAir", 0, 337, 2, K::U16},
    {"AutoReflush", 0, 347, 1, K::U8},
    {"MicroAsMacro", 0, 348, 1, K::U8},
    {"PumpTubeLeakage", 0, 349, 1, K::U8},
    {"PumpInPosSpeed", 0, 350, 1, K::U8},
    {"MultiVoltageIO", 0, 60, 2, K::U16, 1, 25, 2},
    {"OptionBits", 0, 160, 2, K::Bit, 0, 15},
    {"MachineName", 1, 0, 11, K::Text, 1, 25, 11},
    {"SignalType", 1, 275, 1, K::U8, 1, 25, 1},
    {"StopType1", 1, 325, 1, K::U8, 1, 25, 1},
    {"BleachDelay", 1, 350, 1, K::U8, 1, 25, 1},
    {"StarchDelay", 1, 375, 1, K::U8, 1, 25, 1},
    {"WaterTimer", 1, 400, 1, K::U8, 1, 25, 1},
    {"AirTimer", 1, 425, 1, K::U8, 1, 25, 1},
    {"KiloType", 1, 450, 1, K::U8, 1, 25, 1},
    {"MachineOutPutNo", 1, 475, 1, K::U8, 1, 25, 1},
    {"DesDelay", 48, 0, 1, K::U8, 1, 25, 1},
    {"SignalCnt", 48, 25, 1, K::U8, 1, 25, 1},
    {"Temp", 48, 50, 1, K::U8, 1, 25, 1},
    {"MinKilo", 48, 175, 1, K::U8, 1, 25, 1},
    {"MaxPrg", 48, 200, 1, K::U8, 1, 25, 1},
    {"SignalType2", 48, 225, 1, K::U8, 1, 25, 1},
    {"WaterDos", 48, 250, 1, K::U8, 1, 25, 1},
    {"TerminalSetup1", 48, 275, 1, K::U8, 1, 25, 1},
    {"TerminalSetup2", 48, 300, 1, K::U8, 1, 25, 1},
    {"Counter34Setup", 48, 325, 1, K::U8, 1, 25, 1},
    {"Raw10High", 48, 350, 1, K::U8, 1, 25, 1},
    {"Raw10Low", 48, 375, 1, K::U8, 1, 25, 1},
    {"Raw100High", 48, 400, 1, K::U8, 1, 25, 1},
    {"Raw100Low", 48, 425, 1, K::U8, 1, 25, 1},
    {"Counter12Setup", 48, 450, 1, K::U8, 1, 25, 1},
    {"MachineKilo", 48, 75, 2, K::U16, 1, 25, 2},
    {"MaxKilo", 48, 125, 2, K::U16, 1, 25, 2},
    {"ProductName", 2, 0, 11, K::Text, 1, 14, 11},
    {"DrumPipeInput", 2, 154, 1, K::U8, 1, 14, 1},
    {"TimeoutPercent", 2, 168, 1, K::U8, 1, 14, 1},
    {"ProductWeight", 2, 182, 1, K::U8, 1, 14, 1},
    {"PumpFlushTimer", 2, 201, 1, K::U8, 1, 14, 1},
    {"BubbleTreshold", 2, 252, 1, K::U8, 1, 14, 1},
    {"BubbleExtraTimer", 2, 266, 1, K::U8, 1, 14, 1},
    {"Sensitive", 2, 280, 1, K::U8, 1, 14, 1},
    {"CalculateWater", 2, 308, 1, K::U8, 1, 14, 1},
    {"WIPVTimer", 2, 324, 1, K::U8, 1, 14, 1},
    {"ProductAirTimer", 2, 350, 1, K::U8, 1, 14, 1},
    {"ProductAOut", 2, 364, 1, K::U8, 1, 14, 1},
    {"ProductOutPutNo", 2, 420, 1, K::U8, 1, 14, 1},
    {"ProductColor", 2, 450, 1, K::U8, 1, 14, 1},
    {"LowLevelInput", 2, 464, 1, K::U8, 1, 14, 1},
    {"ReversSignal", 2, 478, 1, K::U8, 1, 14, 1},
    {"DelayTimer", 2, 492, 1, K::U8, 1, 14, 1},
    {"PumpAndWaterflush", 2, 196, 2, K::Bit, 1, 14},
    {"ProductStop", 2, 199, 2, K::Bit, 1, 14},
    {"HygineStop", 2, 243, 2, K::Bit, 1, 14},
    {"WIPVUnit", 2, 322, 2, K::Bit, 1, 14},
    {"HighViscosity", 2, 338, 2, K::Bit, 1, 14},
    {"Viscosity", 2, 392, 2, K::U16, 1, 14, 2},
    {"ProductGridColWidth", 2, 434, 1, K::U8, 0, 14, 1},
    {"DosingMode", 2, 198, 1, K::Bit, 0, 1},
    {"RecipeName", 3, 0, 25, K::Text, 1, 100, 25, 20},
    {"RecipeValue", 8, 0, 2, K::U16, 1, 100, 48, 10, 0, 23, 2},
    {"ProgramRecipe", 18, 0, 1, K::U8, 1, 25, 0, 1, 1, 99, 1},
    {"ProgramKiloWord", 18, 99, 2, K::U16, 1, 25, 0, 1, 1, 99, 2},
    {"DrumPipeSignal", 18, 297, 2, K::U16, 1, 25, 0, 1},
    {"MachineSetupWord", 18, 299, 2, K::U16, 1, 25, 0, 1},
    {"ProgramWaterPerKilo", 18, 301, 1, K::U8, 1, 25, 0, 1, 1, 99, 1},
    {"ChangedRows", 18, 400, 2, K::U16, 1, 25, 0, 1},
    {"Favourite", 18, 402, 1, K::U8, 1, 25, 0, 1, 0, 11, 1},
    {"ColumnResult", 18, 414, 1, K::U8, 1, 25, 0, 1, 0, 23, 1},
    {"CardCounter", 18, 438, 4, K::U32, 1, 25, 0, 1, 1, 4, 4},
    {"KiloToday", 18, 470, 2, K::U16, 1, 25, 0, 1},
    {"DosingColProdNo", 43, 0, 1, K::U8, 0, 23, 1},
    {"DosingColGroup", 43, 24, 1, K::U8, 0, 23, 1},
    {"DosingColWidth", 43, 48, 1, K::U8, 0, 25, 1},
    {"DosingColColor", 43, 76, 1, K::U8, 0, 23, 1},
    {"CurrentRecipe", 43, 101, 1, K::U8, 1, 25, 1},
    {"VisibleColumns", 43, 481, 4, K::Bit, 0, 21},
    {"DosingMaxGram", 43, 485, 1, K::U8, 0, 23, 1},
    {"ProcessesToday", 44, 428, 1, K::U8, 1, 25, 1},
    {"HighFlowChart", 45, 0, 1, K::U8, 1, 14, 36, 0, 1, 36, 1},
    {"HighCalibrationChart", 46, 0, 1, K::U8, 1, 14, 36, 0, 1, 36, 1},
    {"HighCapacityChart", 49, 0, 1, K::U8, 1, 14, 36, 0, 1, 36, 1},
    {"LowFlowChart", 51, 0, 1, K::U8, 1, 14, 36, 0, 1, 36, 1},
    {"LowCalibrationChart", 52, 0, 1, K::U8, 1, 14, 36, 0, 1, 36, 1},
    {"LowCapacityChart", 53, 0, 1, K::U8, 1, 14, 36, 0, 1, 36, 1},
    {"StepName", 47, 0, 16, K::Text, 1, 31, 16},
    {"MaxRunTime", 50, 452, 2, K::U16, 1, 30, 2},
    {"EnergyFactor", 55, 480, 8, K::F64, 1, 25, 32, 0, 1, 4, 8},
    {"MultivoltageCardInfo", 0, 174, 4, K::U32, 1, 25, 4},
    {"TerminalSlaveCardInfo", 0, 274, 4, K::U32, 1, 3, 4},
    {"TerminalMasterCardInfo", 0, 294, 4, K::U32},
    {"PumpControlCardInfo", 0, 298, 4, K::U32},
    // The older places and spare bytes that the upgrade steps of older images read or clear.
    {"Reserved25", 0, 25, 1, K::U8},
    {"OldWIPVProduct", 0, 304, 1, K::U8},
    {"OldWIPVTimer", 0, 305, 1, K::U8},
    {"ProductSpare340", 2, 340, 1, K::U8, 0, 11, 1},
    {"ProductSpare378", 2, 378, 1, K::U8, 0, 13, 1},
    {"ProductSpare506", 2, 506, 1, K::U8, 0, 5, 1},
    // The card's batch-running flag of machine m.
    {"BatchRunning", 44, 453, 1, K::U8, 1, 25, 1},
};
// clang-format on

constexpr int kMicroPageBytes = TFlash::kPageSize;

}  // namespace

int MicroFlashPageCount() { return TFlash::kPageCount; }

// The span views the static constexpr table, so it stays valid for the whole run.
std::span<const MicroFieldLayout> MicroFieldTable() { return kMicroFields; }

// Linear search for an exact name match; the first matching row wins, and the pointer points into
// the static table.
const MicroFieldLayout* FindMicroField(std::string_view name) {
  for (const auto& field : kMicroFields)
    if (field.name == name) return &field;
  return nullptr;
}

// Example with RecipeValue (page 8, offset 0, stride 48, perPage 10, second stride 2): recipe 12,
// column 5 gives k = 11, page 8 + 11/10 = 9, offset 48 * (11 % 10) + 2 * 5 = 58.
std::optional<int> MicroFieldOffset(const MicroFieldLayout& field, int index, int index2) {
  int page = field.page;
  int offset = field.offset;
  // A row with first == last and no stride or perPage is a single value, and the index is ignored
  // entirely, so MicroValue("AnalogMin", 7) reads the same byte as index 0.
  if (field.first != field.last || field.stride != 0 || field.perPage != 0) {
    // Each index is range-checked before any arithmetic, so a bad index yields nullopt instead of
    // an offset on a neighbouring field.
    if (index < field.first || index > field.last) return std::nullopt;
    const int k = index - field.first;
    // For a Bit field the index chooses a bit, not a place, so every index of a bit set resolves
    // to the same bytes.
    if (field.kind != K::Bit) {
      // With perPage set, elements wrap onto following pages: ProgramRecipe has perPage 1 and
      // stride 0, so washer w sits on page 17 + w.
      if (field.perPage > 0) {
        page += k / field.perPage;
        offset += field.stride * (k % field.perPage);
      } else {
        offset += field.stride * k;
      }
    }
  }
  // The second index only moves the offset, never the page, e.g. CardCounter counter c adds 4 * (c
  // - 1) to offset 438.
  if (field.first2 != field.last2 || field.stride2 != 0) {
    if (index2 < field.first2 || index2 > field.last2) return std::nullopt;
    offset += field.stride2 * (index2 - field.first2);
  }
  const int at = page * kMicroPageBytes + offset;
  // The final check is against the whole image size only, so an element is accepted as long as its
  // last byte lies inside the image.
  if (at < 0 || at + field.width > TFlash::kImageSize) return std::nullopt;
  return at;
}

// A failed read or a width outside 1..4 returns 0, which callers cannot tell apart from a stored
// zero.
std::uint32_t ReadMicroNumber(int imageOffset, int width) {
  std::array<std::uint8_t, 4> bytes{};
  if (width < 1 || width > 4 || !MicroFlashImage.ReadRange(imageOffset, std::span(bytes.data(), static_cast<std::size_t>(width))))
    return 0;
  std::uint32_t value = 0;
  // Builds from the highest byte down, so the first byte is least significant: bytes {0x34, 0x12}
  // at width 2 give 0x1234.
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | bytes[static_cast<std::size_t>(i)];
  return value;
}

// Values wider than `width` bytes are cut to their low bytes: 0x1FF at width 1 stores 0xFF.
bool WriteMicroNumber(int imageOffset, int width, std::uint32_t value) {
  if (width < 1 || width > 4) return false;
  std::array<std::uint8_t, 4> bytes{};
  for (int i = 0; i < width; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
  return MicroFlashImage.WriteRange(imageOffset, std::span(bytes.data(), static_cast<std::size_t>(width)));
}

// The buffer is zero-filled, so the text decoder always finds a NUL or the array end even on short
// content.
QString ReadMicroTextAt(int imageOffset, int length) {
  QByteArray bytes(length, '\0');
  if (length <= 0 ||
      !MicroFlashImage.ReadRange(imageOffset, std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), static_cast<std::size_t>(length))))
    return {};
  return MicroTextFromBytes(bytes);
}

// Takes its argument by value because it truncates and chops the bytes in place before decoding.
QString MicroTextFromBytes(QByteArray bytes) {
  // Cutting at the first NUL comes before blank-trimming, so blanks that sit after the terminator
  // never count.
  const auto nul = bytes.indexOf('\0');
  if (nul >= 0) bytes.truncate(nul);
  while (!bytes.isEmpty() && bytes.back() == ' ') bytes.chop(1);
  // The bytes are decoded as Windows-1252 through zov::DecodeWindows1252.
  return zov::DecodeWindows1252(bytes);
}

// Example: length 11 and "Washer" store 6 bytes, 4 blanks and a NUL; a text longer than 10 encoded
// bytes is cut to 10.
bool WriteMicroTextAt(int imageOffset, int length, const QString& text) {
  if (length <= 0) return false;
  // The last byte is kept for the terminator, so the stored text is at most length - 1 bytes.
  QByteArray bytes = zov::EncodeWindows1252(text).left(length - 1);
  bytes = bytes.leftJustified(length - 1, ' ');
  bytes.append('\0');
  return MicroFlashImage.WriteRange(imageOffset, std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), bytes.size()));
}

// System type 2 is the value MicroSystemTypeName shows as "ZADAV".
bool MicroIsZadav() { return MicroValue("System1") == 2; }

std::uint32_t MicroValue(std::string_view name, int index, int index2) {
  const auto* field = FindMicroField(name);
  // Text and F64 rows are not numbers, so they read 0 here; use MicroText or MicroEnergyFactor for
  // them.
  if (field == nullptr || field->kind == K::Text || field->kind == K::F64) return 0;
  const auto at = MicroFieldOffset(*field, index, index2);
  if (!at) return 0;
  const std::uint32_t raw = ReadMicroNumber(*at, field->width);
  // Bit kinds return one bit: WIPVUnit (first 1) for product 3 shifts the 16-bit word right by 2.
  if (field->kind == K::Bit) return (raw >> (index - field->first)) & 1U;
  return raw;
}

// Returns false, writing nothing, for an unknown name, a text or real field, or an out-of-range
// index.
bool SetMicroValue(std::string_view name, std::uint32_t value, int index, int index2) {
  const auto* field = FindMicroField(name);
  if (field == nullptr || field->kind == K::Text || field->kind == K::F64) return false;
  const auto at = MicroFieldOffset(*field, index, index2);
  if (!at) return false;
  // A bit is changed by read-modify-write of the whole width, so the other bits in the set keep
  // their values; any nonzero value sets the bit.
  if (field->kind == K::Bit) {
    const std::uint32_t mask = 1U << (index - field->first);
    std::uint32_t raw = ReadMicroNumber(*at, field->width);
    raw = value != 0 ? (raw | mask) : (raw & ~mask);
    return WriteMicroNumber(*at, field->width, raw);
  }
  return WriteMicroNumber(*at, field->width, value);
}

// Only Text rows are read; texts have just one index.
QString MicroText(std::string_view name, int index) {
  const auto* field = FindMicroField(name);
  if (field == nullptr || field->kind != K::Text) return {};
  const auto at = MicroFieldOffset(*field, index);
  return at ? ReadMicroTextAt(*at, field->width) : QString();
}

bool SetMicroText(std::string_view name, const QString& text, int index) {
  const auto* field = FindMicroField(name);
  if (field == nullptr || field->kind != K::Text) return false;
  const auto at = MicroFieldOffset(*field, index);
  return at && WriteMicroTextAt(*at, field->width, text);
}

// The factor of card `card` lies at page 55, offset 480 + 32 * (card - 1) + 8 * (k - 1).
double MicroEnergyFactor(int card, int k) {
  const auto at = MicroFieldOffset(*FindMicroField("EnergyFactor"), card, k);
  std::array<std::uint8_t, 8> bytes{};
  // An out-of-range card or k, or a failed read, gives 1.0 instead of 0.0.
  if (!at || !MicroFlashImage.ReadRange(*at, bytes)) return 1.0;
  std::uint64_t raw = 0;
  // The eight bytes are reassembled little-endian and reinterpreted bit for bit as a double.
  for (int i = 7; i >= 0; --i) raw = (raw << 8) | bytes[static_cast<std::size_t>(i)];
  return std::bit_cast<double>(raw);
}

// Writes the double's bit pattern as eight little-endian bytes, the reverse of MicroEnergyFactor.
bool SetMicroEnergyFactor(int card, int k, double value) {
  const auto at = MicroFieldOffset(*FindMicroField("EnergyFactor"), card, k);
  if (!at) return false;
  const auto raw = std::bit_cast<std::uint64_t>(value);
  std::array<std::uint8_t, 8> bytes{};
  for (std::size_t i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(raw >> (8 * i));
  return MicroFlashImage.WriteRange(*at, bytes);
}

int MicroCurrentRecipe(int machine) { return static_cast<int>(MicroValue("CurrentRecipe", machine)); }

void SetMicroCurrentRecipe(int machine, int recipe) {
  // CurrentRecipe is one byte, so the recipe is clamped to 0..255 before the write: 300 stores 255
  // and -1 stores 0.
  SetMicroValue("CurrentRecipe", static_cast<std::uint32_t>(std::clamp(recipe, 0, 255)), machine);
}

int MicroMachineCount() { return static_cast<int>(MicroValue("MachineCount")); }

QString MicroMachineName(int machine) { return MicroText("MachineName", machine); }
QString MicroProductName(int product) { return MicroText("ProductName", product); }
QString MicroRecipeName(int recipe) { return MicroText("RecipeName", recipe); }
// The column is the zero-based second index 0..23; the value is 16 bits wide.
int MicroRecipeValue(int recipe, int column) { return static_cast<int>(MicroValue("RecipeValue", recipe, column)); }
// Machine picks the page (18 + machine - 1) and program picks the byte within it.
int MicroProgramRecipe(int machine, int program) {
  return static_cast<int>(MicroValue("ProgramRecipe", machine, program));
}

// Multivoltage blocks are 4 bytes apart from page 0 offset 174 (cards 1..25), terminal slaves from
// offset 274 (cards 1..3).
std::optional<int> MicroCardInfoOffset(MicroCard kind, int n) {
  const char* name = "MultivoltageCardInfo";
  switch (kind) {
    case MicroCard::Multivoltage: break;
    case MicroCard::TerminalSlave: name = "TerminalSlaveCardInfo"; break;
    // The master and pump-control rows are single, unindexed blocks, so n is set to 0 and any
    // caller's n selects the same place.
    case MicroCard::TerminalMaster: name = "TerminalMasterCardInfo"; n = 0; break;
    case MicroCard::PumpControl: name = "PumpControlCardInfo"; n = 0; break;
  }
  return MicroFieldOffset(*FindMicroField(name), n);
}

QString MicroFirmwareTypeName(std::uint8_t type) {
  static const char* const kNames[] = {"HE", "GW", "SACS", "Teminal-Master", "Teminal-Slave", "Pumpcontrol", "Multivoltage"};
  // Types 1..7 map onto the seven names in order; 0 and anything above 7 give "Unknown Firmware
  // (n)".
  if (type >= 1 && type <= 7) return QString::fromLatin1(kNames[type - 1]);
  return QStringLiteral("Unknown Firmware (%1)").arg(type);
}

QString MicroCardDate(MicroCard kind, int n, bool compact) {
  const auto at = MicroCardInfoOffset(kind, n);
  if (!at) return {};
  // The date is taken from the block's third and fourth bytes and handed to FormatPackedDate.
  return FormatPackedDate(static_cast<std::uint8_t>(ReadMicroNumber(*at + 2, 1)),
                          static_cast<std::uint8_t>(ReadMicroNumber(*at + 3, 1)), compact);
}

// Index 1, 0, negatives and anything above 12 fall to the default white.
QColor MicroPaletteColour(int index) {
  switch (index) {
    case 2: return QColor(0xFF, 0x00, 0x00);   // red
    case 3: return QColor(0xFF, 0xFF, 0x00);   // yellow
    case 4: return QColor(0xA6, 0xCA, 0xF0);   // sky blue
    case 5: return QColor(0x00, 0x80, 0x00);   // green
    case 6: return QColor(0x00, 0xFF, 0x00);   // lime
    case 7: return QColor(0x80, 0x80, 0x00);   // olive
    case 8: return QColor(0xC0, 0xC0, 0xC0);   // silver
    case 9: return QColor(0xFF, 0x00, 0xFF);   // magenta
    case 10: return QColor(0xC0, 0xDC, 0xC0);  // money green
    // Index 11 is not a fixed colour but the running application's button colour, so it follows
    // the platform theme.
    case 11: return QGuiApplication::palette().color(QPalette::Button);
    case 12: return QColor(0x00, 0xFF, 0xFF);  // aqua
    default: return QColor(0xFF, 0xFF, 0xFF);
  }
}

// Values below AnalogMin always read 0 bar, in both modes.
double RawToBar(int raw, bool compressedAir) {
  const int analogMin = static_cast<int>(MicroValue("AnalogMin"));
  if (raw < analogMin) return 0.0;
  // In compressed-air mode the raw value is scaled directly, without subtracting AnalogMin or
  // using AnalogMax and MaxBar.
  if (compressedAir) return raw * 0.006064;
  const int analogMax = static_cast<int>(MicroValue("AnalogMax"));
  const int maxBar = static_cast<int>(MicroValue("MaxBar"));
  // A zero MaxBar or an AnalogMax not above AnalogMin yields 0 instead of dividing by zero or
  // going negative.
  if (maxBar == 0) return 0.0;
  // f is raw counts per MaxBar unit: min 100, max 900, MaxBar 16 gives f = 50, so raw 500 gives
  // (400 / 50) * 0.1 = 0.8.
  const double f = static_cast<double>(analogMax - analogMin) / maxBar;
  if (f <= 0) return 0.0;
  return (raw - analogMin) / f * 0.1;
}

// Always one decimal: 2.35 gives "2.4" (or "2.3" by binary rounding) followed by a blank and the
// translated word.
QString BarText(double bar) {
  return QString::number(bar, 'f', 1) + QLatin1Char(' ') + TranslateText(QStringLiteral("Bar"));
}

// Types 1 and anything not listed give an empty name.
QString MicroSystemTypeName(int type) {
  switch (type) {
    case 0: return QStringLiteral("MICRO");
    case 2: return QStringLiteral("ZADAV");
    case 3: return QStringLiteral("MICRO+");
    case 4: return QStringLiteral("MICRO-");
    default: return {};
  }
}
