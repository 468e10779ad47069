/*
 * Fills the process-frame hook table with the Micro screen's window openers. Four hooks point
 * directly at functions. The two viewer hooks are lambdas, each keeping a single window that is
 * created on first use, parented to the screen, and reshown on later calls.
 */
#include "micro/setup_windows.h"

#include <QPointer>
#include <QWidget>

#include "micro/io_control.h"
#include "micro/machine_setup_form.h"
#include "micro/process_frames.h"
#include "micro/product_form.h"
#include "micro/pump_logs.h"
#include "micro/pump_result_forms.h"

void InstallMicroSetupWindows(QWidget* screen) {
  MicroFrameWindows& hooks = MicroFrameHooks();
  hooks.OpenIoControl = OpenMicroIoControlWindow;
  hooks.EditName = EditMicroName;
  hooks.MachineSetup = OpenMicroMachineSetup;
  hooks.ProductSetup = OpenMicroProductSetup;
  QPointer<QWidget> owner(screen);
  hooks.ShowPumpResults = [owner] {
    // The static pointer is shared by every call of this hook and becomes null when the window is
    // destroyed, so the next call builds a new window.
    static QPointer<TPumpResultForm> results;
    if (!results) {
      results = new TPumpResultForm(owner);
      results->setWindowFlag(Qt::Window);
    }
    results->show();
    results->raise();
  };
  hooks.ShowPumpPower = [owner](bool speedText) {
    static QPointer<TPumpPowerForm> power;
    if (!power) {
      power = new TPumpPowerForm(owner);
      power->setWindowFlag(Qt::Window);
    }
    power->SetMode(speedText ? PumpLogKind::Motor : PumpLogKind::InOut);
    // An already visible window is refreshed through FormShow so the mode just set takes effect.
    if (power->isVisible()) power->FormShow();
    power->show();
    power->raise();
  };
}
