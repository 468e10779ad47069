/*
 * Runs one group unit thread of a washer. Each cycle it reads an MCU input word twice, a while
 * apart, and acts only when both reads agree: it doses every entry whose 5-bit value appears, then
 * decodes the same field as program end or program transfer. The constructor and LoadGroupTable
 * build the entries from the MachineIO rows whose field 18 holds this group unit. Execute calls
 * EvaluateEntries, which opens an entry's valve and calls DoseEntry, then CloseDosedValves, which
 * shuts each valve after the close time. An entry is dosed under the lock of its group unit
 * number, which every washer's thread of that number shares.
 */
#include "washer/maskin_gr.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>

#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"
#include "core/text_tables.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "shell/neighbour_services.h"
#include "supervision/supervision_state.h"
#include "washer/dosing_lookups.h"
#include "washer/washer_keys.h"

// Index 0 stays unused so a group unit number indexes the array directly.
std::array<GroupUnitLock, kGroupUnitLockCount + 1> GroupUnitLocks;

namespace {

// How often a thread waiting for a group unit asks whether it was stopped.
constexpr auto kGroupUnitStopPoll = std::chrono::milliseconds(20);

}  // namespace

// The lock is the flag held_; state_ only guards the flag, and the wait gives state_ up while
// another thread holds the group unit.
bool GroupUnitLock::LockUnless(const std::function<bool()>& stopped) {
  std::unique_lock<std::mutex> guard(state_);
  // A free lock is taken before `stopped` is asked, so even a stopped thread takes a free lock;
  // wait_for returns on timeout as well as on notify, so every wake-up checks the flag again.
  for (;;) {
    if (!held_) {
      held_ = true;
      return true;
    }
    // An empty `stopped` never ends the wait, which is how lock() waits without limit.
    if (stopped && stopped()) return false;
    released_.wait_for(guard, kGroupUnitStopPoll);
  }
}

// Together with try_lock and unlock this makes the type usable by the standard lock holders.
void GroupUnitLock::lock() { LockUnless({}); }

bool GroupUnitLock::try_lock() {
  std::lock_guard<std::mutex> guard(state_);
  if (held_) return false;
  held_ = true;
  return true;
}

// The flag is cleared under state_ and the notify comes after the guard is gone, waking one
// waiter; any other waiter sees the flag at its next 20 ms poll.
void GroupUnitLock::unlock() {
  {
    std::lock_guard<std::mutex> guard(state_);
    held_ = false;
  }
  released_.notify_one();
}

// A number of 0 or above 40 reports success without locking anything, so such a group unit doses
// without exclusion.
bool AcquireGroupUnitLock(int n, const std::function<bool()>& stopped) {
  if (n < 1 || n > kGroupUnitLockCount) return true;
  return GroupUnitLocks[static_cast<std::size_t>(n)].LockUnless(stopped);
}

void ReleaseGroupUnitLock(int n) {
  if (n >= 1 && n <= kGroupUnitLockCount) GroupUnitLocks[static_cast<std::size_t>(n)].unlock();
}

namespace {

// The input word is read twice, this far apart, and counts only when both reads agree.
constexpr std::int64_t kGroupFirstReadMs = 1000;
// One cycle is a 1000 ms pause, a read, a 1500 ms pause and a second read: about 2.5 s plus the
// reads.
constexpr std::int64_t kGroupSecondReadMs = 1500;

// Five bits, mask 31: values 1..10 name entries, 16 is the program end, and 17 and up transfer
// program c & 15.
constexpr int kGroupFieldBits = 5;
constexpr std::uint32_t kGroupFieldMask = 31;
constexpr int kGroupProgramEnd = 16;
constexpr int kGroupFirstTransfer = 17;

// Message numbers for the text and colour tables; kGroupResetEvent also picks the colour of plain
// log lines.
constexpr int kGroupResetEvent = 16;
constexpr int kGroupTransferEvent = 17;
constexpr int kGroupCalculationEvent = 19;
constexpr int kGroupChartError = 4;
constexpr int kGroupWeightError = 6;
constexpr int kGroupCapacityError = 7;
constexpr int kGroupGreen = 0x8000;
constexpr int kGroupRed = 255;

// Status text numbers; the emergency line shows 30 seconds as its dosing time.
constexpr int kGroupDosingText = 73;
constexpr int kGroupEmergencyText = 11;
constexpr int kGroupEmergencySeconds = 30;

// Stored weights below 0.025 are reported and taken as 1; capacities below 10 are reported and
// taken as 1400.
constexpr double kGroupLowestWeight = 0.025;
constexpr int kGroupLowestCapacity = 10;
constexpr int kGroupStandInCapacity = 1400;
// A valve close time above this is taken as the short one.
constexpr int kGroupLongestValveClose = 10;
constexpr int kGroupShortValveClose = 2;

// Field 21 of a MachineIO row holds the timeout count that DoseEntry writes back.
constexpr int kTimeoutCountField = 21;

QString GroupNumber(long long n) { return QString::number(n); }

}  // namespace

