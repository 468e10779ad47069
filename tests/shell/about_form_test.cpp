// The system information window in a temp tree: what it shows at creation, what each
// log-on sees, the queue time of the MCU line over showings, the gauges, the last value
// of a digital counter from a LogD week file, the MAC address box, the logo name typed
// by an administrator, the communication logging switch and, with the main window
// running, its thread count and the cabinet temperature of a simulated computer card.
#include "shell/about_form.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QNetworkInterface>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "core/ask_form.h"
#include "core/global_settings.h"
#include "core/record_files.h"
#include "core/rights.h"
#include "core/translation.h"
#include "mcu/serial_line.h"
#include "platform/clock.h"
#include "platform/ini_file.h"
#include "platform/mac_address.h"
#include "platform/secrets.h"
#include "shell/cpu_last_form.h"
#include "tests/shell/main_window_fixture.h"
#include "tests/support/prompt_player.h"
#include "tests/support/temp_tree.h"

namespace {

using zov::test::BoxRecorder;

// Log-on name that the rights cases treat as the constructor. The "plomvek2" case below shows that
// only the exact name unlocks the constructor fields.
constexpr char kConstructorCode[] = "plomvek";

class AboutTest : public ::testing::Test {
 protected:
  // Ports 4 and 7 let the tests tell which line the port label shows. ComLoad=True in the settings
  // becomes the logging box's initial check.
  AboutTest() {
    tree.UseStandardDirectories();
    zov::SetClock(&clock);
    McuComPort = 4;
    MicroComPort = 7;
    VarFil("Projectname=Vaskeri Nord\r\nSystemNumber=2\r\nComLoad=True\r\n");
  }
  // The form is destroyed first, while the clock and globals it was built with are still set.
  // After that, every global the tests touch is reset, because they are process-wide.
  ~AboutTest() override {
    about.reset();
    AdminAccess = false;
    LogonName.clear();
    McuComPort = 0;
    MicroComPort = 0;
    McuLoadPercent = 0;
    McuWaitPercent = 0;
    ComLoadLogging = false;
    TemporaryLanguage = false;
    ComLineStates[4].LockWaitMs = 0;
    zov::SetClock(nullptr);
  }

  void VarFil(const QByteArray& program) const {
    tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Program]\r\n" + program);
  }
  // Creates one form per test on first use. Later calls show the same form again, so its show-time
  // work runs once more.
  TAbout& Shown() {
    if (!about) about = std::make_unique<TAbout>();
    about->show();
    return *about;
  }
  // isVisibleTo against the form's own window checks the widget's visibility chain, without
  // relying on the window really being on screen.
  static bool Visible(const QWidget* w) { return w->isVisibleTo(w->window()); }

  zov::test::TempTree tree;
  zov::ManualClock clock{QDateTime(QDate(2026, 3, 5), QTime(11, 0))};
  BoxRecorder boxes;
  std::unique_ptr<TAbout> about;
};

TEST_F(AboutTest, CreationShowsTheProgramTheComputerAndThePlant) {
  TAbout& a = Shown();
  EXPECT_EQ(a.Label1->text(), QStringLiteral("Quenmar V8"));
  EXPECT_EQ(a.PortLabel->text(), QStringLiteral("4"));
  EXPECT_EQ(a.Panel3->text(), QStringLiteral("Vaskeri Nord"));
  // SystemNumber and ProjectName come from the settings file the constructor wrote.
  EXPECT_EQ(a.Label4->toolTip(), QStringLiteral("SystemNumber:2"));
  EXPECT_TRUE(a.GroupBox2->title().isEmpty());
  EXPECT_FALSE(a.ComputerName->text().isEmpty());
  // Checked from ComLoad=True, yet hidden until an administrator clicks the title label.
  EXPECT_TRUE(a.LoggeComLast->isChecked());
  EXPECT_FALSE(Visible(a.LoggeComLast));
  EXPECT_FALSE(Visible(a.Label13)) << "no computer control card";

  // A Micro plant shows its own line; the cabinet temperature needs the computer card.
  VarFil("ZovMicro=1\r\nNewWatchDogNumber=4\r\n");
  TAbout micro;
  micro.show();
  // A Micro plant shows MicroComPort, 7, instead of the MCU port.
  EXPECT_EQ(micro.PortLabel->text(), QStringLiteral("7"));
  EXPECT_TRUE(Visible(micro.Label13));
  EXPECT_FALSE(micro.LoggeComLast->isChecked());
}

struct ShowRightsCase {
  bool admin;
  const char* logonName;
  bool computer, constructor;
};

