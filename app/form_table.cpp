#include "app/form_table.h"

#include "core/ask_form.h"
#include "core/col_width_form.h"
#include "core/form_translation.h"
#include "core/global_settings.h"
#include "core/mcu_stop_setup.h"
#include "core/program_start.h"
#include "core/text_logs.h"

#include <QApplication>
#include <QMainWindow>

namespace {

QWidget* CreatePlainMainWindow() {
  // What the main window's creation does first: every later window may use the settings.
  LoadSettings();
  InitExtractorLogHeader();
  InitMachineDosingLogHeader();
  InitMachineCycleLogHeader();
  auto* window = new QMainWindow;
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, [] { SaveSettingsOnExit(); });
  window->setObjectName(QStringLiteral("ZovMCUControl"));
  window->setWindowTitle(QString::fromLatin1(kApplicationTitle));
  window->resize(1024, 768);
  return window;
}

}  // namespace

const std::vector<FormEntry>& FormTable() {
  static const std::vector<FormEntry> table = {
      {"TZovMCUControl", CreatePlainMainWindow},
      {"TAskForm", [] { return static_cast<QWidget*>(new TAskForm); }},
      {"TAskForm2", [] { return static_cast<QWidget*>(new TAskForm2); }},
      {"TColWidthForm", [] { return static_cast<QWidget*>(new TColWidthForm); }},
      {"TMCUStopSetup", [] { return static_cast<QWidget*>(new TMCUStopSetup); }},
  };
  return table;
}

QWidget* CreateAllForms() {
  QWidget* mainWindow = nullptr;
  for (const FormEntry& entry : FormTable()) {
    QWidget* form = entry.create();
    RegisterForm(form);
    if (!mainWindow) mainWindow = form;
  }
  if (mainWindow) mainWindow->show();
  return mainWindow;
}
