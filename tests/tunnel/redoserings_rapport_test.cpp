// The re-dosing report viewer as a real window on the offscreen platform, on real
// re-dosing files in a temp production folder (written by the dosing code's own appender
// where the content is ordinary), with its report handed to a recording report maker.
#include "tunnel/redoserings_rapport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <memory>
#include <vector>

#include "core/col_width_form.h"
#include "core/directories.h"
#include "core/form_translation.h"
#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "core/outbox_queue.h"
#include "core/report_calls.h"
#include "core/translation.h"
#include "platform/clock.h"
#include "shell/menu_windows.h"
#include "tests/support/modal_dialogs.h"
#include "tests/support/temp_tree.h"
#include "tests/support/window_picture.h"
#include "washer/redosing_files.h"

namespace {

using zov::test::BoxRecorder;
using zov::test::WhenModal;

// What one call of the report maker was given.
struct RecordedGridReport {
  QList<QStringList> rows;
  QString name;
  GridReportOptions options;
};

class RedoseringsRapportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.UseStandardDirectories();
    zov::SetClock(&clock);
    SetLanguageFile(QString());
    HideDesktopPrograms();
    ClearReportCalls();
    // Each call the window makes to the report maker is recorded here rather than producing a
    // report, so tests can read back the rows, name and options it was handed.
    ReportCalls().MakeGridReport = [this](const QList<QStringList>& rows, const QString& name,
                                          const GridReportOptions& options) {
      reports.push_back({rows, name, options});
    };
    // The window is built last, after the temp tree, clock, environment and report hook are in
    // place, so it starts from them.
    form = std::make_unique<TRedoseringsRapport>();
  }
  // The window is destroyed first, while the clock and report hooks it was built with are still
  // set; only then are they cleared.
  void TearDown() override {
    form.reset();
    ClearReportCalls();
    zov::SetClock(nullptr);
    // A variable that was unset before the test is removed again rather than set to an empty
    // value, so an absent variable and an empty one stay distinct.
    for (const auto& v : savedEnvironment_) {
      if (v.set)
        qputenv(v.name, v.value);
      else
        qunsetenv(v.name);
    }
  }

  // The system's MIME types stay known; only the tree's desktop programs are installed.
  void HideDesktopPrograms() {
    // The system MIME database is linked into the tree's "mimeonly" folder so file types can still
    // be recognised while no system desktop entries or default-application lists are visible.
    const QString mime = QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("mime"),
                                                QStandardPaths::LocateDirectory);
    QDir().mkpath(tree.Path(QStringLiteral("mimeonly")));
    // Without a system MIME folder no link is made and the tree has no MIME data at all.
    if (!mime.isEmpty()) QFile::link(mime, tree.Path(QStringLiteral("mimeonly/mime")));
    // The old values must be saved before the qputenv calls below overwrite them, or TearDown
    // could not restore them.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"})
      savedEnvironment_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
    qputenv("XDG_CONFIG_HOME", tree.Path(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", tree.Path(QStringLiteral("etc-xdg")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", tree.Path(QStringLiteral("data")).toLocal8Bit());
    // Data folders are searched in order: the tree's "share" first, then the MIME-only folder.
    qputenv(
        "XDG_DATA_DIRS",
        (tree.Path(QStringLiteral("share")) + QLatin1Char(':') + tree.Path(QStringLiteral("mimeonly"))).toLocal8Bit());
  }
  void InstallPdfViewer() {
    // Registers a desktop program for PDF files and makes it the default, so the window can find a
    // program that opens PDFs.
    tree.WriteFile(QStringLiteral("data/applications/viewer.desktop"),
                   "[Desktop Entry]\nName=Viewer\nExec=/opt/viewer %U\nMimeType=application/pdf;\n");
    tree.WriteFile(QStringLiteral("config/mimeapps.list"), "[Default Applications]\napplication/pdf=viewer.desktop;\n");
  }

  // Replaces the whole settings file, so each call starts from only the given sections.
  void VarFil(const QByteArray& text) { tree.WriteFile(QStringLiteral("Data/VarFil.ini"), text); }
  // Writes into the production folder, which is the folder the window lists.
  void ProdFile(const QString& name, const QByteArray& text) { tree.WriteFile(QStringLiteral("Prod/") + name, text); }

  // The list's entries in display order, for comparing whole listings.
  QStringList Listed() const {
    QStringList names;
    for (int i = 0; i < form->ListBox->count(); ++i) names << form->ListBox->item(i)->text();
    return names;
  }
  // Clicks the entry as the user does.
  void Pick(const QString& name) {
    // Exactly one entry must match. An ASSERT failure here returns from this helper only, and the
    // test goes on.
    const QList<QListWidgetItem*> found = form->ListBox->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    // Scrolling first puts the entry's rectangle inside the viewport, so the click lands on it.
    form->ListBox->scrollToItem(found[0]);
    QTest::mouseClick(form->ListBox->viewport(), Qt::LeftButton, {}, form->ListBox->visualItemRect(found[0]).center());
  }
  // The data rows, each as its eight cells joined by '|'.
  QStringList DataRows() const {
    QStringList rows;
    // Starts at row 1 to skip the heading row. A grid with only headings or with no rows gives an
    // empty list.
    for (int row = 1; row < form->Grid->RowCount(); ++row) {
      QStringList cells;
      for (int c = 0; c < form->Grid->ColCount(); ++c) cells << form->Grid->Cells(c, row);
      rows << cells.join(QLatin1Char('|'));
    }
    return rows;
  }

  zov::test::TempTree tree;
  // Each appended line is stamped with this clock's time. Advancing it by 5 * 60 * 1000 ms moves
  // the stamp from 10:00:00 to 10:05:00.
  zov::ManualClock clock{QDateTime(QDate(2024, 3, 5), QTime(10, 0))};
  std::vector<RecordedGridReport> reports;
  std::unique_ptr<TRedoseringsRapport> form;

 private:
  struct SavedVariable {
    const char* name;
    QByteArray value;
    bool set;
  };
  // Filled by HideDesktopPrograms and replayed by TearDown.
  std::vector<SavedVariable> savedEnvironment_;
};

