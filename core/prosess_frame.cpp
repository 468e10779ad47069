/*
 * Implements the tank-system alarms of the process frames; InitTankSystem must run first, since it
 * picks the [TankSystem<n>] section and restores the yellow hold from varfil2. YellowWarning and
 * RedAlarm each return at once while their due time lies ahead. Otherwise they set a new due time,
 * list an error line through the message-list services and queue at most one outbox message per
 * alarm kind until its sent flag in VarFil is cleared. Red alarms can also switch an alarm relay
 * and feed the per-system counter that spaces out their error lines.
 */
#include "core/prosess_frame.h"

#include "core/date_time_utils.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/main_window_services.h"
#include "core/outbox_queue.h"
#include "core/text_tables.h"
#include "core/translation.h"
#include "platform/clock.h"

#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr int kTankAlarmColour = 255;
constexpr int kLowLevelError = 28;
constexpr int kTankEmptyError = 30;
const QString kYellowBookFile = QStringLiteral("varfil2");

// One text message per alarm kind until the flag `sentKey` is cleared again.
void ProsessTankSmsOnce(const IniSectionValues& tank, const QString& section, const QString& sentKey,
                        const QDateTime& now, const QString& tail) {
  // Nothing is queued when the tank's SMS setting is off or the flag is already set. The flag is
  // written only after queueing, so the next call with the same key returns here.
  if (!tank.Bool(QStringLiteral("SMS"), false) || tank.Bool(sentKey, false)) return;
  QueueOutboxMessage(tank.Text(QStringLiteral("phone"), QString()),
                     DateTimeText(now) + QLatin1Char(' ') + tank.Text(QStringLiteral("message"), QString()) +
                         QLatin1Char(' ') + tail);
  WriteVarFil(section, sentKey, QStringLiteral("True"));
}

}  // namespace

int& TankRedAlarmCount(int tankSystem) {
  // One counter per tank system, created at 0 on its first use; the static map lives until the
  // program ends.
  static std::map<int, int> counts;
  return counts[tankSystem];
}

TProsessFrame::TProsessFrame(QWidget* parent) : QFrame(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FramePanel = new QWidget(this);
  FramePanel->setObjectName(QStringLiteral("FramePanel"));
  layout->addWidget(FramePanel);
}

TProsessFrame::~TProsessFrame() = default;

QString TProsessFrame::Section() const { return QStringLiteral("TankSystem") + QString::number(TankSystem); }

// After this, the first counted red alarm makes the count 65536, which exceeds
// NextErrorMessageToEvents unless that is set at least that high.
void TProsessFrame::LoadSettings() { TankRedAlarmCount(TankSystem) = 65535; }

void TProsessFrame::ShowState(double) {}

void TProsessFrame::Poll(int) {}

void TProsessFrame::InitTankSystem(int n) {
  TankSystem = n;
  const QDateTime now = zov::Now();
  const QString stored = ReadIni(kYellowBookFile, Section(), QStringLiteral("YellowDate"), QString()).trimmed();
  // An empty YellowDate makes today's midnight the due time, so the first yellow warning after
  // start goes out at once.
  NextYellowTime = stored.isEmpty() ? QDateTime(now.date(), QTime(0, 0)) : ParseDateTimeText(stored, now);
}

void TProsessFrame::SetTankMessage(int n, const QString& text) {
  if (MessageListServices* lists = CurrentMessageListServices()) lists->SetStandingMessage(TankMessageSlot(n), text);
}

QString TProsessFrame::LevelSuffix(double value) {
  // The negated test also sends NaN to the empty text. Under the default rounding mode, nearbyint
  // rounds halves to even, so 12.5 shows as " (12)" and 13.5 as " (14)".
  if (!(value > 1)) return QString();
  return QStringLiteral(" (") + QString::number(static_cast<long long>(std::nearbyint(value))) + QLatin1Char(')');
}

void TProsessFrame::YellowWarning(double value) {
  const QDateTime now = zov::Now();
  if (NextYellowTime.isValid() && now < NextYellowTime) return;
  const IniSectionValues tank = IniSectionValues::VarFil(Section());
  // The hold is at least one day even when NextAlarmDay is 0 or missing. It is written to varfil2
  // before the line is listed, so InitTankSystem finds it after a restart.
  NextYellowTime = now.addDays(std::max(1, tank.Int(QStringLiteral("NextAlarmDay"), 0)));
  WriteIni(kYellowBookFile, Section(), QStringLiteral("YellowDate"), DateTimeText(NextYellowTime));

  const QString label = tank.Text(QStringLiteral("FirstLabel"), QString());
  const QString suffix = LevelSuffix(value);
  if (MessageListServices* lists = CurrentMessageListServices())
    lists->AddEventLine(true, EventLinePrefix(NumberOfWashers + NumberOfTunnels + 1, kTankAlarmColour) +
                                  QString::number(kLowLevelError) + QLatin1Char(':') +
                                  TranslateText(QString::fromLatin1(ErrorTexts[kLowLevelError])) +
                                  QStringLiteral(":[(") + label + QLatin1Char(')') + suffix + QLatin1Char(']'));

  ProsessTankSmsOnce(tank, Section(), QStringLiteral("MailYellow"), now, label + QLatin1Char(' ') + suffix);
}

void TProsessFrame::RedAlarm(double value) {
  const QDateTime now = zov::Now();
  // NextRedTime lives only in memory: a new frame starts with it invalid, so its first red alarm
  // is due at once.
  if (NextRedTime.isValid() && now < NextRedTime) return;
  const IniSectionValues tank = IniSectionValues::VarFil(Section());
  const QString label = tank.Text(QStringLiteral("FirstLabel"), QString());
  const QString suffix = LevelSuffix(value);
  const int relayOnSeconds = tank.Int(QStringLiteral("AlarmOffTim"), 0);
  // With AlarmOffTim 0 or missing, neither the relay nor the counter is touched, so no red line is
  // listed; the hold and the message below still apply.
  if (relayOnSeconds > 0) {
    if (MainWindowServices* main = CurrentMainWindowServices())
      main->ActivateAlarmRelays(tank.Int(QStringLiteral("AlarmMCU"), 1), tank.Int(QStringLiteral("AlarmRelay"), 22),
                                relayOnSeconds);
    int& count = TankRedAlarmCount(TankSystem);
    count += 1;
    // With the default of 30, the 31st counted alarm lists a line and the count starts again from
    // 0.
    if (count > tank.Int(QStringLiteral("NextErrorMessageToEvents"), 30)) {
      // Listed for the plant as a whole (machine 0) and, unlike the yellow line, with the
      // table's own text.
      if (MessageListServices* lists = CurrentMessageListServices())
        lists->AddEventLine(true, EventLinePrefix(0, kTankAlarmColour) + QString::number(kTankEmptyError) +
                                      QStringLiteral(": ") + QString::fromLatin1(ErrorTexts[kTankEmptyError]) +
                                      QStringLiteral(":[(") + label + QLatin1Char(')') + suffix + QLatin1Char(']'));
      count = 0;
    }
  }
  // "MinToNextYellow" chooses between two settings that both give minutes; the interval
  // is NextAlarm minutes either way.
  NextRedTime = now.addSecs(60LL * std::max(1, tank.Int(QStringLiteral("NextAlarm"), 0)));

  ProsessTankSmsOnce(tank, Section(), QStringLiteral("MailRed"), now, label + QLatin1Char(' ') + suffix);
}
