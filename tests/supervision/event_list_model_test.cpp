/*
 * Checks TEventListModel, the widget-free list behind the event grids, on a ClockedTree whose
 * VarFil.ini starts with only a Program section. Each AddLine parses a
 * "machine;colour;time;message" line into a row under the header and applies the list section's
 * HideForNONAdmin, ShowMessage and MessageActive settings as they stand at that moment, which may
 * write alarm files and an outbox entry. SaveToFile writes every row, in view or collapsed, to a
 * day file, but only after a change. LoadFromFile replaces the rows with the file's lines.
 * Retranslate rewrites message texts from the language file and keeps each number and detail.
 */
#include "supervision/event_list_model.h"

#include "core/directories.h"
#include "core/rights.h"
#include "core/translation.h"
#include "platform/ini_file.h"
#include "tests/core/clocked_tree.h"

#include <QDir>
#include <QFile>

namespace {

using zov::test::ClockedTree;

class EventListTest : public ClockedTree {
 protected:
  void SetUp() override {
    ClockedTree::SetUp();
    RightCalibratePumps = false;
    // No hide or notify key exists until a test writes one with Setting.
    tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Program]\r\nCountry=Norway\r\n");
  }
  void TearDown() override {
    RightCalibratePumps = false;
    ClockedTree::TearDown();
  }
  // Writes into the same VarFil.ini that the model reads its per-section settings from.
  void Setting(const QString& section, const QString& key, const QString& value) {
    zov::IniFile::Write(DataDir + QStringLiteral("VarFil.ini"), section, key, value);
  }
  // Walks rows 1 through LastRow, skipping the header at row 0; rows flagged by RowHidden are
  // included.
  static QStringList Messages(const TEventListModel& list) {
    QStringList out;
    for (int row = 1; row <= list.LastRow(); ++row) out << list.Row(row).message;
    return out;
  }
  static std::vector<bool> Hidden(const TEventListModel& list) {
    std::vector<bool> out;
    for (int row = 1; row <= list.LastRow(); ++row) out.push_back(list.RowHidden(row));
    return out;
  }
  // The model files each notification as a "Melding<n>" section in this file.
  QString Outbox() const { return DataDir + QStringLiteral("SMSTemp.ini"); }
};

struct LineCase {
  const char* line;
  const char* machine;
  int colour;
  const char* time;
  const char* message;
};

TEST_F(EventListTest, LineFieldsBecomeTheRowCells) {
  // Fields split on ';' in the order machine, colour, time, message. Missing fields stay empty and
  // a colour that is not a number becomes 0. The message stops at the next ';', so "12:Level low;
  // tank 2:[(2)]." keeps only "12:Level low". Colons inside the message, doubled or not, are kept.
  const LineCase cases[] = {
      {"", "", 0, "", ""},
      {"M1", "M1", 0, "", ""},
      {"M1;255", "M1", 255, "", ""},
      {"M1;255;10:00:00", "M1", 255, "10:00:00", ""},
      {"M5;16711680;10:00:01;56:Pump stopped:[(1) (3)].", "M5", 16711680, "10:00:01", "56:Pump stopped:[(1) (3)]."},
      {"M2;255;10:00:02;12:Level low; tank 2:[(2)].", "M2", 255, "10:00:02", "12:Level low"},
      {"M3;red;10:00:03;4:Text", "M3", 0, "10:00:03", "4:Text"},
      {"M0;0;10:00:04;0:Restored communication to MCU::[(7)].", "M0", 0, "10:00:04",
       "0:Restored communication to MCU::[(7)]."},
  };
  for (const LineCase& c : cases) {
    TEventListModel list(QStringLiteral("events"));
    list.AddLine(QString::fromUtf8(c.line));
    SCOPED_TRACE(c.line);
    // One line gives the header plus one row, and the header becomes fixed.
    ASSERT_EQ(list.RowCount(), 2);
    EXPECT_EQ(list.FixedRows(), 1);
    const EventListRow& row = list.Row(1);
    EXPECT_EQ(row.machine, QString::fromUtf8(c.machine));
    EXPECT_EQ(row.colour, c.colour);
    EXPECT_EQ(row.time, QString::fromUtf8(c.time));
    EXPECT_EQ(row.message, QString::fromUtf8(c.message));
    // Cell columns run time, machine, message, which is a different order from the line's fields.
    EXPECT_EQ(list.Cell(0, 1), row.time);
    EXPECT_EQ(list.Cell(1, 1), row.machine);
    EXPECT_EQ(list.Cell(2, 1), row.message);
  }
}

