// The Micro screen's display build and housekeeping as a real window under the offscreen
// platform: the show's controls from settings and files, the projects tab, the flash
// request buttons with the transfer window, the clock labels; and a write-all on the
// simulated card emptying the transfer window it was started with.
#include "micro/micro_display.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QMenu>
#include <QGroupBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "core/ask_form.h"
#include "core/rights.h"
#include "core/directories.h"
#include "core/grid_multi.h"
#include "core/text_logs.h"
#include "core/ini_access.h"
#include "micro/flash_image.h"
#include "micro/hygiene_stop.h"
#include "micro/pressure_samples.h"
#include "micro/process_frames.h"
#include "micro/process_picture.h"
#include "platform/clock.h"
#include "micro/flash_pages.h"
#include "micro/flash_update.h"
#include "micro/micro_dialogs.h"
#include "micro/micro_fil_tread.h"
#include "micro/micro_form.h"
#include "micro/micro_shared.h"
#include "micro/multivoltage_frame.h"
#include "micro/project_files.h"
#include "shell/neighbour_services.h"
#include "tests/micro/micro_fil_fixture.h"
#include "tests/support/global_settings_guard.h"
#include "tests/support/prompt_player.h"
#include "tests/support/qt_print.h"
#include "tests/support/temp_tree.h"

namespace {

// A manual clock on the clock seam for one test, taken away again however the test ends.
struct InstalledClock {
  // Exercises the Micro screen, a TMicroForm with its TMicroDisplay, as a real window: its
  // settings-driven build, project copy and delete, logs, popups, clock labels and close, plus the
  // card thread's write-all through the transfer window. InstalledClock puts a ManualClock on the
  // clock seam for one test and takes it off in its destructor. MicroDisplayTest builds a
  // temporary directory tree, points the exe directory at its Program folder, resets the flash
  // globals, grants admin and saves a prepared image as the project file. Each form is brought up
  // with Init1 and then FormShow through Show. MicroTransferWindowTest steps the simulated card
  // with Turns while a TFlashUpdate window watches the page list.
  explicit InstalledClock(const QDateTime& start = QDateTime(QDate(2024, 1, 1), QTime(8, 0))) : clock(start) {
    zov::SetClock(&clock);
  }
  ~InstalledClock() { zov::SetClock(nullptr); }
  zov::ManualClock clock;
};

// One row per case: seconds past the minute and the timer interval in ms expected for it.
struct ClockRow {
  int seconds;
  int interval;
};

TEST(MicroClockTest, TickFollowsEachFullMinute) {
  // The rows fit (61 − seconds) × 1000 capped at 60000. At 3 s the wait is 58000 ms, so the timer
  // fires one second into the next minute; at 0 and 2 s the cap gives a full minute.
  const ClockRow rows[] = {{0, 60000}, {2, 60000}, {3, 58000}, {59, 2000}};
  for (const auto& row : rows) EXPECT_EQ(MicroClockIntervalMs(row.seconds), row.interval) << row.seconds;
}

class MicroDisplayTest : public ::testing::Test {
 protected:
  // The standard directories must exist before the exe directory is pointed into the tree, and
  // before the image is saved where the form will load it.
  void SetUp() override {
    tree_.UseStandardDirectories();
    OverrideExeDirectory(tree_.Path(QStringLiteral("Program")) + QLatin1Char('/'));
    Reset();
    AdminAccess = true;
    SetMicroValue("SystemNumber", 812);
    SetMicroValue("MultiVoltageBox", 0b11);
    // Bit i stands for card i + 1. 0b1011 checks cards 1, 2 and 4, leaving card 3 unchecked; the
    // washer test relies on this.
    SetMicroValue("MultiVoltageCards", 0b1011);
    // Every product 1–14 gets a visible column width, so all of them count as in use.
    for (int p = 1; p <= 14; ++p) SetMicroValue("ProductGridColWidth", 50, p);
    ASSERT_TRUE(SaveMicroImage(MicroProjectFilePath()).ok);
  }
  void TearDown() override {
    Reset();
    OverrideExeDirectory(QString());
  }
  // Shared by SetUp and TearDown, because these globals outlive any single form and would leak
  // between tests.
  static void Reset() {
    MicroFlashImage.Clear();
    ClearMicroPageDirty();
    MicroUpdateEnabled = false;
    FlashRequest = 0;
  }
  // Init1 has to run before FormShow, since the show works on what Init1 prepared.
  void Show(TMicroForm& form) {
    form.Init1();
    form.FormShow();
  }

