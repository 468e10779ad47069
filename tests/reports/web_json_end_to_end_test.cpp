// The web production display as the plant runs it: the real main window's minute tick
// writes the document, the FTP thread (started by that window, on the program's manual
// clock) puts it on a real FTP server on 127.0.0.1, and the setup window's Save starts a
// pop-up that the following minutes show.
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/outbox_queue.h"
#include "core/report_calls.h"
#include "mcu/analog_channels.h"
#include "reports/ftp_result_sink.h"
#include "reports/ftp_thread.h"
#include "reports/report_services.h"
#include "reports/web_setup_form.h"
#include "core/form_translation.h"
#include "tests/reports/reports_fixture.h"
#include "tests/shell/main_window_rig.h"
#include "tests/shell/shell_test_threads.h"
#include "tests/support/ftp_server.h"
#include "tests/support/waiting.h"

#include <QCheckBox>
#include <QDir>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>

namespace web_json_end_to_end {

using zov::test::FtpServer;
using zov::test::MainWindowRig;
using zov::test::SpinUntil;

// A Tuesday: [Day3] holds the day's targets.
const QDateTime kStart(QDate(2024, 3, 5), QTime(10, 15, 2));

QString Text(const QString& name, const QString& value) {
  if (value.isEmpty()) return QLatin1Char('"') + name + QStringLiteral("\": null");
  QString escaped = value;
  escaped.replace(QLatin1Char('"'), QStringLiteral("\\\"")).replace(QLatin1Char('/'), QStringLiteral("\\/"));
  return QLatin1Char('"') + name + QStringLiteral("\": \"") + escaped + QLatin1Char('"');
}
QString Int(const QString& name, long long n) { return QLatin1Char('"') + name + QStringLiteral("\": ") + QString::number(n); }
QString Bool(const QString& name, bool b) {
  return QLatin1Char('"') + name + QStringLiteral("\": ") + (b ? QStringLiteral("true") : QStringLiteral("false"));
}

class WebJsonEndToEndTest : public ::testing::Test, protected MainWindowRig {
 protected:
  WebJsonEndToEndTest() : MainWindowRig(kStart) {
    QDir().mkpath(tree.Path(QStringLiteral("ftproot/json")));
    FtpResultSink().Clear();
  }
  ~WebJsonEndToEndTest() override {
    EXPECT_TRUE(CloseAndWait());
    // The active period's length as a program without the setting has it.
    VarFil(QByteArray());
    InitAnalogChannels();
    ClearReportCalls();
    zov::test::ResetFtpSharedValues();
  }
  // Three washers with their day's production, two tanks, counters 1 and 6 on MCU 1's
  // counters 2 and 3, and targets for the hours 9-10 and 10-11.
  void Plant(const QString& host) {
    VarFil("McuCom=4\r\nNumberOfMCU1=1\r\nNumberOfMCU2=0\r\nWashExtractors=3\r\nProjectname=Laundry\r\n"
           "AnalogStopTimer=59\r\nJSon=True\r\nProduction=180\r\nWeekProduction=1000\r\nLastHourProduction=120\r\n"
           "LastProductionHour=10\r\nNumberOfTanks=2\r\nSystem=77\r\n",
           "[ftp]\r\nFtpHost=" + host.toUtf8() + "\r\nFtpUserName=plant\r\nFtpPassword=" +
               ScramblePassword(zov::test::kFtpPassword).toUtf8() + "\r\nTimer=15\r\naktive=True\r\n"
               "[Extractor1]\r\nProduction=60;P1;Cotton;60C;12 min;Alpha\r\nMachineDayTargetKilo=120\r\n"
               "[Extractor2]\r\nProduction=80;P4;Towels;90C;3 min;Beta\r\nMachineDayTargetKilo=100\r\n"
               "[Extractor3]\r\nProduction=40;P2;Mops;40C;;Gamma\r\n"
               "[MCU1]\r\nCntValue2=250\r\nInput12=Water in\r\nCntValue3=100\r\n"
               "[TankSystem1]\r\nJSonString=Tank A;50 %;img/a.png;OK\r\n"
               "[TankSystem2]\r\nJSonString=Tank B;10 %;img/b.png;Low\r\n");
    tree.WriteFile(QStringLiteral("Data/Json.ini"),
                   "[Program]\r\n"
                   "KgHour0=1;0;1;0;0;0;0;1;0;0;0;0;0;0;0;0;0;0;0;\r\n"
                   "KgHour26=kg;;Liter;;;;;Liter;\r\n"
                   "KgHour28=1;;;;;;;;\r\n"
                   "KgHour31=;;500;\r\n"
                   "Heading=True\r\nMeter1=True\r\nMeter3=True\r\nMsg1=Welcome\r\n"
                   "NewStringValue=False\r\n"
                   "[Day3]\r\nKgHour10=100;;;;;;;20;\r\nKgHour11=30;;;;;;;20;\r\n"
                   "[Counters]\r\n1=0;1;2;Water\r\n6=3;1;3;Steam\r\nOffset6=40\r\n");
    Cards();
    sim->AnswerAddresses({1});
    WasherDosing().CreateMaskin = [this](int n) { return log.Make(QStringLiteral("Maskin%1").arg(n)); };
    InitAnalogChannels();
    RegisterReportServices();
  }
  // The minute tick at `time` today, with the plant active.
  void MinuteAt(const QTime& time) {
    clock_.SetNow(QDateTime(kStart.date(), time));
    AnalogStopUntil();
    window->MinuttTimerTimer();
  }
  QString JsonKey(const QString& key) const {
    return ReadIni(QStringLiteral("Json"), QStringLiteral("Program"), key, QStringLiteral("<none>"));
  }
  QString Document() const { return QString::fromUtf8(tree.ReadFile(QStringLiteral("Log/77.Json"))); }
  // The document the plant above gives at `clockText`, with `popUp` shown.
  QString Expected(const QString& clockText, const QString& popUp = QString()) const {
    // The day so far: the earlier hours' targets and this hour's part up to the minute,
    // halves rounded to even.
    const int minute = clockText.right(2).toInt();
    const int kiloDay = 100 + static_cast<int>(std::nearbyint(30 / 60.0 * minute));
    const int counterDay = 20 + static_cast<int>(std::nearbyint(20 / 60.0 * minute));
    const QString heading = QStringLiteral("<marquee behavior=\"alternate\" direction=\"left\"></marquee>");
    const QString vaskeri = window->Caption() + QStringLiteral(" (180kg)");
    QStringList m{Text("vaskeri", "Laundry"), Bool("vaskerivisible", true), Text("klokken", clockText), Text("yr", ""),
                  Text("totalkg", "180"),     Text("msg1", "Welcome"),       Text("msg2", ""), Text("popup", popUp)};
    const char* const washers[3][6] = {{"50", "(P1) 60 kg", "Cotton", "60C", "12 min", "(1) Alpha"},
                                       {"80", "(P4) 80 kg", "Towels", "90C", "3 min", "(2) Beta"},
                                       {"-1", "(P2) 40 kg", "Mops", "40C", "", "(3) Gamma"}};
    for (int n = 1; n <= 3; ++n) {
      const auto& w = washers[n - 1];
      const QString p = QStringLiteral("p4meter") + QString::number(n);
      m << Int(p + "Percent", QString::fromLatin1(w[0]).toInt()) << Text(p + "Tekst1", w[1]) << Text(p + "Tekst2", w[2])
        << Text(p + "Tekst3", w[3]) << Text(p + "Tekst4", w[4]) << Text(p + "Name", w[5]) << Text("p4Vaskeri", vaskeri)
        << Text("p4Heading", heading);
    }
    // 120 kilos in an hour of target 30.
    m << Bool("meter1visible", true) << Int("meter1prosent", 200) << Text("meter1tekst1", "120 kg")
      << Text("meter1tekst2", "<b>Target</b><br>30") << Text("meter2kg", "180")
      << Int("meter2prosent", static_cast<long long>(std::nearbyint(180.0 / kiloDay * 100)))
      << Bool("meter2visible", true) << Text("meter2tekst1", "180 kg")
      << Text("meter2tekst2", QStringLiteral("<b>Hours target %1</b><br>Day target 130").arg(kiloDay))
      << Int("meter3kg", 1180) << Int("meter3prosent", 215) << Text("meter3tekst1", "1180 kg")
      << Text("meter3tekst2", QStringLiteral("<b>Week h. target %1</b><br>Total week 130").arg(kiloDay))
      << Bool("meter3visible", true)
      << Bool("meter4visible", false)
      << Text("kol1", "<div class=\"\">Water in</b><br>250/500/50.0%<br></div>")
      // Counter 6 rose by 60 this hour against 20.
      << Bool("p2meter1visible", true) << Text("p2meter1tekst1", "60 Liter") << Int("p2meter1prosent", 200)
      << Text("p2meter1tekst2", QStringLiteral("<div class=\"\">Steam</b><br>HourTarget 20 Liter<br>DayTarget %1 Liter</div>")
                                    .arg(counterDay));
    for (int column = 9; column <= 19; ++column) m << Bool(QStringLiteral("p2meter%1visible").arg(column), false);
    m << Text("p5image1Name", "Tank A") << Text("p5image1Text1", "50 %") << Text("p5image1Src", "img/a.png")
      << Text("p5image1Text2", "OK") << Text("p5image2Name", "Tank B") << Text("p5image2Text1", "10 %")
      << Text("p5image2Src", "img/b.png") << Text("p5image2Text2", "Low");
    return QStringLiteral("{\"success\": true, \"data\":{") + m.join(QStringLiteral(", ")) + QStringLiteral("}}");
  }
  // The time of the FTP result line of the document's upload.
  QTime UploadTime() const {
    for (const QByteArray& line : tree.ReadFile(QStringLiteral("Zip/FTPResult_2024_3.Txt")).split('\n'))
      if (line.contains(";77.Json;")) return QTime::fromString(QString::fromLatin1(line.split(';').value(1)), QStringLiteral("HH:mm:ss"));
    return QTime();
  }
  // The event panel shows its idle text, kept in [Program] EventPanelNavn: no message.
  bool EventPanelIdle() const {
    const auto* events = window->findChild<QLabel*>(QStringLiteral("EventPanel"));
    return events && events->text() == Read(QStringLiteral("Program"), QStringLiteral("EventPanelNavn"));
  }

