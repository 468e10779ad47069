/*
 * Tests the process-picture frames: product valves, the water valve, pump, counter, machine,
 * product and error sign. Clicks on them send output command 95 and speed command 98 to the
 * simulated card, while state calls pick pictures and colours. When the Pask setting is on, clicks
 * open the IO-control window through MicroFrameHooks instead of sending. The fixture saves a
 * one-pixel bitmap of its own colour for each picture name, so PictureOf tells which picture a
 * frame loaded. It presets outputs 7 to 10 and a water speed of 200, and it grants administrator
 * access while clearing the activate-outputs right. Its destructor restores every global it
 * changed.
 */
#include "micro/process_frames.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <vector>

#include "core/directories.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "micro/flash_image.h"
#include "micro/flash_update.h"
#include "micro/micro_shared.h"
#include "tests/mcu/mcu4_fixture.h"
#include "tests/micro/picture_colours.h"
#include "tests/support/byte_time_out.h"
#include "tests/support/qt_print.h"

namespace {

using zov::test::SimFault;
using zov::test::SimFaultKind;

// A frame asking for a name not in this list finds no bitmap and keeps the picture it had.
const char* const kPictureNames[] = {
    "Microshuttlevalve0", "Microshuttlevalve2", "Microshuttlevalve4", "Microshuttlevalve00",
    "MicroshuttlevalveWasher0", "MicroshuttlevalveWasher11", "MicroshuttleMachinePipe0", "MicroWaterValve0",
    "MicroWaterValve4", "MicroWaterValve5", "microslcpumpe0", "microslcpumpe1", "micro_slc_roller0",
    "micro_slc_roller1", "micro_slc_pipe0", "micro_slc_pipe2", "micromachine0", "micromachineStatus0",
    "micromachineStatus16", "micro_air_valve0", "micro_air_valve2", "micro_cnt0", "microproduct0", "microproduct2",
};

// A frame test on the Micro line with a one-pixel picture of its own colour per name.
class ProcessFramesTest : public zov::test::MicroLineTest {
 protected:
  ProcessFramesTest() {
    for (int i = 0; i < static_cast<int>(std::size(kPictureNames)); ++i) {
      // Colours 10 + i differ for every name, so each picture maps back to exactly one name.
      pictures_.Save(BmpDir + kPictureNames[i] + ".bmp", kPictureNames[i], QColor::fromRgb(10 + i, 20, 30));
    }
    MicroFlashImage.Clear();
    SetMicroValue("OutPutWatervalveSpin", 7);
    SetMicroValue("OutPutAirvalveSpin", 8);
    SetMicroValue("PumpOutPutSpin", 9);
    SetMicroValue("InverterSpin1", 10);
    SetMicroValue("EditAOutWater", 200);
    // exchange returns the previous values, which the destructor puts back.
    savedAdmin_ = AdminAccess.exchange(true);
    savedRight_ = RightActivateOutputs.exchange(false);
  }
  ~ProcessFramesTest() override {
    AdminAccess = savedAdmin_;
    RightActivateOutputs = savedRight_;
    // Hooks are reset so lambdas that capture a test's locals cannot outlive that test.
    MicroFrameHooks() = {};
    MicroFlashImage.Clear();
    MicroUpdateEnabled = false;
    ClearMicroPageDirty();
  }

  QString PictureOf(const QLabel* label) const { return pictures_.Of(label); }
  // The data of the output commands (95) the card got, as hex.
  QStringList OutputCommands() const {
    QStringList out;
    for (const auto& data : card_.RequestsOf(95)) out << QString::fromLatin1(data.toHex());
    return out;
  }
  // Every command code the card got, in order.
  std::vector<int> Codes() {
    std::vector<int> codes;
    for (const auto& r : Sim().Requests()) codes.push_back(r.command);
    return codes;
  }

