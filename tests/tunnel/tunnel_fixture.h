/*
 * Gives tunnel tests a fixture built on ClockedTree. SetUp points the tunnel dosing's picture hook
 * at a RecordingTunnelPicture and plants one tunnel of five modules and one drop. TearDown takes
 * the hook away and zeroes the plant globals, so the next test starts from an empty plant. A test
 * calls Plant again to change the counts, writes settings with Data, and reads Graf4.Rec and
 * Module1.Rec back as raw bytes, taking values out of them with the offset readers.
 */
#pragma once
// A plant of tunnels on a temp tree with the manual clock: the settings globals the view
// reads, a recording process picture, and the raw bytes of the two record files.
#include <QByteArray>
#include <QStringList>

#include <cstring>

#include "core/global_settings.h"
#include "core/record_files.h"
#include "shell/neighbour_services.h"
#include "tests/core/clocked_tree.h"

namespace zov::test {

// Keeps drop and module program calls as text lines, in the order they came, so a test can compare
// the whole sequence. Pump states are dropped.
class RecordingTunnelPicture : public TTunnelprosessform2Ops {
 public:
  void ShowDropProgram(int tunnel, int program) override {
    calls << QStringLiteral("drop %1 %2").arg(tunnel).arg(program);
  }
  void ShowPumpState(int, int, int, int, int) override {}
  void ShowModuleProgram(int tunnel, int module, int program) override {
    calls << QStringLiteral("module %1 %2 %3").arg(tunnel).arg(module).arg(program);
  }
  QStringList calls;
};

class TunnelPlant : public ClockedTree {
 protected:
  void SetUp() override {
    ClockedTree::SetUp();
    // The hook is cleared again in TearDown, so it never points at a picture that belongs to a
    // finished test.
    TunnelDosing().TunnelPicture = [this]() -> TTunnelprosessform2Ops* { return &picture; };
    Plant(1, 5, 1);
  }
  void TearDown() override {
    CloseGrafRecFile();
    TunnelDosing().TunnelPicture = nullptr;
    NumberOfTunnels = 0;
    NumberOfWashers = 0;
    // Index 0 is cleared as well, although Plant only fills slots 1 to kMaxTunnels.
    for (int n = 0; n <= kMaxTunnels; ++n) {
      TunnelModuleCount[n] = 0;
      TunnelDropCount[n] = 0;
    }
    TunnelRestartRequest = 0;
    ClockedTree::TearDown();
  }
  void Plant(int tunnels, int modules, int drops, int washers = 2) {
    NumberOfTunnels = tunnels;
    NumberOfWashers = washers;
    CustomerInUse = true;
    // Every tunnel slot gets the counts, not only the first `tunnels` of them.
    for (int n = 1; n <= kMaxTunnels; ++n) {
      TunnelModuleCount[n] = modules;
      TunnelDropCount[n] = drops;
    }
  }
  void Data(const char* file, const QByteArray& text) { tree.WriteFile(QStringLiteral("Data/") + QLatin1String(file), text); }
  // The whole record file, closed first so that every write is in it.
  QByteArray GrafBytes() {
    CloseGrafRecFile();
    return tree.ReadFile(QStringLiteral("Data/Graf4.Rec"));
  }
  QByteArray ModuleBytes() { return tree.ReadFile(QStringLiteral("Log/sync/Module1.Rec")); }
  // memcpy reads the value at any byte offset, aligned or not, in the host's byte order.
  static double DoubleAt(const QByteArray& bytes, int offset) {
    double v = 0;
    std::memcpy(&v, bytes.constData() + offset, sizeof v);
    return v;
  }
  static std::int32_t IntAt(const QByteArray& bytes, int offset) {
    std::int32_t v = 0;
    std::memcpy(&v, bytes.constData() + offset, sizeof v);
    return v;
  }
  static std::uint16_t WordAt(const QByteArray& bytes, int offset) {
    std::uint16_t v = 0;
    std::memcpy(&v, bytes.constData() + offset, sizeof v);
    return v;
  }

  RecordingTunnelPicture picture;
};

}  // namespace zov::test
