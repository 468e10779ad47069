/*
 * Runs the scheduled washing of an energy system's hot and cold grey-water tanks as two
 * independent step machines, each moved on by one call of WashHotTank or WashColdTank per pass.
 * Load fills both tanks' schedules from the system's settings section. Each TankState keeps its
 * step, the last code shown and the timing tick between passes. A pass whose card command is
 * refused stays on its step and tries again on the next pass. The hot tank writes each step change
 * to the system's washing log and ends with a line in the wash status file, while the cold tank
 * reports only through the host's notices and events.
 */
#include "utilities/tank_washing.h"

#include "core/date_time_utils.h"
#include "core/ini_access.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "platform/clock.h"
#include "utilities/energy_files.h"

namespace {

// The longest a tank may take to drain before the washing gives up on it.
constexpr int kDrainLimitSeconds = 1800;
// The level at which a washed tank counts as drained again.
constexpr int kDrainedLitres = 75;

// Reads a numeric setting as text, passes it through CutAtColon and trims it. A missing key parses
// the default's text, and any text that TextToInt rejects gives defaultValue.
int WashSettingInt(const IniSectionValues& v, const QString& key, int defaultValue) {
  int value = 0;
  return TextToInt(CutAtColon(v.Text(key, QString::number(defaultValue))).trimmed(), &value) ? value : defaultValue;
}

QString WashNum(long long value) { return QString::number(value); }

}  // namespace

void TankWashing::Load(const IniSectionValues& v) {
  // Tank 1 is the hot tank and tank 2 the cold one. The keys carry that number: "1CleanDay0" is
  // the hot tank's Sunday and "CleanTimer2" the cold tank's washing minutes, the same keys the
  // washing dialog writes.
  for (int t = 1; t <= 2; ++t) {
    TankState& tank = t == 1 ? hot_ : cold_;
    for (int d = 0; d < 7; ++d) tank.days[d] = v.Bool(QStringLiteral("%1CleanDay%2").arg(t).arg(d), false);
    tank.startTime = v.Text(QStringLiteral("CleanStartTime%1").arg(t), QStringLiteral("16:00"));
    tank.cleanTimer = WashSettingInt(v, QStringLiteral("CleanTimer%1").arg(t), 30);
    tank.startCleanLevel = WashSettingInt(v, QStringLiteral("StartCleanLevel%1").arg(t), 30);
    tank.drainTimer = WashSettingInt(v, QStringLiteral("DrainTimer%1").arg(t), 30);
    tank.washDone = v.Bool(QStringLiteral("WashDone%1").arg(t), false);
  }
}

QString TankWashing::SystemSuffix() const { return QStringLiteral(". System:") + WashNum(system_) + QLatin1Char('.'); }

// Counts whole seconds since the tank's tick, rounded down, so 2999 ms gives 2. A clock reading
// behind the tick gives 0 rather than a negative count.
int TankWashing::SecondsSince(const TankState& tank) const {
  const std::int64_t ms = zov::TickMs() - tank.tick;
  return ms > 0 ? static_cast<int>(ms / 1000) : 0;
}

// Sends a washing code only when it differs from the one last sent for this tank, so the per-pass
// calls from DayStep do not repeat it. The starting 255 lets the first code through.
void TankWashing::ShowWashCode(TankState& tank, int code) {
  if (code == tank.lastCode) return;
  tank.lastCode = code;
  host_.ShowCode(code, -1, -1);
}

void TankWashing::DayStep(TankState& tank, int due, int done, int none) {
  // Qt numbers weekdays from 1 for Monday to 7 for Sunday, so the remainder maps Sunday to 0 and
  // Monday..Saturday to 1..6, the index order of days.
  const bool today = tank.days[zov::Now().date().dayOfWeek() % 7];
  // A washing day not yet washed moves on to the start-time wait. Otherwise the tank stays on step
  // 1, showing "done" on a washing day already washed and "none" on other days.
  if (today && !tank.washDone) {
    ShowWashCode(tank, due);
    tank.step = 5;
  } else {
    ShowWashCode(tank, today ? done : none);
  }
}

// The time test compares texts, not times: "16:05" sorts after "16:00", but an unpadded "9:00"
// would also sort after "16:00".
void TankWashing::WaitStep(TankState& tank) {
  if (tank.washDone) tank.step = 1;
  // Past the start time the washing goes on even when it was marked done meanwhile.
  if (TimeText(zov::Now().time()) > tank.startTime) tank.step = 6;
}

