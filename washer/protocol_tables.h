#pragma once
// The protocol tables of the MCU cards: which of a card's four protocol inputs carry a
// washer controller's or a tunnel loading system's data, and of which kind. Rebuilt from
// VarFil at every call, so a changed washer or tunnel setting reaches the card at the
// next start, restart of the card, or protocol read that came back empty.
#include <array>

inline constexpr int kProtocolInterfaces = 32;

struct ProtocolTableEntry {
  std::array<int, 4> Positions{};  // 0 unused, 1 washer or rail system 3, 2 rail system 2 or 5
  bool InUse = false;
  int RailSystem5 = 0;  // the last tunnel on the interface decides
};

using ProtocolTable = std::array<ProtocolTableEntry, kProtocolInterfaces + 1>;  // index 1..32

// The table as the washer and tunnel settings give it now.
ProtocolTable BuildProtocolTable();
// Sends the table of every card in use (interface 0) or of that one card, tag "MCUProt",
// on the MCU line. The cards' answers are not evaluated.
void SendProtocolTables(int interfaceNumber);
