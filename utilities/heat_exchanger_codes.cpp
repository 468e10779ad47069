/*
 * Turns the energy thread's numbered update codes, notices and drain readings into pictures,
 * texts, colours and gauge values on THeatExchangerForm. ShowCode is the main path: each code
 * picks display elements, number and number2 carry its values, and codes without a case are
 * ignored. Some cases depend on state left by earlier calls: backFlush_ from codes 34 and 35,
 * filterType_ as FormShow last read it, the gauges' current values, and the filter motor's "state"
 * property that SwitchPicture sets. ShowDrainValues updates the frames that RebuildDrainFrames
 * creates, finding each one by its channel.
 */
#include <QLocale>
#include <QProgressBar>

#include <algorithm>

#include "core/date_time_utils.h"
#include "core/ini_access.h"
#include "platform/clock.h"
#include "shell/main_window.h"
#include "supervision/supervision_state.h"
#include "utilities/heat_exchanger_form.h"

// What the energy thread's update codes, notices and drain values show on the display.

namespace {

// Both colours go to the message list as plain ints, so their byte order must stay as the list
// expects.
constexpr int kEventBlue = 0xFF0000;  // Windows colour values: blue in the high byte
constexpr int kErrorRed = 0x0000FF;
// Temperatures of 20 or less show in this grey; higher ones show in red.
const QColor kUpToTwentyGrey(128, 128, 128);

// Picture keys are "heater\" plus the file name, so every name passed here must match a picture
// file of that name.
QString Heater(const char* name) { return QStringLiteral("heater\\") + QLatin1String(name); }

QString DegreesText(int value) { return QString::number(value) + QStringLiteral("°C"); }

}  // namespace

// Rounds to tenths and drops a zero decimal. For example, 3.46 gives 34.6, which rounds to 35 and
// becomes 3.5. A value of 4.0 gives "4". The separator follows the default QLocale.
QString OneDecimalOrWhole(double value) {
  const double rounded = std::round(value * 10.0) / 10.0;
  const QLocale locale;
  if (rounded == std::trunc(rounded)) return locale.toString(static_cast<long long>(rounded));
  return locale.toString(rounded, 'f', 1);
}

// Maps the drain controller's pH step numbers to operator text. Any other number comes back as
// "Unknown Step (n)", so a new step still shows its value.
QString PhStepText(int step) {
  switch (step) {
    case 5: return QStringLiteral("Validate pH");
    case 20: return QStringLiteral("Running delay timer");
    case 80: return QStringLiteral("Delay timer to message repeat");
    case 95: return QStringLiteral("Wating for pH to go below highvalue");
    default: return QStringLiteral("Unknown Step (%1)").arg(step);
  }
}

// Only steps 5 and 95 differ for temperature. Steps 20, 80 and unknown numbers fall through to the
// pH texts.
QString TempStepText(int step) {
  switch (step) {
    case 5: return QStringLiteral("Validate Temperature");
    case 95: return QStringLiteral("Wating for Temperature to go below highvalue");
    default: return PhStepText(step);
  }
}

// --------------------------------------------------------------------------- update codes

void THeatExchangerForm::ShowFlowAnimation(bool on) {
  // Starting only when idle means repeated codes do not reset the one-second swap between Flow0
  // and Flow1.
  if (on) {
    // Every pass repeats the flow; a running animation keeps its beat.
    if (!Timer1.isActive()) Timer1.start();
  } else {
    // Stopping leaves the window showing Flow0, whatever phase the timer had reached.
    Timer1.stop();
    Flow0->show();
    Flow1->hide();
  }
}

// Restores the resting filter pictures after the rotor stops. Filter type 0 shows the filter unit
// and a stopped motor; any other type shows the pipe. Either way, the "1" picture shows while the
// pit gauge is above zero.
void THeatExchangerForm::ShowFilterRest() {
  if (filterType_ == 0) {
    ShowHeaterPicture(PitFrame1->filterUnit, PitFrame1->PitGauge->value() == 0 ? Heater("filterUnit0") : Heater("filterUnit1"));
    ShowHeaterPicture(PitFrame1->FilterMotor, Heater("filtermotor0"));
  } else {
    ShowHeaterPicture(PitFrame1->FilterPipe, PitFrame1->PitGauge->value() == 0 ? Heater("FilterPipe0") : Heater("FilterPipe1"));
  }
}

