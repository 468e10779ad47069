#pragma once
// Puts back to 0 what the washers' own controllers reported last, so that one test's
// readings never show in the next test's live view.
#include "shell/neighbour_services.h"

namespace zov::test {

inline void ClearWasherControllerValues() {
  for (int n = 0; n <= kMaxWashers; ++n) {
    WasherDmisProgram[n] = 0;
    WasherDmisActTemp[n] = 0;
    WasherDmisReqTemp[n] = 0;
    WasherDmisRestTime[n] = 0;
    WasherDmisPhase[n] = 0;
    WasherDmisSignal[n] = 0;
    WasherDmisKilo[n] = 0;
  }
}

}  // namespace zov::test
