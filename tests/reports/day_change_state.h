#pragma once
// What a day change of the real main window leaves in the program's shared values, set
// back as a fresh program has it.
#include "shell/neighbour_services.h"
#include "supervision/supervision_state.h"

namespace zov::test {

inline void ResetDayChangeState() {
  AnalogLogDayChange = false;
  for (auto& state : DayChangeState) state = 0;
  MicroDayChangePending = 0;
  PowderUsage = 0;
}

}  // namespace zov::test