// The column line a re-dosing file starts with. A file holding only this line has no data rows.
constexpr char kRedosingFileHeader[] = "Date;Time;Product;Recipe;Prosentage;UserName\r\n";

TEST_F(RedoseringsRapportTest, ListsTheReDosingFilesEachPatternInNameOrder) {
  // Kept names have a four-digit year, an underscore, a three-digit or one-digit code, "Redosing"
  // in any letter case and a ".txt" ending. Three-digit names come first in name order, then
  // one-digit ones. The second group is rejected for a four-digit or two-digit code, no year, a
  // ".bak" ending or a two-digit year.
  for (const char* name :
       {"2024_102Redosing.txt", "2023_101Redosing.txt", "2024_003Redosing.txt", "2024_1Redosing.txt",
        "2023_2Redosing.txt", "2024_105redosing.TXT",
        // not re-dosing files of one machine
        "2024_1001Redosing.txt", "2024_10Redosing.txt", "Redosing.txt", "2024_101Redosing.bak", "24_101Redosing.txt"})
    ProdFile(QLatin1String(name), kRedosingFileHeader);
  // A folder whose name matches the pattern is not listed.
  QDir().mkpath(tree.Path(QStringLiteral("Prod/2024_104Redosing.txt")));
  form->show();
  EXPECT_EQ(Listed(), QStringList({"2023_101Redosing.txt", "2024_003Redosing.txt", "2024_102Redosing.txt",
                                   "2024_105redosing.TXT", "2023_2Redosing.txt", "2024_1Redosing.txt"}));

  // Each opening lists the folder anew.
  form->hide();
  // Removing one file and adding another while hidden shows that the next show reads the folder
  // again.
  QFile::remove(tree.Path(QStringLiteral("Prod/2024_003Redosing.txt")));
  ProdFile(QStringLiteral("2025_101Redosing.txt"), kRedosingFileHeader);
  form->show();
  EXPECT_EQ(Listed(), QStringList({"2023_101Redosing.txt", "2024_102Redosing.txt", "2024_105redosing.TXT",
                                   "2025_101Redosing.txt", "2023_2Redosing.txt", "2024_1Redosing.txt"}));
}

