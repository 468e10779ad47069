#pragma once
// The main menu's tests: the main window offscreen in a temporary program folder with an
// operator or an administrator logged on, the windows each item opens recorded, and
// the helpers the cases read the window with.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTimeEdit>
#include <QTimer>

#include <map>
#include <set>

#include "core/form_translation.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/report_calls.h"
#include "core/rights.h"
#include "core/text_window.h"
#include "core/translation.h"
#include "mcu/event_line_writer.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "shell/menu_programs.h"
#include "shell/menu_windows.h"
#include "core/edit_trans_form.h"
#include "core/grid_draw.h"
#include "shell/restore_form.h"
#include "shell/time_date_set.h"
#include "supervision/event_list_grid.h"
#include "supervision/event_list_model.h"
#include "supervision/trobbel.h"
#include "tests/shell/logon_fixture.h"
#include "tests/shell/shell_test_frames.h"
#include "tests/support/command_scripts.h"
#include "tests/support/modal_dialogs.h"

namespace zov::test {

// The plant of these cases: the log-on fixture's, with the settings that let every item
// of the menus be enabled for the constructor.
inline const QByteArray kMenuPlant =
    "WashExtractors=2\r\nNumberOfTunnels=1\r\nNumberOfMCU1=2\r\nNumberOfMCU2=1\r\nNumberOfMCU3=1\r\n"
    "NewWatchDogNumber=4\r\nJSon=True\r\nCustomer=True\r\nWaterPulsesSec=5\r\nSystemCheckListe=True\r\n"
    "ServiceMenu=True\r\n";
inline const QString kConstructor = QStringLiteral("plomvek");
inline const QString kAdministrator = QStringLiteral("aaaaa1");

inline QList<TTextWindow*> TextWindows() {
  QList<TTextWindow*> found;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* text = qobject_cast<TTextWindow*>(widget); text && text->isVisible()) found << text;
  return found;
}

class MainMenu : public LogonWindowTest {
 protected:
  MainMenu() {
    ClearMenuWindows();
    QDir().mkpath(tree.Path(QStringLiteral("bin")));
    QDir().mkpath(tree.Path(QStringLiteral("Program")));
    oldPath_ = qgetenv("PATH");
    // The desktop's programs of these cases are the tree's recorders.
    qputenv("PATH", tree.Path(QStringLiteral("bin")).toLocal8Bit() + ':' + oldPath_);
    SecretsFile("LevelPasswords0=" + kAdministrator.toLatin1() + "\r\n");
  }
  ~MainMenu() override {
    for (TTextWindow* text : TextWindows()) {
      text->Editor()->document()->setModified(false);
      text->close();
    }
    CloseWindow();
    ClearMenuWindows();
    ClearNeighbourServices();
    ClearReportCalls();
    qputenv("PATH", oldPath_);
    TroubleOutEnabled = false;
    TemporaryLanguage = false;
    SetLanguageFile(QString());
  }

  void ShowLoggedOn(const QString& typed) {
    Show();
    Identify(typed);
  }

  // A script at `relative` in the tree that records its run in `record`: its own path,
  // then each argument in brackets, one a line. The record appears whole.
  QString Recorder(const QString& relative, const QString& record) {
    return WriteRecordingScript(tree, relative, tree.Path(record), {.ownPath = true, .bracketed = true, .whole = true});
  }
  QStringList Recorded(const QString& record) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return tree.Exists(record); }, 10000)) << record.toStdString();
    return RecordedLines(tree.Path(record));
  }

  // Stand-ins for the windows of these classes: each opening is logged by class name.
  void StandInWindows(std::initializer_list<const char*> classes, bool modalResult = false) {
    for (const char* name : classes) {
      const QString className = QLatin1String(name);
      MenuWindow& entry = MenuWindows()[className];
      entry.show = [this, className] { opened << className; };
      entry.showModal = [this, className, modalResult] {
        opened << className + QStringLiteral(" modal");
        return modalResult;
      };
      entry.isVisible = [this, className] { return visible.count(className) > 0; };
      entry.close = [this, className] { opened << className + QStringLiteral(" closed"); };
    }
  }
  QString Registry(const char* name) {
    QString value;
    zov::Registry::ReadValue(QLatin1String(name), &value);
    return value;
  }
  QString Message(const TStringGridEvAl* grid, int row) const {
    return grid->Model().Cell(TEventListModel::kMessageColumn, row);
  }

  QStringList opened;
  std::set<QString> visible;

 private:
  QByteArray oldPath_;
};

}  // namespace zov::test
