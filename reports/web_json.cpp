/*
 * Builds the web production display's JSON document from two ini snapshots, Json.ini and the
 * VarFil, together with values taken from the main window, and writes it to a file in the log
 * folder. TWebTargets reads a week of per-hour target rows once per build and turns production,
 * energy and counter values into percentages and targets for this moment.
 * TWebJsonWriter::BuildDocument adds the members in a fixed order and steps the pop-up countdown.
 * WriteWebJson calls it and writes the file only when the document's byte sum differs from the one
 * stored after the last write. RegisterWebJson keeps a single writer alive inside the Reports()
 * callback, so the countdown and the once-a-day log set last from call to call.
 */
#include "reports/web_json.h"

#include <QLabel>
#include <QTime>

#include <cmath>
#include <memory>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/maker_values.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "mcu/analog_channels.h"
#include "platform/clock.h"
#include "shell/main_window.h"
#include "shell/neighbour_services.h"

namespace {

const QString kJson = QStringLiteral("Json");
const QString kLangHeadingOpen = QStringLiteral("<div class=\"langheading\">");
const QString kDivClose = QStringLiteral("</div>");
const QString kBoldClose = QStringLiteral("</b>");
const QString kBreak = QStringLiteral("<br>");
// A bit mask. Bit k admits hour row k+1 into every sum that TWebTargets makes.
constexpr int kDefaultUsedHours = 65408;  // the hours 7 to 16
// The last counter column, so the gauge loop runs over columns 8 to 19.
constexpr int kCounterColumns = 19;

// Halves to even, as the display has always rounded.
long long RoundHalfEven(double x) { return static_cast<long long>(std::nearbyint(x)); }
QString WholeText(double x) { return QString::number(RoundHalfEven(x)); }

// A real as the ini files hold it: a decimal comma is taken, anything else unreadable
// gives the default.
double RealOf(QString text, double defaultValue) {
  text = text.trimmed();
  // For example, "3,5" becomes "3.5" and reads as 3.5. The check that follows makes "inf" or "nan"
  // give the default as well.
  text.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double v = text.toDouble(&ok);
  return ok && std::isfinite(v) ? v : defaultValue;
}

// A target field as the field readers take it: the part before a ':', digits with an
// optional sign; anything else is 0. Read without copies: a week holds 3,000 of them.
int FieldNumber(QStringView field) {
  // For example, "12:30" reads as 12, "-5" as -5, and "1a", "+" or ":7" as 0. A number too large
  // for int fails toInt and also gives 0.
  const qsizetype colon = field.indexOf(QLatin1Char(':'));
  if (colon >= 0) field = field.first(colon);
  field = field.trimmed();
  if (field.isEmpty()) return 0;
  for (qsizetype i = 0; i < field.size(); ++i) {
    const char16_t c = field[i].unicode();
    // A sign is allowed only as the first character and only when digits follow it.
    if ((c < u'0' || c > u'9') && !(i == 0 && (c == u'-' || c == u'+') && field.size() > 1)) return 0;
  }
  bool ok = false;
  const int v = field.toInt(&ok);
  return ok ? v : 0;
}

// Today's kilos as the panel shows them; "0" for an empty panel.
QString KilosText(const QString& text) { return text.trimmed().isEmpty() ? QStringLiteral("0") : text; }

QString Bold(const QString& boldRow, int column) {
  // Only a field that is exactly "1" after trimming opens bold.
  return GetFieldText(boldRow, column).trimmed() == QLatin1String("1") ? QStringLiteral("<b>") : QString();
}

QString DivOpen(const QString& sizeRow, int column) {
  // The field is put into the class attribute as it stands, so a sizes-row field names the style
  // the page applies.
  return QStringLiteral("<div class=\"") + GetFieldText(sizeRow, column) + QStringLiteral("\">");
}

// Day and week percentages beyond 200 show as 215: the display's mark for "far ahead".
long long DayPercent(double kilos, double target) {
  // For example, 450 kilos against 300 gives 150. 700 against 300 gives 233, which shows as 215.
  // Under 1 kilo or a target under 1 gives 0.
  if (kilos < 1 || target < 1) return 0;
  const long long p = RoundHalfEven(kilos / target * 100.0);
  return p > 200 ? 215 : p;
}

// A counter definition: list index; MCU number; counter number; label. Fields that are no
// numbers leave it inactive.
struct CounterDefinition {
  int mcu = 0;
  int counter = 0;
  QString label;
  // Active only when both numbers are positive. DefinitionOf leaves both 0 unless both fields
  // parse.
  bool Valid() const { return mcu > 0 && counter > 0; }
};

CounterDefinition DefinitionOf(const QString& row) {
  CounterDefinition d;
  bool okMcu = false, okCounter = false;
  // Field 1, the list index, is not read. Fields 2 and 3 must both be integers.
  const int mcu = GetFieldText(row, 2).trimmed().toInt(&okMcu);
  const int counter = GetFieldText(row, 3).trimmed().toInt(&okCounter);
  if (okMcu && okCounter) {
    d.mcu = mcu;
    d.counter = counter;
  }
  // The label is taken even for an inactive definition.
  d.label = GetFieldText(row, 4);
  return d;
}

QString InputName(const TIniSection& mcu, int mcuNumber, int counter) {
  // The key is offset by 10 for MCUs 1 to 16 and by 26 from MCU 17 on. So counter 3 on MCU 5 reads
  // "Input13", and on MCU 20 it reads "Input29".
  return mcu.Text(QStringLiteral("Input") + QString::number(counter + (mcuNumber < 17 ? 10 : 26)), QString());
}

QString MarqueeOf(const QString& text) {
  return QStringLiteral("<marquee behavior=\"alternate\" direction=\"left\">") + text + QStringLiteral("</marquee>");
}

}  // namespace

