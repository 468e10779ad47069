#include "supervision/supervision_state.h"

std::function<bool(const QDate&)>& DayEnergyLogger() {
  static std::function<bool(const QDate&)> logger;
  return logger;
}