TEST_F(EventListTest, DayFileNames) {
  const struct {
    QDate date;
    QChar kind;
    const char* name;
  } cases[] = {
      {QDate(2024, 3, 15), QLatin1Char('1'), "031524_1.Txt"},
      {QDate(2024, 3, 15), QLatin1Char('2'), "031524_2.Txt"},
      {QDate(2000, 1, 1), QLatin1Char('1'), "010100_1.Txt"},
      {QDate(1999, 12, 31), QLatin1Char('2'), "123199_2.Txt"},
  };
  // A name is AlarmDir plus month, day and two-digit year, each in two digits, then '_', the kind
  // character and ".Txt". The century is dropped, so 1999 gives "99" and 2000 gives "00".
  for (const auto& c : cases) EXPECT_EQ(DayMessageFileName(c.kind, c.date), AlarmDir + QLatin1String(c.name));
}

TEST_F(EventListTest, NewestFirstWithHeaderTexts) {
  TEventListModel list(QStringLiteral("Errors"));
  EXPECT_EQ(list.RowCount(), 1);
  EXPECT_EQ(list.FixedRows(), 0);
  list.ApplyAdminHide(false);  // only the header: nothing to do
  list.AddLine(QStringLiteral("M1;255;10:00:00;1:first"));
  list.AddLine(QStringLiteral("M1;255;10:00:01;2:second"));
  list.AddLine(QStringLiteral("M2;0;10:00:02;3:third"));
  // Newest first: the third line added is row 1.
  EXPECT_EQ(Messages(list), (QStringList{"3:third", "2:second", "1:first"}));
  EXPECT_EQ(list.Cell(0, 0), QStringLiteral("Time"));
  EXPECT_EQ(list.Cell(1, 0), QStringLiteral("Machine"));
  EXPECT_EQ(list.Cell(2, 0), QStringLiteral("Message"));
  // SelectionText takes left, top, right, bottom. Columns 0 to 2 of rows 0 and 1 give the header
  // and the newest row, tab-separated, with CR LF after each row.
  EXPECT_EQ(list.SelectionText(0, 0, 2, 1),
            QStringLiteral("Time\tMachine\tMessage\r\n10:00:02\tM2\t3:third\r\n"));
  // Column 1 of rows 2 and 3 holds the machines of the second and first lines, both M1.
  EXPECT_EQ(list.SelectionText(1, 2, 1, 3), QStringLiteral("M1\r\nM1\r\n"));
}

TEST_F(EventListTest, CollapseKeepsEveryRow) {
  TEventListModel list(QStringLiteral("events"));
  for (int i = 1; i <= 3; ++i) list.AddLine(QStringLiteral("M1;0;10:00:0%1;%1:old").arg(i));
  list.SetCollapsed(true);
  // Collapsing takes all three rows out of view: only the header is counted, and the three are
  // kept as hidden rows.
  EXPECT_EQ(list.RowCount(), 1);
  EXPECT_EQ(list.HiddenRowCount(), 3);
  list.AddLine(QStringLiteral("M1;0;10:01:00;4:new"));
  list.AddLine(QStringLiteral("M1;0;10:01:01;5:newer"));
  EXPECT_EQ(list.RowCount(), 3);  // the new ones show while the old ones stay out of view
  list.SetCollapsed(false);
  // Expanding puts the 3 collapsed rows back under the 2 new ones: 1 + 2 + 3 = 6.
  EXPECT_EQ(list.RowCount(), 6);
  EXPECT_EQ(list.HiddenRowCount(), 0);
  EXPECT_EQ(Messages(list), (QStringList{"5:newer", "4:new", "3:old", "2:old", "1:old"}));

  // Collapsing again while collapsed, and a stored line added meanwhile, lose no row.
  list.SetCollapsed(true);
  list.AddLine(QStringLiteral("M1;0;10:02:00;6:newest"));
  // The second collapse moves "6:newest" in front of the five rows already out of view instead of
  // replacing them.
  list.SetCollapsed(true);
  list.AppendLine(QStringLiteral("M1;0;09:00:00;7:appended;"));
  // The appended line is the only row in view, so after expanding it stays on top, above every
  // collapsed row.
  EXPECT_EQ(list.RowCount(), 2);
  list.SetCollapsed(false);
  EXPECT_EQ(Messages(list), (QStringList{"7:appended", "6:newest", "5:newer", "4:new", "3:old", "2:old", "1:old"}));
}

