// The energy display offscreen: what each update code shows, the drain frames, manual
// switching on a simulated card, the parameter texts and the rights.
#include <QAction>
#include <QImage>
#include <QPixmap>
#include <QLocale>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>

#include "core/ini_access.h"
#include "core/ask_form.h"
#include "tests/support/modal_dialogs.h"
#include "tests/support/window_picture.h"
#include "tests/utilities/energy_display_fixture.h"
#include "shell/neighbour_services.h"
#include "utilities/energy_window_hooks.h"
#include "utilities/utility_services.h"

namespace zov::test {
namespace {

// Returns the name of the picture a label shows, in the "heater\\name" form the tests compare
// against.
QString Pic(const QLabel* label) { return ShownPicture(label); }

// Before any code arrives, each control shows its start picture.
TEST_F(EnergyDisplayTest, CreationShowsTheStartPictures) {
  THeatExchangerForm& f = Form();
  EXPECT_EQ(Pic(f.HeaterTop), "heater\\heatexchangercold");
  EXPECT_EQ(Pic(f.backflushvalve), "heater\\flushvalve0");
  EXPECT_EQ(Pic(f.MainPump), "heater\\pit_pump0");
  EXPECT_EQ(Pic(f.Drift1), "heater\\Off");
  EXPECT_EQ(Pic(f.OutLetValveGreyHotWater), "heater\\OutLetValve0");
  EXPECT_EQ(Pic(f.TankFrame1->Vaskesymbol), "heater\\cleaning");
  EXPECT_EQ(Pic(f.PitFrame1->filterUnit), "heater\\filterUnit0");
}

// One row per code: the code, its numbers, the control and the picture name or text it
// then shows.
struct CodeRow {
  // The two values passed to ShowCode together with the code; -1 marks a value the code does not
  // use.
  int code, number, number2;
  const char* control;
  const char* shown;
};

// The rows run in order on one form, so state carries over from row to row: code 35 relies on the
// gauge value of 60 left by code 15. Texts with a decimal follow the locale's decimal point. For
// example, code 8 with 35 shows "3" point "5", code 9 with 40 shows "4", and code 21 with 2468
// shows "24" point "7".
TEST_F(EnergyDisplayTest, EveryCodeShowsItsPictureOrText) {
  const std::string decimal = QLocale().decimalPoint().toStdString();
  const CodeRow rows[] = {
      {1, 1000, 0, "Tank1.Pr", "50%"},
      {2, 40, 0, "Pit.lr", "40"},
      {3, 700, 0, "Tank2.lr", "700"},
      {4, 300, 0, "Tank3.lr", "300"},
      {5, 32, 21, "Temp4", "21°C"},
      {5, 32, 21, "Temp3", "32°C"},
      {6, 45, 19, "Temp2", "45°C"},
      {6, 45, 19, "Temp1", "19°C"},
      {7, 12, 3456, "Gjennvunnetkwt", "12"},
      {7, 12, 3456, "TotalKwt", "3456 kw/t"},
      {8, 35, 0, "VannTrykkGraavann", ("3" + decimal + "5").c_str()},
      {9, 40, 0, "VannTrykk", "4"},
      {10, 0, 0, "MainPump", "heater\\main_pump0"},
      {10, 0, 0, "greyhotwaterpipe", "heater\\greyhotwaterpipe0"},
      {11, -1, -1, "Tank1.Vaskesymbol", "heater\\Cleaning"},
      {12, -1, -1, "Tank1.Vaskesymbol", "heater\\Cleaning1"},
      {13, -1, -1, "Tank1.Vaskesymbol", "heater\\Cleaning0"},
      {15, 60, 0, "MainPump", "heater\\main_pump1"},
      {15, 60, 0, "backflushvalve", "heater\\flushvalve2"},
      {15, 60, 0, "greyhotwaterpipe", "heater\\greyhotwaterpipe1"},
      {16, 0, 0, "GreyWaterPump", "heater\\greywater_pump0"},
      {16, 30, 0, "GreyWaterPump", "heater\\greywater_pump1"},
      {17, 0, 0, "WaterPump", "heater\\water_pump0"},
      {17, 30, 0, "WaterPump", "heater\\water_pump1"},
      {18, 40, 0, "Pit.PitPump", "heater\\pit-pump1"},
      {18, 40, 0, "Pit.filterUnit", "heater\\filterUnit1"},
      {18, 40, 0, "Tank1.TankTopFilling", "heater\\TankTopFilling1"},
      {19, 0, 0, "Pit.PitPump", "heater\\pit-pump0"},
      {19, 0, 0, "Pit.filterUnit", "heater\\filterUnit0"},
      {19, 0, 0, "Tank1.TankTopFilling", "heater\\TankTopFilling0"},
      {20, -1, -1, "Pit.FilterMotor", "heater\\filtermotor1"},
      {20, -1, -1, "Pit.filterUnit", "heater\\filter_flow_cleaning_error"},
      {21, 2468, -1, "LiterMin", ("24" + decimal + "7").c_str()},
      {22, 0, -1, "Drift1", "heater\\off"},
      {22, 1, -1, "Drift1", "heater\\on"},
      {22, 2, -1, "Drift1", "heater\\man"},
      {44, 1, -1, "Drift2", "heater\\on"},
      {23, 77, 1, "LiterMin", "77"},
      {25, -1, -1, "HeaterTop", "heater\\heatexchangerOff"},
      {26, -1, -1, "HeaterTop", "heater\\heatexchangerhot"},
      {27, -1, -1, "HeaterTop", "heater\\heatexchangercold"},
      {29, 12, 1800, "Tank1.WashTime", "12"},
      {55, 14, 1800, "Tank2.WashTime", "14"},
      {31, -1, -1, "OutLetValveGreyHotWater", "heater\\outletvalve1"},
      {30, -1, -1, "OutLetValveGreyHotWater", "heater\\outletvalve0"},
      {34, -1, -1, "backflushvalve", "heater\\flushvalve1"},
      {35, -1, -1, "backflushvalve", "heater\\flushvalve2"},  // Gauge1 still at 60
      {37, -1, -1, "Tank1.TankCleaning", "heater\\tankcleaning1"},
      {36, -1, -1, "Tank1.TankCleaning", "heater\\tankcleaning0"},
      {39, -1, -1, "Pit.FilterMotor", "heater\\filtermotor1"},
      {39, -1, -1, "Pit.filterUnit", "heater\\filter_flow_cleaning"},
      {38, -1, -1, "Pit.FilterMotor", "heater\\filtermotor0"},
      {41, -1, -1, "Tank2.TankCleaning", "heater\\tankcleaning1"},
      {40, -1, -1, "Tank2.TankCleaning", "heater\\tankcleaning0"},
      {43, -1, -1, "OutLetValveGreyColdWater", "heater\\outletvalve1"},
      {42, -1, -1, "OutLetValveGreyColdWater", "heater\\outletvalve0"},
      {56, -1, -1, "OutLetValveGreyColdWater", "heater\\outletvalve1"},
      {57, -1, -1, "OutLetValveGreyColdWater", "heater\\outletvalve0"},
      {46, -1, -1, "Tank3.waterfilling", "heater\\outletvalve1"},
      {45, -1, -1, "Tank3.waterfilling", "heater\\outletvalve0"},
      {48, -1, -1, "Tank2.waterfilling", "heater\\outletvalve1"},
      {47, -1, -1, "Tank2.waterfilling", "heater\\outletvalve0"},
      {51, -1, -1, "Tank2.Vaskesymbol", "heater\\Cleaning"},
      {52, -1, -1, "Tank2.Vaskesymbol", "heater\\Cleaning1"},
      {53, -1, -1, "Tank2.Vaskesymbol", "heater\\Cleaning0"},
      {60, 23, 456, "TempGreyWater", "23°C"},
      {60, 23, 456, "GjennBrukGraavann", "456"},
      {61, 789, -1, "Gjennvunnetkwtgraavann", "789"},
  };
  // One form takes every row; ControlOf resolves dotted names such as "Tank1.Pr" to the frame's
  // label.
  THeatExchangerForm& f = Form();
  std::string last;
  for (const CodeRow& row : rows) {
    f.ShowCode(row.code, row.number, row.number2);
    QLabel* control = ControlOf(f, row.control);
    ASSERT_NE(control, nullptr) << row.control;
    const QString shown = QString::fromUtf8(row.shown);
    // An expected value starting with "heater\\" is compared against the shown picture; anything
    // else is compared against the label's text.
    const QString actual = shown.startsWith(QLatin1String("heater\\")) ? Pic(control) : control->text();
    EXPECT_EQ(actual, shown) << "code " << row.code << " on " << row.control;
  }
}

// The temperature colour changes between 20 and 21: 20 is grey (128, 128, 128) and 21 is red, for
// both value slots.
TEST_F(EnergyDisplayTest, TemperaturesUpToTwentyAreGreyAboveRed) {
  THeatExchangerForm& f = Form();
  f.ShowCode(5, 30, 20);
  EXPECT_EQ(TextColour(f.Temp4), QColor(128, 128, 128));
  f.ShowCode(5, 30, 21);
  EXPECT_EQ(TextColour(f.Temp4), QColor(Qt::red));
  f.ShowCode(6, 30, 20);
  EXPECT_EQ(TextColour(f.Temp1), QColor(128, 128, 128));
}

// With the default volume of 2000 litres, 1000 litres is 50% and fills half the paint box; a
// negative level shows 0%.
TEST_F(EnergyDisplayTest, TankLevelShowsPercentLitresAndFill) {
  THeatExchangerForm& f = Form();
  f.ShowCode(1, 1000, 0);
  EXPECT_EQ(f.TankFrame1->Pr->text(), "50%");
  EXPECT_EQ(f.TankFrame1->lr->text(), "1000");
  EXPECT_EQ(f.TankFrame1->PaintBox->Percent(), 50);
  f.ShowCode(1, -5, 0);
  EXPECT_EQ(f.TankFrame1->Pr->text(), "0%");
}

// The flow timer runs only while the flow value is non-zero. When it stops, the first flow picture
// is left visible.
TEST_F(EnergyDisplayTest, FlowAnimationRunsOnlyWithFlow) {
  THeatExchangerForm& f = Form();
  f.ShowCode(21, 2468, -1);
  EXPECT_TRUE(f.Timer1.isActive());
  f.ShowCode(21, 0, -1);
  EXPECT_FALSE(f.Timer1.isActive());
  EXPECT_FALSE(f.Flow0->isHidden());
}

// With the bitmap file removed, code 26 leaves the cold picture from creation in place.
TEST_F(EnergyDisplayTest, AMissingPictureLeavesTheOldOne) {
  THeatExchangerForm& f = Form();
  QFile::remove(BmpDir + QStringLiteral("heater/heatexchangerhot.bmp"));
  f.ShowCode(26, -1, -1);
  EXPECT_EQ(Pic(f.HeaterTop), "heater\\heatexchangercold");
}

// Only a notice of kind 3 shows the pit frame's filter-service picture.
TEST_F(EnergyDisplayTest, ThePitFramesServicePictureComesWithKindThree) {
  THeatExchangerForm& f = Form();
  EXPECT_TRUE(f.PitFrame1->filterservice->isHidden());
  f.ShowNotice(QString(), 3, 0);
  EXPECT_FALSE(f.PitFrame1->filterservice->isHidden());
  EXPECT_EQ(Pic(f.PitFrame1->filterservice), "heater\\filterservice");
}

// Three drain channels; only channel 2 has pH2 active as well as pH1 and Temp1.
class DrainFramesTest : public EnergyDisplayTest {
 protected:
  DrainFramesTest()
      : EnergyDisplayTest("VispH=True\r\n", "[pHTemp1]\r\nNumberOfpHTemp=3\r\n[pHSystem1_2]\r\npH1Active=True\r\n"
                                            "Temp1Active=True\r\npH2Active=True\r\n") {}
};

// Frame n is named DrainControl1n and stands at x 3 and y 40 + i times the frame height, so the
// frames stack without gaps.
TEST_F(DrainFramesTest, EachChannelHasItsFrameFortyPixelsDownOneHeightApart) {
  THeatExchangerForm& f = Form();
  const auto frames = f.DrainFrames();
  ASSERT_EQ(frames.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(frames[i]->objectName(), QStringLiteral("DrainControl1%1").arg(i + 1));
    EXPECT_EQ(frames[i]->x(), 3);
    EXPECT_EQ(frames[i]->y(), 40 + i * frames[i]->height());
  }
  // Channel 2 lands in frames[1]. The value 95 shows as "pH 9.5", 38 as the temperature, and the
  // timers 12 and 30 go into the tooltips. The update time comes from the fixture's clock at
  // 10:15.
  f.ShowDrainValues(2, 1, 30, 20, 12, 95, 90, 38, 95);
  EXPECT_EQ(frames[1]->pH1->text(), "pH 9.5");
  EXPECT_EQ(frames[1]->Temp1->text(), "38 °C");
  EXPECT_EQ(frames[1]->pH1->toolTip(), "pH Step value :Wating for pH to go below highvalue Timer :12");
  EXPECT_EQ(frames[1]->Temp1->toolTip(), "Temp Step value :Running delay timer Timer :30");
  EXPECT_EQ(TextColour(frames[1]->pH1), QColor(Qt::yellow));
  EXPECT_TRUE(frames[1]->Info1->text().startsWith("Update:10:15"));
  // Only the frame whose channel has pH2 active shows its second panel.
  EXPECT_FALSE(frames[1]->Panel2->isHidden());
  EXPECT_TRUE(frames[0]->Panel2->isHidden());
  f.show();
  SaveWindowPicture(f, QStringLiteral("energy_display_drain_frames"));
}

// Steps without a text are shown as "Unknown Step" with their number.
TEST(DrainStepTexts, NameEachStep) {
  EXPECT_EQ(PhStepText(5), "Validate pH");
  EXPECT_EQ(TempStepText(5), "Validate Temperature");
  EXPECT_EQ(TempStepText(80), "Delay timer to message repeat");
  EXPECT_EQ(PhStepText(7), "Unknown Step (7)");
}

// Switching needs both admin access and the output right. The queued fault makes the card refuse
// the first attempt, so the state stays 0. The second attempt asks for "on" again, is confirmed in
// the box and succeeds.
TEST_F(EnergyDisplayTest, ARefusedSwitchKeepsThePictureStateSoTheNextClickAsksForOnAgain) {
  AdminAccess = true;
  RightActivateOutputs = true;
  THeatExchangerForm& f = Form();
  f.show();  // reads the valves' outputs
  cards_.QueueFault(kFirstCard, SimFaultKind::OtherCommand);
  f.SwitchPicture(f.OutLetValveGreyHotWater);
  EXPECT_EQ(f.OutLetValveGreyHotWater->property("state").toInt(), 0);
  bool boxShown = false;
  WhenModal<QMessageBox>([&boxShown](QMessageBox* box) {
    boxShown = box->windowTitle() == QLatin1String("Force I/O change");
    box->accept();
  });
  f.SwitchPicture(f.OutLetValveGreyHotWater);
  EXPECT_TRUE(boxShown);
  EXPECT_EQ(f.OutLetValveGreyHotWater->property("state").toInt(), 1);
  EXPECT_EQ(Pic(f.OutLetValveGreyHotWater), "heater\\outletvalve1");
  // Collects the first six data bytes of each command-53 request to the first card; both attempts
  // are expected to carry the same bytes.
  std::vector<QByteArray> sent;
  for (const auto& r : Sim().Requests())
    if (r.address == kFirstCard && r.command == 53) {
      QByteArray bytes;
      for (int k = 0; k < 6; ++k) bytes.append(static_cast<char>(SimDataByte(r, k)));
      sent.push_back(bytes.toHex());
    }
  EXPECT_EQ(sent, (std::vector<QByteArray>{"200000002000", "200000002000"}));  // output 6 on, twice
}

// A frame's own picture behaves like the form's: a refused command keeps state 0, and an accepted
// one sets state 1 and the "on" picture.
TEST_F(EnergyDisplayTest, TheFramesOwnPicturesSwitchOnlyWhenTheCardAccepts) {
  AdminAccess = true;
  RightActivateOutputs = true;
  THeatExchangerForm& f = Form();
  f.show();
  QLabel* motor = f.PitFrame1->FilterMotor;
  cards_.QueueFault(kFirstCard, SimFaultKind::OtherCommand);
  f.SwitchPicture(motor);
  EXPECT_EQ(motor->property("state").toInt(), 0);
  WhenModal<QMessageBox>([](QMessageBox* box) { box->accept(); });
  f.SwitchPicture(motor);
  EXPECT_EQ(motor->property("state").toInt(), 1);
  EXPECT_EQ(Pic(motor), "heater\\filtermotor1");
  // Output 3 on: the mask 0x04 in the on position.
  EXPECT_EQ(cards_.State().setValues, (std::array<std::uint8_t, 6>{32, 0, 0, 0, 4, 0}));
}

// Each edit takes its answer from the ask form. A text that is no number keeps the old output, or
// writes the default volume of 2000. A volume of 1000 makes 500 litres read 50%.
TEST_F(EnergyDisplayTest, AddressOutputAndVolumeEditsTakeTheirFallbacks) {
  AdminAccess = true;
  RightActivateOutputs = true;
  TAskForm ask;
  AskForm = &ask;
  THeatExchangerForm& f = Form();
  f.show();
  AnswerNext("seven");  // no number: the old output stays
  Press(f.OutLetValveGreyHotWater, Qt::RightButton);
  EXPECT_EQ(ReadVarFil("HeatExchanger1", "OutLetValveGreyHotWaterOutPut", "none"), "none");
  AnswerNext("7");
  Press(f.OutLetValveGreyHotWater, Qt::RightButton);
  EXPECT_EQ(ReadVarFil("HeatExchanger1", "OutLetValveGreyHotWaterOutPut", ""), "7");
  EXPECT_EQ(f.OutLetValveGreyHotWater->property("output").toInt(), 7);
  // exchange(false) reads the flag and clears it, so later checks start from a cleared flag.
  EXPECT_TRUE(EnergySettingsChanged[1].exchange(false));
  AnswerNext("35");
  Press(f.TankFrame2->waterfilling, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(ReadVarFil("HeatExchanger1", "tankfillingvalve2MCUCh", ""), "35");
  AnswerNext("lots");  // no number: the default volume
  Press(f.TankFrame1->lr, Qt::LeftButton);
  EXPECT_EQ(ReadVarFil("HeatExchanger1", "Volume1", ""), "2000");
  AnswerNext("1000");
  Press(f.TankFrame1->lr, Qt::LeftButton);
  f.ShowCode(1, 500, 0);
  EXPECT_EQ(f.TankFrame1->Pr->text(), "50%");
  AnswerNext("Brundo Nord");
  Press(f.ZOVBrundo, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(f.ZOVBrundo->text(), "Brundo Nord");
  EXPECT_EQ(ReadVarFil("HeatExchanger1", "ZOVBrundo", ""), "Brundo Nord");
  // The ask form is a local, so its global pointer is cleared before the form is destroyed.
  AskForm = nullptr;
}

class FilterServiceDisplayTest : public EnergyDisplayTest {
 protected:
  // A 14-day filter service interval with its notice pending.
  FilterServiceDisplayTest() : EnergyDisplayTest("FilterServiceIntervall=14\r\nFilterMessage=True\r\n") {}
};

// Confirming with the right books the next service for 31.01.2024 plus 14 days, which is
// 14.02.2024. It clears the pending notice, flags the settings as changed for the thread, and logs
// the user from the program settings.
TEST_F(FilterServiceDisplayTest, ConfirmingTheServiceBooksItAndTellsTheThread) {
  WriteVarFil("Program", "ActiveUser", "Kari");
  THeatExchangerForm& f = Form();
  f.ShowNotice(QString(), 3, 0);
  f.PitFrame1->filterserviceClick();  // without the right nothing happens
  EXPECT_FALSE(f.PitFrame1->filterservice->isHidden());
  RightActivateOutputs = true;
  f.PitFrame1->filterserviceClick();
  EXPECT_TRUE(f.PitFrame1->filterservice->isHidden());
  EXPECT_EQ(ReadVarFil("HeatExchanger1", "NextFilterService", ""), "14.02.2024");
  EXPECT_EQ(ReadVarFil("HeatExchanger1", "FilterMessage", ""), "False");
  EXPECT_TRUE(EnergySettingsChanged[1].load());
  EXPECT_EQ(Lines(QStringLiteral("Prod/1FilterService.txt")),
            (QList<QByteArray>{"DateTime;NextService;User", "31.01.2024 10:15:02;14.02.2024;Kari"}));
}

// Limits shows every parameter text to an administrator. Taking the access away unchecks Limits
// and hides the texts again; the pit tank appears only with both constructor and admin access.
TEST_F(EnergyDisplayTest, LimitsShowsTheParameterTextsAndTheRightsHideThemAgain) {
  AdminAccess = true;
  THeatExchangerForm& f = Form();
  for (QLabel* text : f.ParameterTexts()) EXPECT_TRUE(text->isHidden());
  f.LimitsClick();
  for (QLabel* text : f.ParameterTexts()) EXPECT_FALSE(text->isHidden()) << text->objectName().toStdString();
  EXPECT_FALSE(f.Reset2->isHidden());
  AdminAccess = false;
  f.ApplyUserRights();
  EXPECT_FALSE(f.Limits->isChecked());
  for (QLabel* text : f.ParameterTexts()) EXPECT_TRUE(text->isHidden());
  EXPECT_FALSE(f.Limits->isEnabled());
  EXPECT_TRUE(f.Button3->isHidden());
  EXPECT_FALSE(f.PitTank->isVisible());
  ConstructorAccess = true;
  AdminAccess = true;
  f.ApplyUserRights();
  EXPECT_TRUE(f.PitTank->isVisible());
  EXPECT_TRUE(f.Limits->isEnabled());
  EXPECT_FALSE(f.Button3->isHidden());
}

// Parameter texts are read when the form is created and written back when it closes. With the
// colour's low byte as red, 0xFF0000 is full blue.
TEST_F(EnergyDisplayTest, ParameterTextsAreReadAtCreationAndWrittenAtClosing) {
  WriteVarFil("HeatExchanger1", "FlushTime", "17");
  WriteVarFil("HeatExchanger1", "ZOVBrundocolour", QString::number(0xFF0000));  // blue
  THeatExchangerForm& f = Form();
  auto* text = f.findChild<QLabel*>("FlushTime");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), "17");
  EXPECT_EQ(text->property("keyword").toString(), "33-10-10-10");
  EXPECT_EQ(TextColour(f.ZOVBrundo), QColor(0, 0, 255));
  text->setText("21");
  f.close();
  EXPECT_EQ(ReadVarFil("HeatExchanger1", "FlushTime", ""), "21");
  // ProsentSlowDown was never set here and is still absent after closing.
  EXPECT_EQ(ReadVarFil("HeatExchanger1", "ProsentSlowDown", "none"), "none");
}

class SecondCardDisplayTest : public EnergyDisplayTest {
 protected:
  // Adds the second card on channel 36.
  SecondCardDisplayTest() : EnergyDisplayTest("BrundoMCUCh2=36\r\n") {}
};

// Greywater and MainWater are menu toggles whose state is written as "True" or "False"; turning
// greywater on shows the second card's panel and its run picture.
TEST_F(SecondCardDisplayTest, TheMenuTogglesGreywaterAndMainWaterAndTheThreadThenTakesItsDefaults) {
  THeatExchangerForm& f = Form();
  f.Greywater->trigger();
  EXPECT_EQ(ReadVarFil("HeatExchanger1", "Greywater", ""), "True");
  EXPECT_FALSE(f.Panel1->isHidden());
  EXPECT_FALSE(f.Drift2->isHidden());
  f.MainWater->trigger();
  EXPECT_EQ(ReadVarFil("HeatExchanger1", "MainWater", ""), "True");
  f.MainWater->trigger();
  EXPECT_EQ(ReadVarFil("HeatExchanger1", "MainWater", ""), "False");
  EXPECT_TRUE(f.Panel3->isHidden());
  // "True" and "False" are no output numbers: the water tank's valve is output 3, the
  // cold tank's output 2.
  cards_.Edit(kSecondCard, [](SimMcu3State& s) { s.outputs = 0x04; });
  // One thread pass on the second card's outputs, recorded by the fixture's display.
  Pass();
  EXPECT_TRUE(display_.Last(46).has_value());
  EXPECT_FALSE(display_.Last(45).has_value());
  EXPECT_TRUE(display_.Last(47).has_value());
  EXPECT_FALSE(display_.Last(48).has_value());
}

// The real form takes the thread's codes for one pass; the recording display is put back
// afterwards so later tests see their own codes.
TEST_F(EnergyDisplayTest, ThreadAndDisplayTogetherShowOnePass) {
  EnergyDisplay(1) = &Form();
  Pass();
  THeatExchangerForm& f = Form();
  EXPECT_EQ(f.TotalKwt->text(), "1234 kw/t");
  EXPECT_EQ(f.TankFrame1->lr->text(), "1200");
  EXPECT_EQ(f.Temp1->text(), "40°C");
  EXPECT_EQ(TextColour(f.Temp1), QColor(Qt::red));
  EXPECT_EQ(f.Temp4->text(), "10°C");
  EXPECT_EQ(TextColour(f.Temp4), QColor(128, 128, 128));
  EXPECT_EQ(Pic(f.Drift1), "heater\\on");
  EXPECT_EQ(Pic(f.TankFrame1->Vaskesymbol), "heater\\Cleaning0");
  EnergyDisplay(1) = &display_;
}

// The registered factory returns null for system 0. For system 1 its form takes the display slot,
// follows the rights on each apply, and clears the slot when destroyed.
TEST_F(EnergyDisplayTest, TheRegisteredDisplayIsTheSystemsAndTakesTheRightsAfterEachLogOn) {
  ClearNeighbourServices();
  RegisterUtilityServices();
  ASSERT_TRUE(PlantUtilities().CreateHeatExchangerForm);
  EXPECT_EQ(PlantUtilities().CreateHeatExchangerForm(0), nullptr);
  std::unique_ptr<QWidget> widget(PlantUtilities().CreateHeatExchangerForm(1));
  auto* form = dynamic_cast<THeatExchangerForm*>(widget.get());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(EnergyDisplay(1), form);
  AdminAccess = true;
  ApplyWindowRights(RightsWindow::EnergyWindows);
  EXPECT_FALSE(form->Button3->isHidden());
  AdminAccess = false;
  ApplyWindowRights(RightsWindow::EnergyWindows);
  EXPECT_TRUE(form->Button3->isHidden());
  widget.reset();
  EXPECT_EQ(EnergyDisplay(1), nullptr);
  EnergyDisplay(1) = &display_;
  ClearNeighbourServices();
  ClearRightsWindowHooks();
}

}  // namespace
}  // namespace zov::test

