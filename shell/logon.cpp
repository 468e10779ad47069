// The log-on and log-off of the main window. A log-on asks for an identification, finds
// its level (constructor code, the level password of the system's group, or a user's
// password) and the user's rights, and applies them to the menus, the panels, the message
// lists and the windows that follow the rights. A log-off takes all of it away again; it
// also runs at start and, after an hour without input, from the minute timer.
#include "shell/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "core/ask_form.h"
#include "core/basis_form.h"
#include "core/colour_settings.h"
#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/form_translation.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/outbox_queue.h"
#include "core/rights.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/translation.h"
#include "platform/clock.h"
#include "shell/identification.h"
#include "shell/logon_rights.h"
#include "shell/menu_programs.h"
#include "supervision/event_list_grid.h"
#include "supervision/supervision_state.h"

namespace {

// Section names for the VarFil reads and writes below. The user section holds the passwords, user
// names, right rows and warning target; the program section holds plant settings and the active
// user's name.
const QString kLogonUser = QStringLiteral("User");
const QString kLogonProgram = QStringLiteral("Program");
// Clicks on the bottom panel that open the level log-on.
constexpr int kLevelLogonClicks = 6;
// Marks the laundry menu whose title already has the "(n) " prefix, so a second log-on does not
// prepend the count again.
constexpr char kCountShownProperty[] = "CountInCaption";
constexpr int kRedColourValue = 255;
// The tools launcher's number for the file manager once someone is logged on.
constexpr int kFileManagerAfterLogon = 46;

// The plant's configuration as the rules read it.
LogonFacts PlantFacts(int watchdogNumber) {
  // Read afresh on every call, so a log-on or log-off sees the configuration of that moment. The
  // level, the granted fields and jsonExport keep their defaults here. The log-on fills them in,
  // while the log-off passes the facts unchanged, so every rule that reads a right sees nothing
  // granted.
  LogonFacts facts;
  facts.washers = NumberOfWashers;
  facts.tunnels = NumberOfTunnels;
  facts.mcu1 = NumberOfMCU1;
  facts.mcu2 = NumberOfMCU2;
  facts.mcu3 = NumberOfMCU3;
  facts.watchdogNumber = watchdogNumber;
  facts.micro = ReadVarFilInt(kLogonProgram, QStringLiteral("ZovMicro"), 0) > 0;
  facts.customerInUse = CustomerInUse;
  facts.waterFlushing = ReadVarFilInt(kLogonProgram, QStringLiteral("WaterPulsesSec"), 0) > 0;
  facts.ftpActive = ReadVarFilBool(QStringLiteral("ftp"), QStringLiteral("aktive"), false);
  facts.systemCheckList = ReadVarFilBool(kLogonProgram, QStringLiteral("SystemCheckListe"), false);
  facts.countersInUse = ActiveCounterCount > 0;
  facts.analogLogging = AnalogLoggingUsed;
  facts.troubleOut = TroubleOutEnabled;
  // Both counts come from separate ini files in the executable's folder. Zero or a missing key
  // means no menu is rebuilt and the rules hide the menu.
  facts.sites = ReadIniInt(ExeDirectory() + QStringLiteral("Vaskeri"), kLogonProgram, QStringLiteral("Vaskeri"), 0);
  facts.myMenus = ReadIniInt(ExeDirectory() + QStringLiteral("mymenues"), kLogonProgram, QStringLiteral("menues"), 0);
  // Read from this PC's own key whatever directory file it names, as the administrator
  // settings write it.
  QString restore;
  ReadDirectorySetting(true, QStringLiteral("Restore"), restore);
  facts.restoreDisabled = restore == QLatin1String("1");
  return facts;
}

// Fallback caption for a matched user without a stored name: user 1 gives "User-A", user 3 gives
// "User-C".
QString DefaultUserName(int user) { return QStringLiteral("User-") + QChar(QLatin1Char('A').unicode() + user - 1); }

}  // namespace

// The mouse gestures of the panels that log on and off.
class TZovMCUControl::LogonGestures : public QObject {
 public:
  // Parented to the window, so Qt deletes the filter with it; the reference is therefore valid for
  // the filter's whole life.
  explicit LogonGestures(TZovMCUControl& window) : QObject(&window), window_(window) {}

