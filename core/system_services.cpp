#include "core/system_services.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>

QString FirstUsableIPv4(const QList<QStringList>& adapterAddresses) {
  for (const QStringList& adapter : adapterAddresses) {
    if (adapter.isEmpty()) continue;
    const QString& first = adapter.front();
    if (first != QLatin1String("0.0.0.0") && !first.startsWith(QLatin1String("169.254."))) return first;
  }
  return QStringLiteral("ERROR");
}

void GetHostAndIP(QString& host, QString& ip) {
  host = QHostInfo::localHostName();
  if (host.isEmpty()) host = QStringLiteral("ERROR");
  QList<QStringList> adapters;
  for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
    if (nic.flags().testFlag(QNetworkInterface::IsLoopBack)) continue;
    QStringList addresses;
    for (const QNetworkAddressEntry& entry : nic.addressEntries())
      if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) addresses.append(entry.ip().toString());
    adapters.append(addresses);
  }
  ip = FirstUsableIPv4(adapters);
}