  zov::test::PictureColours pictures_;
  bool savedAdmin_ = false, savedRight_ = false;
};

// Output 6 comes from Init. The first click switches it on, shows the valve4 picture and sets Tag
// to 1. The second click switches it off, shows valve2 and sets Tag to 0. Neither click raises a
// message box.
TEST_F(ProcessFramesTest, ProductValveSwitchesOnAndOff) {
  TMicroPumpCardOut frame;
  frame.setObjectName("Valve3");
  frame.Init(true, false, 6, 3, true);
  EXPECT_EQ(PictureOf(frame.Valve), "Microshuttlevalve0");
  frame.ValveClick(Qt::LeftButton);
  EXPECT_EQ(OutputCommands(), QStringList{"0006ffff"});
  EXPECT_EQ(PictureOf(frame.Valve), "Microshuttlevalve4");
  EXPECT_EQ(frame.Valve->Tag, 1);
  frame.ValveClick(Qt::LeftButton);
  EXPECT_EQ(OutputCommands(), (QStringList{"0006ffff", "00060000"}));
  EXPECT_EQ(PictureOf(frame.Valve), "Microshuttlevalve2");
  EXPECT_EQ(frame.Valve->Tag, 0);
  EXPECT_TRUE(boxes_.Boxes().empty());
}

struct ClickRow {
  const char* name;
  bool admin, right;
  Qt::MouseButton button;
  bool sends;
};

// A click sends only when it is a left click and either administrator access or the
// activate-outputs right is present.
TEST_F(ProcessFramesTest, OnlyAnAuthorisedLeftClickSwitches) {
  const ClickRow rows[] = {
      {"no rights", false, false, Qt::LeftButton, false},
      {"right click", true, false, Qt::RightButton, false},
      {"activate outputs", false, true, Qt::LeftButton, true},
      {"administrator", true, false, Qt::LeftButton, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    AdminAccess = row.admin;
    RightActivateOutputs = row.right;
    // Requests are cleared so each row counts only its own click.
    Sim().ClearRequests();
    TMicroPumpCardOut frame;
    frame.Init(true, true, 6, 2, true);
    frame.ValveClick(row.button);
    EXPECT_EQ(Sim().Requests().size(), row.sends ? 1u : 0u);
    EXPECT_EQ(frame.Valve->Tag, row.sends ? 1 : 0);
  }
}

// Command 95 never gets an answer, and the short timeout keeps the test fast. The water valve's
// single exchange is counted rather than assumed, because one exchange may itself send more than
// one request.
TEST_F(ProcessFramesTest, SilentCardShowsTheBoxAndKeepsPictureAndTag) {
  zov::test::ShortByteTimeOut shortWait;
  card_.FailCode(95, SimFault{SimFaultKind::Silence});
  // The water valve's command is one exchange, without retries.
  TMicroVann water;
  water.Init();
  water.ValveClick(Qt::LeftButton);
  const auto oneExchange = card_.RequestsOf(95).size();
  EXPECT_GE(oneExchange, 1u);
  EXPECT_EQ(water.Valve->Tag, 0);
  EXPECT_EQ(PictureOf(water.Valve), "MicroWaterValve0");
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].caption, "Warning!");
  EXPECT_EQ(boxes_.Boxes()[0].text, "I/O Error ! \rMCUCh:33\rOutPut:7");

  // The air valve's goes through the retrying form: four exchanges.
  TMicroTeller counter;
  counter.Init();
  counter.AirValveClick(Qt::LeftButton);
  // The air valve adds four exchanges to the water valve's one, five in all. Tag and picture stay
  // as they were, and a second warning names the output.
  EXPECT_EQ(card_.RequestsOf(95).size(), 5 * oneExchange);
  EXPECT_EQ(PictureOf(counter.AirValve), "micro_air_valve0");
  EXPECT_EQ(counter.Counter->Tag, 0);
  ASSERT_EQ(boxes_.Boxes().size(), 2u);
  EXPECT_EQ(boxes_.Boxes()[1].caption, "Warning!");
  EXPECT_EQ(boxes_.Boxes()[1].text, "I/O Error\rMCUCh:33\rOutPut: 8");
}

