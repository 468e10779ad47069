#pragma once
// The energy system's windows under test: a temp tree with the standard folders, a manual
// clock at `now`, no language file and the utilities' entries registered; the entries of
// both tables go back to what they were afterwards.
#include <QDateTime>

#include <gtest/gtest.h>

#include "core/translation.h"
#include "platform/clock.h"
#include "shell/neighbour_services.h"
#include "tests/support/temp_tree.h"
#include "utilities/energy_window_hooks.h"
#include "utilities/utility_services.h"

namespace zov::test {

class EnergyWindowsTest : public ::testing::Test {
 protected:
  explicit EnergyWindowsTest(const QDateTime& now) : clock(now) {}
  void SetUp() override {
    tree.UseStandardDirectories();
    SetClock(&clock);
    SetLanguageFile(QString());
    savedHooks_ = EnergyWindows();
    savedUtilities_ = PlantUtilities();
    RegisterUtilityServices();
  }
  void TearDown() override {
    EnergyWindows() = savedHooks_;
    PlantUtilities() = savedUtilities_;
    SetClock(nullptr);
  }

  TempTree tree;
  ManualClock clock;

 private:
  EnergyWindowHooks savedHooks_;
  PlantUtilityServices savedUtilities_;
};

}  // namespace zov::test