  // The guard puts the global settings back afterwards, and the recorder captures message boxes
  // and answers them.
  zov::test::GlobalSettingsGuard settings_;
  zov::test::TempTree tree_;
  zov::test::BoxRecorder boxes_;
};

TEST_F(MicroDisplayTest, RequestButtonsListOnlyThePagesTheyWrite) {
  struct Row {
    int request;
    int system;
    QList<int> pages;
    bool box;
  };
  // Request 1 asks for no pages but shows the download box. Request 4 lists nothing. Request 6
  // lists page 0 and 43–46, and with System1 = 2 it also lists pages 49–52.
  const Row rows[] = {{1, 0, {}, true},
                      {4, 0, {}, false},
                      {6, 0, {0, 43, 44, 45, 46}, false},
                      {6, 2, {0, 43, 44, 45, 46, 49, 50, 51, 52}, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.request);
    SetMicroValue("System1", static_cast<std::uint32_t>(row.system));
    // Saved again each row so the form picks up that row's System1.
    ASSERT_TRUE(SaveMicroImage(MicroProjectFilePath()).ok);
    TMicroForm form;
    Show(form);
    TFlashUpdate window;  // after the show: its upgrade steps list the pages they change
    // Boxes raised by the show are cleared first, so only the click's box is counted.
    boxes_.Clear();
    form.Display().RequestButtons[row.request]->click();
    EXPECT_EQ(FlashRequest.load(), row.request);
    EXPECT_EQ(window.Pages(), row.pages);
    ASSERT_EQ(boxes_.Boxes().size(), row.box ? 1U : 0U);
    if (row.box) {
      EXPECT_EQ(boxes_.Boxes()[0].caption, QStringLiteral("Download from flash started"));
    }
    // Reset so the next row starts without a pending request.
    FlashRequest = 0;
  }
}

TEST_F(MicroDisplayTest, VersionListWhilePagesAreSentOnlyAsksToWait) {
  TFlashUpdate window;
  TMicroForm form;
  Show(form);
  // With a page already queued in the window, request 5 is not issued and FlashRequest stays 0.
  window.AddPage(8);
  form.Display().RequestButtons[5]->click();
  EXPECT_EQ(FlashRequest.load(), 0);
}

TEST_F(MicroDisplayTest, UpdateBoxIsStoredAndShowsTheWholeFlashButtons) {
  TMicroForm form;
  Show(form);
  // The form must be shown and Grid5's tab made current, because isVisible needs every ancestor
  // visible.
  form.show();
  form.Pages->setCurrentIndex(form.Pages->indexOf(form.Display().Grid5->parentWidget()));
  // Each click flips both MicroUpdateEnabled and the stored UpDateMCUData. While on, the
  // whole-flash buttons are shown; while off, they are hidden.
  form.Update->click();
  EXPECT_TRUE(MicroUpdateEnabled.load());
  EXPECT_TRUE(ReadVarFilBool("ZovMicro", "UpDateMCUData", false));
  EXPECT_TRUE(form.Display().RequestButtons[1]->isVisible());
  form.Update->click();
  EXPECT_FALSE(ReadVarFilBool("ZovMicro", "UpDateMCUData", true));
  EXPECT_FALSE(form.Display().RequestButtons[1]->isVisible());
  EXPECT_FALSE(form.Display().RequestButtons[2]->isVisible());
}

TEST_F(MicroDisplayTest, CopyProjectRefusesNamesOutsideTheDataFolder) {
  TMicroForm form;
  Show(form);
  const QString source = QFileInfo(MicroProjectFilePath()).fileName();
  TMultiGrid& grid = *form.Display().Grid5;
  ASSERT_EQ(grid.Cells(0, 1), source);
  tree_.WriteFile(QStringLiteral("Data/Taken.rec"), "keep");
  zov::test::PromptPlayer player(form.Prompt());
  // One queued answer per prompt. The first five names are refused; each "Taken" is asked about
  // and kept by the No answer; Copy2 is accepted.
  for (const char* name : {"a/b", "a\\b", "..", "", "   ", "Taken", "Taken", "Copy2"}) player.Queue(QLatin1String(name));
  boxes_.SetAnswer(zov::IdNo);
  // Row 1 holds the current project's file, which becomes the copy's source.
  grid.SetCurrentCell(1, 1);
  form.Display().BitBtn4Click(2);
  // Five refusals, "Taken" twice kept by No, then the new name.
  EXPECT_EQ(player.seen.size(), 8U);
  EXPECT_EQ(tree_.ReadFile(QStringLiteral("Data/Taken.rec")), QByteArray("keep"));
  // The copy is a full image, and the ProjectFile setting now points at it.
  EXPECT_EQ(QFileInfo(DataDir + "Copy2.rec").size(), TFlash::kImageSize);
  EXPECT_EQ(ReadVarFil("ZovMicro", "ProjectFile", ""), DataDir + "Copy2.rec");
}

TEST_F(MicroDisplayTest, CopyProjectOverwritesAnExistingFileOnlyWithYes) {
  TMicroForm form;
  Show(form);
  tree_.WriteFile(QStringLiteral("Data/Taken.rec"), "keep");
  zov::test::PromptPlayer player(form.Prompt());
  player.Queue(QStringLiteral("Taken"));
  boxes_.SetAnswer(zov::IdYes);
  form.Display().Grid5->SetCurrentCell(1, 1);
  form.Display().BitBtn4Click(2);
  // A Yes answer overwrites the four-byte file with the full image.
  EXPECT_EQ(QFileInfo(DataDir + "Taken.rec").size(), TFlash::kImageSize);
}

TEST_F(MicroDisplayTest, IoLogRowsShorterThanTheHeadingGetEmptyCells) {
  InstalledClock clock;  // the show's MVC buffer check finds no card: its tries wait on this clock
  WriteVarFil("ZovMicro", "IOLogging", "True");
  // The first line becomes the group box title. Each further line is split at ';' into the grid's
  // columns, so "2;x" fills only columns 0 and 1.
  tree_.WriteFile(QStringLiteral("Error/IO.txt"), "01.02.2026 10:00:00\r\n1;[ 10011 ]  (19);1011;10:00:01;01.02.2026;0;HoldON\r\n2;x\r\n");
  TMicroForm form;
  Show(form);
  TMultiGrid& grid = *form.Display().Grid14;
  ASSERT_EQ(grid.RowCount(), 3);  // the heading and one row per line
  EXPECT_EQ(form.Display().GroupBox7->title(), QStringLiteral("01.02.2026 10:00:00"));
  EXPECT_EQ(grid.Cells(6, 1), QStringLiteral("HoldON"));
  EXPECT_EQ(grid.Cells(1, 2), QStringLiteral("x"));
  // Columns 2–6 of the short row are empty rather than missing.
  for (int c = 2; c < 7; ++c) EXPECT_EQ(grid.Cells(c, 2), QString()) << c;
  EXPECT_EQ(grid.FixedRows(), 1);
}

// IO.txt is rewritten by the shared text writer, which keeps text outside ASCII as UTF-8;
// the view shows it as written.
TEST_F(MicroDisplayTest, IoLogShowsTextOutsideAsciiAsTheLogWroteIt) {
  InstalledClock clock;
  WriteVarFil("ZovMicro", "IOLogging", "True");
  // WriteTextFile produces the same bytes the log writer would, so the grid shows exactly what the
  // log contains.
  ASSERT_TRUE(WriteTextFile(ErrorDir + "IO.txt", QStringLiteral("01.02.2026 10:00:00\r\n1;V\u00e6ske;;;;;H\u00f8ld;\r\n\r\n")));
  TMicroForm form;
  Show(form);
  TMultiGrid& grid = *form.Display().Grid14;
  ASSERT_EQ(grid.RowCount(), 2);  // the blank last line adds no row
  EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("V\u00e6ske"));
  EXPECT_EQ(grid.Cells(6, 1), QStringLiteral("H\u00f8ld"));
}

