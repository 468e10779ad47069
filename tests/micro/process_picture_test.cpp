// The process picture after each status poll, drawn on real frames under the offscreen
// platform; every picture is a one-pixel bitmap of its own colour, so the test reads
// back which picture each part shows.
#include "micro/process_picture.h"

#include <gtest/gtest.h>

#include <QListWidget>

#include <memory>
#include <vector>

#include "core/directories.h"
#include "core/ini_access.h"
#include "micro/flash_image.h"
#include "micro/hygiene_stop.h"
#include "micro/input_frame.h"
#include "micro/message_intake.h"
#include "micro/micro_shared.h"
#include "micro/pressure_samples.h"
#include "micro/process_frames.h"
#include "micro/status_display.h"
#include "platform/clock.h"
#include "tests/micro/picture_colours.h"
#include "tests/micro/recording_screen.h"
#include "tests/support/qt_print.h"
#include "tests/support/temp_tree.h"

namespace {

// Builds every picture name the frames can ask for. The order matters, because SetUp colours each
// picture by its index in this list. Only the numbers listed exist as pictures, so a frame that
// asks for any other one gets no known colour.
QStringList PictureNames() {
  QStringList names;
  auto add = [&](const QString& prefix, std::initializer_list<int> numbers) {
    for (int n : numbers) names << prefix + QString::number(n);
  };
  add(QStringLiteral("Microshuttlevalve"), {0, 1, 2, 3});
  add(QStringLiteral("MicroshuttlevalveWasher"), {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 100, 101, 102, 105});
  add(QStringLiteral("MicroshuttleMachinePipe"), {0, 1, 2, 3});
  add(QStringLiteral("micro_slc_pipe"), {1, 2});
  add(QStringLiteral("MicroWaterValve"), {0, 1, 2, 3, 4});
  add(QStringLiteral("micro_junction"), {0, 1, 2, 3, 4});
  add(QStringLiteral("micro_cnt"), {0, 4});
  add(QStringLiteral("micro_air_valve"), {0, 1});
  add(QStringLiteral("micromachine"), {0, 1, 2, 3});
  return names;
}

// Builds real frames under root_. There are 14 product valves, 15 machine valves and 25 machines,
// of which only the first 12 are initialised as present and made visible. That matches the machine
// count of 12 set in both the flash image and the ini file, so machines 13 and up count as beyond
// the count.
class ProcessPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.UseStandardDirectories();
    zov::SetClock(&clock_);
    const QStringList names = PictureNames();
    // Each bitmap gets a different red channel, 10 plus its position, so PictureOf can turn a
    // label's pixmap back into the picture name.
    for (int i = 0; i < names.size(); ++i) {
      pictures_.Save(BmpDir + names[i] + ".bmp", names[i], QColor::fromRgb(10 + i, 20, 30));
    }
    MicroFlashImage.Clear();
    SetMicroValue("MachineCount", 12);
    SetMicroValue("AnalogPressure1", 1);
    WriteVarFil("ZovMicro", "WashExtractorsMicro", "12");
    // Product 3 is named Soap; the pressure sample of a dosing poll is labelled with this name.
    SetMicroText("ProductName", QStringLiteral("Soap"), 3);
    // Product valves take slots 1 to 14 and machine valves slots 1 to 15; slot 0 of each array is
    // left unset.
    for (int v = 1; v <= 14; ++v) {
      auto* valve = new TMicroPumpCardOut(&root_);
      valve->Init(true, false, v, v, false);
      picture_.Frames.ProductValves[static_cast<std::size_t>(v)] = valve;
    }
    for (int k = 1; k <= 15; ++k) {
      auto* valve = new TMicroPumpCardOut(&root_);
      valve->Init(true, true, k, k, true);
      picture_.Frames.MachineValves[static_cast<std::size_t>(k)] = valve;
    }
    for (int k = 1; k <= 25; ++k) {
      auto* machine = new TMicroMaskin(&root_);
      // Passes whether the machine lies within the count of 12 as the first argument, so the two
      // groups start differently.
      machine->Init1(k <= 12, false, k);
      machine->setVisible(k <= 12);
      picture_.Frames.Machines[static_cast<std::size_t>(k)] = machine;
    }
    picture_.Frames.Pump = new TMicroPump(&root_);
    picture_.Frames.WaterValve = new TMicroVann(&root_);
    picture_.Frames.Air = new TMicroAir(&root_);
    picture_.Frames.Counter = new TMicroTeller(&root_);
    picture_.Frames.Inputs = new TInputFrame(&root_);
    picture_.Frames.Pump->Init();
    picture_.Frames.WaterValve->Init();
    picture_.Frames.Air->Init();
    picture_.Frames.Counter->Init();
    // Counts each time the picture reports a pump run starting, so the dosing test can check that
    // a run starts exactly once.
    picture_.PumpRunStarted = [this] { ++runStarts_; };
    pressure_.SetPanel(&panel_);
  }
  void TearDown() override {
    // The fixture's ManualClock dies with the fixture, so the global clock pointer must be cleared
    // before the next test.
    zov::SetClock(nullptr);
    MicroFlashImage.Clear();
  }

  // Builds a valid status snapshot. Machine defaults to 2 and product to 0, and every value is
  // narrowed to a byte.
  static MicroStatusSnapshot Poll(int state, int machine = 2, int product = 0) {
    MicroStatusSnapshot s;
    s.StatusValid = 1;
    s.ProcessState = static_cast<std::uint8_t>(state);
    s.ActiveMachine = static_cast<std::uint8_t>(machine);
    s.ActiveProduct = static_cast<std::uint8_t>(product);
    return s;
  }
  QString PictureOf(const QLabel* label) const { return pictures_.Of(label); }
  QString MachineValve(int k) const {
    return PictureOf(picture_.Frames.MachineValves[static_cast<std::size_t>(k)]->Valve);
  }
  QString ProductValve(int v) const {
    return PictureOf(picture_.Frames.ProductValves[static_cast<std::size_t>(v)]->Valve);
  }
  QString Air() const { return PictureOf(picture_.Frames.Air->Junction); }

  // Member order is construction order: screen_ must exist before intake_, intake_ before safety_,
  // and screen_, safety_, state_ and pressure_ before picture_, which holds all four.
  zov::test::TempTree tree_;
  zov::ManualClock clock_{QDateTime(QDate(2026, 11, 12), QTime(9, 30))};
  zov::test::PictureColours pictures_;
  QWidget root_;
  zov::test::RecordingMicroScreen screen_;
  // The intake's message callback discards every message, because these tests only look at the
  // picture.
  TMicroMessageIntake intake_{screen_, [](bool, int, const QDateTime&, const QString&, const QString&, int, int) {}};
  TMicroSafety safety_{intake_};
  QLabel panel_;
  TMicroPressure pressure_;
  MicroStatusState state_;
  TMicroProcessPicture picture_{screen_, safety_, state_, &pressure_};
  int runStarts_ = 0;
};

