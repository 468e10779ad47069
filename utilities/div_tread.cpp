/*
 * Runs the plant's single customer routine in its own thread. The constructor picks the routine
 * and its MCU numbers from [Program] CustomerSoftware, and Execute calls RunPass with 3 s pauses
 * between passes; RunPass dispatches to one step machine. Each step machine keeps its step in
 * state_, or in a Filling for routine 2, and takes one step per pass, timing its waits against
 * stepStart_ and stepTime_. Card access goes through Switch, SwitchFor and the TMCU read calls,
 * while LogLine and ShowPassCount stage their values in Sync before the main thread uses them.
 * Settings are reread from VarFil at the step that needs them.
 */
#include "utilities/div_tread.h"

#include <mutex>

#include "core/date_time_utils.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/main_window_services.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/translation.h"
#include "platform/clock.h"
#include "shell/neighbour_services.h"

namespace {

const QString kDivTag = QStringLiteral("DIVTread");
constexpr int kDivColour = 16711680;

// Whole numbers up to the first ':'; a text that is no number takes the default.
int CustomerInt(const QString& section, const QString& key, int defaultValue) {
  int value = 0;
  // A stored "25:s" gives 25 and "abc" gives defaultValue; the default is also the read's fallback
  // text, so a missing key comes back through the same parse.
  const QString text = CutAtColon(ReadVarFil(section, key, QString::number(defaultValue))).trimmed();
  return TextToInt(text, &value) ? value : defaultValue;
}

int ProgramInt(const char* key, int defaultValue) {
  return CustomerInt(QStringLiteral("Program"), QString::fromLatin1(key), defaultValue);
}
int PulseKlorInt(const char* key, int defaultValue) {
  return CustomerInt(QStringLiteral("CustomerPulseKlorSettings"), QString::fromLatin1(key), defaultValue);
}
int FillInt(const QString& key, int defaultValue) {
  return CustomerInt(QStringLiteral("CustomerFillSettings"), key, defaultValue);
}

bool ReadLogging() { return ReadVarFilBool(QStringLiteral("CustomerSettings"), QStringLiteral("Logging"), false); }

QString OneDecimal(double value) { return QString::number(value, 'f', 1); }

// Bit numbers count from 1 at the lowest bit: a word of 0x10 has bit 5 on, and numbers 0 or 33 are
// never on.
bool Bit(std::uint32_t word, int number) { return number >= 1 && number <= 32 && ((word >> (number - 1)) & 1u); }

}  // namespace

// A function-local static returned by reference, so the window assigns it in place; it stays empty
// until then.
std::function<void(int count)>& KlorPassCountDisplay() {
  static std::function<void(int)> display;
  return display;
}

// routine_ is set before the switch, so LoadCustomerSettings(4) takes its routine 4 branch and
// sets both MCU numbers from klor_; routines other than 1 to 4 leave both MCU numbers at 0.
TDivTread::TDivTread(QObject* parent) : TMCU(ProgramInt("MCUCom", 2), kDivTag, parent) {
  logging_ = ReadLogging();
  routine_ = ProgramInt("CustomerSoftware", 0);
  switch (routine_) {
    case 1: inputMcu_ = outputMcu_ = 1; break;
    case 2: inputMcu_ = outputMcu_ = 17; break;
    case 3:
      inputMcu_ = 17;
      outputMcu_ = 1;
      break;
    case 4: LoadCustomerSettings(4); break;
    default: break;
  }
  // Each filling has its own output, counter and VarFil keys; rinse_ keeps the struct's rinse =
  // true, and Filling2 picks its texts by that flag.
  rinse_.output = 12;
  rinse_.counter = 9;
  rinse_.limitKey = QStringLiteral("MaxVannTid");
  rinse_.targetKey = QStringLiteral("VannPulser");
  mainWash_.output = 6;
  mainWash_.counter = 6;
  mainWash_.limitKey = QStringLiteral("MaxVannTid2");
  mainWash_.targetKey = QStringLiteral("VannPulser2");
  mainWash_.rinse = false;
}

