#pragma once
// The last level and colour of each tank system of the plant view, and the status file
// "Tank.Rec" made of them. Main thread only: the view's frames write them on its timer
// and the same timer writes the file.
#include <QByteArray>

#include <array>

inline constexpr int kMaxTankSystems = 25;

// Indexed by tank-system number 1..kMaxTankSystems; index 0 is unused.
// TankLevel: the last rounded level of a meter tank.
inline std::array<int, kMaxTankSystems + 1> TankLevel{};
// TankState: 0 no reading yet, 1 green, 2 yellow, 3 red.
inline std::array<int, kMaxTankSystems + 1> TankState{};

inline constexpr int kTankStateNone = 0;
inline constexpr int kTankGreen = 1;
inline constexpr int kTankYellow = 2;
inline constexpr int kTankRed = 3;

void ResetTankState();

// The two 100-byte records: the levels, then the states, of tank systems 1..25 as
// little-endian 32-bit integers.
QByteArray TankRecBytes();
// Rewrites "<SynkDir>Tank.Rec" whole (through a temporary file and a rename) and then
// replaces the copy in SynkDir2. False when the file could not be written; then no copy
// is made either.
bool WriteTankRec();