// The base class gets its MCU line from [Program] "MCUCom" and the washer's section.
TMaskinGr::TMaskinGr(int washer, int groupUnit, bool eventsFlag, QObject* parent)
    : TBatteri(ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("MCUCom"),
                             WasherKeyDefaultInt(QStringLiteral("MCUCom"), WasherKeySection::Program)),
               WasherSection(washer), parent),
      Washer(washer),
      GroupUnit(groupUnit),
      EventsFlag(eventsFlag),
      Section(WasherSection(washer)) {
  const IniSectionValues x = IniSectionValues::VarFil(Section);
  auto number = [&x](const char* key) {
    const QString k = QLatin1String(key);
    return x.Int(k, WasherKeyDefaultInt(k));
  };
  valveCloseTime_ = number("ValveCloseTimer");
  // A close time above 10 falls back to 2: 15 becomes 2, while 10 stays 10.
  if (valveCloseTime_ > kGroupLongestValveClose) valveCloseTime_ = kGroupShortValveClose;
  readNewKilo_ = number("ReadNewKilo") != 0;
  customerInUse_ =
      CustomerInUse && x.Bool(QStringLiteral("CustomerInUse"), WasherKeyDefaultBool(QStringLiteral("CustomerInUse")));
  // Must come after valveCloseTime_ is set, because every entry copies it.
  LoadGroupTable();

  // The main thread builds the thread, so the frame is read here directly.
  int classification = -1, dosingGroup = -1;
  // A direct frame read is possible only because the constructor runs in the main thread; the
  // classification serves as the program number.
  Screen.ReadWasherOperatorValues(Washer, kilo_, classification, dosingGroup, customer_);
  // Doses start from the frame's kilo until a program transfer sets doseKilo_.
  doseKilo_ = kilo_;
  program_ = classification;
  // A thread started again in the middle of a program goes on with that program.
  if (program_ >= 1) dosingProgram_ = ReadWasherProgramRow(Washer, program_).recipe;
}

// ---------------------------------------------------------------------------- entry table

void TMaskinGr::LoadGroupTable() {
  const IniSectionValues x = IniSectionValues::VarFil(Section);
  interface_ = x.Int(QStringLiteral("MCUInterFaceNr"), WasherKeyDefaultInt(QStringLiteral("MCUInterFaceNr")));
  position_ = x.Int(QStringLiteral("MCUInterFacePosNr"), WasherKeyDefaultInt(QStringLiteral("MCUInterFacePosNr")));
  // The "ColWidths" fields decide which rows are visible: row r counts only when field r+2 is
  // above 0.
  const QString widths =
      ReadIni(MachineDosingIniName(Washer), QStringLiteral("Heading"), QStringLiteral("ColWidths"), QString());
  // A reload starts from an empty table; the armed and dosed flags keep their values.
  for (Entry& entry : entries_) {
    entry.matchValue = 0;
    entry.columnCount = 0;
  }
  // The five bits must lie inside the input word; else no value can ask for an entry.
  const bool fieldFits = position_ >= 1 && position_ <= 32 - kGroupFieldBits + 1;
  const IniSectionValues io(QStringLiteral("MachineIO"), Section);
  // Rows are read by number from 1; the first empty or missing row ends the scan and hides every
  // later row.
  for (int r = 1;; ++r) {
    const QString row = io.Text(QString::number(r), QString());
    if (row.isEmpty()) break;
    if (GetFieldInt(widths, r + 2) <= 0 || GetFieldInt(row, 18) != GroupUnit) continue;
    const int e = GetFieldInt(row, 10);
    const QString prefix = QStringLiteral("Group unit ") + GroupNumber(GroupUnit) + QStringLiteral(": MachineIO row ") +
                           GroupNumber(r) + QStringLiteral(" not loaded (");
    // Entry numbers outside 1..10 are reported and skipped.
    if (e < 1 || e > kGroupUnitEntryCount) {
      WriteGroupEvent(false, 0, kGroupRed,
                      prefix + QStringLiteral("field 10 is ") + GroupNumber(e) + QStringLiteral(", not 1..10)"));
      continue;
    }
    Entry& entry = entries_[static_cast<std::size_t>(e)];
    // An eleventh column for one entry is reported and dropped; the first ten keep table order.
    if (entry.columnCount >= kGroupUnitEntryColumns) {
      WriteGroupEvent(false, 0, kGroupRed,
                      prefix + QStringLiteral("entry ") + GroupNumber(e) + QStringLiteral(" has 10 columns)"));
      continue;
    }
    // When the field does not fit, rows are still checked and reported, but no entry gets a match
    // value, so EvaluateEntries skips every entry.
    if (!fieldFits) continue;
    if (entry.matchValue == 0) {
      // Example: entry 3 at position 5 gives matchValue 3<<4 = 48 and mask 31<<4 = 496, so bits
      // 5..9 of the word must read 3.
      entry.matchValue = static_cast<std::uint32_t>(e) << (position_ - 1);
      entry.mask = kGroupFieldMask << (position_ - 1);
    }
    entry.number = e;
    entry.columns[static_cast<std::size_t>(entry.columnCount++)] = r;
    entry.valveCloseTime = valveCloseTime_;
  }
}