void TDivTread::Execute() {
  // The first pass comes 1.5 s after the start; later passes follow the 3 s pause plus the time
  // the pass itself took.
  Pause(1500);
  while (!IsTerminated()) {
    Synchronize([] {});
    // A fault in one step must not end the routine: it starts over.
    try {
      RunPass();
    } catch (...) {
      AppendRuntimeErrorLine(Tag, CurrentExceptionText(QStringLiteral("Unknown error in the customer routine")));
      // After a fault, the routine state and both fillings restart at 0, so the next pass starts
      // from the waiting message; settings, counts and klor_ keep their values.
      state_ = 0;
      rinse_.state = 0;
      mainWash_.state = 0;
    }
    Pause(3000);
  }
}

void TDivTread::RunPass() {
  // Routine 2 runs both fillings in the same pass, rinse first, each with its own state; routine 5
  // and unknown numbers do nothing.
  switch (routine_) {
    case 1: Routine1(); break;
    case 2:
      Filling2(rinse_);
      Filling2(mainWash_);
      break;
    case 3: Chlorination3(); break;
    case 4: Chlorination4(); break;
    case 6: TestReadout6(); break;
    default: break;
  }
}

void TDivTread::LogLine(const QString& text, bool error, bool enabled) {
  if (!enabled) return;
  // The line goes into Sync before Synchronize because the lambda reads it there in the main
  // thread; with no message list services the line is dropped.
  Sync.Flag[0] = error;
  Sync.Text[0] = EventLinePrefix(NumberOfWashers + NumberOfTunnels + 1, kDivColour) + QLatin1Char(':') + text;
  Synchronize([this] {
    if (MessageListServices* services = CurrentMessageListServices())
      services->AddEventLine(Sync.Flag[0], Sync.Text[0]);
  });
}

bool TDivTread::InputActive(int input) {
  std::uint32_t inputs = 0;
  bool ok = false;
  // Input number 0 asks for all inputs in one word; a failed read gives false, the same as an
  // input that is off.
  LesInnganger(inputMcu_, 0, inputs, ok);
  return ok && Bit(inputs, input);
}

void TDivTread::CheckAlarmInput(int input, int kind) {
  bool on = false, ok = false;
  LesInngang(inputMcu_, input, on, ok);
  // Only a successful read of an input that is on raises the alarm. The line is written whatever
  // Logging says; kind 1 picks the dosing text and any other kind the flushing text.
  if (!ok || !on) return;
  LogLine(kind == 1 ? QStringLiteral("Vaskemiddel dosering feil i flowmeter til trallevasker.")
                    : QStringLiteral("Feil ved vannspyling etter vaskemiddel til trallevasker."),
          true, true);
  // TMCU::SetAlarmOutput takes relay 24 instead when [MCU1] Mark2 is set.
  SetAlarmOutput(1, 22, ProgramInt("AlarmOffTimer", 10));
}

int TDivTread::LoadCustomerSettings(int n) {
  // Logging is reread on each call, so in routine 1 a change takes effect at the next timed step.
  logging_ = ReadLogging();
  // Routine 1 gets step n's seconds; the uint16 cast keeps them in 0..65535, so 70000 becomes 4464
  // and -1 becomes 65535.
  if (routine_ == 1)
    return static_cast<std::uint16_t>(
        CustomerInt(QStringLiteral("CustomerTrolleySettings"), QStringLiteral("VaskTid%1").arg(n), 10));
  if (routine_ == 4) {
    const QString section = QStringLiteral("CustomerKlorSettings");
    klor_.teller = CustomerInt(section, QStringLiteral("KlorTeller"), 1);
    klor_.startSignal = CustomerInt(section, QStringLiteral("KlorStartSignal"), 16);
    klor_.pumpeU = CustomerInt(section, QStringLiteral("KlorPumpeU"), 12);
    klor_.vannVentilU = CustomerInt(section, QStringLiteral("KlorVannVentilU"), 10);
    klor_.mcuChI = CustomerInt(section, QStringLiteral("KlorMCUChI"), 17);
    klor_.mcuChU = CustomerInt(section, QStringLiteral("KlorMCUChU"), 1);
    inputMcu_ = klor_.mcuChI;
    outputMcu_ = klor_.mcuChU;
    CustomerSettingsChanged = false;
  }
  // Routine 4 and any other routine return 0.
  return 0;
}

