/*
 * Checks that SpeedPercent scales a byte from 0 to 255 to a whole percent, so 160 (62.7) becomes
 * 63.
 */
#include "utilities/plant_reading.h"

#include <gtest/gtest.h>

TEST(SpeedPercentTest, RoundsToWholePercent) {
  EXPECT_EQ(SpeedPercent(0), 0);
  EXPECT_EQ(SpeedPercent(255), 100);
  EXPECT_EQ(SpeedPercent(160), 63);
}
