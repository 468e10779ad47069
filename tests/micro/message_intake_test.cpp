/*
 * Tests TMicroMessageIntake, which decides for each micro message whether to list it through its
 * callback, file it in the yearly out-of-number log, open the message window or switch the screen
 * to its com-error state. RecordingScreen stands in for the screen and records one text per call,
 * so a test can compare a whole call sequence. The line callback keeps every listed message. SetUp
 * writes three washers to the var file, and the range checks on machine numbers depend on that
 * count.
 */
#include "micro/message_intake.h"

#include <gtest/gtest.h>

#include <QTextEdit>

#include <vector>

#include "core/directories.h"
#include "core/ini_access.h"
#include "core/text_tables.h"
#include "core/translation.h"
#include "micro/flash_image.h"
#include "tests/support/qt_print.h"
#include "tests/support/temp_tree.h"

namespace {

// Records what the intake does to the screen, one line per call.
class RecordingScreen : public TMicroScreenOps {
 public:
  QStringList calls;
  // ComErrorHelpContext returns this value, and ShowComState reads it to tell whether a failure is
  // being shown.
  int helpContext = 0;

  void SetComErrorVisible(bool visible) override { calls << QStringLiteral("visible %1").arg(visible); }
  void SetComErrorCaption(const QString& caption) override { calls << "caption " + caption; }
  int ComErrorHelpContext() const override { return helpContext; }
  void SetComErrorHelpContext(int context) override {
    helpContext = context;
    calls << QStringLiteral("help %1").arg(context);
  }
  void SetCardControlsOn(bool on) override { calls << QStringLiteral("controls %1").arg(on); }
  void SetIndicator(Indicator which, const QString& picture, const QString& hint) override {
    calls << QStringLiteral("indicator %1 %2 %3").arg(static_cast<int>(which)).arg(picture, hint);
  }
  void SetCheckingText(const QString& text) override { calls << "checking [" + text + "]"; }
  void ResetProcessPicture(int machineCount) override { calls << QStringLiteral("reset %1").arg(machineCount); }
  void SetCaption(const QString& caption) override { calls << "screen caption " + caption; }
};

struct Line {
  bool isError;
  int machine;
  QString detail, text;
  int number, colour;
  bool operator==(const Line&) const = default;
};

class MessageIntakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.UseStandardDirectories();
    MicroFlashImage.Clear();
    WriteVarFil("ZovMicro", "WashExtractorsMicro", "3");
  }
  void TearDown() override { MicroFlashImage.Clear(); }

  // A fixed time lets the out-of-number file name and its lines be checked exactly.
  MicroMessage Message(bool isError, int machine, int number) {
    MicroMessage m;
    m.isError = isError;
    m.machine = machine;
    m.number = number;
    m.time = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7));
    m.detail = "detail";
    m.colour = 0x008000;
    return m;
  }
  // The year in the name matches the fixed message time.
  QByteArray OutOfNumberFile() { return tree_.ReadFile("Error/EventOutOfNumber2026.Txt"); }

  zov::test::TempTree tree_;
  RecordingScreen screen_;
  std::vector<Line> lines_;
  TMicroMessageIntake intake_{screen_, [this](bool isError, int machine, const QDateTime&, const QString& detail,
                                              const QString& text, int number, int colour) {
                                lines_.push_back({isError, machine, detail, text, number, colour});
                              }};
};

struct IntakeRow {
  const char* name;
  bool isError;
  int machine, number;
  bool listed, filed;
};

TEST_F(MessageIntakeTest, RangeChecksDecideWhereAMessageGoes) {
  // With three washers: an event for machine 4 (the station) is listed; machines 5 and 0 are out
  // of range and filed; error 76 is listed; error 77 and event 76 are dropped without being filed.
  const IntakeRow rows[] = {
      {"event for the station itself", false, 4, 3, true, false},
      {"event for count + 2", false, 5, 3, false, true},
      {"error for machine 0", true, 0, 3, false, true},
      {"error 76", true, 1, 76, true, false},
      {"event 76", false, 1, 76, false, false},
      {"error 77", true, 1, 77, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    lines_.clear();
    // Growth of the file, not its content, shows that a row was filed.
    const auto before = OutOfNumberFile().size();
    intake_.TakeMessage(Message(row.isError, row.machine, row.number));
    EXPECT_EQ(lines_.size(), row.listed ? 1u : 0u);
    EXPECT_EQ(OutOfNumberFile().size() > before, row.filed);
    // None of these range outcomes touches the screen.
    EXPECT_TRUE(screen_.calls.isEmpty());
  }
  const QByteArray file = OutOfNumberFile();
  // The header is written once, with either line ending; each filed line is
  // time;machine;detail;number.
  EXPECT_TRUE(file.startsWith("DateTime;Machine;MldString;MldNumber\r\n") || file.startsWith("DateTime;Machine;MldString;MldNumber\n"));
  EXPECT_EQ(file.count("DateTime;"), 1);
  EXPECT_TRUE(file.contains("04.03.2026 05:06:07;5;detail;3"));
  EXPECT_TRUE(file.contains("04.03.2026 05:06:07;0;detail;3"));
}

TEST_F(MessageIntakeTest, ListedLineCarriesTheBuiltInText) {
  intake_.TakeMessage(Message(true, 2, 5));
  ASSERT_EQ(lines_.size(), 1u);
  // Without a language file the text comes from the built-in error table, indexed by number.
  EXPECT_EQ(lines_[0], (Line{true, 2, "detail", QString::fromUtf8(ErrorTexts[5]), 5, 0x008000}));
}

TEST_F(MessageIntakeTest, TextComesFromTheLanguageFile) {
  LanguageFile = LanguageDir + "Norsk";
  // A Norsk file with event 7 replaces the built-in text.
  tree_.WriteFile("Language/Norsk.ini", "[Events]\r\n7=Sju\r\n");
  intake_.TakeMessage(Message(false, 1, 7));
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0].text, "Sju");
}

