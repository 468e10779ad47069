#pragma once
// The hardware (MAC) address behind an IPv4 address, as the system information window
// shows it: six bytes as two lower-case hex digits each, joined by '-'.
//
// The address is looked up without sending anything: first among this computer's own
// interfaces, then in the kernel's neighbour table (the addresses the computer has
// talked to lately). An address in neither gives an empty text and a non-zero code.
#include <QString>

namespace zov {

// The codes besides 0 (found).
inline constexpr int kMacNoAddress = 22;    // the text is no IPv4 address (EINVAL)
inline constexpr int kMacNotFound = 113;    // no interface or neighbour has it (EHOSTUNREACH)

// Sets `mac` ("xx-xx-xx-xx-xx-xx") and gives 0, or gives a code and an empty `mac`.
int GetMacAddress(const QString& ip, QString& mac);

// The same lookup in a neighbour table of the kernel's /proc/net/arp form (complete
// entries only); empty when the address is not in it. `tableFile` names the table.
QString NeighbourTableMac(const QString& tableFile, const QString& ip);

}  // namespace zov