TEST_F(RedoseringsRapportTest, ShowsTheNewestLineFirstUnderTheTranslatedHeadings) {
  VarFil("[Program]\r\nActiveUser=Kari\r\n");
  AppendRedosingFileLine(101, QStringLiteral("Alkali"), QStringLiteral("Recipe3"), QStringLiteral("40%"),
                         QStringLiteral("Not approved"));
  // Five minutes between appends gives the stamps 10:00, 10:05 and 10:10 expected below.
  clock.Advance(5 * 60 * 1000);
  AppendRedosingFileLine(101, QStringLiteral("Alkali"), QStringLiteral("Recipe3"), QStringLiteral("50.0%"),
                         QStringLiteral("NOT Approved"));
  clock.Advance(5 * 60 * 1000);
  AppendRedosingFileLine(101, QStringLiteral("Alkali"), QStringLiteral("Recipe3"), QStringLiteral("100%"),
                         QStringLiteral("Approved"));
  // The path depends on the clock's date. Its year and machine code 101 give the name checked
  // next.
  const QString file = QFileInfo(RedosingFilePath(101, clock.Now().date())).fileName();
  ASSERT_EQ(file, QStringLiteral("2024_101Redosing.txt"));

  form->show();
  // No report can be made before a file is shown.
  EXPECT_FALSE(form->BitBtn1->isEnabled());
  Pick(file);
  // Picking a file hides the list, but the window itself stays open.
  EXPECT_FALSE(form->ListBox->isVisible());
  EXPECT_TRUE(form->isVisible());
  // The title is the file name without its extension.
  EXPECT_EQ(form->windowTitle(), QStringLiteral("2024_101Redosing"));
  QStringList headings;
  for (int c = 0; c < form->Grid->ColCount(); ++c) headings << form->Grid->Cells(c, 0);
  EXPECT_EQ(headings,
            QStringList({"Date", "Time", "Product", "Recipe", "Sum dosing", "Status", "Username", "Comment"}));
  EXPECT_EQ(form->Grid->FixedRows(), 1);
  // The lines appear in reverse file order. The user comes from ActiveUser, and the comment column
  // stays empty because the appended lines have no comment.
  EXPECT_EQ(DataRows(), QStringList({"05.03.2024|10:10:00|Alkali|Recipe3|100%|Approved|Kari|",
                                     "05.03.2024|10:05:00|Alkali|Recipe3|50.0%|NOT Approved|Kari|",
                                     "05.03.2024|10:00:00|Alkali|Recipe3|40%|Not approved|Kari|"}));
  EXPECT_TRUE(form->BitBtn1->isEnabled());

  // Button2 returns from the grid to the list.
  form->Button2->click();
  EXPECT_TRUE(form->ListBox->isVisible());
}

// One file each: what the window shows of it and what its report is called.
struct ReportFileCase {
  const char* name;
  const char* file;
  QByteArray text;
  // Settings file content written for this case.
  QByteArray varfil;
  // Expected data rows, each as eight cells joined by '|'.
  QStringList rows;
  // Whether the PDF button is enabled once the file is shown.
  bool pdf;
  const char* title;  // of the report, when there is one
};