// --------------------------------------------------------------------------- plant values

WebJsonPlantValues MainWindowWebValues() {
  WebJsonPlantValues v;
  // Without a main window the result keeps its defaults: empty texts and zero counts.
  const TZovMCUControl* window = ZovMCUControl;
  if (!window) return v;
  v.todayKilos = window->ProductionText();
  v.hourKilos = window->ProductionHelpContext();
  v.weekKilosBefore = window->ProductionHelpKeyword();
  v.energyCounterNow = window->EnergyCounterNow;
  v.energyHourStart = window->LastEnergyKwh;
  v.energySavedTotal = window->EnergySavedTotal;
  v.caption = window->Caption();
  // The event text is looked up by object name. When no such label exists the text stays empty.
  if (const auto* events = window->findChild<const QLabel*>(QStringLiteral("EventPanel"))) v.eventPanelText = events->text();
  return v;
}

// --------------------------------------------------------------------------- targets

TWebTargets::TWebTargets(const TIniSnapshot& json, const QDateTime& now)
    : today_(now.date().dayOfWeek() % 7 + 1), hour_(now.time().hour()), minute_(now.time().minute()) {
  // Qt numbers Monday 1 to Sunday 7, so dayOfWeek() % 7 + 1 maps Sunday to 1 and Saturday to 7. A
  // "week" here runs from Sunday to Saturday.
  const TIniSection program = json.Section(QStringLiteral("Program"));
  // Both settings come from Json.ini's [Program]. KgHour29 holds one field per column: non-zero
  // means the column is measured against the whole day.
  usedHours_ = program.Int(QStringLiteral("JsonUsedHours"), kDefaultUsedHours);
  modeRow_ = program.Text(QStringLiteral("KgHour29"), QStringLiteral("0"));
  // A week of rows: each day's section is taken apart once.
  const QLatin1StringView prefix("KgHour");
  for (int d = 1; d <= 7; ++d) {
    for (const auto& [key, row] : json.Section(QStringLiteral("Day") + QString::number(d)).Entries()) {
      // The prefix test ignores case, so "kghour5" still fills row 5.
      if (!key.startsWith(prefix, Qt::CaseInsensitive)) continue;
      bool ok = false;
      const int h = QStringView(key).sliced(prefix.size()).toInt(&ok);
      // "KgHour07" is not the key KgHour7 that a reader asks for.
      if (!ok || h < 1 || h > 24 || QString::number(h) != QStringView(key).sliced(prefix.size())) continue;
      // A row of fewer fields leaves the rest 0.
      int column = 1;
      for (const QStringView field : QStringView(row).split(QLatin1Char(';'))) {
        if (column >= kTargetColumns) break;
        // The first field fills column 1, so column 0 stays 0. Fields past column 19 are dropped.
        targets_[d][h][column++] = FieldNumber(field);
      }
    }
  }
}