TEST_F(EventListTest, RowsHiddenFromUsersWithoutTheRight) {
  // The section is written as "Events" while the list is named "events"; the hide still applies,
  // so the lookup ignores case.
  Setting(QStringLiteral("Events"), QStringLiteral("HideForNONAdmin7"), QStringLiteral("True"));
  TEventListModel list(QStringLiteral("events"));
  list.AddLine(QStringLiteral("M1;0;10:00:00;7:service note"));
  list.AddLine(QStringLiteral("M1;0;10:00:01;8:plain"));
  list.AddLine(QStringLiteral("M1;0;10:00:02;no number"));
  // Rows run newest first: "no number", "8:plain", "7:service note". Only message 7 is hidden; a
  // message with no number matches no key.
  EXPECT_EQ(Hidden(list), (std::vector<bool>{false, false, true}));

  RightCalibratePumps = true;  // log-on
  list.ApplyAdminHide(RightCalibratePumps);
  // ApplyAdminHide(true) clears the hidden flag on every row.
  EXPECT_EQ(Hidden(list), (std::vector<bool>{false, false, false}));
  RightCalibratePumps = false;  // log-off
  list.ApplyAdminHide(RightCalibratePumps);
  EXPECT_EQ(Hidden(list), (std::vector<bool>{false, false, true}));

  // An edited setting applies to the very next message, old rows included.
  Setting(QStringLiteral("events"), QStringLiteral("hidefornonadmin8"), QStringLiteral("1"));
  Setting(QStringLiteral("Events"), QStringLiteral("HideForNONAdmin7"), QStringLiteral("False"));
  list.AddLine(QStringLiteral("M1;0;10:00:03;8:plain again"));
  // Trace after the edit: 8 is now hidden (the key is in lower case, the value "1") and 7 no
  // longer is. The four rows "8:plain again", "no number", "8:plain", "7:service note" therefore
  // read true, false, true, false.
  EXPECT_EQ(Hidden(list), (std::vector<bool>{true, false, true, false}));
  // The errors list reads its own section.
  TEventListModel errors(QStringLiteral("Errors"));
  errors.AddLine(QStringLiteral("M1;0;10:00:04;8:error eight"));
  // There is no HideForNONAdmin8 in an Errors section, so the row stays shown.
  EXPECT_EQ(Hidden(errors), (std::vector<bool>{false}));
}

