// The tunnel view's bag positions without widgets: what the tunnel threads' operations do
// to the positions and to Graf4.Rec and Module1.Rec, byte for byte.
#include "tunnel/tunnel_view_model.h"

#include <QThread>

#include <memory>

#include "core/date_time_utils.h"
#include "tests/tunnel/tunnel_fixture.h"

namespace {

using zov::test::TunnelPlant;

// Adds the tables the move tests read back into Module1.Rec: program 7 is named "07:Whites" and
// customer 12 "Hotel", which appear as length-prefixed strings at record offsets 0 and 31.
class TunnelViewModelTest : public TunnelPlant {
 protected:
  void SetUp() override {
    TunnelPlant::SetUp();
    Data("CbwSetup.ini", "[Tunnel1]\r\n7=07:Whites;40;\r\n");
    Data("CustomerData.ini", "[Kunder]\r\n12=Hotel\r\n");
  }
  // Module 4 of tunnel 1 with the bag of the byte fixtures.
  void FillModule4(TTunnelViewModel& model) {
    // Tunnel 1, module 4: kilo 45.5, program 7, customer 12. The move test expects each of these
    // in the first 16 bytes of the target record.
    model.ShowBagData(kFrameTunnel, 1, 4, 45.5, 7, 12);
    // Column c's state sits at record offset 24 + 4·(c−1). Column 1 lands at 24 and column 3 at
    // 32, and column 2 stays 0 at 28.
    model.SetColumnState(1, 4, 1, 100);
    model.SetColumnState(1, 4, 3, 50);
    // Three samples on channel 2 (index 1) give last 64, average 62, count 3, minimum 60 and
    // maximum 64.
    for (double v : {60.0, 62.0, 64.0}) model.RecordModuleSample(true, 1, 4, 2, v, 0.0);
    BagPosition* p = model.Position(kFrameTunnel, 1, 4);
    // Set directly so the expected bytes at offsets 16 and 232 are exactly 0.5 and 0.01.
    p->loadingTime = 0.5;
    p->accumulatedTime = 0.01;
  }
};

// The counts passed to Plant lie outside what the model accepts. It keeps 8 tunnels, 21 tunnel
// modules and no loading modules, one outlet module remains, and tunnel 9 has no frame.
TEST_F(TunnelViewModelTest, FramesFollowTheTunnelCountsAndTheirLimits) {
  Plant(9, 30, -2);
  TTunnelViewModel model;
  EXPECT_EQ(model.TunnelCount(), 8);
  EXPECT_EQ(model.Frame(kFrameTunnel, 8)->Count(), 21);
  EXPECT_EQ(model.Frame(kFrameLoading, 8)->Count(), 0);
  EXPECT_EQ(model.Frame(kFrameOutlet, 3)->Count(), 1);
  // Group numbers follow tunnel 3 here: tunnel frame 23, outlet frame 43. These are the groups
  // that index the Graf4.Rec records.
  EXPECT_EQ(model.Frame(kFrameTunnel, 3)->group, 23);
  EXPECT_EQ(model.Frame(kFrameOutlet, 3)->group, 43);
  EXPECT_EQ(model.Frame(kFrameLoading, 3)->name, QStringLiteral("Drop3"));
  EXPECT_EQ(model.Frame(kFrameOutlet, 3)->name, QStringLiteral("Out3"));
  EXPECT_EQ(model.Frame(kFrameTunnel, 9), nullptr);
}

// One decimal after a comma, and at least two digits before it. A zero decimal is dropped, so 3
// gives "03" and 0.04 gives "00". A result of 100 or more is whole, so 99.96 gives "100". The tie
// 45.25 goes to the even digit.
TEST_F(TunnelViewModelTest, KiloTexts) {
  const std::vector<std::pair<double, const char*>> rows = {
      {45.5, "45,5"}, {5.5, "05,5"}, {45, "45"}, {120.4, "120"}, {99.94, "99,9"}, {99.96, "100"},
      {45.25, "45,2"}, {45.35, "45,4"}, {3, "03"}, {0.04, "00"}};
  for (const auto& [kilo, text] : rows) EXPECT_EQ(ShownKiloText(kilo), QLatin1String(text)) << kilo;
}

TEST_F(TunnelViewModelTest, ShowBagDataWritesTheFieldsTheLoadingTimeAndBothRecords) {
  // At 12:00 the loading time stored for a new bag is 0.5.
  clock.SetNow(QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
  TTunnelViewModel model;
  model.ShowBagData(kFrameTunnel, 1, 1, 45.5, 7, 12);
  const BagPosition* p = model.Position(kFrameTunnel, 1, 1);
  // The program is padded to three digits and the customer to four.
  EXPECT_EQ(p->program, QStringLiteral("007"));
  EXPECT_EQ(p->kilo, QStringLiteral("45,5"));
  EXPECT_EQ(p->customer, QStringLiteral("0012"));
  EXPECT_DOUBLE_EQ(p->loadingTime, 0.5);
  // Program -1 and kilo -1 change only the customer.
  model.ShowBagData(kFrameTunnel, 1, 1, -1, -1, 3);
  EXPECT_EQ(p->program, QStringLiteral("007"));
  EXPECT_EQ(p->kilo, QStringLiteral("45,5"));
  EXPECT_EQ(p->customer, QStringLiteral("0003"));
  const QByteArray graf = GrafBytes();
  // Graf4.Rec record index is (group − 1)·21 + (module − 1), with 448 bytes each. Tunnel 1 is
  // group 21, so module 1 is record 420.
  const int at = (21 - 1) * 21 * 448;
  EXPECT_EQ(IntAt(graf, at), 7);
  // Offset 4 holds the customer, now 3 from the second call. Offset 0 keeps program 7 and offset 8
  // keeps kilo 45.5.
  EXPECT_EQ(IntAt(graf, at + 4), 3);
  EXPECT_DOUBLE_EQ(DoubleAt(graf, at + 8), 45.5);
  EXPECT_DOUBLE_EQ(DoubleAt(graf, at + 16), 0.5);
  // The merge makes the record without replacing it: names, no temperature, no pH.
  const QByteArray module = ModuleBytes();
  // Module1.Rec holds 420 records of 481 bytes.
  ASSERT_EQ(module.size(), 420 * 481);
  EXPECT_EQ(IntAt(module, 70), -1);
  // A module the frame does not have is ignored; a loading frame's module 1 keeps no time.
  model.ShowBagData(kFrameTunnel, 1, 6, 45.5, 7, 12);
  model.ShowBagData(kFrameLoading, 1, 1, 20, 8, 1);
  EXPECT_DOUBLE_EQ(model.Position(kFrameLoading, 1, 1)->loadingTime, 0.0);
}

TEST_F(TunnelViewModelTest, MoveBagDataBytes) {
  TTunnelViewModel model;
  FillModule4(model);
  picture.calls.clear();
  // Moves the bag from module 4 to module 5 of the same tunnel frame. This writes both Graf4.Rec
  // records and Module1.Rec record 4 (module 5).
  model.MoveBagData(kFrameTunnel, 1, 4, kFrameTunnel, 1, 5, true);
  const QByteArray graf = GrafBytes();
  // 1260 records = 60 groups × 21 modules.
  ASSERT_EQ(graf.size(), 1260 * 448);
  // Record 424: the whole bag.
  const int to = 189952;
  // Target record (21 − 1)·21 + (5 − 1) = 424.
  ASSERT_EQ(to, 424 * 448);
  EXPECT_EQ(IntAt(graf, to + 0), 7);
  EXPECT_EQ(IntAt(graf, to + 4), 12);
  EXPECT_DOUBLE_EQ(DoubleAt(graf, to + 8), 45.5);
  EXPECT_DOUBLE_EQ(DoubleAt(graf, to + 16), 0.5);
  EXPECT_EQ(IntAt(graf, to + 24), 100);
  EXPECT_EQ(IntAt(graf, to + 28), 0);
  EXPECT_EQ(IntAt(graf, to + 32), 50);
  // Record layout: last values are 8 doubles at 168, the accumulated time at 232, averages at 240,
  // 16-bit counts at 304, minima at 320 and maxima at 384. The record ends at 448.
  EXPECT_DOUBLE_EQ(DoubleAt(graf, to + 168 + 8), 64);   // last value, channel 2
  EXPECT_DOUBLE_EQ(DoubleAt(graf, to + 232), 0.01);     // accumulated time
  EXPECT_DOUBLE_EQ(DoubleAt(graf, to + 240 + 8), 62);   // average
  EXPECT_EQ(WordAt(graf, to + 304 + 2), 3);             // count
  EXPECT_DOUBLE_EQ(DoubleAt(graf, to + 320 + 8), 60);   // minimum
  EXPECT_DOUBLE_EQ(DoubleAt(graf, to + 384 + 8), 64);   // maximum
  // Record 423: cleared, zero but for the minima of 1.0.
  const int from = 189504;
  ASSERT_EQ(from, 423 * 448);
  QByteArray cleared(448, '\0');
  // Little-endian bytes of the double 1.0.
  const char one[8] = {0, 0, 0, 0, 0, 0, '\xF0', '\x3F'};
  // Each of the 8 minima, at 320 + 8·c, holds 1.0. Every other byte of the cleared record is zero.
  for (int c = 0; c < 8; ++c) std::memcpy(cleared.data() + 320 + 8 * c, one, 8);
  EXPECT_EQ(graf.mid(from, 448).toHex(), cleared.toHex());
  // Module1.Rec record 4: replaced with the bag.
  const QByteArray module = ModuleBytes();
  const int rec = 1924;
  ASSERT_EQ(rec, 4 * 481);
  // Customer name as a length byte followed by its text.
  EXPECT_EQ(module.mid(rec, 6), QByteArray("\x05Hotel"));
  // Program name field starts at 31, after the 31-byte customer field.
  EXPECT_EQ(module.mid(rec + 31, 10), QByteArray("\x09" "07:Whites"));
  // Kilo double at 62. Temperature (70) and pH (74) are −1 for a moved bag.
  EXPECT_DOUBLE_EQ(DoubleAt(module, rec + 62), 45.5);
  EXPECT_EQ(IntAt(module, rec + 70), -1);
  EXPECT_EQ(IntAt(module, rec + 74), -1);
  EXPECT_EQ(module[rec + 480], '\0');
  // The picture is told tunnel 1, module 5, program 7.
  EXPECT_EQ(picture.calls, QStringList{QStringLiteral("module 1 5 7")});
  // The screen shows the cleared source.
  const BagPosition* source = model.Position(kFrameTunnel, 1, 4);
  // The cleared texts keep their padding: three, two and four zeros.
  EXPECT_EQ(QStringList({source->program, source->kilo, source->customer}),
            QStringList({QStringLiteral("000"), QStringLiteral("00"), QStringLiteral("0000")}));
}

TEST_F(TunnelViewModelTest, MoveBagsForwardMatchesTheScreenInEveryRecord) {
  TTunnelViewModel model;
  // Module m gets program m, kilo 40 + m and customer 10 + m.
  for (int m = 1; m <= 4; ++m) model.ShowBagData(kFrameTunnel, 1, m, 40 + m, m, 10 + m);
  // Modules 1 to 4 each move one place on, and module 4's bag goes to outlet module 1. Module 1 is
  // left empty with program 0.
  model.MoveBagsForward(kFrameTunnel, 1, 1, 4, kFrameOutlet, 1, 1);
  const QByteArray graf = GrafBytes();
  struct Expected {
    int record, kind, module, program;
  };
  for (const Expected& e : {Expected{420, kFrameTunnel, 1, 0}, Expected{421, kFrameTunnel, 2, 1},
                            Expected{422, kFrameTunnel, 3, 2}, Expected{423, kFrameTunnel, 4, 3},
                            Expected{840, kFrameOutlet, 1, 4}}) {
    const BagPosition* p = model.Position(e.kind, 1, e.module);
    EXPECT_EQ(p->program.toInt(), e.program) << e.record;
    EXPECT_EQ(IntAt(graf, e.record * 448), e.program) << e.record;
    // An empty position writes customer and kilo 0 rather than the shifted pattern.
    EXPECT_EQ(IntAt(graf, e.record * 448 + 4), e.program ? 10 + e.program : 0) << e.record;
    EXPECT_DOUBLE_EQ(DoubleAt(graf, e.record * 448 + 8), e.program ? 40 + e.program : 0) << e.record;
  }
  // First = last with no outlet moves nothing.
  model.MoveBagsForward(kFrameTunnel, 1, 3, 3, kFrameOutlet, 1, 0);
  // Module 3 still holds the bag shifted in from module 2, program 2.
  EXPECT_EQ(model.Position(kFrameTunnel, 1, 3)->program, QStringLiteral("002"));
}

TEST_F(TunnelViewModelTest, CodeZeroKeepsTheLoadingFramesBag) {
  for (bool codeZero : {true, false}) {
    // CodeZero is read from VarFil.ini when the model is built, into TunnelCodeZero indexed by
    // tunnel number.
    Data("VarFil.ini", QByteArray("[Tunnel1]\r\nCodeZero=") + (codeZero ? "True" : "False") + "\r\n");
    TTunnelViewModel model;
    EXPECT_EQ(TunnelCodeZero[1].load(), codeZero);
    model.ShowBagData(kFrameLoading, 1, 1, 30, 9, 5);
    model.MoveBagData(kFrameLoading, 1, 1, kFrameTunnel, 1, 1, true);
    const BagPosition* loading = model.Position(kFrameLoading, 1, 1);
    EXPECT_EQ(model.Position(kFrameTunnel, 1, 1)->program, QStringLiteral("009"));
    // With CodeZero set, a move out of the loading frame copies the bag and leaves the source as
    // it was. Without it, the source is cleared like any other move.
    EXPECT_EQ(loading->program, codeZero ? QStringLiteral("009") : QStringLiteral("000")) << codeZero;
    EXPECT_EQ(loading->kilo, codeZero ? QStringLiteral("30") : QStringLiteral("00")) << codeZero;
    EXPECT_EQ(loading->customer, codeZero ? QStringLiteral("0005") : QStringLiteral("0000")) << codeZero;
  }
  // The default is set.
  Data("VarFil.ini", "");
  TTunnelViewModel model;
  EXPECT_TRUE(TunnelCodeZero[1].load());
}

TEST_F(TunnelViewModelTest, AfterARestartEveryFrameShowsTheBagsSavedLast) {
  {
    // Scoped so this model is gone before the second model reads the saved frames.
    TTunnelViewModel model;
    model.ShowBagData(kFrameLoading, 1, 1, 45, 3, 1);
    model.ShowBagData(kFrameTunnel, 1, 2, 120, 4, 2);
    model.SetColumnState(1, 2, 5, 100);
    model.SetColumnState(1, 2, 6, 255);
    model.SaveAllFrames();
  }
  // A kilo with decimals the field did not show, as the supervision thread stores it.
  GrafRecord stored;
  // Group 21, module 2 is tunnel 1's module 2.
  ASSERT_TRUE(ReadGrafRecord(21, 2, stored));
  stored.kilo = 120.4;
  ASSERT_TRUE(WriteGrafRecord(21, 2, stored));
  CloseGrafRecFile();
  TTunnelViewModel model;
  // Reloaded kilos always keep one decimal: 45 shows "45,0" here, where ShownKiloText gives "45".
  // Likewise 120.4 shows "120,4", not "120".
  EXPECT_EQ(model.Position(kFrameLoading, 1, 1)->kilo, QStringLiteral("45,0"));
  EXPECT_EQ(model.Position(kFrameTunnel, 1, 2)->kilo, QStringLiteral("120,4"));
  EXPECT_EQ(model.Position(kFrameTunnel, 1, 2)->program, QStringLiteral("004"));
  TBagData loading, tunnel;
  ASSERT_TRUE(model.ReadBagData(kFrameLoading, 1, 1, false, loading));
  ASSERT_TRUE(model.ReadBagData(kFrameTunnel, 1, 2, false, tunnel));
  // A loading frame's states come back as the failed mark; a tunnel's as saved.
  EXPECT_EQ(loading.columnStates[0], 255);
  EXPECT_EQ(loading.columnStates[35], 255);
  EXPECT_EQ(tunnel.columnStates[4], 100);
  EXPECT_EQ(tunnel.columnStates[5], 255);
  EXPECT_EQ(tunnel.columnStates[0], 0);
  EXPECT_DOUBLE_EQ(tunnel.kilo, 120.4);
}

TEST_F(TunnelViewModelTest, ReadBagDataStatesAndTexts) {
  TTunnelViewModel model;
  model.ShowBagData(kFrameTunnel, 1, 3, 45.5, 7, 12);
  // Each pair is a written state and the state read back. Values outside 0..255 (−1 and 256) read
  // 255.
  const std::vector<std::pair<int, int>> states = {{255, 255}, {150, 150}, {100, 100}, {1, 1}, {0, 0},
                                                   {-1, 255},  {256, 255}, {127, 127}};
  // Column i+1 gets the i-th written state, so columns 1 to 8 are set.
  for (std::size_t i = 0; i < states.size(); ++i) model.SetColumnState(1, 3, static_cast<int>(i) + 1, states[i].first);
  // Columns outside 1..36 and modules the frame does not have are ignored.
  model.SetColumnState(1, 3, 0, 9);
  model.SetColumnState(1, 3, 37, 9);
  model.SetColumnState(1, 6, 1, 9);
  TBagData bag;
  ASSERT_TRUE(model.ReadBagData(kFrameTunnel, 1, 3, false, bag));
  for (std::size_t i = 0; i < states.size(); ++i) EXPECT_EQ(bag.columnStates[i], states[i].second) << states[i].first;
  EXPECT_EQ(bag.program, 7);
  EXPECT_EQ(bag.customer, 12);
  EXPECT_DOUBLE_EQ(bag.kilo, 45.5);
  // Texts the operator typed that are no number read 0.
  model.EditField(kFrameTunnel, 1, 3, 0, QStringLiteral("abc"));
  model.EditField(kFrameTunnel, 1, 3, 1, QStringLiteral("x1"));
  model.EditField(kFrameTunnel, 1, 3, 2, QStringLiteral("?"));
  ASSERT_TRUE(model.ReadBagData(kFrameTunnel, 1, 3, false, bag));
  EXPECT_EQ(bag.program, 0);
  EXPECT_DOUBLE_EQ(bag.kilo, 0);
  EXPECT_EQ(bag.customer, 0);
  // A kilo that is no number goes to Module1.Rec as -1 on a move.
  model.MoveBagData(kFrameTunnel, 1, 3, kFrameTunnel, 1, 4, false);
  EXPECT_DOUBLE_EQ(DoubleAt(ModuleBytes(), 3 * 481 + 62), -1.0);
  // "12.5:label" reads 12.5.
  model.EditField(kFrameTunnel, 1, 3, 1, QStringLiteral("12.5:label"));
  ASSERT_TRUE(model.ReadBagData(kFrameTunnel, 1, 3, false, bag));
  EXPECT_DOUBLE_EQ(bag.kilo, 12.5);
}

TEST_F(TunnelViewModelTest, APositionThatDoesNotExistIsLoggedAndLeavesTheBuffers) {
  TTunnelViewModel model;
  TBagData bag;
  bag.kilo = 33;
  bag.program = 5;
  bag.columnStates[2] = 9;
  // Module 9 is outside tunnel 1's frame, and tunnel 2 has no loading frame in this plant. Both
  // reads return false and leave every field of bag as set above.
  EXPECT_FALSE(model.ReadBagData(kFrameTunnel, 1, 9, true, bag));
  EXPECT_FALSE(model.ReadBagData(kFrameLoading, 2, 1, true, bag));
  EXPECT_DOUBLE_EQ(bag.kilo, 33);
  EXPECT_EQ(bag.program, 5);
  EXPECT_EQ(bag.columnStates[2], 9);
  // Each failure adds one line to GrafFeil.Txt under the header. Samling is the frame kind passed,
  // 1 for the tunnel frame and 0 for the loading frame.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Data/GrafFeil.Txt")),
            QByteArray("Graf, XRef feiloversikt\r\nInvalid position: Samling=1, Nr=1, Posisjon=9\r\n"
                       "Invalid position: Samling=0, Nr=2, Posisjon=1\r\n"));
}

TEST_F(TunnelViewModelTest, SamplesClearsAndResetCounts) {
  TTunnelViewModel model;
  model.ShowBagData(kFrameTunnel, 1, 1, 40, 1, 1);
  // The move clears module 1 so it starts from the cleared state.
  model.MoveBagData(kFrameTunnel, 1, 1, kFrameTunnel, 1, 2, true);
  // A cleared module has minimum 1.0 everywhere; the first sample sets both extremes.
  const BagPosition* cleared = model.Position(kFrameTunnel, 1, 1);
  for (double m : cleared->minimum) EXPECT_DOUBLE_EQ(m, 1.0);
  // Channel 3 is index 2. At count 1 the sample replaces both minimum and maximum, even though 70
  // exceeds the cleared minimum of 1.0.
  model.RecordModuleSample(true, 1, 1, 3, 70, 0.25);
  EXPECT_DOUBLE_EQ(cleared->minimum[2], 70);
  EXPECT_DOUBLE_EQ(cleared->maximum[2], 70);
  model.RecordModuleSample(true, 1, 1, 3, 80, 0.25);
  // (70 + 80) / 2.
  EXPECT_DOUBLE_EQ(cleared->average[2], 75);
  EXPECT_DOUBLE_EQ(cleared->minimum[2], 70);
  EXPECT_DOUBLE_EQ(cleared->maximum[2], 80);
  // Without the record flag only the time is added.
  model.RecordModuleSample(false, 1, 1, 3, 10, 0.5);
  EXPECT_DOUBLE_EQ(cleared->average[2], 75);
  // 0.25 + 0.25 + 0.5: every call adds its time, whether or not it records the value.
  EXPECT_DOUBLE_EQ(cleared->accumulatedTime, 1.0);
  // After a read with reset counts the next sample's average equals that sample.
  TBagData bag;
  // The read returns the current values, then resets the counts because the flag is true.
  ASSERT_TRUE(model.ReadBagData(kFrameTunnel, 1, 1, true, bag));
  EXPECT_DOUBLE_EQ(bag.averages[2], 75);
  EXPECT_DOUBLE_EQ(bag.minima[2], 70);
  EXPECT_DOUBLE_EQ(bag.maxima[2], 80);
  EXPECT_DOUBLE_EQ(bag.accumulatedTime, 1.0);
  model.RecordModuleSample(true, 1, 1, 3, 55, 0);
  EXPECT_DOUBLE_EQ(cleared->average[2], 55);
  // The count is 16-bit and wraps; minimum and maximum are taken again at count 1.
  BagPosition* p = model.Position(kFrameTunnel, 1, 1);
  // Counts are 16-bit: 65535 + 1 wraps to 0, and the next sample makes it 1.
  p->count[0] = 65535;
  model.RecordModuleSample(true, 1, 1, 1, 5, 0);
  EXPECT_EQ(p->count[0], 0);
  model.RecordModuleSample(true, 1, 1, 1, 6, 0);
  EXPECT_EQ(p->count[0], 1);
  EXPECT_DOUBLE_EQ(p->minimum[0], 6);
  EXPECT_DOUBLE_EQ(p->maximum[0], 6);
}

TEST_F(TunnelViewModelTest, ModuleMeasurements) {
  // Module 2's temperature is recorded on channel 3 and its pH on channel 4, hence count[2] and
  // count[3] below.
  Data("VarFil.ini", "[Tunnel1]\r\nTempModule2=3\r\npHModule2=4\r\n");
  TTunnelViewModel model;
  // Kind 1 is a temperature and kind 2 a pH given in tenths.
  model.ShowModuleMeasurement(true, 1, 2, 1, 61.5, 0.125);
  const ModulePanels* panel = model.Module(1, 2);
  // 61.5 shows "62".
  EXPECT_EQ(panel->temperatureText, QStringLiteral("62"));
  EXPECT_EQ(panel->temperatureHint, QStringLiteral("Actual temperature:62 \u00B0C"));
  EXPECT_EQ(model.Position(kFrameTunnel, 1, 2)->count[2], 1);
  EXPECT_DOUBLE_EQ(model.Position(kFrameTunnel, 1, 2)->accumulatedTime, 0.125);
  model.ShowModuleMeasurement(true, 1, 2, 1, 62.5, 0.125);  // halves to even
  EXPECT_EQ(panel->temperatureText, QStringLiteral("62"));
  QByteArray module = ModuleBytes();
  // Module 2 is Module1.Rec record 1. The temperature is stored as the rounded integer at 70, and
  // the times accumulate at 472 as 0.125 + 0.125.
  EXPECT_EQ(IntAt(module, 481 + 70), 62);
  EXPECT_DOUBLE_EQ(DoubleAt(module, 481 + 472), 0.25);
  model.ShowModuleMeasurement(true, 1, 2, 2, 72, 0.5);
  // 72 tenths show "7.2". 70 shows "7", with no trailing ".0".
  EXPECT_EQ(panel->pHText, QStringLiteral("7.2"));
  EXPECT_EQ(panel->pHHint, QStringLiteral("Actual pH value pH:7.2"));
  model.ShowModuleMeasurement(true, 1, 2, 2, 70, 0);
  EXPECT_EQ(panel->pHText, QStringLiteral("7"));
  module = ModuleBytes();
  // pH is stored in tenths at 74; the temperature at 70 is unchanged.
  EXPECT_EQ(IntAt(module, 481 + 74), 70);
  EXPECT_EQ(IntAt(module, 481 + 70), 62);
  // A pH time value is not added to the record's time.
  EXPECT_DOUBLE_EQ(DoubleAt(module, 481 + 472), 0.25);
  EXPECT_EQ(model.Position(kFrameTunnel, 1, 2)->count[3], 2);
  // The shown values, read from another thread.
  double temperature = 0, pH = 0, empty = -1;
  std::unique_ptr<QThread> reader(QThread::create([&] {
    temperature = ReadModuleMeasurement(1, 2, 1);
    pH = ReadModuleMeasurement(1, 2, 2);
    empty = ReadModuleMeasurement(1, 3, 1);
  }));
  reader->start();
  reader->wait();
  EXPECT_DOUBLE_EQ(temperature, 62);
  // ReadModuleMeasurement gives the shown values: pH converted from tenths, and 0 for a module
  // with nothing shown.
  EXPECT_DOUBLE_EQ(pH, 7.0);
  EXPECT_DOUBLE_EQ(empty, 0);
  // Module 0 and 22: the outlet's pH, nothing recorded.
  for (int m : {0, 22}) {
    // Modules 0 and 22 only update and reveal the outlet frame's pH text, and write nothing to
    // Module1.Rec.
    model.ShowModuleMeasurement(true, 1, m, 2, 65, 1);
    EXPECT_EQ(model.Frame(kFrameOutlet, 1)->outletpHText, QStringLiteral("6.5"));
    EXPECT_TRUE(model.Frame(kFrameOutlet, 1)->outletpHVisible);
    EXPECT_EQ(ModuleBytes(), module) << m;
  }
}

TEST_F(TunnelViewModelTest, TunnelStatusKinds) {
  // The name "East" replaces the tunnel name in the default caption shown for code 0.
  Data("VarFil.ini", "[Tunnel1]\r\nName=East\r\n");
  Data("TunnelErrorMsg.ini", "[Text]\r\n17=Loading stopped\r\n");
  TTunnelViewModel model;
  TunnelPanels* p = model.Panels(1);
  struct Row {
    int kind;
    const char* text;
    std::function<QStringList()> shown;
    QStringList expected;
  };
  const ViewFrame* frame = model.Frame(kFrameTunnel, 1);
  // The rows run in order and share state: production 600 from the later row 4 is the divisor for
  // the water and steam rows after it. Examples: water 1500 l over 600 kg is 2.50 l/kg and 1.50
  // m³; steam 900 over 600 is 1.5 l/kg.
  const std::vector<Row> rows = {
      {1, "00:02:30", [&] { return QStringList{p->cycleTime, QString::number(p->cycleTimeColour)}; },
       {QStringLiteral("Cycletime: 00:02:30"), QString::number(kColourLime)}},
      {2, "045", [&] { return QStringList{p->timer}; }, {QStringLiteral("Tim: 045")}},
      {3, "12", [&] { return QStringList{p->cycles}; }, {QStringLiteral("Cycles: 12")}},
      {4, "0", [&] { return QStringList{p->production, p->productionHint}; },
       {QStringLiteral("0"), QStringLiteral("Production in kilo:0")}},
      // Production "0" divides by 1.
      {5, "1500", [&] { return QStringList{p->waterKg, p->waterKgHint, p->water, p->waterHint}; },
       {QStringLiteral("1500.00 l/kg"), QStringLiteral("Water usage l/kg"), QStringLiteral("1.50 m\u00B3"),
        QStringLiteral("Water usage m\u00B3")}},
      {4, "600", [&] { return QStringList{p->production}; }, {QStringLiteral("600")}},
      {5, "1500", [&] { return QStringList{p->waterKg, p->water}; },
       {QStringLiteral("2.50 l/kg"), QStringLiteral("1.50 m\u00B3")}},
      {7, "900", [&] { return QStringList{p->steamKg, p->steam, p->steamHint}; },
       {QStringLiteral("1.5 l/kg "), QStringLiteral("0.90 m\u00B3"), QStringLiteral("Steam usgae in m\u00B3")}},
      {6, "17", [&] { return QStringList{frame->caption, p->tunnelMsg}; },
       {QStringLiteral("Loading stopped"), QStringLiteral("17")}},
      {6, "18", [&] { return QStringList{frame->caption, p->tunnelMsg}; }, {QString(), QStringLiteral("18")}},
      {6, "0", [&] { return QStringList{frame->caption, p->tunnelMsg}; },
       {QStringLiteral("Tunnel. Machine:M3. East"), QStringLiteral("0")}},
      {6, "Door open", [&] { return QStringList{frame->caption, p->tunnelMsg}; },
       {QString(), QStringLiteral("Door open")}},
      {8, "3725", [&] { return QStringList{p->activeTime}; }, {QStringLiteral("01:02:05")}},
  };
  // Kind 6 sets the caption from TunnelErrorMsg.ini for a known code. An unknown code or plain
  // text empties the caption, and 0 restores the default. Kind 8 turns seconds into h:m:s, so 3725
  // is 01:02:05.
  for (const Row& row : rows) {
    model.ShowTunnelStatus(1, row.kind, QLatin1String(row.text));
    EXPECT_EQ(row.shown(), row.expected) << row.kind << " " << row.text;
  }
}

TEST_F(TunnelViewModelTest, AStopDosingHoldRunsTheModuleTimerOnlyWhileItLasts) {
  TTunnelViewModel model;
  ModulePanels* held = model.Module(1, 2);
  ModulePanels* dosing = model.Module(1, 3);
  // A view second: the clock moves on and the timer ticks.
  auto second = [&] {
    clock.Advance(1000);
    model.ArtTimerTick(1);
  };
  // A dosing runs in module 3 all along; module 2 is held three seconds, marked each
  // second as the dosing group does while it waits for the stop-dosing input.
  model.UpdateModuleTimer(1, 3, 1);
  for (int s = 0; s < 3; ++s) {
    model.UpdateModuleTimer(1, 2, kModuleTimerHeld);
    second();
  }
  EXPECT_EQ(held->timerText, QStringLiteral("003"));
  EXPECT_TRUE(held->timerYellow);
  EXPECT_EQ(held->runningDosings, 0) << "a hold is no running dosing";
  // Released: the marks end, and so does the timer.
  for (int s = 0; s < 4; ++s) second();
  EXPECT_FALSE(held->timerYellow);
  EXPECT_EQ(held->timerText, QStringLiteral("003")) << "the timer stands";
  EXPECT_EQ(dosing->timerText, QStringLiteral("007")) << "the dosing's timer runs on";
  EXPECT_TRUE(dosing->timerYellow);
  // The next module move resets the timer, and it stays at 0.
  model.UpdateModuleTimer(1, 2, 0);
  second();
  EXPECT_EQ(held->timerText, QStringLiteral("000"));
  EXPECT_FALSE(held->timerYellow);
  // A hold cut short by the move's reset does not run on from its last mark.
  model.UpdateModuleTimer(1, 2, kModuleTimerHeld);
  model.UpdateModuleTimer(1, 2, 0);
  second();
  EXPECT_EQ(held->timerText, QStringLiteral("000"));
  // The dosing's end stops module 3's timer as before.
  model.UpdateModuleTimer(1, 3, -1);
  second();
  EXPECT_FALSE(dosing->timerYellow);
}

TEST_F(TunnelViewModelTest, ModuleTimersRunStateAndReload) {
  // Field 13 of each row is the module whose timer bit is set.
  Data("CBWIO.ini", "[Tunnel1]\r\n1=0;0;0;0;0;0;0;0;0;0;0;1;2;\r\n2=0;0;0;0;0;0;0;0;0;0;0;1;300;\r\n"
                    "3=0;0;0;0;0;0;0;0;0;0;0;1;3;\r\n");
  Data("CBWDosing.ini", "[Tunnel1]\r\nColWidths=10;100;50;50;0;\r\n");
  Data("VarFil.ini", "[Tunnel1]\r\nNumberOfCycles=14\r\nNumberOfKilo=512,5\r\nEmptyCycles=2\r\nWaterUsage=9000\r\n");
  TTunnelViewModel model;
  // Module 300 sets no bit; module 3's only row is hidden.
  EXPECT_TRUE(model.Module(1, 2)->timerVisible);
  EXPECT_FALSE(model.Module(1, 3)->timerVisible);
  // Only module 2 sets a bit: 300 is out of range and module 3's row is hidden.
  EXPECT_EQ(model.Panels(1)->timerMask.count(), 1u);
  model.UpdateModuleTimer(1, 2, 1);
  model.UpdateModuleTimer(1, 4, 2);
  // Each tick counts one second without the clock moving.
  for (int s = 0; s < 3; ++s) model.ArtTimerTick(1);
  EXPECT_EQ(model.Module(1, 2)->timerText, QStringLiteral("003"));
  EXPECT_TRUE(model.Module(1, 2)->timerYellow);
  EXPECT_EQ(model.Panels(1)->timer, QStringLiteral("Tim: 003"));
  // Module 4 ends at "003", and the reset of module 2 does not touch it.
  model.UpdateModuleTimer(1, 4, -2);
  model.UpdateModuleTimer(1, 2, 0);  // resets module 2
  EXPECT_EQ(model.Module(1, 2)->timerText, QStringLiteral("000"));
  EXPECT_EQ(model.Module(1, 4)->timerText, QStringLiteral("003"));
  // After a reset the "Tim:" panel starts again from the modules' counts.
  model.ResetModuleTimers(1, 0);
  model.ArtTimerTick(1);
  EXPECT_EQ(model.Panels(1)->timer, QStringLiteral("Tim: 001"));
  // Halted: the timer stands.
  clock.SetNow(QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
  // The fraction 0.25 of the day is shown as 06:00:00, and the halted state stops the module
  // timers.
  model.ShowRunState(1, kColourRed, DayNumber(QDate(2024, 3, 5)) + 0.25);
  EXPECT_EQ(model.Panels(1)->tunnelMsg, QStringLiteral("Tunnel Halted !  (06:00:00)"));
  model.ArtTimerTick(1);
  EXPECT_EQ(model.Module(1, 2)->timerText, QStringLiteral("001"));
  // Only the fraction is shown: 0.5 gives 12:00:00.
  model.ShowRunState(1, kColourBlue, 0.5);
  EXPECT_EQ(model.Panels(1)->tunnelMsg, QStringLiteral("Tunnel is not Running !  (12:00:00)"));
  model.ShowRunState(1, kColourLime, 0);
  EXPECT_EQ(model.Panels(1)->tunnelMsg, QStringLiteral("Tunnel Running"));
  EXPECT_EQ(model.Panels(1)->cycleTimeHint, QStringLiteral("Cycle Time"));
  model.ArtTimerTick(1);
  EXPECT_EQ(model.Module(1, 2)->timerText, QStringLiteral("002"));
  // Reload: the counters and the positions from the file, the programs to the picture.
  model.ShowBagData(kFrameTunnel, 1, 3, 20, 6, 1);
  model.Position(kFrameTunnel, 1, 3)->program = QStringLiteral("099");
  picture.calls.clear();
  model.ReloadTunnel(1);
  EXPECT_EQ(TunnelCycleCount[1].load(), 14);
  // The comma in "512,5" is read as a decimal separator.
  EXPECT_DOUBLE_EQ(TunnelKilos[1].load(), 512.5);
  EXPECT_EQ(TunnelEmptyCycleCount[1].load(), 2);
  EXPECT_DOUBLE_EQ(TunnelWaterUsage[1].load(), 9000);
  EXPECT_EQ(model.Position(kFrameTunnel, 1, 3)->program, QStringLiteral("006"));
  // The picture gets five calls, the third for module 3 with program 6.
  EXPECT_EQ(picture.calls.size(), 5);
  EXPECT_EQ(picture.calls[2], QStringLiteral("module 1 3 6"));
}

TEST_F(TunnelViewModelTest, AGrafFileThatCannotBeOpenedStillShowsAndMovesBags) {
  // A directory named Graf4.Rec keeps the file from opening.
  tree.WriteFile(QStringLiteral("Data/Graf4.Rec/blocker"), "x");  // a folder where the file should be
  TTunnelViewModel model;
  model.ShowBagData(kFrameTunnel, 1, 1, 12, 3, 4);
  model.MoveBagsForward(kFrameTunnel, 1, 1, 5, kFrameOutlet, 1, 1);
  // Module 1's bag, program 3, still moves to module 2 in memory, and the failure goes to the
  // runtime error log.
  EXPECT_EQ(model.Position(kFrameTunnel, 1, 2)->program, QStringLiteral("003"));
  EXPECT_FALSE(tree.RuntimeErrors(2024).isEmpty());
}

}  // namespace
