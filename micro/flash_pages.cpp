/*
 * Ties the screens' save actions to the flash pages they flag or send, and runs numbered upgrade
 * steps over the image. FinishMicroSave looks up its row in the save-mark table by save name, sets
 * ReloadFlag and, for program saves, ChangedRows, writes the project file, and then marks pages by
 * each rule's condition and the pages the screen reports as edited. Steps 2 to 9 run once while
 * their VarFil key PageUpdate<n> is false and then set it true, while step 1 runs only while its
 * key is true and then clears it. Small helpers give recipe and program places as a page and
 * offset, and pack or unpack the 16-bit program word.
 */
#include "micro/flash_pages.h"

#include <algorithm>

#include "core/ini_access.h"
#include "mcu/micro_flash_image.h"
#include "micro/flash_image.h"
#include "micro/flash_update.h"
#include "micro/micro_shared.h"
#include "micro/project_files.h"

namespace {

// Splits the image offset back into page and in-page offset; an unknown field or an out-of-range
// index gives nullopt.
std::optional<MicroPlace> PlaceOf(std::string_view field, int index, int index2 = 0) {
  const MicroFieldLayout* layout = FindMicroField(field);
  if (layout == nullptr) return std::nullopt;
  const auto at = MicroFieldOffset(*layout, index, index2);
  if (!at) return std::nullopt;
  return MicroPlace{*at / TFlash::kPageSize, *at % TFlash::kPageSize};
}

// The program word: bits 0..9 hold the kilo (0..1023), bit 10 the stop flag and bit 11 the hygiene
// flag.
constexpr std::uint16_t kProgramKiloMask = 0x03FF;
constexpr std::uint16_t kProgramStopBit = 1U << 10;
constexpr std::uint16_t kProgramHygieneBit = 1U << 11;

using W = MicroMarkWhen;
using R = MicroReload;

// clang-format off
constexpr MicroSaveMark kMicroSaveMarks[] = {
    {"LageSystemOppsett",  {{0, 0, W::Always}}, 1, R::Never, true},
    {"LagremaskinOppsett", {{1, 1, W::WithUpdate}, {48, 48, W::AlwaysIfEdited}}, 2, R::Never, true},
    {"LagreProduktOppsett", {{2, 2, W::WithUpdate}}, 1, R::Always, true},
    {"LagreProduktKol",    {{2, 2, W::WithUpdate}}, 1, R::Never, false},
    {"LageColOppsett",     {{43, 43, W::WithUpdate}}, 1, R::Never, false},
    {"DoseringerLagret",   {{3, 17, W::AlwaysIfEdited}}, 1, R::Never, true},
    {"MaskinProgramLagre", {{18, 42, W::WithUpdate}}, 1, R::WithUpdate, true},
    {"LagreStepNames",     {{47, 47, W::Always}}, 1, R::Never, true},
    {"LagreMaxTid",        {{50, 50, W::WithUpdate}}, 1, R::Never, true},
    {"MultiVoltSave",      {{0, 0, W::Always}}, 1, R::Never, true},
    {"BitBtn8",            {{45, 45, W::WithUpdate}, {51, 51, W::WithUpdateZadav}}, 2, R::Never, true},
    {"BitBtn30",           {{49, 49, W::Always}, {53, 53, W::AlwaysZadav}}, 2, R::Never, true},
    {"Panel80",            {{0, 0, W::WithUpdate}, {2, 2, W::WithUpdate}}, 2, R::WithUpdate, false},
    {"BitBtn11",           {{0, 0, W::Always}}, 1, R::Always, false},
};
// clang-format on

// Sets the page's flag; the page goes into the flash update window only while "Update"
// is on, as the screen's own listing does.
void MarkAlways(int page) {
  // The page count bounds check applies only on the path that skips the update window.
  if (MicroUpdateEnabled.load()) {
    MarkMicroPageDirty(page);
    return;
  }
  if (page >= 0 && page < TFlash::kPageCount) MicroPageDirty[static_cast<std::size_t>(page)].store(true);
}

// An upgrade step's own marking: flagged and listed whatever "Update" says.
void MarkAndList(int page) {
  // Flags the page whatever the update switch says, and lists it only when a FlashUpdate object
  // exists.
  MicroPageDirty[static_cast<std::size_t>(page)].store(true);
  if (FlashUpdate != nullptr) FlashUpdate->AddPage(page);
}

// Single-page rules other than AlwaysIfEdited always yield their page; ranges and AlwaysIfEdited
// yield only edited pages inside the range: rule 3..17 with edited {5, 20} gives {5}, and an empty
// result skips the rule.
bool PagesOfRule(const MicroPageMarkRule& rule, const MicroSaveContext& context, QList<int>& pages) {
  const bool range = rule.lastPage > rule.firstPage;
  if (!range && rule.when != W::AlwaysIfEdited) {
    pages << rule.firstPage;
    return true;
  }
  for (int p : context.editedPages)
    if (p >= rule.firstPage && p <= rule.lastPage) pages << p;
  return !pages.isEmpty();
}

const QString kZovMicro = QStringLiteral("ZovMicro");

// A missing key reads false, which lets steps 2..9 run once on a fresh installation and keeps step
// 1 from running.
bool StepKey(int step) { return ReadVarFilBool(kZovMicro, QStringLiteral("PageUpdate") + QString::number(step), false); }
void SetStepKey(int step, bool value) {
  WriteIniBool(QStringLiteral("VarFil"), kZovMicro, QStringLiteral("PageUpdate") + QString::number(step), value);
}
// A step that finishes on page 0.
void FinishOnPage0(int step) {
  // Page 0 is flagged and listed before the key is set.
  MarkAndList(0);
  SetStepKey(step, true);
}

// These wrappers drop the success result; out-of-range indexes are simply skipped.
std::uint32_t Value(std::string_view field, int index = 0) { return MicroValue(field, index); }
void Set(std::string_view field, std::uint32_t value, int index = 0) { SetMicroValue(field, value, index); }
void ClearRange(std::string_view field, int first, int last) {
  for (int i = first; i <= last; ++i) Set(field, 0, i);
}

// A whole bit mask, its unnamed bits too.
void ClearMask(std::string_view field) {
  // Zeroes the whole stored width at the row's first index, clearing bits that no index names,
  // e.g. all 16 bits of OptionBits.
  const MicroFieldLayout* layout = FindMicroField(field);
  if (layout == nullptr) return;
  if (const auto at = MicroFieldOffset(*layout, layout->first)) WriteMicroNumber(*at, layout->width, 0);
}


}  // namespace