TEST_F(RedoseringsRapportTest, EdgeCases) {
  // Titles show the machine mapping: a three-digit code above 100 is tunnel code minus 100, and
  // any other three-digit code is that washer number. A code that is not three digits is washer 1.
  // A washer with no Name becomes "Washer" plus its number, a tunnel becomes "Tunnel :" plus its
  // number. Short lines are padded to eight cells and longer lines are cut to eight. The first
  // line is dropped whatever it holds.
  const std::vector<ReportFileCase> cases = {
      {"a file of its header alone", "2024_101Redosing.txt", kRedosingFileHeader, "", {}, false, ""},
      {"short lines leave cells empty, long ones show eight fields",
       "2024_101Redosing.txt",
       QByteArray(kRedosingFileHeader) + "01.02.2024;10:00:00;Alkali\r\n;;;\r\n"
                                         "02.02.2024;11:00:00;Alkali;Recipe3;80%;NOT Approved;Kari;Pump;extra;more\r\n",
       "",
       {"02.02.2024|11:00:00|Alkali|Recipe3|80%|NOT Approved|Kari|Pump", "|||||||", "01.02.2024|10:00:00|Alkali|||||"},
       true,
       "Redosing report :Tunnel :1"},
      {"code 003 is washer 3",
       "2024_003Redosing.txt",
       QByteArray(kRedosingFileHeader) + "a;b\r\n",
       "[Extractor3]\r\nName=Big washer\r\n[Tunnel3]\r\nName=Not me\r\n",
       {"a|b||||||"},
       true,
       "Redosing report :Big washer"},
      {"a washer without a name",
       "2024_003Redosing.txt",
       QByteArray(kRedosingFileHeader) + "a\r\n",
       "",
       {"a|||||||"},
       true,
       "Redosing report :Washer3"},
      {"code 102 is tunnel 2",
       "2024_102Redosing.txt",
       QByteArray(kRedosingFileHeader) + "a\r\n",
       "[Tunnel2]\r\nName=CBW two\r\n[Extractor102]\r\nName=Not me\r\n",
       {"a|||||||"},
       true,
       "Redosing report :CBW two"},
      {"code 100 is still a washer",
       "2024_100Redosing.txt",
       QByteArray(kRedosingFileHeader) + "a\r\n",
       "",
       {"a|||||||"},
       true,
       "Redosing report :Washer100"},
      {"a one-character code is no number: washer 1",
       "2024_3Redosing.txt",
       QByteArray(kRedosingFileHeader) + "a\r\n",
       "[Extractor1]\r\nName=First\r\n[Extractor3]\r\nName=Not me\r\n",
       {"a|||||||"},
       true,
       "Redosing report :First"},
      {"letters are no number: washer 1",
       "2024_ABCRedosing.txt",
       QByteArray(kRedosingFileHeader) + "a\r\n",
       "",
       {"a|||||||"},
       true,
       "Redosing report :Washer1"},
      {"LF line ends and a Windows-1252 name",
       "2024_101Redosing.txt",
       QByteArray("Date;Time\n05.03.2024;10:00:00;Bl\xe5tt\n"),
       "",
       {"05.03.2024|10:00:00|Bl\u00e5tt|||||"},
       true,
       "Redosing report :Tunnel :1"},
  };
  for (const ReportFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The production folder is emptied and remade so only this case's file is listed.
    QDir(ProdDir).removeRecursively();
    QDir().mkpath(ProdDir);
    ProdFile(QLatin1String(c.file), c.text);
    VarFil(c.varfil);
    reports.clear();
    // A fresh window per case keeps one case's grid and button state from leaking into the next.
    form = std::make_unique<TRedoseringsRapport>();
    form->show();
    Pick(QLatin1String(c.file));
    EXPECT_EQ(form->windowTitle(), QFileInfo(QLatin1String(c.file)).completeBaseName());
    EXPECT_EQ(DataRows(), c.rows);
    // A grid with no data rows also has no fixed heading row.
    EXPECT_EQ(form->Grid->FixedRows(), c.rows.isEmpty() ? 0 : 1);
    EXPECT_EQ(form->BitBtn1->isEnabled(), c.pdf);
    // The report is checked only where the button is enabled.
    if (!c.pdf) continue;
    form->BitBtn1->click();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].options.title, QString::fromUtf8(c.title));
    // The report is named after the window title, which is the file name without its extension.
    EXPECT_EQ(reports[0].name, form->windowTitle());
  }
}

