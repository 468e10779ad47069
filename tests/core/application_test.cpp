// The application object that every event passes through: an exception that escapes a
// handler reaches the application's exception handler, or the run-time error file where
// no window may show it, and the event loop goes on.
#include "core/application.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "platform/clock.h"
#include "tests/core/clocked_tree.h"
#include "tests/core/start_probe_process.h"
#include "tests/support/temp_tree.h"

using zov::test::ProbeLine;
using zov::test::StartProbe;
using zov::test::TempTree;
using zov::test::UseProbeFolders;

namespace {

class ApplicationTest : public zov::test::ClockedTree {
 protected:
  void SetUp() override {
    ClockedTree::SetUp();
    clock.SetNow(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    // The tests' own entry runs them on the program's application object too.
    ASSERT_NE(qobject_cast<TZovApplication*>(QCoreApplication::instance()), nullptr);
  }
  void TearDown() override {
    SetAppExceptionHandler({});
    ClockedTree::TearDown();
  }
  // What the program's start sequence, run as the plant PC runs it, printed of itself.
  QByteArray StartedProgramOutput() {
    UseProbeFolders(tree);
    StartProbe probe(tree.ProgramEnvironment(), {QStringLiteral("application")});
    EXPECT_TRUE(probe.WaitForExit()) << probe.Output().constData();
    EXPECT_EQ(probe.ExitCode(), 0) << probe.Output().constData();
    return probe.Output();
  }
};

struct Caught {
  QString senderClass;
  QString message;
  bool inMainThread = false;
};

TEST_F(ApplicationTest, TheProgramRunsOnItsOwnApplicationObject) {
  const QByteArray output = StartedProgramOutput();
  EXPECT_EQ(ProbeLine(output, "APPLICATION"), QStringLiteral("TZovApplication")) << output.constData();
}

TEST_F(ApplicationTest, CaptionsGetNoApplicationNameAppended) {
  const QByteArray output = StartedProgramOutput();
  EXPECT_EQ(ProbeLine(output, "FIRST"), QStringLiteral("title=Zov-Control")) << output.constData();
  // The window system appends a display name set apart from the name to every caption;
  // without one the display name is merely the name and follows it.
  EXPECT_EQ(ProbeLine(output, "DISPLAY"), QStringLiteral("Renamed")) << output.constData();
}

TEST_F(ApplicationTest, AnExceptionFromAClickReachesTheHandlerAndTheNextEventsStillRun) {
  std::vector<Caught> caught;
  SetAppExceptionHandler([&caught](const QObject* sender, const QString& message) {
    caught.push_back({SenderClassName(sender), message, QThread::currentThread() == qApp->thread()});
  });
  QDialog window;
  auto* failing = new QPushButton(QStringLiteral("Save"), &window);
  auto* working = new QPushButton(QStringLiteral("Close"), &window);
  working->move(0, 40);
  int closes = 0;
  QObject::connect(failing, &QPushButton::clicked, [] { throw std::runtime_error("row 3 is no number"); });
  QObject::connect(working, &QPushButton::clicked, [&closes] { ++closes; });
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  QTest::mouseClick(failing, Qt::LeftButton);
  QTest::mouseClick(failing, Qt::LeftButton);
  QTest::mouseClick(working, Qt::LeftButton);
  ASSERT_EQ(caught.size(), 2u) << "each failing click once";
  EXPECT_EQ(caught[0].senderClass, QStringLiteral("QPushButton"));
  EXPECT_EQ(caught[0].message, QStringLiteral("row 3 is no number"));
  EXPECT_TRUE(caught[0].inMainThread);
  EXPECT_EQ(closes, 1) << "the window goes on handling its events";

  // Events the loop delivers itself: a timer and a queued call.
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, [] { throw std::logic_error("no tunnel 4"); });
  timer.start(0);
  QMetaObject::invokeMethod(&window, [] { throw 7; }, Qt::QueuedConnection);
  ASSERT_TRUE(QTest::qWaitFor([&caught] { return caught.size() == 4; }, 5000));
  QStringList delivered;
  for (size_t i = 2; i < caught.size(); ++i) delivered << caught[i].senderClass + QLatin1Char(' ') + caught[i].message;
  delivered.sort();  // the loop may deliver them in either order
  EXPECT_EQ(delivered, (QStringList{QStringLiteral("QDialog unknown exception"), QStringLiteral("QTimer no tunnel 4")}));
  EXPECT_FALSE(tree.Exists(QStringLiteral("Error/RuntimeError2024.txt"))) << "the handler had them all";
}

TEST_F(ApplicationTest, WithoutAHandlerTheExceptionBecomesARunTimeErrorLine) {
  QObject target;
  target.setObjectName(QStringLiteral("target"));
  QMetaObject::invokeMethod(&target, [] { throw std::runtime_error("disk full"); }, Qt::QueuedConnection);
  ASSERT_TRUE(QTest::qWaitFor([this] { return tree.Exists(QStringLiteral("Error/RuntimeError2024.txt")); }, 5000));
  EXPECT_EQ(tree.RuntimeErrors(2024), "\r\n06.05.2024 07:08:09;QObject;disk full\r\n");
}

TEST_F(ApplicationTest, AHandlerThatFailsInTurnLeavesBothTexts) {
  SetAppExceptionHandler([](const QObject*, const QString&) { throw std::runtime_error("no box"); });
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, [] { throw std::runtime_error("disk full"); });
  timer.start(0);
  ASSERT_TRUE(QTest::qWaitFor([this] { return tree.RuntimeErrors(2024).count("\r\n") == 3; }, 5000));
  EXPECT_EQ(tree.RuntimeErrors(2024),
            "\r\n06.05.2024 07:08:09;QTimer;disk full\r\n06.05.2024 07:08:09;QTimer;no box\r\n");
}

TEST_F(ApplicationTest, AnExceptionInAnotherThreadsEventLoopNeverReachesTheWindowsHandler) {
  std::atomic<int> handled{0};
  SetAppExceptionHandler([&handled](const QObject*, const QString&) { ++handled; });
  QThread worker;
  worker.start();
  QObject inWorker;
  inWorker.moveToThread(&worker);
  std::atomic<bool> goesOn{false};
  QMetaObject::invokeMethod(&inWorker, [] { throw std::runtime_error("socket gone"); }, Qt::QueuedConnection);
  QMetaObject::invokeMethod(&inWorker, [&goesOn] { goesOn = true; }, Qt::QueuedConnection);
  ASSERT_TRUE(QTest::qWaitFor([&goesOn] { return goesOn.load(); }, 5000)) << "the thread's loop goes on";
  worker.quit();
  worker.wait();
  EXPECT_EQ(handled, 0);
  EXPECT_EQ(tree.RuntimeErrors(2024), "\r\n06.05.2024 07:08:09;QObject;socket gone\r\n");
}

}  // namespace
