/*
 * Checks WriteEventLine through a thread object that never runs, recording through
 * RecordingThreadServices what reaches the event and error lists. A line reads
 * M<machine>;<colour>;<time>;<number>:<text>, with ':' and the detail appended when a detail is
 * given. For a nonzero number the text is taken from the language file's [Errors] or [Events]
 * section, or written into it. With MasterSlaveMode on, each line is also appended to a running
 * file in Data. The fixture sets the shared clock, language file and mode, and resets them on
 * teardown.
 */
#include "mcu/event_line_writer.h"

#include "core/directories.h"
#include "core/translation.h"
#include "mcu/mcu_thread.h"
#include "platform/clock.h"
#include "platform/ini_file.h"
#include "tests/mcu/mcu_thread_recording_services.h"
#include "tests/support/temp_tree.h"

#include <gtest/gtest.h>

namespace {

using zov::test::RecordingThreadServices;

// A thread that never runs: WriteEventLine called in the main thread hands its line over
// at once.
class IdleThread : public TMCU {
 public:
  IdleThread() : TMCU(3, QStringLiteral("Trobbel")) {}
  void SaveState() override {}

 protected:
  void Execute() override {}
};

class EventLineTest : public ::testing::Test {
 protected:
  // The fixed start time gives the 10:15:02 seen in the expected lines.
  EventLineTest() : clock_(QDateTime(QDate(2024, 1, 31), QTime(10, 15, 2))) {
    tree_.UseStandardDirectories();
    zov::SetClock(&clock_);
  }
  // The writer reads these globals, so clearing them keeps one test's settings out of the next.
  ~EventLineTest() override {
    LanguageFile.clear();
    MasterSlaveMode = false;
    zov::SetClock(nullptr);
  }

  void UseLanguage(const QByteArray& body) {
    tree_.WriteFile(QStringLiteral("Language/Norsk.ini"), body);
    // LanguageFile is given without extension, while the file on disk is Norsk.ini.
    LanguageFile = LanguageDir + QStringLiteral("Norsk");
  }
  // Reads back what the writer stored; '<missing>' marks an absent key.
  QString Stored(const char* section, int key) const {
    return zov::IniFile::Read(tree_.Path(QStringLiteral("Language/Norsk.ini")), QLatin1String(section),
                              QString::number(key), QStringLiteral("<missing>"));
  }
  // The lines the lists received, as "E:" (error list) or "V:" (event list) + line.
  std::vector<QString> ListLines() const {
    std::vector<QString> out;
    for (const auto& c : services_.Calls())
      if (c.what == QLatin1String("AddEventLine")) out.push_back((c.flag ? "E:" : "V:") + c.text);
    return out;
  }

