/*
 * Tests TProsessFrame's tank handling: the yellow low-level warning, the red empty alarm, the
 * standing message slot per tank, and the level suffix. ProsessRecorder registers itself as both
 * the message list and the main window services, so event lines, standing messages and relay
 * activations are collected in its lists. The fixture sets up a plant with three washers and one
 * tunnel, writes the tank system's VarFil.ini section, and reads YellowDate from varfil2 and the
 * outbox afterwards. A frame is placed with InitTankSystem followed by LoadSettings, the order
 * Place keeps.
 */
#include "core/prosess_frame.h"

#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/main_window_services.h"
#include "core/outbox_queue.h"
#include "platform/ini_file.h"
#include "tests/core/clocked_tree.h"

#include <QStringList>

namespace {

// The recorder registers in its constructor and unregisters in its destructor, so the services
// never point at a recorder that has already been destroyed.
struct ProsessRecorder : MessageListServices, MainWindowServices {
  ProsessRecorder() {
    SetMessageListServices(this);
    SetMainWindowServices(this);
  }
  ~ProsessRecorder() override {
    SetMessageListServices(nullptr);
    SetMainWindowServices(nullptr);
  }
  void AddEventLine(bool isError, const QString& line) override {
    // Every line the frame adds to the event list is expected to be an error line.
    EXPECT_TRUE(isError);
    lines.append(line);
  }
  void SetStandingMessage(int slot, const QString& text) override { standing.append(QString::number(slot) + '=' + text); }
  void ActivateAlarmRelays(int mcu, int relay, int seconds) override {
    relays.append(QStringLiteral("%1/%2/%3").arg(mcu).arg(relay).arg(seconds));
  }
  void AddProduction(int, double) override {}
  void ShowProduction(double) override {}
  QStringList lines, standing, relays;
};

class ProsessFrameTest : public zov::test::ClockedTree {
 protected:
  void SetUp() override {
    ClockedTree::SetUp();
    // These plant counts are globals, so they are set for each test here and cleared again in
    // TearDown.
    NumberOfWashers = 3;
    NumberOfTunnels = 1;
  }
  void TearDown() override {
    NumberOfWashers = 0;
    NumberOfTunnels = 0;
    ClockedTree::TearDown();
  }
  void Tank(const QByteArray& keys) { tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "[TankSystem2]\r\n" + keys); }
  QString Key(const char* key) const {
    return ReadVarFil(QStringLiteral("TankSystem2"), QString::fromLatin1(key), QStringLiteral("<none>"));
  }
  QString YellowDate() const {
    return ReadIni(QStringLiteral("varfil2"), QStringLiteral("TankSystem2"), QStringLiteral("YellowDate"),
                   QStringLiteral("<none>"));
  }
  QStringList Outbox() const {
    QStringList out;
    // Reading stops at the first section without a Message, and at most nine sections are looked
    // at.
    for (int n = 1; n < 10; ++n) {
      const QString section = QStringLiteral("Melding%1").arg(n);
      const QString text = zov::IniFile::Read(OutboxFilePath(), section, QStringLiteral("Message"), QString());
      if (text.isEmpty()) break;
      out.append(zov::IniFile::Read(OutboxFilePath(), section, QStringLiteral("Phone"), QString()) + '|' + text);
    }
    return out;
  }
  // A tank frame as it is placed: its tank system, then its settings.
  static void Place(TProsessFrame& frame, int tankSystem) {
    frame.InitTankSystem(tankSystem);
    // LoadSettings reads the settings of the tank system that InitTankSystem set just before.
    frame.LoadSettings();
  }

  ProsessRecorder seen;
};

TEST_F(ProsessFrameTest, TheBaseIsCreatableAndItsVirtualsDoNothing) {
  TProsessFrame frame;
  frame.ShowState(3.5);
  frame.Poll(7);
  ASSERT_NE(frame.FramePanel, nullptr);
  EXPECT_EQ(frame.FramePanel->objectName(), QStringLiteral("FramePanel"));
  frame.TankSystem = 4;
  frame.LoadSettings();
  // LoadSettings on the base frame still leaves TankRedAlarmCount(4) at 65535.
  EXPECT_EQ(TankRedAlarmCount(4), 65535);
}

