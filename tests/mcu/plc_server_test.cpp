// The PLC server with a real TCP client on 127.0.0.1: the ports of each interface, the
// record stored into its tunnel's slot and handed on, the reply built from the slot, the
// logs, and what the server refuses. The ports are moved by the offset seam onto ports
// that are free on this machine.
#include "mcu/plc_server.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>

#include "core/global_settings.h"
#include "core/ini_access.h"
#include "mcu/mcu_thread.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "tests/support/temp_tree.h"
#include "tests/support/waiting.h"

#include <gtest/gtest.h>

#include <mutex>
#include <random>

namespace zov::test {
namespace {

// The TCP sockets this process listens on, found through the kernel: the port is fixed,
// so a connect could reach another test program's server running beside this one.
int OwnListeningSockets() {
  QSet<QByteArray> ownInodes;
  const QDir fds(QStringLiteral("/proc/self/fd"));
  for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
    const QString name = QFile::symLinkTarget(fds.filePath(fd));
    const int open = name.indexOf(QLatin1String("socket:["));
    if (open >= 0) ownInodes.insert(name.mid(open + 8).chopped(1).toLatin1());
  }
  int listening = 0;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    QFile file(QString::fromLatin1(table));
    if (!file.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& line : file.readAll().split('\n')) {
      const QList<QByteArray> fields = line.simplified().split(' ');
      if (fields.size() > 9 && fields[3] == "0A" && ownInodes.contains(fields[9])) ++listening;
    }
  }
  return listening;
}

const QDateTime kPlsTestStart(QDate(2024, 1, 31), QTime(10, 15, 2));

struct StatusHandOver {
  int tunnel;
  std::uint64_t status;
  bool operator==(const StatusHandOver&) const = default;
};

// A record as the PLC sends it: little-endian words at their offsets.
QByteArray PlcRecord(int program, int kilo, int status, std::uint32_t moveWord, int water, int firstValue = 0) {
  QByteArray r(kPlsRecordSize, '\0');
  const auto put = [&r](int offset, int value) {
    r[offset] = static_cast<char>(value & 0xFF);
    r[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
  };
  put(0, program);
  put(4, 0x0404);
  put(6, kilo);
  put(12, status);
  put(14, static_cast<int>(moveWord & 0xFFFF));
  put(16, static_cast<int>(moveWord >> 16));
  for (int k = 1; k <= kPlsValueWords; ++k) put(18 + 2 * (k - 1), firstValue + k - 1);
  put(58, water);
  put(94, 0x9494);
  return r;
}

class PlsServerTest : public ::testing::Test {
 protected:
  PlsServerTest() : clock_(kPlsTestStart) {
    tree_.UseStandardDirectories();
    SetClock(&clock_);
    ClearPlsSlots();
    NumberOfTunnels = 0;
    NumberOfWashers = 0;
    PlsInputSetBits() = [this](int tunnel, std::uint64_t status) {
      std::lock_guard<std::mutex> guard(lock_);
      handed_.push_back({tunnel, status});
    };
    PlsPortOffset() = FreeOffset();
  }
  ~PlsServerTest() override {
    StopPlsServer();
    PlsInputSetBits() = nullptr;
    PlsPortOffset() = 0;
    PlsRecordTimeoutMs() = 10000;
    ClearPlsSlots();
    NumberOfTunnels = 0;
    NumberOfWashers = 0;
    SetClock(nullptr);
  }

  // An offset under which the ports of interfaces 1..20 are free right now.
  static int FreeOffset() {
    std::mt19937 random(std::random_device{}());
    for (int attempt = 0; attempt < 200; ++attempt) {
      const int offset = 20000 + static_cast<int>(random() % 30000);
      bool free = true;
      for (int port = 1284 + offset; port <= 1323 + offset && free; ++port) {
        QTcpServer probe;
        free = probe.listen(QHostAddress::AnyIPv4, static_cast<quint16>(port));
      }
      if (free) return offset;
    }
    ADD_FAILURE() << "no free ports";
    return 0;
  }

  void Tunnel(int n, int railSystem, int interface) {
    NumberOfTunnels = std::max(NumberOfTunnels.load(), n);
    const QString section = QStringLiteral("Tunnel") + QString::number(n);
    WriteVarFil(section, QStringLiteral("RailSystem"), QString::number(railSystem));
    WriteVarFil(section, QStringLiteral("MCUInterface"), QString::number(interface));
  }

  static QString Endpoint(int port, const char* address = "0.0.0.0") {
    return QLatin1String(address) + QLatin1Char(':') + QString::number(port);
  }

  // Sends `bytes` to the port and waits until the server closed the connection.
  static void Send(int port, const QByteArray& bytes) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    ASSERT_TRUE(socket.waitForConnected(30000));
    socket.write(bytes);
    // A refused peer may be closed before its bytes went; what arrived is checked by the
    // caller.
    socket.waitForBytesWritten(30000);
    WaitClosed(socket);
  }
  // What the port sends before it closes the connection.
  static QByteArray Fetch(int port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    EXPECT_TRUE(socket.waitForConnected(30000));
    WaitClosed(socket);
    return socket.readAll();
  }
  static void WaitClosed(QTcpSocket& socket) {
    const QDeadlineTimer deadline(60000);
    while (socket.state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired()) socket.waitForDisconnected(100);
    EXPECT_EQ(socket.state(), QAbstractSocket::UnconnectedState);
  }

  std::vector<StatusHandOver> Handed() {
    std::lock_guard<std::mutex> guard(lock_);
    return handed_;
  }
  int RuntimeLines(const char* part) const { return static_cast<int>(tree_.RuntimeErrors(2024).count(part)); }

  TempTree tree_;
  BoxRecorder boxes_;
  ManualClock clock_;
  std::mutex lock_;
  std::vector<StatusHandOver> handed_;
};

