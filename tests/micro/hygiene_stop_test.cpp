/*
 * Checks the hygiene-stop safety logic of the Micro line against a simulated card: where the stop
 * windows open, what releasing one sends, how the dosing queue is purged after a reset or with the
 * operator's consent, and when an inverter signal is reported. Each test drives a TMicroSafety
 * built over a TMicroMessageIntake whose line callback appends to lines_, so the tests read back
 * exactly what would have been listed. The fixture clears the flash image when it is built and
 * again when it goes, so no test sees another's values.
 */
#include "micro/hygiene_stop.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include <vector>

#include "core/directories.h"
#include "core/ini_access.h"
#include "micro/flash_image.h"
#include "micro/message_intake.h"
#include "tests/mcu/mcu4_fixture.h"
#include "tests/micro/quiet_screen.h"
#include "tests/support/byte_time_out.h"
#include "tests/support/qt_print.h"

namespace {

using zov::test::SimFault;
using zov::test::SimFaultKind;

// One listed line as the intake's callback hands it on, with the time and text dropped; the
// defaulted equality lets a whole line be compared in one EXPECT_EQ.
struct HygieneLine {
  bool isError;
  int machine;
  QString detail;
  int number, colour;
  bool operator==(const HygieneLine&) const = default;
};

class HygieneStopTest : public zov::test::MicroLineTest {
 protected:
  // Writes WashExtractorsMicro as 12 in the var file before any test step runs.
  HygieneStopTest() {
    MicroFlashImage.Clear();
    WriteVarFil("ZovMicro", "WashExtractorsMicro", "12");
  }
  ~HygieneStopTest() override { MicroFlashImage.Clear(); }

  // Reads this year's log under Error/, named by the given name followed by the current four-digit
  // year and .txt.
  QByteArray YearLog(const char* name) const {
    return tree_.ReadFile(QStringLiteral("Error/") + name + QString::number(zov::Now().date().year()) + ".txt");
  }

  zov::test::QuietMicroScreen screen_;
  std::vector<HygieneLine> lines_;
  // Declared after screen_ and lines_ so both exist when the intake is built; the lambda keeps
  // only isError, machine, detail, number and colour.
  TMicroMessageIntake intake_{screen_, [this](bool isError, int machine, const QDateTime&, const QString& detail,
                                              const QString&, int number, int colour) {
                                lines_.push_back({isError, machine, detail, number, colour});
                              }};
  // Built from intake_, so it has to stay declared after it.
  TMicroSafety safety_{intake_};
  // Answers every message box with Yes unless a test calls SetAnswer.
  zov::test::BoxRecorder boxes_{zov::IdYes};
};

TEST_F(HygieneStopTest, WindowsSitInAGridOfThreeColumns) {
  struct Row {
    int machine, left, top;
  };
  // The rows are not in machine order, so each position depends on the machine number alone and
  // not on how many windows are already open: machines 1 and 4 share the left column at 50,
  // machine 3 sits at 650, and machine 4 is one row lower at 170.
  for (const Row row : {Row{4, 50, 170}, Row{3, 650, 50}, Row{1, 50, 50}}) {
    SetMicroText("MachineName", QStringLiteral("Washer %1").arg(row.machine), row.machine);
    safety_.ShowHygieneStop(row.machine);
    THygienestopForm* window = safety_.HygieneWindow(row.machine);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->pos(), QPoint(row.left, row.top)) << row.machine;
    // The caption repeats the machine number, once after the name and once in brackets.
    EXPECT_EQ(window->Panel1->text(), QStringLiteral("Stopped: Washer %1(%2)").arg(row.machine).arg(row.machine));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Hygine stop procedure"));
    EXPECT_EQ(window->Panel1Tag, 33);
  }
  // Machine 26 gets no window, so HygieneWindow returns null for it.
  safety_.ShowHygieneStop(26);
  EXPECT_EQ(safety_.HygieneWindow(26), nullptr);
}

TEST_F(HygieneStopTest, ReleaseClearsTheKeyOrKeepsItOnATransmittingError) {
  // Shortens the byte wait so the silent card fails the release quickly.
  zov::test::ShortByteTimeOut shortWait;
  // The stored entry for machine 4; the release may erase it only after the card answers.
  WriteVarFil("ZovMicro", "HygineStop4", "4;1234");
  safety_.ShowHygieneStop(4);
  THygienestopForm* window = safety_.HygieneWindow(4);

  // Code 96 carries the release; with the card silent the window retitles itself, keeps its button
  // usable and stays open, and the entry survives so the release can be tried again.
  card_.FailCode(96, SimFault{SimFaultKind::Silence});
  window->Button1Click();
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Transmitting error"));
  EXPECT_TRUE(window->Button1->isEnabled());
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(ReadVarFil("ZovMicro", "HygineStop4", ""), QStringLiteral("4;1234"));

  card_.ClearFailures();
  window->Button1Click();
  EXPECT_FALSE(window->isVisible());
  // Reads empty even with the non-empty default "x".
  EXPECT_EQ(ReadVarFil("ZovMicro", "HygineStop4", "x"), QString());
  const auto requests = card_.RequestsOf(96);
  ASSERT_FALSE(requests.empty());
  const QByteArray last = requests.back();
  EXPECT_EQ(static_cast<std::uint8_t>(last[0]), 4);   // the multivoltage card of machine 4
  EXPECT_EQ(static_cast<std::uint8_t>(last[1]), 20);  // release
  // The same window comes back for the next stop.
  safety_.ShowHygieneStop(4);
  EXPECT_EQ(safety_.HygieneWindow(4), window);
  EXPECT_TRUE(window->isVisible());
}