namespace zov::test {
namespace {

// Each hook records what it was asked to open, with system n and channel m written as n·10 + m:
// "setup 12" is system 1, channel 2, from frames[1]. The grey-water pump opens its chart at
// address 34, output 1, in percent.
TEST_F(DrainFramesTest, TheFramesAndPumpsOpenTheirWindowsThroughTheTable) {
  std::vector<std::string> opened;
  EnergyWindows().openDrainSetup = [&](int n, int m) { opened.push_back("setup " + std::to_string(n * 10 + m)); };
  EnergyWindows().openPhTempChart = [&](int n, int m) { opened.push_back("chart " + std::to_string(n * 10 + m)); };
  EnergyWindows().openPumpChart = [&](int address, int output, bool percent, const QString& title) {
    opened.push_back("pump " + std::to_string(address) + "." + std::to_string(output) + (percent ? " %" : "") + " " +
                     title.toStdString());
  };
  THeatExchangerForm& f = Form();
  f.show();
  Press(f.DrainFrames()[1]->Info2, Qt::LeftButton);  // not an administrator: nothing
  AdminAccess = true;
  Press(f.DrainFrames()[1]->Info2, Qt::LeftButton);
  Press(f.DrainFrames()[2]->pH1, Qt::LeftButton);
  Press(f.GreyWaterPump, Qt::LeftButton);
  EXPECT_EQ(opened, (std::vector<std::string>{"setup 12", "chart 13", "pump 34.1 % GreyWaterPump"}));
  // The hook table is emptied so the lambdas that capture this test's vector are not left behind.
  EnergyWindows() = EnergyWindowHooks();
}

// The pressure needle in a box of 100 x 80: its foot at the bottom middle (50, 80), its
// length 60, at (150 - 1.2 x value) degrees.
TEST(TrykkNeedle, StandsAtItsAngleFromTheBottomMiddle) {
  struct Row {
    double value;
    QPointF tip;
  };
  // Value 0 gives 150 degrees, so the tip is at (50 − 60·cos 30°, 80 − 60·sin 30°). Value 125
  // gives 150 − 150 = 0 degrees, flat at (110, 80).
  const Row rows[] = {
      {0, {50 - 60 * 0.8660254, 80 - 60 * 0.5}},   // 150 degrees: low on the left
      {50, {50, 20}},                              // 90 degrees: straight up
      {100, {50 + 60 * 0.8660254, 80 - 60 * 0.5}},  // 30 degrees
      {125, {110, 80}},                            // 0 degrees: flat to the right
  };
  for (const Row& row : rows) {
    // The needle is three points: the tip, then the two points of its foot.
    const auto needle = TTrykkFrame::Needle(row.value, 100, 80);
    EXPECT_NEAR(needle[0].x(), row.tip.x(), 1e-4) << row.value;
    EXPECT_NEAR(needle[0].y(), row.tip.y(), 1e-4) << row.value;
    // The foot's two points lie 6 pixels either side of (50, 80), across the needle.
    const QPointF across = needle[1] - QPointF(50, 80);
    // The two foot points sum to (100, 160), so they are mirrored around the foot (50, 80); the
    // zero dot product puts them at right angles to the needle.
    EXPECT_NEAR(needle[2].x() + needle[1].x(), 100, 1e-9);
    EXPECT_NEAR(needle[2].y() + needle[1].y(), 160, 1e-9);
    EXPECT_NEAR(std::hypot(across.x(), across.y()), 6, 1e-9);
    const QPointF along = needle[0] - QPointF(50, 80);
    EXPECT_NEAR(across.x() * along.x() + across.y() * along.y(), 0, 1e-9) << row.value;
  }
}

// The canvas gets both a fixed size and a current size of 100 x 80, so grab() paints the box the
// needle geometry assumes.
TEST(TrykkNeedle, ShowStatePaintsTheYellowNeedleAndShowsTheRoundedValue) {
  TTrykkFrame frame;
  frame.Lerret->setFixedSize(100, 80);
  frame.Lerret->resize(100, 80);
  const auto yellowAt = [&](int x, int y) { return frame.Lerret->grab().toImage().pixelColor(x, y) == QColor(Qt::yellow); };
  frame.ShowState(50);
  // At 50 the needle stands straight up through (50, 50). At 124.6 it lies almost flat, shows the
  // rounded "125" and covers (75, 77) but no longer (50, 50).
  EXPECT_TRUE(yellowAt(50, 50));
  EXPECT_FALSE(yellowAt(75, 76));
  frame.ShowState(124.6);
  EXPECT_EQ(frame.SignalNavn->text(), "125");
  EXPECT_FALSE(yellowAt(50, 50));
  EXPECT_TRUE(yellowAt(75, 77));
}

// Reset works only for an administrator. It sends command 49 with the single byte 24 to the second
// card only, shows its box and enables the button again once the card has answered.
TEST_F(SecondCardDisplayTest, ResetZeroesTheSecondCardsCountersAndFreesTheButtonWhenTheCardAnswers) {
  THeatExchangerForm& f = Form();
  f.show();
  f.Reset1Click();  // not an administrator: nothing is sent
  EXPECT_EQ(RequestsOf(kSecondCard, 49), 0);

  AdminAccess = true;
  QString box;
  WhenModal<QMessageBox>([&box](QMessageBox* message) {
    box = message->windowTitle() + QLatin1Char('|') + message->text();
    message->accept();
  });
  f.Reset2->click();
  EXPECT_EQ(box, "Reset|counters set to 0.");
  EXPECT_TRUE(f.Reset2->isEnabled());
  ASSERT_EQ(RequestsOf(kSecondCard, 49), 1);
  EXPECT_EQ(RequestsOf(kFirstCard, 49), 0);
  for (const auto& r : Sim().Requests())
    if (r.command == 49) {
      EXPECT_EQ(r.data, QByteArray(1, 24));
    }

  // A card that refuses: no box, and the button stays off.
  cards_.QueueFault(kSecondCard, SimFaultKind::OtherCommand);
  f.Reset2->click();
  EXPECT_FALSE(f.Reset2->isEnabled());
}

// The adjustment is asked only of an administrator, and an answer that is no number writes nothing
// and flags nothing. An answer of 15 is stored and flagged, and the thread's next pass adds it:
// 1234 + 15 = 1249.
TEST_F(EnergyDisplayTest, TheTotalsAdjustmentIsAskedAndTheThreadAddsItAtItsNextPass) {
  TAskForm ask;
  AskForm = &ask;
  THeatExchangerForm& f = Form();
  EnergyDisplay(1) = &f;
  Pass();
  EXPECT_EQ(f.TotalKwt->text(), "1234 kw/t");
  Press(f.TotalKwt, Qt::LeftButton);  // not an administrator: nothing asked
  AdminAccess = true;
  AnswerNext(QStringLiteral("many"));  // no number: the factor stays as it was
  Press(f.TotalKwt, Qt::LeftButton);
  EXPECT_EQ(ReadVarFil("HeatExchanger1", "AdjustKwValue", "<none>"), "<none>");
  EXPECT_FALSE(EnergySettingsChanged[1].load());
  QString question;
  WhenModal<TAskForm>([&question](TAskForm* asked) {
    question = asked->windowTitle();
    asked->Answer->setText(QStringLiteral("15"));
    asked->OK->click();
  });
  Press(f.TotalKwt, Qt::LeftButton);
  EXPECT_TRUE(question.contains("Adjustment factor")) << question.toStdString();
  EXPECT_EQ(ReadVarFil("HeatExchanger1", "AdjustKwValue", ""), "15");
  EXPECT_TRUE(EnergySettingsChanged[1].load());
  Pass();
  EXPECT_EQ(f.TotalKwt->text(), "1249 kw/t");
  EnergyDisplay(1) = &display_;
  AskForm = nullptr;
}

// A file that exists but is no bitmap keeps the old picture and logs one line stamped with the
// clock. The second code 26 adds no second line, and other pictures still change.
TEST_F(EnergyDisplayTest, APictureFileThatIsNoBitmapLeavesThePictureAndLogsOneReadError) {
  tree_.WriteFile(QStringLiteral("Bmp/heater/heatexchangerhot.bmp"), "this is no bitmap");
  THeatExchangerForm& f = Form();
  f.ShowCode(26, -1, -1);
  f.ShowCode(26, -1, -1);  // the next pass looks no more
  EXPECT_EQ(Pic(f.HeaterTop), "heater\\heatexchangercold");
  const auto lines = Lines(QStringLiteral("Error/bmpReadErrors.txt"));
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].startsWith("31.01.2024 10:15:02;File read error:")) << lines[0].constData();
  EXPECT_TRUE(lines[0].endsWith("heater/heatexchangerhot.bmp")) << lines[0].constData();
  // The other pictures go on as before.
  f.ShowCode(25, -1, -1);
  EXPECT_EQ(Pic(f.HeaterTop), "heater\\heatexchangerOff");
}

}  // namespace
}  // namespace zov::test
