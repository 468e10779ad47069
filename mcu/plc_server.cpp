/*
 * Runs a TCP server in its own thread that takes fixed-size records from the PLCs of tunnels and
 * answers each tunnel's PLC with that tunnel's reply word. ReadPlsServerSetup maps interfaces to
 * tunnels and ports from the settings. StartPlsServer moves a PlsServerWorker into a new QThread
 * and has it listen there, so every connection is served inside that thread. A record is stored in
 * the tunnel's slot under gPlsSlotLock, where the readers and the reply-bit setter of any thread
 * meet it. Start and stop are serialised by gPlsServerLock, and the worker is reached only by
 * blocking queued calls into its thread.
 */
#include "mcu/plc_server.h"

#include <QDateTime>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/text_logs.h"
#include "platform/clock.h"

namespace {

const QString kPlsModule = QStringLiteral("PLSServer");
constexpr int kPlsFirstPort = 1282;
constexpr int kPlsTunnelRailSystem = 4;
constexpr int kPlsWasherType = 9;

// One tunnel's last record and its reply word; all zero, with received false, until a record
// arrives, and again after ClearPlsSlots.
struct PlsTunnelSlot {
  bool received = false;
  int program = 0;
  int word4 = 0;
  int kilo = 0;
  int word94 = 0;
  int water = 0;
  std::uint64_t status = 0;
  // Indexed 1..kPlsValueWords; index 0 is never written, as PlsReadTunnelWord answers index 0 with
  // the water word.
  std::array<int, kPlsValueWords + 1> values{};
  std::uint16_t reply = 0;
};

std::mutex gPlsSlotLock;
// One slot more than tunnels, so tunnel n uses index n and slot 0 stays unused.
std::array<PlsTunnelSlot, kPlsTunnelSlots + 1> gPlsSlots;

bool PlsTunnelInRange(int tunnel) { return tunnel >= 1 && tunnel <= kPlsTunnelSlots; }

// Little-endian: bytes 0x34 0x12 give 0x1234.
int PlsWordAt(const QByteArray& bytes, int offset) {
  return static_cast<std::uint8_t>(bytes[offset]) | (static_cast<std::uint8_t>(bytes[offset + 1]) << 8);
}

// Low word first: bytes 01 00 02 00 give 0x00020001.
std::uint32_t PlsLongAt(const QByteArray& bytes, int offset) {
  return static_cast<std::uint32_t>(PlsWordAt(bytes, offset)) |
         (static_cast<std::uint32_t>(PlsWordAt(bytes, offset + 2)) << 16);
}

// Each byte as "$" and two upper-case hex digits, so 0x0A and 0xFF give $0A$FF.
QString PlsHexBytes(const QByteArray& bytes) {
  QString out;
  out.reserve(bytes.size() * 3);
  for (char byte : bytes)
    out += QLatin1Char('$') + QStringLiteral("%1").arg(static_cast<std::uint8_t>(byte), 2, 16, QLatin1Char('0')).toUpper();
  return out;
}

// What the server was set up with at its start.
struct PlsServerSetup {
  std::array<int, kPlsInterfaces + 1> tunnelOf{};  // interface -> tunnel, 0 none
  bool logging = false;
  QHostAddress bindAddress{QHostAddress::AnyIPv4};
  // True until PlsAllowedPeers has any non-empty entry, even one that is no address.
  bool anyPeer = true;
  std::vector<QHostAddress> allowedPeers;
  std::vector<int> ports;
  // Set when the configured bind address is unusable: nothing may listen.
  QString bindFailure;
};

// Lives in the server's thread: the listening sockets and the open connections.
class PlsServerWorker : public QObject {
 public:
  explicit PlsServerWorker(PlsServerSetup setup) : setup_(std::move(setup)) {}

  // In the server's thread. Empty when every port listens; else the failure's text, and
  // nothing listens.
  QString Listen() {
    // All or none: the first port that cannot listen closes the servers opened before it.
    for (int port : setup_.ports) {
      auto* server = new QTcpServer(this);
      if (!server->listen(setup_.bindAddress, static_cast<quint16>(port))) {
        const QString failure = server->errorString();
        CloseAll();
        return failure;
      }
      QObject::connect(server, &QTcpServer::newConnection, this, [this, server] { TakeConnections(server); });
      servers_.push_back(server);
    }
    return QString();
  }