class AboutRights : public AboutTest, public ::testing::WithParamInterface<ShowRightsCase> {};

TEST_P(AboutRights, EachLogOnSeesItsOwnPart) {
  const ShowRightsCase& c = GetParam();
  // The cases run from nothing shown, to the computer fields for an administrator, to both groups
  // for the constructor name. A non-administrator with a near-miss name sees neither.
  AdminAccess = c.admin;
  LogonName = QString::fromLatin1(c.logonName);
  TAbout& a = Shown();
  for (QWidget* w : {static_cast<QWidget*>(a.PortLabel), static_cast<QWidget*>(a.ComputerName),
                     static_cast<QWidget*>(a.IpAddress)})
    EXPECT_EQ(Visible(w), c.computer) << w->objectName().toStdString();
  for (QWidget* w : {static_cast<QWidget*>(a.ThreadCount), static_cast<QWidget*>(a.QueueL),
                     static_cast<QWidget*>(a.QueueM), static_cast<QWidget*>(a.MCU1), static_cast<QWidget*>(a.Teller)})
    EXPECT_EQ(Visible(w), c.constructor) << w->objectName().toStdString();

  // The administrator's clicks.
  QTest::mouseClick(a.Label1, Qt::LeftButton);
  EXPECT_EQ(Visible(a.LoggeComLast), c.admin);
  // The performance form exists before the click, which then shows or leaves it hidden.
  TcpuLastForm performance;
  boxes.Clear();
  QTest::mouseClick(a.Label4, Qt::LeftButton);
  EXPECT_EQ(performance.isVisible(), c.admin);
  performance.hide();

  // The counter panel answers only where the counter fields show.
  boxes.Clear();
  QTest::mouseClick(a.Panel3, Qt::LeftButton);
  // For the constructor, the click replaces the text with the counter value for the spin boxes'
  // defaults. With no LogD file that value is 0.
  EXPECT_EQ(a.Panel3->text(), c.constructor ? QStringLiteral("0") : QStringLiteral("Vaskeri Nord"));
  EXPECT_TRUE(boxes.Boxes().empty()) << "the panel's click is its own, not the MAC box's";
}

INSTANTIATE_TEST_SUITE_P(LogOns, AboutRights,
                         ::testing::Values(ShowRightsCase{false, "", false, false},
                                           ShowRightsCase{true, "Admin1", true, false},
                                           ShowRightsCase{true, kConstructorCode, true, true},
                                           ShowRightsCase{false, "plomvek2", false, false}));

TEST_F(AboutTest, TheQueueTimeGrowsItsMaximumAcrossShowings) {
  // The lock wait at showing is the snapshot that the first tick measures from.
  ComLineStates[4].LockWaitMs = 1000;
  TAbout& a = Shown();
  EXPECT_TRUE(a.QueueTimer->isActive());
  EXPECT_EQ(a.QueueTimer->interval(), 1000);
  // Each tick shows the wait added since the previous tick, and the maximum keeps the largest so
  // far. 1040 gives 40, then 1050 gives 10, then 1150 gives 100, then no change gives 0, with the
  // maximum staying at 100.
  for (auto [waited, current, maximum] : {std::tuple{1040, "40", "40"}, std::tuple{1050, "10", "40"},
                                          std::tuple{1150, "100", "100"}, std::tuple{1150, "0", "100"}}) {
    ComLineStates[4].LockWaitMs = waited;
    a.QueueTimerTimer();
    EXPECT_EQ(a.QueueL->text(), QLatin1String(current)) << waited;
    EXPECT_EQ(a.QueueM->text(), QLatin1String(maximum)) << waited;
  }
  a.close();
  EXPECT_FALSE(a.QueueTimer->isActive());

  // Reopened: a new snapshot, the maximum kept.
  ComLineStates[4].LockWaitMs = 5000;
  a.show();
  ComLineStates[4].LockWaitMs = 5030;
  a.QueueTimerTimer();
  EXPECT_EQ(a.QueueL->text(), QStringLiteral("30"));
  EXPECT_EQ(a.QueueM->text(), QStringLiteral("100"));
  EXPECT_EQ(a.QueueMax(), 100);

  // The gauges copy the load and wait percentages on the same tick.
  McuLoadPercent = 37;
  McuWaitPercent = 4;
  a.QueueTimerTimer();
  EXPECT_EQ(a.GaugeLast->value(), 37);
  EXPECT_EQ(a.GaugeVent->value(), 4);
}

TEST_F(AboutTest, NoMcuLineRunsNoQueueTimer) {
  // With no MCU port there is no line to watch, so no timer is started.
  McuComPort = 0;
  EXPECT_FALSE(Shown().QueueTimer->isActive());
}

