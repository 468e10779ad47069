/*
 * Tests for the text logs. A header is written only when a file is created, an existing file keeps
 * its encoding and its spelling, runtime errors go to a yearly file, and product columns come from
 * the settings. Weekly production logs are mirrored to a second sync folder, and week-end marks,
 * many writers at once and a full disk are also covered. The ClockedTree base supplies the tree
 * and a manual clock that reads 5 March 2024, 10:15:30, and the header strings are process-wide,
 * so TearDown empties them.
 */
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/text_logs.h"
#include "platform/clock.h"
#include "platform/text_codec.h"
#include "tests/core/clocked_tree.h"

#include <QDir>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <csignal>
#include <thread>
#include <vector>

namespace {

class TextLogs : public zov::test::ClockedTree {
 protected:
  // The headers are global strings filled by the Init functions; emptying them keeps one test's
  // product columns out of the next.
  void TearDown() override {
    ClockedTree::TearDown();
    for (QString* h : {&ExtractorLogHeader, &MachineDosingLogHeader}) h->clear();
    for (QString& h : CsvLogHeaders) h.clear();
  }
  // The three product names are always written. A null list writes no MachineDosing.ini at all,
  // while an empty but not null list would still write the file with an empty Products key.
  void Products(const QByteArray& list) {
    tree.WriteFile(QStringLiteral("Data/VarFil.ini"),
                   "[Products]\r\nProduct1=Alkali\r\nProduct2=Soap\r\nProduct3=Sour\r\n");
    if (!list.isNull())
      tree.WriteFile(QStringLiteral("Data/MachineDosing.ini"), "[MachineDosing]\r\nProducts=" + list + "\r\n");
  }
};

// The header goes only into a newly created file, so the second line adds no header. An empty
// header still gives an empty first line. AppendTextLine writes no header, and a missing folder is
// not created: the append fails.
TEST_F(TextLogs, HeaderIsWrittenOnlyWhenTheFileIsCreated) {
  const QString file = tree.Path(QStringLiteral("Error/x.txt"));
  EXPECT_TRUE(AppendLogLine(file, QStringLiteral("A;B"), QStringLiteral("1;2")));
  EXPECT_TRUE(AppendLogLine(file, QStringLiteral("A;B"), QStringLiteral("3;4")));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/x.txt")), QByteArray("A;B\r\n1;2\r\n3;4\r\n"));

  const QString bare = tree.Path(QStringLiteral("Error/y.txt"));
  EXPECT_TRUE(AppendLogLine(bare, QString(), QStringLiteral("only")));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/y.txt")), QByteArray("\r\nonly\r\n"));

  AppendTextLine(tree.Path(QStringLiteral("Error/z.txt")), QStringLiteral("plain"));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/z.txt")), QByteArray("plain\r\n"));

  EXPECT_FALSE(AppendLogLine(tree.Path(QStringLiteral("missing/folder/x.txt")), QString(), QStringLiteral("l")));
}

// The existing file is found under a spelling in another case and keeps both its name and its
// single-byte encoding. Its header argument is ignored because the file already exists. A new file
// is written in UTF-8.
TEST_F(TextLogs, AppendFindsTheFileWhateverItsCaseAndKeepsItsEncoding) {
  tree.WriteFile(QStringLiteral("Error/Old.TXT"), "Navn\r\nK\xF8ln\r\n");  // Windows-1252
  EXPECT_TRUE(AppendLogLine(tree.Path(QStringLiteral("Error/old.txt")), QStringLiteral("ignored"),
                            QString::fromUtf8("Tr\u00f8ndelag")));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/Old.TXT")), QByteArray("Navn\r\nK\xF8ln\r\nTr\xF8ndelag\r\n"));
  EXPECT_FALSE(tree.Exists(QStringLiteral("Error/old.txt")));

  EXPECT_TRUE(AppendLogLine(tree.Path(QStringLiteral("Error/new.txt")), QString::fromUtf8("\u00c6"), QStringLiteral("x")));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/new.txt")), QByteArray("\xC3\x86\r\nx\r\n"));
}

// WriteTextFile writes the text exactly as given, WriteSingleLineFile replaces the contents with
// one CR LF-ended line, and AppendHashLine adds a "#" line only to a file that already exists.
TEST_F(TextLogs, RewritesAndHashMarks) {
  const QString file = tree.Path(QStringLiteral("Data/one.txt"));
  EXPECT_TRUE(WriteTextFile(file, QStringLiteral("abc")));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Data/one.txt")), QByteArray("abc"));
  EXPECT_TRUE(WriteSingleLineFile(file, QStringLiteral("line")));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Data/one.txt")), QByteArray("line\r\n"));
  AppendHashLine(file);
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Data/one.txt")), QByteArray("line\r\n#\r\n"));
  AppendHashLine(tree.Path(QStringLiteral("Data/none.txt")));
  EXPECT_FALSE(tree.Exists(QStringLiteral("Data/none.txt")));
}

// The message's CR LF becomes one blank, each entry reads date and time;source;message, and the
// yearly file starts with an empty header line. AppendYearLog names its file from the base name
// and the clock's year in the error folder.
TEST_F(TextLogs, RuntimeErrorLineIsThreeFieldsInTheYearlyFile) {
  AppendRuntimeErrorLine(QStringLiteral("Trobbel"), QStringLiteral("Access violation\r\nat 0x0"));
  AppendRuntimeErrorLine(QStringLiteral("Util"), QStringLiteral("second"));
  EXPECT_EQ(tree.RuntimeErrors(2024),
            QByteArray("\r\n05.03.2024 10:15:30;Trobbel;Access violation at 0x0\r\n"
                       "05.03.2024 10:15:30;Util;second\r\n"));
  AppendYearLog(QStringLiteral("text"), QStringLiteral("Date;Text"), QStringLiteral("system_errors"));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/system_errors2024.txt")),
            QByteArray("Date;Text\r\n05.03.2024 10:15:30;text\r\n"));
}

