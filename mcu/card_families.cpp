/*
 * Implements the address and argument checks, the family locks and the MCU3/MCU4 pacing declared
 * in the header. Every check writes its verdict into ok and returns that same value through
 * Result. The family Begin/End pairs wrap BeginMcuTransaction and EndMcuTransaction in the
 * family's lock. For MCU3/MCU4 the lock is taken first, the call then waits until Mcu3SendDelay
 * seconds after that address's last exchange ended, and the End call records the end tick before
 * it releases the lock. Each Begin must therefore be matched by the End of the same family and
 * address. InitMcuCom reads both second settings and resets the per-address tables.
 */
#include "mcu/card_families.h"

#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/text_logs.h"
#include "mcu/input_cache.h"
#include "mcu/load_statistics.h"
#include "mcu/mcu_exchange.h"
#include "mcu/mcu_frame.h"
#include "mcu/serial_line.h"
#include "platform/clock.h"

#include <algorithm>
#include <array>
#include <limits>

zov::CountedMutex Mcu2AddressLocks[kMaxMcuAddress + 1];
// Indexed by the address itself. CheckMcu34Address admits only 33..39 and CheckMvAddress only
// 40..80, so the lower slots serve no address that passes the checks.
std::mutex Mcu34AddressLocks[kLastMcu34Address + 1];
std::mutex MvAddressLocks[kLastMvAddress + 1];
std::mutex Mcu5Lock;

std::atomic<std::int32_t> McuFirmwareDate[kMaxMcuAddress + 1];
std::atomic<int> McuSec{1};
std::atomic<int> Mcu3SendDelay{1};

namespace {

// Also run once during static initialisation through the flag below, so every date reads as unread
// before any command. The header treats an unread date as the newest firmware.
void ForgetFirmwareDates() {
  for (auto& date : McuFirmwareDate) date = kFirmwareDateUnread;
}

// Before any command can run, whether or not the layer was started.
[[maybe_unused]] const bool gFirmwareDatesForgotten = (ForgetFirmwareDates(), true);

// Tick of the end of the last exchange per MCU3/MCU4 address, read and written only
// under the address's lock. Never: the first request goes out at once.
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::min();
// Filled with kNever rather than left zero, because zero would read as an exchange at tick 0.
std::array<std::int64_t, kLastMcu34Address + 1> gMcu34LastExchange = [] {
  std::array<std::int64_t, kLastMcu34Address + 1> never;
  never.fill(kNever);
  return never;
}();

// 100 waits of at most 100 ms cap WaitUntilTime at about 10 s. With MCU3SendDelay=30 a paced
// request therefore waits about 10 s, not 30.
constexpr int kMaxPacingWaits = 100;
constexpr int kPacingStepMs = 100;

// Seconds of up to a minute, as the settings were always meant. A value outside is
// limited and leaves a line, so a site can see why its setting does not hold.
int SettingSeconds(const char* key, int defaultValue) {
  const int stored = ReadVarFilInt(QStringLiteral("Program"), QString::fromLatin1(key), defaultValue);
  // For example, MCUSec=90 becomes 59 and -1 becomes 0, and each logs a runtime error line.
  const int seconds = std::clamp(stored, 0, 59);
  if (seconds != stored)
    AppendRuntimeErrorLine(QStringLiteral("MCUCom"), QStringLiteral("[Program] %1=%2 is outside 0..59 seconds; %3 is used")
                                                         .arg(QLatin1String(key))
                                                         .arg(stored)
                                                         .arg(seconds));
  return seconds;
}

// A port must be a valid COM number and currently open before any family check can pass.
bool LineUsable(int port) { return IsComPortNumber(port) && ComLineOpen(port); }

// The number checks count an address above the MCU cards as an MCU2 card.
bool CountsAsMcu2(int address) { return address > NumberOfMCU1.load(); }

// Lets every check set ok and return the same value in one expression.
bool Result(bool& ok, bool value) {
  ok = value;
  return value;
}


}  // namespace

