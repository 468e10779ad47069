#pragma once
// A washer frame and a tunnel view that do nothing: tests derive from them and override
// what they watch. With an owner the frame has a widget of its own there, as the
// window's washer box wants; the view is a window of its own.
#include <QWidget>

#include "shell/neighbour_services.h"

class QuietWasherFrame : public TMaskinFrameOps {
 public:
  explicit QuietWasherFrame(QWidget* owner = nullptr) : widget_(owner ? new QWidget(owner) : nullptr) {}
  QWidget* Widget() override { return widget_; }
  void Setup(int) override {}
  void SaveValues() override {}
  void EnableEdits(bool) override {}
  void ShowUserControls() override {}
  void RefreshProduction() override {}
  void TickUsedTime() override {}
  void SetStatusText(const QString&) override {}
  void ShowMachineState(int, int, int, int, int, int, const QString&, const QString&) override {}
  void ReadOperatorValues(int&, int&, int&, int&) override {}

 private:
  QWidget* widget_;
};

class QuietTunnelView : public TGrafFormOps {
 public:
  QWidget* Window() override { return &window; }
  void ShowTunnelButtons(bool, bool, bool) override {}
  void SetFramesEnabled(bool) override {}
  bool ReadBagData(int, int, int, bool, TBagData&) override { return false; }
  void ShowBagData(int, int, int, double, int, int) override {}
  void ShowModuleMeasurement(bool, int, int, int, double, double) override {}
  void MoveBagData(int, int, int, int, int, int, bool) override {}
  void MoveBagsForward(int, int, int, int, int, int, int) override {}
  void ShowTunnelStatus(int, int, const QString&) override {}
  void UpdateModuleTimer(int, int, int) override {}
  void ShowTunnelRunState(int, int, double) override {}
  void SetColumnState(int, int, int, int) override {}
  void ReloadTunnel(int) override {}

  QWidget window;
};
