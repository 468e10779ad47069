/*
 * Tests the per-page dirty flags of the Micro flash image. Marking only counts while
 * MicroUpdateEnabled is set and the page number is in range. TakeMicroPageDirty reads a flag and
 * clears it, so a second take returns false. A second thread can copy and replace pages while the
 * main thread writes and marks. SetUp and TearDown clear the image and every flag, so no test sees
 * another's marks.
 */
#include "micro/micro_shared.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "micro/flash_update.h"
#include "tests/support/qt_print.h"

namespace {

class MicroSharedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MicroFlashImage.Clear();
    ClearMicroPageDirty();
  }
  void TearDown() override {
    MicroUpdateEnabled = false;
    ClearMicroPageDirty();
    MicroFlashImage.Clear();
  }
};

TEST_F(MicroSharedTest, UpdateOffMarksAndListsNothing) {
  TFlashUpdate window;
  MicroUpdateEnabled = false;
  MarkMicroPageDirty(2);
  EXPECT_FALSE(MicroPageDirty[2]);
  EXPECT_TRUE(window.Pages().isEmpty());
  EXPECT_FALSE(window.isVisible());

  MicroUpdateEnabled = true;
  MarkMicroPageDirty(2);
  MarkMicroPageDirty(57);
  // Page 57 and page -1 are out of range and leave no flag, so the window lists only page 2.
  MarkMicroPageDirty(-1);
  EXPECT_TRUE(MicroPageDirty[2]);
  EXPECT_EQ(window.Pages(), QList<int>{2});
  EXPECT_TRUE(TakeMicroPageDirty(2));
  EXPECT_FALSE(TakeMicroPageDirty(2));
  EXPECT_FALSE(TakeMicroPageDirty(57));
}

TEST_F(MicroSharedTest, CardPageReplacesWhileTheMainThreadMarksAnother) {
  MicroUpdateEnabled = true;
  TFlash::Page fromCard;
  fromCard.fill(0x5A);
  std::atomic<bool> go{false};
  std::thread card([&] {
    while (!go) std::this_thread::yield();
    for (int i = 0; i < 200; ++i) {
      ReplaceMicroPage(10, fromCard);
      if (TakeMicroPageDirty(1)) ReplaceMicroPage(11, CopyMicroPage(1));
    }
  });
  go = true;
  for (int i = 0; i < 200; ++i) {
    MicroFlashImage.Write(1, 0, std::array<std::uint8_t, 1>{static_cast<std::uint8_t>(i)});
    MarkMicroPageDirty(1);
  }
  card.join();
  EXPECT_EQ(CopyMicroPage(10), fromCard);
  EXPECT_EQ(MicroFlashImage.Byte(1, 0), 199);
  // Byte 1 of page 1 was never written: a copy of page 1 holds zero there.
  EXPECT_EQ(MicroFlashImage.Byte(11, 1), 0);
}

}  // namespace