// In IO-control mode both clicks open a request through the hook and nothing reaches the card. The
// product valve's title comes from its label, its number from Init's fourth argument, and its kind
// is 4. The water valve's kind is 1.
TEST_F(ProcessFramesTest, IoControlModeOpensTheWindowAndSendsNothing) {
  WriteVarFil("ZovMicro", "Pask", "True");
  std::vector<MicroIoControlRequest> opened;
  MicroFrameHooks().OpenIoControl = [&](const MicroIoControlRequest& r) { opened.push_back(r); };
  TMicroPumpCardOut frame;
  frame.Init(true, true, 6, 4, true);
  frame.StaticText1->setText("W4");
  frame.ValveClick(Qt::LeftButton);
  TMicroVann water;
  water.Init();
  water.ValveClick(Qt::LeftButton);
  EXPECT_TRUE(Sim().Requests().empty());
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].title, "W4");
  EXPECT_EQ(opened[0].outputText, "OutPut :6");
  EXPECT_EQ(opened[0].number, 4);
  EXPECT_EQ(opened[0].kind, 4);
  EXPECT_EQ(opened[0].onPicture, "MicroshuttlevalveWasher11");
  EXPECT_EQ(opened[1].title, "Water valve");
  EXPECT_EQ(opened[1].outputText, "OutPut :7");
  EXPECT_EQ(opened[1].kind, 1);
  EXPECT_EQ(frame.Valve->Tag, 0);
}

// State 3 paints the name red with no frame; state 2 gives it back the button colour and shows the
// valve2 picture.
TEST_F(ProcessFramesTest, ProductValveNameColoursByState) {
  TMicroPumpCardOut frame;
  frame.Init(true, false, 6, 3, true);
  frame.SettFarge(3);
  EXPECT_EQ(frame.StaticText1->palette().color(QPalette::Window), QColor(Qt::red));
  EXPECT_EQ(frame.StaticText1->frameShape(), QFrame::NoFrame);
  frame.SettFarge(2);
  EXPECT_EQ(frame.StaticText1->palette().color(QPalette::Window), frame.StaticText1->palette().color(QPalette::Button));
  EXPECT_EQ(PictureOf(frame.Valve), "Microshuttlevalve2");
}

// No bitmap was saved for water-valve state 9, so the picture from Init stays.
TEST_F(ProcessFramesTest, MissingBitmapKeepsThePicture) {
  TMicroVann water;
  water.Init();
  water.SettFarge(9);
  EXPECT_EQ(PictureOf(water.Valve), "MicroWaterValve0");
}

// The nine-argument state call sets the speed text, the lifetime text and its tooltip, and the
// pipe picture. The timer runs only in the call whose last two flags are true and false. It starts
// at 50 ms; after one tick it moves the roller to its second picture and runs at 100 ms.
TEST_F(ProcessFramesTest, PumpSpeedAndLifetime) {
  const std::pair<int, QString> rows[] = {{255, "50"}, {40, "8"}, {0, "0"}};
  TMicroPump pump;
  pump.Init();
  for (const auto& [speed, shown] : rows) {
    pump.SettFarge(2, speed, 1, 2, 3, 0, 1, 7300, false, true);
    EXPECT_EQ(pump.VOut->text(), shown);
  }
  EXPECT_EQ(pump.LifeTimeText->text(), "2");
  EXPECT_EQ(pump.LifeTimeText->toolTip(), "7300");
  EXPECT_EQ(pump.LifeTimeText->palette().color(QPalette::Window), QColor(Qt::red));
  EXPECT_EQ(PictureOf(pump.PipePicture), "micro_slc_pipe2");
  EXPECT_FALSE(pump.Timer1->isActive());
  pump.SettFarge(2, 0, 0, 0, 0, 0, 1, 0, true, false);
  EXPECT_TRUE(pump.Timer1->isActive());
  EXPECT_EQ(pump.Timer1->interval(), 50);
  pump.Timer1Timer();
  EXPECT_EQ(PictureOf(pump.Roller), "micro_slc_roller1");
  EXPECT_EQ(pump.Timer1->interval(), 100);
}

