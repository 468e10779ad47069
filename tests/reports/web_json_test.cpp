// The web production display document: its members from the settings and the main
// window's values, the targets and percentages, and when the file is written.
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/text_conversions.h"
#include "mcu/analog_channels.h"
#include "reports/web_json.h"
#include "tests/reports/reports_fixture.h"
#include "tests/support/file_rights.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace web_json_document {

using zov::test::ReportsTest;

// Tuesday: [Day3] holds today's targets.
const QDateTime kHalfPastNine(QDate(2024, 3, 5), QTime(9, 30));

// A member as the display reads it, escaped here by the JSON rules the display expects
// ('"' and '/' get a backslash).
QString Text(const QString& name, const QString& value) {
  // An empty value becomes JSON null, not an empty string. For example, Text("msg2", "") gives
  // "msg2": null, which is how the expected documents below spell members with nothing to show.
  if (value.isEmpty()) return QLatin1Char('"') + name + QStringLiteral("\": null");
  QString escaped = value;
  // Only '"' and '/' get a backslash here, so expected values built with this helper must hold no
  // backslash, control character or non-ASCII letter. JsonEscape is checked for those on its own.
  escaped.replace(QLatin1Char('"'), QStringLiteral("\\\"")).replace(QLatin1Char('/'), QStringLiteral("\\/"));
  return QLatin1Char('"') + name + QStringLiteral("\": \"") + escaped + QLatin1Char('"');
}
// Numbers go in unquoted, so Int("p4meter2Percent", -1) gives "p4meter2Percent": -1.
QString Int(const QString& name, long long n) { return QLatin1Char('"') + name + QStringLiteral("\": ") + QString::number(n); }
QString Bool(const QString& name, bool b) {
  return QLatin1Char('"') + name + QStringLiteral("\": ") + (b ? QStringLiteral("true") : QStringLiteral("false"));
}
// Members are joined by ", " with no line breaks and nothing after the closing braces, the same
// form the writer puts in the file.
QString Document(const QStringList& members) {
  return QStringLiteral("{\"success\": true, \"data\":{") + members.join(QStringLiteral(", ")) + QStringLiteral("}}");
}