void TDivTread::ShowPassCount() {
  // Staged in Sync for the same reason as LogLine; nothing shows when no window has set the
  // display.
  Sync.Int[0] = passCount_;
  Synchronize([this] {
    if (KlorPassCountDisplay()) KlorPassCountDisplay()(Sync.Int[0]);
  });
}

bool TDivTread::Switch(int mcu, int output, bool on) {
  bool ok = false;
  // On sends 1 and off sends 0; the result is the card call's ok flag.
  SettUtgang(mcu, output, on ? 1 : 0, ok);
  return ok;
}

bool TDivTread::SwitchFor(int mcu, int output, double seconds) {
  bool ok = false;
  // A timed output: routines 3 and 4 never switch these outputs off themselves, they only wait the
  // time out.
  SettUtgangTid(mcu, output, seconds, ok);
  return ok;
}

// Waits resolve only at pass boundaries: with 3 s passes, a 10 s step started at t = 0 is seen as
// done at t = 12.
bool TDivTread::Waited(double seconds) const { return TickElapsed(stepStart_, seconds); }

void TDivTread::Routine1() {
  const QString mcuIn = QString::number(inputMcu_), mcuOut = QString::number(outputMcu_);
  switch (state_) {
    // The waiting message is written once per cycle; state 10 then waits silently.
    case 0:
      Progress(QStringLiteral("Venter på nytt doseringsignal. MCUCh:") + mcuIn + QStringLiteral(" Ing: (") +
               QStringLiteral("8") + QStringLiteral(" eller ") + QStringLiteral("9") + QStringLiteral(")."));
      state_ = 10;
      break;
    case 10: {
      bool on = false, ok = false;
      // Both inputs are read on each pass, and 9 is read after 8, so with both on, state 30 wins.
      LesInngang(inputMcu_, 8, on, ok);
      if (ok && on) state_ = 20;
      LesInngang(inputMcu_, 9, on, ok);
      if (ok && on) state_ = 30;
      break;
    }
    case 20:
    case 30: {
      const bool basic = state_ == 20;
      // State 20 takes VaskTid1 and state 30 VaskTid2; if the output does not switch, the state
      // stays and the next pass reloads the time and restarts the timer.
      stepTime_ = LoadCustomerSettings(basic ? 1 : 2);
      stepStart_ = zov::TickMs();
      const bool switched = Switch(outputMcu_, 14, true);
      Progress((basic ? QStringLiteral("Starter vaskemiddelpumpe Grunndosering. MCUCh:")
                      : QStringLiteral("Starter vaskemiddelpumpe Vedlikehold dosering. MCUCh:")) +
               mcuOut + QStringLiteral(" Utg: ") + QStringLiteral("14") + QStringLiteral(" Tid: (") +
               QString::number(stepTime_) + QStringLiteral(")."));
      if (switched) state_ = 40;
      break;
    }
    case 40:
      if (Waited(stepTime_)) state_ = 50;
      break;
    case 50:
      // The detergent output goes off before input 6 is checked as kind 1; then output 15 runs for
      // VaskTid3. The switch results in this step are not checked.
      Switch(outputMcu_, 14, false);
      CheckAlarmInput(6, 1);
      Switch(outputMcu_, 15, true);
      stepStart_ = zov::TickMs();
      stepTime_ = LoadCustomerSettings(3);
      Progress(QStringLiteral("VannSpyl etter vaskemiddel (") + QString::number(stepTime_) + QStringLiteral(")."));
      state_ = 60;
      break;
    case 60:
      if (Waited(stepTime_)) state_ = 70;
      break;
    case 70:
      Switch(outputMcu_, 15, false);
      // Same pattern for the next phase: output 15 off, input 6 checked as kind 2, output 16 on
      // for VaskTid4.
      CheckAlarmInput(6, 2);
      Switch(outputMcu_, 16, true);
      stepStart_ = zov::TickMs();
      stepTime_ = LoadCustomerSettings(4);
      Progress(QStringLiteral("Luftblås etter vaskemiddel (") + QString::number(stepTime_) + QStringLiteral(")."));
      state_ = 80;
      break;
    case 80:
      if (Waited(stepTime_)) state_ = 90;
      break;
    case 90:
      Switch(outputMcu_, 16, false);
      Progress(QStringLiteral("Ferdig vedlikehold dosering."));
      state_ = 0;
      break;
    default: state_ = 0; break;
  }
}

