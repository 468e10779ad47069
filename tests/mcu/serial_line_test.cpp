#include "mcu/serial_line.h"

#include "core/directories.h"
#include "core/global_settings.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "tests/support/pty_pair.h"
#include "tests/support/slow_chatter.h"
#include "tests/support/temp_tree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <poll.h>
#include <unistd.h>

namespace {

using zov::ModemLine;

const QDateTime kLineTestStart(QDate(2024, 1, 31), QTime(10, 15, 2));

class SerialLineTest : public ::testing::Test {
 protected:
  SerialLineTest() : clock_(kLineTestStart) {
    tree_.UseStandardDirectories();
    zov::SetClock(&clock_);
    zov::SetModemLines(&lines_);
    pty_.AssignToPort(3);
  }
  ~SerialLineTest() override {
    for (int port = kFirstComPort; port <= kLastComPort; ++port)
      if (ComLineOpen(port)) CloseComPort(port);
    zov::SetModemLines(nullptr);
    zov::SetClock(nullptr);
    ComTraceUntil = QDateTime();
  }

  void OpenLine(bool traced) {
    ComTraceUntil = traced ? kLineTestStart.addSecs(3600) : kLineTestStart.addSecs(-1);
    bool ok = false;
    OpenComPort(3, ok);
    ASSERT_TRUE(ok);
  }
  QByteArray Trace() const { return tree_.ReadFile(QStringLiteral("Error/20240131Com3.Log")); }