// ReportsTest supplies the temporary tree, the manual clock and the settings helpers used below.
// This fixture adds the writer and keeps the analog stop time so each test can move it.
class WebJsonTest : public ReportsTest {
 protected:
  // SetUp stores the stop time first, then starts the active period from 09:30. Minute calls in
  // the tests then count the plant as running unless a test moves the clock past the period.
  void SetUp() override {
    ReportsTest::SetUp();
    savedStopUntil_ = ReadAnalogStopUntil();
    clock.SetNow(kHalfPastNine);
    AnalogStopUntil();
  }
  // Setting the clock one period length before the saved time and calling AnalogStopUntil again
  // puts the stop time back where it was. With no saved value, a clock in 2000 leaves the period
  // long over.
  void TearDown() override {
    // The period as it was: set from a clock that far back.
    clock.SetNow(savedStopUntil_.isValid() ? savedStopUntil_.addSecs(-60LL * AnalogStopMinutes())
                                           : QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    AnalogStopUntil();
    ReportsTest::TearDown();
  }
  // Each call replaces the whole of Data/Json.ini, so a test or table case sees only the keys it
  // writes.
  void Json(const QByteArray& text) const { tree.WriteFile(QStringLiteral("Data/Json.ini"), text); }
  QString JsonKey(const QString& key) const { return ReadIni(QStringLiteral("Json"), QStringLiteral("Program"), key, QStringLiteral("<none>")); }
  // The members of a document without its frame.
  static QStringList Members(const QString& document) {
    // Splitting on comma, space and quote keeps commas inside values such as "0,5" whole. Every
    // member after the first then loses its leading quote. A document without the frame gives one
    // "<bad frame>" entry, so any comparison fails.
    const QString head = QStringLiteral("{\"success\": true, \"data\":{");
    if (!document.startsWith(head) || !document.endsWith(QStringLiteral("}}"))) return {QStringLiteral("<bad frame>")};
    return document.mid(head.size(), document.size() - head.size() - 2).split(QStringLiteral(", \""));
  }
  // A member counts only when a separator or the frame's end follows it, so a prefix of a longer
  // value does not match. Several members joined with ", " can be passed at once to check that
  // they sit next to each other in that order.
  static bool Has(const QString& document, const QString& member) {
    return document.contains(member + QStringLiteral(", ")) || document.contains(member + QStringLiteral("}}"));
  }
  // Stays invalid when no stop time was stored before the test.
  QDateTime savedStopUntil_;
  TWebJsonWriter writer;
};

// The plant of the worked example: two washers, one tank, counter 1 and counter 6.
void WriteExamplePlant(const zov::test::TempTree& tree) {
  // Active columns are 0 (production), 1 (energy), 2 (counter 1) and 7 (counter 6); a counter n
  // sits in column n+1, as the tests below read it. KgHour26 gives the units, KgHour27 the div
  // classes, KgHour31 counter 1's target of 500, and [DayN] KgHourH the target for the hour ending
  // at H.
  tree.WriteFile(QStringLiteral("Data/Json.ini"),
                 "[Program]\r\n"
                 "KgHour0=1;1;1;0;0;0;0;1;0;0;0;0;0;0;0;0;0;0;0;\r\n"
                 "KgHour26=kg;kWt;Liter;;;;;Liter;\r\n"
                 "KgHour27=;;M;;;;;L;\r\n"
                 "KgHour28=1;0;1;;;;;0;\r\n"
                 "KgHour29=0;0;0;;;;;0;\r\n"
                 "KgHour31=;;500;\r\n"
                 "JsonUsedHours=65408\r\n"
                 "Heading=True\r\nMeter1=True\r\nMeter3=False\r\nShowBrundoTotal=True\r\n"
                 "Msg1=Hello\r\nUrl=https://yr.example/x\r\n"
                 "[Day2]\r\nKgHour9=50;\r\n"
                 "[Day3]\r\nKgHour9=100;10;;;;;;20;\r\nKgHour10=100;10;;;;;;20;\r\n"
                 "[Counters]\r\n1=0;1;2;Water\r\n6=3;1;3;Steam\r\nOffset6=40\r\n");
  // System 77 with systemcode ab names the file 77ab.Json. The slash in the project name tests
  // escaping. EnergyFactor3 uses a decimal comma and scales counter 6, which reads MCU 1's counter
  // 3 less Offset6.
  tree.WriteFile(QStringLiteral("Data/VarFil.ini"),
                 "[Program]\r\nProjectname=Laundry/One\r\nWashExtractors=2\r\nNumberOfTanks=1\r\n"
                 "EventPanelNavn=Events\r\nSystem=77\r\nsystemcode=ab\r\n"
                 "[Extractor1]\r\nProduction=60;P1;a;b;c;W1\r\nMachineDayTargetKilo=120\r\n"
                 "[Extractor2]\r\nProduction=0;;;;;W2\r\n"
                 "[MCU1]\r\nCntValue2=250\r\nInput12=Water in\r\nCntValue3=100\r\nEnergyFactor3=0,5\r\n"
                 "[TankSystem1]\r\nJSonString=Tank A;50 %;img/a.png;OK\r\n");
}

// Production is 180 today and 120 this hour. Week kilos 1000 before today give 1180, and the
// energy counter rose 1050 - 1000 = 50 this hour. Both texts flow into the heading and the
// p4Vaskeri caption.
WebJsonPlantValues ExampleValues() {
  WebJsonPlantValues v;
  v.todayKilos = QStringLiteral("180");
  v.hourKilos = 120;
  v.weekKilosBefore = QStringLiteral("1000");
  v.energyCounterNow = 1050;
  v.energyHourStart = 1000;
  v.energySavedTotal = 12345;
  v.caption = QStringLiteral("Zov-Control");
  v.eventPanelText = QStringLiteral("Pump low [M3]");
  return v;
}

TEST_F(WebJsonTest, TheDocumentHoldsEveryMemberInItsOrder) {
  WriteExamplePlant(tree);
  // The bracketed part of the event text is left out and the space before it stays.
  const QString heading = QStringLiteral("<marquee behavior=\"alternate\" direction=\"left\">Pump low </marquee>");
  // At 09:30 the day so far is KgHour9's full 100 plus half of KgHour10's 100, which is 150. So
  // 180 kilos is 120 %, and the day target is their sum, 200.
  QStringList expected{
      Text("vaskeri", "Laundry/One"), Bool("vaskerivisible", true), Text("klokken", "09:30"),
      Text("yr", "https://yr.example/x"), Text("totalkg", "180"), Text("msg1", "Hello"), Text("msg2", ""),
      Text("popup", ""),
      // Washer 1: 60 of 120 kilos; washer 2 has no target.
      Int("p4meter1Percent", 50), Text("p4meter1Tekst1", "(P1) 60 kg"), Text("p4meter1Tekst2", "a"),
      Text("p4meter1Tekst3", "b"), Text("p4meter1Tekst4", "c"), Text("p4meter1Name", "(1) W1"),
      Text("p4Vaskeri", "Zov-Control (180kg)"), Text("p4Heading", heading),
      Int("p4meter2Percent", -1), Text("p4meter2Tekst1", "() 0 kg"), Text("p4meter2Tekst2", ""),
      Text("p4meter2Tekst3", ""), Text("p4meter2Tekst4", ""), Text("p4meter2Name", "(2) W2"),
      Text("p4Vaskeri", "Zov-Control (180kg)"), Text("p4Heading", heading),
      // 120 kilos against the hour's 100; the day so far is 100 + half of 100.
      Bool("meter1visible", true), Int("meter1prosent", 120), Text("meter1tekst1", "120 kg"),
      Text("meter1tekst2", "<b>Target</b><br>100"), Text("meter2kg", "180"), Int("meter2prosent", 120),
      Bool("meter2visible", true), Text("meter2tekst1", "180 kg"),
      Text("meter2tekst2", "<b>Hours target 150</b><br>Day target 200"),
      // 1180 kilos against Monday's 50 and today's 150: far ahead.
      Int("meter3kg", 1180), Int("meter3prosent", 215), Text("meter3tekst1", "1180 kg"),
      Text("meter3tekst2", "<b>Week h. target 200</b><br>Total week 250"), Bool("meter3visible", false),
      // 50 kWt this hour against 10: capped at 200.
      Bool("meter4visible", true), Text("msg3", "Brundo total 0 012 345 kWt"), Text("meter4tekst1", "50 kWt"),
      Int("meter4prosent", 200), Text("meter4tekst2", "Hour target 10</b><br>Day target 15"),
      Text("kol1", "<div class=\"M\"><b>Water in</b><br>250/500/50.0%<br></div>"),
      // Counter 6: (100 - 40) x 0.5 this hour against 20.
      Bool("p2meter1visible", true), Text("p2meter1tekst1", "30 Liter"), Int("p2meter1prosent", 150),
      Text("p2meter1tekst2", "<div class=\"L\">Steam</b><br>HourTarget 20 Liter<br>DayTarget 30 Liter</div>")};
  // The remaining hidden gauge flags run from column 9 through 19 after counter 6's visible gauge.
  for (int column = 9; column <= 19; ++column)
    expected << Bool(QStringLiteral("p2meter%1visible").arg(column), false);
  expected << Text("p5image1Name", "Tank A") << Text("p5image1Text1", "50 %") << Text("p5image1Src", "img/a.png")
           << Text("p5image1Text2", "OK");

  // Passing 1 makes this the minute call, which writes only while the plant is active; SetUp
  // started the active period at 09:30.
  writer.WriteWebJson(1, ExampleValues());

  const QByteArray file = tree.ReadFile(QStringLiteral("Log/77ab.Json"));
  EXPECT_EQ(QString::fromUtf8(file), Document(expected));
  // The file ends right after the closing braces, with no line end.
  EXPECT_FALSE(file.endsWith('\n'));
  QJsonParseError error;
  // Qt's parser confirms the text is valid JSON and that the escaped slashes in the URL decode
  // back to plain ones.
  const QJsonDocument parsed = QJsonDocument::fromJson(file, &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
  EXPECT_EQ(parsed.object().value(QStringLiteral("data")).toObject().value(QStringLiteral("yr")).toString(),
            QStringLiteral("https://yr.example/x"));
  // NewStringValue True is the flag the FTP thread waits for. LastStringValue keeps the change
  // value of exactly the text written, which later writes compare against.
  EXPECT_EQ(JsonKey(QStringLiteral("NewStringValue")), QStringLiteral("True"));
  EXPECT_EQ(JsonKey(QStringLiteral("LastStringValue")), QString::number(WebJsonChangeValue(QString::fromUtf8(file))));
}

// HourTargetPercent replaces the value passed in with its percentage and sets both targets through
// references. The -7 starting values show whether the call wrote them. In the 09:15 case the
// target of 80 gives 40/80 = 50 % and 80 × 15/60 = 20 for the day so far.
TEST_F(WebJsonTest, HourTargetPercent) {
  struct Case {
    const char* name;
    QTime time;
    QByteArray day3;
    QByteArray modes;
    double value;
    double percent;
    int hourTarget;
    int dayTargetSoFar;
  };
  const Case cases[] = {
      // No used hour has begun at 06:30.
      {"before the first used hour", QTime(6, 30), "KgHour9=100;\r\n", "0;", 50, 0, 0, 0},
      {"the hour and the day so far", QTime(9, 30), "KgHour9=100;\r\nKgHour10=100;\r\n", "0;", 120, 120, 100, 150},
      {"capped at 200", QTime(9, 30), "KgHour9=100;\r\nKgHour10=100;\r\n", "0;", 250, 200, 100, 150},
      // Whole-day mode: against the sum of all used hours' targets; the last used hour's
      // target stands for the hour.
      {"the whole day", QTime(9, 30), "KgHour9=100;\r\nKgHour10=100;\r\nKgHour16=200;\r\n", "1;", 200, 50, 200, 300},
      {"the whole day at 20000 or more", QTime(9, 30), "KgHour9=100;\r\n", "1;", 20000, 0, 0, 100},
      // No target before this hour: the hour's own target and its part so far.
      {"only this hour carries a target", QTime(9, 15), "KgHour10=80;\r\n", "0;", 40, 50, 80, 20},
      {"an unused hour's target does not count", QTime(20, 0), "KgHour21=80;\r\n", "0;", 40, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Each case writes only the mode row for column 0 and Tuesday's targets; a mode of 1 measures
    // against the whole day.
    Json("[Program]\r\nKgHour29=" + c.modes + "\r\n[Day3]\r\n" + c.day3);
    // The snapshot reads the file this case just wrote, and the time selects Tuesday's section and
    // the hour.
    const TWebTargets targets(TIniSnapshot(QStringLiteral("Json")), QDateTime(kHalfPastNine.date(), c.time));
    double value = c.value;
    int hourTarget = -7, daySoFar = -7;
    targets.HourTargetPercent(1, value, hourTarget, daySoFar);
    EXPECT_DOUBLE_EQ(value, c.percent) << c.name;
    EXPECT_EQ(hourTarget, c.hourTarget) << c.name;
    EXPECT_EQ(daySoFar, c.dayTargetSoFar) << c.name;
  }
}

// Day1 is Sunday and Day3 Tuesday. Column 1 today holds only KgHour8's 30, because KgHour17 lies
// outside the used hours. Column 2 has no targets and is raised to 1.
TEST_F(WebJsonTest, DayAndWeekTargetTotals) {
  // Hours 7-16 are used: 06-07 and 16-17 do not count.
  Json("[Day1]\r\nKgHour8=10;\r\n[Day2]\r\nKgHour8=20;\r\nKgHour7=1000;\r\n[Day3]\r\nKgHour8=30;\r\nKgHour17=1000;\r\n"
       "[Day7]\r\nKgHour16=40;\r\n");
  const TWebTargets targets(TIniSnapshot(QStringLiteral("Json")), kHalfPastNine);
  EXPECT_EQ(targets.DayTargetTotal(1), 30);
  EXPECT_EQ(targets.DayTargetTotal(2), 1) << "at least 1";
  // With false only the days before today count, 10 + 20. With true the whole week counts, 10 + 20
  // + 30 + 40 = 100.
  EXPECT_EQ(targets.WeekTargetTotal(false, 1), 30) << "Sunday and Monday";
  EXPECT_EQ(targets.WeekTargetTotal(true, 1), 100);
}

// Values are zero-padded to seven digits in groups of three. Longer numbers keep every digit, and
// a minus sign goes before the padding.
TEST_F(WebJsonTest, GroupedMillions) {
  const std::pair<long long, const char*> cases[] = {
      {12345, "0 012 345"}, {0, "0 000 000"}, {1234567, "1 234 567"}, {123456789, "123 456 789"}, {-5, "-0 000 005"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(GroupedMillions(value), QString::fromLatin1(text)) << value;
}

TEST_F(WebJsonTest, TextsAreEscapedForTheDisplay) {
  const std::pair<QString, QString> cases[] = {
      {QStringLiteral("a\"b"), QStringLiteral("a\\\"b")},
      {QStringLiteral("</b>"), QStringLiteral("<\\/b>")},
      {QStringLiteral("c:\\x"), QStringLiteral("c:\\\\x")},
      {QStringLiteral("a\tb"), QStringLiteral("a\\tb")},
      {QString::fromUtf8("V\xC3\xA6sk"), QStringLiteral("V\\u00E6sk")},
  };
  for (const auto& [text, escaped] : cases) EXPECT_EQ(JsonEscape(text), escaped) << text.toStdString();
}

// Every column is off, so counter 6 is defined but not shown. The gauge flags run 8 through 19,
// twelve in all. Members() strips each leading quote, which is why the expected entries start with
// the name.
TEST_F(WebJsonTest, NoActiveCounterGivesTwelveHiddenGauges) {
  Json("[Program]\r\nKgHour0=0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;\r\n[Counters]\r\n6=1;1;1;X\r\n");
  const QString document = writer.BuildDocument(ExampleValues(), kHalfPastNine);
  QStringList gauges;
  for (const QString& member : Members(document))
    if (member.contains(QStringLiteral("p2meter")) || member.startsWith(QStringLiteral("kol"))) gauges << member;
  QStringList expected;
  for (int column = 8; column <= 19; ++column) expected << QStringLiteral("p2meter%1visible\": false").arg(column);
  EXPECT_EQ(gauges, expected);
  EXPECT_FALSE(document.contains(QStringLiteral("meter1visible"))) << "no production gauge without its column";
  EXPECT_TRUE(Has(document, Bool("meter4visible", false)));
  EXPECT_FALSE(document.contains(QStringLiteral("msg3")));
}

// With ZovMicro set and MachineProduction at 0 no machine gauges appear, even though an extractor
// is configured. The heading comes from the ZovMicro message, and the reduction flag wraps the
// caption in a langheading div.
TEST_F(WebJsonTest, TheMicroSystemWithoutMachinesStillNamesThePlant) {
  VarFil("[Program]\r\nZovMicro=1\r\nWashExtractors=2\r\n[Extractor1]\r\nProduction=60;P1;a;b;c;W1\r\n"
         "[ZovMicro]\r\nMachineProduction=0\r\nProdInfo4Msg=Door open\r\n");
  Json("[Program]\r\nProdInfo4HeadingSizeReduction=True\r\n");
  const QString document = writer.BuildDocument(ExampleValues(), kHalfPastNine);
  EXPECT_FALSE(document.contains(QStringLiteral("p4meter")));
  EXPECT_TRUE(Has(document, Text("p4Vaskeri", "<div class=\"langheading\">Zov-Control (180kg)</div>") + QStringLiteral(", ") +
                                Text("p4Heading", "<marquee behavior=\"alternate\" direction=\"left\">Door open</marquee>")));
}

// MachineProduction holds a count and then kilos, program and name for each machine. Machine 1's
// 30 of 60 gives 50 %, and machine 2's target of 0 gives -1. Tekst2 comes from
// LastMProgramString1, and Tekst3 and Tekst4 from the wash-time string split at ';'.
TEST_F(WebJsonTest, TheMicroMachinesComeFromTheMicroKeys) {
  VarFil("[Program]\r\nZovMicro=1\r\n"
         "[ZovMicro]\r\nMachineProduction=2;30;P7;Alpha;45;P2;Beta\r\nLastMProgramString1=Towels\r\n"
         "JSonMachineWashTime1=12 min;Rinse\r\n");
  Json("[Program]\r\nMachineDayTargetKilo=60;0\r\nProdInfo4ShowError=True\r\n[ZovMicro]\r\nProdInfo4Msg=x\r\n");
  const QString document = writer.BuildDocument(ExampleValues(), kHalfPastNine);
  EXPECT_TRUE(Has(document, QStringList{Int("p4meter1Percent", 50), Text("p4meter1Tekst1", "(P7) 30kg"),
                                        Text("p4meter1Tekst2", "Towels"), Text("p4meter1Tekst3", "12 min"),
                                        Text("p4meter1Tekst4", "Rinse"), Text("p4meter1Name", "(1) Alpha (60kg)"),
                                        Int("p4meter2Percent", -1), Text("p4meter2Tekst1", "(P2) 45kg"),
                                        Text("p4meter2Tekst2", " "), Text("p4meter2Tekst3", ""),
                                        Text("p4meter2Tekst4", ""), Text("p4meter2Name", "(2) Beta (0kg)"),
                                        Text("p4Vaskeri", "Zov-Control (180kg)")}
                                .join(QStringLiteral(", "))));
  // These settings are expected to leave the heading member out altogether.
  EXPECT_FALSE(document.contains(QStringLiteral("p4Heading"))) << "errors hidden";
}

TEST_F(WebJsonTest, BadSettingsGiveDefaultsAndTheDocumentStaysValidJson) {
  // Short rows, a used-hours mask that is no number, a counter whose fields are no
  // numbers, a tank string of two fields, messages with quotes, backslashes and line ends,
  // no section for today.
  Json("[Program]\r\nKgHour0=1;0;1\r\nKgHour26=kg\r\nJsonUsedHours=lots\r\n"
       "Msg1=say \"hi\" \\ there\r\nPopUp=a\\nb\r\nPopUpTimer=many\r\n"
       "[Day2]\r\nKgHour9=100;\r\n[Counters]\r\n1=0;x;2;Bad\r\n");
  VarFil("[Program]\r\nNumberOfTanks=1\r\nWashExtractors=1\r\n[TankSystem1]\r\nJSonString=Tank B;20 %\r\n");
  WebJsonPlantValues values = ExampleValues();
  // Line ends in the event text and caption must come out escaped, because the check below finds
  // no raw line end in the document.
  values.eventPanelText = QStringLiteral("Line one\nline two");
  values.caption = QStringLiteral("A \"B\"\r\nC\\D");
  const QString document = writer.BuildDocument(values, kHalfPastNine);
  QJsonParseError error;
  const QJsonObject data =
      QJsonDocument::fromJson(document.toUtf8(), &error).object().value(QStringLiteral("data")).toObject();
  ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << document.toStdString();
  EXPECT_FALSE(document.contains(QLatin1Char('\n')));
  EXPECT_EQ(data.value(QStringLiteral("msg1")).toString(), QStringLiteral("say \"hi\" \\ there"));
  EXPECT_EQ(data.value(QStringLiteral("p4Vaskeri")).toString(), QStringLiteral("A \"B\"\r\nC\\D (180kg)"));
  // A PopUpTimer of "many" reads as 0, so no pop-up text is shown.
  EXPECT_TRUE(data.value(QStringLiteral("popup")).isNull()) << "a count that is no number is 0";
  EXPECT_EQ(data.value(QStringLiteral("p5image1Name")).toString(), QStringLiteral("Tank B"));
  EXPECT_EQ(data.value(QStringLiteral("p5image1Text1")).toString(), QStringLiteral("20 %"));
  // A tank string of two fields leaves the picture and second text null.
  EXPECT_TRUE(data.value(QStringLiteral("p5image1Src")).isNull());
  EXPECT_TRUE(data.value(QStringLiteral("p5image1Text2")).isNull());
  EXPECT_FALSE(data.contains(QStringLiteral("kol1"))) << "a counter whose MCU is no number is not active";
  // No targets today: the hour target is 0 and the day target 1.
  EXPECT_EQ(data.value(QStringLiteral("meter1tekst2")).toString(), QStringLiteral("Target</b><br>0"));
  EXPECT_EQ(data.value(QStringLiteral("meter2tekst2")).toString(), QStringLiteral("Hours target 0</b><br>Day target 1"));
  // The mask that is no number is the hours 7 to 16: Monday's 8-9 target counts in the week.
  EXPECT_EQ(data.value(QStringLiteral("meter3tekst2")).toString(),
            QStringLiteral("Week h. target 100</b><br>Total week 100"));
  EXPECT_FALSE(data.contains(QStringLiteral("meter4tekst1"))) << "the energy column's missing field is 0";
}

// Counter 1 reads MCU 2's counter 4. Its 12.5 shows as 0, with no bold name and no target because
// column 2 sets neither.
TEST_F(WebJsonTest, ACounterValueThatIsNoWholeNumberCountsAsZeroAndIsLoggedOnceADay) {
  Json("[Program]\r\nKgHour0=0;0;1;\r\nKgHour31=;;0;\r\n[Counters]\r\n1=0;2;4;C\r\n");
  VarFil("[MCU2]\r\nCntValue4=12.5\r\nInput14=Gas\r\n");
  const QString member = Text("kol1", "<div class=\"\">Gas</b><br>0<br></div>");
  EXPECT_TRUE(Has(writer.BuildDocument(ExampleValues(), kHalfPastNine), member));
  // A second build in the same day must not add another error line.
  EXPECT_TRUE(Has(writer.BuildDocument(ExampleValues(), kHalfPastNine.addSecs(60)), member));
  auto errorLines = [&] { return tree.RuntimeErrors(2024).count("CntValue4"); };
  EXPECT_EQ(errorLines(), 1);
  // A build dated the next day logs the same error again.
  writer.BuildDocument(ExampleValues(), kHalfPastNine.addDays(1));
  EXPECT_EQ(errorLines(), 2) << "again the next day";
}

TEST_F(WebJsonTest, CountersOneToFiveShowTimesAndPercentages) {
  Json("[Program]\r\nKgHour0=0;0;1;1;1;1;0;\r\nKgHour26=;;s;;;;\r\nKgHour28=;;;1;;;\r\nKgHour29=0;0;1;0;0;0;\r\n"
       "KgHour31=;;;200;0,5;0;\r\n"
       "[Counters]\r\n1=0;1;1;A\r\n2=0;17;1;B\r\n3=0;1;3;C\r\n4=0;1;4;D\r\n");
  VarFil("[MCU1]\r\nCntValue1=3725\r\nInput11=Run time\r\nCntValue3=9\r\nInput13=Pulses\r\nCntValue4=7\r\n"
         "[MCU17]\r\nCntValue1=50\r\nInput27=Second card\r\n");
  const QString document = writer.BuildDocument(ExampleValues(), kHalfPastNine);
  // 3725 seconds is 1 h 2 min 5 s, shown with the unit s because column 2's KgHour29 flag is set.
  // Counter 2 is on MCU 17 and its bold name comes from KgHour28. Counter 3's target 0,5 keeps its
  // comma text. Counter 4 has no name and a target of 0, so only its value shows.
  EXPECT_TRUE(Has(document, QStringList{Text("kol1", "<div class=\"\">Run time</b><br>01:02:05 s<br></div>"),
                                        Text("kol2", "<div class=\"\"><b>Second card</b><br>50/200/25.0%<br></div>"),
                                        // A target not above 1 is the percentage itself.
                                        Text("kol3", "<div class=\"\">Pulses</b><br>9/0,5/0.5%<br></div>"),
                                        Text("kol4", "<div class=\"\"></b><br>7<br></div>")}
                                .join(QStringLiteral(", "))));
}

// Each build lowers PopUpTimer in Json.ini by one while it is above 0. The text shows on the
// builds that counted down from 3, 2 and 1, and the count stays at 0 afterwards.
TEST_F(WebJsonTest, ThePopUpShowsForItsMinutesAndCountsDownInTheSettings) {
  Json("[Program]\r\nPopUp=Lunch\r\nPopUpTimer=3\r\n");
  QStringList popUps;
  QStringList timers;
  for (int minute = 0; minute < 5; ++minute) {
    const QString document = writer.BuildDocument(ExampleValues(), kHalfPastNine.addSecs(60 * minute));
    popUps << (Has(document, Text("popup", "<center>Lunch</center>")) ? QStringLiteral("on") : QStringLiteral("off"));
    timers << JsonKey(QStringLiteral("PopUpTimer"));
  }
  EXPECT_EQ(popUps, (QStringList{"on", "on", "on", "off", "off"}));
  EXPECT_EQ(timers, (QStringList{"2", "1", "0", "0", "0"}));
}

TEST_F(WebJsonTest, TheFileIsWrittenOnlyWhenTheChangeValueMoves) {
  Json("[Program]\r\nNewStringValue=False\r\n");
  writer.WriteWebJson(0, ExampleValues());
  // Without System and systemcode in the settings the file takes this default name.
  const QString path = QStringLiteral("Log/systemnumber.Json");
  ASSERT_TRUE(tree.Exists(path));
  // SisteString keeps the written document's text; its first 20 characters are compared here.
  EXPECT_EQ(JsonKey(QStringLiteral("SisteString")).left(20), QString::fromUtf8(tree.ReadFile(path)).left(20));
  // The FTP thread took it.
  WriteIni(QStringLiteral("Json"), QStringLiteral("Program"), QStringLiteral("NewStringValue"), QStringLiteral("False"));
  QFile::remove(tree.Path(path));
  // The same document and an unchanged change value mean nothing is written and the flag stays
  // False.
  writer.WriteWebJson(0, ExampleValues());
  EXPECT_FALSE(tree.Exists(path)) << "unchanged";
  EXPECT_EQ(JsonKey(QStringLiteral("NewStringValue")), QStringLiteral("False"));
  // A minute on only the clock text differs.
  clock.SetNow(kHalfPastNine.addSecs(60));
  writer.WriteWebJson(0, ExampleValues());
  EXPECT_TRUE(tree.ReadFile(path).contains("\"klokken\": \"09:31\""));
  EXPECT_EQ(JsonKey(QStringLiteral("NewStringValue")), QStringLiteral("True"));
  // A different document of the same byte sum ("09:40" and "09:31" weigh the same) is
  // taken for unchanged.
  WriteIni(QStringLiteral("Json"), QStringLiteral("Program"), QStringLiteral("NewStringValue"), QStringLiteral("False"));
  clock.SetNow(QDateTime(kHalfPastNine.date(), QTime(9, 40)));
  writer.WriteWebJson(0, ExampleValues());
  EXPECT_TRUE(tree.ReadFile(path).contains("\"klokken\": \"09:31\""));
  EXPECT_EQ(JsonKey(QStringLiteral("NewStringValue")), QStringLiteral("False"));
}

// One minute past the active period the plant is idle.
TEST_F(WebJsonTest, TheMinuteCallWritesNothingWhileThePlantIsIdle) {
  clock.SetNow(kHalfPastNine.addSecs(60LL * (AnalogStopMinutes() + 1)));
  writer.WriteWebJson(1, ExampleValues());
  EXPECT_FALSE(tree.Exists(QStringLiteral("Log/systemnumber.Json")));
  // Passing 0 is the day-change call.
  writer.WriteWebJson(0, ExampleValues());
  EXPECT_TRUE(tree.Exists(QStringLiteral("Log/systemnumber.Json"))) << "the day change writes regardless";
}

TEST_F(WebJsonTest, AnUnwritableFolderKeepsTheFlagsForTheNextMinute) {
  // The preset LastStringValue of 5 lets the test see that a failed write leaves it alone.
  Json("[Program]\r\nLastStringValue=5\r\nNewStringValue=False\r\n");
  const QString folder = tree.Path(QStringLiteral("Log"));
  const QFileDevice::Permissions rights = QFile::permissions(folder);
  {
    zov::test::WithoutFileRightsOverride asThePlantUser;
    // Read and execute rights only on the folder make creating the file fail. The rights are put
    // back inside the block before anything is checked.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    writer.WriteWebJson(1, ExampleValues());
    QFile::setPermissions(folder, rights);
  }
  EXPECT_FALSE(tree.Exists(QStringLiteral("Log/systemnumber.Json")));
  EXPECT_EQ(JsonKey(QStringLiteral("LastStringValue")), QStringLiteral("5"));
  EXPECT_EQ(JsonKey(QStringLiteral("NewStringValue")), QStringLiteral("False"));
  // The failed write is logged once in the year's runtime errors.
  EXPECT_EQ(tree.RuntimeErrors(2024).count("WriteWebJson"), 1);
  // The next minute tries again.
  clock.SetNow(kHalfPastNine.addSecs(60));
  // Because the change value and flag were kept, the next minute sees a change and writes.
  writer.WriteWebJson(1, ExampleValues());
  EXPECT_TRUE(tree.Exists(QStringLiteral("Log/systemnumber.Json")));
  EXPECT_EQ(JsonKey(QStringLiteral("NewStringValue")), QStringLiteral("True"));
}

}  // namespace web_json_document

namespace web_json_document {

// Covered here are duplicate sections and keys, mixed case, quoted and padded values, a key before
// any section, Windows-1252 bytes and a commented line. For each of these the whole-file snapshot
// must return the same text as a single key read.
TEST_F(WebJsonTest, TheWholeFileSnapshotReadsWhatSingleReadsRead) {
  // A section and a key named twice, quotes, other case, a key before any section and a
  // Windows-1252 byte.
  Json("Loose=1\r\n[Program]\r\nA=\"quoted\"\r\na=second\r\nB = spaced \r\n[program]\r\nA=later\r\nC=3\r\n"
       "[Other]\r\nName=V\xe6sk\r\nN=12:x\r\n\xa0Pad=1\r\nPad2=\xa0two\xa0\r\n;Name=comment\r\n");
  const TIniSnapshot snapshot(QStringLiteral("Json"));
  const std::pair<const char*, const char*> keys[] = {{"Program", "A"}, {"PROGRAM", "b"}, {"Program", "C"},
                                                      {"Other", "Name"}, {"Other", "N"},  {"Missing", "A"},
                                                      {"Other", "Pad"},  {"Other", "Pad2"}};
  for (const auto& [section, key] : keys)
    EXPECT_EQ(snapshot.Section(QLatin1String(section)).Text(QLatin1String(key), QStringLiteral("<none>")),
              ReadIni(QStringLiteral("Json"), QLatin1String(section), QLatin1String(key), QStringLiteral("<none>")))
        << section << " " << key;
  // Int takes the leading digits, so "12:x" gives 12, while a value with no leading digit such as
  // "Væsk" falls back to the default 4.
  EXPECT_EQ(snapshot.Section(QStringLiteral("Other")).Int(QStringLiteral("N"), 0), 12);
  EXPECT_EQ(snapshot.Section(QStringLiteral("Other")).Int(QStringLiteral("Name"), 4), 4);
  // A missing section gives the default.
  EXPECT_TRUE(snapshot.Section(QStringLiteral("x")).Bool(QStringLiteral("y"), true));
}

}  // namespace web_json_document