TEST_F(MicroDisplayTest, CountryListEndsAtTheFirstEmptyValue) {
  struct Row {
    QByteArray ini;
    QStringList countries;
  };
  const Row rows[] = {{"[Country]\r\n", {}},
                      {"", {}},
                      {"[Country]\r\n0=Norway\r\n1=Sweden\r\n2=\r\n3=Finland\r\n", {"Norway", "Sweden"}}};
  for (const Row& row : rows) {
    // Removed for each row so a file from an earlier row cannot carry over; the second row tests a
    // missing file.
    QFile::remove(tree_.Path("Program/Country.ini"));
    if (!row.ini.isEmpty()) tree_.WriteFile(QStringLiteral("Program/Country.ini"), row.ini);
    TMicroForm form;
    Show(form);
    QStringList shown;
    for (int i = 0; i < form.Country->count(); ++i) shown << form.Country->itemText(i);
    EXPECT_EQ(shown, row.countries);
  }
}

// The status display hands its colours over as colour values (0x00BBGGRR).
TEST_F(MicroDisplayTest, ProductSignalTakesItsColourAsAColourValue) {
  TMicroForm form;
  Show(form);
  // 0x00FFFF in 0x00BBGGRR form has R = FF, G = FF and B = 00, which comes out as #ffff00.
  form.SetProductSignal(1, QStringLiteral("Out"), 0x00FFFF, QStringLiteral("hint"));  // yellow
  TMicroProdukt& product = *form.Display().ProductFrame(1);
  EXPECT_EQ(product.Number->text(), QStringLiteral("Out"));
  EXPECT_EQ(product.Number->styleSheet(), QStringLiteral("color: #ffff00"));
  EXPECT_EQ(product.Product->toolTip(), QStringLiteral("hint"));
}