TEST_F(MessageIntakeTest, ShownMessagesOpenTheWindowWithTheirCountdown) {
  TMessageForm form;
  auto first = Message(false, 1, 7);
  first.show = true;
  first.seconds = 9;
  intake_.TakeMessage(first);
  EXPECT_TRUE(form.isVisible());
  // The title shows the countdown seconds of the message.
  EXPECT_EQ(form.windowTitle(), "9");
  // The line is time, built-in event text and detail; the same line is stored in ProdInfo4Msg.
  const QString line = "04.03.2026 05:06:07: " + QString::fromUtf8(EventTexts[7]) + " detail";
  EXPECT_EQ(form.Memo1->toPlainText(), line);
  EXPECT_TRUE(form.Memo1->font().bold());
  EXPECT_EQ(ReadVarFil("ZovMicro", "ProdInfo4Msg", ""), line);

  auto second = first;
  second.seconds = 20;
  // A second shown message adds a line and restarts the countdown at its own seconds; both
  // messages are listed as well.
  intake_.TakeMessage(second);
  EXPECT_EQ(form.windowTitle(), "20");
  EXPECT_EQ(form.Memo1->toPlainText().count('\n'), 1);
  EXPECT_EQ(lines_.size(), 2u);

  // Closing the window clears ProdInfo4Msg.
  form.close();
  EXPECT_EQ(ReadVarFil("ZovMicro", "ProdInfo4Msg", "x"), "");
}

TEST_F(MessageIntakeTest, ComErrorTurnsTheScreenToItsErrorState) {
  SetMicroValue("MachineCount", 6);
  auto m = Message(true, 1, 3);
  // A com error is not listed. Instead the screen shows its detail as the caption, switches
  // controls and indicators to error, and resets the picture for the six machines in MachineCount.
  m.comError = 1;
  m.detail = "No answer";
  intake_.TakeMessage(m);
  EXPECT_TRUE(lines_.empty());
  const QStringList expected = {
      "visible 1",
      "caption No answer",
      "help 1",
      "caption Com Error",
      "controls 0",
      "indicator 0 Button3 MCU-TSC Serious error",
      "indicator 1 Button3 MCU-TMC Serious error",
      "indicator 2 Button3 PWR Serious error",
      "checking []",
      "help 0",
      "reset 6",
  };
  EXPECT_EQ(screen_.calls, expected);

  // Without a failure being shown nothing changes.
  screen_.calls.clear();
  // With help context 0 nothing changes; with context 1 the caption and controls are restored and
  // the context is set back to 0.
  intake_.ShowComState(true);
  EXPECT_TRUE(screen_.calls.isEmpty());
  screen_.helpContext = 1;
  intake_.ShowComState(true);
  EXPECT_EQ(screen_.calls, (QStringList{"caption Com Error", "controls 1", "help 0"}));
}

TEST_F(MessageIntakeTest, SystemCaptionNamesTheTypeAndNumber) {
  // System types 0, 2, 3 and 4 name the system, while 1 and 5 leave the name empty; the system
  // number always follows in brackets.
  const std::pair<int, QString> rows[] = {{0, "MICRO (12)"}, {1, " (12)"}, {2, "ZADAV (12)"}, {3, "MICRO+ (12)"},
                                          {4, "MICRO- (12)"}, {5, " (12)"}};
  SetMicroValue("SystemNumber", 12);
  for (const auto& [type, caption] : rows) {
    screen_.calls.clear();
    SetMicroValue("System1", static_cast<std::uint32_t>(type));
    intake_.ShowSystemCaption();
    EXPECT_EQ(screen_.calls, QStringList{"screen caption " + caption});
  }
  screen_.calls.clear();
  intake_.SetCaptionText("Reading");
  EXPECT_EQ(screen_.calls, QStringList{"screen caption Reading"});
}

}  // namespace
