// The Micro screen's service commands, MVC I/O log and card version list: the decode
// rules as tables, and the buttons as the simulated Micro card sees them on a pty.
#include "micro/micro_service.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "core/grid_multi.h"
#include "micro/chart_tools.h"
#include "micro/flash_image.h"
#include "micro/flash_update.h"
#include "micro/micro_form.h"
#include "micro/micro_shared.h"
#include "micro/mvc_log.h"
#include "micro/project_files.h"
#include "micro/version_list.h"
#include "tests/micro/micro_fil_fixture.h"
#include "tests/support/byte_time_out.h"
#include "tests/support/qt_print.h"

namespace {

using zov::test::SimFaultKind;
using zov::test::SimMicroCard;

// The decode table's start time, the same instant the card tests' registration reports as
// "31.01.2024 10:15:02".
const QDateTime kMvcStart(QDate(2024, 1, 31), QTime(10, 15, 2));

struct MvcEntryCase {
  std::uint8_t status;
  std::uint32_t timer;
  // Status holds a byte from the card's MVC log and timer holds tenths of a second since the
  // start.
  QStringList cells;  // empty: no entry
};

class MvcEntryTest : public ::testing::TestWithParam<MvcEntryCase> {};

// An empty expected row means MvcLogCells must return no value at all, not an empty list.
TEST_P(MvcEntryTest, DecodesAsTheGridShowsIt) {
  const MvcEntryCase& c = GetParam();
  const auto cells = MvcLogCells(c.status, c.timer, kMvcStart);
  if (c.cells.isEmpty()) {
    EXPECT_FALSE(cells.has_value());
    return;
  }
  ASSERT_TRUE(cells.has_value());
  EXPECT_EQ(*cells, c.cells);
}

// Cells are the bit text and value of the status's low five bits, corrected tenths, time, date,
// correction and hold state, which comes from the top bit: 0x93 gives bits 10011 = 19 and HoldON,
// 0x13 gives the same bits and HoldOFF. Times go 10 tenths to 10:15:03:0 and 864000 + 9529 =
// 873529 tenths = one day and 952.9 s to 10:30:54:9 on the next date. Statuses 248 to 250 are
// start headers, and timers 0 and 0xFFFFFF are no entry.
INSTANTIATE_TEST_SUITE_P(
    Entries, MvcEntryTest,
    ::testing::Values(
        // 1000 tenths run 11 tenths slow: 101.1 s after the start.
        MvcEntryCase{0x93, 1000,
                     {"[ 10011 ]  (19)", "1011", "10:16:43:1", "31:01:2024", "11", "HoldON"}},
        MvcEntryCase{0x13, 10, {"[ 10011 ]  (19)", "10", "10:15:03:0", "31:01:2024", "0", "HoldOFF"}},
        MvcEntryCase{248, 5, {"Start header :1", "5", "10:15:02:5", "31:01:2024", "0", ""}},
        MvcEntryCase{249, 5, {"Start header :2", "5", "10:15:02:5", "31:01:2024", "0", ""}},
        MvcEntryCase{250, 5, {"Start header :3", "5", "10:15:02:5", "31:01:2024", "0", ""}},
        MvcEntryCase{251, 5, {"[ 11011 ]  (27)", "5", "10:15:02:5", "31:01:2024", "0", "HoldON"}},
        // A day and more: the date moves on.
        MvcEntryCase{0x01, 864000, {"[ 00001 ]  (1)", "873529", "10:30:54:9", "01:02:2024", "9529", "HoldOFF"}},
        MvcEntryCase{0x93, 0, {}}, MvcEntryCase{0x93, 0xFFFFFF, {}}));

// The position is (tsc - 1) * 5 + mvc, so TSC 3 / MVC 5 is 15.
TEST(MvcLogTest, MachinePositionCountsFiveCardsPerSlaveCard) {
  const struct {
    int tsc, mvc, position;
  } rows[] = {{1, 1, 1}, {1, 5, 5}, {2, 1, 6}, {2, 3, 8}, {3, 5, 15}};
  for (const auto& r : rows) EXPECT_EQ(MvcMachinePosition(r.tsc, r.mvc), r.position) << r.tsc << '/' << r.mvc;
  // The same correction as in the first decode row: 1000 tenths gain 11.
  EXPECT_EQ(MvcTimerCorrection(1000), 11);
}

// Codes 1 to 7 have names; 0 and 8 fall outside them and show the number in parentheses.
TEST(VersionListTest, FirmwareTypeNamesOfEveryCode) {
  const char* const names[] = {"Unknown Firmware (0)", "HE",           "GW",          "SACS",
                               "Teminal-Master",       "Teminal-Slave", "Pumpcontrol", "Multivoltage",
                               "Unknown Firmware (8)"};
  for (int t = 0; t <= 8; ++t) EXPECT_EQ(MicroFirmwareTypeName(static_cast<std::uint8_t>(t)), names[t]) << t;
}

// WriteMicroNumber writes the shared flash image, so it is cleared on both sides to keep tests
// from seeing each other's bytes.
class VersionRowsTest : public ::testing::Test {
 protected:
  VersionRowsTest() { MicroFlashImage.Clear(); }
  ~VersionRowsTest() override { MicroFlashImage.Clear(); }
};

// Page zero holds each card in four bytes, the type and then its packed date two bytes on: the
// master card's type at 294 (4, "Teminal-Master") and the pump control card's at 298 (6,
// "Pumpcontrol").
TEST_F(VersionRowsTest, MasterCardRowFromPageZeroBytes294To297) {
  WriteMicroNumber(294, 1, 4);
  WriteMicroNumber(296, 1, 0x34);  // 27.02.13 packed
  WriteMicroNumber(297, 1, 0x5B);
  WriteMicroNumber(298, 1, 6);
  WriteMicroNumber(300, 1, 0x30);  // 31.01.12
  WriteMicroNumber(301, 1, 0x3F);
  const QList<QStringList> rows = MicroVersionRows(0, 0);
  ASSERT_EQ(rows.size(), 2);  // no card strip: master and pump control only
  EXPECT_EQ(rows[0], (QStringList{"MCU-TerminalMasterCard", "Teminal-Master", "27:02:13"}));
  EXPECT_EQ(rows[1], (QStringList{"MCU-PumpControlCard", "Pumpcontrol", "31:01:12"}));
}

// The first mask sets how many slave cards appear, and each strip adds five multivoltage rows,
// capped at twelve: 0b011 gives 2 slaves and 10 multivoltage rows, 0b111 gives 3 slaves and 12.
// The second mask's bit 5 activates card 6, which is read at 174 + 4 * 5 and listed as strip 2,
// card 1; a card whose bit is clear shows "Not activated".
TEST_F(VersionRowsTest, StripsAddSlaveCardsAndUpToTwelveMultivoltageCards) {
  WriteMicroNumber(274 + 4, 1, 5);  // slave card 2
  WriteMicroNumber(174 + 4 * 5, 1, 7);  // multivoltage card 6 = strip 2, card 1
  const QList<QStringList> rows = MicroVersionRows(0b011, 0b100000);
  ASSERT_EQ(rows.size(), 2 + 2 + 10);
  EXPECT_EQ(rows[3][0], QStringLiteral("MCU-TerminalSlaveCard :2"));
  EXPECT_EQ(rows[3][1], QStringLiteral("Teminal-Slave"));
  EXPECT_EQ(rows[4], (QStringList{"MCU-MultiVoltageCard :1 / 1", "Not activated", ""}));
  EXPECT_EQ(rows[9][0], QStringLiteral("MCU-MultiVoltageCard :2 / 1"));
  EXPECT_EQ(rows[9][1], QStringLiteral("Multivoltage"));
  EXPECT_EQ(MicroVersionRows(0b111, 0).size(), 2 + 3 + 12);
}

// The screen against the simulated Micro card on the test line, the card thread's turns
// run from the test.
class MicroServiceCardTest : public zov::test::MicroFilTest {
 protected:
  // Polling and the dosing machine are zeroed on both sides, and every posted event line is
  // captured in events_ so tests can check the text, colour and machine.
  MicroServiceCardTest() {
    MicroPollPause = 0;
    MicroDosingMachine = 0;
    form_.ServiceTools().Post = [this](const QString& text, int colour, int machine) {
      events_.push_back({text, colour, machine});
    };
  }
  ~MicroServiceCardTest() override {
    MicroPollPause = 0;
    MicroDosingMachine = 0;
  }
  struct Event {
    QString text;
    int colour;
    int machine;
    // The defaulted equality lets whole event lists be compared at once.
    bool operator==(const Event&) const = default;
  };
  TMicroService& Service() { return *form_.ServiceTools().Service; }
  TMvcIoLog& Mvc() { return *form_.ServiceTools().MvcLog; }
  std::vector<QString> EventTexts() const {
    std::vector<QString> out;
    for (const Event& e : events_) out.push_back(e.text);
    return out;
  }
  // The selector of every 98 the card got.
  std::vector<int> ClockSelectors() const {
    std::vector<int> out;
    for (const QByteArray& r : card_.RequestsOf(98)) out.push_back(static_cast<std::uint8_t>(r[0]));
    return out;
  }
  // Queues a reply to code 104 with the status at data index 2 and the timer big-endian in indices
  // 3 to 6; a timer of 1000 gives bytes 00 00 03 E8.
  void AnswerMvc(std::uint8_t status, std::uint32_t timer) {
    QByteArray data(SimMicroCard::AnswerLength(104), '\0');
    data[2] = static_cast<char>(status);  // position 5
    for (int i = 0; i < 4; ++i) data[3 + i] = static_cast<char>(timer >> (24 - 8 * i));
    card_.Answer(104, data);
  }