TEST_F(MicroDisplayTest, ShowSettlesTheWashersFromTheHighestCheckedCard) {
  TMicroForm form;
  Show(form);
  // Card 4 is the highest bit set in 0b1011, so four washers are settled, and that count is also
  // written to the settings.
  EXPECT_EQ(form.Display().WashExtractorsMicro, 4);
  EXPECT_EQ(ReadVarFil("ZovMicro", "WashExtractorsMicro", ""), QStringLiteral("4"));
  QListWidget& cards = *form.MultiVoltageCards;
  ASSERT_EQ(cards.count(), 15);
  EXPECT_EQ(cards.item(3)->checkState(), Qt::Checked);
  EXPECT_EQ(cards.item(2)->checkState(), Qt::Unchecked);
  // Item 12 is present but disabled.
  EXPECT_FALSE(cards.item(12)->flags() & Qt::ItemIsEnabled);
  // Two card boxes checked: ten frames, card 3 not in use.
  ASSERT_NE(form.Display().MultivoltageFrame(10), nullptr);
  EXPECT_EQ(form.Display().MultivoltageFrame(11), nullptr);
  EXPECT_EQ(form.Display().MultivoltageFrame(3)->OuterGroup->title(), QStringLiteral("[3] Not in Use"));
  EXPECT_EQ(form.Display().MultivoltageFrame(3)->OuterGroup->styleSheet(), QStringLiteral("color: #a0a0a4"));  // 0xA4A0A0
  // The status poll's card values reach the frame; its caption comes back with the supply.
  TMicroMulitvoltage& first = *form.Display().MultivoltageFrame(1);
  const QString caption = first.OuterGroup->title();
  EXPECT_TRUE(caption.startsWith(QStringLiteral("[1] ")));
  // The last temperature value, 655, shows as 65.5 °C, so it is read in tenths. With these status
  // values the caption is replaced by the supply message.
  form.ShowMultivoltage(1, 0, 0, {0, 0, 0, 655}, {1, 2, 3, 4});
  EXPECT_EQ(first.OuterGroup->title(), QStringLiteral("24VAC missing"));
  EXPECT_EQ(first.Temperature->text(), QString::fromUtf8("65.5 °C"));
  // With 0x20 as the second argument, the saved caption returns.
  form.ShowMultivoltage(1, 0x20, 0, {0, 0, 0, 0}, {1, 2, 3, 4});
  EXPECT_EQ(first.OuterGroup->title(), caption);
  // A second show builds the picture anew, not twice.
  form.FormShow();
  // Exactly one OutPut1 child after a second show means the picture was replaced rather than added
  // to.
  EXPECT_EQ(form.Display().ScrollBox2->findChildren<QWidget*>(QStringLiteral("OutPut1")).size(), 1);
}

TEST_F(MicroDisplayTest, TestSystemRecordHidesTheStepsAlreadyDone) {
  WriteVarFil("ZovMicro", "ReadyForTest", "True");
  WriteVarFil("ftp", "FtpUserName", "4711");
  // The check file is named after FtpUserName. A step stored True is hidden, a step stored False
  // stays visible, and CheckedBy comes from [Program].
  tree_.WriteFile(QStringLiteral("Data/SystemCheck_4711.ini"), "[Buttons]\r\n10=True\r\n5=False\r\n[Program]\r\nCheckedBy=Ola\r\n");
  TMicroForm form;
  Show(form);
  form.show();
  int tab = -1;
  for (int i = 0; i < form.Pages->count(); ++i)
    if (form.Pages->tabText(i) == QLatin1String("Test-System")) tab = i;
  ASSERT_GE(tab, 0);
  form.Pages->setCurrentIndex(tab);
  EXPECT_FALSE(form.Display().TestButtons.at("10")->isVisible());
  EXPECT_TRUE(form.Display().TestButtons.at("5")->isVisible());
  EXPECT_EQ(form.Display().CheckedBy->text(), QStringLiteral("Ola"));
  // A MICRO system: no inverter check, no A3 calibration, no start-project list.
  EXPECT_FALSE(form.Display().BitBtn25->isVisible());
  EXPECT_FALSE(form.Display().CalibrateA3->isVisible());
  EXPECT_FALSE(form.Display().StartProject->isVisible());
}