// Sets the flag in memory and writes WashDone<t> to the system's section, so DayStep shows "done"
// on later passes and a later Load of that section reads it back.
void TankWashing::MarkDone(TankState& tank, int t) {
  tank.washDone = true;
  WriteVarFil(EnergySystemSection(system_), QStringLiteral("WashDone%1").arg(t),
              BoolToText(true));
}

// Puts the text on the notice line and also appends it to the system's events.
void TankWashing::Tell(const QString& text) {
  host_.ShowNotice(text, 1, 0);
  host_.AppendEvent(text);
}

// Appends "date;next step;message" and the optional fields to the system's washing file. The
// fields bring their own leading separator, as in ";MCU:33".
void TankWashing::WashingLine(int next, const QString& message, const QString& fields) {
  AppendLogLine(WashingFile(system_), kWashingHeader,
                DateTimeText(zov::Now()) + QLatin1Char(';') + WashNum(next) + QLatin1Char(';') + message + fields);
}

// The hot tank works on the plant's first card. levelFields is a lambda, so each log line gets
// this pass's level and start level at the moment it is written. washSeconds turns cleanTimer's
// minutes into seconds; 30 gives 1800.
void TankWashing::WashHotTank(const WashPlant& p) {
  TankState& tank = hot_;
  const int a = p.firstCard;
  const QString mcu = QStringLiteral(";MCU:") + WashNum(a);
  const QString s = SystemSuffix();
  const auto levelFields = [&] { return QLatin1Char(';') + WashNum(p.levelHot) + QLatin1Char(';') + WashNum(tank.startCleanLevel); };
  const int washSeconds = tank.cleanTimer * 60;
  switch (tank.step) {
    case 1:
      DayStep(tank, 11, 12, 13);
      break;
    case 5:
      WaitStep(tank);
      break;
    case 6:
      // A card mode of 0 skips the washing and counts it as done for today. A mode of -1, not yet
      // read, is not 0 and lets the washing go ahead.
      if (p.modeFirst != 0) {
        tank.step = 7;
        WashingLine(7, QStringLiteral("Vask startet"));
      } else {
        MarkDone(tank, 1);
        const QString text = QStringLiteral("Drift satt av, vask derfor ikke startet");
        Tell(text);
        tank.step = 1;
        WashingLine(1, text);
      }
      break;
    case 7:
      // Mode 2 stops the card's own program before its outputs are taken over. When the card
      // refuses, the tank returns to step 1 without being marked done, so on a washing day later
      // passes go through the wait and this step again.
      if (host_.SetOperatingMode(a, 2)) {
        tank.step = 10;
        WashingLine(10, QStringLiteral("Stopp program for vask sendt til MCU:") + WashNum(a) + s, mcu);
      } else {
        const QString text =
            QStringLiteral("Klarer ikke å stoppe varm gråvanns system for vask. System:") + WashNum(system_) + '.';
        Tell(text);
        tank.step = 1;
        WashingLine(1, text, mcu);
      }
      break;
    case 10:
      // The tick and the code are reset on every pass spent here. The drain limit of step 20
      // therefore counts from the pass in which the outlet finally switched on.
      host_.ShowCode(28, tank.cleanTimer, tank.cleanTimer);
      tank.tick = zov::TickMs();
      if (host_.SwitchOutput(a, p.outletHot, true)) {
        tank.step = 20;
        const QString text = QStringLiteral("Tømmer Varm gråvannstank");
        Tell(text);
        WashingLine(20, text, mcu + QStringLiteral(" Out:") + WashNum(p.outletHot) + QLatin1Char(';') + levelFields());
      }
      break;
    case 20: {
      const int e = SecondsSince(tank);
      host_.ShowCardText(a, QStringLiteral("Ut:") + WashNum(kDrainLimitSeconds) + QStringLiteral(". ") + WashNum(e));
      // Both tests run on each pass and the level test comes last, so a tank reaching the start
      // level in the same pass as the time limit goes on to washing. The level counts as reached
      // at or below startCleanLevel: with 30 l, a reading of 28 l moves on.
      if (TickElapsed(tank.tick, kDrainLimitSeconds)) tank.step = 25;
      if (tank.startCleanLevel >= p.levelHot) tank.step = 40;
      host_.ShowCode(29, e, kDrainLimitSeconds);
      break;
    }
    // A failed drain goes to step 77, which ends the washing as failed through the same ending as
    // a success. The day is still marked done and the card is restarted.
    case 25: {
      const QString text =
          QStringLiteral("Klarer ikke å tømme varm gråvannstank for vann. System:") + WashNum(system_) + QStringLiteral(". Vask avbrutt");
      Tell(text);
      tank.step = 77;
      WashingLine(77, text, mcu + levelFields());
      break;
    }
    case 40:
      // As in step 10, the tick restarts on each retry, so the washing time counts from the pass
      // in which the cleaning valve opened.
      tank.tick = zov::TickMs();
      if (host_.SwitchOutput(a, p.cleaningHot, true)) {
        tank.step = 50;
        const QString text = QStringLiteral("Vask av varm gråvanns tank startet. System:") + WashNum(system_) +
                             QStringLiteral(". Vasketid i Min :") + WashNum(tank.cleanTimer);
        Tell(text);
        WashingLine(50, text, mcu + levelFields());
      }
      break;
    case 50: {
      const int e = SecondsSince(tank);
      host_.ShowCardText(a, QStringLiteral("Va:") + WashNum(washSeconds) + QStringLiteral(". ") + WashNum(e));
      // The progress text shows the limit and the elapsed seconds, such as "Va:1800. 95". Step 60
      // follows once washSeconds have passed.
      if (TickElapsed(tank.tick, washSeconds)) tank.step = 60;
      host_.ShowCode(29, e, washSeconds);
      break;
    }
    case 60:
      tank.tick = zov::TickMs();
      if (host_.SwitchOutput(a, p.cleaningHot, false)) {
        tank.step = 70;
        const QString text = QStringLiteral("Tømmer varm gråvanns tank etter vask");
        Tell(text);
        WashingLine(70, text, mcu + QLatin1Char(';') + WashNum(p.levelHot));
      }
      break;
    case 70:
      // The drain after washing ends at 75 litres or after kDrainLimitSeconds, whichever comes
      // first, and the washing continues either way. Step 74 then restarts the tick for the
      // drainTimer wait.
      if (TickElapsed(tank.tick, kDrainLimitSeconds) || p.levelHot <= kDrainedLitres) tank.step = 74;
      host_.ShowCode(29, SecondsSince(tank), washSeconds);
      break;
    case 74:
      tank.tick = zov::TickMs();
      tank.step = 75;
      break;
    case 75:
      // Here drainTimer counts seconds, unlike the cold tank's minutes, so the default 30 waits 30
      // seconds once the tank is drained.
      if (TickElapsed(tank.tick, tank.drainTimer)) tank.step = 76;
      break;
    case 76:
    case 77: {
      // Steps 76 and 77 share this ending. ended keeps which one led here, because step becomes 80
      // before the log line is written.
      const int ended = tank.step;
      const QString text =
          (ended == 76 ? QStringLiteral("Vask varm gråvanns tank ferdig") : QStringLiteral("Vask varm gråvanns tank feilet")) + s;
      Tell(text);
      // Code 12 is the same "done today" code that DayStep shows, so the display goes straight to
      // it after the washing.
      ShowWashCode(tank, 12);
      MarkDone(tank, 1);
      host_.ShowCardText(a, QString());
      tank.step = 80;
      WashingLine(ended, text, mcu);
      break;
    }
    case 80:
      host_.ShowCode(28, -1, -1);
      tank.tick = zov::TickMs();
      // The outlet stays open through the ending and closes only here. The step repeats until the
      // card accepts.
      if (host_.SwitchOutput(a, p.outletHot, false)) tank.step = 90;
      break;
    case 90: {
      // Mode 1 restarts the card's program. The result goes to the events file, the wash status
      // file as "date;system;text" and the washing log, but not to a notice.
      const QString text =
          (host_.SetOperatingMode(a, 1) ? QStringLiteral("Vask ferdig og ZOV-Brundo system startet opp igjen")
                                        : QStringLiteral("Vask ferdig, men klarer ikke å starte ZOV-Brundo system etter vask")) +
          s;
      host_.AppendEvent(text);
      tank.step = 1;
      AppendLogLine(WashStatusFile(), kWashStatusHeader,
                    DateText(zov::Now().date()) + QLatin1Char(';') + WashNum(system_) + QLatin1Char(';') + text);
      WashingLine(1, text, mcu);
      break;
    }
    // Any step number not handled above starts over at the weekday check.
    default:
      tank.step = 1;
      break;
  }
}