  void CloseAll() {
    for (QTcpServer* server : servers_) server->close();
    // Sockets are aborted, dropping what is unsent. Then every child of the worker is deleted: the
    // servers, and the sockets with their timers.
    const QList<QTcpSocket*> sockets = findChildren<QTcpSocket*>();
    for (QTcpSocket* socket : sockets) socket->abort();
    qDeleteAll(children());
    servers_.clear();
  }

  QStringList Endpoints() const {
    QStringList endpoints;
    for (QTcpServer* server : servers_)
      if (server->isListening())
        endpoints << server->serverAddress().toString() + QLatin1Char(':') + QString::number(server->serverPort());
    return endpoints;
  }

 private:
  bool PeerAllowed(const QHostAddress& peer) const {
    if (setup_.anyPeer) return true;
    // ConvertV4MappedToIPv4 lets a peer seen as ::ffff:a.b.c.d match the entry a.b.c.d.
    for (const QHostAddress& allowed : setup_.allowedPeers)
      if (allowed.isEqual(peer, QHostAddress::ConvertV4MappedToIPv4)) return true;
    return false;
  }

  void TakeConnections(QTcpServer* server) {
    // One signal may stand for several waiting connections, so all pending ones are taken.
    while (QTcpSocket* socket = server->nextPendingConnection()) {
      // The worker becomes the owner, so CloseAll deletes the socket with the worker's other
      // children.
      socket->setParent(this);
      Serve(socket);
    }
  }

  void Serve(QTcpSocket* socket) {
    const QHostAddress peer = socket->peerAddress();
    if (!PeerAllowed(peer)) {
      const QString text = peer.toString();
      // Only the first refusal of an address is logged while this worker lives.
      if (refusedPeers_.insert(text).second)
        AppendRuntimeErrorLine(kPlsModule, QStringLiteral("Connection from %1 refused: not in PlsAllowedPeers").arg(text));
      Close(socket);
      return;
    }
    const int port = socket->localPort();
    if (setup_.logging)
      AppendLogLine(ErrorDir + QStringLiteral("PlsKontakt.txt"), QStringLiteral("Tid;Port"),
                    DateTimeText(zov::Now()) + QLatin1Char(';') + QString::number(port));
    const int interface = PlsInterfaceOfPort(port);
    const int tunnel = interface > 0 ? setup_.tunnelOf[static_cast<std::size_t>(interface)] : 0;
    // A port outside the known interfaces, or one whose interface has no tunnel, is closed at
    // once.
    if (tunnel <= 0) {
      Close(socket);
      return;
    }
    // The reply port answers without reading anything: the reply record goes out and the
    // connection is closed.
    if (port == PlsPortsOfInterface(interface).reply) {
      socket->write(PlsTunnelReply(tunnel));
      Close(socket);
      return;
    }
    // The record port: exactly one record, within the time-out.
    auto* timer = new QTimer(socket);
    // The timer is the socket's child, so it goes with the socket; its time-out closes the
    // connection with no record stored.
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, socket, [this, socket] { Close(socket); });
    const auto take = [this, socket, tunnel, timer] {
      // Waits until a whole record is buffered; bytes past one record are left unread.
      if (socket->bytesAvailable() < kPlsRecordSize) return;
      timer->stop();
      const QByteArray record = socket->read(kPlsRecordSize);
      PlsStoreTunnelRecord(tunnel, record);
      if (setup_.logging)
        AppendLogLine(ErrorDir + QStringLiteral("PlsLogg.txt"), QStringLiteral("Tid;Data"),
                      DateTimeText(zov::Now()) + QLatin1Char(';') + PlsHexBytes(record));
      Close(socket);
    };
    QObject::connect(socket, &QTcpSocket::readyRead, socket, take);
    // A peer that leaves before its record is complete changes nothing.
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // The time-out is read at each connection, so a changed PlsRecordTimeoutMs holds for new
    // connections only.
    timer->start(PlsRecordTimeoutMs());
    // Bytes may already be buffered before readyRead was connected, so the record is tried once
    // right away.
    take();
  }