TEST_F(MicroDisplayTest, ClockLabelsShowTheMinuteAndWaitForTheNext) {
  InstalledClock installed(QDateTime(QDate(2026, 3, 5), QTime(10, 7, 59)));
  zov::ManualClock& clock = installed.clock;
  {
    TMicroForm form;
    Show(form);
    form.Display().MinuttTimerTimer();
    EXPECT_EQ(form.Display().DateLabel->text(), QStringLiteral("05.03.2026"));
    EXPECT_EQ(form.Display().TimeLabel->text(), QStringLiteral("10:07"));
    // At second 59 the next tick waits 2000 ms, following the interval rule tested above.
    EXPECT_EQ(form.Display().MinuttTimer->interval(), 2000);
    // Now 10:08:01: the label moves on and the interval caps at a full minute.
    clock.Advance(2000);
    form.Display().MinuttTimerTimer();
    EXPECT_EQ(form.Display().TimeLabel->text(), QStringLiteral("10:08"));
    EXPECT_EQ(form.Display().MinuttTimer->interval(), 60000);
  }
}

TEST_F(MicroDisplayTest, DayPressureListIsLoadedUnderTheNameItIsSavedUnder) {
  InstalledClock clock(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
  // The file is written under the name the pressure list uses for that day, so the form loads it.
  const QString file = PressureDayFile(QDate(2026, 3, 5));
  {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("09:00:00;1,2;Water;1\r\n09:01:00;1,3;Water;1\r\n");
  }
  {
    TMicroForm form;
    // The samples are loaded by the form's constructor alone, without Show.
    EXPECT_EQ(form.Display().Pressure().Samples().size(), 2);
    form.Display().FormClose();
    EXPECT_TRUE(form.Display().Pressure().Samples().isEmpty());
  }
  // Closing empties the list in memory but leaves the file byte-identical, CRLF endings included.
  QFile in(file);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  EXPECT_EQ(in.readAll(), QByteArray("09:00:00;1,2;Water;1\r\n09:01:00;1,3;Water;1\r\n"));
}

TEST_F(MicroDisplayTest, DayPressureListKeepsALabelOutsideAsciiByteForByte) {
  InstalledClock clock(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
  const QString file = PressureDayFile(QDate(2026, 3, 5));
  const QByteArray day = "09:00:00;1,2;W\xC3\xA4sche;1\r\n09:01:00;1,3;W\xC3\xA4sche;1\r\n";
  {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(day);
  }
  {
    TMicroForm form;
    ASSERT_EQ(form.Display().Pressure().Samples().size(), 2);
    // The UTF-8 bytes are read as one character and written back unchanged on close.
    EXPECT_EQ(form.Display().Pressure().Samples().first(), QStringLiteral("09:00:00;1,2;W\u00E4sche;1"));
    form.Display().FormClose();
  }
  QFile in(file);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  EXPECT_EQ(in.readAll(), day);
}

TEST_F(MicroDisplayTest, CloseKeepsTheScreensSettingsAndTheImage) {
  WriteVarFil("Program", "ZovMicro", "1");
  TMicroForm form;
  Show(form);
  form.Display().TestValve->setText(QStringLiteral("3"));
  form.Sted->setText(QStringLiteral("Harbour"));
  form.Kaltyp->setCurrentIndex(1);
  SetMicroValue("PumpOutPutSpin", 29);  // an edit of the image not yet saved
  // Closing stores the edits, the calibration choice, the window position and a realtime product
  // list of 15 fields, and saves the image.
  form.Display().FormClose();
  EXPECT_EQ(ReadVarFil("ZovMicro", "TestValve", ""), QStringLiteral("3"));
  EXPECT_EQ(ReadVarFil("ZovMicro", "ProjectAddress", ""), QStringLiteral("Harbour"));
  EXPECT_EQ(ReadVarFil("ZovMicro", "ZADAV", ""), QStringLiteral("False"));
  EXPECT_EQ(ReadVarFil("ZovMicro", "CalibrateLength", ""), QStringLiteral("1"));
  EXPECT_EQ(ReadIni("melbzovc", "Program", "MicroFormLeft", ""), QStringLiteral("390"));
  EXPECT_EQ(ReadVarFil("ZovMicro", "MicroRealtimeProducts", "").count(QLatin1Char(';')), 14);
  MicroFlashImage.Clear();
  ASSERT_TRUE(LoadMicroImage(MicroProjectFilePath()).ok);
  // The unsaved edit survives a reload from disk, which shows the close saved the image.
  EXPECT_EQ(MicroValue("PumpOutPutSpin"), 29U);
}

TEST_F(MicroDisplayTest, ProductValvesAreActiveByTheirShownRecipeColumns) {
  // All 26 columns start hidden; only the columns given a width below take part.
  for (int c = 0; c <= 25; ++c) SetMicroValue("DosingColWidth", 0, c);
  SetMicroValue("DosingColProdNo", 3, 0);  // column 2 uses product 3 and is shown
  SetMicroValue("DosingColWidth", 40, 2);
  SetMicroValue("DosingColProdNo", 15, 1);  // column 3: no such product
  SetMicroValue("DosingColWidth", 40, 3);
  SetMicroValue("DosingColProdNo", 5, 2);  // column 4 hidden
  SetMicroText("ProductName", QStringLiteral("Soap"), 3);
  SetMicroText("MachineName", QStringLiteral("Big one"), 1);
  ASSERT_TRUE(SaveMicroImage(MicroProjectFilePath()).ok);
  TMicroForm form;
  Show(form);
  const MicroPictureFrames& f = form.Display().Picture().Frames;
  for (int p = 1; p <= 14; ++p)
    EXPECT_EQ(f.ProductValves[p]->Valve->HelpKeyword, p == 3 ? QStringLiteral("3") : QString()) << p;
  EXPECT_EQ(f.ProductValves[3]->StaticText1->text(), QStringLiteral("Soap"));
  EXPECT_EQ(f.ProductValves[4]->StaticText1->text(), QStringLiteral("????"));
  EXPECT_EQ(f.MachineValves[1]->StaticText1->text(), QStringLiteral("Big one"));
  EXPECT_EQ(f.MachineValves[2]->StaticText1->text(), QStringLiteral("Ex2"));
  EXPECT_EQ(f.MachineValves[2]->Valve->HelpKeyword, QStringLiteral("102"));
  EXPECT_EQ(f.MachineValves[11]->Valve->HelpKeyword, QStringLiteral("0"));
  // Hover texts in the info panel.
  struct Row {
    QWidget* frame;
    QString text;
  };
  const Row rows[] = {{f.ProductValves[3], "Productvalve:3. Product:Soap"},
                      {f.MachineValves[2], "Valve for washer:2"},
                      {f.WaterValve, "Water flusing valve"}};
  for (const Row& row : rows) {
    form.Display().ScrollBox2MouseMove(row.frame);
    EXPECT_EQ(form.InfoPanel->text(), row.text);
  }
  // Hovering cell (1,17) of Grid9 puts that row's step hint, built from column 0's text, in the
  // info panel.
  const QRect cell = form.Grid9->CellRect(1, 17);
  form.Grid9->OnMouseMove(Qt::NoModifier, cell.center().x(), cell.center().y());
  EXPECT_EQ(form.InfoPanel->text(), MicroStepTableHint(1, form.Grid9->Cells(0, 17)));
  EXPECT_EQ(MicroStepTableHint(1, "17:New program"), QStringLiteral("Text used by Microprosessor :17:New program (Max 15 characters length)"));
  EXPECT_EQ(MicroOutputTableHint(0, "3"), QStringLiteral("Output name :3"));
  EXPECT_EQ(MicroOutputTableHint(1, "3"), QStringLiteral("Maxtimer (Sec.) for output :3"));
}

TEST_F(MicroDisplayTest, LoggingDaysLeftMayGoBelowZero) {
  WriteVarFil("ZovMicro", "IOLoggingDays", "2");
  WriteVarFil("ZovMicro", "IOLoggingCnt", "3");
  TMicroForm form;
  Show(form);
  // 2 days minus a count of 3 leaves −1, shown as is.
  EXPECT_EQ(form.Display().Label73->text(), QStringLiteral("Days left :-1."));
}

// The start-up checklist opens by itself until it is completed, unless the drain-out
// button (the commissioning's end) is shown.
TEST_F(MicroDisplayTest, UncompletedStartupChecklistOpensWithTheScreen) {
  // The hook is swapped for a recorder and put back at the end so other tests get the real
  // checklist.
  const auto saved = Reports().ShowChecklist;
  QList<int> modes;
  Reports().ShowChecklist = [&modes](int mode) { modes << mode; };
  const struct {
    const char* completed;
    const char* drainOut;
    QList<int> expected;
  } rows[] = {{"False", "False", {4}}, {"True", "False", {}}, {"False", "True", {}}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.completed) + "/" + row.drainOut);
    modes.clear();
    WriteVarFil("ZovMicro", "MicroCheckList", row.completed);
    WriteVarFil("ZovMicro", "ReadyForDrainOut", row.drainOut);
    TMicroForm form;
    Show(form);
    EXPECT_EQ(modes, row.expected);
  }
  Reports().ShowChecklist = saved;
}

