/*
 * Builds each MCU interface's protocol table from the washer and tunnel sections of VarFil, and
 * sends it on the MCU line. BuildProtocolTable reads the washers first and then the tunnels, so a
 * tunnel that names the same interface and input as a washer overwrites the washer's mark.
 * SendProtocolTables builds a fresh table at every call and sends one ProtokollInit for each
 * interface it picks.
 */
#include "washer/protocol_tables.h"

#include <QString>

#include "core/global_settings.h"
#include "core/ini_access.h"
#include "mcu/mcu12_commands.h"

namespace {

// Inputs are numbered 1..4 in the settings and are stored at index position - 1. A missing key
// reads as 0 and fails this check.
bool ProtocolPositionValid(int position) { return position >= 1 && position <= 4; }
// Interface numbers index the table directly, and slot 0 stays unused. Limiting them to
// 1..kProtocolInterfaces keeps them inside the kProtocolInterfaces + 1 slots.
bool ProtocolInterfaceValid(int interfaceNumber) { return interfaceNumber >= 1 && interfaceNumber <= kProtocolInterfaces; }

}  // namespace

ProtocolTable BuildProtocolTable() {
  ProtocolTable table{};
  const int washers = NumberOfWashers;
  for (int n = 1; n <= washers; ++n) {
    const QString section = QStringLiteral("Extractor") + QString::number(n);
    const int position = ReadVarFilInt(section, QStringLiteral("ProtocolPos"), 0);
    const int interfaceNumber = ReadVarFilInt(section, QStringLiteral("MCUInterFaceNr"), 0);
    const int type = ReadVarFilInt(section, QStringLiteral("WasherType"), 0);
    if (!ProtocolPositionValid(position) || !ProtocolInterfaceValid(interfaceNumber)) continue;
    // Only washer types 6, 8 and 12 take a protocol input. Washers of any other type are skipped,
    // even when position and interface are valid.
    if (type != 6 && type != 8 && type != 12) continue;
    ProtocolTableEntry& entry = table[static_cast<size_t>(interfaceNumber)];
    entry.Positions[static_cast<size_t>(position - 1)] = 1;
    entry.InUse = true;
  }
  const int tunnels = NumberOfTunnels;
  for (int n = 1; n <= tunnels; ++n) {
    const QString section = QStringLiteral("Tunnel") + QString::number(n);
    const int position = ReadVarFilInt(section, QStringLiteral("DataBagStartInput"), 0);
    const int interfaceNumber = ReadVarFilInt(section, QStringLiteral("MCUInterFace"), 0);
    const int rail = ReadVarFilInt(section, QStringLiteral("RailSystem"), 0);
    if (!ProtocolPositionValid(position) || !ProtocolInterfaceValid(interfaceNumber)) continue;
    if (rail != 2 && rail != 3 && rail != 5) continue;
    ProtocolTableEntry& entry = table[static_cast<size_t>(interfaceNumber)];
    // A tunnel with RailSystem 5 on input 2 of interface 7 sets table[7].Positions[1] to 2.
    // RailSystem 3 there would set it to 1.
    entry.Positions[static_cast<size_t>(position - 1)] = rail == 3 ? 1 : 2;
    entry.RailSystem5 = rail == 5 ? 1 : 0;
    entry.InUse = true;
  }
  return table;
}

void SendProtocolTables(int interfaceNumber) {
  const ProtocolTable table = BuildProtocolTable();
  for (int i = 1; i <= kProtocolInterfaces; ++i) {
    const ProtocolTableEntry& entry = table[static_cast<size_t>(i)];
    if (!entry.InUse || (interfaceNumber != 0 && interfaceNumber != i)) continue;
    bool ok = false;
    ProtokollInit(QStringLiteral("MCUProt"), McuComPort, i, entry.Positions[0], entry.Positions[1],
                  entry.Positions[2], entry.Positions[3], static_cast<std::uint8_t>(entry.RailSystem5), ok);
  }
}