TEST(PlsPortPlan, EachInterfaceHasARecordAndAReplyPort) {
  struct Row {
    int interface;
    PlsPorts ports;
  };
  for (const Row& row : {Row{1, {1284, 1285}}, Row{3, {1288, 1289}}, Row{20, {1322, 1323}}}) {
    EXPECT_EQ(PlsPortsOfInterface(row.interface), row.ports) << row.interface;
    EXPECT_EQ(PlsInterfaceOfPort(row.ports.record), row.interface);
    EXPECT_EQ(PlsInterfaceOfPort(row.ports.reply), row.interface);
  }
  for (int port : {1282, 1283, 1324, 80}) EXPECT_EQ(PlsInterfaceOfPort(port), 0) << port;
}

// Tunnel 2 on interface 3: its record fills its slot and goes on to the tunnel dosing,
// and the reply carries its reply word.
TEST_F(PlsServerTest, ARecordFillsTheTunnelsSlotAndTheReplyCarriesItsWord) {
  Tunnel(1, 1, 1);
  Tunnel(2, 4, 3);
  const PlsPorts ports = PlsPortsOfInterface(3);
  ASSERT_TRUE(StartPlsServer());
  EXPECT_EQ(PlsListeningEndpoints(), QStringList({Endpoint(ports.record), Endpoint(ports.reply)}));

  int value = -1;
  bool received = true;
  PlsReadTunnelWord(2, 0, value, received);
  EXPECT_EQ(value, 0);
  EXPECT_FALSE(received);

  Send(ports.record, PlcRecord(7, 350, 2, 1, 1234, 100));
  ASSERT_TRUE(PollUntil([&] { return !Handed().empty(); }));
  // Status word 2 (bit 1) becomes bit 34; the module-move word bit 0.
  const std::uint64_t status = (std::uint64_t{1} << 34) | 1u;
  EXPECT_EQ(Handed(), (std::vector<StatusHandOver>{{2, status}}));
  EXPECT_TRUE(PlsTestTunnelBit(2, 1));
  EXPECT_TRUE(PlsTestTunnelBit(2, 35));
  EXPECT_FALSE(PlsTestTunnelBit(2, 34));
  EXPECT_FALSE(PlsTestTunnelBit(2, 33));
  EXPECT_FALSE(PlsTestTunnelBit(1, 1));
  PlsReadTunnelWord(2, 0, value, received);
  EXPECT_EQ(value, 1234);
  EXPECT_TRUE(received);
  PlsReadTunnelWord(2, 20, value, received);
  EXPECT_EQ(value, 119);
  int word4 = 0, kilo = 0, program = 0, word94 = 0, water = 0;
  PlsReadTunnelData(2, word4, kilo, program, word94);
  EXPECT_EQ(std::vector<int>({word4, kilo, program, word94}), std::vector<int>({0x0404, 350, 7, 0x9494}));
  PlsReadTunnelWater(2, water);
  EXPECT_EQ(water, 1234);

  // Status bits 0 and 2 land in bits 32 and 33.
  Send(ports.record, PlcRecord(7, 350, 5, 0, 0));
  ASSERT_TRUE(PollUntil([&] { return Handed().size() == 2; }));
  EXPECT_EQ(Handed()[1].status, std::uint64_t{3} << 32);

  PlsSetTunnelReplyBits(2, true, 0x0108);
  PlsSetTunnelReplyBits(2, false, 0x0100);
  QByteArray expected(kPlsReplySize, '\0');
  expected[0] = 8;
  expected[68] = 2;
  EXPECT_EQ(Fetch(ports.reply).toHex().toStdString(), expected.toHex().toStdString());
  // Nothing is logged without IPLogging.
  EXPECT_FALSE(tree_.Exists(QStringLiteral("Error/PlsKontakt.txt")));
  EXPECT_FALSE(tree_.Exists(QStringLiteral("Error/PlsLogg.txt")));
}