TEST_F(MicroDisplayTest, StoredHygieneStopsOpenAgainWithRestartBlocking) {
  SetMicroValue("OptionBits", 1, 3);
  ASSERT_TRUE(SaveMicroImage(MicroProjectFilePath()).ok);
  // Marking pages 2–9 updated keeps the upgrade steps from running.
  for (int k = 2; k <= 9; ++k) WriteVarFil("ZovMicro", QStringLiteral("PageUpdate%1").arg(k), "True");  // an upgraded plant
  // Stop 2 is stored with a leading 2 and reopens; stop 4's entry begins with 0 and opens no
  // window.
  WriteVarFil("ZovMicro", "HygineStop2", "2;12:00");
  WriteVarFil("ZovMicro", "HygineStop4", "0;");
  TMicroForm form;
  Show(form);
  ASSERT_NE(form.Display().Safety().HygieneWindow(2), nullptr);
  EXPECT_TRUE(form.Display().Safety().HygieneWindow(2)->isVisible());
  EXPECT_EQ(form.Display().Safety().HygieneWindow(4), nullptr);
}

TEST_F(MicroDisplayTest, ShowRunsTheUpgradeStepsOnceAndHandsTheStatusToTheCardThread) {
  SetMicroValue("Counter12Setup", 7, 3);
  ASSERT_TRUE(SaveMicroImage(MicroProjectFilePath()).ok);
  {
    TMicroForm form;
    Show(form);
    // The upgrade steps zero Counter12Setup[3] and mark pages 2–9 updated.
    EXPECT_EQ(MicroValue("Counter12Setup", 3), 0U);
    for (int k = 2; k <= 9; ++k) EXPECT_TRUE(ReadVarFilBool("ZovMicro", QStringLiteral("PageUpdate%1").arg(k), false)) << k;
    // The show hands its status and pressure objects to the card thread's globals.
    EXPECT_EQ(MicroFilStatus, &form.Display().Status());
    EXPECT_EQ(MicroFilPressure, &form.Display().Pressure());
    SetMicroValue("Counter12Setup", 7, 3);
    form.FormShow();
    // A second show leaves the value alone, because the PageUpdate flags are already set.
    EXPECT_EQ(MicroValue("Counter12Setup", 3), 7U);  // not a second time
  }
  // Destroying the form takes its status object back from the card thread.
  EXPECT_EQ(MicroFilStatus, nullptr);
}