// Runs the cold tank on the plant's second card with the hot tank's step numbers. It uses codes
// 51–55 where the hot tank uses 11–13 and 28–29, writes no washing log, and ends differently at
// steps 25, 75 and 80.
void TankWashing::WashColdTank(const WashPlant& p) {
  TankState& tank = cold_;
  const int b = p.secondCard;
  const int washSeconds = tank.cleanTimer * 60;
  switch (tank.step) {
    case 1:
      DayStep(tank, 51, 52, 53);
      break;
    case 5:
      WaitStep(tank);
      break;
    case 6:
      // As for the hot tank, mode 0 skips the washing and marks it done, but without a notice.
      if (p.modeSecond != 0) {
        tank.step = 7;
      } else {
        MarkDone(tank, 2);
        tank.step = 1;
      }
      break;
    case 7:
      if (host_.SetOperatingMode(b, 2)) {
        tank.step = 10;
      } else {
        host_.AppendEvent(QStringLiteral("Klarer ikke å stoppe kald gråvanns system for vask"));
        tank.step = 1;
      }
      break;
    case 10:
      host_.ShowCode(54, tank.cleanTimer, tank.cleanTimer);
      tank.tick = zov::TickMs();
      if (host_.SwitchOutput(b, p.outletCold, true)) {
        tank.step = 20;
        Tell(QStringLiteral("Tømmer kald gråvannstank"));
      }
      break;
    case 20: {
      const int e = SecondsSince(tank);
      host_.ShowCardText(b, QStringLiteral("T: ") + WashNum(kDrainLimitSeconds) + QStringLiteral(". ") + WashNum(e));
      host_.ShowCode(55, e, kDrainLimitSeconds);
      if (TickElapsed(tank.tick, kDrainLimitSeconds)) tank.step = 25;
      if (tank.startCleanLevel >= p.levelCold) tank.step = 40;
      break;
    }
    // A failed drain goes straight to step 80. That step closes the outlet, reports the washing
    // finished and marks the day done, as after a full washing.
    case 25:
      Tell(QStringLiteral("Klarer ikke å tømme kald gråvannstank for vann. vask avbrutt"));
      tank.step = 80;
      break;
    case 40:
      tank.tick = zov::TickMs();
      if (host_.SwitchOutput(b, p.cleaningCold, true)) {
        tank.step = 50;
        Tell(QStringLiteral("Vask av kald gråvanns tank startet. Vasketid Min :") + WashNum(tank.cleanTimer));
      }
      break;
    case 50: {
      const int e = SecondsSince(tank);
      host_.ShowCardText(b, QStringLiteral("Vasker: (") + WashNum(washSeconds) + QStringLiteral(") (") + WashNum(e) + ')');
      if (TickElapsed(tank.tick, washSeconds)) tank.step = 60;
      host_.ShowCode(55, e, washSeconds);
      break;
    }
    case 60:
      tank.tick = zov::TickMs();
      if (host_.SwitchOutput(b, p.cleaningCold, false)) {
        tank.step = 70;
        Tell(QStringLiteral("Tømmer kald gråvanns tank etter vask"));
      }
      break;
    case 70:
      if (TickElapsed(tank.tick, kDrainLimitSeconds) || p.levelCold <= kDrainedLitres) tank.step = 74;
      host_.ShowCode(55, SecondsSince(tank), washSeconds);
      break;
    case 74:
      tank.tick = zov::TickMs();
      tank.step = 75;
      break;
    case 75:
      // The cold tank's final drain time is set in minutes.
      if (TickElapsed(tank.tick, tank.drainTimer * 60.0)) tank.step = 80;
      break;
    // The outlet closes before the ending notice. The code, the card text and the done mark all
    // wait until the card accepts the switch.
    case 80:
      host_.ShowCode(54, -1, -1);
      tank.tick = zov::TickMs();
      if (host_.SwitchOutput(b, p.outletCold, false)) {
        tank.step = 90;
        Tell(QStringLiteral("Vask kald gråvanns tank ferdig"));
        ShowWashCode(tank, 52);
        host_.ShowCardText(b, QString());
        MarkDone(tank, 2);
      }
      break;
    // Whether or not the card takes mode 1 again, the tank returns to the weekday check.
    case 90:
      host_.AppendEvent(host_.SetOperatingMode(b, 1)
                            ? QStringLiteral("Startet kaldt gråvanns system etter vask. MCU:") + WashNum(b)
                            : QStringLiteral("Klarer ikke å starte kaldt gråvanns system etter vask"));
      tank.step = 1;
      break;
    default:
      tank.step = 1;
      break;
  }
}