TEST_F(AboutTest, TheLastDigitalCounterValueOfTheWeek) {
  // Each record is stamped with the clock's time, which decides the week file it goes into.
  auto record = [this](const QDateTime& at, int code, int value) {
    clock.SetNow(at);
    LogDRecord r;
    r.code = static_cast<std::uint8_t>(code);
    r.value = value;
    ASSERT_TRUE(WriteLogDRecord(r));
  };
  EXPECT_EQ(LastDigitalCounterValue(2, 3), 0) << "no file";
  const QDate monday(2026, 3, 2);
  record(QDateTime(monday, QTime(8, 0)), 9, 120);
  record(QDateTime(monday, QTime(9, 0)), 3, 7);
  // The last record of the channel wins, even over an earlier one. The maximum int comes back
  // whole.
  record(QDateTime(monday.addDays(2), QTime(9, 0)), 9, 2147483647);
  record(QDateTime(monday.addDays(3), QTime(9, 0)), 10, 55);
  clock.SetNow(QDateTime(QDate(2026, 3, 5), QTime(11, 0)));
  // The three calls fit channel = (card − 1) × 6 + counter: card 2, counter 3 is 9; card 1,
  // counter 3 is 3; card 3, counter 1 is 13.
  EXPECT_EQ(LastDigitalCounterValue(2, 3), 2147483647) << "card 2, counter 3 is channel 9";
  EXPECT_EQ(LastDigitalCounterValue(1, 3), 7);
  EXPECT_EQ(LastDigitalCounterValue(3, 1), 0) << "channel 13 has no record";
  // Last week's file is not this week's.
  clock.SetNow(QDateTime(QDate(2026, 3, 9), QTime(8, 0)));
  EXPECT_EQ(LastDigitalCounterValue(2, 3), 0);

  clock.SetNow(QDateTime(QDate(2026, 3, 5), QTime(11, 0)));
  LogonName = QString::fromLatin1(kConstructorCode);
  TAbout& a = Shown();
  // The spin boxes choose the card and counter that the panel click reads.
  a.MCU1->setValue(2);
  a.Teller->setValue(3);
  QTest::mouseClick(a.Panel3, Qt::LeftButton);
  EXPECT_EQ(a.Panel3->text(), QStringLiteral("2147483647"));
}

TEST_F(AboutTest, TheMacAddressBoxForTheShownAddress) {
  TAbout& a = Shown();
  a.IpAddress->setText(QStringLiteral("127.0.0.1"));
  // Clicking at (3,3), beside the logo, reaches the group box's handler, which looks up the MAC
  // address of the address shown.
  QTest::mouseClick(a.GroupBox2, Qt::LeftButton, {}, QPoint(3, 3));  // beside the logo
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("MacAdress for :127.0.0.1"));
  EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("00-00-00-00-00-00"));

  boxes.Clear();
  // Text that is not an address gives the error-code form of the box instead of an address.
  a.IpAddress->setText(QStringLiteral("no address"));
  a.GroupBox2Click();
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("\rErrorCode=%1").arg(zov::kMacNoAddress));
}

TEST_F(AboutTest, TheLogoNameIsAPlainFileInThePictureFolder) {
  QImage red(8, 8, QImage::Format_RGB32);
  red.fill(Qt::red);
  // The second picture sits outside the picture folder and is the target of the escaping names
  // below.
  ASSERT_TRUE(red.save(tree.Path("Bmp/Plant.bmp"), "BMP"));
  ASSERT_TRUE(red.save(tree.Path("Outside.bmp"), "BMP"));
  TAskForm ask;
  zov::test::PromptPlayer player(ask);
  AdminAccess = true;
  TAbout& a = Shown();
  EXPECT_TRUE(a.Logo1->pixmap().isNull()) << "the default picture is not installed here";

  // The player answers the next prompt with "Plant". That name is stored and its picture in Bmp is
  // loaded.
  player.Queue(QStringLiteral("Plant"));
  QTest::mouseClick(a.Logo1, Qt::LeftButton);
  EXPECT_TRUE(boxes.Boxes().empty()) << "the logo's click is its own, not the MAC box's";
  ASSERT_EQ(player.seen.size(), 1u);
  EXPECT_TRUE(player.seen[0].title.contains(QStringLiteral("Program logo navn")));
  EXPECT_EQ(player.seen[0].heading, QStringLiteral("Legg inn nytt navn på logo"));
  EXPECT_EQ(player.seen[0].text, QStringLiteral("Zodudeviduda"));
  EXPECT_EQ(ReadVarFil("Program", "ProgramLogo", ""), QStringLiteral("Plant"));
  EXPECT_FALSE(a.Logo1->pixmap().isNull());

  // Names with a separator, "..", or an absolute path are refused with one message box. The stored
  // name and the loaded picture stay as they were.
  for (const char* typed : {"../Outside", "..\\Outside", "sub/Plant", "..", "/tmp/x"}) {
    boxes.Clear();
    player.Queue(QString::fromLatin1(typed));
    a.Logo1Click();
    EXPECT_EQ(ReadVarFil("Program", "ProgramLogo", ""), QStringLiteral("Plant")) << typed;
    EXPECT_FALSE(a.Logo1->pixmap().isNull()) << typed;
    EXPECT_EQ(boxes.Boxes().size(), 1u) << typed;
  }

  // A stored name that leads out of the folder loads no picture.
  WriteVarFil("Program", "ProgramLogo", "../Outside");
  a.close();
  a.show();
  EXPECT_TRUE(a.Logo1->pixmap().isNull());

  // Only an administrator is asked.
  AdminAccess = false;
  a.Logo1Click();
  // Six prompts means one for "Plant" and five for the refused names. The non-administrator click
  // added none.
  EXPECT_EQ(player.seen.size(), 6u);
}