  TMicroForm form_;
  std::vector<Event> events_;
};

// The card's first reply byte is the queue count; any count above zero enables the delete button,
// and a zero count shows its own message.
TEST_F(MicroServiceCardTest, QueueButtonAsksSelectorZeroAndShowsTheCount) {
  QByteArray reply(SimMicroCard::AnswerLength(99), '\0');
  reply[0] = 3;
  card_.Answer(99, reply);
  Service().Queue->click();
  ASSERT_EQ(card_.RequestsOf(99).size(), 1U);
  EXPECT_EQ(card_.RequestsOf(99)[0], QByteArray(1, '\0'));
  ASSERT_EQ(events_.size(), 1U);
  EXPECT_EQ(events_[0].text, QStringLiteral("Washers found waiting in dosing queue :3"));
  EXPECT_TRUE(Service().QueueDel->isEnabled());

  reply[0] = 0;
  card_.Answer(99, reply);
  Service().Queue->click();
  EXPECT_EQ(events_.back().text, QStringLiteral("No washers found in dosing queue"));
}

// Restart sets a 15-turn pause on the status poll, waits 5 s on the fixture clock, and sends one
// selector-4 command; status code 91 is polled only once the fifteen paused turns have passed.
TEST_F(MicroServiceCardTest, RestartPausesTheStatusPollWaitsAndSendsSelectorFour) {
  SetMicroValue("SystemNumber", 812);
  MicroUpdateEnabled = true;
  const std::int64_t before = clock_.TickMs();
  Service().Button(QStringLiteral("BitBtn9"))->click();
  const std::int64_t took = clock_.TickMs() - before;
  EXPECT_EQ(MicroPollPause.load(), 15);
  EXPECT_EQ(ClockSelectors(), std::vector<int>{4});
  // 5 s of waiting before the one exchange, and no retry rest after it.
  EXPECT_GE(took, 5000);
  EXPECT_LT(took, 6000);
  EXPECT_EQ(events_.back().text, QStringLiteral("Reload HW data and do initial tests"));
  EXPECT_FALSE(Service().Button(QStringLiteral("BitBtn7"))->isEnabled());  // the command group went off

  Turns(15);
  EXPECT_TRUE(card_.RequestsOf(91).empty());
  EXPECT_EQ(MicroPollPause.load(), 0);
  Turns(1);
  EXPECT_EQ(card_.RequestsOf(91).size(), 1U);
}

// ShortByteTimeOut shortens each wait so four silent tries take 4 to 8 s; every try resends
// selector 6, and afterwards the button is enabled again and the error is posted in green.
TEST_F(MicroServiceCardTest, SilentCardFailsACommandAfterFourTriesAndFreesTheButton) {
  zov::test::ShortByteTimeOut quick;
  card_.FailCode(98, {SimFaultKind::Silence});
  QPushButton* green = Service().Button(QStringLiteral("GreenBtn"));
  const std::int64_t before = clock_.TickMs();
  green->click();
  EXPECT_GE(clock_.TickMs() - before, 4 * 1000);  // four tries, each followed by its rest
  EXPECT_LT(clock_.TickMs() - before, 4 * 2000);
  for (int selector : ClockSelectors()) EXPECT_EQ(selector, 6);
  EXPECT_TRUE(green->isEnabled());
  EXPECT_EQ(events_.back(), (Event{QStringLiteral("MCU Error :GreenBtn"), 0x008000, 0}));
}

// The click sends the first restart and each timer tick one more; at the third of the three set in
// AntStartTest the timer stops, the button shows "3 / 3" and the command group is enabled again.
TEST_F(MicroServiceCardTest, AutoRestartTestRestartsTheCountAndThenFreesTheButton) {
  Service().AntStartTest->setValue(3);
  Service().Button(QStringLiteral("Button10"))->click();
  EXPECT_FALSE(Service().Button(QStringLiteral("Button10"))->isEnabled());
  EXPECT_TRUE(Service().Timer9->isActive());
  Service().Timer9Timer();
  Service().Timer9Timer();
  EXPECT_EQ(ClockSelectors(), (std::vector<int>{4, 4, 4}));
  EXPECT_FALSE(Service().Timer9->isActive());
  EXPECT_TRUE(Service().Button(QStringLiteral("Button10"))->isEnabled());
  EXPECT_EQ(Service().Button(QStringLiteral("Button10"))->text(), QStringLiteral("3 / 3"));
  EXPECT_TRUE(Service().Button(QStringLiteral("BitBtn7"))->isEnabled());
}

// Code 95 requests carry the output in byte 1 and a 16-bit value in bytes 2 and 3: start turns on
// 30 and then the chosen output 29, stop turns them off in the opposite order. Between them, code
// 98 sends the speed edit's 25 and then the flush speed 120.
TEST_F(MicroServiceCardTest, InverterPumpStartsAndStops) {
  SetMicroValue("InverterSpin1", 29);
  SetMicroValue("EditAOutWater", 120);
  QPushButton* button = Service().Button(QStringLiteral("BitBtn18"));
  button->click();
  EXPECT_EQ(button->text(), QStringLiteral("Stop"));
  button->click();
  EXPECT_EQ(button->text(), QStringLiteral("Start Inverter pump"));
  const auto outputs = card_.RequestsOf(95);
  ASSERT_EQ(outputs.size(), 4U);
  auto output = [&](int i) {
    return std::pair<int, int>(static_cast<std::uint8_t>(outputs[i][1]),
                               static_cast<std::uint8_t>(outputs[i][2]) << 8 | static_cast<std::uint8_t>(outputs[i][3]));
  };
  EXPECT_EQ(output(0), (std::pair<int, int>(30, 0xFFFF)));
  EXPECT_EQ(output(1), (std::pair<int, int>(29, 0xFFFF)));
  EXPECT_EQ(output(2), (std::pair<int, int>(29, 0)));
  EXPECT_EQ(output(3), (std::pair<int, int>(30, 0)));
  // Sub-command 1 with the speed as the output byte and a 16-bit value of 0, as the card
  // takes a speed.
  const auto speeds = card_.RequestsOf(98);
  ASSERT_EQ(speeds.size(), 2U);
  const std::pair<int, int> sent[] = {{25, 0}, {120, 0}};  // the speed edit's default, the water flush speed
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(static_cast<std::uint8_t>(speeds[i][0]), 1);
    EXPECT_EQ(static_cast<std::uint8_t>(speeds[i][1]), sent[i].first);
    EXPECT_EQ(static_cast<std::uint8_t>(speeds[i][8]) << 8 | static_cast<std::uint8_t>(speeds[i][9]), sent[i].second);
  }
}