TEST_F(RedoseringsRapportTest, CreatePdfHandsTheGridToTheReportMakerAndQueuesNoMailOfItsOwn) {
  // RedosingShow is True, but no PDF program is installed, so showPdf is expected false below.
  VarFil("[Tunnel1]\r\nName=CBW one\r\n[ZovMail]\r\nRedosingShow=True\r\n");
  ProdFile(QStringLiteral("2024_101Redosing.txt"), QByteArray(kRedosingFileHeader) +
                                                       "01.03.2024;09:00:00;Alkali;Recipe3;40%;Not approved;Kari\r\n"
                                                       "02.03.2024;09:30:00;Alkali;Recipe3;100%;Approved;Kari\r\n");
  form->show();
  Pick(QStringLiteral("2024_101Redosing.txt"));
  // Narrowing column 4 to 0 shows that the report takes the grid's current widths: that column
  // appears as 0 in columnWidths.
  form->Grid->SetColWidths(4, 0);
  form->BitBtn1->click();
  ASSERT_EQ(reports.size(), 1u);
  const RecordedGridReport& report = reports[0];
  EXPECT_EQ(report.name, QStringLiteral("2024_101Redosing"));
  ASSERT_EQ(report.rows.size(), 3);
  EXPECT_EQ(report.rows[0],
            QStringList({"Date", "Time", "Product", "Recipe", "Sum dosing", "Status", "Username", "Comment"}));
  EXPECT_EQ(report.rows[1],
            QStringList({"02.03.2024", "09:30:00", "Alkali", "Recipe3", "100%", "Approved", "Kari", ""}));
  EXPECT_EQ(report.rows[2].join(QLatin1Char(';')),
            QStringLiteral("01.03.2024;09:00:00;Alkali;Recipe3;40%;Not approved;Kari;"));
  // The routine's arguments after the grid and the name: title, show, sort by machine,
  // mail PDF, mail text copy, logo, A3, landscape, mail slot, X1..X7, type, row lines.
  const GridReportOptions& o = report.options;
  EXPECT_EQ(o.title, QStringLiteral("Redosing report :CBW one"));
  EXPECT_FALSE(o.showPdf) << "no program opens PDF files here";
  EXPECT_TRUE(o.sortOnMachine);
  EXPECT_TRUE(o.addPdf);
  EXPECT_FALSE(o.addTextFile);
  EXPECT_TRUE(o.showLogo);
  EXPECT_FALSE(o.a3);
  EXPECT_TRUE(o.landscape);
  EXPECT_EQ(o.mailSlot, 0);
  // These positions do not depend on the grid's widths.
  EXPECT_EQ(o.columnPositions, QList<int>({80, 130, 180, 350, 440, 550, 650}));
  EXPECT_EQ(o.reportType, 8);
  EXPECT_EQ(o.rowLineInterval, 1);
  EXPECT_EQ(o.columnWidths, QList<int>({120, 84, 119, 86, 0, 48, 64, 64}));
  // The report maker mails the report to its own recipients; the window queues nothing.
  EXPECT_FALSE(QFileInfo::exists(OutboxFilePath()));

  // Disabled until a file is picked again.
  EXPECT_FALSE(form->BitBtn1->isEnabled());
  form->Button2->click();
  Pick(QStringLiteral("2024_101Redosing.txt"));
  EXPECT_TRUE(form->BitBtn1->isEnabled());

  // Without a report maker nothing is made, and nothing else happens either.
  ReportCalls().MakeGridReport = nullptr;
  form->BitBtn1->click();
  EXPECT_FALSE(form->BitBtn1->isEnabled());
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_FALSE(QFileInfo::exists(OutboxFilePath()));
}

TEST_F(RedoseringsRapportTest, TheReportOpensOnlyWhenAskedAndAProgramOpensPdfFiles) {
  ProdFile(QStringLiteral("2024_101Redosing.txt"), QByteArray(kRedosingFileHeader) + "a\r\n");
  struct ShowCase {
    const char* setting;
    bool viewer;
    bool shown;
  };
  // showPdf is true only when the setting is "True" and a PDF program is installed. An empty or
  // "False" setting keeps it false even with a program.
  const ShowCase cases[] = {
      {"", false, false}, {"", true, false}, {"True", false, false}, {"False", true, false}, {"True", true, true}};
  for (const ShowCase& c : cases) {
    SCOPED_TRACE(std::string(c.setting) + (c.viewer ? " with a viewer" : " without a viewer"));
    VarFil(QByteArray("[ZovMail]\r\nRedosingShow=") + c.setting + "\r\n");
    // The default-application list is removed each round so only rounds that install the viewer
    // have one.
    QFile::remove(tree.Path(QStringLiteral("config/mimeapps.list")));
    if (c.viewer) InstallPdfViewer();
    reports.clear();
    form->show();
    // Returns to the list, since the previous round left the window on its grid.
    form->Button2->click();
    Pick(QStringLiteral("2024_101Redosing.txt"));
    form->BitBtn1->click();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].options.showPdf, c.shown);
  }
}