// number and number2 mean different things per code. They are levels, tenths of bar, hundredths of
// flow, temperatures in degrees, or kWh counts.
void THeatExchangerForm::ShowCode(int code, int number, int number2) {
  // Clamping keeps gauges in the 0..100 range set when they were built. For example, 130 shows as
  // 100 and -5 shows as 0.
  const auto tempColour = [](QLabel* label, int value) { SetTextColour(label, value <= 20 ? kUpToTwentyGrey : QColor(Qt::red)); };
  const auto gauge = [](QProgressBar* g, int value) { g->setValue(std::clamp(value, 0, 100)); };
  // state indexes kSymbols, so callers may pass only 0, 1 or 2. The cases below pass literals.
  const auto washSymbol = [](TTankFrame* tank, int state) {
    static const char* const kSymbols[] = {"Cleaning", "Cleaning1", "Cleaning0"};
    ShowHeaterPicture(tank->Vaskesymbol, Heater(kSymbols[state]));
  };
  switch (code) {
    case 1: TankFrame1->ShowLevel(number); break;
    case 2: PitFrame1->ShowLevel(number); break;
    case 3: TankFrame2->ShowLevel(number); break;
    case 4: TankFrame3->ShowLevel(number); break;
    case 5:
      Temp4->setText(DegreesText(number2));
      tempColour(Temp4, number2);
      Temp3->setText(DegreesText(number));
      break;
    case 6:
      Temp2->setText(DegreesText(number));
      Temp1->setText(DegreesText(number2));
      tempColour(Temp1, number2);
      break;
    case 7:
      Gjennvunnetkwt->setText(QString::number(number));
      TotalKwt->setText(QString::number(number2) + QStringLiteral(" kw/t"));
      break;
    // Pressure arrives in tenths. For example, 35 shows as 3.5 and 40 shows as 4.
    case 8: VannTrykkGraavann->setText(OneDecimalOrWhole(number * 0.1)); break;
    case 9: VannTrykk->setText(OneDecimalOrWhole(number * 0.1)); break;
    case 10:
      gauge(Gauge1, number);
      // While a backflush is running (code 34), the flush valve keeps its flushing picture instead
      // of the idle one.
      if (!backFlush_) ShowHeaterPicture(backflushvalve, Heater("flushvalve0"));
      ShowHeaterPicture(MainPump, Heater("main_pump0"));
      ShowHeaterPicture(greyhotwaterpipe, Heater("greyhotwaterpipe0"));
      break;
    case 11: washSymbol(TankFrame1, 0); break;
    case 12: washSymbol(TankFrame1, 1); break;
    case 13: washSymbol(TankFrame1, 2); break;
    case 15:
      gauge(Gauge1, number);
      ShowHeaterPicture(MainPump, Heater("main_pump1"));
      ShowHeaterPicture(backflushvalve, Heater("flushvalve2"));
      ShowHeaterPicture(greyhotwaterpipe, Heater("greyhotwaterpipe1"));
      break;
    case 16:
      gauge(Gauge2, number);
      // The pump picture follows the clamped gauge value, not the raw number. A negative speed
      // therefore still shows the stopped pump.
      ShowHeaterPicture(GreyWaterPump, Gauge2->value() == 0 ? Heater("greywater_pump0") : Heater("greywater_pump1"));
      break;
    case 17:
      gauge(Gauge3, number);
      ShowHeaterPicture(WaterPump, Gauge3->value() == 0 ? Heater("water_pump0") : Heater("water_pump1"));
      break;
    case 18:
      gauge(PitFrame1->PitGauge, number);
      ShowHeaterPicture(PitFrame1->PitPump, Heater("pit-pump1"));
      // Filter type 0 has a filter unit and motor, and other types show only a pipe. That same
      // split recurs in codes 19, 20 and 39.
      if (filterType_ == 0) ShowHeaterPicture(PitFrame1->filterUnit, Heater("filterUnit1"));
      else ShowHeaterPicture(PitFrame1->FilterPipe, Heater("FilterPipe1"));
      ShowHeaterPicture(TankFrame1->TankTopFilling, Heater("TankTopFilling1"));
      break;
    case 19:
      gauge(PitFrame1->PitGauge, number);
      ShowHeaterPicture(TankFrame1->TankTopFilling, Heater("TankTopFilling0"));
      // When the filter motor was switched on by hand, its "state" property is 1 and the unit
      // keeps the cleaning picture.
      if (filterType_ == 0)
        ShowHeaterPicture(PitFrame1->filterUnit, PitFrame1->FilterMotor->property("state").toInt() == 0
                                                     ? Heater("filterUnit0")
                                                     : Heater("filter_flow_cleaning"));
      else
        ShowHeaterPicture(PitFrame1->FilterPipe, Heater("FilterPipe0"));
      ShowHeaterPicture(PitFrame1->PitPump, Heater("pit-pump0"));
      break;
    case 20:
      PitFrame1->SetRotor(true);
      if (filterType_ == 0) {
        ShowHeaterPicture(PitFrame1->FilterMotor, Heater("filtermotor1"));
        ShowHeaterPicture(PitFrame1->filterUnit, Heater("filter_flow_cleaning_error"));
      }
      break;
    case 21:
      // The animation runs only for filter type 0 with positive flow. In every other case it stops
      // on Flow0.
      ShowFlowAnimation(number > 0 && filterType_ == 0);
      // Flow arrives in hundredths. For example, 1234 shows as 12.3 in the default locale.
      LiterMin->setText(QLocale().toString(number * 0.01, 'f', 1));
      break;
    case 22:
    case 44: {
      static const char* const kModes[] = {"off", "on", "man"};
      // Mode numbers outside 0..2 are dropped, so the previous mode picture stays. Code 22 drives
      // Drift1 and code 44 drives Drift2.
      if (number >= 0 && number <= 2) ShowHeaterPicture(code == 22 ? Drift1 : Drift2, Heater(kModes[number]));
      break;
    }
    case 23:
      // Code 23 also writes LiterMin, but as a whole number. It hides the text unless number2 is
      // positive.
      LiterMin->setVisible(number2 > 0);
      LiterMin->setText(QString::number(number));
      break;
    case 25: ShowHeaterPicture(HeaterTop, Heater("heatexchangerOff")); break;
    case 26: ShowHeaterPicture(HeaterTop, Heater("heatexchangerhot")); break;
    case 27: ShowHeaterPicture(HeaterTop, Heater("heatexchangercold")); break;
    case 28: TankFrame1->WashTime->setVisible(number > 0); break;
    case 54: TankFrame2->WashTime->setVisible(number > 0); break;
    case 29:
    case 55: {
      QLabel* text = (code == 29 ? TankFrame1 : TankFrame2)->WashTime;
      text->setText(QString::number(number));
      // number is the value shown and number2 the running time in seconds, which only appears in
      // the tooltip.
      text->setToolTip(QStringLiteral("Running time:") + QString::number(number2) + QStringLiteral(" Sec."));
      break;
    }
    case 30: ShowHeaterPicture(OutLetValveGreyHotWater, Heater("outletvalve0")); break;
    case 31: ShowHeaterPicture(OutLetValveGreyHotWater, Heater("outletvalve1")); break;
    case 34:
      // The flag keeps code 10 from overwriting the flushing picture until code 35 clears it.
      backFlush_ = true;
      ShowHeaterPicture(backflushvalve, Heater("flushvalve1"));
      break;
    case 35:
      backFlush_ = false;
      // After a backflush, the valve shows idle if the main pump gauge is 0 and open otherwise.
      ShowHeaterPicture(backflushvalve, Gauge1->value() == 0 ? Heater("flushvalve0") : Heater("flushvalve2"));
      break;
    case 36: ShowHeaterPicture(TankFrame1->TankCleaning, Heater("tankcleaning0")); break;
    case 37: ShowHeaterPicture(TankFrame1->TankCleaning, Heater("tankcleaning1")); break;
    case 38:
      PitFrame1->SetRotor(false);
      // Stopping the rotor also returns the filter pictures to rest, based on filter type and pit
      // gauge.
      ShowFilterRest();
      break;
    case 39:
      PitFrame1->SetRotor(true);
      if (filterType_ == 0) {
        ShowHeaterPicture(PitFrame1->FilterMotor, Heater("filtermotor1"));
        ShowHeaterPicture(PitFrame1->filterUnit, Heater("filter_flow_cleaning"));
      }
      break;
    case 40: ShowHeaterPicture(TankFrame2->TankCleaning, Heater("tankcleaning0")); break;
    case 41: ShowHeaterPicture(TankFrame2->TankCleaning, Heater("tankcleaning1")); break;
    case 42:
    // Codes 42 and 57 both close the cold grey-water outlet picture, and 43 and 56 both open it.
    case 57: ShowHeaterPicture(OutLetValveGreyColdWater, Heater("outletvalve0")); break;
    case 43:
    case 56: ShowHeaterPicture(OutLetValveGreyColdWater, Heater("outletvalve1")); break;
    case 45: ShowHeaterPicture(TankFrame3->waterfilling, Heater("outletvalve0")); break;
    case 46: ShowHeaterPicture(TankFrame3->waterfilling, Heater("outletvalve1")); break;
    case 47: ShowHeaterPicture(TankFrame2->waterfilling, Heater("outletvalve0")); break;
    case 48: ShowHeaterPicture(TankFrame2->waterfilling, Heater("outletvalve1")); break;
    case 51: washSymbol(TankFrame2, 0); break;
    case 52: washSymbol(TankFrame2, 1); break;
    case 53: washSymbol(TankFrame2, 2); break;
    case 60:
      TempGreyWater->setText(QString::number(number) + QStringLiteral("°") + QLatin1Char('C'));
      GjennBrukGraavann->setText(QString::number(number2));
      break;
    case 61: Gjennvunnetkwtgraavann->setText(QString::number(number)); break;
    default: break;
  }
}