// "Set Analogvalue": sub-command 10 with the value as the output byte.
TEST_F(MicroServiceCardTest, SetAnalogValueSendsItAsTheOutputByte) {
  Service().SpinEdit6->setValue(77);
  Service().Button(QStringLiteral("Button26"))->click();
  const auto sent = card_.RequestsOf(98);
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_EQ(static_cast<std::uint8_t>(sent[0][0]), 10);
  EXPECT_EQ(static_cast<std::uint8_t>(sent[0][1]), 77);
  EXPECT_EQ(static_cast<std::uint8_t>(sent[0][8]) << 8 | static_cast<std::uint8_t>(sent[0][9]), 0);
}

// After the dialog is answered Yes, the write sets FlashRequest to 1, lists all 57 pages in the
// transfer window and disables its own button.
TEST_F(MicroServiceCardTest, WriteFlashListsEveryPageInTheTransferWindow) {
  TFlashUpdate window;
  boxes_.SetAnswer(zov::IdYes);
  Service().Button(QStringLiteral("BitBtn36"))->click();
  EXPECT_EQ(FlashRequest.load(), 1);
  EXPECT_EQ(window.Pages().size(), 57);
  EXPECT_FALSE(Service().Button(QStringLiteral("BitBtn36"))->isEnabled());
}