TEST_F(EventListTest, SavedAndReadBackWithEveryRow) {
  Setting(QStringLiteral("Events"), QStringLiteral("HideForNONAdmin2"), QStringLiteral("True"));
  TEventListModel list(QStringLiteral("events"));
  list.AddLine(QStringLiteral("M1;255;10:00:00;1:Start:[(1)]."));
  list.AddLine(QStringLiteral("M2;16711680;10:00:01;2:Hidden one"));
  list.AddLine(QStringLiteral("M3;0;10:00:02;3:Cut;here"));
  // The list is collapsed before saving, yet all three rows are written.
  list.SetCollapsed(true);
  const QString file = DayMessageFileName(QLatin1Char('1'), QDate(2024, 3, 15));
  ASSERT_TRUE(list.SaveToFile(file));
  // Rows are written newest first as "machine;colour;time;message;" with CR LF; "3:Cut;here" was
  // already cut to "3:Cut" when it was added.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Alarm/031524_1.Txt")),
            QByteArray("M3;0;10:00:02;3:Cut;\r\n"
                       "M2;16711680;10:00:01;2:Hidden one;\r\n"
                       "M1;255;10:00:00;1:Start:[(1)].;\r\n"));

  TEventListModel back(QStringLiteral("events"));
  back.LoadFromFile(AlarmDir + QStringLiteral("031524_1.TXT"));  // another case of the name
  EXPECT_EQ(back.RowCount(), 4);
  // Loaded rows are all in view.
  EXPECT_EQ(back.HiddenRowCount(), 0);
  EXPECT_EQ(Messages(back), (QStringList{"3:Cut", "2:Hidden one", "1:Start:[(1)]."}));
  EXPECT_EQ(back.Row(2).colour, 16711680);
  EXPECT_EQ(back.Row(3).machine, QStringLiteral("M1"));
  // Loading does not apply the hide keys; ApplyAdminHide(false) then hides row 2, which is message
  // 2.
  EXPECT_EQ(Hidden(back), (std::vector<bool>{false, false, false}));
  back.ApplyAdminHide(false);
  EXPECT_EQ(Hidden(back), (std::vector<bool>{false, true, false}));
}

TEST_F(EventListTest, SavesOnlyAfterAChange) {
  TEventListModel list(QStringLiteral("events"));
  const QString file = AlarmDir + QStringLiteral("031524_1.Txt");
  // A list with no line added counts as unchanged: SaveToFile reports success but writes nothing.
  ASSERT_TRUE(list.SaveToFile(file));
  EXPECT_FALSE(QFile::exists(file)) << "nothing changed since the list was made";
  list.AddLine(QStringLiteral("M1;0;10:00:00;1:a"));
  ASSERT_TRUE(list.SaveToFile(file));
  ASSERT_TRUE(QFile::remove(file));
  // The earlier save cleared the change mark, so this call writes nothing even though the file was
  // removed.
  ASSERT_TRUE(list.SaveToFile(file));
  EXPECT_FALSE(QFile::exists(file)) << "saved twice without a new line";
  // Same clock reading as the last save: still a change.
  list.AddLine(QStringLiteral("M1;0;10:00:00;2:b"));
  ASSERT_TRUE(list.SaveToFile(file));
  // A new line marks a change even when its clock reading equals the last saved one.
  EXPECT_TRUE(QFile::exists(file));
}

TEST_F(EventListTest, FailedSaveIsTriedAgain) {
  TEventListModel list(QStringLiteral("Errors"));
  list.AddLine(QStringLiteral("M1;255;10:00:00;5:lost?"));
  const QString folder = AlarmDir + QStringLiteral("later/");
  // The folder does not exist and SaveToFile does not create it, so the write fails and returns
  // false.
  EXPECT_FALSE(list.SaveToFile(folder + QStringLiteral("031524_2.Txt")));
  ASSERT_TRUE(QDir().mkpath(folder));
  // The failed save left the change mark in place, so the same rows are written once the folder
  // exists.
  EXPECT_TRUE(list.SaveToFile(folder + QStringLiteral("031524_2.Txt")));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Alarm/later/031524_2.Txt")), QByteArray("M1;255;10:00:00;5:lost?;\r\n"));
}

TEST_F(EventListTest, DayFileOfAnotherCaseIsRewrittenInPlace) {
  tree.WriteFile(QStringLiteral("Alarm/031524_2.TXT"), "M1;255;09:00:00;4:from before;\r\n");
  TEventListModel list(QStringLiteral("Errors"));
  const QString file = DayMessageFileName(QLatin1Char('2'), QDate(2024, 3, 15));
  // DayMessageFileName gives ".Txt" while the file on disk ends in ".TXT"; loading still finds it.
  list.LoadFromFile(file);
  list.AddLine(QStringLiteral("M1;255;10:00:00;5:new"));
  ASSERT_TRUE(list.SaveToFile(file));
  // Saving rewrites the existing file under its own name rather than adding a second file.
  EXPECT_EQ(QDir(AlarmDir).entryList(QDir::Files), QStringList{QStringLiteral("031524_2.TXT")});
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Alarm/031524_2.TXT")),
            QByteArray("M1;255;10:00:00;5:new;\r\nM1;255;09:00:00;4:from before;\r\n"));
}

