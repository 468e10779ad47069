/*
 * Opens COM ports on a pseudo-terminal pair with settings taken from a [COM<n>] section of
 * Data/VarFil.ini, then checks the port's ComPortTable record, the termios state the device really
 * got, the RTS and DTR writes recorded by fake modem lines and any message boxes shown. Each test
 * follows the same order: write the settings, point the port at the pty, open the port, then read
 * back. The fixture installs the fake modem lines for the whole test and closes every port before
 * removing them.
 */
#include "mcu/serial_port.h"

#include "platform/registry.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_tree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

using zov::ModemLine;

// Each test gets its own temporary tree with the standard directories, a message-box recorder,
// fake modem lines and a fresh pty pair.
class SerialPortTest : public ::testing::Test {
 protected:
  SerialPortTest() {
    tree_.UseStandardDirectories();
    // Installed before any port opens, so every RTS and DTR change made by open, set or close
    // lands in the fake's history.
    zov::SetModemLines(&lines_);
  }
  ~SerialPortTest() override {
    // Ports are closed before the fake is removed, so RTS and DTR drops made on close still reach
    // it and no port stays open into the next test.
    for (int port = kFirstComPort; port <= kLastComPort; ++port) CloseWinCom(port);
    zov::SetModemLines(nullptr);
  }

  // The whole ini text is given at once, so each Open sees only the one section it builds.
  void Settings(const QByteArray& varfil) { tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), varfil); }

  // Opens `port` on the pty with the given [COM<port>] lines.
  bool Open(int port, const QByteArray& section = QByteArray()) {
    // For port 3 with an empty section this writes just "[COM3]\r\n", so every key falls back to
    // its default.
    Settings("[COM" + QByteArray::number(port) + "]\r\n" + section);
    // The pty must be assigned before OpenWinCom so the device lookup for this port finds the pty.
    pty_.AssignToPort(port);
    bool ok = false;
    OpenWinCom(port, ok);
    return ok;
  }

  zov::test::TempTree tree_;
  zov::test::BoxRecorder boxes_;
  zov::test::FakeModemLines lines_;
  zov::test::PtyPair pty_;
};

// With no registry value, COMn maps to /dev/ttyS(n-1): COM1 gives ttyS0 and COM10 gives ttyS9. A
// COMn registry value replaces that default.
TEST_F(SerialPortTest, DeviceComesFromTheRegistryWithTtySDefault) {
  EXPECT_EQ(ComPortDevice(1), QStringLiteral("/dev/ttyS0"));
  EXPECT_EQ(ComPortDevice(10), QStringLiteral("/dev/ttyS9"));
  zov::Registry::WriteValue(QStringLiteral("COM4"), QStringLiteral("/dev/ttyUSB0"));
  EXPECT_EQ(ComPortDevice(4), QStringLiteral("/dev/ttyUSB0"));
}

// The defaults are 9600 baud, 8 data bits, no parity and one stop bit, with XON/XOFF limits of 32
// and 16.
TEST_F(SerialPortTest, MissingSectionGivesPlainLineWithRtsAndDtrLow) {
  ASSERT_TRUE(Open(3));
  const ComType& com = ComPortTable[3];
  EXPECT_EQ(com.Name, QStringLiteral("COM3"));
  EXPECT_EQ(com.LineSettings.BaudRate, 9600u);
  EXPECT_EQ(com.LineSettings.ByteSize, 8);
  EXPECT_EQ(com.LineSettings.Parity, NoParity);
  EXPECT_EQ(com.LineSettings.StopBits, OneStopBit);
  EXPECT_EQ(com.LineSettings.XonLim, 32);
  EXPECT_EQ(com.LineSettings.XoffLim, 16);
  // Only the continue-after-XOFF flag is left: no flow control, RTS and DTR control off.
  EXPECT_EQ(com.LineSettings.Flags, DcbFlag::TxContinueOnXoff);
  EXPECT_FALSE(com.HandShake);
  // The per-byte multiplier of 200 ms is what the read and write timeout tests measure against,
  // with a 195 ms lower bound.
  EXPECT_EQ(com.TimeOuts.ReadTotalTimeoutMultiplier, 200u);
  EXPECT_EQ(com.TimeOuts.WriteTotalTimeoutMultiplier, 200u);
  // Opening writes each line exactly once, low.
  EXPECT_EQ(lines_.History(3, ModemLine::Rts), std::vector<bool>{false});
  EXPECT_EQ(lines_.History(3, ModemLine::Dtr), std::vector<bool>{false});
  EXPECT_TRUE(boxes_.Boxes().empty());

  // The device itself got the speed and the raw mode.
  termios t;
  // The Handle is a file descriptor on the pty, so the device state can be read back directly.
  ASSERT_EQ(tcgetattr(com.Handle, &t), 0);
  EXPECT_EQ(cfgetospeed(&t), B9600);
  EXPECT_FALSE(t.c_cflag & CRTSCTS);
  EXPECT_FALSE(t.c_lflag & (ICANON | ECHO));
  // A VMIN of 0 lets a read return with no byte, which the read timeout test relies on.
  EXPECT_EQ(t.c_cc[VMIN], 0);
}