 protected:
  // Only mouse press, release and double-click are considered. The filter always returns false, so
  // the panels still receive every event. Each action runs through Guarded with the panel it came
  // from.
  bool eventFilter(QObject* watched, QEvent* event) override {
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
      return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const bool left = mouse->button() == Qt::LeftButton;
    if (watched == window_.userPanel_ && type == QEvent::MouseButtonDblClick && left) {
      window_.Guarded(watched, [this] { window_.Newuser1Click(); });
    } else if (watched == window_.runningModePanel_) {
      if (type == QEvent::MouseButtonPress) {
        const Qt::MouseButton button = mouse->button();
        const Qt::KeyboardModifiers shift = mouse->modifiers();
        window_.Guarded(watched, [this, button, shift] { window_.loggoffdown(button, shift); });
      } else if (type == QEvent::MouseButtonDblClick && left) {
        window_.Guarded(watched, [this, watched] { window_.Loggoff1Click(watched); });
      }
    } else if (watched == window_.bottomBottomPanel_ && type == QEvent::MouseButtonRelease && left) {
      window_.Guarded(watched, [this] { window_.BottomBottomPanelClick(); });
    }
    return false;
  }

 private:
  TZovMCUControl& window_;
};

// Dereferences the top and bottom panels, the running-mode panel and the four message controls, so
// these must exist first. The popups are only used later, from the menu requests.
void TZovMCUControl::BuildLogonControls() {
  userPanel_ = new QLabel(topPanel_);
  userPanel_->setObjectName(QStringLiteral("UserPanel"));
  userPanel_->setFrameShape(QFrame::Panel);
  userPanel_->setFrameShadow(QFrame::Sunken);
  userPanel_->setMargin(2);
  userPanel_->setMinimumWidth(90);
  userPanel_->setAutoFillBackground(true);
  // If runningModePanel_ is not in the layout, indexOf gives -1 and the user panel goes first. If
  // the layout is not horizontal, the panel is parented but placed in no layout.
  if (auto* top = qobject_cast<QHBoxLayout*>(topPanel_->layout()))
    top->insertWidget(top->indexOf(runningModePanel_) + 1, userPanel_);

  bottomBottomPanel_ = new QLabel(bottomPanel_);
  bottomBottomPanel_->setObjectName(QStringLiteral("BottomBottomPanel"));
  bottomBottomPanel_->setFrameShape(QFrame::Panel);
  bottomBottomPanel_->setMinimumHeight(14);
  if (auto* bottom = qobject_cast<QVBoxLayout*>(bottomPanel_->layout())) bottom->addWidget(bottomBottomPanel_);

  // One filter object serves all three panels; it tells them apart by the watched object.
  logonGestures_ = new LogonGestures(*this);
  for (QWidget* panel : {static_cast<QWidget*>(userPanel_), static_cast<QWidget*>(runningModePanel_),
                         static_cast<QWidget*>(bottomBottomPanel_)})
    panel->installEventFilter(logonGestures_);

  // The message bars and lists share one pop-up; the user panel has its own.
  for (QWidget* control : {static_cast<QWidget*>(eventBar_), static_cast<QWidget*>(errorBar_),
                           static_cast<QWidget*>(events_), static_cast<QWidget*>(errors_)}) {
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(control, &QWidget::customContextMenuRequested, this, [this, control] {
      // While a control carries this property, its next context-menu request only clears the flag
      // and opens no popup.
      if (control->property(kListTextEditProperty).toBool()) {
        control->setProperty(kListTextEditProperty, false);
        return;
      }
      // The shared popup is prepared for the control that asked, each time before it opens at the
      // cursor.
      PrepareGridPopup(control);
      gridPopup_->popup(QCursor::pos());
    });
  }
  userPanel_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(userPanel_, &QWidget::customContextMenuRequested, this, [this] { userPopup_->popup(QCursor::pos()); });
}

QString TZovMCUControl::UserPanelText() const { return userPanel_->text(); }

// The file name carries the current year, so each year's log-ons go to their own file in ProdDir;
// the header line is handed to AppendLogLine with every line.
void TZovMCUControl::LoggUser(const QString& line) {
  AppendLogLine(ProdDir + QStringLiteral("UserLogOn") + QString::number(zov::Now().date().year()) +
                    QStringLiteral(".txt"),
                QStringLiteral("DateTime;User;Result"), line);
}

// Reads the current RightCalibratePumps, so both callers reach this only after the rights have
// been set or cleared.
void TZovMCUControl::LogOnEventErrorGrids() {
  events_->ApplyAdminHide(RightCalibratePumps);
  errors_->ApplyAdminHide(RightCalibratePumps);
}