TEST_F(RedoseringsRapportTest, AFileGoneSinceTheListingKeepsTheGrid) {
  ProdFile(QStringLiteral("2024_101Redosing.txt"), QByteArray(kRedosingFileHeader) + "a;b\r\n");
  ProdFile(QStringLiteral("2024_102Redosing.txt"), QByteArray(kRedosingFileHeader) + "c\r\n");
  form->show();
  // The file is deleted after the listing, so the list still offers it.
  QFile::remove(tree.Path(QStringLiteral("Prod/2024_102Redosing.txt")));
  Pick(QStringLiteral("2024_102Redosing.txt"));
  // Nothing was read, so the grid stays empty and the button disabled.
  EXPECT_TRUE(DataRows().isEmpty());
  EXPECT_FALSE(form->BitBtn1->isEnabled());

  form->Button2->click();
  Pick(QStringLiteral("2024_101Redosing.txt"));
  // Making the report disables the button before the gone file is picked again.
  form->BitBtn1->click();
  form->Button2->click();
  Pick(QStringLiteral("2024_102Redosing.txt"));
  // The earlier grid and title stay in place, and the button is enabled again because the grid
  // still holds a data row.
  EXPECT_EQ(form->windowTitle(), QStringLiteral("2024_101Redosing"));
  EXPECT_EQ(DataRows(), QStringList({"a|b||||||"}));
  EXPECT_TRUE(form->BitBtn1->isEnabled()) << "the grid still holds a data row";
}

TEST_F(RedoseringsRapportTest, TheMailBoxFollowsItsSettingAndMailSetupGoesToTheMailWindow) {
  VarFil("[ZovMail]\r\nRedoisingMailReport=True\r\n");
  form->show();
  // The box is set from the setting on show.
  EXPECT_TRUE(form->RedoisingMailReport->isChecked());
  EXPECT_EQ(ReadVarFil(QStringLiteral("ZovMail"), QStringLiteral("RedoisingMailReport"), QString()),
            QStringLiteral("True"));
  // Clicking writes the new state to the settings file at once.
  form->RedoisingMailReport->click();
  EXPECT_EQ(ReadVarFil(QStringLiteral("ZovMail"), QStringLiteral("RedoisingMailReport"), QString()),
            QStringLiteral("False"));
  form->hide();
  // Showing again reads the box back from the settings file.
  form->show();
  EXPECT_FALSE(form->RedoisingMailReport->isChecked());

  // Until the mail window is built the button does nothing.
  form->Button1->click();
  QStringList kinds;
  // The hook receives the mail kind "Redosing".
  ReportCalls().ShowMailSetup = [&kinds](const QString& kind) { kinds << kind; };
  form->Button1->click();
  EXPECT_EQ(kinds, QStringList({"Redosing"}));
}

TEST_F(RedoseringsRapportTest, ColumnWidthsComeFromTheLayoutFileAndColumsSavesThemOnYes) {
  const QString layout = QLatin1String(kLayoutIniFile);
  const QString section = QStringLiteral("RedoseringsRapport");
  WriteIni(layout, section, QStringLiteral("Col0"), QStringLiteral("150"));
  WriteIni(layout, section, QStringLiteral("Col7"), QStringLiteral("200"));
  form->show();
  QList<int> widths;
  for (int c = 0; c < form->Grid->ColCount(); ++c) widths << form->Grid->ColWidths(c);
  // Col0 and Col7 come from the layout file. The other columns keep the widths they were designed
  // with.
  EXPECT_EQ(widths, QList<int>({150, 84, 119, 86, 35, 48, 64, 200})) << "unsaved columns keep their design widths";

  TColWidthForm widthForm;
  BoxRecorder boxes(zov::IdNo);
  // Before the menu's first action opens the width dialog modally, a handler is registered for it.
  // The handler types the width into cell (1, col + 1), since row 0 of the dialog grid is its
  // heading, then clicks OK.
  auto editColumn = [&](int col, const char* width) {
    WhenModal<TColWidthForm>([col, width](TColWidthForm* shown) {
      shown->Grid->SetCells(1, col + 1, QLatin1String(width));
      shown->OKBtn->click();
    });
    form->PopupMenu1->actions()[0]->trigger();
  };
  // With the message box answering No, the width is applied to the grid but not saved.
  editColumn(2, "99");
  EXPECT_EQ(form->Grid->ColWidths(2), 99);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Colwidths"));
  EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Save?"));
  EXPECT_EQ(ReadIni(layout, section, QStringLiteral("Col2"), QStringLiteral("<none>")), QStringLiteral("<none>"));

  // Answering Yes saves every column, not only the edited one, as Col0 to Col7.
  boxes.SetAnswer(zov::IdYes);
  editColumn(3, "77");
  for (int c = 0; c < form->Grid->ColCount(); ++c)
    EXPECT_EQ(ReadIniInt(layout, section, QStringLiteral("Col") + QString::number(c), -1), form->Grid->ColWidths(c))
        << c;
  EXPECT_EQ(form->Grid->ColWidths(3), 77);
}