std::optional<MicroPlace> MicroRecipeNamePlace(int recipe) { return PlaceOf("RecipeName", recipe); }

// `value` is 1-based here and becomes the zero-based column, so value 1 is column 0.
std::optional<MicroPlace> MicroRecipeValuePlace(int recipe, int value) {
  return PlaceOf("RecipeValue", recipe, value - 1);
}

// Washer w lies on page 17 + w and program p at offset 99 + 2 * (p - 1).
std::optional<MicroPlace> MicroProgramWordPlace(int washer, int program) {
  return PlaceOf("ProgramKiloWord", washer, program);
}

// Example: kilo 1500 with stop set clamps to 1023 and gives 0x07FF; a negative kilo stores 0.
std::uint16_t PackMicroProgramWord(const MicroProgramEntry& entry) {
  auto word = static_cast<std::uint16_t>(std::clamp(entry.kilo, 0, static_cast<int>(kProgramKiloMask)));
  if (entry.stop) word |= kProgramStopBit;
  if (entry.hygiene) word |= kProgramHygieneBit;
  return word;
}

// Bits 12..15 are ignored.
MicroProgramEntry UnpackMicroProgramWord(std::uint16_t word) {
  return {word & kProgramKiloMask, (word & kProgramStopBit) != 0, (word & kProgramHygieneBit) != 0};
}

std::span<const MicroSaveMark> MicroSaveMarks() { return kMicroSaveMarks; }

const MicroSaveMark* FindMicroSaveMark(std::string_view save) {
  for (const auto& row : kMicroSaveMarks)
    if (row.save == save) return &row;
  return nullptr;
}

