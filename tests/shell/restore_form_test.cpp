// Restoring the configuration from a folder into a real data folder: the report, the
// set-up files counted without regard to case, a restored name in another case replacing
// the file the program reads, a copy that fails, and the switch to demonstration use.
#include "shell/restore_form.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

#include "core/directories.h"
#include "core/ini_access.h"
#include "tests/support/temp_tree.h"

using namespace zov::test;

namespace {

// The nine set-up file names, in the case and order the report prints them. The tests upper-case
// them in the source folder to show that matching ignores case.
const char* const kSetupNames[] = {"HzChart.ini",   "VarFil.ini", "MachineIO.INI", "MachineSetups.ini", "MachineDosing.ini",
                                   "CBWSetup.ini", "CBWIO.ini",  "CBWDosing.ini", "Graf.ini"};

// The character format of a report line's first fragment. It is compared with the bold, underline,
// colour and size the form gives each kind of line.
struct LineFormat {
  bool bold = false;
  bool underline = false;
  QColor colour;
  double pointSize = 0;
};

class RestoreFormTest : public ::testing::Test {
 protected:
  // Every message box is answered Yes unless a test sets another answer, so by default the
  // overwrite warning lets the copy go on.
  RestoreFormTest() : boxes(zov::IdYes) {
    tree.UseStandardDirectories();
    // ProgramRestart is a process-wide hook. The test keeps the old one, counts calls in its
    // place, and the destructor puts the old one back so later tests see it unchanged.
    savedRestart_ = TRestoreForm::ProgramRestart();
    TRestoreForm::ProgramRestart() = [this] { ++restarts; };
  }
  ~RestoreFormTest() override { TRestoreForm::ProgramRestart() = savedRestart_; }

  // The source folder "Backup" with these files.
  void Source(const QStringList& names) {
    // The folder is made first, so a name list that writes nothing still leaves an existing source
    // folder.
    QDir().mkpath(tree.Path(QStringLiteral("Backup")));
    // Each file holds "restored " plus its own name, so reading it later shows which source file
    // landed in the data folder.
    for (const QString& name : names) tree.WriteFile(QStringLiteral("Backup/") + name, "restored " + name.toUtf8());
  }
  void StartCopy() {
    // Button1 is only enabled once a folder is selected. The assert stops the test before it
    // clicks a disabled button.
    form.SelectFolder(tree.Path(QStringLiteral("Backup")));
    ASSERT_TRUE(form.Button1->isEnabled());
    form.Button1->click();
  }
  // One entry per report line, with an empty entry where the form writes a blank line.
  QStringList Report() const { return form.Edit->toPlainText().split(QLatin1Char('\n')); }
  // The format of report line `line` (0-based).
  LineFormat Format(int line) const {
    // Each report line is one text block, so block numbers match the indexes of Report().
    const QTextBlock block = form.Edit->document()->findBlockByNumber(line);
    // Only the first fragment is read, so a line is judged by the format it starts with.
    const QTextCharFormat f = block.begin().fragment().charFormat();
    return {f.fontWeight() == QFont::Bold, f.fontUnderline(), f.foreground().color(), f.fontPointSize()};
  }
  QStringList DataFiles() const {
    // Only files, sorted by name, so the count ignores folders and dot entries.
    return QDir(DataDir).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
  }

  TempTree tree;
  BoxRecorder boxes;
  TRestoreForm form;
  int restarts = 0;

 private:
  std::function<void()> savedRestart_;
};

// Upper-cased names make the source files differ in case from the names the report prints and the
// data folder keeps.
QStringList UpperCaseSetupFiles() {
  QStringList names;
  for (const char* name : kSetupNames) names << QString::fromLatin1(name).toUpper();
  return names;
}

TEST_F(RestoreFormTest, TheNineSetUpFilesInUpperCaseAndTwentyOthersAreAllCountedAndReported) {
  // An existing VarFil.ini in mixed case lets the test check that the restored VARFIL.INI replaces
  // it rather than sitting beside it.
  tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Program]\r\nMcuCom=4\r\n");
  QStringList names = UpperCaseSetupFiles();
  // other01.txt to other20.txt: with the nine set-up files that makes the 29 files expected in
  // total.
  for (int n = 1; n <= 20; ++n) names << QStringLiteral("other%1.txt").arg(n, 2, 10, QLatin1Char('0'));
  Source(names);
  form.show();
  // Before a folder is chosen, neither the start button nor SetToDemo can be pressed.
  EXPECT_FALSE(form.Button1->isEnabled());
  EXPECT_FALSE(form.Button3->isEnabled());
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Restore of datafiles"));
  StartCopy();

