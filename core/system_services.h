#pragma once
// Host, network, process and desktop helpers on the platform's services.
#include <QList>
#include <QString>
#include <QStringList>

// host: the PC's host name, or "ERROR"; ip: the first usable IPv4 address of the network
// adapters, or "ERROR".
void GetHostAndIP(QString& host, QString& ip);
// The first IPv4 address, in adapter order, that is neither 0.0.0.0 nor an automatic
// private address (169.254.x.x); only the first address of each adapter counts.
// "ERROR" when there is none.
QString FirstUsableIPv4(const QList<QStringList>& adapterAddresses);
