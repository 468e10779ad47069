#pragma once
// A main window on a plant of settings files, with the shared prompt played by the test.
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

class LogonWindowTest : public ::testing::Test {
 protected:
  LogonWindowTest() : clock_(QDateTime(QDate(2025, 3, 14), QTime(9, 0, 0))) {
    tree.UseStandardDirectories();
    zov::SetClock(&clock_);
    ClearNeighbourServices();
    ShellStart() = ShellStartServices();
    ReopenableWindows().clear();
    ClearRightsWindowHooks();
    OverrideExeDirectory(tree.Path(QStringLiteral("Program/")));
    savedEnd_ = TZovMCUControl::ProgramEnd();
    TZovMCUControl::ProgramEnd() = [this](int, bool) { ++ends; };
  }
  ~LogonWindowTest() override {
    if (window) {
      if (!ends) window->close();
      EXPECT_TRUE(QTest::qWaitFor([this] { return ends > 0; }, 10000));
      delete window;
    }
    TZovMCUControl::ProgramEnd() = savedEnd_;
    ClearNeighbourServices();
    ClearRightsWindowHooks();
    OverrideExeDirectory(QString());
    SetAdminAccessTest({});
    AdminAccess = false;
    ConstructorAccess = false;
    LogonName.clear();
    ClearAllRights();
    zov::SetClock(nullptr);
  }

  // VarFil.ini of the plant; `more` holds whole sections.
  void Plant(const QByteArray& program, const QByteArray& more = QByteArray()) {
    tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Program]\r\nVer=Quenmar V8\r\n" + program + more);
  }
  void SecretsFile(const QByteArray& logon) { tree.WriteFile(QStringLiteral("etc/secrets.ini"), "[Logon]\r\n" + logon); }
  void Create() { window = new TZovMCUControl; }
  void Show() {
    if (!window) Create();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  }
  // Closes the window before stand-ins of the test body go.
  void Finish() {
    if (!window) return;
    window->close();
    EXPECT_TRUE(QTest::qWaitFor([this] { return ends > 0; }, 10000));
    delete window;
    window = nullptr;
    ends = 0;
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
  void Advance(std::int64_t ms) { clock_.Advance(ms); }

  TempTree tree;
  BoxRecorder boxes;
  TAskForm ask;
  PromptPlayer prompts{ask};
  TZovMCUControl* window = nullptr;
  int ends = 0;

 private:
  zov::ManualClock clock_;
  std::function<void(int, bool)> savedEnd_;
};

}  // namespace zov::test