// The first idle poll resets the picture to junction4, sets PumpMode to -1 and records
// PictureResetDone. A second idle poll leaves the hand-set junction1 alone. After a working poll
// (state 3), the next idle poll resets again and returns valve 5 to Washer0; valve 13 keeps its
// initial picture.
TEST_F(ProcessPictureTest, IdlePollsResetThePictureOnce) {
  picture_.ShowProcess(Poll(0));
  EXPECT_EQ(Air(), QStringLiteral("micro_junction4"));
  EXPECT_TRUE(state_.PictureResetDone);
  EXPECT_EQ(state_.PumpMode, -1);
  picture_.Frames.Air->SettFarge(1);
  picture_.ShowProcess(Poll(0));
  EXPECT_EQ(Air(), QStringLiteral("micro_junction1"));
  picture_.ShowProcess(Poll(3));
  picture_.ShowProcess(Poll(0));
  EXPECT_EQ(Air(), QStringLiteral("micro_junction4"));
  EXPECT_EQ(MachineValve(5), QStringLiteral("MicroshuttlevalveWasher0"));
  EXPECT_EQ(MachineValve(13), QStringLiteral("MicroshuttlevalveWasher0"));  // beyond the count: untouched
}

// Machine 13 is the active machine but lies beyond the count of 12. In state 1 it shows Washer9,
// visible machines show Washer2 and hidden machine 5 shows Washer102. State 8 gives 8, 1 and 101
// instead. Valve 14 is untouched in both cases.
TEST_F(ProcessPictureTest, MachineBeyondTheCountGetsTheWaterOrDosingValve) {
  picture_.Frames.Machines[5]->hide();
  struct Row {
    int state;
    const char* own;
    const char* shown;
    const char* hidden;
  };
  for (const Row row : {Row{1, "MicroshuttlevalveWasher9", "MicroshuttlevalveWasher2", "MicroshuttlevalveWasher102"},
                        Row{8, "MicroshuttlevalveWasher8", "MicroshuttlevalveWasher1", "MicroshuttlevalveWasher101"}}) {
    SCOPED_TRACE(row.state);
    picture_.ShowProcess(Poll(row.state, 13, 3));
    EXPECT_EQ(MachineValve(13), QString::fromLatin1(row.own));
    EXPECT_EQ(MachineValve(1), QString::fromLatin1(row.shown));
    EXPECT_EQ(MachineValve(12), QString::fromLatin1(row.shown));
    EXPECT_EQ(MachineValve(5), QString::fromLatin1(row.hidden));
    EXPECT_EQ(MachineValve(14), QStringLiteral("MicroshuttlevalveWasher0"));
  }
  // An in-range active machine in state 8 shows Washer3 on its own valve.
  picture_.ShowProcess(Poll(8, 4, 3));
  EXPECT_EQ(MachineValve(4), QStringLiteral("MicroshuttlevalveWasher3"));
}

