/*
 * Supervises the pH and temperature of one system's drain channels. Load reads each channel's
 * port, card address and logging interval, plus the limits of its two sensors, from VarFil and
 * writes a few derived keys back; Reload rereads most of these but leaves the repeat counts and
 * ports alone. Run reads the card of each supervised sensor through host_, feeds the readings into
 * per-interval sums, advances the sensor's pH, temperature and drum-pipe watches, and writes an
 * averaged record when the interval ends. Alarms reach host_ as a notice and as an entry in the
 * SMS queue.
 */
#include "utilities/drain_control.h"

#include <cmath>

#include "core/date_time_utils.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/record_files.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"
#include "mcu/serial_line.h"
#include "platform/clock.h"
#include "utilities/energy_files.h"

namespace {

constexpr int kPHOutOfRange = 140;           // tenths of pH
constexpr double kTemperatureOutOfRange = 101;  // degrees C
constexpr std::int64_t kHourSeconds = 3600;

// An input number outside 1..8 matches no bit of the card's input byte.
bool DrainInputOn(std::uint8_t inputs, int number) { return number >= 1 && number <= 8 && ((inputs >> (number - 1)) & 1); }

// Whole seconds, truncated: 2999 ms gives 2, and a tick in the future gives 0.
int SecondsSince(std::int64_t tick) {
  const std::int64_t ms = zov::TickMs() - tick;
  return ms > 0 ? static_cast<int>(ms / 1000) : 0;
}

// Integer keys are read up to the first ':'; a text that is no number takes the default.
int DrainInt(const IniSectionValues& values, const QString& key, int defaultValue) {
  int value = 0;
  return TextToInt(CutAtColon(values.Text(key, QString::number(defaultValue))).trimmed(), &value) ? value
                                                                                                  : defaultValue;
}

QString MessageOrMarks(const QString& text) { return text.isEmpty() ? QStringLiteral("??") : text; }

}  // namespace

// A leading zero is dropped: 0.5 gives ".5" and -0.5 gives "-.5", while 1.5 stays "1.5".
QString OneDecimalText(double value) {
  QString text = QString::number(value, 'f', 1);
  if (text.startsWith(QLatin1String("0."))) text.remove(0, 1);
  else if (text.startsWith(QLatin1String("-0."))) text.remove(1, 1);
  return text;
}

QString DrainControl::Section(int channel) const {
  return DrainChannelSection(system_, channel);
}

// The repeat counts are left alone: a re-load keeps them where the last full load put them.
void DrainControl::LoadSensor(const IniSectionValues& v, int k, Sensor& s) {
  // Keys carry the sensor number, so sensor 2 reads "StoppP2". StoppP is only shown; the pH watch
  // compares against MaxLogValueP.
  const auto key = [k](const char* name) { return QString::fromLatin1(name) + QString::number(k); };
  s.pHTempMaxTim = DrainInt(v, key("pHTempMaxTim"), 30);
  s.maxLogValueP = DrainInt(v, key("MaxLogValueP"), 95);
  s.stoppP = DrainInt(v, key("StoppP"), 95);
  s.pHWasteSignal = DrainInt(v, key("pHWasteSignal"), 0);
  s.tempStoppP = DrainInt(v, key("TempStoppP"), 95);
  s.maxTempTim = DrainInt(v, key("MaxTempTim"), 30);
  s.tempWasteSignal = DrainInt(v, key("TempWasteSignal"), 0);
  s.drumPipe = DrainInt(v, key("DrumPipe"), 0);
  s.insers = v.Bool(key("Insers"), false);
  s.delayTimer = DrainInt(v, key("DelayTimer"), 10);
  s.repeat = DrainInt(v, key("Repeat"), 1);
  LoadSensorTimers(s);
}

void DrainControl::LoadSensorTimers(Sensor& s) {
  const std::int64_t now = zov::TickMs();
  // Setting tempTimerStarted arms the temperature watch on every load, while the pH watch is armed
  // only when pHTempMaxTim > 0.
  s.pH.timer = s.temp.timer = s.drumDelayTick = s.drumRepeatTick = now;
  s.drumLatched = false;
  s.tempTimerStarted = true;
}

