// The washer status window's temperature-log button, on the files the washer thread writes.
#include "washer/washer_status_view.h"

#include <QApplication>
#include <QDir>

#include "core/directories.h"
#include "core/text_logs.h"
#include "core/text_window.h"
#include "tests/core/clocked_tree.h"

namespace {

using zov::test::BoxRecorder;
using zov::test::ClockedTree;

// Runs on a ClockedTree, so log paths and today's date come from its directory tree and clock;
// boxes records message boxes instead of showing them.
class WasherTempLog : public ClockedTree {
 protected:
  static int OpenTextWindows() {
    int count = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
      if (qobject_cast<TTextWindow*>(window) && window->isVisible()) ++count;
    return count;
  }
  BoxRecorder boxes;
};

TEST_F(WasherTempLog, OpensTheLogTheWasherThreadWroteToday) {
  AppendExtractorTempLine(3, QStringLiteral("82;4"));
  // The file name is EXTEMP, then the date, then the washer number as two digits. The appended
  // line gets the clock's time in front.
  TTextWindow* window = OpenWasherTempLog(3);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(QDir::cleanPath(window->FileName()),
            QDir::cleanPath(tree.Path(QStringLiteral("Log/sync/EXTEMP2024030503.Txt"))));
  EXPECT_TRUE(window->Text().contains(QStringLiteral("10:15:30;82;4")));
  EXPECT_TRUE(boxes.Boxes().empty());
  window->close();
  // The test deletes the returned window itself after closing it.
  delete window;
}

TEST_F(WasherTempLog, NoLogTodayGivesTheBoxAndNoWindow) {
  AppendExtractorTempLine(3, QStringLiteral("82;4"));  // yesterday's log only
  // Moving the clock to the next day leaves only yesterday's file, so both calls find nothing. The
  // box for washer 12 shows its two-digit number in the name.
  clock.SetNow(QDateTime(QDate(2024, 3, 6), QTime(8, 0)));
  const int before = OpenTextWindows();
  EXPECT_EQ(OpenWasherTempLog(3), nullptr);
  EXPECT_EQ(OpenWasherTempLog(12), nullptr);
  EXPECT_EQ(OpenTextWindows(), before);
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Caution!"));
  EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("File not found:\r") + SynkDir + QStringLiteral("EXTEMP2024030603.Txt"));
  EXPECT_TRUE(boxes.Boxes()[1].text.endsWith(QStringLiteral("EXTEMP2024030612.Txt")));
}

}  // namespace