void TDivTread::Filling2(Filling& f) {
  const QString output = QString::number(f.output), counter = QString::number(f.counter);
  switch (f.state) {
    case 0:
      Progress((f.rinse ? QStringLiteral("Venter på nytt doseringsignal for skylling. MCUCh:")
                        : QStringLiteral("Venter på nytt doseringsignal for hovedvask. MCUCh:")) +
               QString::number(inputMcu_) + QStringLiteral(" Ing: (") + QStringLiteral("5") + QStringLiteral(")"));
      f.state = 10;
      break;
    case 10:
      // Both fillings watch input 5 of the same MCU, so in routine 2 they normally start on the
      // same pass.
      if (InputActive(5)) f.state = 20;
      break;
    case 20: {
      const bool switched = Switch(outputMcu_, f.output, true);
      // The limit (MaxVannTid, default 500 s) and target (VannPulser, default 100 pulses) are read
      // after the output is already on, so edits apply from the next filling.
      f.limit = FillInt(f.limitKey, 500);
      f.target = FillInt(f.targetKey, 100);
      Progress((f.rinse ? QStringLiteral("Vannfylling skylling. Utg: ") : QStringLiteral("Vannfylling hovedvask. Utg: ")) +
               output + QStringLiteral(" Pulser: ") + QString::number(f.target) + QStringLiteral(". Maks sek: ") +
               QString::number(f.limit) + QStringLiteral("."));
      f.state = switched ? 30 : 255;
      break;
    }
    case 30: {
      bool started = false;
      // Up to five start attempts 1 s apart; the loop stops on success, on the fifth attempt, or
      // when Pause returns false, so the pass waits at most 4 s here.
      for (int k = 0; k < 5; ++k) {
        StartTeller(inputMcu_, f.counter, 1, 1, started);
        if (started || k == 4 || !Pause(1000)) break;
      }
      bool ok = false;
      LesTeller(inputMcu_, f.counter, f.count, ok);
      Progress((f.rinse ? QStringLiteral("Vannteller skylling :") : QStringLiteral("Vannteller hovedvask:")) + counter +
               QStringLiteral(" resatt ") + QString::number(f.count));
      // The time limit restarts here, so each return from state 40 gives the filling a fresh
      // MaxVannTid.
      f.stepStart = zov::TickMs();
      f.state = started ? 40 : 255;
      break;
    }
    case 40: {
      bool ok = false;
      LesTeller(inputMcu_, f.counter, f.count, ok);
      // The time-out is checked first. With target 100, a count of 12 while input 5 is still on
      // sends the filling back to 30 to restart the counter; because count >= target > 0 also
      // means count*10 > target, state 80 is reached only on a pass where input 5 is off. The long
      // long widening keeps count*10 from wrapping at 32 bits.
      if (TickElapsed(f.stepStart, f.limit)) f.state = 254;
      else if (static_cast<long long>(f.count) * 10 > f.target && InputActive(5)) f.state = 30;
      else if (static_cast<long long>(f.count) >= f.target) f.state = 80;
      break;
    }
    case 80:
      Switch(outputMcu_, f.output, false);
      Progress((f.rinse ? QStringLiteral("Vannfylling skylling ferdig (") : QStringLiteral("Vannfylling hovedvask ferdig (")) +
               QString::number(f.target) + QStringLiteral(") (") + QString::number(f.count) + QStringLiteral(")"));
      f.state = 90;
      break;
    case 90: {
      bool on = true, ok = false;
      LesInngang(inputMcu_, 5, on, ok);
      // A finished filling waits for input 5 to read off, so a signal that stays on does not start
      // a second filling right away.
      if (ok && !on) f.state = 0;
      break;
    }
    case 254:
      Switch(outputMcu_, f.output, false);
      Progress((f.rinse ? QStringLiteral("Klarer ikke å fylle vann til skylling vaskerør på ")
                        : QStringLiteral("Klarer ikke å fylle vann hovedvask til vaskerør på ")) +
               QString::number(f.limit) + QStringLiteral(" sek. Pulser motatt :") + QString::number(f.count));
      // After a time-out the filling returns to 0 and starts again as soon as input 5 is on.
      f.state = 0;
      break;
    case 255:
      Progress(f.rinse ? QStringLiteral("Error in steg skylling.") : QStringLiteral("Error in steg hovedvask."));
      f.state = 0;
      break;
    default: f.state = 0; break;
  }
}

