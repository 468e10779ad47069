// The hardware address behind an IPv4 address: this computer's own interfaces, the
// kernel's neighbour table (a fixture in the kernel's form) and the addresses nobody has.
#include "platform/mac_address.h"

#include <QNetworkInterface>
#include <QTemporaryDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

TEST(MacAddress, AnAddressOfALocalInterfaceGivesThatInterfacesHardwareAddress) {
  int checked = 0;
  for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
    // Qt gives the address as upper-case pairs joined by colons, such as 52:54:00:AB:CD:0F, while
    // GetMacAddress is expected to give 52-54-00-ab-cd-0f.
    QString expected = nic.hardwareAddress().toLower();
    expected.replace(QLatin1Char(':'), QLatin1Char('-'));
    // Only six-byte addresses, six pairs and five separators making 17 characters, are compared;
    // an interface with an empty or longer hardware address is passed over.
    if (expected.size() != 17) continue;
    for (const QNetworkAddressEntry& entry : nic.addressEntries()) {
      if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol) continue;
      // The preset text shows that GetMacAddress overwrites its output rather than leaving an
      // earlier value in place.
      QString mac = QStringLiteral("stale");
      EXPECT_EQ(zov::GetMacAddress(entry.ip().toString(), mac), 0) << nic.name().toStdString();
      EXPECT_EQ(mac, expected) << nic.name().toStdString();
      // The pattern holds the output to lower-case hex pairs joined by dashes, whatever form the
      // interface reported.
      EXPECT_TRUE(QRegularExpression(QStringLiteral("^([0-9a-f]{2}-){5}[0-9a-f]{2}$")).match(mac).hasMatch());
      ++checked;
    }
  }
  // Without this count the test would pass having compared nothing, for example on a host whose
  // interfaces all failed the length check.
  EXPECT_GT(checked, 0) << "the loopback interface at least has an IPv4 address";
}

// The documentation addresses are meant to be nobody's; on some networks one of them is
// the gateway after all, so the first that neither this computer nor a neighbour holds is
// taken.
QString AddressNobodyHolds() {
  // An unreadable table leaves the text empty, so then only this computer's own addresses can rule
  // a candidate out.
  QFile table(QStringLiteral("/proc/net/arp"));
  const QString neighbours = table.open(QIODevice::ReadOnly) ? QString::fromLatin1(table.readAll()) : QString();
  for (const char* candidate : {"192.0.2.1", "198.51.100.1", "203.0.113.1", "198.51.100.77", "203.0.113.201"}) {
    const QHostAddress address(QString::fromLatin1(candidate));
    bool taken = QNetworkInterface::allAddresses().contains(address);
    for (const QString& line : neighbours.split(QLatin1Char('\n')))
      taken = taken || line.section(QLatin1Char(' '), 0, 0) == QLatin1String(candidate);
    if (!taken) return QString::fromLatin1(candidate);
  }
  // An empty result means every candidate is held; the test below stops on that instead of
  // checking a held address.
  return QString();
}

TEST(MacAddress, AnAddressNobodyAnswersOrNoAddressAtAllGivesAnEmptyTextAndACode) {
  const QString nobody = AddressNobodyHolds();
  ASSERT_FALSE(nobody.isEmpty());
  struct Case {
    QString ip;
    int code;
  };
  // An address no one holds must give kMacNotFound; text that is not an IPv4 address gives
  // kMacNoAddress, whether it is empty, has an octet above 255, is IPv6 or has only three parts.
  for (const Case& c : {Case{nobody, zov::kMacNotFound}, Case{QStringLiteral("not an address"), zov::kMacNoAddress},
                        Case{QString(), zov::kMacNoAddress}, Case{QStringLiteral("10.0.0.256"), zov::kMacNoAddress},
                        Case{QStringLiteral("::1"), zov::kMacNoAddress}, Case{QStringLiteral("1.2.3"), zov::kMacNoAddress}}) {
    QString mac = QStringLiteral("stale");
    EXPECT_EQ(zov::GetMacAddress(c.ip, mac), c.code) << c.ip.toStdString();
    // Every failure clears the output as well as returning its code.
    EXPECT_TRUE(mac.isEmpty()) << c.ip.toStdString();
  }
}

TEST(MacAddress, ANeighbourTheKernelKnowsGivesItsAddressWithoutAsking) {
  // Whatever complete entries the kernel's table holds now (none on an isolated machine).
  QFile table(QStringLiteral("/proc/net/arp"));
  if (!table.open(QIODevice::ReadOnly)) GTEST_SKIP() << "no neighbour table";
  // Throws away the header line.
  table.readLine();
  while (!table.atEnd()) {
    const QStringList f = QString::fromLatin1(table.readLine()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The flags column is hex and bit 0x2 marks a complete entry: 0x6 gives 6 & 2 = 2 and is read,
    // 0x0 is skipped; a short or empty line is skipped too.
    if (f.size() < 4 || !(f[2].toUInt(nullptr, 16) & 0x2)) continue;
    // This computer's own addresses are skipped, so only true neighbours are compared against the
    // table.
    if (QNetworkInterface::allAddresses().contains(QHostAddress(f[0]))) continue;
    QString mac;
    EXPECT_EQ(zov::GetMacAddress(f[0], mac), 0) << f[0].toStdString();
    EXPECT_EQ(mac, f[3].toLower().replace(QLatin1Char(':'), QLatin1Char('-'))) << f[0].toStdString();
  }
}

TEST(MacAddress, TheNeighbourTableGivesCompleteEntriesOnly) {
  QTemporaryDir dir;
  const QString table = dir.filePath(QStringLiteral("arp"));
  QFile file(table);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(
      "IP address       HW type     Flags       HW address            Mask     Device\n"
      "192.168.1.20     0x1         0x2         52:54:00:AB:cd:0f     *        eth0\n"
      "192.168.1.21     0x1         0x0         00:00:00:00:00:00     *        eth0\n"
      "192.168.1.22     0x1         0x6         02:42:ac:11:00:02     *        eth0\n");
  file.close();
  // The mixed case 52:54:00:AB:cd:0f comes back as all lower-case pairs with dashes.
  EXPECT_EQ(zov::NeighbourTableMac(table, QStringLiteral("192.168.1.20")), QStringLiteral("52-54-00-ab-cd-0f"));
  EXPECT_EQ(zov::NeighbourTableMac(table, QStringLiteral("192.168.1.21")), QString()) << "asked, never answered";
  // Flags 0x6 includes the complete bit, so this entry counts like 0x2.
  EXPECT_EQ(zov::NeighbourTableMac(table, QStringLiteral("192.168.1.22")), QStringLiteral("02-42-ac-11-00-02"));
  EXPECT_EQ(zov::NeighbourTableMac(table, QStringLiteral("192.168.1.23")), QString());
  // A table file that does not exist gives empty text, not an error.
  EXPECT_EQ(zov::NeighbourTableMac(dir.filePath(QStringLiteral("missing")), QStringLiteral("192.168.1.20")), QString());
}

}  // namespace