TEST_F(MicroDisplayTest, DeleteProjectRemovesTheSelectedFileAndRefillsTheList) {
  ASSERT_TRUE(SaveMicroImage(DataDir + "Other.Rec").ok);
  TMicroForm form;
  Show(form);
  TMultiGrid& grid = *form.Display().Grid5;
  ASSERT_EQ(grid.RowCount(), 3);
  // The two project files may come in either order, so the row is looked up.
  int row = grid.Cells(0, 1) == QStringLiteral("Other.Rec") ? 1 : 2;
  ASSERT_EQ(grid.Cells(0, row), QStringLiteral("Other.Rec"));
  grid.SetCurrentCell(1, row);
  // Action 3 deletes the selected file and refills the list, leaving the heading and one row.
  form.Display().BitBtn4Click(3);
  EXPECT_FALSE(QFileInfo::exists(DataDir + "Other.Rec"));
  EXPECT_EQ(grid.RowCount(), 2);
  EXPECT_EQ(grid.Cells(0, 1), QFileInfo(MicroProjectFilePath()).fileName());
}

TEST_F(MicroDisplayTest, ReadNewChartEmptiesBothCountCharts) {
  TMicroForm form;
  Show(form);
  form.Grid10High->SetCells(3, 2, QStringLiteral("17"));
  form.Grid10Low->SetCells(1, 1, QStringLiteral("4"));
  const QString label = form.Grid10High->Cells(0, 2);
  // Enabled here so the click goes through whatever state the show left the button in.
  form.Display().RequestButtons[3]->setEnabled(true);
  form.Display().RequestButtons[3]->click();
  EXPECT_EQ(FlashRequest.load(), 3);
  EXPECT_EQ(form.Grid10High->Cells(3, 2), QString());
  EXPECT_EQ(form.Grid10Low->Cells(1, 1), QString());
  // Clearing empties the count cells but leaves column 0's labels.
  EXPECT_EQ(form.Grid10High->Cells(0, 2), label);  // the product names stay
}