void TDivTread::Chlorination3() {
  switch (state_) {
    case 0:
      Progress(QStringLiteral("Venter på start signal for kloring av vann. MCUCh:") + QString::number(inputMcu_) +
               QStringLiteral(" Ing: (16)"));
      // The pulse target is reread at the start of each cycle.
      target_ = PulseKlorInt("VannPulserPrDosering", 100);
      state_ = 10;
      break;
    case 10:
      if (InputActive(16)) state_ = 14;
      break;
    case 14:
      // The count shown is the last one read in an earlier cycle, or 0 before the first.
      Progress(QStringLiteral("Starter sjekk av vannfylling. Pulser motatt :") + QString::number(count_));
      state_ = 15;
      break;
    case 15: {
      std::uint32_t inputs = 0;
      bool ok = false;
      LesInnganger(inputMcu_, 0, inputs, ok);
      // A dropped start signal returns to state 10; a failed read does not count as a drop, and
      // the counter is still read.
      if (ok && !Bit(inputs, 16)) {
        state_ = 10;
        break;
      }
      LesTeller(inputMcu_, 5, count_, ok);
      if (ok && static_cast<long long>(count_) >= target_) state_ = 20;
      break;
    }
    case 20: {
      bool ok = false;
      // Counter 5 is restarted once the target is reached, so the next dose counts from the
      // restart; a failure goes to 255.
      StartTeller(inputMcu_, 5, 1, 0, ok);
      state_ = ok ? 30 : 255;
      break;
    }
    case 30: {
      // Output 12 is pulsed for VannSpyleTid tenths of a second (20 gives 2.0 s), while the step
      // waits KlorDoseringsTid whole seconds (50 gives 50 s).
      stepTime_ = PulseKlorInt("KlorDoseringsTid", 50);
      const int flush = PulseKlorInt("VannSpyleTid", 20);
      const bool switched = SwitchFor(outputMcu_, 12, flush * 0.1);
      stepStart_ = zov::TickMs();
      Progress(QStringLiteral("Klor dosering. Utg: ") + QStringLiteral("12") + QStringLiteral(" Doserings tid ") +
               OneDecimal(flush * 0.1));
      state_ = switched ? 40 : 255;
      break;
    }
    case 40:
      if (Waited(stepTime_)) state_ = 50;
      break;
    case 50:
      // Output 10 then runs for VannSpyleTid whole seconds (20 gives 20 s), and the step waits the
      // same time.
      stepTime_ = PulseKlorInt("VannSpyleTid", 20);
      state_ = SwitchFor(outputMcu_, 10, stepTime_) ? 60 : 255;
      stepStart_ = zov::TickMs();
      break;
    case 60:
      if (Waited(stepTime_)) state_ = 0;
      break;
    case 255:
      Progress(QStringLiteral("Error in steg."));
      state_ = 0;
      break;
    default: state_ = 0; break;
  }
}