// TSC 2 / MVC 3 gives position 8, the second byte of each code-104 request; combo index 1
// registers, clearing with 03 before starting with 01, and index 4 reads with 04. Grid row 0 is
// the head row, so a count of 1 means no entries.
TEST_F(MicroServiceCardTest, NewRegistrationSendsTheMachinePositionAndReadsEntries) {
  Mvc().IOLoggingTSC->setValue(2);
  Mvc().IOLoggingMVC->setValue(3);
  Mvc().Combobox1->setCurrentIndex(1);
  Mvc().BitBtn51->click();
  EXPECT_EQ(ClockSelectors(), std::vector<int>{0});
  const auto logs = card_.RequestsOf(104);
  ASSERT_EQ(logs.size(), 2U);
  EXPECT_EQ(logs[0], QByteArray::fromHex("0308"));  // the buffer cleared first
  EXPECT_EQ(logs[1], QByteArray::fromHex("0108"));
  EXPECT_EQ(Mvc().GroupBox3->title(), QStringLiteral("31.01.2024 10:15:02"));
  EXPECT_TRUE(Mvc().Autologg->isChecked());
  EXPECT_EQ(ReadVarFil("ZovMicro", "IOLoggingStarted", ""), QStringLiteral("1"));
  EXPECT_EQ(EventTexts().front(), QStringLiteral("I/O Logging activated for TSC :2 / MVC :3"));
  EXPECT_EQ(Mvc().Grid14->RowCount(), 1);  // the card's empty answer makes no row

  AnswerMvc(0x93, 1000);
  Mvc().Combobox1->setCurrentIndex(4);
  Mvc().BitBtn51->click();
  ASSERT_EQ(Mvc().Grid14->RowCount(), 2);
  EXPECT_EQ(Mvc().Grid14->Cells(1, 1), QStringLiteral("[ 10011 ]  (19)"));
  EXPECT_EQ(Mvc().Grid14->Cells(3, 1), QStringLiteral("10:16:43:1"));
  EXPECT_EQ(card_.RequestsOf(104).back(), QByteArray::fromHex("0408"));
  EXPECT_TRUE(Mvc().IOLogFast->isChecked());

  AnswerMvc(0x13, 0xFFFFFF);
  Mvc().BitBtn51->click();
  EXPECT_EQ(Mvc().Grid14->RowCount(), 2);  // an empty timer is no entry
}

