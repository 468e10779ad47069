#include "washer/dosing_thread.h"

#include <algorithm>
#include <cmath>

#include "core/global_settings.h"
#include "core/date_time_utils.h"
#include "core/text_conversions.h"
#include "core/text_tables.h"
#include "platform/clock.h"

TBatteri::TBatteri(int port, const QString& name, QObject* parent)
    : TMCU(port, name, parent),
      Screen([this](std::function<void()> mainHalf) { return Synchronize(std::move(mainHalf)); }) {}

int TBatteri::BcdToInt(std::uint16_t word) { return ::BcdToInt(word); }

std::uint32_t TBatteri::ExtractBits(std::uint32_t word, int position, int count) {
  if (position < 1 || position > 32 || count <= 0) return 0;
  const std::uint32_t shifted = word >> (position - 1);
  if (count >= 32) return shifted;
  return shifted & ((std::uint32_t{1} << count) - 1);
}

int TBatteri::ListMachineNumber(int machine, bool isWasher) {
  return isWasher ? machine : machine + NumberOfWashers.load();
}

int TBatteri::RecordMachineNumber(int machine, bool isWasher) { return isWasher ? machine : 100 + machine; }

std::uint16_t CardTenths(double tenths) {
  // A longer time is held at the longest the card takes, never wrapped to a short one.
  return static_cast<std::uint16_t>(std::clamp(std::nearbyint(tenths), 0.0, 65535.0));
}

void TBatteri::ShowState(const PictureTarget& target, int state, int value) {
  Screen.ShowProcessPump(target.isWasher ? 1 : 0, target.machine, target.element, target.machineGroup, state, value);
}

int TBatteri::CountDown(const PictureTarget& target, int state, int seconds) {
  const std::int64_t start = zov::TickMs();
  int left = seconds;
  while (!TickElapsed(start, seconds) && !IsTerminated()) {
    Pause(1000);
    --left;
    ShowState(target, state, left);
  }
  return left;
}

void TBatteri::HandleRefusedCommand(int listMachine, int mcu, int colour, const QString& detail) {
  // Only a stop during the wait is reported: a card that answers again was merely busy or
  // briefly lost, which the supervision thread reports on its own.
  if (!WaitForContact(mcu)) {
    WriteEventLine(true, listMachine, colour, kMcuParameterError, QString::fromLatin1(ErrorTexts[kMcuParameterError]),
                   detail);
    return;
  }
  Pause(5000);
}

TBatteri::RunStatus TBatteri::ReadRunStatus(int mcu, int counter, std::uint16_t pulsesBefore) {
  RunStatus run;
  run.pulses = pulsesBefore;
  // The command's flag pumpActive is true for a state byte other than 0: the run has ended.
  LesPumpeStatus(mcu, counter, run.pulses, run.tenths, run.ended, run.atTimeLimit, run.ok);
  return run;
}