void TDivTread::Chlorination4() {
  // These three run on every pass before the switch, so the pass count also rises while the
  // routine is only waiting.
  if (CustomerSettingsChanged) LoadCustomerSettings(4);
  ++passCount_;
  ShowPassCount();
  const QString mcuI = QString::number(klor_.mcuChI), mcuU = QString::number(klor_.mcuChU);
  // Counter number is teller + 4: the default teller 1 reads counter 5, the one routine 3 uses.
  const int counter = klor_.teller + 4;
  switch (state_) {
    case 0:
      Progress(TranslateText(QStringLiteral("Kloring. Venter på start signal for kloring av vann. Ing")) +
               QStringLiteral(" :") + mcuI + QLatin1Char('.') + QString::number(klor_.startSignal) +
               QStringLiteral(", ") + TranslateText(QStringLiteral("Leser vannpulser fra teller :")) +
               QString::number(klor_.teller));
      target_ = PulseKlorInt("VannPulserPrDosering", 100);
      state_ = 10;
      break;
    case 10:
      if (InputActive(klor_.startSignal)) state_ = 14;
      break;
    // Unlike routine 3, step 14 writes nothing here.
    case 14: state_ = 15; break;
    case 15: {
      std::uint32_t inputs = 0;
      bool ok = false;
      LesInnganger(inputMcu_, 0, inputs, ok);
      if (ok && !Bit(inputs, klor_.startSignal)) {
        state_ = 10;
        break;
      }
      LesTeller(inputMcu_, counter, count_, ok);
      // Written on each pass while the count climbs, whenever Logging is on.
      Progress(TranslateText(QStringLiteral("Vannpulser motatt")) + QStringLiteral(" :") + QString::number(count_) +
               QStringLiteral(" (") + QString::number(target_) + QStringLiteral(")"));
      if (ok && static_cast<long long>(count_) >= target_) state_ = 20;
      break;
    }
    case 20: {
      bool ok = false;
      StartTeller(inputMcu_, counter, 1, 0, ok);
      state_ = ok ? 30 : 255;
      break;
    }
    case 30: {
      const int dose = PulseKlorInt("KlorDoseringsTid", 50);
      const bool switched = SwitchFor(outputMcu_, klor_.pumpeU, dose * 0.1);
      // A dose of 50 pulses pumpeU for 5.0 s and waits 5 s; integer division means 55 pulses for
      // 5.5 s but waits only 5 s.
      stepTime_ = dose / 10;
      stepStart_ = zov::TickMs();
      Progress(TranslateText(QStringLiteral("Klor dosering. Utg")) + QStringLiteral(" :") + mcuU + QLatin1Char('.') +
               QString::number(klor_.pumpeU) + QStringLiteral(", ") + TranslateText(QStringLiteral("Doserings tid :")) +
               OneDecimal(dose * 0.1) + QStringLiteral(" sek."));
      state_ = switched ? 40 : 255;
      break;
    }
    case 40:
      if (Waited(stepTime_)) state_ = 50;
      break;
    case 50: {
      // The water valve runs for VannSpyleTid whole seconds, and the step waits the same time.
      stepTime_ = PulseKlorInt("VannSpyleTid", 20);
      const bool switched = SwitchFor(outputMcu_, klor_.vannVentilU, stepTime_);
      stepStart_ = zov::TickMs();
      Progress(TranslateText(QStringLiteral("Spyler med vann etter Klor dosering. Utg")) + QStringLiteral(" :") + mcuU +
               QLatin1Char('.') + QString::number(klor_.vannVentilU) + QStringLiteral(", ") +
               TranslateText(QStringLiteral("Spyletid :")) + QString::number(stepTime_) + QStringLiteral(" sek."));
      state_ = switched ? 60 : 255;
      break;
    }
    case 60:
      if (Waited(stepTime_)) state_ = 0;
      break;
    case 255:
      Progress(TranslateText(QStringLiteral("Error in steg.")));
      state_ = 0;
      break;
    default: state_ = 0; break;
  }
}

// The MV card's record is kept by the supervision's polling; this only reads it.
void TDivTread::TestReadout6() {
  std::uint16_t inputs = 0, status = 0, analog = 0;
  {
    // The block scope releases the card lock before any logging.
    std::lock_guard<std::mutex> hold(MvcCardLocks[1]);
    inputs = MvcCards[1].digitalInputs;
    status = MvcCards[1].terminalInputs;
    analog = MvcCards[1].value4;
  }
  // Logs only when the input word changes and bit 0 is set: 0 to 1 logs, 1 staying at 1 does not,
  // and 1 to 3 logs again. These lines ignore Logging.
  if (inputs != testInputs_ && (inputs & 1u))
    LogLine(QStringLiteral("Aktiv test her i dag :") + ReadVarFil(QStringLiteral("MVC1"), QStringLiteral("Input6"), QString()),
            false, true);
  testInputs_ = inputs;
  // While the status bit of value 8 is set, the analog value is logged on every pass, shown with
  // one decimal, for example "37.0".
  if (status & 8u)
    LogLine(QStringLiteral("Leser :") + QStringLiteral("Inn 4") + QLatin1Char(' ') + OneDecimal(analog), false, true);
}