// Starting the pump sends, in this order, water valve 7 on, inverter 10 on, the speed command, and
// pump output 9 on. Stopping it sends the same codes and clears the tag, the speed text and the
// timer.
TEST_F(ProcessFramesTest, PumpStartSendsWaterInverterAndSpeedInOrder) {
  TMicroPump pump;
  pump.setObjectName("Pump");
  pump.Init();
  pump.Image1MouseDown(Qt::LeftButton);
  EXPECT_EQ(Codes(), (std::vector<int>{95, 95, 98, 95}));
  EXPECT_EQ(OutputCommands(), (QStringList{"0007ffff", "000affff", "0009ffff"}));
  const auto speed = card_.RequestsOf(98);
  ASSERT_EQ(speed.size(), 1u);
  // Command 1 with the water speed 200 as its output byte; the 16-bit value at the end is 0.
  EXPECT_EQ(static_cast<std::uint8_t>(speed[0][0]), 1);
  EXPECT_EQ(static_cast<std::uint8_t>(speed[0][1]), 200);
  EXPECT_EQ(speed[0].right(2), QByteArray(2, '\0'));
  EXPECT_EQ(pump.VOut->text(), "40");
  EXPECT_EQ(pump.VOut->toolTip(), "VOut result:True");
  EXPECT_EQ(PictureOf(pump.Pump), "microslcpumpe1");
  EXPECT_EQ(pump.Pump->Tag, 1);
  EXPECT_TRUE(pump.Timer1->isActive());

  Sim().ClearRequests();
  pump.Image1MouseDown(Qt::LeftButton);
  EXPECT_EQ(Codes(), (std::vector<int>{95, 95, 98, 95}));
  EXPECT_EQ(pump.Pump->Tag, 0);
  EXPECT_EQ(pump.VOut->text(), "0");
  EXPECT_EQ(PictureOf(pump.Pump), "microslcpumpe0");
  EXPECT_FALSE(pump.Timer1->isActive());
}

// The stub echoes the first two data bytes for every output except 10, which gets no answer. The
// failed step prevents the speed command, and the message box lists the outputs 7, 10 and 9.
TEST_F(ProcessFramesTest, PumpStartStopsAtAFailedStep) {
  zov::test::ShortByteTimeOut shortWait;
  TMicroPump pump;
  pump.Init();
  // The water valve goes through; the inverter's command (output 10) finds the card silent.
  Sim().OnCommand(95, [](const zov::test::SimRequest& r) {
    if (static_cast<std::uint8_t>(r.data[1]) == 10) return zov::test::SimReply::Silent();
    QByteArray echo = r.data.left(2);
    echo.append(QByteArray(zov::test::SimMicroCard::AnswerLength(95) - 2, '\0'));
    return zov::test::SimReply::With(echo);
  });
  pump.Image1MouseDown(Qt::LeftButton);
  EXPECT_EQ(card_.RequestsOf(98).size(), 0u);
  EXPECT_EQ(pump.Pump->Tag, 0);
  EXPECT_EQ(pump.VOut->toolTip(), "VOut result:False");
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text, "I/O Errors ! \rMCUCh:33\rOutPuts:7, 10, 9");
}

struct StepRow {
  int step;
  QString text, hint;
};