TEST_F(PlsServerTest, BothLogsGetTheirLinesWithIpLogging) {
  WriteVarFil(QStringLiteral("Program"), QStringLiteral("IPLogging"), QStringLiteral("True"));
  Tunnel(1, 4, 1);
  const PlsPorts ports = PlsPortsOfInterface(1);
  ASSERT_TRUE(StartPlsServer());
  const QByteArray record = PlcRecord(0x1A2B, 0, 0, 0xFF00FF00u, 0);
  Send(ports.record, record);
  Fetch(ports.reply);
  QString hex;
  for (char byte : record) hex += QStringLiteral("$%1").arg(static_cast<std::uint8_t>(byte), 2, 16, QLatin1Char('0')).toUpper();
  EXPECT_TRUE(hex.startsWith(QLatin1String("$2B$1A$00$00$04$04")));
  EXPECT_EQ(tree_.ReadFile(QStringLiteral("Error/PlsLogg.txt")),
            "Tid;Data\r\n31.01.2024 10:15:02;" + hex.toLatin1() + "\r\n");
  EXPECT_EQ(tree_.ReadFile(QStringLiteral("Error/PlsKontakt.txt")),
            "Tid;Port\r\n31.01.2024 10:15:02;" + QByteArray::number(ports.record) + "\r\n31.01.2024 10:15:02;" +
                QByteArray::number(ports.reply) + "\r\n");
}

TEST_F(PlsServerTest, OnlyTunnelsOneToEightWithRailSystemFourOnInterfacesOneToTwentyAreServed) {
  // No tunnel run by a PLC: nothing listens.
  Tunnel(1, 1, 1);
  EXPECT_FALSE(StartPlsServer());
  EXPECT_TRUE(PlsListeningEndpoints().isEmpty());
  // Interfaces 0 and 21 are no interfaces; tunnel 9 has no slot; a washer of type 9 is not
  // served: one run-time error line each.
  Tunnel(1, 4, 0);
  Tunnel(2, 4, 21);
  Tunnel(3, 4, 20);
  Tunnel(9, 4, 5);
  NumberOfWashers = 2;
  WriteVarFil(QStringLiteral("Extractor2"), QStringLiteral("WasherType"), QStringLiteral("9"));
  ASSERT_TRUE(StartPlsServer());
  const PlsPorts ports = PlsPortsOfInterface(20);
  EXPECT_EQ(PlsListeningEndpoints(), QStringList({Endpoint(ports.record), Endpoint(ports.reply)}));
  EXPECT_EQ(RuntimeLines("Tunnel 9 has no PLC slot"), 1);
  EXPECT_EQ(RuntimeLines("Washer 2 (WasherType 9)"), 1);
  EXPECT_EQ(RuntimeLines("Washer 1"), 0);
  EXPECT_TRUE(boxes_.Boxes().empty());
}