int TWebTargets::Target(int day, int hour, int column) const {
  // Anything out of range gives 0 rather than reading outside the table.
  if (day < 1 || day > 7 || hour < 1 || hour > 24 || column < 1 || column >= kTargetColumns) return 0;
  return targets_[day][hour][column];
}

void TWebTargets::HourTargetPercent(int column, double& value, int& hourTarget, int& dayTargetSoFar) const {
  const bool wholeDay = GetFieldInt(modeRow_, column) != 0;
  // In whole-day mode every used hour counts. Otherwise only hour rows up to the current clock
  // hour count, since row k+1 belongs to hour k, so at 09:xx rows 1 to 10 are read.
  const int lastHour = wholeDay ? 23 : hour_;
  long long sum = 0;
  int last = 0;
  for (int k = 0; k <= lastHour; ++k) {
    if (!((usedHours_ >> k) & 1)) continue;
    // `last` ends as the target of the latest used row up to now. When the current hour's bit is
    // off, that is an earlier hour's target.
    last = Target(today_, k + 1, column);
    sum += last;
  }
  double percent = 0;
  if (wholeDay)
    percent = sum > 0 && value < 20000 ? value / static_cast<double>(sum) * 100.0 : 0;
  else
    percent = last > 0 ? value / last * 100.0 : 0;
  // The cap is 200, not DayPercent's 215.
  value = std::min(percent, 200.0);
  // Without a target in the earlier hours the day so far is this hour's part alone.
  const long long proRata = last > 0 ? RoundHalfEven(last / 60.0 * minute_) : 0;
  hourTarget = last;
  // `sum - last` is the earlier used hours alone, because the loop's sum already includes the
  // current hour's target.
  dayTargetSoFar = static_cast<int>(proRata + (sum - last > 0 ? sum - last : 0));
}

int TWebTargets::DayTargetTotal(int column) const {
  long long sum = 0;
  for (int k = 0; k < 24; ++k)
    if ((usedHours_ >> k) & 1) sum += Target(today_, k + 1, column);
  // An empty day shows a day target of 1.
  return static_cast<int>(std::max<long long>(sum, 1));
}

int TWebTargets::WeekTargetTotal(bool wholeWeek, int column) const {
  // With wholeWeek false on a Sunday (today_ 1), no day is summed and the result is 0.
  const int lastDay = wholeWeek ? 7 : today_ - 1;
  long long sum = 0;
  for (int d = 1; d <= lastDay; ++d)
    for (int k = 0; k < 24; ++k)
      if ((usedHours_ >> k) & 1) sum += Target(d, k + 1, column);
  return static_cast<int>(sum);
}

// --------------------------------------------------------------------------- writer

long long WebJsonChangeValue(const QString& document) {
  long long sum = 0;
  // For example, "ab" gives 97 + 98 = 195. Characters outside ASCII add all of their UTF-8 bytes.
  for (const char c : document.toUtf8()) sum += static_cast<unsigned char>(c);
  return sum;
}

QString GroupedMillions(long long value) {
  const bool negative = value < 0;
  // Padding to seven digits always leaves three groups. For example, 1234 becomes "0001234", which
  // gives "0 001 234", and 1234567890 gives "1234 567 890".
  QString digits = QString::number(negative ? -value : value).rightJustified(7, QLatin1Char('0'));
  const int n = digits.size();
  const QString text = digits.left(n - 6) + QLatin1Char(' ') + digits.mid(n - 6, 3) + QLatin1Char(' ') + digits.right(3);
  return negative ? QLatin1Char('-') + text : text;
}

double TWebJsonWriter::CounterValue(const TIniSection& mcu, int mcuNumber, int counter, const QDate& today) {
  const QString key = QStringLiteral("CntValue") + QString::number(counter);
  // A missing key reads as "0", so an absent counter counts 0 without being logged.
  const QString text = mcu.Text(key, QStringLiteral("0")).trimmed();
  bool ok = false;
  const long long raw = text.toLongLong(&ok);
  // A missing or unreadable factor counts as 1. "0,5" is read as 0.5.
  const double factor = RealOf(mcu.Text(QStringLiteral("EnergyFactor") + QString::number(counter), QString()), 1.0);
  // For example, raw 1500 with factor 0.5 gives 750. A text such as "12.5" fails toLongLong and
  // goes to the log path.
  if (ok) return static_cast<double>(raw) * factor;
  // A value the card side wrote half or garbled: the counter shows 0 until it is whole again.
  if (loggedDay_ != today) {
    loggedDay_ = today;
    loggedKeys_.clear();
  }
  const QString where = QStringLiteral("MCU") + QString::number(mcuNumber) + QLatin1Char(' ') + key;
  if (!loggedKeys_.contains(where)) {
    loggedKeys_.insert(where);
    AppendRuntimeErrorLine(QStringLiteral("WriteWebJson"), where + QStringLiteral(" is no whole number: ") + text);
  }
  return 0;
}

