/*
 * Tests the setup of one multivoltage card (MVC): how each request becomes nine command bytes, how
 * command 96 goes out with the machine number first, how calibration points are worked out and
 * stored, and how updates retry, save the project and report problems. The fixture builds a
 * TMultivoltageSetup whose notice callback records every notice in notices_ and returns answer_.
 * It works on machine 2 of 4 over a cleared flash image. Results are read back in three ways: from
 * the frames the simulated card received, from values in the flash image, and from settings-file
 * keys.
 */
#include "micro/multivoltage_setup.h"

#include <gtest/gtest.h>

#include <QFile>

#include <vector>

#include "core/ini_access.h"
#include "micro/flash_image.h"
#include "micro/project_files.h"
#include "tests/mcu/mcu4_fixture.h"
#include "tests/support/byte_time_out.h"
#include "tests/support/qt_print.h"

namespace {

using zov::test::Bytes;
using zov::test::SimFault;
using zov::test::SimFaultKind;

// One recorded call of the setup's notice callback; the defaulted equality lets whole vectors of
// notices be compared in one EXPECT_EQ.
struct SetupNotice {
  bool question;
  QString text;
  int colour;
  bool operator==(const SetupNotice&) const = default;
};

// The base fixture supplies the simulated card card_ and the message-box recorder boxes_ used by
// the tests below.
class MultivoltageSetupTest : public zov::test::MicroLineTest {
 protected:
  // The flash image is cleared so every stored value starts at zero. MachineCount 4 sets the upper
  // bound that GoTo checks, and machine 2 is the machine that every stored value and frame in
  // these tests refers to.
  MultivoltageSetupTest() {
    MicroFlashImage.Clear();
    SetMicroValue("MachineCount", 4);
    setup_.machine = 2;
  }
  // Clearing again on teardown keeps one test's stored values out of the next.
  ~MultivoltageSetupTest() override { MicroFlashImage.Clear(); }

  // Bytes 2..10 of every command 96 that went out, machine first.
  std::vector<QByteArray> MvcFrames() const { return card_.RequestsOf(96); }
  // Copies the whole flash image, kImageSize bytes, so a test can compare it byte for byte before
  // and after an update.
  static QByteArray Image() {
    QByteArray out(TFlash::kImageSize, '\0');
    MicroFlashImage.ReadRange(0, std::span(reinterpret_cast<std::uint8_t*>(out.data()), out.size()));
    return out;
  }
  // True once the micro project file exists; tests use it to tell whether an update got as far as
  // saving.
  bool ProjectSaved() const { return QFile::exists(MicroProjectFilePath()); }