struct YellowDateCase {
  const char* stored;  // nullptr: no key
  QDateTime expected;
};

TEST_F(ProsessFrameTest, TheNextYellowTimeComesFromTheCounterBook) {
  const QDateTime now = clock.Now();
  // A missing YellowDate gives midnight today, and a stored dd.MM.yyyy hh:mm:ss gives that moment.
  // Text that cannot be read, or an impossible date such as 31 February, gives the current time.
  const YellowDateCase cases[] = {
      {nullptr, QDateTime(now.date(), QTime(0, 0))},
      {"07.03.2024 11:00:00", QDateTime(QDate(2024, 3, 7), QTime(11, 0))},
      {"not a date", now},
      {"31.02.2024 10:00:00", now},
  };
  for (const YellowDateCase& c : cases) {
    tree.WriteFile(QStringLiteral("Data/varfil2.ini"),
                   c.stored ? "[TankSystem2]\r\nYellowDate=" + QByteArray(c.stored) + "\r\n" : QByteArray());
    TProsessFrame frame;
    frame.InitTankSystem(2);
    EXPECT_EQ(frame.TankSystem, 2);
    EXPECT_EQ(frame.NextYellowTime, c.expected) << (c.stored ? c.stored : "(missing)");
  }
}

TEST_F(ProsessFrameTest, TankMessageSetsAndClearsItsStandingSlot) {
  TProsessFrame frame;
  frame.SetTankMessage(3, QStringLiteral("Product Empty (Soap)"));
  frame.SetTankMessage(3, QString());
  // Tank 3's messages use standing slot 658, and an empty text is written to that same slot to
  // clear it.
  EXPECT_EQ(seen.standing, (QStringList{"658=Product Empty (Soap)", "658="}));
}

TEST_F(ProsessFrameTest, LevelSuffix) {
  // Levels of 1 or less get no suffix. Above 1, halves round to the even number: 12.5 gives 12,
  // but 13.5 gives 14.
  EXPECT_EQ(TProsessFrame::LevelSuffix(0.5), QString());
  EXPECT_EQ(TProsessFrame::LevelSuffix(1), QString());
  EXPECT_EQ(TProsessFrame::LevelSuffix(12.4), QStringLiteral(" (12)"));
  EXPECT_EQ(TProsessFrame::LevelSuffix(12.5), QStringLiteral(" (12)"));
  EXPECT_EQ(TProsessFrame::LevelSuffix(13.5), QStringLiteral(" (14)"));
}

TEST_F(ProsessFrameTest, YellowWarningOncePerDayAndItsMessageOncePerLowPeriod) {
  Tank("NextAlarmDay=0\r\nFirstLabel=Soap\r\nSMS=True\r\nphone=123;a@b.c\r\nmessage=Order soap\r\n");
  TProsessFrame frame;
  Place(frame, 2);
  frame.YellowWarning(12.4);
  // One call lists the event with the " (12)" suffix and moves YellowDate one day on. It also
  // queues the configured text with the date, label and suffix, and sets the MailYellow latch.
  EXPECT_EQ(seen.lines, QStringList{"M5;255;10:15:30;28:Low level signal from storage tank:[(Soap) (12)]"});
  EXPECT_EQ(YellowDate(), QStringLiteral("06.03.2024 10:15:30"));
  EXPECT_EQ(Outbox(), QStringList{"123;a@b.c|05.03.2024 10:15:30 Order soap Soap  (12)"});
  EXPECT_EQ(Key("MailYellow"), QStringLiteral("True"));
  // Not again before a day has passed.
  clock.Advance(23 * 3600 * 1000LL);
  frame.YellowWarning(12.4);
  EXPECT_EQ(seen.lines.size(), 1);
  // A day later: listed again, but the message waits for the latch to be cleared.
  clock.Advance(3600 * 1000LL);
  // At 24 hours the warning is listed again, and level 0.5 shows no suffix. No second message is
  // sent while MailYellow is still True.
  frame.YellowWarning(0.5);
  ASSERT_EQ(seen.lines.size(), 2);
  EXPECT_EQ(seen.lines[1], QStringLiteral("M5;255;10:15:30;28:Low level signal from storage tank:[(Soap)]"));
  EXPECT_EQ(Outbox().size(), 1);
  // Clearing the latch by hand lets the next due warning send a message again.
  WriteVarFil(QStringLiteral("TankSystem2"), QStringLiteral("MailYellow"), QStringLiteral("False"));
  clock.Advance(24 * 3600 * 1000LL);
  frame.YellowWarning(3);
  EXPECT_EQ(Outbox().size(), 2);
  // The next time survives a restart.
  TProsessFrame restarted;
  restarted.InitTankSystem(2);
  // A new frame reads back the stored YellowDate, which is one day after the last warning.
  EXPECT_EQ(restarted.NextYellowTime, clock.Now().addDays(1));
}