void THeatExchangerForm::ShowNotice(const QString& text, int kind, int message) {
  switch (kind) {
    case 1:
    case 2:
    case 4:
      // Kinds 1, 2 and 4 go to the supervision message list, and only when that window exists.
      // Kind 1 passes false as the first argument and uses the blue event colour. Kinds 2 and 4
      // pass true with red. The slot argument is the number of washers plus tunnels plus one.
      if (ZovMCUControl)
        ZovMCUControl->AddMessageLine(kind != 1, NumberOfWashers + NumberOfTunnels + 1, zov::Now(), text, QString(),
                                      message, kind == 1 ? kEventBlue : kErrorRed);
      break;
    case 3:
      // Kind 3 shows the filter service picture. It stays visible; this function never hides it
      // again.
      ShowHeaterPicture(PitFrame1->filterservice, Heater("filterservice"));
      PitFrame1->filterservice->show();
      break;
    default: break;
  }
}

void THeatExchangerForm::ShowDrainValues(int channel, int sensor, int temperatureElapsed, int temperatureStep,
                                         int pHElapsed, int pHStep, int stoppP, int temperature, int pH) {
  TpHSystem* frame = nullptr;
  // If two frames share a channel, the later one in drainFrames_ wins. No match drops the reading.
  for (TpHSystem* f : drainFrames_)
    if (f->Channel() == channel) frame = f;
  if (!frame) return;
  // Sensor 255 re-initialises the frame from settings instead of showing values. Any sensor other
  // than 1 or 2 is ignored.
  if (sensor == 255) {
    frame->Init(System, channel);
    return;
  }
  if (sensor != 1 && sensor != 2) return;
  frame->Info1->setText(QStringLiteral("Update:") + TimeText(zov::Now().time()));
  QLabel* phText = sensor == 1 ? frame->pH1 : frame->pH2;
  QLabel* tempText = sensor == 1 ? frame->Temp1 : frame->Temp2;
  // One decimal without a leading zero below 1, as the alarm texts write it.
  const double value = pH * 0.1;
  // pH arrives in tenths. For example, 75 shows as "pH 7.5" and 5 shows as "pH .5".
  QString shown = QString::number(value, 'f', 1);
  if (shown.startsWith(QLatin1String("0."))) shown.remove(0, 1);
  phText->setText(QStringLiteral("pH ") + shown);
  tempText->setText(QString::number(temperature) + QStringLiteral(" °C"));
  phText->setToolTip(QStringLiteral("pH Step value :") + PhStepText(pHStep) + QStringLiteral(" Timer :") +
                     QString::number(pHElapsed));
  tempText->setToolTip(QStringLiteral("Temp Step value :") + TempStepText(temperatureStep) + QStringLiteral(" Timer :") +
                       QString::number(temperatureElapsed));
  // stoppP and pH are compared as received, both in tenths. A reading above the stop value shows
  // yellow, otherwise green.
  SetTextColour(phText, stoppP < pH ? QColor(Qt::yellow) : QColor(0, 255, 0));
}