  // Every notice in the order it was raised.
  std::vector<SetupNotice> notices_;
  // The reply given to every question notice; tests set it to false to refuse.
  bool answer_ = true;
  // setup_ is declared after notices_ and answer_, so both exist before the callback can run.
  TMultivoltageSetup setup_{[this](bool question, const QString& text, int colour) {
    notices_.push_back({question, text, colour});
    return answer_;
  }};
};

// Each row pairs a request with its nine bytes. For counter commands the first byte is 10 plus the
// counter: mode on counter 3 gives 13 followed by the mode, and a reset of counter 4 gives 14
// followed by 5. Calibration points are split into high and low bytes: 263 = 1*256+7 and 966 =
// 3*256+198. With analogue off, the flag and the points are all 0. In the limits row, a maxKilo of
// 300 does not fit a byte and is sent as 255.
TEST(MvcCommandTable, EveryPurposeGivesItsBytes) {
  struct Row {
    const char* name;
    MvcRequest request;
    MvcBytes bytes;
  };
  MvcRequest settings{.purpose = MvcPurpose::SendSettings};
  settings.settings = {16, 3, 4, 5, 6, 7, 8};
  MvcRequest limits{.purpose = MvcPurpose::SendLimits, .maxProgram = 40, .minKilo = 12, .maxKilo = 300};
  MvcRequest terminal{.purpose = MvcPurpose::SendTerminalSetup, .terminal1 = 0xA5, .terminal2 = 3};
  MvcRequest calibration{.purpose = MvcPurpose::SendCalibration, .analogueActive = true, .points10 = 263,
                         .points100 = 966};
  MvcRequest calibrationOff = calibration;
  calibrationOff.analogueActive = false;
  MvcRequest mode{.purpose = MvcPurpose::CounterMode, .counter = 3, .mode = 2};
  MvcRequest reset{.purpose = MvcPurpose::CounterReset, .counter = 4};
  MvcRequest hold{.purpose = MvcPurpose::OutputForcing, .output = MvcOutput::Hold, .on = true};
  MvcRequest out2{.purpose = MvcPurpose::OutputForcing, .output = MvcOutput::Output2, .on = false};
  const std::vector<Row> rows = {
      {"read status", {.purpose = MvcPurpose::ReadStatus}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"settings", settings, {16, 16, 3, 4, 5, 6, 7, 8, 0}},
      {"limits, kilo above a byte", limits, {17, 0, 0, 0, 40, 0, 12, 0, 255}},
      {"terminal", terminal, {19, 0xA5, 3, 0, 0, 0, 0, 0, 0}},
      {"calibration", calibration, {16, 254, 1, 7, 3, 198, 0, 0, 0}},
      {"calibration, analogue off", calibrationOff, {16, 254, 0, 0, 0, 0, 0, 0, 0}},
      {"counter mode", mode, {13, 2, 0, 0, 0, 0, 0, 0, 0}},
      {"counter reset", reset, {14, 5, 0, 0, 0, 0, 0, 0, 0}},
      {"hold on", hold, {9, 1, 0, 0, 0, 0, 0, 0, 0}},
      {"output 2 off", out2, {2, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  // The row name is streamed so a failure names the row that broke.
  for (const Row& row : rows) EXPECT_EQ(MvcCommandBytes(row.request), row.bytes) << row.name;
}

// Machine byte 7 leads the frame, and the reset of counter 2 follows as 12 (10 + 2) and 5.
TEST_F(MultivoltageSetupTest, CommandGoesOnTheLineWithTheMachineFirst) {
  MvcRequest reset{.purpose = MvcPurpose::CounterReset, .counter = 2};
  ASSERT_TRUE(SendMvcCommand(QStringLiteral("T"), 33, 7, reset, {}));
  ASSERT_EQ(MvcFrames().size(), 1u);
  EXPECT_EQ(MvcFrames()[0], Bytes({7, 12, 5, 0, 0, 0, 0, 0, 0, 0}));
}

// The factor is (100 - 1) / (966 - 193) = 99/773, about 0.1281. Ten units then lie at 193 +
// 9/0.1281, about 263.27, stored as 263; one hundred units equal the high raw value 966.
TEST_F(MultivoltageSetupTest, CalibrationOfFourToTwentyMilliampsStoresTheTwoPoints) {
  // Unit 1..100 over raw 193..966: 10 units lie at 263.27, 100 units at 966.
  setup_.fields.unitLow = QStringLiteral("1");
  setup_.fields.unitHigh = QStringLiteral("100");
  setup_.fields.rawLow = QStringLiteral("193");
  setup_.fields.rawHigh = QStringLiteral("966");
  ASSERT_TRUE(setup_.CalibrationPoints(10));
  ASSERT_TRUE(setup_.CalibrationPoints(100));
  // The four point tables each hold one byte per machine starting at machine 1, so machine 2 reads
  // the byte at +1.
  const int m = 2;
  // 263 = 1*256 + 7 gives the stored bytes 1 and 7; below it, 966 = 3*256 + 198 gives 3 and 198.
  EXPECT_EQ(ReadMicroNumber(48 * 512 + 350 + (m - 1), 1), 1u);
  EXPECT_EQ(ReadMicroNumber(48 * 512 + 375 + (m - 1), 1), 7u);
  EXPECT_EQ(ReadMicroNumber(48 * 512 + 400 + (m - 1), 1), 3u);
  EXPECT_EQ(ReadMicroNumber(48 * 512 + 425 + (m - 1), 1), 198u);
  EXPECT_EQ(setup_.lowText, QStringLiteral("Low :263"));
  EXPECT_EQ(setup_.highText, QStringLiteral("High :966"));
  EXPECT_EQ(setup_.calibrationLog,
            QStringList({"factor :0.1281", "Weight between LU and HU. Points :263.3", "factor :0.1281",
                         "Weight equal HU. Points :966"}));
  EXPECT_EQ(setup_.AnalogueInfo(), QStringLiteral("Analogue info. Low value :Low :263. Kg10ByteHigh :1. Kg10ByteLow :7. "
                                                  "High value :High :966. Kg100ByteHigh :3. Kg100ByteLow :198"));
}

// Each row works on its own: the four fields are set again for every row before its points are
// computed.
TEST_F(MultivoltageSetupTest, CalibrationPointsRoundHalvesToEvenAndKeepSixteenBits) {
  struct Row {
    const char* rawHigh;
    int target;
    int stored;
  };
  // Units 0..100: over raw 0..50 a unit is half a point, so odd targets land on halves.
  for (const Row& r : {Row{"50", 25, 12},  // 12.5
                       Row{"50", 35, 18},  // 17.5
                       Row{"50", 10, 5},
                       Row{"200", 40000, 80000 & 0xFFFF}}) {
    // With 100 units over 50 raw points the factor is 2, so target 25 gives 12.5 and rounds to 12,
    // and target 35 gives 17.5 and rounds to 18, both to the even neighbour. In the last row,
    // 40000 units over a factor of 0.5 give 80000, and only its low 16 bits are kept.
    setup_.fields.unitLow = QStringLiteral("0");
    setup_.fields.unitHigh = QStringLiteral("100");
    setup_.fields.rawLow = QStringLiteral("0");
    setup_.fields.rawHigh = QString::fromLatin1(r.rawHigh);
    ASSERT_TRUE(setup_.CalibrationPoints(r.target));
    // Only target 10 is read back from the Raw10 pair; every other target is read from the Raw100
    // pair, rebuilt as high*256 + low.
    const bool ten = r.target == 10;
    const auto high = MicroValue(ten ? "Raw10High" : "Raw100High", 2);
    const auto low = MicroValue(ten ? "Raw10Low" : "Raw100Low", 2);
    EXPECT_EQ(static_cast<int>(high * 256 + low), r.stored) << r.target;
  }
}

TEST_F(MultivoltageSetupTest, EdgeCases) {
  // No step checked with type 2: the notice, and 0 stored.
  setup_.fields.typeCode = 2;
  setup_.fields.steps = {};
  SetMicroValue("DesDelay", 9, 2);
  setup_.UpdateMvc();
  EXPECT_EQ(notices_, std::vector<SetupNotice>({{false, "Caution! No groups are selected for Machine :2", 255}}));
  EXPECT_EQ(MicroValue("DesDelay", 2), 0u);

  // A bleach delay other than 255 with type 2 unchecks the bleach step at load.
  SetMicroValue("SignalType", 2, 2);
  SetMicroValue("BleachDelay", 12, 2);
  SetMicroValue("DesDelay", 0x0F, 2);
  setup_.LoadMachine();
  EXPECT_FALSE(setup_.BleachStepEnabled());
  EXPECT_EQ(setup_.fields.steps, (std::array<bool, 4>{true, true, false, true}));
  // Passing the bleach delay field to DisableDelay turns the bleach step back on.
  setup_.DisableDelay(setup_.fields.bleachDelay);
  EXPECT_TRUE(setup_.BleachStepEnabled());

  // Raw values 219 and 1000 pass; 500 and 540 do not.
  setup_.fields.unitLow = QStringLiteral("1");
  setup_.fields.unitHigh = QStringLiteral("100");
  setup_.fields.rawLow = QStringLiteral("219");
  setup_.fields.rawHigh = QStringLiteral("1000");
  notices_.clear();
  EXPECT_TRUE(setup_.CalibrationPoints(10));
  setup_.fields.rawLow = QStringLiteral("500");
  setup_.fields.rawHigh = QStringLiteral("540");
  EXPECT_FALSE(setup_.CalibrationPoints(10));
  EXPECT_EQ(notices_, std::vector<SetupNotice>({{false,
                                            "Warning! Unlegal values used. Unit low:1. Unit high:100. Analog low:500. "
                                            "Analog high:540",
                                            255}}));

  // Fields that are no numbers: units read their minimum (1, 5), raw values 219 and 953.
  setup_.fields.unitLow = QStringLiteral("x");
  setup_.fields.unitHigh = QStringLiteral("100");
  setup_.fields.rawLow = QStringLiteral("");
  setup_.fields.rawHigh = QStringLiteral("?");
  setup_.calibrationLog.clear();
  ASSERT_TRUE(setup_.CalibrationPoints(100));
  EXPECT_EQ(setup_.calibrationLog.first(), QStringLiteral("factor :0.1349"));  // 99 / 734
  EXPECT_EQ(setup_.highText, QStringLiteral("High :953"));

  // A counter name of 11 characters.
  setup_.CounterNameEdited(1, QStringLiteral("ElevenChars"));
  EXPECT_EQ(setup_.caption, QStringLiteral("11 Char. Max Char=10"));
  EXPECT_TRUE(setup_.saveNamesVisible);
  setup_.CounterNameEdited(1, QStringLiteral("TenCharsXX"));
  EXPECT_EQ(setup_.caption, QStringLiteral("MVB No :2"));

  // Leaving with "Update MVC" disabled asks nothing; with it enabled the answer counts.
  boxes_.SetAnswer(zov::IdNo);
  setup_.updateMvcEnabled = false;
  EXPECT_TRUE(setup_.GoTo(3));
  EXPECT_TRUE(boxes_.Boxes().empty());
  setup_.updateMvcEnabled = true;
  EXPECT_FALSE(setup_.GoTo(4));
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].caption, QStringLiteral("User handling"));
  EXPECT_EQ(setup_.machine, 3);
  EXPECT_TRUE(setup_.updateMvcEnabled);
  EXPECT_FALSE(setup_.GoTo(5));  // past the machine count
  EXPECT_FALSE(setup_.GoTo(0));
}

// The card drops the first two echoes, so the settings frame goes out three times before the
// limits frame. After machine 2 and code 16, the settings frame carries the type 16, the delays
// 30, 40 and 255, the signal count 3, then 5, then the hold type 7. The limits frame carries 20, 8
// and 90 at the same places as in the table test. A full update ends with progress 5, the values
// stored, the project saved and both pending flags cleared.
TEST_F(MultivoltageSetupTest, UpdateRetriesUntilTheTypeIsEchoedThenSendsTheLimits) {
  WriteVarFil("ZovMicro", "UpDateMCUData", "true");
  setup_.fields.typeCode = 16;
  setup_.fields.bleachDelay = 30;
  setup_.fields.desDelay = 40;
  setup_.fields.starchDelay = 255;
  setup_.fields.signalCount = 3;
  setup_.fields.inverseSignal = true;
  setup_.fields.analogueActive = true;
  setup_.fields.holdType = 7;
  setup_.SetMaxProgram(20);
  setup_.SetMinKilo(8);
  setup_.SetMaxKilo(90);
  card_.DropMvcEchoes(2);
  const std::int64_t before = zov::TickMs();

  setup_.UpdateMvc();

  const QByteArray settings = Bytes({2, 16, 16, 30, 40, 255, 3, 5, 7, 0});
  EXPECT_EQ(MvcFrames(), std::vector<QByteArray>({settings, settings, settings, Bytes({2, 17, 0, 0, 0, 20, 0, 8, 0, 90})}));
  EXPECT_GE(zov::TickMs() - before, 4000);  // two rests of 2 s between the settings tries
  EXPECT_TRUE(notices_.empty());
  EXPECT_TRUE(ProjectSaved());
  EXPECT_EQ(MicroValue("SignalType", 2), 16u);
  EXPECT_EQ(MicroValue("MaxKilo", 2), 90u);
  EXPECT_FALSE(setup_.updateMvcEnabled);
  EXPECT_FALSE(setup_.limitsChanged);
  EXPECT_EQ(setup_.progress, 5);
}

// Command 96 always times out, and the short byte timeout keeps the retries quick. After the
// refusals, the only byte that changes in the flash image is the DesDelay of machine 2 at offset 0
// + (2 - 1). Nothing is saved, progress returns to 0, and the update stays enabled so it can be
// retried.
TEST_F(MultivoltageSetupTest, FiveRefusalsKeepOnlyTheDesDelay) {
  zov::test::ShortByteTimeOut shortWait;
  WriteVarFil("ZovMicro", "UpDateMCUData", "true");
  setup_.fields.typeCode = 8;
  setup_.fields.desDelay = 77;
  setup_.fields.bleachDelay = 5;
  setup_.updateMvcEnabled = true;
  card_.FailCode(96, SimFault{SimFaultKind::Silence});
  const QByteArray imageBefore = Image();

  setup_.UpdateMvc();

  EXPECT_EQ(notices_, std::vector<SetupNotice>({{false, "Warning ! Mashine type 8 was not acepted by MVC :2. Please retry", 255}}));
  QByteArray expected = imageBefore;
  expected[48 * 512 + 0 + 1] = 77;
  EXPECT_EQ(Image(), expected);
  EXPECT_FALSE(ProjectSaved());
  EXPECT_EQ(setup_.progress, 0);
  EXPECT_TRUE(setup_.updateMvcEnabled);
}

// With card updates off, the update, terminal and calibrate calls send no frames, but the values
// they store are kept. A counter mode change is still sent: counter 2 gives 12, followed by mode
// 1.
TEST_F(MultivoltageSetupTest, WithoutCardUpdatesOnlyCounterModesAreSent) {
  WriteVarFil("ZovMicro", "UpDateMCUData", "false");
  setup_.fields.typeCode = 4;
  setup_.UpdateMvc();
  setup_.fields.favourites[0] = QStringLiteral("12");
  setup_.UpdateTerminal();
  setup_.fields.analogueActive = true;
  setup_.Calibrate();
  EXPECT_TRUE(MvcFrames().empty());
  setup_.CounterModeChanged(2, 1);
  EXPECT_EQ(MvcFrames(), std::vector<QByteArray>({Bytes({2, 12, 1, 0, 0, 0, 0, 0, 0, 0})}));
  EXPECT_EQ(MicroValue("Counter12Setup", 2), 0x10u);
  EXPECT_EQ(MicroValue("Favourite", 2, 0), 12u);
  EXPECT_TRUE(ProjectSaved());
}

// Clicking row 3 twice still leaves it marked, so the changed rows are 0 and 3, which is 0b1001.
// The favourites "x", "-4" and "" store 0, and "300" is limited to 255. The display flags pack
// into the frame's two bytes: entries 0, 6 and 7 give 0xC1, and entries 8 and 10 give bits 0 and 2
// of the second byte, 0x05.
TEST_F(MultivoltageSetupTest, TerminalUpdateStoresFavouritesAndMarksChangedRows) {
  WriteVarFil("ZovMicro", "UpDateMCUData", "true");
  setup_.LoadMachine();
  setup_.FavouriteClicked(0);
  setup_.FavouriteClicked(3);
  setup_.FavouriteClicked(3);
  setup_.fields.favourites = {"5", "x", "300", "-4", "7", "", "", "", "", "", "", "99"};
  setup_.fields.display = {true, false, false, false, false, false, true, true, true, false, true};
  setup_.UpdateTerminal();
  EXPECT_EQ(MicroValue("ChangedRows", 2), 0b1001u);
  EXPECT_TRUE(ReadVarFilBool("ZovMicro", "NewFavorittPrg2", false));
  const std::vector<int> favourites = {5, 0, 255, 0, 7, 0, 0, 0, 0, 0, 0, 99};
  for (int r = 0; r < 12; ++r) EXPECT_EQ(static_cast<int>(MicroValue("Favourite", 2, r)), favourites[r]) << r;
  EXPECT_EQ(MvcFrames(), std::vector<QByteArray>({Bytes({2, 19, 0xC1, 0x05, 0, 0, 0, 0, 0, 0})}));
  EXPECT_FALSE(setup_.updateTerminalEnabled);
}

TEST_F(MultivoltageSetupTest, CounterNamesAndFactorsGoToTheSettingsFile) {
  setup_.fields.counterModes = {1, 0, 2, 0};
  setup_.fields.counterNames = {"Water", "Unused", "Steam", ""};
  SetMicroEnergyFactor(2, 1, 0.0);
  SetMicroEnergyFactor(2, 3, 2.5);
  setup_.SaveCounterNames();
  EXPECT_EQ(ReadVarFil("MVC2", "Input1", ""), QStringLiteral("Water"));
  EXPECT_EQ(ReadVarFil("MVC2", "Cnt1", ""), QStringLiteral("1"));
  EXPECT_EQ(ReadVarFil("MVC2", "EnergyFactor1", ""), QStringLiteral("1.0000"));
  EXPECT_DOUBLE_EQ(MicroEnergyFactor(2, 1), 1.0);
  EXPECT_EQ(ReadVarFil("MVC2", "EnergyFactor3", ""), QStringLiteral("2.5000"));
  EXPECT_EQ(ReadVarFil("MVC2", "Input2", "none"), QStringLiteral("none"));
  EXPECT_TRUE(setup_.namesSaved);

  // A comma is accepted as the decimal point. The hint of counter 3 sits at index 2. A text that
  // is not a number is refused and leaves the factor at 1.25.
  EXPECT_EQ(setup_.EnergyFactorCaption(3), QStringLiteral("MVC:2 / Counter:3"));
  EXPECT_TRUE(setup_.EnergyFactorEntered(3, QStringLiteral("1,25")));
  EXPECT_DOUBLE_EQ(MicroEnergyFactor(2, 3), 1.25);
  EXPECT_EQ(setup_.counterHints[2], QStringLiteral("Counter Energy factor=1.2500"));
  EXPECT_FALSE(setup_.EnergyFactorEntered(3, QStringLiteral("x")));
  EXPECT_DOUBLE_EQ(MicroEnergyFactor(2, 3), 1.25);
}

// Answer bytes 6 and 7 sit at buffer indexes 3 and 4, and 0x02*256 + 0x9A = 666 is the value read.
TEST_F(MultivoltageSetupTest, AnalogueReadTakesTheValueAtSixAndSeven) {
  QByteArray status(zov::test::SimMicroCard::AnswerLength(96), '\0');
  status[6 - 3] = 0x02;
  status[7 - 3] = 0x9A;
  card_.AnswerMvc(0, status);
  ASSERT_TRUE(setup_.ReadAnalogue());
  EXPECT_EQ(setup_.readText, QStringLiteral("Card :2 A1 :666"));
  setup_.CopyReadToHigh();
  EXPECT_EQ(setup_.fields.rawHigh, QStringLiteral("666"));
  EXPECT_TRUE(setup_.calibrateEnabled);
}

// The low pair is stored as unit;raw. The high pair adds a date after its unit and raw value. The
// frame carries the same bytes as the calibration row of the table test. A raw low that is not a
// number then raises one notice and sends no second frame.
TEST_F(MultivoltageSetupTest, CalibrateSendsThePointsAndKeepsThePairs) {
  WriteVarFil("ZovMicro", "UpDateMCUData", "true");
  setup_.fields.analogueActive = true;
  setup_.fields.rawLow = QStringLiteral("193");
  setup_.fields.rawHigh = QStringLiteral("966");
  setup_.Calibrate();
  EXPECT_EQ(ReadVarFil("ZovMicro", "CalibrateLowValues12", ""), QStringLiteral("1;193"));
  EXPECT_EQ(ReadVarFil("ZovMicro", "CalibrateHighValues12", ""), QStringLiteral("100;966;31.01.2024"));
  EXPECT_EQ(MvcFrames(), std::vector<QByteArray>({Bytes({2, 16, 254, 1, 7, 3, 198, 0, 0, 0})}));
  EXPECT_TRUE(notices_.empty());

  setup_.fields.rawLow = QStringLiteral("abc");
  setup_.Calibrate();
  EXPECT_EQ(notices_.size(), 1u);
  EXPECT_EQ(MvcFrames().size(), 1u);
}

// A stored MaxKilo of 400 loads unchanged and stays stored as 400. Only its byte in the limits
// frame, the second frame, is limited to 255.
TEST_F(MultivoltageSetupTest, StoredMaximumAboveAByteIsShownAsStoredAndSentAsTheLargestByte) {
  WriteVarFil("ZovMicro", "UpDateMCUData", "true");
  SetMicroValue("SignalType", 4, 2);
  SetMicroValue("MaxKilo", 400, 2);
  setup_.LoadMachine();
  EXPECT_EQ(setup_.fields.maxKilo, 400);
  setup_.limitsChanged = true;
  setup_.UpdateMvc();
  ASSERT_EQ(MvcFrames().size(), 2u);
  EXPECT_EQ(static_cast<std::uint8_t>(MvcFrames()[1][9]), 255);
  EXPECT_EQ(MicroValue("MaxKilo", 2), 400u);
}

// Each type code turns its own set of controls on, and code 0 shows none of the checked ones.
TEST_F(MultivoltageSetupTest, VisibilityFollowsTheTypeCode) {
  const MvcVisibility none = MvcVisibilityFor(0), two = MvcVisibilityFor(2), eight = MvcVisibilityFor(8),
                      sixteen = MvcVisibilityFor(16), seventeen = MvcVisibilityFor(17);
  EXPECT_FALSE(none.kilos || none.updateButtons || none.signalCount);
  EXPECT_TRUE(two.stepList && two.bleachDelay && !two.counter4 && !two.desDelay);
  EXPECT_TRUE(eight.desDelay && eight.clockDelayCaption && !eight.counters12Enabled);
  EXPECT_TRUE(sixteen.starchDelay && sixteen.desDelay && !sixteen.clockDelayCaption);
  EXPECT_TRUE(seventeen.kilos && !seventeen.signalCount && !seventeen.bleachDelay);
}

// Before anything is sent, closing is allowed without a question. After a send, a refused question
// blocks the close and leaves the setup reading.
TEST_F(MultivoltageSetupTest, ClosingAfterASendAsks) {
  EXPECT_TRUE(setup_.MayClose());
  EXPECT_TRUE(notices_.empty());
  setup_.sent = true;
  answer_ = false;
  EXPECT_FALSE(setup_.MayClose());
  EXPECT_TRUE(setup_.reading);
  EXPECT_EQ(notices_, std::vector<SetupNotice>({{true, "Do you whant to exit this setup menu ?", 65280}}));
}

}  // namespace