// A record that stops half way closes its connection at the time-out, and the slot keeps
// what it had.
TEST_F(PlsServerTest, AShortRecordIsDroppedAtTheTimeOut) {
  PlsRecordTimeoutMs() = 200;
  Tunnel(1, 4, 2);
  const PlsPorts ports = PlsPortsOfInterface(2);
  ASSERT_TRUE(StartPlsServer());
  Send(ports.record, PlcRecord(1, 2, 0, 3, 4).left(kPlsRecordSize - 1));
  int value = -1;
  bool received = true;
  PlsReadTunnelWord(1, 0, value, received);
  EXPECT_FALSE(received);
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(Handed().empty());
  // The server serves on: a whole record in two pieces is taken.
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(ports.record));
  ASSERT_TRUE(socket.waitForConnected(30000));
  const QByteArray record = PlcRecord(1, 2, 0, 3, 4);
  socket.write(record.left(50));
  ASSERT_TRUE(socket.waitForBytesWritten(30000));
  socket.flush();
  socket.write(record.mid(50));
  ASSERT_TRUE(socket.waitForBytesWritten(30000));
  WaitClosed(socket);
  PlsReadTunnelWord(1, 0, value, received);
  EXPECT_TRUE(received);
  EXPECT_EQ(value, 4);
}

TEST_F(PlsServerTest, APeerNotAllowedIsClosedUnread) {
  zov::Registry::WriteValue(QStringLiteral("PlsAllowedPeers"), QStringLiteral("10.1.2.3; plc-1"));
  Tunnel(1, 4, 1);
  const PlsPorts ports = PlsPortsOfInterface(1);
  ASSERT_TRUE(StartPlsServer());
  EXPECT_EQ(RuntimeLines("PlsAllowedPeers entry \"plc-1\""), 1);
  PlsSetTunnelReplyBits(1, true, 8);
  Send(ports.record, PlcRecord(1, 2, 0, 3, 4));
  EXPECT_TRUE(Fetch(ports.reply).isEmpty());
  int value = -1;
  bool received = true;
  PlsReadTunnelWord(1, 0, value, received);
  EXPECT_FALSE(received);
  EXPECT_TRUE(Handed().empty());
  EXPECT_EQ(RuntimeLines("Connection from 127.0.0.1 refused"), 1);  // once per address and run

  // Allowed, it is served.
  StopPlsServer();
  zov::Registry::WriteValue(QStringLiteral("PlsAllowedPeers"), QStringLiteral("10.1.2.3;127.0.0.1"));
  ASSERT_TRUE(StartPlsServer());
  EXPECT_EQ(Fetch(ports.reply).left(2), QByteArray("\x08\x00", 2));
}

TEST_F(PlsServerTest, TheBindAddressComesFromThisPcsRegistry) {
  zov::Registry::WriteValue(QStringLiteral("PlsBindAddress"), QStringLiteral("127.0.0.1"));
  Tunnel(1, 4, 1);
  const PlsPorts ports = PlsPortsOfInterface(1);
  ASSERT_TRUE(StartPlsServer());
  EXPECT_EQ(PlsListeningEndpoints(),
            QStringList({Endpoint(ports.record, "127.0.0.1"), Endpoint(ports.reply, "127.0.0.1")}));
  EXPECT_EQ(Fetch(ports.reply).size(), kPlsReplySize);
}