// Each case pairs a stored product list with the product columns expected after the fixed ones.
// "1;2;3" and "1;2;3;" differ only by the closing ';', yet only the second gives all three names.
TEST_F(TextLogs, ProductColumnsStopWhenOneCharacterIsLeft) {
  const struct {
    QByteArray list;  // null: no list stored
    const char* columns;
  } cases[] = {
      {"1;2;3", "Alkali;Soap;"},
      {"1;2;3;", "Alkali;Soap;Sour;"},
      {QByteArray(), ";"},
      {"2", "Soap;"},
      {"12;3", ";"},
  };
  for (const auto& c : cases) {
    Products(c.list);
    InitExtractorLogHeader();
    EXPECT_EQ(ExtractorLogHeader, QStringLiteral("Date;Time;Customer;Extractor;Class;ClassName;Kilo;") +
                                      QLatin1String(c.columns))
        << c.list.constData();
    // Removed after each case, so a case with a null list finds no list left from the one before.
    QFile::remove(tree.Path(QStringLiteral("Data/MachineDosing.ini")));
  }
}

// With ZovMicro=1 the product columns come from ProductSt instead of the product names. The
// machine-dosing header stays empty until ExtraFile is True.
TEST_F(TextLogs, MicroSystemTakesItsProductTextAndDosingHeaderNeedsExtraFile) {
  tree.WriteFile(QStringLiteral("Data/VarFil.ini"),
                 "[Program]\r\nZovMicro=1\r\n[ZovMicro]\r\nProductSt=P1;P2\r\n[Products]\r\nProduct1=Alkali\r\n");
  tree.WriteFile(QStringLiteral("Data/MachineDosing.ini"), "[MachineDosing]\r\nProducts=1;\r\n");
  InitExtractorLogHeader();
  EXPECT_EQ(ExtractorLogHeader, QStringLiteral("Date;Time;Customer;Extractor;Class;ClassName;Kilo;P1;P2;"));
  InitMachineDosingLogHeader();
  EXPECT_TRUE(MachineDosingLogHeader.isEmpty());
  WriteVarFil(QStringLiteral("Program"), QStringLiteral("ExtraFile"), QStringLiteral("True"));
  InitMachineDosingLogHeader();
  EXPECT_EQ(MachineDosingLogHeader,
            QStringLiteral("Date;MachineName;Class;ClassName;StartTime;EndTime;Batchnumber;CustomerName;"
                           "TempOKStatus;EstimatedTimeOnTemp;ProgrammedTimeTemp;DosingStatus;Alkali;CNT;T.Point;T.Value"));
}