// With the same empty section as COM3, COM2 instead gets RTS and DTR control enabled, and both
// lines are left high.
TEST_F(SerialPortTest, Com2KeepsRtsAndDtrRaised) {
  ASSERT_TRUE(Open(2));
  EXPECT_EQ(ComPortTable[2].LineSettings.Flags & DcbFlag::RtsControlMask, DcbFlag::RtsControlEnable);
  EXPECT_EQ(ComPortTable[2].LineSettings.Flags & DcbFlag::DtrControlMask, DcbFlag::DtrControlEnable);
  EXPECT_TRUE(lines_.State(2, ModemLine::Rts));
  EXPECT_TRUE(lines_.State(2, ModemLine::Dtr));
}

// One row per settings case: name becomes the test name suffix, section is the raw ini text after
// the header, and the remaining fields are the expected record values.
struct LineSettingsCase {
  const char* name;
  int port;
  const char* section;
  std::uint32_t baud;
  int byteSize;
  int parity;
  int stopBits;
  std::uint32_t flags;
};

class SerialPortSettingsTest : public SerialPortTest, public ::testing::WithParamInterface<LineSettingsCase> {};

// The record is checked first, then the device: BaudRateSpeed must accept the expected baud so the
// speed on the pty can be compared.
TEST_P(SerialPortSettingsTest, SectionGivesLineSettings) {
  const LineSettingsCase& c = GetParam();
  ASSERT_TRUE(Open(c.port, c.section));
  const LineSettingsRecord& s = ComPortTable[c.port].LineSettings;
  EXPECT_EQ(s.BaudRate, c.baud);
  EXPECT_EQ(s.ByteSize, c.byteSize);
  EXPECT_EQ(s.Parity, c.parity);
  EXPECT_EQ(s.StopBits, c.stopBits);
  EXPECT_EQ(s.Flags, c.flags);

  termios t;
  ASSERT_EQ(tcgetattr(ComPortTable[c.port].Handle, &t), 0);
  speed_t speed;
  ASSERT_TRUE(BaudRateSpeed(c.baud, speed));
  EXPECT_EQ(cfgetospeed(&t), speed);
  // The device flags follow the record: CSTOPB only with two stop bits, CRTSCTS only with
  // OutxCtsFlow, and IXOFF only with InX.
  EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.stopBits == TwoStopBits);
  EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, (c.flags & DcbFlag::OutxCtsFlow) != 0);
  EXPECT_EQ((t.c_iflag & IXOFF) != 0, (c.flags & DcbFlag::InX) != 0);
}

// This is the flag set COM2 starts from, with RTS and DTR enabled and continue-after-XOFF.
constexpr std::uint32_t kEnabled = DcbFlag::RtsControlEnable | DcbFlag::DtrControlEnable | DcbFlag::TxContinueOnXoff;