QString TWebJsonWriter::BuildDocument(const WebJsonPlantValues& values, const QDateTime& now) {
  // Both files are read once here, so every member of one document comes from the same reading.
  const TIniSnapshot jsonFile(kJson);
  const TIniSnapshot varFil = TIniSnapshot::VarFil();
  const TIniSection json = jsonFile.Section(QStringLiteral("Program"));
  const TIniSection program = varFil.Section(QStringLiteral("Program"));
  const TWebTargets targets(jsonFile, now);
  // Rows KgHour<n> of Json.ini's [Program], read by column: 0 active flags, 26 units, 27 style
  // classes, 28 bold flags, 29 modes, 31 counter targets.
  auto row = [&json](int n) { return json.Text(QStringLiteral("KgHour") + QString::number(n), QStringLiteral("0")); };
  const QString active = row(0), units = row(26), sizes = row(27), bold = row(28), modes = row(29), counterTargets = row(31);
  auto unit = [&units](int column) { return GetFieldText(units, column); };
  const QString todayKilos = KilosText(values.todayKilos);
  // An empty panel reads as "0" here through KilosText, so the meters start from 0 kilos.
  const double today = ParseFloatText(todayKilos);

  QString members;
  members.reserve(32 * 1024);  // a 40-washer plant's document is about 20,000 characters
  // Heading, clock and messages.
  const QString name = program.Text(QStringLiteral("Projectname"), QString());
  JsonAddString(QStringLiteral("vaskeri"),
                json.Bool(QStringLiteral("HeadingSizeReduction"), false) ? kLangHeadingOpen + name + kDivClose : name,
                members);
  JsonAddBool(QStringLiteral("vaskerivisible"), json.Bool(QStringLiteral("Heading"), false), members);
  JsonAddString(QStringLiteral("klokken"), now.time().toString(QStringLiteral("HH:mm")), members);
  JsonAddString(QStringLiteral("yr"), json.Text(QStringLiteral("Url"), QLatin1String(kDefaultWeatherPageAddress)), members);
  JsonAddString(QStringLiteral("totalkg"), todayKilos, members);
  JsonAddString(QStringLiteral("msg1"), json.Text(QStringLiteral("Msg1"), QString()), members);
  JsonAddString(QStringLiteral("msg2"), json.Text(QStringLiteral("Msg2"), QString()), members);

  // The pop-up stays on for as many calls (minutes) as the setup window asked.
  if (popUpRemaining_ == 0) popUpRemaining_ = std::max(0, json.Int(QStringLiteral("PopUpTimer"), 0));
  QString popUp;
  if (popUpRemaining_ >= 1) {
    popUp = QStringLiteral("<center>") + json.Text(QStringLiteral("PopUp"), QString()) + QStringLiteral("</center>");
    --popUpRemaining_;
    // The remaining count is written back on each step, so a restart resumes it instead of
    // starting again.
    WriteIni(kJson, QStringLiteral("Program"), QStringLiteral("PopUpTimer"), QString::number(popUpRemaining_));
  }
  JsonAddString(QStringLiteral("popup"), popUp, members);

  // The machines.
  const bool hideErrors = json.Bool(QStringLiteral("ProdInfo4ShowError"), false);
  const QString caption = values.caption + QStringLiteral(" (") + todayKilos + QStringLiteral("kg)");
  const QString vaskeri4 = json.Bool(QStringLiteral("ProdInfo4HeadingSizeReduction"), false)
                               ? kLangHeadingOpen + caption + kDivClose
                               : caption;
  const QString kg = TranslateText(QStringLiteral("kg"));
  // A machine without a positive target reports -1 percent.
  auto percentOf = [](double kilos, int target) { return target > 0 ? RoundHalfEven(kilos / target * 100.0) : -1LL; };
  auto meter = [](int n, const char* member) { return QStringLiteral("p4meter") + QString::number(n) + QLatin1String(member); };
  // Without the ZovMicro card, each washer has its own [Extractor<n>] section. With it, one
  // MachineProduction row of [ZovMicro] holds all the machines.
  if (program.Int(QStringLiteral("ZovMicro"), 0) < 1) {
    QString eventText = values.eventPanelText;
    const int bracket = eventText.indexOf(QLatin1Char('['));
    // Only the text before the first '[' is kept. Text equal to the panel's idle name becomes
    // empty.
    if (bracket >= 0) eventText.truncate(bracket);
    if (eventText == program.Text(QStringLiteral("EventPanelNavn"), QString())) eventText.clear();
    const int washers = std::clamp(program.Int(QStringLiteral("WashExtractors"), 0), 0, 40);
    for (int n = 1; n <= washers; ++n) {
      const TIniSection washer = varFil.Section(QStringLiteral("Extractor") + QString::number(n));
      const QString production = washer.Text(QStringLiteral("Production"), QString());
      const double kilos = RealOf(GetFieldText(production, 1), 0);
      // The target is field 1 of the washer's MachineDayTargetKilo.
      const int target = GetFieldInt(washer.Text(QStringLiteral("MachineDayTargetKilo"), QString()), 1);
      JsonAddInt(meter(n, "Percent"), percentOf(kilos, target), members);
      JsonAddString(meter(n, "Tekst1"),
                    QLatin1Char('(') + GetFieldText(production, 2) + QStringLiteral(") ") + WholeText(kilos) +
                        QLatin1Char(' ') + kg,
                    members);
      JsonAddString(meter(n, "Tekst2"), GetFieldText(production, 3), members);
      JsonAddString(meter(n, "Tekst3"), GetFieldText(production, 4), members);
      JsonAddString(meter(n, "Tekst4"), GetFieldText(production, 5), members);
      JsonAddString(meter(n, "Name"),
                    QLatin1Char('(') + QString::number(n) + QStringLiteral(") ") + GetFieldText(production, 6), members);
      JsonAddString(QStringLiteral("p4Vaskeri"), vaskeri4, members);
      if (!hideErrors) JsonAddString(QStringLiteral("p4Heading"), MarqueeOf(eventText), members);
    }
  } else {
    const TIniSection micro = varFil.Section(QStringLiteral("ZovMicro"));
    const QString machines = micro.Text(QStringLiteral("MachineProduction"), QString());
    const QString dayTargets = json.Text(QStringLiteral("MachineDayTargetKilo"), QString());
    // Field 1 is the machine count, capped to 0..40. Each machine then takes three fields: kilos,
    // the bracketed text and the name.
    const int count = std::clamp(GetFieldInt(machines, 1), 0, 40);
    for (int n = 1; n <= count; ++n) {
      // Machine 1 reads fields 2 to 4, machine 2 reads fields 5 to 7.
      const int first = 2 + 3 * (n - 1);
      const double kilos = RealOf(GetFieldText(machines, first), 0);
      // Here the day targets are Json.ini's list, one field per machine.
      const int target = GetFieldInt(dayTargets, n);
      const QString washTime = micro.Text(QStringLiteral("JSonMachineWashTime") + QString::number(n), QString());
      JsonAddInt(meter(n, "Percent"), percentOf(kilos, target), members);
      JsonAddString(meter(n, "Tekst1"),
                    QLatin1Char('(') + GetFieldText(machines, first + 1) + QStringLiteral(") ") + WholeText(kilos) +
                        QStringLiteral("kg"),
                    members);
      JsonAddString(meter(n, "Tekst2"),
                    micro.Text(QStringLiteral("LastMProgramString") + QString::number(n), QStringLiteral(" ")), members);
      JsonAddString(meter(n, "Tekst3"), GetFieldText(washTime, 1), members);
      JsonAddString(meter(n, "Tekst4"), GetFieldText(washTime, 2), members);
      JsonAddString(meter(n, "Name"),
                    QLatin1Char('(') + QString::number(n) + QStringLiteral(") ") + GetFieldText(machines, first + 2) +
                        QStringLiteral(" (") + QString::number(target) + kg + QLatin1Char(')'),
                    members);
    }
    JsonAddString(QStringLiteral("p4Vaskeri"), vaskeri4, members);
    const QString message = micro.Text(QStringLiteral("ProdInfo4Msg"), QString());
    // An empty card message adds no "p4Heading" at all.
    if (!hideErrors && !message.isEmpty()) JsonAddString(QStringLiteral("p4Heading"), MarqueeOf(message), members);
  }

  // Meters 1 to 3: production against the hour, the day so far and the week so far.
  int hourTarget = 0, dayTargetSoFar = 0;
  // When column 1 is inactive, none of the meter 1 to 3 members are written, not even their
  // visible flags.
  if (GetFieldInt(active, 1) > 0) {
    // HourTargetPercent turns this copy of the kilos into the percentage in place.
    double hourPercent = values.hourKilos;
    targets.HourTargetPercent(1, hourPercent, hourTarget, dayTargetSoFar);
    JsonAddBool(QStringLiteral("meter1visible"), json.Bool(QStringLiteral("Meter1"), false), members);
    JsonAddInt(QStringLiteral("meter1prosent"), RoundHalfEven(hourPercent), members);
    JsonAddString(QStringLiteral("meter1tekst1"), QString::number(values.hourKilos) + QLatin1Char(' ') + unit(1), members);
    JsonAddString(QStringLiteral("meter1tekst2"),
                  Bold(bold, 1) + TranslateText(values.hourKilos < 1 ? QStringLiteral("Waiting..") : QStringLiteral("Target")) +
                      kBoldClose + kBreak + QString::number(hourTarget),
                  members);
    JsonAddString(QStringLiteral("meter2kg"), todayKilos, members);
    JsonAddInt(QStringLiteral("meter2prosent"), DayPercent(today, dayTargetSoFar), members);
    JsonAddBool(QStringLiteral("meter2visible"), true, members);
    JsonAddString(QStringLiteral("meter2tekst1"), todayKilos + QLatin1Char(' ') + unit(1), members);
    JsonAddString(QStringLiteral("meter2tekst2"),
                  Bold(bold, 1) + TranslateText(QStringLiteral("Hours target")) + QLatin1Char(' ') +
                      QString::number(dayTargetSoFar) + kBoldClose + kBreak + TranslateText(QStringLiteral("Day target")) +
                      QLatin1Char(' ') + QString::number(targets.DayTargetTotal(1)),
                  members);
    const double week = today + ParseFloatText(values.weekKilosBefore);
    // The target for the days before today in full, plus today's target up to this minute. For
    // example, on a Wednesday with 3000 before today and 250 so far, that gives 3250.
    const long long weekTargetSoFar = static_cast<long long>(targets.WeekTargetTotal(false, 1)) + dayTargetSoFar;
    JsonAddInt(QStringLiteral("meter3kg"), RoundHalfEven(week), members);
    JsonAddInt(QStringLiteral("meter3prosent"), DayPercent(week, static_cast<double>(weekTargetSoFar)), members);
    JsonAddString(QStringLiteral("meter3tekst1"), WholeText(week) + QLatin1Char(' ') + unit(1), members);
    JsonAddString(QStringLiteral("meter3tekst2"),
                  Bold(bold, 1) + TranslateText(QStringLiteral("Week h. target")) + QLatin1Char(' ') +
                      QString::number(weekTargetSoFar) + kBoldClose + kBreak +
                      TranslateText(QStringLiteral("Total week")) + QLatin1Char(' ') +
                      QString::number(targets.WeekTargetTotal(true, 1)),
                  members);
    JsonAddBool(QStringLiteral("meter3visible"), json.Bool(QStringLiteral("Meter3"), false), members);
  }

  // Meter 4: recovered energy of this hour.
  const bool energyMeter = GetFieldInt(active, 2) > 0;
  // The flag is written even when the meter is off, so the page can hide it.
  JsonAddBool(QStringLiteral("meter4visible"), energyMeter, members);
  if (energyMeter) {
    // The running total replaces the free Msg3 text only when ShowBrundoTotal is set.
    const QString msg3 = json.Bool(QStringLiteral("ShowBrundoTotal"), false)
                             ? TranslateText(QStringLiteral("Brundo total")) + QLatin1Char(' ') +
                                   GroupedMillions(values.energySavedTotal) + QLatin1Char(' ') + unit(2)
                             : json.Text(QStringLiteral("Msg3"), QString());
    JsonAddString(QStringLiteral("msg3"), msg3, members);
    // The energy counted since the hour began, in the same units as the counter.
    const int energy = values.energyCounterNow - values.energyHourStart;
    JsonAddString(QStringLiteral("meter4tekst1"), QString::number(energy) + QLatin1Char(' ') + unit(2), members);
    double energyPercent = energy;
    int energyHourTarget = 0, energyDaySoFar = 0;
    targets.HourTargetPercent(2, energyPercent, energyHourTarget, energyDaySoFar);
    JsonAddInt(QStringLiteral("meter4prosent"), RoundHalfEven(energyPercent), members);
    JsonAddString(QStringLiteral("meter4tekst2"),
                  Bold(bold, 2) + TranslateText(QStringLiteral("Hour target")) + QLatin1Char(' ') +
                      QString::number(energyHourTarget) + kBoldClose + kBreak +
                      TranslateText(QStringLiteral("Day target")) + QLatin1Char(' ') + QString::number(energyDaySoFar),
                  members);
  }

  // Counters 1 to 5 (columns 3 to 7) as text blocks, 6 to 17 (columns 8 to 19) as gauges.
  const TIniSection counters = jsonFile.Section(QStringLiteral("Counters"));
  int written = 0;
  for (int column = 3; column <= 7; ++column) {
    // Counter n sits under key "<n>" of [Counters], so columns 3 to 7 read keys "1" to "5".
    const int n = column - 2;
    const CounterDefinition def = DefinitionOf(counters.Text(QString::number(n), QString()));
    if (GetFieldInt(active, column) <= 0 || !def.Valid()) continue;
    const TIniSection mcu = varFil.Section(QStringLiteral("MCU") + QString::number(def.mcu));
    const double value = CounterValue(mcu, def.mcu, def.counter, now.date());
    QString shown;
    if (GetFieldInt(modes, column) != 0) {
      // The value is taken as seconds and wrapped at a day. For example, 3725 becomes the time
      // 01:02:05.
      shown = TimeText(QTime(0, 0).addSecs(static_cast<int>(RoundHalfEven(value) % 86400))) + QLatin1Char(' ') + unit(column);
    } else {
      const QString targetText = GetFieldText(counterTargets, column);
      const double target = RealOf(targetText, 0);
      // With a target of at most 1, the target itself stands as the percent. So a target of 0 or
      // an unreadable one shows the value alone.
      const double percent = target > 1 ? value / target * 100.0 : target;
      shown = WholeText(value);
      if (percent > 0)
        shown += QLatin1Char('/') + targetText + QLatin1Char('/') + QString::number(percent, 'f', 1) + QLatin1Char('%');
    }
    // Numbering counts only the counters shown, so "kol1" is the first active counter, whichever
    // it is.
    JsonAddString(QStringLiteral("kol") + QString::number(++written),
                  DivOpen(sizes, column) + Bold(bold, column) + InputName(mcu, def.mcu, def.counter) + kBoldClose +
                      kBreak + shown + kBreak + kDivClose,
                  members);
  }
  written = 0;
  for (int column = 8; column <= kCounterColumns; ++column) {
    // Columns 8 to 19 read [Counters] keys "6" to "17".
    const int n = column - 2;
    if (GetFieldInt(active, column) < 1) {
      JsonAddBool(QStringLiteral("p2meter") + QString::number(column) + QStringLiteral("visible"), false, members);
      continue;
    }
    const CounterDefinition def = DefinitionOf(counters.Text(QString::number(n), QString()));
    // An invalid definition in an active column writes no member at all, not even a visible flag.
    if (!def.Valid()) continue;
    const TIniSection mcu = varFil.Section(QStringLiteral("MCU") + QString::number(def.mcu));
    const double factor =
        RealOf(mcu.Text(QStringLiteral("EnergyFactor") + QString::number(def.counter), QString()), 1.0);
    // A mode field under 1 means hour mode, measured against a stored offset. Any other value
    // shows the raw scaled counter.
    const bool hourMode = GetFieldInt(modes, column) < 1;
    double value = CounterValue(mcu, def.mcu, def.counter, now.date());
    if (hourMode) {
      bool ok = false;
      const long long offset = counters.Text(QStringLiteral("Offset") + QString::number(n), QString()).trimmed().toLongLong(&ok);
      // The offset is scaled by the same factor. For example, raw 1500 with factor 0.5 and offset
      // 1000 gives 750 - 500 = 250. A missing offset subtracts nothing.
      value -= (ok ? static_cast<double>(offset) : 0.0) * factor;
    }
    // Gauges are numbered by how many have been written so far, not by their column.
    const QString prefix = QStringLiteral("p2meter") + QString::number(++written);
    double percent = value;
    int counterHourTarget = 0, counterDaySoFar = 0;
    targets.HourTargetPercent(column, percent, counterHourTarget, counterDaySoFar);
    JsonAddBool(prefix + QStringLiteral("visible"), true, members);
    JsonAddString(prefix + QStringLiteral("tekst1"), WholeText(value) + QLatin1Char(' ') + unit(column), members);
    JsonAddInt(prefix + QStringLiteral("prosent"), RoundHalfEven(percent), members);
    QString text = DivOpen(sizes, column) + Bold(bold, column) + def.label + kBoldClose + kBreak;
    if (hourMode)
      text += QStringLiteral("HourTarget ") + QString::number(counterHourTarget) + QLatin1Char(' ') + unit(column) + kBreak;
    // The day target shown is the target up to this minute.
    text += QStringLiteral("DayTarget ") + QString::number(counterDaySoFar) + QLatin1Char(' ') + unit(column) + kDivClose;
    JsonAddString(prefix + QStringLiteral("tekst2"), text, members);
  }

  // The tanks, as the tank plant view describes them.
  const int tanks = program.Int(QStringLiteral("NumberOfTanks"), 0);
  for (int n = 1; n <= tanks; ++n) {
    const QString tank = varFil.Section(QStringLiteral("TankSystem") + QString::number(n)).Text(QStringLiteral("JSonString"), QString());
    const QString prefix = QStringLiteral("p5image") + QString::number(n);
    JsonAddString(prefix + QStringLiteral("Name"), GetFieldText(tank, 1), members);
    JsonAddString(prefix + QStringLiteral("Text1"), GetFieldText(tank, 2), members);
    JsonAddString(prefix + QStringLiteral("Src"), GetFieldText(tank, 3), members);
    JsonAddString(prefix + QStringLiteral("Text2"), GetFieldText(tank, 4), members);
  }
  return QStringLiteral("{\"success\": true, \"data\":{") + members + QStringLiteral("}}");
}