// The file name is EX followed by the two-digit year and ISO week: 5 March 2024 is in week 10, so
// EX2410. The header is written once, and sync2 holds the same bytes. The clock moves 60000 ms to
// 10:16:30. A line given its own time is dated with it and goes to that time's week, so Sunday 3
// March lands in EX2409.
TEST_F(TextLogs, ExtractorProductionLogGetsItsHeaderOncePerWeekAndItsMirror) {
  Products("1;");
  InitExtractorLogHeader();
  EXPECT_TRUE(AppendExtractorProductionLine(QStringLiteral("12;3;5;Cotton;40;1,5"), false, QDateTime()));
  clock.Advance(60000);
  EXPECT_TRUE(AppendExtractorProductionLine(QStringLiteral("13;3;5;Cotton;40;1,5"), false, QDateTime()));
  const QByteArray expected =
      "Date;Time;Customer;Extractor;Class;ClassName;Kilo;Alkali;\r\n"
      "2024-03-05;10:15:30;12;3;5;Cotton;40;1,5\r\n"
      "2024-03-05;10:16:30;13;3;5;Cotton;40;1,5\r\n";
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Log/sync/EX2410.Txt")), expected);
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Log/sync2/EX2410.Txt")), expected);

  // Sunday 23:59 of week 9, written on Tuesday of week 10.
  const QDateTime sunday(QDate(2024, 3, 3), QTime(23, 59, 0));
  EXPECT_TRUE(AppendExtractorProductionLine(QStringLiteral("late"), true, sunday));
  EXPECT_TRUE(tree.ReadFile(QStringLiteral("Log/sync/EX2409.Txt")).endsWith("2024-03-03;23:59:00;late\r\n"));
}

// Each shared log is checked for its file name, its header, its one line, and whether a twin
// exists in sync2. The extractor temperature file is named by date and two-digit extractor number;
// machine dosing goes to Prod and to its copy with "_", neither mirrored. Pump calibration is
// yearly, and FTP results are kept per year and month in Zip.
TEST_F(TextLogs, EachSharedLogHasItsFileHeaderAndLine) {
  tree.WriteFile(QStringLiteral("Data/CBWDosing.ini"), "[Tunnel2]\r\nProducts=1;\r\n");
  Products("1;");
  WriteVarFil(QStringLiteral("Program"), QStringLiteral("ExtraFile"), QStringLiteral("True"));
  InitMachineDosingLogHeader();
  InitTunnelLogHeader(2);

  AppendExtractorTempLine(7, QStringLiteral("60;3"));
  EXPECT_TRUE(AppendMachineDosingLine(QStringLiteral("W1;5")));
  EXPECT_TRUE(AppendMachineDosingLineCopy(QStringLiteral("W1;5")));
  EXPECT_TRUE(AppendTunnelProductionLine(2, QStringLiteral("4;CBW2;7;Towels;50")));
  EXPECT_TRUE(AppendPumpCalibrationLine(3, QStringLiteral("2;4;100;110")));
  EXPECT_TRUE(AppendFtpResultLine(QStringLiteral("EX2410.Txt;1200;OK")));

  const struct {
    const char* file;
    const char* header;
    const char* line;
    bool mirrored;
  } cases[] = {
      {"Log/sync/EXTEMP2024030507.Txt", "Time;Temp;Step", "10:15:30;60;3", true},
      {"Prod/2410.Txt", nullptr, "05.03.2024;W1;5", false},
      {"Prod/2410_.Txt", nullptr, "05.03.2024;W1;5", false},
      {"Log/sync/CBW22410.Txt", "Date;Time;Customer;CBW;Class;Classname;Kilo;Alkali;",
       "2024-03-05;10:15:30;4;CBW2;7;Towels;50", true},
      {"Log/sync/PumpCalibrate2024.Txt",
       "Mach;Date;Time;Prod;Col;OldC;NewC;1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21;22;23;24;25;26;27;"
       "28;29;30;User",
       "3;05.03.2024;10:15:30;2;4;100;110", true},
      {"Zip/FTPResult_2024_3.Txt", "Date;Time;File;Bytes;Result", "05.03.2024;10:15:30;EX2410.Txt;1200;OK", false},
  };
  for (const auto& c : cases) {
    const QString file = QLatin1String(c.file);
    // A null header stands for the machine-dosing header built by InitMachineDosingLogHeader
    // above.
    const QByteArray header = c.header ? QByteArray(c.header) : MachineDosingLogHeader.toUtf8();
    EXPECT_EQ(tree.ReadFile(file), header + "\r\n" + c.line + "\r\n") << c.file;
    const QString mirror = QStringLiteral("Log/sync2/") + file.section(QLatin1Char('/'), -1);
    EXPECT_EQ(tree.Exists(mirror), c.mirrored) << c.file;
  }
}