  // Exactly one box, the Yes/No overwrite warning; any further box would show up here.
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Warning!!!!"));
  EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Confim that you want to overwrite original configuration"));
  EXPECT_EQ(boxes.Boxes()[0].buttons, zov::BoxButtons::YesNo);

  QStringList expected;
  // Found set-up files are reported under the names in kSetupNames, not the upper-case names in
  // the source folder.
  for (const char* name : kSetupNames) expected << QStringLiteral("Setup File found :") + QLatin1String(name);
  const QString source = tree.Path(QStringLiteral("Backup"));
  // The target is shown with cleanPath applied, so a trailing separator in DataDir does not appear
  // in the report.
  const QString target = QDir::cleanPath(DataDir);
  expected << QString() << QStringLiteral("Restoring procedure :") << QStringLiteral("Copy files from :") + source
           << QStringLiteral("Saved to :") + target << QStringLiteral("Number of configuration files :9")
           << QStringLiteral("Number of files total :29") << QStringLiteral("The system also need to be restarted.")
           << QStringLiteral("Press <SetToDemo> button to set of the communication line.");
  EXPECT_EQ(Report(), expected);
  // The last line, the SetToDemo prompt, is bold, underlined, black and 8 points.
  const LineFormat last = Format(static_cast<int>(expected.size()) - 1);
  EXPECT_TRUE(last.bold && last.underline);
  EXPECT_EQ(last.colour, QColor(Qt::black));
  EXPECT_EQ(last.pointSize, 8);
  EXPECT_FALSE(Format(0).bold) << "a found file is a plain line";
  // With all nine set-up files found, SetToDemo becomes available and the start button is turned
  // off.
  EXPECT_TRUE(form.Button3->isEnabled());
  EXPECT_FALSE(form.Button1->isEnabled());
  EXPECT_EQ(form.SetupFilesFound, 9);
  EXPECT_EQ(form.FilesCopied, 29);

  // The restored "VARFIL.INI" is the VarFil.ini the program reads: one file, new bytes.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Data/VarFil.ini")), "restored VARFIL.INI");
  // The restored bytes went to the existing name, and no second file in upper case was made.
  EXPECT_FALSE(tree.Exists(QStringLiteral("Data/VARFIL.INI")));
  // 29 files means each source file is there once and the copy left nothing else behind.
  EXPECT_EQ(DataFiles().size(), 29) << DataFiles().join(QLatin1Char(' ')).toStdString() << ": no temporary left";
}

// Graf.ini is the last of the nine, so eight found lines come first and the NOT found line is
// index 8.
TEST_F(RestoreFormTest, AMissingGrafIniIsReportedRedAndLeavesSetToDemoOff) {
  QStringList names;
  for (const char* name : kSetupNames)
    if (QLatin1String(name) != QLatin1String("Graf.ini")) names << QLatin1String(name);
  // Graf4.Rec is not a set-up file but is still copied, which makes 9 copied files with the eight
  // set-up files.
  Source(names << QStringLiteral("Graf4.Rec"));
  form.show();
  StartCopy();
  const QStringList report = Report();
  // 9 set-up lines, a blank line, the procedure heading, the from and to lines, a blank line and
  // the caution line make 15.
  ASSERT_EQ(report.size(), 15);
  EXPECT_EQ(report[8], QStringLiteral("Setup File NOT found :Graf.ini"));
  // A missing set-up file is shown bold, red and 8 points, without underline.
  const LineFormat missing = Format(8);
  EXPECT_TRUE(missing.bold);
  EXPECT_FALSE(missing.underline);
  EXPECT_EQ(missing.colour, QColor(Qt::red));
  EXPECT_EQ(missing.pointSize, 8);
  // With a set-up file missing, the two counts and the restart prompts are replaced by a blank
  // line and the caution line.
  EXPECT_EQ(report.mid(9), (QStringList{QString(), QStringLiteral("Restoring procedure :"),
                                        QStringLiteral("Copy files from :") + tree.Path(QStringLiteral("Backup")),
                                        QStringLiteral("Saved to :") + QDir::cleanPath(DataDir), QString(),
                                        QStringLiteral("Caution, missing Setup files !!")}));
  // The caution line is bold, underlined and red, and larger at 12 points.
  const LineFormat caution = Format(14);
  EXPECT_TRUE(caution.bold && caution.underline);
  EXPECT_EQ(caution.colour, QColor(Qt::red));
  EXPECT_EQ(caution.pointSize, 12);
  EXPECT_FALSE(form.Button3->isEnabled());
  EXPECT_TRUE(form.Button1->isEnabled()) << "the user may start again";
  EXPECT_EQ(form.FilesCopied, 9) << "what was copied stays";
  EXPECT_TRUE(tree.Exists(QStringLiteral("Data/Graf4.Rec")));
}