TEST_F(RedoseringsRapportTest, OpensModallyByItsClassNameAsTheOverviewOpensIt) {
  ProdFile(QStringLiteral("2024_101Redosing.txt"), kRedosingFileHeader);
  // Registering the window lets the menu code find it by class name.
  RegisterForm(form.get());
  bool listedWhenShown = false;
  WhenModal<TRedoseringsRapport>([this, &listedWhenShown](TRedoseringsRapport* shown) {
    // Checks that the very same window was shown and that its list was already filled when it
    // became modal.
    listedWhenShown = shown == form.get() && Listed() == QStringList({"2024_101Redosing.txt"});
    shown->close();
  });
  EXPECT_FALSE(ShowMenuWindowModal(QStringLiteral("TRedoseringsRapport")));
  EXPECT_TRUE(listedWhenShown);
}

TEST_F(RedoseringsRapportTest, TheViewerListsTheFilesThenShowsThePickedOneNewestFirst) {
  VarFil("[Program]\r\nActiveUser=Kari\r\n");
  const char* const results[][3] = {{"Alkali", "32%", "Not approved"},
                                    {"Alkali", "50.0%", "NOT Approved"},
                                    {"Alkali", "100%", "Approved"},
                                    {"Peroxide", "12%", "Not approved"}};
  for (const auto& r : results) {
    AppendRedosingFileLine(101, QLatin1String(r[0]), QStringLiteral("Recipe3"), QLatin1String(r[1]),
                           QLatin1String(r[2]));
    // Seven minutes between lines, so the Peroxide line is newest and comes first.
    clock.Advance(7 * 60 * 1000);
  }
  ProdFile(QStringLiteral("2024_003Redosing.txt"), kRedosingFileHeader);
  form->show();
  // Saves a picture of the window while it shows the list.
  zov::test::SaveWindowPicture(*form, QStringLiteral("redosing_report_list"));
  EXPECT_TRUE(form->ListBox->isVisible());
  EXPECT_TRUE(Listed().contains(QStringLiteral("2024_101Redosing.txt")));
  EXPECT_TRUE(Listed().contains(QStringLiteral("2024_003Redosing.txt")));
  Pick(QStringLiteral("2024_101Redosing.txt"));
  ASSERT_EQ(DataRows().size(), 4);
  // The grid takes the list's place once the layout has run.
  QCoreApplication::processEvents();
  zov::test::SaveWindowPicture(*form, QStringLiteral("redosing_report_file"));
  // The file's lines, newest first, in place of the list.
  EXPECT_FALSE(form->ListBox->isVisible());
  EXPECT_TRUE(form->Grid->isVisible());
  EXPECT_EQ(form->windowTitle(), QStringLiteral("2024_101Redosing"));
  EXPECT_TRUE(form->BitBtn1->isEnabled());
  const QStringList rows = DataRows();
  // Only the endings are compared, so the check does not depend on the date and time cells.
  EXPECT_TRUE(rows[0].endsWith(QStringLiteral("|Peroxide|Recipe3|12%|Not approved|Kari|"))) << rows[0].toStdString();
  EXPECT_TRUE(rows[3].endsWith(QStringLiteral("|Alkali|Recipe3|32%|Not approved|Kari|"))) << rows[3].toStdString();

}

}  // namespace