TEST_F(EventListTest, MissingOrWindows1252DayFile) {
  TEventListModel list(QStringLiteral("events"));
  list.AddLine(QStringLiteral("M1;0;10:00:00;1:a"));
  list.LoadFromFile(AlarmDir + QStringLiteral("010199_1.Txt"));
  // Loading a missing file clears the earlier row and leaves only the header.
  EXPECT_EQ(list.RowCount(), 1);
  // The file has bare LF line endings, a byte that is not valid UTF-8, and a line with only three
  // fields.
  tree.WriteFile(QStringLiteral("Alarm/010299_1.Txt"), "M1;0;08:00:00;3:V\xe6sketemperatur\nM1;0;07:00:00\n");
  list.LoadFromFile(AlarmDir + QStringLiteral("010299_1.Txt"));
  // The byte is read as Windows-1252, file order is kept, and the short line gives an empty
  // message.
  EXPECT_EQ(Messages(list), (QStringList{QStringLiteral("3:V\u00e6sketemperatur"), QString()}));
}

TEST_F(EventListTest, NotificationByAlarmFileAndOutbox) {
  // The alarm file under Log/sync exists from the start; ShowMessage lines are written only while
  // it exists.
  tree.WriteFile(QStringLiteral("Log/sync/Events_errors.Txt"), "");
  Setting(QStringLiteral("Events"), QStringLiteral("ShowMessage12"), QStringLiteral("True"));
  Setting(QStringLiteral("Events"), QStringLiteral("MessageActive12"), QStringLiteral("True"));
  Setting(QStringLiteral("Events"), QStringLiteral("MessageRecivers12"), QStringLiteral("4790000001;ops@x.example"));
  Setting(QStringLiteral("Events"), QStringLiteral("ExtraMsg12"), QStringLiteral("Call the shift leader"));
  Setting(QStringLiteral("Events"), QStringLiteral("MessageActive13"), QStringLiteral("True"));
  TEventListModel list(QStringLiteral("events"));
  const QString line = QStringLiteral("M3;255;10:15:30;12:Level low; tank 2:[(2)].");
  // Message 12 has every key set, 13 has only MessageActive, 14 has none, and the last line has no
  // number.
  list.AddLine(line);
  list.AddLine(QStringLiteral("M3;255;10:15:31;13:No recipients"));
  list.AddLine(QStringLiteral("M3;255;10:15:32;14:Neither"));
  list.AddLine(QStringLiteral("M3;255;10:15:33;x:No number"));

  EXPECT_EQ(tree.ReadFile(QStringLiteral("Log/sync/Events_errors.Txt")), (line + QStringLiteral("\r\n")).toUtf8());
  // The test never creates Log/sync2, yet it receives the same line while the Log/sync file
  // exists.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Log/sync2/Events_errors.Txt")), (line + QStringLiteral("\r\n")).toUtf8());
  auto outbox = [&](int n, const char* key) {
    return zov::IniFile::Read(Outbox(), QStringLiteral("Melding%1").arg(n), QLatin1String(key), QStringLiteral("<none>"));
  };
  // The mail text carries the whole rest of the line, ';' included.
  EXPECT_EQ(outbox(1, "Message"), QStringLiteral("10:15:30 / M3 / 12:Level low; tank 2:[(2)]. Call the shift leader"));
  // Phone holds MessageRecivers12 unchanged; Message is "time / machine / message", then a space
  // and ExtraMsg12.
  EXPECT_EQ(outbox(1, "Phone"), QStringLiteral("4790000001;ops@x.example"));
  EXPECT_EQ(outbox(2, "Message"), QStringLiteral("10:15:31 / M3 / 13:No recipients"));
  // MessageActive without recipients still files an entry, with an empty Phone.
  EXPECT_EQ(outbox(2, "Phone"), QString());
  // Message 14 and the line without a number file nothing, so there is no third section.
  EXPECT_EQ(outbox(3, "Message"), QStringLiteral("<none>"));
  const QString varfil = DataDir + QStringLiteral("VarFil.ini");
  EXPECT_EQ(zov::IniFile::Read(varfil, QStringLiteral("Events"), QStringLiteral("LastMessageDateTime12"), QString()),
            QStringLiteral("05.03.2024 10:15:30"));
  // Both stamps hold the same value, so a stamp does not come from its own line's time: message
  // 13's line says 10:15:31.
  EXPECT_EQ(zov::IniFile::Read(varfil, QStringLiteral("Events"), QStringLiteral("LastMessageDateTime13"), QString()),
            QStringLiteral("05.03.2024 10:15:30"));

  // Reloaded rows raise nothing.
  const QString file = AlarmDir + QStringLiteral("031524_1.Txt");
  ASSERT_TRUE(list.SaveToFile(file));
  TEventListModel back(QStringLiteral("events"));
  back.LoadFromFile(file);
  // Header plus the four reloaded rows.
  EXPECT_EQ(back.RowCount(), 5);
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Log/sync/Events_errors.Txt")), (line + QStringLiteral("\r\n")).toUtf8());
  // LoadFromFile raises no notification: the alarm file and the outbox are unchanged.
  EXPECT_EQ(outbox(3, "Message"), QStringLiteral("<none>"));
}

