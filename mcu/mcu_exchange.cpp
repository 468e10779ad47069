/*
 * Takes and releases the card and line locks around each exchange and books its timing.
 * BeginMcuTransaction and EndMcuTransaction must be paired with the same port and address. The
 * begin takes the MCU2 address lock and then the line lock; the end releases them in reverse order
 * and, on failure, drains the line and traces an error. Kontakt, SettRtsDtr and LesCtsDsr reuse
 * the pair at address 0 to read a flag or line state, or to switch line signals, under the line
 * lock.
 */
#include "mcu/mcu_exchange.h"

#include "mcu/card_families.h"
#include "mcu/load_statistics.h"
#include "mcu/mcu_frame.h"
#include "mcu/serial_line.h"
#include "platform/clock.h"

namespace {

const QString kLineControlTag = QStringLiteral("MCUCom");

// The line and card locks an exchange at `address` takes, wanted by another thread.
bool LocksWanted(int port, int address) {
  // The && short-circuit indexes ComLineStates only for a valid COM port, and Mcu2AddressLocks
  // only for an MCU2 address.
  return (IsComPortNumber(port) && ComLineStates[port].LineLock.Wanted()) ||
         (IsMcu2Address(address) && Mcu2AddressLocks[address].Wanted());
}

// Gives the processor to the threads waiting for these locks, so that one thread's run of
// exchanges cannot keep them out; with nobody waiting there is no one to give it to.
void YieldToWaiters(int port, int address) {
  if (LocksWanted(port, address)) zov::SleepMs(0);
}

}  // namespace

void BeginMcuTransaction(const QString& tag, int port, int address) {
  YieldToWaiters(port, address);
  const std::int64_t t0 = zov::TickMs();
  // The card lock is always taken before the line lock and released after it. With this one fixed
  // order, two threads never hold the two locks crosswise.
  if (IsMcu2Address(address)) Mcu2AddressLocks[address].lock();
  // A port that is not a COM port takes only the card lock, and its start is neither traced nor
  // booked.
  if (!IsComPortNumber(port)) return;
  ComLineState& line = ComLineStates[port];
  line.LineLock.lock();
  const std::int64_t t1 = zov::TickMs();
  // The wait covers only the lock waits, because t0 is taken after yielding. For example, t0 =
  // 1000 and t1 = 1035 give 35 ms, traced as "<tag>-35ms".
  const std::int64_t wait = t1 - t0;
  if (line.TraceOpen) WriteTraceNote(port, true, tag + QLatin1Char('-') + QString::number(wait) + QStringLiteral("ms"));
  line.LockWaitMs += wait;
  // EndMcuTransaction subtracts this tick from the current tick to book how long the exchange
  // took.
  line.TransactionStartTick = t1;
  BookTransactionStart(wait, t1);
}

void EndMcuTransaction(int port, int address, const QString& tag, const QString& commandName, bool ok) {
  if (IsComPortNumber(port)) {
    ComLineState& line = ComLineStates[port];
    BookTransactionEnd(zov::TickMs() - line.TransactionStartTick, address, tag, commandName, ok);
    if (!ok) {
      DrainMcuLine(port);
      WriteTraceNote(port, false, QStringLiteral("Error"));
    }
    EndTraceLine(port);
    line.LineLock.unlock();
  }
  if (IsMcu2Address(address)) Mcu2AddressLocks[address].unlock();
  // Ends at address 0, used by Kontakt and the line-control calls, do not yield.
  if (address > 0) YieldToWaiters(port, address);
}

bool Kontakt(const QString& tag, int port, int address) {
  // An address outside the flag table returns false without taking any lock.
  if (address < 0 || address >= kAnsweredFlagCount) return false;
  BeginMcuTransaction(QStringLiteral("Kontakt-") + tag, port, 0);
  const bool answered = McuAnswered[address];
  // Reading the flag is always ended with ok true, so it is never booked as a failure.
  EndMcuTransaction(port, 0, QString(), QString(), true);
  return answered;
}

void SettRtsDtr(int port, bool setRts, bool setDtr, bool on) {
  if (!IsComPortNumber(port)) return;
  BeginMcuTransaction(kLineControlTag, port, 0);
  if (setRts) SetComRts(port, on);
  if (setDtr) SetComDtr(port, on);
  EndMcuTransaction(port, 0, kLineControlTag, QStringLiteral("SettRtsDtr"), true);
}

bool LesCtsDsr(int port, bool cts) {
  if (!IsComPortNumber(port)) return false;
  BeginMcuTransaction(kLineControlTag, port, 0);
  const bool state = GetComCtsDsr(port, cts);
  EndMcuTransaction(port, 0, kLineControlTag, QStringLiteral("LesCtsDsr"), true);
  return state;
}