void THeatExchangerForm::RebuildDrainFrames() {
  // Does nothing while the drain panel is hidden, which is why FormCreate and TogglePanel call
  // ShowPanels first.
  if (!Panel6->isVisibleTo(this)) return;
  for (TpHSystem* frame : drainFrames_) delete frame;
  drainFrames_.clear();
  // Frame count comes from the "pHTemp<system>" section, default 1. A count of 0 or less leaves
  // the host empty at height 60.
  const int count = ReadVarFilInt(QStringLiteral("pHTemp%1").arg(System), QStringLiteral("NumberOfpHTemp"), 1);
  int bottom = 60;
  for (int i = 1; i <= count; ++i) {
    auto* frame = new TpHSystem(drainHost_, QStringLiteral("DrainControl%1%2").arg(System).arg(i));
    // Frames stack from y 40. For example, with frames 100 high and a count of 2, they sit at 40
    // and 140, and the host ends at 240.
    frame->move(3, (i - 1) * frame->height() + 40);
    frame->Init(System, i);
    frame->show();
    bottom = frame->y() + frame->height();
    drainFrames_.push_back(frame);
  }
  // Because the scroll area does not resize its widget, this size alone decides how far the drain
  // list scrolls. The width never drops below 260.
  drainHost_->resize(std::max(drainHost_->width(), 260), bottom);
}