void TZovMCUControl::loggoffdown(Qt::MouseButton button, Qt::KeyboardModifiers shift) {
  // Anything but Shift with the right button is ignored. Mode 1 makes Newuser1Click leave
  // LogonName unchanged.
  if (button != Qt::RightButton || !(shift & Qt::ShiftModifier)) return;
  LogonMode = 1;
  Newuser1Click();
}

void TZovMCUControl::BottomBottomPanelClick() {
  // The count lives in a property of the panel. Releases 1 to 5 only store the count; the sixth
  // resets it to 0 and opens the log-on in mode 2.
  const int clicks = NumberProperty(bottomBottomPanel_, kLogonClickCountProperty) + 1;
  if (clicks < kLevelLogonClicks) {
    bottomBottomPanel_->setProperty(kLogonClickCountProperty, clicks);
    return;
  }
  bottomBottomPanel_->setProperty(kLogonClickCountProperty, 0);
  LogonMode = 2;
  Newuser1Click();
}

void TZovMCUControl::Newuser1Click() {
  // 1
  const int adm = ReadVarFilInt(kLogonUser, QStringLiteral("Adm"), 1);
  // Together with adm, this picks the level password compared in step 3.
  const int systemNumber = ReadVarFilInt(QStringLiteral("Counter"), QStringLiteral("SystemNumber"), 0);

  // 2: the gestures ask like "Identify" does; what is typed decides the level. Only the
  // prompt of "Identify" is the identification the other windows compare.
  const int mode = LogonMode;
  // The mode is cleared before the dialog, so a cancel, or a missing AskForm, still leaves mode 0
  // for the next "Identify".
  LogonMode = 0;
  if (!AskForm) return;
  // The prompt starts with "*" already filled in.
  QString typed = QStringLiteral("*");
  bool confirmed = false;
  AskForm->Ask(TranslateText(QStringLiteral("Logon")), TranslateText(QStringLiteral("User identification")), typed,
               confirmed, true);
  // A cancel leaves the previous log-on in force: nothing below has run yet.
  if (!confirmed) return;
  if (mode == 0) LogonName = typed;

  // 3, 4
  const bool constructor = IsConstructorCode(typed);
  const QString levelPassword = LevelPassword(systemNumber, adm);
  // An empty level password never grants the administrator level, not even for empty input; the
  // constructor code grants it always.
  const bool admin = constructor || (!levelPassword.isEmpty() && typed == levelPassword);
  AdminAccess = admin;
  ConstructorAccess = constructor;
  // In-place translation follows the log-on from now on.
  SetAdminAccessTest([] { return AdminAccess.load(); });
  ApplyWindowRights(RightsWindow::Checklist);

  // 5
  LastActivity = zov::Now();

  // 6: the first user whose password matches; without one the search ends at the last.
  const int users = StoredUserCount();
  int user = users;
  bool matched = false;
  for (int i = 1; i <= users; ++i) {
    if (UnscramblePassword(ReadVarFil(kLogonUser, QStringLiteral("Password") + QString::number(i), QString())) == typed) {
      user = i;
      matched = true;
      break;
    }
  }

  // 7
  const QString warned = ReadVarFil(kLogonUser, QStringLiteral("SMSWarning"), QString());
  // Only a level-password log-on sends the warning, never the constructor code. The number sent is
  // user - 1: with five users and no match it is 4.
  if (!warned.isEmpty() && admin && !constructor)
    QueueOutboxMessage(warned, QStringLiteral("Masterpass used:") + QString::number(user - 1));

  // 8, 9: a field grants its right only as "1"; "Change wash process" counts any text
  // above "0".
  const QStringList fields = ReadVarFil(kLogonUser, QString::number(user), QString()).split(QLatin1Char(';'));
  LogonFacts facts = PlantFacts(WatchdogNumber);
  facts.admin = admin;
  facts.constructor = constructor;
  facts.jsonExport = JsonExport;
  for (int k = 1; k <= kRightFieldCount; ++k) {
    const QString field = k <= fields.size() ? fields[k - 1] : QString();
    // A string comparison: "1" and "2" grant change wash process; "0" and empty do not.
    const bool stored = k == RightFieldChangeWashProcess ? field.compare(QLatin1String("0")) > 0
                                                          : field == QLatin1String("1");
    // The administrator level grants every field, whatever the row holds.
    facts.granted[static_cast<std::size_t>(k)] = admin || (matched && stored);
  }
  SetGrantedRights(facts.granted);
  // The fallback changes only RightChangeWashProcess. facts.granted keeps the row's value, so the
  // rules never see it, but the washer frames in step 11 do.
  if (!RightChangeWashProcess)
    RightChangeWashProcess = ReadVarFilBool(kLogonProgram, QStringLiteral("AdjustProgramsInWasherWindow"), false);
  // Runs after SetGrantedRights; the rules read only the facts, in the order of the table in
  // logon_rights.
  ApplyLogonRules(this, LogonPhase::LogOn, facts);
  ApplyTunnelViewRights();
  if (tunnelView_) tunnelView_->SetFramesEnabled(facts.Granted(RightEditTunnelFrames));
  LogOnEventErrorGrids();
  ApplyWindowRights(RightsWindow::PlantWindow);

  // 10
  ApplyWindowRights(RightsWindow::McuIo);
  ApplyWindowRights(RightsWindow::Mcu2Io);
  ApplyWindowRights(RightsWindow::MvWindow);
  // The MCU3 and energy windows follow the rights only when the plant has an MCU3.
  if (facts.mcu3 > 0) {
    ApplyWindowRights(RightsWindow::Mcu3Io);
    ApplyWindowRights(RightsWindow::EnergyWindows);
  }
  if (WatchdogNumber == 4) ApplyWindowRights(RightsWindow::ComputerIo);

  // 11
  for (TMaskinFrameOps* frame : washerFrames_) {
    if (!frame) continue;
    frame->EnableEdits(RightChangeWashProcess);
    frame->ShowUserControls();
  }

  // 12
  QString panel;
  // Administrator first, then the matched user's stored name, else "Anonymous". The constructor
  // code overrides all three, and the text chosen is also stored as the active user.
  if (admin)
    panel = TranslateText(QStringLiteral("Administrator"));
  else if (matched)
    panel = ReadVarFil(kLogonUser, QStringLiteral("UserName") + QString::number(user), DefaultUserName(user));
  else
    panel = TranslateText(QStringLiteral("Anonymous"));
  if (constructor) panel = QStringLiteral("Construction");
  userPanel_->setText(panel);
  WriteVarFil(kLogonProgram, QStringLiteral("ActiveUser"), panel);

  // 13: trouble messages set off show on the user panel.
  QPalette palette = userPanel_->palette();
  // Red while trouble messages are set off, otherwise the application's normal button colour.
  palette.setColor(QPalette::Window, facts.troubleOut ? ColourFromValue(kRedColourValue)
                                                      : QApplication::palette().color(QPalette::Button));
  userPanel_->setPalette(palette);

  // 14, 15
  if (facts.sites > 0 && admin) RebuildLaundryMenu(facts.sites);
  if (facts.myMenus > 0) RebuildMyMenu(facts.myMenus);

  // 16
  LoggUser(DateTimeText(zov::Now()) + QLatin1Char(';') + panel + QStringLiteral(";On;") +
           BoolToText(fileMenu_->isEnabled()));

  // 17
  if (facts.micro) ApplyWindowRights(RightsWindow::MicroScreen);

  // 18
  if (QAction* fileManager = MenuItem(QStringLiteral("TotalCommander1")))
    fileManager->setProperty(kHelpContextProperty, kFileManagerAfterLogon);
}