TEST_F(EventListTest, AlarmFileOnlyWhileItExists) {
  Setting(QStringLiteral("Errors"), QStringLiteral("ShowMessage3"), QStringLiteral("True"));
  TEventListModel list(QStringLiteral("Errors"));
  list.AddLine(QStringLiteral("M1;255;10:00:00;3:Only listed"));
  // The row is still listed.
  EXPECT_EQ(list.RowCount(), 2);
  EXPECT_FALSE(tree.Exists(QStringLiteral("Log/sync/Events_errors.Txt")));
  // Neither alarm file exists beforehand, so neither is created.
  EXPECT_FALSE(tree.Exists(QStringLiteral("Log/sync2/Events_errors.Txt")));
}

TEST_F(EventListTest, RetranslateKeepsNumberAndDetail) {
  LanguageFile = LanguageDir + QStringLiteral("NO");
  // [DBForm] 201 gives the time column's header, and [Events] 12 gives the text for message 12.
  tree.WriteFile(QStringLiteral("Language/NO.ini"),
                 "[DBForm]\r\n201=Tid\r\n[Events]\r\n12=Lavt niv\xc3\xa5\r\n");
  TEventListModel list(QStringLiteral("events"));
  list.AddLine(QStringLiteral("M1;0;10:00:00;12:Level low:[(2)]."));
  list.AddLine(QStringLiteral("M1;0;10:00:01;0:Free text"));
  list.AddLine(QStringLiteral("M1;0;10:00:02;no number"));
  list.AddLine(QStringLiteral("M1;0;10:00:03;12:Level low"));
  const QString file = AlarmDir + QStringLiteral("031524_1.Txt");
  ASSERT_TRUE(list.SaveToFile(file));
  list.SetCollapsed(true);
  // Retranslate also works on rows that are collapsed out of view.
  list.Retranslate();
  // The day change translates before it saves: new texts count as a change.
  ASSERT_TRUE(list.SaveToFile(file));
  // The newest row, message 12 without detail, is saved with its translated text.
  EXPECT_TRUE(tree.ReadFile(QStringLiteral("Alarm/031524_1.Txt")).startsWith("M1;0;10:00:03;12:Lavt niv\xc3\xa5;\r\n"));
  list.SetCollapsed(false);
  EXPECT_EQ(list.HeaderText(0), QStringLiteral("Tid"));
  // Only number-12 texts change: the text between "12:" and a ":[" detail is replaced and the
  // detail kept. "0:Free text" and the line with no number keep their text.
  EXPECT_EQ(Messages(list), (QStringList{QStringLiteral("12:Lavt niv\u00e5"), QStringLiteral("no number"),
                                         QStringLiteral("0:Free text"), QStringLiteral("12:Lavt niv\u00e5:[(2)].")}));
}

}  // namespace
