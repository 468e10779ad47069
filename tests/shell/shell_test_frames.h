#pragma once
// A washer frame that does nothing: tests derive from it and override what they watch.
// With an owner it has a widget of its own there, as the window's washer box wants.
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
