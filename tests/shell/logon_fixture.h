#pragma once
// The main window on a plant of settings files, with the shared prompt played by the test
// and the rights of a log-on taken back after each case.
#include <QByteArray>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/ask_form.h"
#include "core/basis_form.h"
#include "core/col_width_form.h"
#include "core/directories.h"
#include "core/rights.h"
#include "platform/clock.h"
#include "shell/identification.h"
#include "shell/logon_rights.h"
#include "shell/main_window.h"
#include "shell/neighbour_services.h"
#include "tests/shell/main_window_fixture.h"
#include "tests/support/prompt_player.h"
#include "tests/support/temp_tree.h"

namespace zov::test {

// The plant every case starts from, unless it says otherwise: two washers, one tunnel,
// two MCU cards and one MCU2 card.
inline const QByteArray kLogonPlant =
    "WashExtractors=2\r\nNumberOfTunnels=1\r\nNumberOfMCU1=2\r\nNumberOfMCU2=1\r\nNumberOfMCU3=0\r\n";

// A rights row granting the listed fields: 46 fields each followed by ';'.
inline QByteArray RightsRow(std::initializer_list<int> granted) {
  QByteArray row;
  for (int field = 1; field <= 46; ++field)
    row += (std::find(granted.begin(), granted.end(), field) != granted.end() ? "1;" : "0;");
  return row;
}

inline QByteArray ScrambledLine(int user, const QString& password) {
  return "Password" + QByteArray::number(user) + "=" + ScramblePassword(password).toLatin1() + "\r\n";
}

class LogonWindowTest : public MainWindowTest {
 protected:
  LogonWindowTest() : MainWindowTest(QDateTime(QDate(2025, 3, 14), QTime(9, 0, 0))) {
    boxes.SetAnswer(IdOk);
    ClearRightsWindowHooks();
    OverrideExeDirectory(tree.Path(QStringLiteral("Program/")));
  }
  ~LogonWindowTest() override {
    CloseWindow();
    ClearRightsWindowHooks();
    OverrideExeDirectory(QString());
    SetAdminAccessTest({});
    AdminAccess = false;
    ConstructorAccess = false;
    LogonName.clear();
    ClearAllRights();
  }

  void SecretsFile(const QByteArray& logon) { tree.WriteFile(QStringLiteral("etc/secrets.ini"), "[Logon]\r\n" + logon); }
  void Show() {
    MainWindowTest::Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  }
  // "Identify" with `typed` confirmed.
  void Identify(const QString& typed, bool confirm = true) {
    prompts.Queue(typed, confirm);
    window->MenuItem(QStringLiteral("Newuser1"))->trigger();
  }
  QAction* Item(const char* name) const { return window->MenuItem(QLatin1String(name)); }
  // A property of a menu item or a control of the window.
  bool State(const char* name, ItemProperty property) const {
    QObject* item = FindLogonItem(window, QLatin1String(name));
    EXPECT_NE(item, nullptr) << name;
    return item && ItemPropertyValue(item, property);
  }
  bool Enabled(const char* name) const { return State(name, ItemProperty::Enabled); }
  bool Visible(const char* name) const { return State(name, ItemProperty::Visible); }
  QStringList UserLogLines() const {
    const QString text = QString::fromUtf8(tree.ReadFile(QStringLiteral("Prod/UserLogOn2025.txt")));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
  }

  TAskForm ask;
  PromptPlayer prompts{ask};
};

}  // namespace zov::test