// Returns false with nothing changed for an unknown save name; otherwise it returns whether the
// project file was written.
bool FinishMicroSave(std::string_view save, const MicroSaveContext& context) {
  const MicroSaveMark* row = FindMicroSaveMark(save);
  if (row == nullptr) return false;
  // The switch is read once, so the reload, change-mask and page-marking decisions in one call all
  // see the same value.
  const bool update = MicroUpdateEnabled.load();
  // ReloadFlag and ChangedRows are set before SaveMicroImage so the project file holds them; pages
  // are marked even when the file save fails.
  if (row->reload == R::Always || (row->reload == R::WithUpdate && update)) Set("ReloadFlag", 1);
  // The program table's change mask tells the card which rows to take; it goes with the
  // page only when the page is sent.
  if (save == "MaskinProgramLagre" && update) {
    // Each edited program page p in 18..42 belongs to washer p - 17, e.g. page 20 sets washer 3's
    // mask to 0x0FFF.
    for (int p : context.editedPages)
      if (p >= 18 && p <= 42) Set("ChangedRows", 0x0FFF, p - 17);
  }
  bool saved = true;
  if (row->savesProjectFile) saved = SaveMicroImage(MicroProjectFilePath()).ok;
  for (int i = 0; i < row->markCount; ++i) {
    const MicroPageMarkRule& rule = row->marks[i];
    QList<int> pages;
    if (!PagesOfRule(rule, context, pages)) continue;
    for (int page : pages) {
      switch (rule.when) {
        case W::Always:
        case W::AlwaysIfEdited: MarkAlways(page); break;
        case W::WithUpdate: MarkMicroPageDirty(page); break;
        // The ZADAV variants act only when System1 is 2 and otherwise mark nothing.
        case W::WithUpdateZadav:
          if (MicroIsZadav()) MarkMicroPageDirty(page);
          break;
        case W::AlwaysZadav:
          if (MicroIsZadav()) MarkAlways(page);
          break;
      }
    }
  }
  return saved;
}

// Moves the single WIPV product and timer kept on page 0 into the per-product fields: the chosen
// product gets the timer and its unit bit, and all the others get timer 0.
MicroUpgradeResult PageUpdate1() {
  MicroUpgradeResult result;
  if (!StepKey(1)) return result;
  result.ran = true;
  const int product = static_cast<int>(Value("OldWIPVProduct"));
  const auto timer = Value("OldWIPVTimer");
  ClearMask("WIPVUnit");
  for (int p = 1; p <= 14; ++p) Set("WIPVTimer", p == product ? timer : 0, p);
  // A product outside 1..14 leaves every timer at 0 and no unit bit set.
  if (product >= 1 && product <= 14) Set("WIPVUnit", 1, product);
  // The listed pages are only marked while the update switch is on; entries that are not numbers
  // or fall outside the page range are skipped.
  const QStringList pages = ReadVarFil(kZovMicro, QStringLiteral("Pages1"), QString()).split(QLatin1Char(';'));
  if (MicroUpdateEnabled.load()) {
    for (const QString& field : pages) {
      bool ok = false;
      const int page = field.trimmed().toInt(&ok);
      if (!ok || page < 0 || page >= TFlash::kPageCount) continue;
      result.events << QStringLiteral("Update flash page :") + QString::number(page);
      MarkMicroPageDirty(page);
    }
  }
  // The key and the page list are cleared whatever the switch said, so the listed pages are not
  // offered again.
  SetStepKey(1, false);
  WriteVarFil(kZovMicro, QStringLiteral("Pages1"), QString());
  result.productGridChanged = true;
  return result;
}

MicroUpgradeResult PageUpdate2() {
  MicroUpgradeResult result;
  if (StepKey(2)) return result;
  result.ran = true;
  // Zeroes both counter set-up bytes of washers 1..25; no page is marked by this step.
  ClearRange("Counter34Setup", 1, 25);
  ClearRange("Counter12Setup", 1, 25);
  SetStepKey(2, true);
  return result;
}