// State 13 is the air flush. It sets PumpMode to -2, shows junction3 and opens the counter's air
// valve.
TEST_F(ProcessPictureTest, DosingAfterAnAirFlushStartsTheRunOnItsSecondPoll) {
  picture_.ShowProcess(Poll(13));
  EXPECT_EQ(state_.PumpMode, -2);
  EXPECT_EQ(Air(), QStringLiteral("micro_junction3"));
  EXPECT_EQ(PictureOf(picture_.Frames.Counter->AirValve), QStringLiteral("micro_air_valve1"));
  // The first dosing poll after the flush only moves PumpMode from -2 to -1 and starts no run. The
  // second sets PumpMode to 2 and starts the run. The third starts none, so a run is reported
  // once.
  picture_.ShowProcess(Poll(8, 2, 3));
  EXPECT_EQ(state_.PumpMode, -1);
  EXPECT_EQ(runStarts_, 0);
  picture_.ShowProcess(Poll(8, 2, 3));
  EXPECT_EQ(state_.PumpMode, 2);
  EXPECT_EQ(runStarts_, 1);
  picture_.ShowProcess(Poll(8, 2, 3));
  EXPECT_EQ(runStarts_, 1);
  // With active product 3, products 1 and 2 show valve picture 2, product 3 shows picture 3, and
  // products 4 and 14 show picture 1.
  EXPECT_EQ((QStringList{ProductValve(1), ProductValve(2), ProductValve(3), ProductValve(4), ProductValve(14)}),
            (QStringList{"Microshuttlevalve2", "Microshuttlevalve2", "Microshuttlevalve3", "Microshuttlevalve1",
                         "Microshuttlevalve1"}));
  EXPECT_EQ(PictureOf(picture_.Frames.Pump->PipePicture), QStringLiteral("micro_slc_pipe1"));
  EXPECT_EQ(PictureOf(picture_.Frames.Machines[2]->Machine), QStringLiteral("micromachine1"));
  // The samples of the air flush and the dosing, labelled by state and product.
  ASSERT_GE(pressure_.Samples().size(), 2);
  // Each sample ends with the label and the process state: AirFlush for state 13, then the product
  // name Soap for state 8.
  EXPECT_TRUE(pressure_.Samples()[0].endsWith(QStringLiteral(";AirFlush;13")));
  EXPECT_TRUE(pressure_.Samples()[1].endsWith(QStringLiteral(";Soap;8")));
}