  static void Close(QTcpSocket* socket) {
    // No further readyRead may run take once the socket is being closed.
    QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
    socket->disconnectFromHost();  // sends what is written first
    // A socket that is still closing is deleted when it reports disconnected.
    if (socket->state() == QAbstractSocket::UnconnectedState) socket->deleteLater();
    else QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  }

  PlsServerSetup setup_;
  std::vector<QTcpServer*> servers_;
  std::set<QString> refusedPeers_;
};

std::mutex gPlsServerLock;  // start and stop
QThread* gPlsThread = nullptr;
PlsServerWorker* gPlsWorker = nullptr;

// Reads the set-up; empty ports when nothing is to be served.
PlsServerSetup ReadPlsServerSetup() {
  PlsServerSetup setup;
  setup.logging = ReadVarFilBool(QStringLiteral("Program"), QStringLiteral("IPLogging"), false);
  for (int n = 1; n <= NumberOfTunnels; ++n) {
    const QString section = QStringLiteral("Tunnel") + QString::number(n);
    if (ReadVarFilInt(section, QStringLiteral("RailSystem"), 1) != kPlsTunnelRailSystem) continue;
    const int c = ReadVarFilInt(section, QStringLiteral("MCUInterface"), 1);
    if (c < 1 || c > kPlsInterfaces) continue;
    if (!PlsTunnelInRange(n)) {
      AppendRuntimeErrorLine(kPlsModule,
                             QStringLiteral("Tunnel %1 has no PLC slot (tunnels 1..8 only); not served").arg(n));
      continue;
    }
    const PlsPorts ports = PlsPortsOfInterface(c);
    // Two tunnels on one interface add its ports once, and the later tunnel takes the interface.
    if (setup.tunnelOf[static_cast<std::size_t>(c)] == 0) {
      setup.ports.push_back(ports.record);
      setup.ports.push_back(ports.reply);
    }
    setup.tunnelOf[static_cast<std::size_t>(c)] = n;
  }
  std::sort(setup.ports.begin(), setup.ports.end());
  // Washers of type 9 are only reported in the error log; nothing is set up for them.
  for (int n = 1; n <= NumberOfWashers; ++n)
    if (ReadVarFilInt(QStringLiteral("Extractor") + QString::number(n), QStringLiteral("WasherType"), 1) ==
        kPlsWasherType)
      AppendRuntimeErrorLine(kPlsModule, QStringLiteral("Washer %1 (WasherType 9) is not served by the PLC server").arg(n));

  QString bind = QStringLiteral("0.0.0.0");
  ReadDirectorySetting(true, QStringLiteral("PlsBindAddress"), bind);
  // An address meant to narrow the server that cannot be read must not widen it to every
  // address: the server stays closed instead.
  if (!bind.trimmed().isEmpty() && !setup.bindAddress.setAddress(bind.trimmed()))
    setup.bindFailure = QStringLiteral("PlsBindAddress \"%1\" is no address; the server does not listen").arg(bind);
  QString peers;
  ReadDirectorySetting(true, QStringLiteral("PlsAllowedPeers"), peers);
  for (const QString& entry : peers.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QString text = entry.trimmed();
    if (text.isEmpty()) continue;
    // Any non-empty entry narrows the server, even an unreadable one, so a list of only bad
    // entries refuses every peer.
    setup.anyPeer = false;
    QHostAddress address;
    if (address.setAddress(text) && address.protocol() == QAbstractSocket::IPv4Protocol)
      setup.allowedPeers.push_back(address);
    else
      AppendRuntimeErrorLine(kPlsModule, QStringLiteral("PlsAllowedPeers entry \"%1\" is no IPv4 address").arg(text));
  }
  return setup;
}

void StopPlsServerLocked() {
  if (!gPlsThread) return;
  // CloseAll must run in the worker's thread, which owns the sockets; this call waits until it has
  // finished.
  QMetaObject::invokeMethod(gPlsWorker, [] { gPlsWorker->CloseAll(); }, Qt::BlockingQueuedConnection);
  gPlsThread->quit();
  gPlsThread->wait();
  // The thread has ended and the worker has no children left: it may go from here.
  delete gPlsWorker;
  gPlsWorker = nullptr;
  delete gPlsThread;
  gPlsThread = nullptr;
}

}  // namespace