// A silent card on code 104 leaves the rows already read in place, posts a blue error and frees
// the button after four 1 to 2 s tries.
TEST_F(MicroServiceCardTest, MvcReadFromASilentCardKeepsTheGridAndEndsWithinItsTries) {
  Mvc().IOLoggingTSC->setValue(1);
  Mvc().IOLoggingMVC->setValue(2);
  AnswerMvc(0x01, 50);
  Mvc().Combobox1->setCurrentIndex(4);
  Mvc().BitBtn51->click();
  ASSERT_EQ(Mvc().Grid14->RowCount(), 2);
  zov::test::ShortByteTimeOut quick;
  card_.FailCode(104, {SimFaultKind::Silence});
  events_.clear();
  const std::int64_t before = clock_.TickMs();
  Mvc().BitBtn51->click();
  const std::int64_t took = clock_.TickMs() - before;
  EXPECT_EQ(Mvc().Grid14->RowCount(), 2);
  EXPECT_EQ(Mvc().Grid14->Cells(1, 1), QStringLiteral("[ 00001 ]  (1)"));
  EXPECT_EQ(events_, (std::vector<Event>{{"Error starting I/O Logging for TSC :1 / MVC :2", 0x0000FF, 0}}));
  EXPECT_GE(took, 4 * 1000);
  EXPECT_LT(took, 4 * 2000);
  EXPECT_TRUE(Mvc().BitBtn51->isEnabled());

  // A registration that cannot start records the failed start.
  card_.FailCode(98, {SimFaultKind::Silence});
  // When the clock command also fails, the registration writes "Error" in the head row's column 5
  // and stores 0 as IOLoggingStarted.
  Mvc().Combobox1->setCurrentIndex(1);
  Mvc().BitBtn51->click();
  EXPECT_EQ(Mvc().Grid14->Cells(5, 0), QStringLiteral("Error"));
  EXPECT_EQ(ReadVarFil("ZovMicro", "IOLoggingStarted", ""), QStringLiteral("0"));
}

