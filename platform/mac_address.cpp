/*
 * Finds the hardware address behind an IPv4 address without sending anything. GetMacAddress checks
 * the text with ParseIpv4, then looks through this computer's own interfaces and, if none has the
 * address, scans a neighbour table file through NeighbourTableMac. Every hardware text found is
 * passed through MacText, so all results share the lower-case, dash-joined form.
 */
#include "platform/mac_address.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QStringList>

namespace zov {

namespace {

// "AA:BB:CC:DD:EE:FF" (either case, ':' or '-') as "aa-bb-cc-dd-ee-ff"; empty when it is
// not six bytes.
QString MacText(const QString& hardware) {
  // Example: " AA:BB:cc:DD:EE:FF " becomes "aa-bb-cc-dd-ee-ff".
  QString text = hardware.trimmed().toLower();
  text.replace(QLatin1Char(':'), QLatin1Char('-'));
  const QStringList bytes = text.split(QLatin1Char('-'));
  if (bytes.size() != 6) return QString();
  for (const QString& b : bytes) {
    bool ok = false;
    // The comma expression runs toInt only for its ok flag: each part must be exactly two hex
    // digits, so "a-bb-cc-dd-ee-ff" gives empty.
    if (b.size() != 2 || (b.toInt(&ok, 16), !ok)) return QString();
  }
  return text;
}

// An IPv4 address in dotted form, or a null address.
QHostAddress ParseIpv4(const QString& ip) {
  const QString text = ip.trimmed();
  const QStringList parts = text.split(QLatin1Char('.'));
  if (parts.size() != 4) return QHostAddress();
  for (const QString& part : parts) {
    bool ok = false;
    const int value = part.toInt(&ok, 10);
    if (!ok || part.isEmpty() || part.size() > 3 || value < 0 || value > 255) return QHostAddress();
  }
  QHostAddress address(text);
  // The protocol check drops any text that QHostAddress does not read as IPv4.
  return address.protocol() == QAbstractSocket::IPv4Protocol ? address : QHostAddress();
}

QString LocalInterfaceMac(const QHostAddress& address) {
  for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces())
    for (const QNetworkAddressEntry& entry : nic.addressEntries())
      if (entry.ip().isEqual(address, QHostAddress::StrictConversion)) return MacText(nic.hardwareAddress());
  return QString();
}

constexpr unsigned kArpEntryComplete = 0x2;  // ATF_COM

}  // namespace

QString NeighbourTableMac(const QString& tableFile, const QString& ip) {
  const QHostAddress wanted = ParseIpv4(ip);
  if (wanted.isNull()) return QString();
  QFile file(tableFile);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return QString();
  // IP address, HW type, Flags, HW address, Mask, Device; the first line is the heading.
  file.readLine();
  while (!file.atEnd()) {
    const QStringList fields = QString::fromLatin1(file.readLine()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Fields are split on runs of spaces; a short line or another address is skipped.
    if (fields.size() < 4 || QHostAddress(fields[0]) != wanted) continue;
    bool ok = false;
    const unsigned flags = fields[2].toUInt(&ok, 16);
    // An entry whose flags lack the complete bit, or do not parse as hex, is skipped.
    if (!ok || !(flags & kArpEntryComplete)) continue;
    const QString mac = MacText(fields[3]);
    // An all-zero or malformed address does not end the search; a later line for the same address
    // may still match.
    if (!mac.isEmpty() && mac != QLatin1String("00-00-00-00-00-00")) return mac;
  }
  return QString();
}

int GetMacAddress(const QString& ip, QString& mac) {
  mac.clear();
  const QHostAddress address = ParseIpv4(ip);
  if (address.isNull()) return kMacNoAddress;
  QString found = LocalInterfaceMac(address);
  // Own interfaces come first, so this computer's own address is found even when the table has no
  // line for it.
  if (found.isEmpty()) found = NeighbourTableMac(QStringLiteral("/proc/net/arp"), ip);
  if (found.isEmpty()) return kMacNotFound;
  mac = found;
  return 0;
}

}  // namespace zov
