// The washer frame's restart prompt on the running main window: settings saved in the
// washer settings window that need new threads are offered for a restart when that
// window closes, and a Yes restarts the washer's threads, sets its frame up again and
// takes the washer out of the dosing queue.
#include <QGroupBox>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

#include "core/ini_access.h"
#include "tests/shell/main_window_rig.h"
#include "tests/shell/shell_test_threads.h"
#include "washer/dosing_queue.h"
#include "washer/maskin_frame.h"

namespace {

using namespace zov::test;

class FrameRestartTest : public ::testing::Test, protected MainWindowRig {
 protected:
  FrameRestartTest() : MainWindowRig(QDateTime(QDate(2024, 1, 31), QTime(10, 15, 2))) {}
  ~FrameRestartTest() override {
    EXPECT_TRUE(CloseAndWait());
    FrameHooks() = MaskinFrameHooks{};
  }

  // A plant of two washers on the MCU line with stand-in threads and the real frames.
  TMaskinFrame* Plant() {
    VarFil("McuCom=4\r\nNumberOfMCU1=1\r\nNumberOfMCU2=0\r\nWashExtractors=2\r\n",
           "[Extractor1]\r\nName=Big washer\r\n[Extractor2]\r\nName=Small washer\r\n");
    Cards();
    WasherDosing().CreateMaskin = [this](int n) { return log.Make(QStringLiteral("Maskin%1").arg(n)); };
    WasherDosing().CreateWasherFrame = [](QWidget* owner, int) -> std::unique_ptr<TMaskinFrameOps> {
      return std::make_unique<TMaskinFrame>(owner);
    };
    Show();
    StopTimers();
    InitDosingQueue();
    return dynamic_cast<TMaskinFrame*>(window->WasherFrames().at(0));
  }
  int Started(const QString& tag) const {
    const std::vector<QString> tags = log.Tags();
    return static_cast<int>(std::count(tags.begin(), tags.end(), tag));
  }

  ThreadLog log;
};

TEST_F(FrameRestartTest, AYesRestartsTheMarkedWasherAndTakesItOutOfTheQueue) {
  TMaskinFrame* frame = Plant();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->MaskinBoks->title(), QStringLiteral("[M1] Big washer"));
  ASSERT_EQ(Started(QStringLiteral("Maskin2")), 1);
  bool thrownOut = false, granted = false;
  RequestDosingTurn(2, 1, 1, thrownOut, granted, false);
  ASSERT_FALSE(DosingQueueSlotOf(2).empty);

  // The settings window, opened from washer 1's frame, saves washer 2's settings.
  FrameHooks().openSettings = [](int washer) {
    EXPECT_EQ(washer, 1);
    WriteVarFil(QStringLiteral("Extractor2"), QStringLiteral("Name"), QStringLiteral("Renamed"));
    WasherRestartMark[2] = true;
  };
  boxes.Clear();
  QTest::mouseDClick(frame->MaskinBoks, Qt::LeftButton, {}, QPoint(171, 100));

  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Restart of machine"));
  EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Your setups need restart of machine:2\r\rDo you want to restart now ?"));
  EXPECT_FALSE(WasherRestartMark[2]);
  EXPECT_TRUE(DosingQueueSlotOf(2).empty);
  ASSERT_TRUE(QTest::qWaitFor([this] { return Started(QStringLiteral("Maskin2")) == 2; }, 10000))
      << "washer 2's thread was started again";
  ASSERT_TRUE(QTest::qWaitFor([this] { return !window->Threads().RestartingThreads(); }, 10000));
  EXPECT_EQ(Started(QStringLiteral("Maskin1")), 1) << "only the marked washer";
  auto* second = dynamic_cast<TMaskinFrame*>(window->WasherFrames().at(1));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->MaskinBoks->title(), QStringLiteral("[M2] Renamed")) << "its frame was set up again";

  // Nothing marked any more: the next double-click asks nothing.
  FrameHooks().openSettings = nullptr;
  frame->MaskinBoksDblClick();
  EXPECT_EQ(boxes.Boxes().size(), 1u);
}

}  // namespace