// ---------------------------------------------------------------------------- look-ups

QString TMaskinGr::RecipeName(int dosingProgram) const { return ReadProgramName(Washer, dosingProgram); }

// Reads the product of a single column through a one-element list and takes the first result.
int TMaskinGr::ProductNumber(int e, int i) const {
  // Entry c of "Products" belongs to dosing column c, as every other reader takes it.
  return ReadRecipeProducts(Washer, {ColumnRow(e, i)}).front();
}

QString TMaskinGr::ProductName(int e, int i) const { return ReadProductName(ProductNumber(e, i)); }

// Example: a stored weight of 0.01 is reported and 1.0 is returned, so the dose comes out as kilo
// × amount.
double TMaskinGr::ProductWeight(int e, int i) {
  const double weight = ReadStoredProductWeight(ProductNumber(e, i));
  if (weight >= kGroupLowestWeight) return weight;
  WriteGroupEvent(true, kGroupWeightError, kGroupRed,
                  QStringLiteral(" [(") + GroupNumber(ColumnRow(e, i)) + QStringLiteral(") (") +
                      FormatFixed(weight, 0, 2) + QStringLiteral(") (0,05)])"));
  return 1.0;
}

// A column without an amount in the running dosing program counts as 0, which both EntryHasDosing
// and DoseEntry treat as nothing to dose.
double TMaskinGr::ColumnAmount(int e, int i) const {
  const RecipeAmounts amounts = ReadRecipeAmounts(Washer, dosingProgram_, {ColumnRow(e, i)});
  return amounts.any ? amounts.amounts.front() : 0.0;
}

WasherIORow TMaskinGr::ReadColumnRow(int e, int i) const { return ReadWasherIORow(Washer, ColumnRow(e, i)); }

// ---------------------------------------------------------------------------- event lines

int TMaskinGr::LogColour() const { return ReadMsgColour(QStringLiteral("Events"), kGroupResetEvent, kGroupGreen); }

// The text comes from the message table by error flag and number; the colour comes from "Errors"
// or "Events", falling back to defaultColour.
void TMaskinGr::WriteGroupEvent(bool isError, int number, int defaultColour, const QString& detail) {
  const QString text = QString::fromLatin1(MessageTableText(isError, number));
  const int colour =
      ReadMsgColour(isError ? QStringLiteral("Errors") : QStringLiteral("Events"), number, defaultColour);
  WriteEventLine(isError, Washer, colour, number, text, detail);
}

// Log lines carry number 0 and no table text.
void TMaskinGr::WriteLogLine(const QString& detail) {
  WriteEventLine(false, Washer, LogColour(), 0, QString(), detail);
}

// ---------------------------------------------------------------------------- dosing