  zov::test::TempTree tree_;
  zov::ManualClock clock_;
  RecordingThreadServices services_;
  IdleThread thread_;
};

struct EventLineCase {
  const char* name;
  const char* language;  // language file body; nullptr: no language file
  bool isError;
  int machine;
  int colour;
  int number;
  const char* text;
  const char* detail;
  const char* line;            // what the list receives
  const char* storedSection;   // the entry the language file must hold afterwards
  const char* stored;          // nullptr: the section must not hold the number
};

class EventLineTable : public EventLineTest, public ::testing::WithParamInterface<EventLineCase> {};

// Writes one line, then checks that the list got exactly that line and, where a language file
// exists, what its entry now holds.
TEST_P(EventLineTable, LineReachesTheListAndTheLanguageFileLearnsMissingTexts) {
  const EventLineCase& c = GetParam();
  if (c.language) UseLanguage(c.language);
  thread_.WriteEventLine(c.isError, c.machine, c.colour, c.number, QString::fromUtf8(c.text),
                         QString::fromUtf8(c.detail));
  EXPECT_EQ(ListLines(), std::vector<QString>{QString::fromUtf8(c.line)});
  if (c.language) {
    EXPECT_EQ(Stored(c.storedSection, c.number), c.stored ? QString::fromUtf8(c.stored) : "<missing>");
  }
}

// With 56=Dosering startet the list shows that text. An [Events] holding only 55 leaves 56
// unknown, so the given text is both shown and stored under 56. An empty entry counts as unknown
// too.
INSTANTIATE_TEST_SUITE_P(
    Cases, EventLineTable,
    ::testing::Values(
        // Number 0 is a free text: nothing is looked up, and the text's own trailing ':'
        // stays before the detail's.
        EventLineCase{"FreeTextKeepsItsColon", "[Errors]\r\n0=Never used\r\n", true, 0, 0, 0,
                      "Restored communication to MCU:", "[(3)].",
                      "E:M0;0;10:15:02;0:Restored communication to MCU::[(3)].", "Errors", "Never used"},
        EventLineCase{"MissingEntryIsLearned", "[Events]\r\n55=Other\r\n", false, 5, 16711680, 56, "Dosing started",
                      "[(1) (3)].", "V:M5;16711680;10:15:02;56:Dosing started:[(1) (3)].", "Events",
                      "Dosing started"},
        EventLineCase{"EntryReplacesTheText", "[Events]\r\n56=Dosering startet\r\n", false, 5, 16711680, 56,
                      "Dosing started", "[(1) (3)].", "V:M5;16711680;10:15:02;56:Dosering startet:[(1) (3)].",
                      "Events", "Dosering startet"},
        EventLineCase{"EmptyEntryIsWrittenWithTheText", "[Errors]\r\n34=\r\n", true, 9, 255, 34,
                      "Lost communication to MCU", "", "E:M9;255;10:15:02;34:Lost communication to MCU", "Errors",
                      "Lost communication to MCU"},
        // The error list's texts come from [Errors] even when [Events] holds the number.
        EventLineCase{"ErrorsUseTheirOwnSection", "[Events]\r\n34=Hendelse\r\n[Errors]\r\n34=Feil\r\n", true, 1, 255,
                      34, "Lost communication to MCU", "[(17)].", "E:M1;255;10:15:02;34:Feil:[(17)].", "Errors",
                      "Feil"},
        EventLineCase{"WithoutLanguageTheTextStands", nullptr, false, 2, 65280, 12, "Program start", "",
                      "V:M2;65280;10:15:02;12:Program start", nullptr, nullptr},
        // A free text without number does not reach the language file at all.
        EventLineCase{"FreeTextIsNotLearned", "[Events]\r\n", false, 3, 0, 0, "Operator note", "x",
                      "V:M3;0;10:15:02;0:Operator note:x", "Events", nullptr}),
    [](const ::testing::TestParamInfo<EventLineCase>& info) { return std::string(info.param.name); });

// With the mode off no running file appears, though that first line still reaches the list, making
// four list lines in all.
TEST_F(EventLineTest, RunningFilesAreKeptOnlyOnAMasterSlavePair) {
  thread_.WriteEventLine(false, 1, 0, 12, QStringLiteral("Program start"), QString());
  EXPECT_FALSE(tree_.Exists(QStringLiteral("Data/Events.Txt")));
  EXPECT_FALSE(tree_.Exists(QStringLiteral("Data/Errors.Txt")));

  MasterSlaveMode = true;
  thread_.WriteEventLine(false, 1, 0, 12, QStringLiteral("Program start"), QString());
  // 61 s later gives the 10:16:03 in the following lines.
  clock_.Advance(61000);
  thread_.WriteEventLine(false, 2, 0, 13, QStringLiteral("Program stop"), QStringLiteral("[(x)]."));
  thread_.WriteEventLine(true, 0, 255, 34, QStringLiteral("Lost communication to MCU"), QString());
  // The partner's reader skips the first line, which a new file leaves empty.
  EXPECT_EQ(tree_.ReadFile(QStringLiteral("Data/Events.Txt")),
            "\r\nM1;0;10:15:02;12:Program start\r\nM2;0;10:16:03;13:Program stop:[(x)].\r\n");
  EXPECT_EQ(tree_.ReadFile(QStringLiteral("Data/Errors.Txt")), "\r\nM0;255;10:16:03;34:Lost communication to MCU\r\n");
  EXPECT_EQ(ListLines().size(), 4u);
}

TEST_F(EventLineTest, RunningFileOfAnotherSpellingIsContinued) {
  MasterSlaveMode = true;
  // A file whose name differs only in case is appended to, and no Events.Txt is made beside it.
  tree_.WriteFile(QStringLiteral("Data/events.txt"), "\r\nM1;0;09:00:00;12:Program start\r\n");
  thread_.WriteEventLine(false, 1, 0, 13, QStringLiteral("Program stop"), QString());
  EXPECT_EQ(tree_.ReadFile(QStringLiteral("Data/events.txt")),
            "\r\nM1;0;09:00:00;12:Program start\r\nM1;0;10:15:02;13:Program stop\r\n");
  EXPECT_FALSE(tree_.Exists(QStringLiteral("Data/Events.Txt")));
}

TEST_F(EventLineTest, FailedRunningFileStillReachesTheList) {
  MasterSlaveMode = true;
  // A missing folder makes the running-file write fail.
  DataDir = tree_.Path(QStringLiteral("NoSuchFolder/"));
  thread_.WriteEventLine(true, 0, 255, 34, QStringLiteral("Lost communication to MCU"), QString());
  EXPECT_EQ(ListLines(), std::vector<QString>{QStringLiteral("E:M0;255;10:15:02;34:Lost communication to MCU")});
}

// The ':' and detail follow only a non-empty detail; an empty text still leaves its ':' after the
// number.
TEST(EventLineCompose, DetailOnlyWhenGiven) {
  EXPECT_EQ(ComposeEventLine(QStringLiteral("M1;0;08:00:00;"), 7, QStringLiteral("a"), QString()),
            QStringLiteral("M1;0;08:00:00;7:a"));
  EXPECT_EQ(ComposeEventLine(QStringLiteral("M1;0;08:00:00;"), 7, QString(), QStringLiteral("d")),
            QStringLiteral("M1;0;08:00:00;7::d"));
}

}  // namespace