// Examples: Bit=263 keeps only the low byte, 263 & 0xFF = 7. StoppBit=3 falls back to one stop
// bit. On COM3 the XonXoff, RtsCts and DtrDsr keys change nothing without HandShake. RtsCts=1 on
// COM2 turns RTS control into handshake mode.
INSTANTIATE_TEST_SUITE_P(
    Cases, SerialPortSettingsTest,
    ::testing::Values(
        LineSettingsCase{"Speed7E2", 3, "Baud=19200\r\nBit=7\r\nParitet=Even\r\nStoppBit=2\r\n", 19200, 7, EvenParity,
                         TwoStopBits, DcbFlag::TxContinueOnXoff},
        // The parity letter is tested without regard to anything but its case.
        LineSettingsCase{"LowerCaseEvenIsNoParity", 3, "Paritet=even\r\n", 9600, 8, NoParity, OneStopBit,
                         DcbFlag::TxContinueOnXoff},
        LineSettingsCase{"Odd", 3, "Paritet=O\r\n", 9600, 8, OddParity, OneStopBit, DcbFlag::TxContinueOnXoff},
        LineSettingsCase{"ThreeStopBitsIsOne", 3, "StoppBit=3\r\n", 9600, 8, NoParity, OneStopBit,
                         DcbFlag::TxContinueOnXoff},
        LineSettingsCase{"LowByteOfBit", 3, "Bit=263\r\n", 9600, 7, NoParity, OneStopBit, DcbFlag::TxContinueOnXoff},
        // XON/XOFF makes the second RtsCts read default to false: no CTS flow control.
        LineSettingsCase{"HandShakeXonXoff", 2, "HandShake=1\r\nXonXoff=1\r\n", 9600, 8, NoParity, OneStopBit,
                         kEnabled | DcbFlag::InX},
        LineSettingsCase{"HandShakeDefaults", 2, "HandShake=1\r\n", 9600, 8, NoParity, OneStopBit,
                         kEnabled | DcbFlag::OutxCtsFlow | DcbFlag::OutxDsrFlow},
        LineSettingsCase{"RtsCtsIsRtsHandshake", 2, "RtsCts=1\r\n", 9600, 8, NoParity, OneStopBit,
                         DcbFlag::RtsControlHandshake | DcbFlag::DtrControlEnable | DcbFlag::TxContinueOnXoff},
        LineSettingsCase{"FlowControlNeedsHandShake", 3, "XonXoff=1\r\nRtsCts=1\r\nDtrDsr=1\r\n", 9600, 8, NoParity,
                         OneStopBit, DcbFlag::TxContinueOnXoff}),
    [](const auto& info) { return std::string(info.param.name); });

// Each of these values is rejected by the device: 9 or 4 data bits, or a baud of 12345. Each
// failure leaves Handle at -1 and shows exactly one SetCommState box.
TEST_F(SerialPortTest, SettingTheDeviceCannotTakeFailsWithSetCommStateBox) {
  for (const QByteArray& section : {QByteArray("Bit=9\r\n"), QByteArray("Bit=4\r\n"), QByteArray("Baud=12345\r\n")}) {
    SCOPED_TRACE(section.constData());
    // Counting boxes before each open makes every pass check for exactly one new box.
    const size_t before = boxes_.Boxes().size();
    EXPECT_FALSE(Open(3, section));
    EXPECT_EQ(ComPortTable[3].Handle, -1);
    ASSERT_EQ(boxes_.Boxes().size(), before + 1);
    EXPECT_EQ(boxes_.Boxes().back().caption, QStringLiteral("SetCommState"));
    EXPECT_EQ(boxes_.Boxes().back().text, QStringLiteral("Klarer ikke å sette DCB"));
  }
  // The port was left closed, so it opens again.
  EXPECT_TRUE(Open(3));
}

// A regular file opens but is not a terminal, so reading its state fails and the GetCommState box
// is shown.
TEST_F(SerialPortTest, DeviceThatIsNoTerminalFailsWithGetCommStateBox) {
  tree_.WriteFile(QStringLiteral("not_a_tty"), "x");
  zov::Registry::WriteValue(QStringLiteral("COM5"), tree_.Path(QStringLiteral("not_a_tty")));
  bool ok = true;
  OpenWinCom(5, ok);
  EXPECT_FALSE(ok);
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].caption, QStringLiteral("GetCommState"));
  EXPECT_EQ(boxes_.Boxes()[0].text, QStringLiteral("Får ikke tak i DCB"));
}