// FlashRequest 5 makes the next card turn read page zero, and PageControl3Change fills Grid12 with
// one column per card, master in column 1 and pump control in column 2, and the firmware date in
// row 2.
TEST_F(MicroServiceCardTest, VersionListShowsTheDatesReadFromTheCardsPageZero) {
  QByteArray page(TFlash::kPageSize, '\0');
  page[294] = 4;
  page[296] = 0x34;
  page[297] = 0x5B;
  page[298] = 6;
  page[300] = 0x30;
  page[301] = 0x3F;
  card_.SeedFlash(page);
  FlashRequest = 5;
  Turns(1);
  TMicroChartTools& charts = *form_.ServiceTools().Charts;
  charts.PageControl3Change();
  TMultiGrid& grid = *Service().Grid12;
  ASSERT_EQ(grid.RowCount(), 3);
  EXPECT_EQ(grid.Cells(2, 0), QStringLiteral("Firmvare Version"));
  EXPECT_EQ(grid.Cells(2, 1), QStringLiteral("27:02:13"));
  EXPECT_EQ(grid.Cells(1, 2), QStringLiteral("Pumpcontrol"));
  EXPECT_EQ(grid.Cells(2, 2), QStringLiteral("31:01:12"));

  // A card that stops answering: the list keeps what it showed.
  zov::test::ShortByteTimeOut quick;
  // With code 83 silent, one turn ends within two minutes, the grid keeps its old dates and
  // exactly one reading caution is raised.
  card_.FailCode(83, {SimFaultKind::Silence});
  FlashRequest = 5;
  const std::int64_t before = clock_.TickMs();
  Turns(1);
  EXPECT_LT(clock_.TickMs() - before, 120000);
  charts.PageControl3Change();
  EXPECT_EQ(grid.Cells(2, 1), QStringLiteral("27:02:13"));
  EXPECT_EQ(CountNotice(QStringLiteral("CAUTION!  MCU Reading error page:0")), 1);
}