void DrainControl::Load() {
  // A negative or unreadable count gives no channels.
  const int count = std::max(0, DrainInt(IniSectionValues::VarFil(QStringLiteral("pHTemp%1").arg(system_)),
                                          QStringLiteral("NumberOfpHTemp"), 0));
  // Steps keep their places across loads; only their timers restart.
  channels_.resize(static_cast<std::size_t>(count));
  for (int m = 1; m <= count; ++m) {
    Channel& c = channels_[static_cast<std::size_t>(m - 1)];
    const QString section = Section(m);
    const IniSectionValues v = IniSectionValues::VarFil(section);
    c.port = DrainInt(v, QStringLiteral("pHTempComPort"), McuComPort);
    // Only the first channel whose port differs from McuComPort opens it; once extraPort_ is
    // nonzero, later differing ports are not opened until CloseExtraPort clears it.
    if (c.port != McuComPort && extraPort_ == 0) {
      bool ok = false;
      OpenComPort(c.port, ok);
      extraPort_ = c.port;
    }
    c.logTim = DrainInt(v, QStringLiteral("pHLogTim"), 60);
    c.intervalStart = zov::TickMs();
    c.address = DrainInt(v, QStringLiteral("pHTempMCUCh"), 34);
    std::vector<std::pair<QString, QString>> writeBack;
    // Sensor k sits at index k. The repeat counts are read here and not in LoadSensor, which is
    // why Reload keeps them.
    for (int k = 1; k <= 2; ++k) {
      Sensor& s = c.sensors[static_cast<std::size_t>(k)];
      const QString n = QString::number(k);
      s.pHRepeat = DrainInt(v, QStringLiteral("pHRepeat") + n, 1);
      s.tempRepeat = DrainInt(v, QStringLiteral("TempRepeat") + n, 1);
      LoadSensor(v, k, s);
      // The values are written back as parsed, so a stored "3:x" becomes "3".
      writeBack.emplace_back(QStringLiteral("pHWasteSignal") + n, QString::number(s.pHWasteSignal));
      writeBack.emplace_back(QStringLiteral("TempWasteSignal") + n, QString::number(s.tempWasteSignal));
    }
    c.pH1 = c.pH2 = c.temp1 = c.temp2 = Sum();
    // Run serves sensors 1..supervised, so pH2Active alone gives 1 and still serves sensor 1.
    c.supervised = (v.Bool(QStringLiteral("pH1Active"), false) ? 1 : 0) + (v.Bool(QStringLiteral("pH2Active"), false) ? 1 : 0);
    writeBack.emplace_back(QStringLiteral("AntpHIbruk"), QString::number(c.supervised));
    WriteVarFilKeys(section, writeBack);
  }
}

void DrainControl::Reload() {
  const int count = std::max(0, DrainInt(IniSectionValues::VarFil(QStringLiteral("pHTemp%1").arg(system_)),
                                          QStringLiteral("NumberOfpHTemp"), 0));
  // A channel new to this re-load stays unsupervised until the next full load gives it
  // its sensors and port.
  if (count > ChannelCount()) {
    const std::size_t old = channels_.size();
    channels_.resize(static_cast<std::size_t>(count));
    for (std::size_t i = old; i < channels_.size(); ++i) channels_[i].port = McuComPort;
  }
  for (int m = 1; m <= count; ++m) {
    Channel& c = channels_[static_cast<std::size_t>(m - 1)];
    const IniSectionValues v = IniSectionValues::VarFil(Section(m));
    c.address = DrainInt(v, QStringLiteral("pHTempMCUCh"), 34);
    c.logTim = DrainInt(v, QStringLiteral("pHLogTim"), 60);
    // The interval restarts but the sums are kept, so the next record also averages readings from
    // before the reload.
    c.intervalStart = zov::TickMs();
    for (int k = 1; k <= 2; ++k) LoadSensor(v, k, c.sensors[static_cast<std::size_t>(k)]);
    host_.ShowDrainValues(m, 255, -1, -1, -1, -1, -1, -1, -1);
  }
}

void DrainControl::CloseExtraPort() {
  // Safe to call twice; clearing extraPort_ lets the next Load open a port again.
  if (extraPort_ != 0) CloseComPort(extraPort_);
  extraPort_ = 0;
}

int DrainControl::PHStep(int channel, int sensor) const {
  // .at throws std::out_of_range for a channel or sensor outside the list.
  return channels_.at(static_cast<std::size_t>(channel - 1)).sensors.at(static_cast<std::size_t>(sensor)).pH.step;
}
int DrainControl::TemperatureStep(int channel, int sensor) const {
  return channels_.at(static_cast<std::size_t>(channel - 1)).sensors.at(static_cast<std::size_t>(sensor)).temp.step;
}

void DrainControl::Run() {
  for (int m = 1; m <= ChannelCount(); ++m) {
    Channel& c = channels_[static_cast<std::size_t>(m - 1)];
    // At most two sensors are served, whatever supervised holds.
    for (int k = 1; k <= c.supervised && k <= 2; ++k) RunSensor(m, c, k);
  }
}

