// The energy display fed by the real energy thread: the cards answer one scripted reply
// on the MCU line's pty, the thread makes one pass, and the display shows what that
// reply means, one row per group of update codes.
#include <QLocale>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/utilities/energy_display_fixture.h"

namespace zov::test {
namespace {

// A reply of one card: the plant at rest with a few values changed.
using Reply = void (*)(SimMcu3State&);
void AtRest(SimMcu3State&) {}

struct PassRow {
  const char* group;
  Reply first;
  Reply second;
  // The control and the text, or the picture name, it shows after the pass.
  std::vector<std::pair<const char*, std::string>> shown;
};

class EnergyDisplayPassTest : public EnergyDisplayTest {
 protected:
  EnergyDisplayPassTest() : EnergyDisplayTest("BrundoMCUCh2=36\r\n") {}
  // A new thread and a new display for each reply, so that no row leans on an earlier one.
  void OnePass(const PassRow& row) {
    thread_.reset();
    form_.reset();
    cards_.Edit(kFirstCard, [&](SimMcu3State& s) {
      PlantAtRest(s);
      row.first(s);
    });
    cards_.Edit(kSecondCard, [&](SimMcu3State& s) {
      PlantAtRest(s);
      row.second(s);
    });
    EnergyDisplay(1) = &Form();
    Pass();
  }
};

TEST_F(EnergyDisplayPassTest, EachGroupOfCodesShowsWhatTheCardsReplied) {
  const std::string dp = QLocale().decimalPoint().toStdString();
  const PassRow rows[] = {
      {"levels (1-4)",
       [](SimMcu3State& s) {
         s.analogSecond[0] = 1000;  // W2: the hot tank
         s.analogSecond[1] = 40;    // W4: the pit
       },
       [](SimMcu3State& s) {
         s.analogSecond[0] = 700;  // the cold tank
         s.analogSecond[1] = 300;  // the water tank
       },
       {{"Tank1.Pr", "50%"}, {"Pit.lr", "40"}, {"Tank2.lr", "700"}, {"Tank3.lr", "300"}}},
      {"temperatures (5, 6)", AtRest, AtRest, {{"Temp1", "40°C"}, {"Temp2", "30°C"}, {"Temp3", "20°C"}, {"Temp4", "10°C"}}},
      {"energy (7)", AtRest, AtRest, {{"Gjennvunnetkwt", "1234"}, {"TotalKwt", "1234 kw/t"}}},
      {"pressures (8, 9)", AtRest,
       [](SimMcu3State& s) {
         s.analogSecond[2] = 35;  // W6
         s.analogSecond[3] = 40;  // W8
       },
       {{"VannTrykkGraavann", "3" + dp + "5"}, {"VannTrykk", "4"}}},
      {"main pump running (15, 35)", [](SimMcu3State& s) { s.analogOut1 = 180; }, AtRest,
       {{"MainPump", "heater\\main_pump1"}, {"backflushvalve", "heater\\flushvalve2"},
        {"greyhotwaterpipe", "heater\\greyhotwaterpipe1"}}},
      {"main pump stopped (10)", AtRest, AtRest,
       {{"MainPump", "heater\\main_pump0"}, {"greyhotwaterpipe", "heater\\greyhotwaterpipe0"}}},
      {"pit pump running (18)", [](SimMcu3State& s) { s.analogOut2 = 90; }, AtRest,
       {{"Pit.PitPump", "heater\\pit-pump1"}, {"Pit.filterUnit", "heater\\filterUnit1"},
        {"Tank1.TankTopFilling", "heater\\TankTopFilling1"}}},
      {"flow (21)", [](SimMcu3State& s) { s.counter1 = 2468; }, AtRest, {{"LiterMin", "24" + dp + "7"}}},
      {"card modes (22, 44)", [](SimMcu3State& s) { s.eepromStatus = 2; },
       [](SimMcu3State& s) { s.eepromStatus = 0; }, {{"Drift1", "heater\\man"}, {"Drift2", "heater\\off"}}},
      {"heat exchanger hot (26)", AtRest, AtRest, {{"HeaterTop", "heater\\heatexchangerhot"}}},
      {"back-flush (34)", [](SimMcu3State& s) { s.outputs = 0x01; }, AtRest,
       {{"backflushvalve", "heater\\flushvalve1"}}},
      // The stopped pit pump's code comes later in the pass: the unit shows at rest, since
      // the motor picture was not switched by hand.
      {"filter washing (39, 19)", [](SimMcu3State& s) { s.outputs = 0x04; }, AtRest,
       {{"Pit.FilterMotor", "heater\\filtermotor1"}, {"Pit.filterUnit", "heater\\filterUnit0"}}},
      {"hot tank valves (31, 37)", [](SimMcu3State& s) { s.outputs = 0x30; }, AtRest,
       {{"OutLetValveGreyHotWater", "heater\\outletvalve1"}, {"Tank1.TankCleaning", "heater\\tankcleaning1"}}},
      {"grey and water tank valves (56, 41, 46, 48)", AtRest, [](SimMcu3State& s) { s.outputs = 0x36; },
       {{"OutLetValveGreyColdWater", "heater\\outletvalve1"}, {"Tank2.TankCleaning", "heater\\tankcleaning1"},
        {"Tank3.waterfilling", "heater\\outletvalve1"}, {"Tank2.waterfilling", "heater\\outletvalve1"}}},
      {"grey and water pumps (16, 17)", AtRest,
       [](SimMcu3State& s) {
         s.analogOut1 = 90;
         s.analogOut2 = 180;
       },
       {{"GreyWaterPump", "heater\\greywater_pump1"}, {"WaterPump", "heater\\water_pump1"}}},
      {"grey-water energy (60, 61)", AtRest,
       [](SimMcu3State& s) {
         s.counter1 = 77;
         s.counter2 = 500;
       },
       {{"Gjennvunnetkwtgraavann", "500"}, {"TempGreyWater", "10°C"}, {"GjennBrukGraavann", "77"}}},
      {"no washing today (13, 53)", AtRest, AtRest,
       {{"Tank1.Vaskesymbol", "heater\\Cleaning0"}, {"Tank2.Vaskesymbol", "heater\\Cleaning0"}}},
  };
  for (const PassRow& row : rows) {
    SCOPED_TRACE(row.group);
    OnePass(row);
    for (const auto& [name, expected] : row.shown) {
      QLabel* control = ControlOf(*form_, name);
      ASSERT_NE(control, nullptr) << name;
      const QString wanted = QString::fromStdString(expected);
      const QString actual = wanted.startsWith(QLatin1String("heater\\")) ? ShownPicture(control) : control->text();
      EXPECT_EQ(actual, wanted) << name;
    }
  }
  EnergyDisplay(1) = &display_;
}

}  // namespace
}  // namespace zov::test