TEST_F(ProcessFramesTest, MachineStepTexts) {
  const StepRow rows[] = {{0, "??", "Unknow step value"}, {1, "PW", "Prewash"}, {16, "RE", "ResetEnd"},
                          {20, "NP", "New Program Transfer"}};
  TMicroMaskin machine;
  machine.Init1(true, false, 1);
  for (const auto& row : rows) {
    machine.SettStepFarge(row.step);
    EXPECT_EQ(machine.StaticText2->text(), row.text) << row.step;
    EXPECT_EQ(machine.StaticText2->toolTip(), row.hint) << row.step;
  }
  EXPECT_EQ(PictureOf(machine.Status), "micromachineStatus16");
}

// Recipe 21, set as current, names the hint rather than recipe 30 from the program table. Recipe
// values are shown divided by ten, so 125 gives 12.5 and 30 gives 3.0. Only columns 0 and 3 have a
// width, so only they appear. Recipe 101 has no name and no values, which leaves the name line and
// the product lines empty.
TEST_F(ProcessFramesTest, MachineHintNamesTheCurrentRecipe) {
  WriteVarFil("ZovMicro", "LastMProgram2", "5");
  SetMicroCurrentRecipe(2, 21);
  SetMicroValue("ProgramRecipe", 30, 2, 5);  // the program table names another recipe
  SetMicroText("RecipeName", "Towels", 21);
  SetMicroText("RecipeName", "Wrong", 30);
  SetMicroValue("MachineKilo", 55, 2);
  SetMicroText("ProductName", "Soap", 1);
  SetMicroText("ProductName", "Bleach", 2);
  // Columns 0 and 3 shown.
  SetMicroValue("DosingColWidth", 40, 2);
  SetMicroValue("DosingColWidth", 40, 5);
  SetMicroValue("DosingColProdNo", 1, 0);
  SetMicroValue("DosingColProdNo", 2, 3);
  SetMicroValue("DosingColGroup", 1, 0);
  SetMicroValue("DosingColGroup", 130, 3);
  SetMicroValue("RecipeValue", 125, 21, 0);
  SetMicroValue("RecipeValue", 30, 21, 3);
  SetMicroValue("ColumnResult", 201, 2, 3);
  TMicroMaskin machine;
  machine.Init1(true, false, 2);
  machine.SettDosingHint();
  const QString expected = "Machine :2\rMachine program 5 / 21\rTowels\rKilo=55\r\r(1) Soap = 12.5\r(2) Bleach = 3.0 (300%)\r";
  EXPECT_EQ(machine.Machine->toolTip(), expected);
  EXPECT_EQ(machine.Status->toolTip(), expected);

  SetMicroCurrentRecipe(2, 101);
  machine.SettDosingHint();
  EXPECT_EQ(machine.Machine->toolTip(), "Machine :2\rMachine program 5 / 101\r\rKilo=55\r\r");
}

// Both hooks report a change. Machine setup marks nothing until UpDateMCUData is on; then it marks
// pages 1 and 48. A name edit adds page 2 and relabels the valve.
TEST_F(ProcessFramesTest, EditsReportedByTheSetUpWindowsMarkTheirPages) {
  TFlashUpdate window;
  MicroUpdateEnabled = true;
  MicroFrameHooks().MachineSetup = [](int) { return MicroMachineSetupResult{true, true}; };
  MicroFrameHooks().EditName = [](int, bool, const QString&) { return MicroNameEditResult{true, "New"}; };
  TMicroMaskin machine;
  machine.Init1(true, false, 1);
  machine.MachineClick();
  EXPECT_TRUE(window.Pages().isEmpty());  // "UpDateMCUData" off
  WriteVarFil("ZovMicro", "UpDateMCUData", "True");
  machine.MachineClick();
  EXPECT_EQ(window.Pages(), (QList<int>{1, 48}));
  TMicroPumpCardOut valve;
  valve.Init(true, false, 6, 3, true);
  valve.StaticText1Click();
  EXPECT_EQ(valve.StaticText1->text(), "New");
  EXPECT_EQ(window.Pages(), (QList<int>{1, 2, 48}));
}