void DrainControl::RunSensor(int m, Channel& c, int k) {
  PlantReading r;
  // The card is read once per sensor call, so a channel with two supervised sensors is read twice
  // per pass, and each sum gains two samples. A failed read changes nothing.
  if (!host_.ReadDrainCard(c.port, c.address, r)) return;
  // An out-of-range reading is replaced by the interval's running average of the same
  // value and is kept out of the sums.
  int pH1 = r.W[6], pH2 = r.W[8];
  double t1 = r.T4, t2 = r.T3;
  const bool pH1Good = pH1 <= kPHOutOfRange, pH2Good = pH2 <= kPHOutOfRange;
  const bool t1Good = t1 <= kTemperatureOutOfRange, t2Good = t2 <= kTemperatureOutOfRange;
  // For example, a pH1 reading of 200 exceeds 140, so an interval average of 72 is used in its
  // place and shown.
  if (!pH1Good) pH1 = static_cast<int>(c.pH1.Average());
  if (!pH2Good) pH2 = static_cast<int>(c.pH2.Average());
  if (!t1Good) t1 = static_cast<double>(c.temp1.Average());
  if (!t2Good) t2 = static_cast<double>(c.temp2.Average());
  // Rounded to whole degrees: 20.5 becomes 21.
  const int temp1 = static_cast<int>(std::lround(t1)), temp2 = static_cast<int>(std::lround(t2));
  const int pH = k == 1 ? pH1 : pH2;
  const int temperature = k == 1 ? temp1 : temp2;
  Sensor& s = c.sensors[static_cast<std::size_t>(k)];

  // Shown before the sums change, with the watch steps as they stood on the previous pass.
  host_.ShowDrainValues(m, k, s.temp.elapsed, s.temp.step, s.pH.elapsed, s.pH.step, s.stoppP, temperature, pH);

  if (t1Good) c.temp1.Add(temp1);
  if (t2Good) c.temp2.Add(temp2);
  if (pH1Good) c.pH1.Add(pH1);
  if (pH2Good) c.pH2.Add(pH2);
  lastPH1_ = static_cast<int>(c.pH1.Average());
  lastPH2_ = static_cast<int>(c.pH2.Average());

  StepPH(m, c, s, k, pH, r.InputByte);
  StepTemperature(m, c, s, k, temperature, r.InputByte);
  if (s.drumPipe > 0) WatchDrumPipe(m, s, k, r.InputByte);

  // The record takes the averages before the sums reset; the card address goes into its state
  // field.
  if (TickElapsed(c.intervalStart, c.logTim)) {
    PHTempRecord record;
    record.fastAnalog3Mean = static_cast<double>(c.temp1.Average());
    record.fastAnalog4Mean = static_cast<double>(c.temp2.Average());
    record.analogSecond3Mean = static_cast<std::uint16_t>(c.pH1.Average());
    record.analogSecond4Mean = static_cast<std::uint16_t>(c.pH2.Average());
    record.inputs = r.InputByte;
    record.channel = static_cast<std::uint8_t>(m);
    record.state = static_cast<std::uint8_t>(c.address);
    c.pH1 = c.pH2 = c.temp1 = c.temp2 = Sum();
    c.intervalStart = zov::TickMs();
    WritePHTempRecord(system_, m, record);
  }
}

void DrainControl::Alarm(const QString& text, const QString& recipientsKey, int m, int k) {
  // Recipients come from the key plus the sensor number, for example pHSMSNumber1.
  host_.ShowNotice(text, 2, 53);
  host_.QueueInSmsWindow(ReadVarFil(Section(m), recipientsKey + QString::number(k), QString()), text);
}

// The common walk of the pH and the temperature watch: validate, wait the delay, check
// again, ask the drain signal, alarm, then wait the repeat hours or for the value to
// fall below the limit.
void DrainControl::StepWatch(Watch& w, const WatchLimits& l, int reading, std::uint8_t inputs,
                             const std::function<bool()>& alarm) {
  // Worked case with limit 75 and a reading of 80 on every pass: 5 goes to 10, 10 to 20, 20 waits
  // the delay, then 30 goes to 40, 40 goes to 60 when no waste signal is set, and 60 raises the
  // alarm. Each change takes one pass.
  switch (w.step) {
    case 0:
      // Only step 0 checks arming; a watch already past it keeps walking even if it is disarmed.
      if (l.armed) w.step = 5;
      break;
    case 5:
      // A reading equal to the limit does not trigger. While idle, the timer restarts every hour,
      // so the elapsed value shown stays near an hour or less.
      if (reading > l.limit) w.step = 10;
      w.elapsed = SecondsSince(w.timer);
      if (w.elapsed > kHourSeconds) w.timer = zov::TickMs();
      break;
    case 10:
      w.timer = zov::TickMs();
      w.step = 20;
      break;
    case 20:
      w.elapsed = SecondsSince(w.timer);
      if (TickElapsed(w.timer, l.delaySeconds)) w.step = 30;
      break;
    case 30:
      // The delay ends with a recheck; a reading back at or below the limit starts over.
      w.step = reading > l.limit ? 40 : 0;
      break;
    case 40:
      w.step = l.wasteSignal > 0 ? 50 : 60;
      break;
    case 50:
      // With a waste signal set, the alarm needs that input on; otherwise the watch starts over.
      w.step = DrainInputOn(inputs, l.wasteSignal) ? 60 : 0;
      break;
    case 60:
      w.timer = zov::TickMs();
      // The callback returns false when the interval average is not above the limit; the watch
      // then starts over.
      w.step = alarm() ? 70 : 0;
      break;
    case 70:
      // With repeat hours, the watch restarts after that many hours; with 0 it stays latched in
      // 95.
      w.step = l.repeatHours > 0 ? 80 : 95;
      break;
    case 80:
      w.elapsed = SecondsSince(w.timer);
      if (TickElapsed(w.timer, static_cast<double>(l.repeatHours) * kHourSeconds)) w.step = 90;
      break;
    case 90:
      w.step = 0;
      break;
    case 95:
      // Only a reading strictly below the limit releases the latch; one equal to it keeps it.
      if (reading < l.limit) w.step = 0;
      w.elapsed = SecondsSince(w.timer);
      if (w.elapsed > kHourSeconds) w.timer = zov::TickMs();
      break;
    default:
      w.step = 0;
  }
}