void TMaskinGr::SwitchGroupValve(int e, bool on) {
  const Entry& entry = entries_[static_cast<std::size_t>(e)];
  if (entry.columnCount < 1) return;
  // Opening uses the first column's row and closing uses the last; for an entry of one column both
  // are the same row.
  const int column = entry.columns[static_cast<std::size_t>(on ? 0 : entry.columnCount - 1)];
  const WasherIORow row = ReadWasherIORow(Washer, column);
  // A column without a valve output has nothing to switch; output 0 is no output.
  if (row.dosingValve > 0) {
    bool ok = false;
    SettUtgang(row.dosingValveMcu, row.dosingValve, on ? 1 : 0, ok);
  }
  // The log line is written even when the row has no valve output.
  WriteLogLine(QStringLiteral("ventil:") + BoolToText(on) + QStringLiteral("  Pos:") + GroupNumber(column));
}

bool TMaskinGr::EntryHasDosing(int e) {
  const Entry& entry = entries_[static_cast<std::size_t>(e)];
  double sum = 0;
  // Every column is read and logged, with the running sum, even after the sum has turned positive.
  for (int i = 1; i <= entry.columnCount; ++i) {
    sum += ColumnAmount(e, i);
    WriteLogLine(QStringLiteral("Kol:") + GroupNumber(ColumnRow(e, i) + 1) + QStringLiteral(" Gram:") +
                 FormatFixed(sum, 0, 2));
  }
  return sum > 0;
}

TMaskinGr::Dose TMaskinGr::CalcDosing(int e, int i, double amount, const WasherIORow& row) {
  Dose d;
  d.amount = amount;
  d.weight = ProductWeight(e, i);
  // Example: 20 kg × 5 per kg / weight 1.25 = 80.
  d.grams = doseKilo_ * amount / d.weight;
  d.capacity = row.capacity[0];
  if (d.capacity < kGroupLowestCapacity) {
    WriteGroupEvent(true, kGroupCapacityError, kGroupRed,
                    QStringLiteral("  [(") + GroupNumber(i) + QStringLiteral(") (") + GroupNumber(d.capacity) +
                        QStringLiteral(")]"));
    d.capacity = kGroupStandInCapacity;
  }
  // capacity / 600 is the volume per tenth of a second: 80 at 1200 per minute gives 80 / 2 = 40
  // tenths.
  double runTime = d.grams / (d.capacity / 600.0);
  // A run shorter than one tenth is raised to 1 and reported as a calculation event.
  if (runTime < 1) {
    runTime = 1;
    WriteGroupEvent(false, kGroupCalculationEvent, kGroupRed,
                    QStringLiteral(" [(") + GroupNumber(i) + QStringLiteral(")(") + GroupNumber(d.capacity) +
                        QStringLiteral(")(") + FormatFixed(d.grams, 0, 2) + QStringLiteral(")(") +
                        FormatFixed(d.weight, 0, 2) + QStringLiteral(")(") + GroupNumber(doseKilo_) +
                        QStringLiteral(")]"));
  }
  d.runTime = CardTenths(runTime);
  const double seconds = d.runTime * 0.1;
  const int column = ColumnRow(e, i);
  int chartError = 0;
  const int pulses = ChartPulsesForVolume(Section, column, chartError, seconds);
  // The pulse count is clamped to 0..65535 to fit the 16-bit field.
  d.expectedPulses = static_cast<std::uint16_t>(std::clamp(pulses, 0, 65535));
  // Without a chart the pulse count would be made up and the run recorded as complete
  // after a few pulses: a counted column without one is reported and not dosed.
  d.chartMissing = CountedPumpMode(row.flowType) && !ChartGivesPulses(Section, column, seconds);
  if (chartError > 0 || d.chartMissing)
    WriteGroupEvent(true, kGroupChartError, kGroupRed,
                    QStringLiteral("[(") + GroupNumber(i) + QStringLiteral(") ( ") +
                        GroupNumber(d.chartMissing ? 0 : chartError) + QStringLiteral(") (") +
                        FormatFixed(seconds, 0, 0) + QStringLiteral(")]"));
  return d;
}

void TMaskinGr::WaitEmergencyStop() {
  if (!EmergencyStopActive) return;
  Screen.ShowWasherDosingTime(Washer, kGroupEmergencySeconds, TranslatedStatusText(kGroupEmergencyText));
  // The wait also ends when Pause returns false.
  while (EmergencyStopActive && Pause(1000)) {
  }
}