// An inactive product stays hidden and has no picture, even when clicked. An active one shows its
// state-2 picture after a click, and its number opens the product setup with index 3 and marks
// pages 2 and 45.
TEST_F(ProcessFramesTest, ProductFrameShowsStateTwoAndOpensItsSetUp) {
  TFlashUpdate window;
  MicroUpdateEnabled = true;
  WriteVarFil("ZovMicro", "UpDateMCUData", "True");
  std::vector<int> opened;
  MicroFrameHooks().ProductSetup = [&](int index) {
    opened.push_back(index);
    return MicroProductSetupResult{true, true};
  };
  TMicroProdukt inactive;
  inactive.Init(false, "4", 4);
  inactive.PictureClick();
  EXPECT_FALSE(inactive.Product->isVisibleTo(&inactive));
  EXPECT_TRUE(PictureOf(inactive.Product).isEmpty());
  TMicroProdukt product;
  product.Init(true, "3", 3);
  EXPECT_EQ(product.Number->toolTip(), "Product:3");
  product.PictureClick();
  EXPECT_EQ(PictureOf(product.Product), "microproduct2");
  product.NumberClick();
  EXPECT_EQ(opened, std::vector<int>{3});
  EXPECT_EQ(window.Pages(), (QList<int>{2, 45}));
}

// A click hides the sign unless its Tag is 4.
TEST_F(ProcessFramesTest, ErrorSignHidesOnClickUnlessTaggedFour) {
  const std::pair<int, bool> rows[] = {{0, false}, {4, true}};
  for (const auto& [tag, staysShown] : rows) {
    QWidget box;
    auto* sign = new TMicroError(&box);
    sign->Init("micro_cnt0");
    sign->Tag = tag;
    box.show();
    sign->SignClick();
    EXPECT_EQ(sign->isVisible(), staysShown) << tag;
  }
}

// A HelpContext of -1 makes the valve ignore clicks. A valve initialised as absent shows the
// valve00 picture and sends nothing.
TEST_F(ProcessFramesTest, ValveWithHelpContextMinusOneIgnoresClicks) {
  TMicroPumpCardOut frame;
  frame.Init(true, false, 6, 3, true);
  frame.Valve->HelpContext = -1;
  frame.ValveClick(Qt::LeftButton);
  EXPECT_TRUE(Sim().Requests().empty());
  TMicroPumpCardOut absent;
  absent.Init(false, false, 6, 3, true);
  EXPECT_EQ(PictureOf(absent.Valve), "Microshuttlevalve00");
  absent.ValveClick(Qt::LeftButton);
  EXPECT_TRUE(Sim().Requests().empty());
}

// With the speed text visible, the request names inverter 10 and pump 9, tags output 9, has kind 3
// and includes speed controls. With the speed text hidden, it names only output 9 and leaves the
// speed controls out.
TEST_F(ProcessFramesTest, PumpInIoControlModeNamesBothOutputs) {
  WriteVarFil("ZovMicro", "Pask", "True");
  std::vector<MicroIoControlRequest> opened;
  MicroFrameHooks().OpenIoControl = [&](const MicroIoControlRequest& r) { opened.push_back(r); };
  TMicroPump pump;
  pump.Init();
  pump.Image1MouseDown(Qt::LeftButton);
  pump.VOut->hide();
  pump.Image1MouseDown(Qt::LeftButton);
  EXPECT_TRUE(Sim().Requests().empty());
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].outputText, "OutPut :10 and 9");
  EXPECT_EQ(opened[0].outputTag, 9);
  EXPECT_EQ(opened[0].kind, 3);
  EXPECT_TRUE(opened[0].speedControls);
  EXPECT_EQ(opened[1].outputText, "OutPut :9");
  EXPECT_FALSE(opened[1].speedControls);
}

}  // namespace