void DrainControl::StepPH(int m, Channel& c, Sensor& s, int k, int reading, std::uint8_t inputs) {
  const WatchLimits limits{s.pHTempMaxTim > 0, s.maxLogValueP, s.pHTempMaxTim, s.pHWasteSignal, s.pHRepeat};
  StepWatch(s.pH, limits, reading, inputs, [&] {
    const std::int64_t average = (k == 1 ? c.pH1 : c.pH2).Average();
    const QString text = QStringLiteral("[(") +
                         MessageOrMarks(ReadVarFil(Section(m), QStringLiteral("pHMessage%1").arg(k), QString())) +
                         QStringLiteral(") (") + OneDecimalText(average * 0.1) + QStringLiteral(") (") +
                         OneDecimalText(limits.limit * 0.1) + QStringLiteral(") (") + QString::number(s.pHTempMaxTim) +
                         QStringLiteral(")]");
    // The alarm depends on the interval average, not the current reading, so a short spike that
    // outlasts the delay still needs a high average.
    if (average <= limits.limit) return false;
    Alarm(text, QStringLiteral("pHSMSNumber"), m, k);
    return true;
  });
}

void DrainControl::StepTemperature(int m, Channel& c, Sensor& s, int k, int reading, std::uint8_t inputs) {
  const WatchLimits limits{s.tempTimerStarted, s.tempStoppP, s.maxTempTim, s.tempWasteSignal, s.tempRepeat};
  StepWatch(s.temp, limits, reading, inputs, [&] {
    const std::int64_t average = (k == 1 ? c.temp1 : c.temp2).Average();
    const QString text = QStringLiteral("[(") +
                         MessageOrMarks(ReadVarFil(Section(m), QStringLiteral("TempMessage%1").arg(k), QString())) +
                         QStringLiteral(") (") + OneDecimalText(static_cast<double>(average)) +
                         QStringLiteral(") (") + QString::number(limits.limit) + QStringLiteral(") (") +
                         QString::number(s.maxTempTim) + QStringLiteral(")]");
    if (average <= limits.limit) return false;
    Alarm(text, QStringLiteral("TempSMSNumber"), m, k);
    return true;
  });
}

void DrainControl::WatchDrumPipe(int m, Sensor& s, int k, std::uint8_t inputs) {
  const bool on = DrainInputOn(inputs, s.drumPipe);
  // With Insers off, the condition is the input being on; with Insers on, it is the input being
  // off.
  const bool condition = (!on && s.insers) || (on && !s.insers);
  if (!condition) {
    s.drumDelayTick = zov::TickMs();
    s.drumLatched = false;
    return;
  }
  if (!s.drumLatched) {
    // With DelayTimer 10 and Repeat 1, a lasting condition alarms after 10 s, then unlatches after
    // an hour and alarms again 10 s later.
    if (TickElapsed(s.drumDelayTick, s.delayTimer)) {
      s.drumLatched = true;
      s.drumRepeatTick = zov::TickMs();
      const QString text =
          QStringLiteral("[(") +
          MessageOrMarks(ReadVarFil(Section(m), QStringLiteral("DrumPipeMessage%1").arg(k), QString())) +
          QStringLiteral(")]");
      Alarm(text, QStringLiteral("DrumPipeSMSNumber"), m, k);
    }
  } else if (TickElapsed(s.drumRepeatTick, static_cast<double>(s.repeat) * kHourSeconds)) {
    s.drumDelayTick = zov::TickMs();
    s.drumLatched = false;
  }
}