// Names for sites 1..n are sorted case-insensitively. The stable sort keeps equal names in number
// order, and each entry keeps its site number: site 3 named "Alpha" comes first as "Laundry3" with
// help context 3.
void TZovMCUControl::RebuildLaundryMenu(int sites) {
  auto* menu = findChild<QMenu*>(QStringLiteral("Laundry1"));
  if (!menu) return;
  const QString file = ExeDirectory() + QStringLiteral("Vaskeri");
  struct Site {
    QString name;
    int number;
  };
  std::vector<Site> list;
  for (int n = 1; n <= sites; ++n)
    list.push_back({ReadIni(file, QStringLiteral("vaskeri") + QString::number(n), QStringLiteral("Navn"), QString()), n});
  std::stable_sort(list.begin(), list.end(), [](const Site& a, const Site& b) {
    return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
  });
  menu->clear();
  for (const Site& site : list) {
    QAction* item = menu->addAction(site.name);
    item->setObjectName(QStringLiteral("Laundry") + QString::number(site.number));
    item->setProperty(kHelpContextProperty, site.number);
  }
  // The title gets the count prefix once; later log-ons only replace the entries.
  if (!menu->property(kCountShownProperty).toBool()) {
    menu->setTitle(QStringLiteral("(") + QString::number(sites) + QStringLiteral(") ") + menu->title());
    menu->setProperty(kCountShownProperty, true);
  }
}