// Fast reading ticks every 2500 ms; thirty replies with no entry stop it, return the timer to
// 60000 ms and enable the PDF button.
TEST_F(MicroServiceCardTest, FastReadingEndsAfterThirtyEmptyRepliesReadyForThePdf) {
  AnswerMvc(0x02, 40);
  Mvc().Combobox1->setCurrentIndex(0);
  Mvc().BitBtn51->click();
  ASSERT_EQ(Mvc().Grid14->RowCount(), 2);
  AnswerMvc(0, 0);  // the buffer is empty
  WriteVarFil("ZovMicro", "IOLogging", "True");
  Mvc().IOLogFast->setChecked(true);
  Mvc().IOLogFastClick();  // ticks at once
  EXPECT_EQ(Mvc().Timer8->interval(), 2500);
  for (int tick = 0; tick < 30; ++tick) Mvc().Timer8Timer();
  EXPECT_EQ(Mvc().Panel62->text(), QStringLiteral("Ready for PDF report"));
  EXPECT_FALSE(Mvc().IOLogFast->isChecked());
  EXPECT_EQ(Mvc().Timer8->interval(), 60000);
  EXPECT_TRUE(Mvc().SendPdf->isEnabled());
}

// Button29Click(false) writes the grid as semicolon-separated CRLF lines with a trailing
// semicolon, and Button29Click(true) reads them back into the grid and disables the ReadFile
// button.
TEST_F(MicroServiceCardTest, MvcLogGoesToItsFilesAndComesBack) {
  Mvc().Combobox1->setCurrentIndex(1);
  Mvc().BitBtn51->click();  // the registration starts at the card's clock
  AnswerMvc(0x93, 1000);
  Mvc().BitBtn51->click();
  Mvc().Button29Click(false);
  const QByteArray saved = tree_.ReadFile(QStringLiteral("Error/MVCSignals.txt"));
  EXPECT_EQ(saved, QByteArray("No;I/O-Value;0.1 sec.;Time;Date;Time Offset;Hold;\r\n"
                              "1;[ 10011 ]  (19);1011;10:16:43:1;31:01:2024;11;HoldON;\r\n"));
  Mvc().Button29Click(true);
  EXPECT_EQ(Mvc().Grid14->RowCount(), 2);
  EXPECT_EQ(Mvc().Grid14->Cells(6, 1), QStringLiteral("HoldON"));
  EXPECT_FALSE(Mvc().ReadFile->isEnabled());

  // The screen closed while logging automatically keeps the log in IO.txt.
  ASSERT_TRUE(Mvc().Autologg->isChecked());
  // Closing the form while automatic logging is on writes IO.txt as the registration time line
  // followed by the same rows as MVCSignals.txt.
  form_.close();
  EXPECT_EQ(tree_.ReadFile(QStringLiteral("Error/IO.txt")), QByteArray("31.01.2024 10:15:02\r\n") + saved);
}