MicroUpgradeResult PageUpdate3() {
  MicroUpgradeResult result;
  if (StepKey(3)) return result;
  result.ran = true;
  ClearMask("PumpAndWaterflush");
  ClearMask("HighViscosity");
  // The spare ranges start at index 0, so the first byte of each spare block is cleared too.
  ClearRange("ProductSpare340", 0, 11);
  ClearRange("ProductSpare378", 0, 13);
  ClearRange("ProductSpare506", 0, 5);
  ClearRange("Viscosity", 1, 14);
  Set("PumpLogg", 0);
  SetStepKey(3, true);
  result.productGridChanged = true;
  return result;
}

MicroUpgradeResult PageUpdate4() {
  MicroUpgradeResult result;
  if (StepKey(4)) return result;
  result.ran = true;
  // Caps PreWaterPulses at 5 only on hardware version above 1: 8 becomes 5, and 3 stays 3.
  if (Value("HardwareVersion") > 1 && Value("PreWaterPulses") > 5) Set("PreWaterPulses", 5);
  SetStepKey(4, true);
  result.controlsChanged = true;
  return result;
}

MicroUpgradeResult PageUpdate5() {
  MicroUpgradeResult result;
  if (StepKey(5)) return result;
  result.ran = true;
  const auto flush = Value("PumpWaterTid");
  // Copies the page-0 flush time into every product's PumpFlushTimer, then lists page 2 where
  // those timers live.
  for (int p = 1; p <= 14; ++p) Set("PumpFlushTimer", flush, p);
  Set("InverterSignal", 0);
  MarkAndList(2);
  SetStepKey(5, true);
  result.productGridChanged = true;
  result.controlsChanged = true;
  return result;
}

MicroUpgradeResult PageUpdate6() {
  MicroUpgradeResult result;
  if (StepKey(6)) return result;
  result.ran = true;
  // ZADAV systems get 80 and others 40.
  Set("WaterPulsSec1", MicroIsZadav() ? 80 : 40);
  Set("WaterPulsTmeout", 40);
  Set("PumpLogg", 1);
  FinishOnPage0(6);
  result.controlsChanged = true;
  return result;
}

MicroUpgradeResult PageUpdate7() {
  MicroUpgradeResult result;
  if (StepKey(7)) return result;
  result.ran = true;
  Set("Reserved25", 0);
  Set("HygieneProduktNr", 0);
  Set("HygineTemp", 0);
  Set("Showadvancedsetup1", 1);
  ClearMask("OptionBits");
  Set("HygineTime", 0);
  Set("VeryLowSpeedVolume", 25);
  Set("VeryLowSpeedVOut", 22);
  Set("VeryLowPumpcapacity", 329);
  Set("VeryLowSpeedValveReductionTimer", 15);
  FinishOnPage0(7);
  QString heading;
  // Builds "100;200;…;1200;" with a trailing semicolon, twelve entries in steps of 100.
  for (int k = 1; k <= 12; ++k) heading += QString::number(100 * k) + QLatin1Char(';');
  WriteIni(QStringLiteral("Json"), QStringLiteral("Program"), QStringLiteral("MachineDayKiloHeading"), heading);
  result.controlsChanged = true;
  return result;
}

MicroUpgradeResult PageUpdate8() {
  MicroUpgradeResult result;
  if (StepKey(8)) return result;
  result.ran = true;
  // Sets all 30 MaxRunTime entries to 0xFFFF, the largest value their 16 bits hold.
  for (int o = 1; o <= 30; ++o) Set("MaxRunTime", 0xFFFF, o);
  SetStepKey(8, true);
  MarkAndList(50);
  result.controlsChanged = true;
  return result;
}

MicroUpgradeResult PageUpdate9() {
  MicroUpgradeResult result;
  if (StepKey(9)) return result;
  result.ran = true;
  Set("PumpInPosSpeed", 255);
  // DeCompressTim is zeroed only when it is above 1 on hardware version above 1.
  if (Value("HardwareVersion") > 1 && Value("DeCompressTim") > 1) Set("DeCompressTim", 0);
  FinishOnPage0(9);
  result.controlsChanged = true;
  return result;
}

// Only lists the pages; the dirty flags are left as they are. Without a FlashUpdate object it does
// nothing.
void ListEveryMicroPage() {
  if (FlashUpdate == nullptr) return;
  for (int page = 0; page < TFlash::kPageCount; ++page) FlashUpdate->AddPage(page);
}
