#pragma once
// A temp tree with the standard directories and a manual clock at a fixed Tuesday of
// week 10 of 2024, for the core tests that write dated files.
#include "platform/clock.h"
#include "tests/support/temp_tree.h"

#include <gtest/gtest.h>

namespace zov::test {

class ClockedTree : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.UseStandardDirectories();
    SetClock(&clock);
  }
  void TearDown() override { SetClock(nullptr); }

  TempTree tree;
  ManualClock clock{QDateTime(QDate(2024, 3, 5), QTime(10, 15, 30))};
};

}  // namespace zov::test