// The folder is removed after it is selected but before the copy starts, so the copy finds no
// files at all.
TEST_F(RestoreFormTest, AFolderThatCannotBeReadGivesTheMissingFilesReport) {
  Source({QStringLiteral("VarFil.ini")});
  form.show();
  form.SelectFolder(tree.Path(QStringLiteral("Backup")));
  // The removal must succeed, or the test would not be copying from a folder that cannot be read.
  ASSERT_TRUE(QDir(tree.Path(QStringLiteral("Backup"))).removeRecursively());
  form.Button1->click();
  EXPECT_EQ(form.FilesCopied, 0);
  // With nothing read, all nine set-up files are reported NOT found, and the caution line appears
  // once.
  EXPECT_EQ(Report().count(QStringLiteral("Caution, missing Setup files !!")), 1);
  EXPECT_EQ(Report().filter(QStringLiteral("Setup File NOT found :")).size(), 9);
}

TEST_F(RestoreFormTest, ACopyThatFailsEndsTheCopyingAndKeepsWhatWasCopied) {
  // The names sort as listed. The test expects the two files before Menu to be copied, Menu to
  // fail, and Zz.txt after it never to be tried.
  Source({QStringLiteral("A.txt"), QStringLiteral("HzChart.ini"), QStringLiteral("Menu"), QStringLiteral("Zz.txt")});
  // "Menu" cannot replace a folder of that name.
  QDir().mkpath(DataDir + QStringLiteral("Menu"));
  form.show();
  StartCopy();
  // Two files, A.txt and HzChart.ini, were copied before the failure; the count keeps them.
  EXPECT_EQ(form.FilesCopied, 2);
  EXPECT_TRUE(tree.Exists(QStringLiteral("Data/A.txt")));
  EXPECT_TRUE(tree.Exists(QStringLiteral("Data/HzChart.ini")));
  EXPECT_FALSE(tree.Exists(QStringLiteral("Data/Zz.txt")));
  // The failed copy leaves the existing Menu folder as it was.
  EXPECT_TRUE(QFileInfo(DataDir + QStringLiteral("Menu")).isDir());
  // HzChart.ini is the only set-up file reached, so the report has one found line and ends with
  // the caution line.
  EXPECT_EQ(Report().filter(QStringLiteral("Setup File found :")), QStringList{QStringLiteral("Setup File found :HzChart.ini")});
  EXPECT_EQ(Report().last(), QStringLiteral("Caution, missing Setup files !!"));
}

TEST_F(RestoreFormTest, NoToTheWarningCopiesNothing) {
  Source(UpperCaseSetupFiles());
  // On No the form returns before it copies any file or writes any report line.
  boxes.SetAnswer(zov::IdNo);
  form.show();
  StartCopy();
  EXPECT_TRUE(DataFiles().isEmpty());
  EXPECT_TRUE(form.Edit->toPlainText().isEmpty());
}

TEST_F(RestoreFormTest, SetToDemoTurnsTheLinesOffAndRestartsTheProgram) {
  Source(UpperCaseSetupFiles());
  // Overwrites the upper-cased VARFIL.INI with settings whose communication ports are non-zero, so
  // the test can see SetToDemo reset them.
  tree.WriteFile(QStringLiteral("Backup/VARFIL.INI"),
                 "[Program]\r\nMcuCom=3\r\nAlarmCom=2\r\nDMISCom=5\r\nMicroCom=0\r\nProjectname=Laundry\r\n");
  form.show();
  StartCopy();
  ASSERT_TRUE(form.Button3->isEnabled());
  form.Button3->click();
  // SetToDemo writes 0 to each communication-line key of the restored VarFil.ini. Other keys, such
  // as Projectname, keep their restored values.
  EXPECT_EQ(ReadVarFil(QStringLiteral("Program"), QStringLiteral("McuCom"), QString()), QStringLiteral("0"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("Program"), QStringLiteral("AlarmCom"), QString()), QStringLiteral("0"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("Program"), QStringLiteral("DMISCom"), QString()), QStringLiteral("0"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("Program"), QStringLiteral("Projectname"), QString()), QStringLiteral("Laundry"));
  // After the overwrite warning, the second box is the restart notice with an error icon, and then
  // the restart hook runs once.
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[1].caption, QStringLiteral("Caution !!"));
  EXPECT_EQ(boxes.Boxes()[1].text, QStringLiteral("The software will now restart"));
  EXPECT_EQ(boxes.Boxes()[1].icon, zov::BoxIcon::Error);
  EXPECT_EQ(restarts, 1);
}

}  // namespace