// Entries stay in file order, unsorted; an entry without a name is still added, with an empty
// caption.
void TZovMCUControl::RebuildMyMenu(int entries) {
  auto* menu = findChild<QMenu*>(QStringLiteral("MyMenu1"));
  if (!menu) return;
  const QString file = ExeDirectory() + QStringLiteral("mymenues");
  menu->clear();
  for (int n = 1; n <= entries; ++n) {
    const QString section = QStringLiteral("MenuName") + QString::number(n);
    QAction* item = menu->addAction(ReadIni(file, section, QStringLiteral("Name"), QString()));
    item->setObjectName(QStringLiteral("MyMenuEntry") + QString::number(n));
    const QString exeFile = ReadIni(file, section, QStringLiteral("exefile"), QString());
    item->setToolTip(exeFile);
    // The hint would give the caption when the entry names no file.
    item->setProperty(kExeFileProperty, exeFile);
  }
}

// A null sender means the start-up call from LogOff. Any other sender also resets the washer
// frames, the tunnel view and the windows that follow the rights.
void TZovMCUControl::Loggoff1Click(QObject* sender) {
  // 1: the constructor state and the typed identification go too, so no window keeps
  // what the last user was allowed.
  AdminAccess = false;
  ConstructorAccess = false;
  LogonName.clear();
  WriteVarFil(kLogonProgram, QStringLiteral("ActiveUser"), QStringLiteral("None"));

  // 2, 3
  ApplyLogonRules(this, LogonPhase::LogOff, PlantFacts(WatchdogNumber));

  // 4
  ClearAllRights();

  // 5: at start the other windows do not exist yet.
  const bool micro = ReadVarFilInt(kLogonProgram, QStringLiteral("ZovMicro"), 0) > 0;
  if (sender) {
    for (TMaskinFrameOps* frame : washerFrames_) {
      if (!frame) continue;
      frame->EnableEdits(false);
      frame->ShowUserControls();
    }
    ApplyWindowRights(RightsWindow::WasherStatus);
    if (tunnelView_) {
      tunnelView_->ShowTunnelButtons(false, false, false);
      tunnelView_->SetFramesEnabled(false);
    }
    for (RightsWindow window : {RightsWindow::PlantWindow, RightsWindow::McuIo, RightsWindow::Mcu2Io,
                                RightsWindow::Mcu3Io, RightsWindow::MvWindow, RightsWindow::EnergyWindows,
                                RightsWindow::Checklist, RightsWindow::ComputerIo})
      ApplyWindowRights(window);
    if (micro) ApplyWindowRights(RightsWindow::MicroScreen);
  }

  // 6
  userPanel_->setText(TranslateText(QStringLiteral("Anonymous")));
  // The log-off line has no file-menu field, unlike the log-on's.
  LoggUser(DateTimeText(zov::Now()) + QLatin1Char(';') + userPanel_->text() + QStringLiteral(";Off"));
  LogOnEventErrorGrids();
  // These windows are closed outright rather than left open with their rights taken away.
  for (RightsWindow window : {RightsWindow::Counters, RightsWindow::McuIo, RightsWindow::Mcu2Io, RightsWindow::Mcu3Io,
                              RightsWindow::McuOutputs, RightsWindow::WasherPicture})
    CloseWindowAtLogOff(window);
  // The users editor is an administrator's window.
  if (Identification && Identification->isVisible()) Identification->close();
}

// The start-up call: with no sender, the windows that do not exist yet are skipped.
void TZovMCUControl::LogOff() { Loggoff1Click(nullptr); }

void TZovMCUControl::AutomaticLogOff() {
  // Only while someone is logged on; without AllUsersOut only an administrator's log-on.
  if (!fileMenu_->isEnabled()) return;
  // Without the automatic log-off setting, only an administrator's log-on times out.
  if (!AutoLogoffEnabled && !AdminAccess) return;
  // An invalid LastActivity logs off at once. Otherwise one hour must pass: with last input at
  // 10:00, the check at 11:00 keeps the log-on and the one at 11:01 ends it.
  if (LastActivity.isValid() && zov::Now() <= LastActivity.addSecs(3600)) return;
  // The timer is passed as the sender so that the open windows are reset too.
  Loggoff1Click(minuttTimer_);
}