// A bind address that cannot be read keeps the server closed rather than opening it on
// every address.
TEST_F(PlsServerTest, ABindAddressThatIsNoAddressListensNowhere) {
  const char* values[] = {"127.0.0.1;", "localhost", "10.0.0.300"};
  Tunnel(1, 4, 1);
  for (const char* value : values) {
    zov::Registry::WriteValue(QStringLiteral("PlsBindAddress"), QLatin1String(value));
    EXPECT_FALSE(StartPlsServer()) << value;
    EXPECT_TRUE(PlsListeningEndpoints().isEmpty()) << value;
    EXPECT_EQ(OwnListeningSockets(), 0) << value;
    EXPECT_EQ(RuntimeLines((QStringLiteral("PlsBindAddress \"") + QLatin1String(value) + QStringLiteral("\" is no address"))
                               .toUtf8()
                               .constData()),
              1)
        << value;
  }
  const auto boxes = boxes_.Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  for (const auto& box : boxes) EXPECT_EQ(box.caption, QStringLiteral("PLSServer - error"));
  EXPECT_TRUE(boxes[0].text.contains(QLatin1String("127.0.0.1;"))) << boxes[0].text.toStdString();

  // The same look finds a server that does listen.
  zov::Registry::WriteValue(QStringLiteral("PlsBindAddress"), QStringLiteral("127.0.0.1"));
  ASSERT_TRUE(StartPlsServer());
  EXPECT_GT(OwnListeningSockets(), 0);
  StopPlsServer();
}

// One port taken by another program: nothing listens, and the box tells why.
TEST_F(PlsServerTest, APortThatCannotBeBoundLeavesTheServerStoppedWithTheErrorBox) {
  Tunnel(1, 4, 1);
  Tunnel(2, 4, 2);
  QTcpServer other;
  ASSERT_TRUE(other.listen(QHostAddress::AnyIPv4, static_cast<quint16>(PlsPortsOfInterface(2).reply)));
  EXPECT_FALSE(StartPlsServer());
  EXPECT_TRUE(PlsListeningEndpoints().isEmpty());
  const auto boxes = boxes_.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, QStringLiteral("PLSServer - error"));
  EXPECT_FALSE(boxes[0].text.isEmpty());
  // The ports of interface 1 are free again.
  QTcpServer probe;
  EXPECT_TRUE(probe.listen(QHostAddress::AnyIPv4, static_cast<quint16>(PlsPortsOfInterface(1).record)));
}

// The tunnel threads reach the slots through their marshalled calls.
class PlsSlotThread : public TMCU {
 public:
  PlsSlotThread() : TMCU(0, QStringLiteral("Tunnel1")) {}
  void SaveState() override {}
  bool bit35 = false;
  bool bit34 = true;
  int word4 = 0, kilo = 0, program = 0, word94 = 0, water = 0, value = 0;
  bool received = false;

 protected:
  void Execute() override {
    bit35 = PlsTestTunnelBit(1, 35);
    bit34 = PlsTestTunnelBit(1, 34);
    PlsReadTunnelData(1, word4, kilo, program, word94);
    PlsReadTunnelWord(1, 3, value, received);
    PlsReadTunnelWater(1, water);
    PlsSetTunnelReplyBits(1, true, 0x30);
  }
};

TEST_F(PlsServerTest, TheThreadsWrappersReachTheSlotInTheMainThread) {
  PlsStoreTunnelRecord(1, PlcRecord(9, 20, 2, 0, 77, 10));
  PlsSlotThread thread;
  thread.start();
  ASSERT_TRUE(SpinUntil([&] { return thread.isFinished(); }));
  EXPECT_TRUE(thread.bit35);
  EXPECT_FALSE(thread.bit34);
  EXPECT_EQ(std::vector<int>({thread.word4, thread.kilo, thread.program, thread.word94, thread.water, thread.value}),
            std::vector<int>({0x0404, 20, 9, 0x9494, 77, 12}));
  EXPECT_TRUE(thread.received);
  EXPECT_EQ(PlsTunnelReplyWord(1), 0x30);
}

}  // namespace
}  // namespace zov::test