// Accepts 0..NumberOfMCU1 and 17..16+NumberOfMCU2. For example, with 4 MCU and 3 MCU2 cards that
// is 0..4 and 17..19. Because && short-circuits, the range and the <= kMaxMcuAddress tests run
// before McuActive[address] is indexed, so a negative or too-high address never reaches the array.
bool CheckMcuAddress(int port, int address, bool& ok) {
  const bool mcu = address >= 0 && address <= NumberOfMCU1.load();
  const bool mcu2 = address >= kFirstMcu2Address && address <= kFirstMcu2Address - 1 + NumberOfMCU2.load();
  return Result(ok, LineUsable(port) && (mcu || mcu2) && address <= kMaxMcuAddress && McuActive[address].load());
}

bool CheckMcu34Address(int port, int address, bool& ok) {
  return Result(ok, LineUsable(port) && address >= kFirstMcu34Address && address <= kLastMcu34Address);
}

bool CheckMvAddress(int port, int address, bool& ok) {
  return Result(ok, LineUsable(port) && address >= kFirstMvAddress && address <= kLastMvAddress);
}

bool CheckMcu5Address(int port, int address, bool& ok) {
  return Result(ok, LineUsable(port) && (address == 0 || address == 1));
}

// An enum value outside the four families falls through and fails.
bool CheckFamilyAddress(McuFamily family, int port, int address, bool& ok) {
  switch (family) {
    case McuFamily::Mcu: return CheckMcuAddress(port, address, ok);
    case McuFamily::Mcu34: return CheckMcu34Address(port, address, ok);
    case McuFamily::Mv: return CheckMvAddress(port, address, ok);
    case McuFamily::Mcu5: return CheckMcu5Address(port, address, ok);
  }
  return Result(ok, false);
}

// CountsAsMcu2 compares only with NumberOfMCU1, so with 4 MCU cards an address 5 already gets the
// 32-input limit, even though CheckMcuAddress would reject it.
bool CheckInputNumber(int address, int input, bool& ok) {
  return Result(ok, input >= 1 && input <= (CountsAsMcu2(address) ? 32 : 16));
}

// MCU2 cards allow outputs 1..12, and the others allow 1..25.
bool CheckOutputNumber(int address, int output, bool& ok) {
  return Result(ok, output >= 1 && output <= (CountsAsMcu2(address) ? 12 : 25));
}

bool CheckAnalogChannel(int channel, bool& ok) { return Result(ok, channel >= 1 && channel <= 8); }

// Pumps are 1..7, MCU2 counters are 5..10 and other counters are 1..10. timerMode then also needs
// a real MCU2 address (17 and up) and number 5 or 6. For example, address 18, number 5, counter,
// timerMode gives true, while address 4, number 5 gives false.
bool CheckPumpCounterNumber(int address, int number, bool pump, bool& ok, bool timerMode) {
  bool valid;
  if (pump)
    valid = number >= 1 && number <= 7;
  else if (CountsAsMcu2(address))
    valid = number >= 5 && number <= 10;
  else
    valid = number >= 1 && number <= 10;
  if (valid && timerMode) valid = address >= kFirstMcu2Address && (number == 5 || number == 6);
  return Result(ok, valid);
}

// The remaining time is measured again on each pass, so an early wake-up just sleeps once more. A
// tick already passed returns at once.
void WaitUntilTime(std::int64_t tick) {
  for (int i = 0; i < kMaxPacingWaits; ++i) {
    const std::int64_t left = tick - zov::TickMs();
    if (left <= 0) return;
    zov::SleepMs(std::min<std::int64_t>(left, kPacingStepMs));
  }
}