// After a system reset the purge runs without asking: even with no washer waiting it sends both
// selectors 0 and 1, shows no box, lists one event for machine 13 and appends the count of 0 to
// the yearly emergency log.
TEST_F(HygieneStopTest, PurgeAfterResetWithNoWasherStillRemoves) {
  zov::test::AnswerQueuedWashers(card_, 0);
  safety_.PurgeDosingQueue(true);
  EXPECT_EQ(zov::test::QueueSelectors(card_), (std::vector<int>{0, 1}));
  EXPECT_TRUE(boxes_.Boxes().empty());
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0], (HygieneLine{false, 13, "0 washer removed from dosing queue *", 0, 0x8000}));
  EXPECT_TRUE(YearLog("emergency").contains(
      "Number of washers removed from queue after system reset :0;Emergency button activated"));
}

TEST_F(HygieneStopTest, PurgeAsksTheOperatorFirst) {
  struct Row {
    int waiting;
    int answer;
    std::vector<int> selectors;
    int boxes;
  };
  // Each row gives the washers reported waiting, the answer to the box, the selectors expected
  // from this purge and the boxes expected. With none waiting only selector 0 goes out and no box
  // shows; with two waiting a No leaves the queue alone, while a Yes adds selector 1.
  const Row rows[] = {{0, zov::IdYes, {0}, 0}, {2, zov::IdNo, {0}, 1}, {2, zov::IdYes, {0, 1}, 1}};
  for (const Row& row : rows) {
    // Folds the waiting count and the answer into one number to tell the rows apart in failure
    // output.
    SCOPED_TRACE(row.waiting * 10 + row.answer);
    card_.ClearFailures();
    boxes_.Clear();
    boxes_.SetAnswer(row.answer);
    // Code-99 requests from earlier rows stay recorded, so the count before this row is taken here
    // and that many selectors are dropped below.
    const std::size_t before = card_.RequestsOf(99).size();
    zov::test::AnswerQueuedWashers(card_, row.waiting);
    safety_.PurgeDosingQueue(false);
    std::vector<int> selectors = zov::test::QueueSelectors(card_);
    selectors.erase(selectors.begin(), selectors.begin() + static_cast<long>(before));
    EXPECT_EQ(selectors, row.selectors);
    ASSERT_EQ(boxes_.Boxes().size(), static_cast<std::size_t>(row.boxes));
    if (row.boxes > 0) {
      EXPECT_EQ(boxes_.Boxes()[0].caption, QStringLiteral("User handling"));
      EXPECT_EQ(boxes_.Boxes()[0].text,
                QStringLiteral("Warning!\r2 washer found in dosing queue\rPress <Yes> to remowe all waiting washers\r"
                               "or press <No> to continue dosing to waiting machines"));
    }
  }
}

TEST_F(HygieneStopTest, SilentQueueCommandLeavesOneRuntimeLineAndNoEvent) {
  zov::test::ShortByteTimeOut shortWait;
  // Silences queue command 99 so every try fails.
  card_.FailCode(99, SimFault{SimFaultKind::Silence});
  const auto start = zov::TickMs();
  safety_.PurgeDosingQueue(true);
  // Four tries, each the request and the line's one resend after a silent card.
  EXPECT_EQ(card_.RequestsOf(99).size(), 8u);
  EXPECT_GE(zov::TickMs() - start, 3000);  // three rests of a second on the clock seam
  // A failed purge lists nothing and writes no removal to the emergency log; the failure shows up
  // once in the runtime errors, not once per try.
  EXPECT_TRUE(lines_.empty());
  const QByteArray errors = tree_.RuntimeErrors(zov::Now().date().year());
  EXPECT_EQ(errors.count("command 99"), 1) << errors.constData();
  EXPECT_TRUE(errors.contains("after reset"));
  EXPECT_FALSE(YearLog("emergency").contains("removed"));
}

TEST_F(HygieneStopTest, InverterSignal) {
  struct Row {
    int signal;
    std::uint32_t bits;
    bool reports;
  };
  // Signal 0 never reports. Signal 5 reports with bit 0x10 clear and stays silent with only that
  // bit set. Signal 1 reports with all bits clear.
  const Row rows[] = {{0, 0, false}, {5, 0xFFFFFFEF, true}, {5, 0x10, false}, {1, 0, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.signal);
    lines_.clear();
    SetMicroValue("InverterSignal", static_cast<std::uint32_t>(row.signal));
    // Called twice with the same bits: a reporting row lists a line on each call, not only on a
    // change, so it expects two lines.
    safety_.CheckInverterSignal(row.bits);
    safety_.CheckInverterSignal(row.bits);
    ASSERT_EQ(lines_.size(), row.reports ? 2u : 0u);
    if (row.reports) {
      EXPECT_EQ(lines_[0], (HygieneLine{true, 13, QStringLiteral("[(%1)]").arg(row.signal), 45, 255}));
    }
  }
  // Only the reporting signal-5 row writes this text, once per call, so it appears twice.
  EXPECT_EQ(YearLog("system_errors").count("Inverter error signal :[(5)]"), 2);
}

}  // namespace