TEST_F(MicroDisplayTest, PopupOffersItemsByTableAndRights) {
  TMicroForm form;
  Show(form);
  form.show();
  form.activateWindow();
  struct Row {
    bool admin;
    QWidget* focus;
    bool copyCell, colors;
  };
  // Copy Cell shows for an admin on Grid2, Colors for an admin on Grid1, and neither without
  // admin. Inputs stays hidden on the recipe tables.
  const Row rows[] = {{true, form.Grid2, true, false}, {true, form.Grid1, false, true}, {false, form.Grid2, false, false}};
  for (const Row& row : rows) {
    AdminAccess = row.admin;
    // The recipe page is reactivated for each row so focus can land on its grids.
    form.ActivatePage(QStringLiteral("RecipeTable"));
    row.focus->setFocus();
    ASSERT_EQ(form.focusWidget(), row.focus);
    form.Display().PopupMenu1Popup();
    EXPECT_EQ(form.Display().PopupItems.at("Copy Cell")->isVisible(), row.copyCell);
    EXPECT_EQ(form.Display().PopupItems.at("Colors")->isVisible(), row.colors);
    EXPECT_FALSE(form.Display().PopupItems.at("Inputs")->isVisible());
  }
  // A right click on the process picture offers the error files and the inputs frame.
  AdminAccess = true;
  form.ActivatePage(QStringLiteral("Process"));
  QWidget* process = form.Pages->currentWidget();
  // Emitting the signal stands in for a right click. The menu is hidden straight after, but the
  // items keep the visibility the popup gave them.
  emit process->customContextMenuRequested(QPoint(4, 4));
  form.Display().PopupMenu1->hide();
  for (const char* item : {"Check for errors", "Check MCU Errors", "Inputs"})
    EXPECT_TRUE(form.Display().PopupItems.at(item)->isVisible()) << item;
  EXPECT_FALSE(form.Display().PopupItems.at("Colors")->isVisible());
  AdminAccess = false;
}

TEST_F(MicroDisplayTest, ZadavTestSystemOffersItsOwnSteps) {
  // System1 = 2 makes the test tab offer the inverter check and the start-project list.
  SetMicroValue("System1", 2);
  ASSERT_TRUE(SaveMicroImage(MicroProjectFilePath()).ok);
  WriteVarFil("ZovMicro", "ReadyForTest", "True");
  tree_.WriteFile(QStringLiteral("Data/SystemCheck_9999.ini"), "[Buttons]\r\n96=True\r\n");
  ASSERT_TRUE(SaveMicroImage(DataDir + "Acme_Start.rec").ok);
  ASSERT_TRUE(SaveMicroImage(DataDir + "Acme.rec").ok);
  TMicroForm form;
  Show(form);
  form.show();
  form.ActivatePage(QStringLiteral("Test-System"));
  TMicroDisplay& d = form.Display();
  EXPECT_TRUE(d.BitBtn25->isVisible());
  EXPECT_TRUE(d.StartProject->isVisible());
  // Only names ending in "_Start" are listed, so Acme.rec is left out.
  ASSERT_EQ(d.StartProject->count(), 1);  // only the factory start projects
  EXPECT_EQ(d.StartProject->itemText(0), QStringLiteral("Acme_Start"));
  EXPECT_FALSE(d.CalibrateA3->isVisible());
  EXPECT_FALSE(d.TestBouble->isVisible());
  EXPECT_FALSE(d.TestLeakageCard->isVisible());
}

class MicroTransferWindowTest : public zov::test::MicroFilTest {
 protected:
  ~MicroTransferWindowTest() override { MicroPollPause = 0; }  // the restart holds the polls off
};

// ListEveryMicroPage queues 57 pages and shows the window. After 44 turns of write-all the list is
// empty and the window closed.
TEST_F(MicroTransferWindowTest, WriteAllEmptiesTheListItWasStartedWith) {
  TFlashUpdate window;
  zov::test::PutImage(zov::test::PatternImage(5));
  ListEveryMicroPage();
  EXPECT_EQ(window.Pages().size(), 57);
  EXPECT_TRUE(window.isVisible());
  FlashRequest = 1;
  Turns(44);
  EXPECT_TRUE(window.Pages().isEmpty());
  EXPECT_FALSE(window.isVisible());
  // With the transfer window closed, the restart is now accepted and sends selector 4.
  TRestartForm restart;
  restart.show();
  restart.Button1->click();
  EXPECT_EQ(card_.State().clockSelectors, std::vector<std::uint8_t>{4});
  EXPECT_FALSE(restart.isVisible());
}

TEST_F(MicroTransferWindowTest, PageMarkedDuringWriteAllStaysListed) {
  TFlashUpdate window;
  ListEveryMicroPage();
  FlashRequest = 1;
  Turns(40);
  // Page 35 is marked dirty partway through the write-all. It is the only page left listed once
  // the write-all finishes.
  MicroPageDirty[35] = true;
  Turns(4);
  EXPECT_EQ(window.Pages(), QList<int>{35});
}

}  // namespace