void BeginMcu34Transaction(const QString& tag, int port, int address) {
  // The lock is taken before gMcu34LastExchange is read, and it is held through the pacing wait.
  // Other requests to the same address queue behind it. For example, last=10000 and delay 1 waits
  // until tick 11000.
  Mcu34AddressLocks[address].lock();
  const std::int64_t last = gMcu34LastExchange[address];
  if (last != kNever) WaitUntilTime(last + std::int64_t{Mcu3SendDelay.load()} * 1000);
  BeginMcuTransaction(tag, port, address);
}

void EndMcu34Transaction(int port, int address, const QString& tag, const QString& commandName, bool ok) {
  EndMcuTransaction(port, address, tag, commandName, ok);
  // Stamped after EndMcuTransaction, so pacing counts from the end of the whole exchange. The lock
  // is released only after the stamp.
  gMcu34LastExchange[address] = zov::TickMs();
  Mcu34AddressLocks[address].unlock();
}

void BeginMvTransaction(const QString& tag, int port, int address) {
  MvAddressLocks[address].lock();
  BeginMcuTransaction(tag, port, address);
}

void EndMvTransaction(int port, int address, const QString& tag, const QString& commandName, bool ok) {
  EndMcuTransaction(port, address, tag, commandName, ok);
  MvAddressLocks[address].unlock();
}

void BeginMcu5Transaction(const QString& tag, int port, int address) {
  Mcu5Lock.lock();
  BeginMcuTransaction(tag, port, address);
}

void EndMcu5Transaction(int port, int address, const QString& tag, const QString& commandName, bool ok) {
  EndMcuTransaction(port, address, tag, commandName, ok);
  Mcu5Lock.unlock();
}

void BeginFamilyTransaction(McuFamily family, const QString& tag, int port, int address) {
  switch (family) {
    case McuFamily::Mcu: BeginMcuTransaction(tag, port, address); return;
    case McuFamily::Mcu34: BeginMcu34Transaction(tag, port, address); return;
    case McuFamily::Mv: BeginMvTransaction(tag, port, address); return;
    case McuFamily::Mcu5: BeginMcu5Transaction(tag, port, address); return;
  }
}

void EndFamilyTransaction(McuFamily family, int port, int address, const QString& tag, const QString& commandName,
                          bool ok) {
  switch (family) {
    case McuFamily::Mcu: EndMcuTransaction(port, address, tag, commandName, ok); return;
    case McuFamily::Mcu34: EndMcu34Transaction(port, address, tag, commandName, ok); return;
    case McuFamily::Mv: EndMvTransaction(port, address, tag, commandName, ok); return;
    case McuFamily::Mcu5: EndMcu5Transaction(port, address, tag, commandName, ok); return;
  }
}

// Fixed delays per family and command. Only the MCU3/MCU4 family varies much: commands below 80
// are MCU3, and 85 and 91 are the slow MCU4 cases.
int McuWaitAfterSendMs(McuFamily family, std::uint8_t command) {
  switch (family) {
    case McuFamily::Mcu: return 0;
    case McuFamily::Mcu34:
      if (command < 80) return command == 48 ? 0 : 20;  // MCU3; its process values come at once
      if (command == 85) return 450;                      // MCU4 writing its flash buffer
      if (command == 91) return 400;                      // MCU4 asking its slave cards
      return 200;
    case McuFamily::Mv: return 20;
    case McuFamily::Mcu5: return command == 113 ? 0 : 20;
  }
  return 0;
}

// Re-reads both settings, clears the input cache and the firmware dates, and marks every MCU3/MCU4
// address as never used, so the first paced request after a start goes out at once.
void InitMcuCom() {
  McuSec = SettingSeconds("MCUSec", 1);
  Mcu3SendDelay = SettingSeconds("MCU3SendDelay", 1);
  ClearMcuInputCache();
  ForgetFirmwareDates();
  ResetMcuAnswered();
  gMcu34LastExchange.fill(kNever);
  McuLoadStatsOn = false;
}

// Nothing to free: every lock here is a namespace-scope object that lives until the program exits.
void FreeMcuComLocks() {}