  zov::test::TempTree tree_;
  zov::ManualClock clock_;
  zov::test::FakeModemLines lines_;
  zov::test::PtyPair pty_;
};

TEST(FormatTraceCharTest, EveryByteHasOneUnambiguousForm) {
  const struct {
    int byte;
    const char* text;
  } cases[] = {{0, "[NUL]"},  {2, "[STX]"},   {3, "[ETX]"},   {13, "[CR]"},   {17, "[XON]"}, {19, "[XOFF]"},
               {31, "[US]"},  {32, "[SPACE]"}, {33, "[33]"},   {34, "\""},     {35, "[35]"},  {48, "0"},
               {64, "[64]"},  {65, "A"},      {91, "[91]"},   {93, "[93]"},   {126, "~"},    {127, "[127]"},
               {177, "[177]"}, {200, "[200]"}, {255, "[255]"}};
  for (const auto& c : cases) EXPECT_EQ(FormatTraceChar(static_cast<std::uint8_t>(c.byte)), QLatin1String(c.text)) << c.byte;
}

TEST_F(SerialLineTest, OpenChecksThePortAndMarksTheLineOpen) {
  bool ok = true;
  OpenComPort(11, ok);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(ComLineOpen(3));
  OpenLine(false);
  EXPECT_TRUE(ComLineOpen(3));
  EXPECT_FALSE(ComLineStates[3].TraceOpen);
  CloseComPort(3);
  EXPECT_FALSE(ComLineOpen(3));
}

// Closing runs in the main thread while timers may still want the line: the box about a
// port that would not take its closing settings waits for the operator, so it must not
// keep the line locked.
TEST_F(SerialLineTest, CloseFailureBoxIsShownWithTheLineFree) {
  OpenLine(false);
  ComPortTable[3].LineSettings.BaudRate = 12345;  // no speed the device takes
  std::vector<zov::MessageBoxRequest> boxes;
  bool lineFree = false;
  zov::SetBoxHandler([&](const zov::MessageBoxRequest& request) {
    boxes.push_back(request);
    std::thread([&] {
      if (ComLineStates[3].LineLock.try_lock()) {
        lineFree = true;
        ComLineStates[3].LineLock.unlock();
      }
    }).join();
    return zov::IdOk;
  });
  CloseComPort(3);
  zov::SetBoxHandler({});
  EXPECT_FALSE(ComLineOpen(3));
  EXPECT_EQ(ComPortTable[3].Handle, -1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, QStringLiteral("Closing Comport:3"));
  EXPECT_EQ(boxes[0].text, QStringLiteral("Actual Comport in use ???"));
  EXPECT_TRUE(lineFree);
}

TEST_F(SerialLineTest, TraceOfOneExchangeIsOneLine) {
  OpenLine(true);
  ASSERT_TRUE(ComLineStates[3].TraceOpen);
  {
    std::lock_guard<zov::CountedMutex> guard(ComLineStates[3].LineLock);
    WriteTraceNote(3, true, QStringLiteral("MCUIO-0ms"));
    bool ok = false;
    for (char c : QByteArray("\x02" "01000100" "\x03")) {
      WriteComByte(3, static_cast<std::uint8_t>(c), ok);
      ASSERT_TRUE(ok);
    }
    WriteComByte(3, 64, ok);
    ASSERT_TRUE(pty_.Write("\x02" "A!\xB1"));
    std::uint8_t value;
    for (int i = 0; i < 5; ++i) ReadComByte(3, value, ok);
    EXPECT_FALSE(ok);
    WriteTraceNote(3, false, QStringLiteral("Error"));
    EndTraceLine(3);
  }
  EXPECT_EQ(Trace(),
            "![START]\r\n"
            "![31.01.2024 10:15:02]![MCUIO-0ms]@[STX]@0@1@0@0@0@1@0@0@[ETX]@[64]#[STX]#A#[33]#[177]![TimeOut]"
            "![Error]\r\n");
  CloseComPort(3);
  EXPECT_TRUE(Trace().endsWith("![Error]\r\n![STOP]\r\n"));
}

TEST_F(SerialLineTest, TraceClosesWhenDueTimePassesAndReopensWhenItComesBack) {
  OpenLine(true);
  ComTraceUntil = kLineTestStart.addSecs(-1);
  EndTraceLine(3);
  EXPECT_FALSE(ComLineStates[3].TraceOpen);
  bool ok = false;
  WriteComByte(3, 'x', ok);  // not traced while closed
  EndTraceLine(3);
  EXPECT_EQ(Trace(), "![START]\r\n\r\n![CLOSED]\r\n");

  ComTraceUntil = kLineTestStart.addSecs(60);
  EndTraceLine(3);
  EXPECT_TRUE(ComLineStates[3].TraceOpen);
  WriteComByte(3, 'y', ok);
  EndTraceLine(3);
  EXPECT_EQ(Trace(), "![START]\r\n\r\n![CLOSED]\r\n![OPEN]\r\n@y\r\n");
}

TEST_F(SerialLineTest, TraceFileThatCannotBeWrittenStopsTracing) {
  ErrorDir = tree_.Path(QStringLiteral("missing/"));
  OpenLine(true);
  EXPECT_FALSE(ComLineStates[3].TraceOpen);
  clock_.Advance(1000);
  EndTraceLine(3);
  EXPECT_FALSE(ComLineStates[3].TraceOpen);
  EXPECT_EQ(ComTraceUntil.load(), zov::Now());
  WriteTraceNoteLocked(3, QStringLiteral("note"), true);  // nothing to write to, and no error
}

TEST_F(SerialLineTest, NoteLockedEndsTheLine) {
  OpenLine(true);
  WriteTraceNoteLocked(3, QStringLiteral("DMIS"), true);
  EXPECT_EQ(Trace(), "![START]\r\n![31.01.2024 10:15:02]![DMIS]\r\n");
}

TEST_F(SerialLineTest, StringExchangeReadsToTheTerminator) {
  OpenLine(true);
  ASSERT_TRUE(pty_.Write("OK\rrest"));
  QByteArray reply;
  bool ok = false;
  WriteReadComString(3, 50, false, QStringLiteral("Term"), "\r", "AT\r", reply, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(reply, "OK");
  EXPECT_EQ(pty_.Read(3, 1000), "AT\r");
  EXPECT_EQ(Trace(), "![START]\r\n![31.01.2024 10:15:02]![Term:50]@A@T@[CR]#O#K#[CR]\r\n");
}

TEST_F(SerialLineTest, StringExchangeWithoutTerminatorReadsUntilSilence) {
  OpenLine(false);
  QByteArray reply = "old";
  bool ok = true;
  WriteReadComString(3, 0, true, QString(), QByteArray(), "?", reply, ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(reply.isEmpty());
  // RS-485: the driver is on while sending, off for the answer, and on again after it.
  EXPECT_EQ(lines_.History(3, ModemLine::Rts), (std::vector<bool>{false, true, false, true}));

  ASSERT_TRUE(pty_.Write("abc"));
  WriteReadComString(3, 0, false, QString(), QByteArray(), "?", reply, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(reply, "abc");
  // A terminator of two characters never matches: only the time-out ends the reply.
  ASSERT_TRUE(pty_.Write("x\r\n"));
  WriteReadComString(3, 0, false, QString(), "\r\n", "?", reply, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(reply, "x\r\n");
}

TEST_F(SerialLineTest, Rs485ReplyEndsWithItsHighByte) {
  OpenLine(true);
  std::lock_guard<zov::CountedMutex> guard(ComLineStates[3].LineLock);
  lines_.ClearHistory();
  ASSERT_TRUE(pty_.Write("\x01\x02\xC5\x07"));
  QByteArray reply;
  bool ok = false;
  WriteReadRs485(3, 10, "\x10\x20", ok, reply);
  EXPECT_TRUE(ok);
  EXPECT_EQ(reply, "\x01\x02\xC5");
  EXPECT_EQ(lines_.History(3, ModemLine::Rts), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(pty_.Read(2, 1000), "\x10\x20");

  // The rest of the line is read as a reply without its end.
  WriteReadRs485(3, 0, "\x30", ok, reply);
  EXPECT_FALSE(ok);
  EXPECT_EQ(reply, "\x07");
  EndTraceLine(3);
  EXPECT_EQ(Trace(), "![START]\r\n@[DLE]@[SPACE]![;]#[SOH]#[STX]#[197]@0![;]#[BEL]![TimeOut]\r\n");
}

// A bus that never falls silent and never sends an end byte (a shorted pair reads as a
// stream of zero bytes) must not hold the line and its thread for ever.
TEST_F(SerialLineTest, Rs485ReplyWithoutEndIsGivenUpAfter255Bytes) {
  OpenLine(false);
  ASSERT_TRUE(pty_.Write(QByteArray(600, '\0')));
  std::lock_guard<zov::CountedMutex> guard(ComLineStates[3].LineLock);
  QByteArray reply;
  bool ok = true;
  WriteReadRs485(3, 0, "\x10", ok, reply);
  EXPECT_FALSE(ok);
  EXPECT_EQ(reply.size(), 255);
}

// The same bus sending its zero bytes slowly, one every 150 ms: the reply read ends by its
// deadline, where 255 bytes would have held the line for 38 s.
TEST_F(SerialLineTest, Rs485ReplyTricklingInIsGivenUpByItsDeadline) {
  OpenLine(true);
  const auto bytesRead = [this] { return static_cast<int>(Trace().count('#')); };
  zov::test::SlowChatter chatter(pty_, clock_, '\0', 250, 150, bytesRead);
  QByteArray reply;
  bool ok = true;
  {
    std::lock_guard<zov::CountedMutex> guard(ComLineStates[3].LineLock);
    WriteReadRs485(3, 0, "\x10", ok, reply);
  }
  chatter.Stop();
  EXPECT_FALSE(ok);
  // Reads begin while a byte time-out is left before 2 s: up to 1.8 s of the clock.
  EXPECT_GE(reply.size(), 13);
  EXPECT_LE(reply.size(), 14);
  EXPECT_EQ(bytesRead(), reply.size());
}

// A terminal that sends a byte now and then and never its terminator (nor falls silent
// for a byte time-out) is given up by the reply deadline, not after 255 bytes: the
// terminal thread and every exchange waiting for the line go on within two seconds.
TEST_F(SerialLineTest, StringReplyTricklingInIsGivenUpByItsDeadline) {
  const struct {
    const char* name;
    QByteArray terminator;
  } cases[] = {{"terminator CR", "\r"}, {"no terminator: silence never comes", QByteArray()}};
  OpenLine(true);  // the trace's bytes tell the device when the program has read one
  for (const auto& c : cases) {
    const auto bytesRead = [this] { return static_cast<int>(Trace().count('#')); };
    const int before = bytesRead();
    zov::test::SlowChatter chatter(pty_, clock_, 'x', 250, 150, [&] { return bytesRead() - before; });
    QByteArray reply;
    bool ok = true;
    WriteReadComString(3, 0, false, QString(), c.terminator, "?", reply, ok);
    chatter.Stop();
    EXPECT_FALSE(ok) << c.name;
    // Reads begin while a byte time-out is left before 2 s: up to 1.8 s of the clock.
    EXPECT_GE(reply.size(), 13) << c.name;
    EXPECT_LE(reply.size(), 14) << c.name;
    // The device may have sent one more byte before it was stopped; the next case must not
    // find it waiting in the line's input.
    for (int k = bytesRead() - before; k < chatter.Sent(); ++k) {
      std::uint8_t stale = 0;
      bool read = false;
      ReadComByte(3, stale, read);
    }
    pty_.ReadUntilQuiet(50);
  }
}

// Keeps writing to the master side of a pty until stopped, as a device does that never
// sends its end byte. Waits for room before each chunk, so stopping never blocks.
class PtyFlood {
 public:
  PtyFlood(int masterFd, char byte) : thread_([this, masterFd, byte] {
      const QByteArray chunk(16, byte);
      // Bounded, so that a read loop that never gives up fails the test instead of hanging it.
      while (!stop_ && written_ < 64 * 1024) {
        pollfd p{masterFd, POLLOUT, 0};
        if (::poll(&p, 1, 20) > 0 && (p.revents & POLLOUT)) {
          const ssize_t n = ::write(masterFd, chunk.constData(), static_cast<size_t>(chunk.size()));
          if (n > 0) written_ += n;
        }
      }
    }) {}
  ~PtyFlood() { Stop(); }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  std::int64_t Written() const { return written_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<std::int64_t> written_{0};
  std::thread thread_;
};

// A terminal that keeps sending without its terminator (or without ever falling silent)
// must not hold the line and its thread: the exchange fails after 255 bytes, the line is
// free again, and the terminal thread can go on.
TEST_F(SerialLineTest, StringExchangeWithAFloodingDeviceGivesUpAfter255Bytes) {
  const struct {
    const char* name;
    QByteArray terminator;
    bool rs485;
  } cases[] = {{"terminator CR", "\r", false}, {"no terminator", QByteArray(), false}, {"RS-485, CR", "\r", true}};
  OpenLine(false);
  for (const auto& c : cases) {
    PtyFlood flood(pty_.MasterFd(), 'x');
    QByteArray reply;
    bool ok = true;
    WriteReadComString(3, 0, c.rs485, QString(), c.terminator, "?", reply, ok);
    EXPECT_FALSE(ok) << c.name;
    EXPECT_EQ(reply, QByteArray(255, 'x')) << c.name;
    EXPECT_GT(flood.Written(), 255) << c.name;
    // The line is free while the device still sends.
    ASSERT_TRUE(ComLineStates[3].LineLock.try_lock()) << c.name;
    ComLineStates[3].LineLock.unlock();
    if (c.rs485) {
      EXPECT_TRUE(lines_.State(3, ModemLine::Rts)) << c.name << ": driver back on";
    }
    flood.Stop();
    pty_.ReadUntilQuiet(50);
    // Drain what the flood left for the line, so the next case starts clean.
    WriteReadComString(3, 0, false, QString(), QByteArray(), QByteArray(), reply, ok);
    while (reply.size() == 255) WriteReadComString(3, 0, false, QString(), QByteArray(), QByteArray(), reply, ok);
  }
  // An answer of 254 bytes and its terminator is still a whole answer.
  ASSERT_TRUE(pty_.Write(QByteArray(254, 'y') + "\r"));
  QByteArray reply;
  bool ok = false;
  WriteReadComString(3, 0, false, QString(), "\r", "?", reply, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(reply, QByteArray(254, 'y'));
}

TEST_F(SerialLineTest, StringsOfTwoThreadsNeverInterleave) {
  OpenLine(false);
  const QByteArray a(300, 'a'), b(300, 'b');
  bool okA = false, okB = false;
  std::thread first([&] { WriteComString(3, QString(), a, okA, true); });
  std::thread second([&] { WriteComString(3, QString(), b, okB, true); });
  first.join();
  second.join();
  EXPECT_TRUE(okA && okB);
  const QByteArray got = pty_.Read(600, 5000);
  EXPECT_TRUE(got == a + b || got == b + a);
}

}  // namespace