// A path that does not exist and a device already held by another port both fail without any box.
TEST_F(SerialPortTest, MissingOrBusyDeviceFailsSilently) {
  zov::Registry::WriteValue(QStringLiteral("COM6"), tree_.Path(QStringLiteral("no_such_device")));
  bool ok = true;
  OpenWinCom(6, ok);
  EXPECT_FALSE(ok);

  ASSERT_TRUE(Open(3));
  pty_.AssignToPort(4);  // the same device under a second port number
  OpenWinCom(4, ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(boxes_.Boxes().empty());

  // Closed, the device is free again.
  CloseWinCom(3);
  OpenWinCom(4, ok);
  EXPECT_TRUE(ok);
}

// All 256 byte values are sent each way, so any translation of bytes by the line would show up as
// a mismatch.
TEST_F(SerialPortTest, BytesPassBothWaysUnchanged) {
  ASSERT_TRUE(Open(3));
  QByteArray all;
  for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));

  for (char c : all) {
    bool ok = false;
    WriteWinComByte(3, static_cast<std::uint8_t>(c), ok);
    ASSERT_TRUE(ok);
  }
  EXPECT_EQ(pty_.Read(256, 2000), all);

  ASSERT_TRUE(pty_.Write(all));
  QByteArray got;
  for (int i = 0; i < 256; ++i) {
    std::uint8_t value = 0;
    bool ok = false;
    ReadWinComByte(3, value, ok);
    ASSERT_TRUE(ok) << i;
    got.append(static_cast<char>(value));
  }
  EXPECT_EQ(got, all);
}

// On timeout, ok is false and value keeps its 0x55, so nothing is written to value on failure.
TEST_F(SerialPortTest, ReadOnIdleLineTimesOutAfterByteTime) {
  ASSERT_TRUE(Open(3));
  std::uint8_t value = 0x55;
  bool ok = true;
  const auto start = std::chrono::steady_clock::now();
  ReadWinComByte(3, value, ok);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(ok);
  EXPECT_EQ(value, 0x55);
  EXPECT_GE(waited, std::chrono::milliseconds(195));
}

// A byte is written at once while the device takes it, and waits the byte time, no more,
// when output is held (as by a flow-control stop).
TEST_F(SerialPortTest, WriteOnHeldLineTimesOutAfterByteTime) {
  ASSERT_TRUE(Open(3));
  // A second, non-blocking descriptor on the same slave suspends output with TCOOFF, so the port's
  // writes back up.
  const int held = ::open(pty_.SlavePath().toLocal8Bit().constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::tcflow(held, TCOOFF), 0);
  bool ok = true;
  auto start = std::chrono::steady_clock::now();
  // The driver's buffer fills first; then one write waits out its time.
  for (int i = 0; i < 1 << 20 && ok; ++i) {
    start = std::chrono::steady_clock::now();
    WriteWinComByte(3, 'x', ok);
  }
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(ok);
  EXPECT_GE(waited, std::chrono::milliseconds(195));
  // The upper bound shows the held write gives up instead of blocking.
  EXPECT_LT(waited, std::chrono::milliseconds(5000));
  ::tcflow(held, TCOON);
  ::close(held);
}

// History is cleared after open so only the three explicit sets are compared; RTS shows both of
// its changes in order.
TEST_F(SerialPortTest, ModemLinesPassThrough) {
  ASSERT_TRUE(Open(3));
  lines_.ClearHistory();
  SetWinComRts(3, true);
  SetWinComDtr(3, true);
  SetWinComRts(3, false);
  EXPECT_EQ(lines_.History(3, ModemLine::Rts), (std::vector<bool>{true, false}));
  EXPECT_EQ(lines_.History(3, ModemLine::Dtr), std::vector<bool>{true});

  // With only CTS raised, true reports on and false reports off. Unreadable lines and a port that
  // is not open both read as off.
  lines_.SetInput(3, ModemLine::Cts, true);
  EXPECT_TRUE(GetWinComCtsDsr(3, true));
  EXPECT_FALSE(GetWinComCtsDsr(3, false));
  lines_.SetReadable(false);
  EXPECT_FALSE(GetWinComCtsDsr(3, true));
  EXPECT_FALSE(GetWinComCtsDsr(4, true));  // not open
}

// Closing sets Handle to -1, lowers RTS and DTR without a box, makes writes fail and frees the
// device for a new open.
TEST_F(SerialPortTest, CloseLowersRtsAndDtrAndFreesTheDevice) {
  ASSERT_TRUE(Open(2));
  lines_.ClearHistory();
  CloseWinCom(2);
  EXPECT_EQ(ComPortTable[2].Handle, -1);
  EXPECT_FALSE(lines_.State(2, ModemLine::Rts));
  EXPECT_FALSE(lines_.State(2, ModemLine::Dtr));
  EXPECT_TRUE(boxes_.Boxes().empty());
  bool ok = true;
  WriteWinComByte(2, 0x41, ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(Open(2));
}

}  // namespace