  zov::test::ThreadLog log;
};

TEST_F(WebJsonEndToEndTest, TheMinuteWritesTheDocumentTheFtpThreadUploadsIt) {
  FtpServer server(tree.Path(QStringLiteral("ftproot")), QStringLiteral("plant"), zov::test::kFtpPassword);
  ASSERT_TRUE(server.Started());
  Plant(server.HostAndPort());
  Show();
  StopTimers();
  ASSERT_TRUE(EventPanelIdle());

  // The first minute writes the document and raises the flag ...
  MinuteAt(QTime(10, 20, 5));
  ASSERT_EQ(Document(), Expected(QStringLiteral("10:20")));
  EXPECT_TRUE(QJsonDocument::fromJson(Document().toUtf8()).isObject());
  EXPECT_EQ(JsonKey(QStringLiteral("NewStringValue")), QStringLiteral("True"));
  // ... on which the FTP thread puts it into "/json/" within ten seconds.
  ASSERT_TRUE(SpinUntil([&] { return JsonKey(QStringLiteral("NewStringValue")) == QStringLiteral("False"); }));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("ftproot/json/77.Json")), Document().toUtf8());
  const QTime uploaded = UploadTime();
  ASSERT_TRUE(uploaded.isValid());
  EXPECT_LE(QTime(10, 20, 5).secsTo(uploaded), 10);

  // The next minute, nothing changed but the clock text (this hour's part of the day's
  // target, 10.5, rounds to 10 as 10 did): written again.
  ASSERT_EQ(Expected(QStringLiteral("10:20")).replace(QStringLiteral("\"klokken\": \"10:20\""), QStringLiteral("\"klokken\": \"10:21\"")),
            Expected(QStringLiteral("10:21")));
  MinuteAt(QTime(10, 21, 5));
  EXPECT_EQ(Document(), Expected(QStringLiteral("10:21")));
  EXPECT_EQ(JsonKey(QStringLiteral("NewStringValue")), QStringLiteral("True"));
  ASSERT_TRUE(SpinUntil([&] { return JsonKey(QStringLiteral("NewStringValue")) == QStringLiteral("False"); }));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("ftproot/json/77.Json")), Document().toUtf8());
}