// A purge sends code 99 twice, with selector 0 and then 1.
TEST_F(MicroServiceCardTest, QueuePurgeAsksBothRequestsAndSetsThePrepareState) {
  Service().PurgeDosingQueue(false);
  const auto requests = card_.RequestsOf(99);
  ASSERT_EQ(requests.size(), 2U);
  EXPECT_EQ(requests[0], QByteArray(1, '\0'));
  EXPECT_EQ(requests[1], QByteArray(1, '\1'));
  EXPECT_EQ(EventTexts(), std::vector<QString>{QStringLiteral("Queue purging")});

  // After a calibration the purge says so and puts the calibration in its Prepare state.
  form_.SetCalibrationState(0);
  Service().PurgeDosingQueue(true);
  EXPECT_EQ(card_.RequestsOf(99).size(), 4U);
  EXPECT_EQ(EventTexts().back(), QStringLiteral("Queue purging after calibrate"));
  EXPECT_EQ(form_.CalibrationState(), 5);
}

// The reset zeroes the tube service count, sends clock selector 8, and records the time and the
// old hours in PumpLifeTimeReset.INI.
TEST_F(MicroServiceCardTest, PumpLifeResetClearsTheCountAndNotesTheHours) {
  SetMicroValue("TubeServiceCount", 4);
  Service().Button(QStringLiteral("BitBtn5"))->click();
  EXPECT_EQ(MicroValue("TubeServiceCount"), 0U);
  EXPECT_EQ(ClockSelectors(), std::vector<int>{8});
  const QByteArray ini = tree_.ReadFile(QStringLiteral("Error/PumpLifeTimeReset.INI"));
  EXPECT_TRUE(ini.contains("[PumpTubeService]")) << ini.toStdString();
  EXPECT_TRUE(ini.contains("31.01.2024 10:15:02=0")) << ini.toStdString();
  EXPECT_EQ(events_.back().text, QStringLiteral("Reset pump life timer"));
}

// ResetShared clears the dirty marks between passes; either way the reload sets ReloadFlag, marks
// page 0 dirty and sends selector 5, but only with Update on does the transfer window list page 0.
TEST_F(MicroServiceCardTest, ReloadHardwareVariablesSetsTheFlagAndMarksPageZeroWithOrWithoutUpdate) {
  for (bool update : {false, true}) {
    SCOPED_TRACE(update ? "with Update" : "without Update");
    ResetShared();
    TFlashUpdate window;
    MicroUpdateEnabled = update;
    const std::size_t sent = ClockSelectors().size();
    Service().Button(QStringLiteral("BitBtn11"))->click();
    EXPECT_EQ(MicroValue("ReloadFlag"), 1U);
    EXPECT_TRUE(MicroPageDirty[0].load());
    // The transfer window lists the page only while "Update" is on.
    EXPECT_EQ(window.Pages(), update ? QList<int>{0} : QList<int>{});
    ASSERT_EQ(ClockSelectors().size(), sent + 1);
    EXPECT_EQ(ClockSelectors().back(), 5);
    EXPECT_TRUE(Service().Button(QStringLiteral("BitBtn11"))->isEnabled());
  }
}

// Only machines up to MachineCount are cleaned, so machine 3 keeps its 500, and the button hides
// itself after use.
TEST_F(MicroServiceCardTest, QueueTimeCleanedForEveryMachine) {
  SetMicroValue("MachineCount", 2);
  for (int m = 1; m <= 3; ++m) SetMicroValue("MachineSetupWord", 500, m);
  Service().Button15Click();
  EXPECT_EQ(MicroValue("MachineSetupWord", 1), 0U);
  EXPECT_EQ(MicroValue("MachineSetupWord", 2), 0U);
  EXPECT_EQ(MicroValue("MachineSetupWord", 3), 500U);
  EXPECT_TRUE(Service().Button(QStringLiteral("Button15"))->isHidden());
}

}  // namespace