PlsPorts PlsPortsOfInterface(int interface) {
  // Two ports per interface from 1282 on: with offset 0, interface 1 gets record port 1284 and
  // reply port 1285, and interface 2 gets 1286 and 1287.
  const int record = kPlsFirstPort + 2 * interface + PlsPortOffset();
  return {record, record + 1};
}

int PlsInterfaceOfPort(int port) {
  const int c = (port - PlsPortOffset() - (kPlsFirstPort + 2)) / 2 + 1;
  // The guard decides before the computed value: port 1283 gives (-1) / 2 + 1 = 1 by truncating
  // division, yet belongs to no interface. Port 1285 gives 1 / 2 + 1 = 1.
  if (port - PlsPortOffset() < kPlsFirstPort + 2) return 0;
  return c >= 1 && c <= kPlsInterfaces ? c : 0;
}

int& PlsPortOffset() {
  // Shifts every PLC port at once, both when ports are opened and when a port is mapped back to
  // its interface.
  static int offset = 0;
  return offset;
}

int& PlsRecordTimeoutMs() {
  static int ms = 10000;
  return ms;
}

std::function<void(int, std::uint64_t)>& PlsInputSetBits() {
  static std::function<void(int, std::uint64_t)> hook;
  return hook;
}

void ClearPlsSlots() {
  std::lock_guard<std::mutex> guard(gPlsSlotLock);
  gPlsSlots.fill(PlsTunnelSlot());
}

void PlsReadTunnelWord(int tunnel, int index, int& value, bool& received) {
  value = 0;
  received = false;
  if (!PlsTunnelInRange(tunnel) || index < 0 || index > kPlsValueWords) return;
  std::lock_guard<std::mutex> guard(gPlsSlotLock);
  const PlsTunnelSlot& slot = gPlsSlots[static_cast<std::size_t>(tunnel)];
  // Index 0 answers the water word, and 1..kPlsValueWords answer the values from the record's
  // bytes 18 on.
  value = index == 0 ? slot.water : slot.values[static_cast<std::size_t>(index)];
  // received tells whether any record has arrived since the program started or since the last
  // ClearPlsSlots, not whether this one is new.
  received = slot.received;
}

bool PlsTestTunnelBit(int tunnel, int bit) {
  if (!PlsTunnelInRange(tunnel) || bit < 1 || bit > 64) return false;
  std::lock_guard<std::mutex> guard(gPlsSlotLock);
  // Bit n is status bit n - 1: bits 1..32 are the record's long at byte 14, and bits 33..35 come
  // from its status word.
  return (gPlsSlots[static_cast<std::size_t>(tunnel)].status >> (bit - 1)) & 1u;
}

void PlsReadTunnelData(int tunnel, int& word4, int& kilo, int& program, int& word94) {
  word4 = kilo = program = word94 = 0;
  if (!PlsTunnelInRange(tunnel)) return;
  std::lock_guard<std::mutex> guard(gPlsSlotLock);
  const PlsTunnelSlot& slot = gPlsSlots[static_cast<std::size_t>(tunnel)];
  word4 = slot.word4;
  kilo = slot.kilo;
  program = slot.program;
  word94 = slot.word94;
}

void PlsReadTunnelWater(int tunnel, int& water) {
  water = 0;
  if (!PlsTunnelInRange(tunnel)) return;
  std::lock_guard<std::mutex> guard(gPlsSlotLock);
  water = gPlsSlots[static_cast<std::size_t>(tunnel)].water;
}

std::uint16_t PlsTunnelReplyWord(int tunnel) {
  if (!PlsTunnelInRange(tunnel)) return 0;
  std::lock_guard<std::mutex> guard(gPlsSlotLock);
  return gPlsSlots[static_cast<std::size_t>(tunnel)].reply;
}

void PlsSetTunnelReplyBits(int tunnel, bool set, std::uint16_t mask) {
  if (PlsTunnelInRange(tunnel)) {
    std::lock_guard<std::mutex> guard(gPlsSlotLock);
    std::uint16_t& reply = gPlsSlots[static_cast<std::size_t>(tunnel)].reply;
    reply = set ? static_cast<std::uint16_t>(reply | mask) : static_cast<std::uint16_t>(reply & ~mask);
  }
  // Called outside the slot lock and for every request, including one for a tunnel without a slot.
  if (const auto& watcher = PlcTunnelReplyBitsWatcher()) watcher(tunnel, set, mask);
}