// Four threads append 50 lines each, and the file must end with all 200 lines under a single
// header, its sync2 twin identical.
TEST_F(TextLogs, SharedLogTakesEveryLineFromManyThreadsWithOneHeader) {
  tree.WriteFile(QStringLiteral("Data/CBWDosing.ini"), "[Tunnel1]\r\nProducts=1;\r\n");
  Products("1;");
  InitTunnelLogHeader(1);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 50; ++i) AppendTunnelProductionLine(1, QStringLiteral("%1;%2").arg(t).arg(i));
    });
  for (auto& th : threads) th.join();
  const QList<QByteArray> lines = tree.ReadFile(QStringLiteral("Log/sync/CBW12410.Txt")).split('\n');
  // Splitting at '\n' gives the header, the 200 lines, and the empty piece after the last CR LF,
  // 202 pieces in all.
  ASSERT_EQ(lines.size(), 1 + 200 + 1);  // header, the lines, the empty rest after the last CR LF
  EXPECT_EQ(lines[0], QByteArray("Date;Time;Customer;CBW;Class;Classname;Kilo;Alkali;\r"));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Log/sync2/CBW12410.Txt")),
            tree.ReadFile(QStringLiteral("Log/sync/CBW12410.Txt")));
}

// With no logs, nothing is created. For 2 tunnels and 3 March 2024 (week 9), the existing EX and
// CBW2 logs each get a "#" line, and the missing CBW1 log is not created.
TEST_F(TextLogs, WeekEndMarksOnlyExistingProductionLogs) {
  MarkProductionWeekEnd(2, QDate(2024, 3, 3));
  EXPECT_TRUE(QDir(tree.Path(QStringLiteral("Prod"))).isEmpty());

  tree.WriteFile(QStringLiteral("Prod/EX2409.Txt"), "h\r\nl\r\n");
  tree.WriteFile(QStringLiteral("Prod/CBW22409.Txt"), "h\r\n");
  MarkProductionWeekEnd(2, QDate(2024, 3, 3));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Prod/EX2409.Txt")), QByteArray("h\r\nl\r\n#\r\n"));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Prod/CBW22409.Txt")), QByteArray("h\r\n#\r\n"));
  EXPECT_FALSE(tree.Exists(QStringLiteral("Prod/CBW12409.Txt")));
}

// The weekly logs are written to the sync folder; a copy in the production folder is
// taken first.
struct WeekEndFolders {
  const char* name;
  bool inProduction;
  bool inSync;
};

class WeekEndMarks : public TextLogs, public ::testing::WithParamInterface<WeekEndFolders> {};

TEST_P(WeekEndMarks, TheMarkGoesToTheProductionFoldersLogElseToTheSyncFolders) {
  const WeekEndFolders& c = GetParam();
  if (c.inProduction) tree.WriteFile(QStringLiteral("Prod/EX2409.Txt"), "h\r\np\r\n");
  if (c.inSync) tree.WriteFile(QStringLiteral("Log/sync/EX2409.Txt"), "h\r\ns\r\n");
  // The production folder's file is chosen whenever it exists or when neither exists; the sync
  // folder's file only when it alone exists.
  EXPECT_EQ(ProductionWeekLogFile(QStringLiteral("EX2409.Txt")),
            tree.Path(c.inSync && !c.inProduction ? QStringLiteral("Log/sync/EX2409.Txt")
                                                  : QStringLiteral("Prod/EX2409.Txt")));

  MarkProductionWeekEnd(1, QDate(2024, 3, 3));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Prod/EX2409.Txt")),
            c.inProduction ? QByteArray("h\r\np\r\n#\r\n") : QByteArray());
  // With both files present, only the production copy gets the mark and the sync copy stays as it
  // was.
  const QByteArray sync = c.inSync && !c.inProduction ? "h\r\ns\r\n#\r\n" : c.inSync ? "h\r\ns\r\n" : "";
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Log/sync/EX2409.Txt")), sync);
  // A mark in the sync folder reaches the log's twin in the second sync folder, as every
  // line of it does.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Log/sync2/EX2409.Txt")),
            c.inSync && !c.inProduction ? sync : QByteArray());
  // With one tunnel, the week-end mark creates no CBW1 log in either folder.
  EXPECT_FALSE(tree.Exists(QStringLiteral("Prod/CBW12409.Txt")) || tree.Exists(QStringLiteral("Log/sync/CBW12409.Txt")));
}