TEST_F(ProsessFrameTest, RedAlarmWithoutRelayTimeListsNothingButSendsItsMessageOnce) {
  Tank("AlarmOffTim=0\r\nSMS=True\r\nphone=555\r\nmessage=Empty\r\nFirstLabel=Acid\r\n");
  TProsessFrame frame;
  Place(frame, 2);
  for (int minute = 0; minute < 3; ++minute) {
    // With AlarmOffTim at 0, red alarms list nothing and switch no relay. The MailRed latch lets
    // the message go out once over the three calls.
    frame.RedAlarm(0);
    clock.Advance(60 * 1000);
  }
  EXPECT_TRUE(seen.lines.isEmpty());
  EXPECT_TRUE(seen.relays.isEmpty());
  EXPECT_EQ(Outbox(), QStringList{"555|05.03.2024 10:15:30 Empty Acid"}) << "kept trimmed, as every setting is read";
  EXPECT_EQ(Outbox().size(), 1);
  EXPECT_EQ(Key("MailRed"), QStringLiteral("True"));
}

TEST_F(ProsessFrameTest, RedAlarmListedAtOnceThenEveryThirtyOneMinutes) {
  Tank("AlarmOffTim=20\r\nAlarmMCU=3\r\nAlarmRelay=7\r\nNextAlarm=1\r\nNextErrorMessageToEvents=30\r\nFirstLabel=Acid\r\n");
  TProsessFrame frame;
  Place(frame, 2);
  QList<int> listedAt;
  // Called every 10 s for 70 minutes: due once a minute.
  for (int second = 0; second <= 70 * 60; second += 10) {
    const int before = static_cast<int>(seen.lines.size());
    frame.RedAlarm(2.6);
    if (seen.lines.size() > before) listedAt.append(second / 60);
    clock.Advance(10 * 1000);
  }
  EXPECT_EQ(listedAt, (QList<int>{0, 31, 62}));
  EXPECT_EQ(seen.relays.size(), 71);
  // The relay uses AlarmMCU 3 and AlarmRelay 7 for AlarmOffTim 20 seconds, and level 2.6 gives the
  // suffix " (3)".
  EXPECT_EQ(seen.relays.first(), QStringLiteral("3/7/20"));
  EXPECT_EQ(seen.lines.first(), QStringLiteral("M0;255;10:15:30;30: CAUTION !!!!!, storage tank empty:[(Acid) (3)]"));
  EXPECT_TRUE(Outbox().isEmpty()) << "SMS off";
}

TEST_F(ProsessFrameTest, RedAlarmIntervalsBelowOneCountAsOne) {
  // A NextAlarm of -4 minutes is treated as 1, so the next red time is 60 seconds away.
  Tank("AlarmOffTim=5\r\nNextAlarm=-4\r\n");
  TProsessFrame frame;
  Place(frame, 2);
  frame.RedAlarm(0);
  EXPECT_EQ(frame.NextRedTime, clock.Now().addSecs(60));
  EXPECT_EQ(seen.relays, QStringList{"1/22/5"}) << "the default relay";
}

}  // namespace