void TMaskinGr::DoseEntry(int e) {
  Entry& entry = entries_[static_cast<std::size_t>(e)];
  WriteLogLine(QStringLiteral("Gruppe:") + GroupNumber(entry.number) + QStringLiteral(" Doserer"));
  {
    // The lock covers every column of the entry; the wait for it gives up when the thread is
    // stopped.
    const GroupUnitLockHold hold(GroupUnit, [this] { return IsTerminated(); });
    // Stopped while another washer held the unit: nothing was dosed.
    if (!hold.Held()) return;
    // The entry is disarmed only once the lock is held, so an entry whose wait was cut short stays
    // armed.
    entry.armed = false;
    for (int i = 1; i <= entry.columnCount && !IsTerminated(); ++i) {
      const double amount = ColumnAmount(e, i);
      if (amount <= 0) continue;
      const WasherIORow row = ReadColumnRow(e, i);
      const Dose dose = CalcDosing(e, i, amount, row);
      if (dose.chartMissing) continue;
      const int column = ColumnRow(e, i);
      const int product = ProductNumber(e, i);
      const QString productName = ReadProductName(product);
      // The frame shows the run time rounded to whole seconds, so 47 tenths shows as 5.
      Screen.ShowWasherDosingTime(Washer, static_cast<int>(std::nearbyint(dose.runTime * 0.1)),
                                  TranslatedStatusText(kGroupDosingText) + QLatin1Char(':') + productName);
      // The emergency check comes right before the pump starts; a stop during it skips the rest of
      // the entry.
      WaitEmergencyStop();
      if (IsTerminated()) break;
      bool ok = false;
      // The auxiliary output is on only around the pump run.
      if (row.auxiliaryOutput > 0) SettUtgang(row.mcu, row.auxiliaryOutput, 1, ok);
      int timeoutCount = row.timeoutCount;
      int missing = 0, delivered = 0;
      std::uint8_t result = 255;
      // The product counter is used when the row has one; otherwise the water counter is used.
      RunPumpDosing(Washer, row.mcu, i, entry.number, row.pumpOutput, row.waterValve, column,
                    row.productCounter > 0 ? row.productCounter : row.waterCounter,
                    static_cast<std::uint8_t>(row.flowType), row.efficiencyLimit, 0, 0, dose.expectedPulses, 0,
                    dose.runTime, productName, timeoutCount, row.timeLimitPercent, missing, delivered, result, true,
                    false, product, GroupUnit, row.minimumPulsePercent);
      if (row.auxiliaryOutput > 0) SettUtgang(row.mcu, row.auxiliaryOutput, 0, ok);
      // The timeout count is written back only when the pump run changed it.
      if (timeoutCount != row.timeoutCount)
        WriteIniRowField(QStringLiteral("MachineIO"), Section, QString::number(column), QString::number(timeoutCount),
                         kTimeoutCountField);
    }
  }
  // This line is reached only when the lock was held.
  WriteLogLine(QStringLiteral("Gruppe:") + GroupNumber(entry.number) + QStringLiteral(" Ferdig"));
}

// ---------------------------------------------------------------------------- the loop

void TMaskinGr::EvaluateEntries(std::uint32_t word) {
  for (int e = 1; e <= kGroupUnitEntryCount; ++e) {
    Entry& entry = entries_[static_cast<std::size_t>(e)];
    if (entry.matchValue == 0) continue;
    // An absent value, or a value with nothing to dose, rearms the entry. A value held for many
    // cycles therefore doses once; it must disappear and come back to dose again.
    if ((word & entry.mask) != entry.matchValue || !EntryHasDosing(e)) {
      entry.armed = true;
      continue;
    }
    if (!entry.armed) continue;
    // A negative kilo means "ReadNewKilo" found no usable kilo on the frame.
    if (doseKilo_ < 0) {
      // Nothing to calculate a dose with: said once for this appearance of the value.
      entry.armed = false;
      WriteLogLine(QStringLiteral("Gruppe:") + GroupNumber(entry.number) + QStringLiteral(" No kilo, not dosed"));
      continue;
    }
    // The entry is marked before dosing, so CloseDosedValves shuts its valve even when dosing is
    // stopped or throws.
    entry.dosed = true;
    // The valve opens before DoseEntry waits for the group unit's lock.
    SwitchGroupValve(e, true);
    DoseEntry(e);
  }
}

// Close times add up: three dosed entries with 2 s each take 6 s.
void TMaskinGr::CloseDosedValves() {
  for (int e = 1; e <= kGroupUnitEntryCount; ++e) {
    Entry& entry = entries_[static_cast<std::size_t>(e)];
    if (!entry.dosed) continue;
    // Closed also when a stop request cut the wait short.
    Pause(std::int64_t{entry.valveCloseTime} * 1000);
    SwitchGroupValve(e, false);
    entry.dosed = false;
  }
}