INSTANTIATE_TEST_SUITE_P(Folders, WeekEndMarks,
                         ::testing::Values(WeekEndFolders{"OnlyProduction", true, false},
                                           WeekEndFolders{"OnlySync", false, true},
                                           WeekEndFolders{"Both", true, true},
                                           WeekEndFolders{"Neither", false, false}),
                         [](const ::testing::TestParamInfo<WeekEndFolders>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

namespace {

// Lets the test cut a file's growth short, as a full disk does, for its own lifetime.
class FileSizeLimit {
 public:
  // Only the soft limit changes, and the hard limit stays. SIGXFSZ is ignored so that writing past
  // the limit fails with an error instead of ending the test process; the destructor restores the
  // old limit and the old handler.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldSignal_);
  }

 private:
  rlimit old_{};
  void (*oldSignal_)(int) = nullptr;
};

// A line that does not fit is not left half written: the next line would run on from it.
TEST_F(TextLogs, LineThatCannotBeWrittenWholeLeavesNothingBehind) {
  const QString file = tree.Path(QStringLiteral("Error/full.txt"));
  ASSERT_TRUE(AppendLogLine(file, QStringLiteral("A;B"), QStringLiteral("1;2")));
  const QByteArray before = tree.ReadFile(QStringLiteral("Error/full.txt"));
  {
    FileSizeLimit limit(static_cast<rlim_t>(before.size() + 4));
    EXPECT_FALSE(AppendLogLine(file, QStringLiteral("A;B"), QStringLiteral("a line far longer than what fits")));
    EXPECT_FALSE(AppendLogLine(tree.Path(QStringLiteral("Error/fresh.txt")), QStringLiteral("a header that is long"),
                               QStringLiteral("x")));
  }
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/full.txt")), before);
  EXPECT_FALSE(tree.Exists(QStringLiteral("Error/fresh.txt"))) << "a file without its whole header was left";
  ASSERT_TRUE(AppendLogLine(file, QStringLiteral("A;B"), QStringLiteral("3;4")));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/full.txt")), QByteArray("A;B\r\n1;2\r\n3;4\r\n"));
}

// Two writers that create the same log under two spellings of its name make one file with
// one header.
TEST_F(TextLogs, NewLogAppendedUnderTwoSpellingsAtOnceIsOneFile) {
  // Twenty rounds, so the two writers overlap in at least some of them.
  for (int round = 0; round < 20; ++round) {
    const QString base = QStringLiteral("log%1").arg(round);
    std::atomic<int> ready{0};
    // Each writer raises the count and spins until both have done so, so the two appends start
    // together.
    auto writer = [&](const QString& name) {
      ++ready;
      while (ready < 2) std::this_thread::yield();
      AppendLogLine(tree.Path(QStringLiteral("Error/") + name), QStringLiteral("H"), QStringLiteral("line"));
    };
    std::thread a(writer, base + QStringLiteral(".Txt"));
    std::thread b(writer, base.toUpper() + QStringLiteral(".TXT"));
    a.join();
    b.join();
    // The name filter matches regardless of case here, so both spellings would be counted if both
    // files existed.
    const QStringList files = QDir(tree.Path(QStringLiteral("Error"))).entryList({base + QStringLiteral(".txt")}, QDir::Files);
    ASSERT_EQ(files.size(), 1) << files.join(QLatin1Char(' ')).toStdString();
    // One file that holds one header and both lines.
    EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/") + files[0]), QByteArray("H\r\nline\r\nline\r\n"));
  }
}

}  // namespace