TEST_F(WebJsonEndToEndTest, ThePopUpSavedInTheSetupWindowShowsForItsMinutes) {
  FtpServer server(tree.Path(QStringLiteral("ftproot")), QStringLiteral("plant"), zov::test::kFtpPassword);
  ASSERT_TRUE(server.Started());
  Plant(server.HostAndPort());
  TWebForm web;
  RegisterForm(&web);
  Show();
  StopTimers();
  ASSERT_TRUE(EventPanelIdle());
  MinuteAt(QTime(10, 20, 5));
  ASSERT_EQ(Document(), Expected(QStringLiteral("10:20")));

  // The main menu's "Web" opens the setup window; its Save starts a pop-up of 5 minutes.
  QAction* item = window->MenuItem(QStringLiteral("Web1"));
  ASSERT_NE(item, nullptr);
  item->trigger();
  ASSERT_TRUE(web.isVisible());
  web.popup->setText(QStringLiteral("Lunch at 12"));
  web.PopUpTimer1->setText(QStringLiteral("5"));
  web.Button14Click();
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Info message will be shown in :5 minutes"));
  EXPECT_EQ(JsonKey(QStringLiteral("NewStringValue")), QStringLiteral("True"));

  for (int minute = 21; minute <= 26; ++minute) {
    const QString clockText = QStringLiteral("10:%1").arg(minute);
    MinuteAt(QTime(10, minute, 5));
    const QString shown = minute <= 25 ? QStringLiteral("<center>Lunch at 12</center>") : QString();
    EXPECT_EQ(Document(), Expected(clockText, shown)) << minute;
  }
  EXPECT_EQ(JsonKey(QStringLiteral("PopUpTimer")), QStringLiteral("0"));
  ASSERT_TRUE(SpinUntil([&] { return JsonKey(QStringLiteral("NewStringValue")) == QStringLiteral("False"); }));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("ftproot/json/77.Json")), Document().toUtf8());
  web.hide();
}

}  // namespace web_json_end_to_end