void TMaskinGr::TransferProgram(int c) {
  // Example: 17 becomes program 1 and 31 becomes program 15.
  program_ = c & 15;
  int frameKilo = -1, classification = -1, dosingGroup = -1, customer = -1;
  // The frame is read again at each transfer for its customer and kilo.
  Screen.ReadWasherOperatorValues(Washer, frameKilo, classification, dosingGroup, customer);
  customer_ = customer;
  const WasherProgramRow row = ReadWasherProgramRow(Washer, program_);
  dosingProgram_ = row.recipe;
  if (!readNewKilo_) {
    kilo_ = row.Kilo();
    doseKilo_ = kilo_;
  } else {
    // The operator types the kilo: it stays on the frame, and the doses take it.
    kilo_ = -1;
    doseKilo_ = frameKilo;
  }
  QString customerText;
  if (customerInUse_) {
    const QString number = QString::number(customer_);
    // The customer's name is the first field of its "Kunder" line, with the number itself as the
    // fallback.
    customerText = QStringLiteral(" (") +
                   FirstField(ReadIni(QStringLiteral("Customerdata"), QStringLiteral("Kunder"), number, number)) +
                   QLatin1Char(')');
  }
  // startText_ is kept for the program end event.
  startText_ = QLatin1Char(' ') + RecipeName(dosingProgram_) + QStringLiteral(". [(") + GroupNumber(program_) +
               QStringLiteral(") (") + GroupNumber(dosingProgram_) + QStringLiteral(") (");
  // The transfer event is written only by the events thread and only after an end was seen.
  // programEndSeen_ starts true, so the first transfer after start writes it, while a value held
  // over many cycles writes it once.
  if (programEndSeen_ && EventsFlag)
    WriteGroupEvent(false, kGroupTransferEvent, kGroupGreen,
                    startText_ + GroupNumber(kilo_) + QLatin1Char(')') + customerText + QLatin1Char(']'));
  // In "ReadNewKilo" mode the frame is sent -1 as the kilo.
  Screen.ShowWasherState(Washer, kilo_, program_, 0, customer_, 0, QString(), QString());
  programEndSeen_ = false;
}

void TMaskinGr::DecodeProgramField(int c) {
  // Values 0..15, entry numbers included, carry no program signal.
  if (c < kGroupProgramEnd) return;
  if (c == kGroupProgramEnd) {
    if (!programEndSeen_ && EventsFlag) {
      // The cycle count is read only for a washer in 1..kMaxWashers; any other washer reports 0.
      const int cycles = Washer >= 1 && Washer <= kMaxWashers ? WasherCycles[Washer].load() : 0;
      WriteGroupEvent(false, kGroupResetEvent, kGroupGreen,
                      startText_ + QStringLiteral(" [(") + GroupNumber(cycles) + QStringLiteral(") (") +
                          GroupNumber(GroupUnit) + QStringLiteral(")]"));
    }
    programEndSeen_ = true;
    return;
  }
  if (c >= kGroupFirstTransfer) TransferProgram(c);
}

void TMaskinGr::Execute() {
  // Every entry starts armed, so a value already present at start doses in the first cycle.
  for (Entry& entry : entries_) entry.armed = true;
  while (!IsTerminated()) {
    // A false Pause means the thread was stopped and ends the loop.
    if (!Pause(kGroupFirstReadMs)) break;
    std::uint32_t first = 0, second = 0;
    bool firstOk = false, secondOk = false;
    LesInnganger(interface_, 0, first, firstOk);
    if (!Pause(kGroupSecondReadMs)) break;
    // The second read is made only when the first succeeded.
    if (firstOk) LesInnganger(interface_, 0, second, secondOk);
    if (firstOk && secondOk && first == second) {
      // Any exception still closes the opened valves before it is thrown on.
      try {
        EvaluateEntries(first);
      } catch (...) {
        // An open valve must not outlive the thread.
        CloseDosedValves();
        throw;
      }
      CloseDosedValves();
    }
    // A failed read gives no program field: nothing is decoded from an old word.
    if (firstOk) DecodeProgramField(static_cast<int>(ExtractBits(first, position_, kGroupFieldBits)));
  }
}