// State 20 leaves the air junction and both kinds of valve as the earlier state 1 poll drew them.
// InputBits 0x0003 checks list items 0 and 1 and leaves item 2 unchecked.
TEST_F(ProcessPictureTest, StateTwentyRefreshesOnlyTheInputs) {
  picture_.ShowProcess(Poll(1));
  const QString air = Air(), valve = MachineValve(2), product = ProductValve(1);
  MicroStatusSnapshot s = Poll(20);
  s.InputBits = 0x0003;
  picture_.ShowProcess(s);
  EXPECT_EQ(Air(), air);
  EXPECT_EQ(MachineValve(2), valve);
  EXPECT_EQ(ProductValve(1), product);
  EXPECT_EQ(picture_.Frames.Inputs->Inn->item(0)->checkState(), Qt::Checked);
  EXPECT_EQ(picture_.Frames.Inputs->Inn->item(2)->checkState(), Qt::Unchecked);
  // While the input frame is hidden, a poll with no input bits leaves item 0 checked, so the
  // inputs are refreshed only when the frame is shown.
  picture_.Frames.Inputs->hide();
  s.InputBits = 0;
  picture_.ShowProcess(s);
  EXPECT_EQ(picture_.Frames.Inputs->Inn->item(0)->checkState(), Qt::Checked);
}

TEST_F(ProcessPictureTest, TheStatusPollEndsWithThePicture) {
  // The second picture shares the fixture's frame pointers, so Air() reads the widgets this
  // display draws on. It writes into the display's own state rather than state_.
  TMicroStatusDisplay display(intake_, safety_, screen_);
  TMicroProcessPicture picture(screen_, safety_, display.State(), &pressure_);
  picture.Frames = picture_.Frames;
  display.SetPicture(&picture);
  // The display is marked as built before the first status poll is shown.
  display.SetBuilt(true);
  display.ShowStatus(Poll(13));
  EXPECT_EQ(display.State().PumpMode, -2);
  EXPECT_EQ(Air(), QStringLiteral("micro_junction3"));
  // A machine out of range while working: the poll stops before the picture.
  display.ShowStatus(Poll(8, 13, 3));
  EXPECT_EQ(display.State().PumpMode, -2);
}

// Clicking the sign through MCUSettAvAlarm removes WaterInitError from the shown signs.
TEST_F(ProcessPictureTest, ClickingTheWaterSignHidesIt) {
  screen_.shownSigns.insert(QStringLiteral("WaterInitError"));
  picture_.MCUSettAvAlarm();
  EXPECT_TRUE(screen_.shownSigns.isEmpty());
}

// On a page other than the process page, an idle poll with LineStatus 0 does not enable the green
// button. With LineStatus 0x10, both buttons end up enabled, and the air junction keeps its
// initial junction0 because nothing is drawn.
TEST_F(ProcessPictureTest, OtherPages) {
  screen_.page = QStringLiteral("System setup");
  screen_.enabled.insert(QStringLiteral("Press red button"));
  picture_.ShowProcess(Poll(0));
  EXPECT_FALSE(screen_.enabled.contains(QStringLiteral("Press green button")));
  screen_.enabled.remove(QStringLiteral("Press red button"));
  MicroStatusSnapshot s = Poll(0);
  s.LineStatus = 0x10;
  picture_.ShowProcess(s);
  EXPECT_TRUE(screen_.enabled.contains(QStringLiteral("Press green button")));
  EXPECT_TRUE(screen_.enabled.contains(QStringLiteral("Press red button")));
  EXPECT_EQ(Air(), QStringLiteral("micro_junction0"));  // the picture is not drawn
}

}  // namespace
