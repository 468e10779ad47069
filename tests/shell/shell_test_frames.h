#pragma once
// A washer frame that does nothing: tests derive from it and override what they watch.
#include "shell/neighbour_services.h"

class QuietWasherFrame : public TMaskinFrameOps {
 public:
  QWidget* Widget() override { return nullptr; }
  void Setup(int) override {}
  void SaveValues() override {}
  void EnableEdits(bool) override {}
  void ShowUserControls() override {}
  void RefreshProduction() override {}
  void TickUsedTime() override {}
  void SetStatusText(const QString&) override {}
  void ShowMachineState(int, int, int, int, int, int, const QString&, const QString&) override {}
  void ReadOperatorValues(int&, int&, int&, int&) override {}
};