TEST_F(AboutTest, TheCommunicationLoggingSwitchIsStoredAndTakenAtOnce) {
  AdminAccess = true;
  TAbout& a = Shown();
  QTest::mouseClick(a.Label1, Qt::LeftButton);
  ASSERT_TRUE(Visible(a.LoggeComLast));
  // The global is set apart from the box, so the first click shows that it writes both the global
  // and the stored value.
  ComLoadLogging = true;
  QTest::mouseClick(a.LoggeComLast, Qt::LeftButton);
  EXPECT_FALSE(ComLoadLogging);
  EXPECT_EQ(ReadVarFil("Program", "ComLoad", ""), QStringLiteral("False"));
  QTest::mouseClick(a.LoggeComLast, Qt::LeftButton);
  EXPECT_TRUE(ComLoadLogging);
  EXPECT_EQ(ReadVarFil("Program", "ComLoad", ""), QStringLiteral("True"));
}

TEST_F(AboutTest, CloseKeepsTheSizeInTheLayoutFile) {
  // The size is read from the layout file when the form is shown, and it is written back when the
  // close button is pressed.
  tree.WriteFile(QStringLiteral("Data/melbzovc.ini"), "[Program]\r\nAboutHeight=380\r\nAboutWidth=460\r\n");
  TAbout& a = Shown();
  EXPECT_EQ(a.size(), QSize(460, 380));
  a.resize(480, 400);
  QTest::mouseClick(a.Button1, Qt::LeftButton);
  EXPECT_FALSE(a.isVisible());
  EXPECT_EQ(zov::IniFile::Read(tree.Path("Data/melbzovc.ini"), "Program", "AboutHeight", ""), QStringLiteral("400"));
  EXPECT_EQ(zov::IniFile::Read(tree.Path("Data/melbzovc.ini"), "Program", "AboutWidth", ""), QStringLiteral("480"));
}

// With the main window of a plant whose watchdog is the computer control card.
class AboutWithMainWindow : public zov::test::MainWindowTest {};

TEST_F(AboutWithMainWindow, ThreadCountAndCabinetTemperatureComeFromTheRunningPlant) {
  VarFil("McuCom=4\r\nNumberOfMCU1=1\r\nWashExtractors=1\r\nAlarmCom=5\r\nWatchDog=True\r\nNewWatchDogNumber=4\r\n");
  Cards();
  // The card's raw temperature value appears unchanged with a °C suffix on the next queue tick.
  ComputerCard().Edit([](zov::test::SimMcu5State& card) { card.temperature = 412; });
  StandInThreads();
  Show();
  StopTimers();
  ASSERT_EQ(window->WatchdogNumber, 4);
  TAbout about;  // created at start, before the main window's first showing
  // The constructor name makes the thread count visible. It is cleared at the end because this
  // fixture is not AboutTest, whose destructor would reset it.
  LogonName = QString::fromLatin1(kConstructorCode);
  about.show();
  EXPECT_EQ(about.ThreadCount->text(), QString::number(window->Threads().ThreadCount()));
  EXPECT_TRUE(about.Label13->isVisibleTo(&about));
  about.QueueTimerTimer();
  EXPECT_EQ(about.Label13->text(), QStringLiteral("412°C"));
  about.close();
  LogonName.clear();
}

}  // namespace
