#pragma once
// The card families on the serial lines: their address plan, the checks every command
// makes before it touches the line, their extra locks and the pacing of the newer cards.
//
//   family                 addresses            check               extra lock
//   MCU                    1 .. NumberOfMCU1    CheckMcuAddress     none
//   MCU2                   17 .. 16+NumberOfMCU2 CheckMcuAddress    Mcu2AddressLocks
//   MCU3, MCU4 (Micro)     33 .. 39             CheckMcu34Address   Mcu34AddressLocks, paced
//   MV/MVC                 40 .. 80             CheckMvAddress      MvAddressLocks
//   MCU5 (computer card)   0 .. 1               CheckMcu5Address    Mcu5Lock
//
// Lock order, never another: the family lock (Mcu34AddressLocks, MvAddressLocks or
// Mcu5Lock), then the MCU2 address lock, then the line lock. Every lock here lives as long
// as the program.
#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/counted_mutex.h"

enum class McuFamily { Mcu, Mcu34, Mv, Mcu5 };

inline constexpr int kMaxMcuAddress = 32;  // MCU and MCU2 cards
inline constexpr int kFirstMcu2Address = 17;
inline constexpr int kFirstMcu34Address = 33;
inline constexpr int kLastMcu34Address = 39;
inline constexpr int kFirstMvAddress = 40;
inline constexpr int kLastMvAddress = 80;
inline constexpr std::int32_t kFirmwareDateUnread = 99999999;

inline bool IsMcu2Address(int address) { return address >= kFirstMcu2Address && address <= kMaxMcuAddress; }

extern zov::CountedMutex Mcu2AddressLocks[kMaxMcuAddress + 1];  // 17..32
extern std::mutex Mcu34AddressLocks[kLastMcu34Address + 1];    // 33..39
extern std::mutex MvAddressLocks[kLastMvAddress + 1];          // 40..80
extern std::mutex Mcu5Lock;

// Firmware date yyyymmdd per MCU/MCU2 address, read once from the card; a card whose
// date has not been read counts as having the newest firmware.
extern std::atomic<std::int32_t> McuFirmwareDate[kMaxMcuAddress + 1];

// VarFil [Program] "MCUSec" (life of the input cache) and "MCU3SendDelay" (pacing of the
// MCU3/MCU4 cards), whole seconds, read by InitMcuCom.
extern std::atomic<int> McuSec;
extern std::atomic<int> Mcu3SendDelay;

// Address checks: each sets ok to its result and returns it.
bool CheckMcuAddress(int port, int address, bool& ok);
bool CheckMcu34Address(int port, int address, bool& ok);
bool CheckMvAddress(int port, int address, bool& ok);
bool CheckMcu5Address(int port, int address, bool& ok);
bool CheckFamilyAddress(McuFamily family, int port, int address, bool& ok);

// Argument checks of the MCU and MCU2 commands.
bool CheckInputNumber(int address, int input, bool& ok);
bool CheckOutputNumber(int address, int output, bool& ok);
bool CheckAnalogChannel(int channel, bool& ok);
bool CheckPumpCounterNumber(int address, int number, bool pump, bool& ok, bool timerMode);

// The family forms of the transaction: the family's lock around BeginMcuTransaction and
// EndMcuTransaction; the MCU3/MCU4 form also waits for the card's pacing time.
void BeginMcu34Transaction(const QString& tag, int port, int address);
void EndMcu34Transaction(int port, int address, const QString& tag, const QString& commandName, bool ok);
void BeginMvTransaction(const QString& tag, int port, int address);
void EndMvTransaction(int port, int address, const QString& tag, const QString& commandName, bool ok);
void BeginMcu5Transaction(const QString& tag, int port, int address);
void EndMcu5Transaction(int port, int address, const QString& tag, const QString& commandName, bool ok);
void BeginFamilyTransaction(McuFamily family, const QString& tag, int port, int address);
void EndFamilyTransaction(McuFamily family, int port, int address, const QString& tag, const QString& commandName,
                          bool ok);

// How long the program waits between sending a request and reading the reply.
int McuWaitAfterSendMs(McuFamily family, std::uint8_t command);

// Sleeps in steps of at most 100 ms until the tick count reaches `tick`, 10 s at most.
void WaitUntilTime(std::int64_t tick);

// Start of the command layer: its settings, the per-address tables (the input cache
// included), statistics off.
void InitMcuCom();
// The locks outlive every thread; kept for the close sequence.
void FreeMcuComLocks();