void TWebJsonWriter::WriteWebJson(int mode, const WebJsonPlantValues& values) {
  const QDateTime now = zov::Now();
  // Mode 1 writes only while the time is not yet past ReadAnalogStopUntil(). Returning here also
  // leaves the pop-up countdown unchanged.
  if (mode == 1 && now > ReadAnalogStopUntil()) return;
  // The document is built, and so the pop-up countdown advances, before the change test. So the
  // countdown runs even on minutes when nothing is written.
  const QString document = BuildDocument(values, now);
  const long long change = WebJsonChangeValue(document);
  bool ok = false;
  const long long last =
      ReadIni(kJson, QStringLiteral("Program"), QStringLiteral("LastStringValue"), QStringLiteral("0")).trimmed().toLongLong(&ok);
  // A stored value that does not parse never matches, so the document is written.
  if (ok && last == change) return;
  const QString program = QStringLiteral("Program");
  // The file name is the log folder, then the system number and system code from the VarFil, then
  // ".Json".
  const QString file = LoggDir + ReadVarFil(program, QStringLiteral("System"), QStringLiteral("systemnumber")) +
                       ReadVarFil(program, QStringLiteral("systemcode"), QString()) + QStringLiteral(".Json");
  // An unwritable folder leaves the stored change value, so the next minute tries again.
  if (!WriteTextFile(file, document)) {
    AppendRuntimeErrorLine(QStringLiteral("WriteWebJson"), QStringLiteral("Cannot write ") + file);
    return;
  }
  // The change value is stored only after a successful write. NewStringValue marks the document as
  // ready for the upload side.
  WriteIniKeys(kJson, QStringLiteral("Program"),
               {{QStringLiteral("SisteString"), document},
                {QStringLiteral("LastStringValue"), QString::number(change)},
                {QStringLiteral("NewStringValue"), QStringLiteral("True")}});
}

void RegisterWebJson() {
  // The lambda holds the shared writer, so its pop-up countdown and logged-key set last as long as
  // the stored callback. The main-window values are read again on each call.
  auto writer = std::make_shared<TWebJsonWriter>();
  Reports().WriteWebJson = [writer](int mode) { writer->WriteWebJson(mode, MainWindowWebValues()); };
}