void PlsStoreTunnelRecord(int tunnel, const QByteArray& record) {
  if (!PlsTunnelInRange(tunnel) || record.size() < kPlsRecordSize) return;
  const int statusWord = PlsWordAt(record, 12);
  // Status word bits 0, 2 and 1 become bits 0, 1 and 2, so bits 1 and 2 change places: status word
  // 0b010 gives 4, and 0b101 gives 3.
  const std::uint64_t statusBits = (statusWord & 1) + 2 * ((statusWord >> 2) & 1) + 4 * ((statusWord >> 1) & 1);
  const std::uint64_t status = (statusBits << 32) | PlsLongAt(record, 14);
  {
    std::lock_guard<std::mutex> guard(gPlsSlotLock);
    PlsTunnelSlot& slot = gPlsSlots[static_cast<std::size_t>(tunnel)];
    slot.received = true;
    slot.program = PlsWordAt(record, 0);
    slot.word4 = PlsWordAt(record, 4);
    slot.kilo = PlsWordAt(record, 6);
    slot.word94 = PlsWordAt(record, 94);
    slot.water = PlsWordAt(record, 58);
    for (int k = 1; k <= kPlsValueWords; ++k) slot.values[static_cast<std::size_t>(k)] = PlsWordAt(record, 18 + 2 * (k - 1));
    slot.status = status;
  }
  // The hook gets the same 64-bit status after the lock is released.
  if (const auto& hook = PlsInputSetBits()) hook(tunnel, status);
}

QByteArray PlsTunnelReply(int tunnel) {
  QByteArray reply(kPlsReplySize, '\0');
  const std::uint16_t word = PlsTunnelReplyWord(tunnel);
  reply[0] = static_cast<char>(word & 0xFF);
  reply[1] = static_cast<char>(word >> 8);
  // Byte 68 is always 2; every other byte past the reply word is zero.
  reply[68] = 2;
  return reply;
}

bool StartPlsServer() {
  std::lock_guard<std::mutex> guard(gPlsServerLock);
  // Any running server is stopped first, so a call restarts with the settings as they are now.
  StopPlsServerLocked();
  PlsServerSetup setup = ReadPlsServerSetup();
  // No tunnel to serve: false, with no message and no thread.
  if (setup.ports.empty()) return false;
  if (!setup.bindFailure.isEmpty()) {
    AppendRuntimeErrorLine(kPlsModule, setup.bindFailure);
    ShowMessageBox(QStringLiteral("PLSServer - error"), setup.bindFailure);
    return false;
  }

  gPlsThread = new QThread();
  gPlsThread->setObjectName(QStringLiteral("PlsServer"));
  gPlsWorker = new PlsServerWorker(std::move(setup));
  gPlsWorker->moveToThread(gPlsThread);
  gPlsThread->start();
  QString failure;
  // Listen must run in the worker's thread, the owner of its servers, and this thread waits for
  // the answer.
  QMetaObject::invokeMethod(gPlsWorker, [&failure] { failure = gPlsWorker->Listen(); }, Qt::BlockingQueuedConnection);
  if (failure.isEmpty()) return true;
  // A failed listen tears the thread down again, so no half-started server remains.
  StopPlsServerLocked();
  ShowMessageBox(QStringLiteral("PLSServer - error"), failure);
  return false;
}

void StopPlsServer() {
  std::lock_guard<std::mutex> guard(gPlsServerLock);
  StopPlsServerLocked();
}

QStringList PlsListeningEndpoints() {
  std::lock_guard<std::mutex> guard(gPlsServerLock);
  if (!gPlsThread) return {};
  QStringList endpoints;
  // The servers live in the worker's thread, so their addresses are read there while this thread
  // waits.
  QMetaObject::invokeMethod(gPlsWorker, [&endpoints] { endpoints = gPlsWorker->Endpoints(); },
                            Qt::BlockingQueuedConnection);
  return endpoints;
}
