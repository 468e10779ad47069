// The set-up, chart and recipe files as a technician moves them between installations:
// written by one Micro screen, read by another on a fresh image, and refused whole when
// they are not this program's files, belong to another system or are cut short.
#include "micro/setup_export.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "micro/commissioning.h"
#include "micro/flash_image.h"
#include "micro/flash_pages.h"
#include "micro/micro_form.h"
#include "micro/micro_shared.h"
#include "micro/project_files.h"
#include "micro/recipe_tables.h"
#include "platform/clock.h"
#include "platform/ini_file.h"
#include "tests/micro/micro_fil_fixture.h"
#include "tests/support/temp_tree.h"

namespace {

using zov::test::ImageBytes;

// Returns the whole file, or an empty array when the file cannot be opened.
QByteArray ExportFileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A missing key reads as an empty QString.
QString IniValue(const QString& path, const char* section, const char* key) {
  return zov::IniFile::Read(path, QLatin1String(section), QLatin1String(key), QString());
}

// An ASSERT inside a void helper returns only from the helper, so the calling test keeps running
// after a failed open.
void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// One card strip (5 washers), named products, recipes and programs, and per-washer and
// per-column values that differ from each other.
void PutSetup() {
  SetMicroValue("SystemNumber", 812);
  SetMicroValue("MultiVoltageBox", 1);
  SetMicroValue("MultiVoltageCards", 0x1F);
  SetMicroValue("Grid1SpinEdit", 20);
  SetMicroValue("Grid2SpinEdit", 10);
  SetMicroValue("PumpOutPutSpin", 30);
  SetMicroValue("LowSpeedVOut", 120);
  SetMicroValue("VeryLowSpeedVOut", 40);
  SetMicroText("ProjectName", QStringLiteral("Laundry A"));
  // Names and lists are filled for 12 washers, but SetupValues compares only washers 1–5. Washer
  // 3, for example, gets output 13, name "WEx3" and 6 in each list.
  for (int m = 1; m <= 12; ++m) {
    SetMicroValue("MachineOutPutNo", static_cast<std::uint32_t>(10 + m), m);
    SetMicroText("MachineName", QStringLiteral("WEx%1").arg(m), m);
    for (const char* list : {"SignalType", "BleachDelay", "DesDelay", "MaxPrg", "Counter12Setup"})
      SetMicroValue(list, static_cast<std::uint32_t>(m + 3), m);
  }
  for (int m = 1; m <= 5; ++m) SetMicroValue("MultiVoltageIO", static_cast<std::uint32_t>(1000 + m), m);
  // Columns 0..25 give 26 widths, from 30 to 55.
  for (int c = 0; c <= 25; ++c) SetMicroValue("DosingColWidth", static_cast<std::uint32_t>(30 + c), c);
  for (int j = 0; j < 24; ++j) {
    // Product numbers cycle through 1..14 and groups through 0..4 across the 24 dosing columns.
    SetMicroValue("DosingColProdNo", static_cast<std::uint32_t>(j % 14 + 1), j);
    SetMicroValue("DosingColGroup", static_cast<std::uint32_t>(j % 5), j);
    SetMicroValue("DosingMaxGram", static_cast<std::uint32_t>(100 + j), j);
  }
  // Twenty-three colours cycling 1..7 give 1–7 three times and then 1, 2. That is the
  // "DosingColColor" line the round trip expects.
  for (int j = 0; j < 23; ++j) SetMicroValue("DosingColColor", static_cast<std::uint32_t>(j % 7 + 1), j);
  for (int p = 1; p <= 14; ++p) {
    SetMicroText("ProductName", QStringLiteral("Prod%1").arg(p), p);
    SetMicroValue("ProductGridColWidth", 50, p);
    SetMicroValue("ProductColor", static_cast<std::uint32_t>(p), p);
    SetMicroValue("Sensitive", 5, p);
  }
  for (int k = 1; k <= 20; ++k) {
    SetMicroText("RecipeName", QStringLiteral("Recipe %1").arg(k), k);
    // Only every third value is set: v = 0, 3, ... 21. Recipe 2's value 3 is 23.
    for (int v = 0; v < 24; v += 3) SetMicroValue("RecipeValue", static_cast<std::uint32_t>(k * 10 + v), k, v);
  }
  for (int m = 1; m <= 5; ++m)
    for (int p = 1; p <= 99; p += 7) {
      // Washer 1, program 1 gets recipe (1 + 1) % 20 + 1 = 3. It gets kilo 21 with stop set,
      // because p is odd, and water 11. This is the first MachineData line the recipe test
      // expects.
      SetMicroValue("ProgramRecipe", static_cast<std::uint32_t>((p + m) % 20 + 1), m, p);
      SetMicroValue("ProgramKiloWord", static_cast<std::uint32_t>(PackMicroProgramWord({20 + m, p % 2 == 1, false})), m, p);
      SetMicroValue("ProgramWaterPerKilo", static_cast<std::uint32_t>(10 + p), m, p);
    }
}

// A fresh image of the same kind of system: only what the screen needs to start.
void PutFreshImage() {
  // System number 813 differs from the source's 812, and the set-up import still passes.
  MicroFlashImage.Clear();
  SetMicroValue("SystemNumber", 813);
  SetMicroValue("MultiVoltageBox", 1);
  SetMicroValue("Grid1SpinEdit", 20);
  SetMicroValue("Grid2SpinEdit", 10);
  for (int p = 1; p <= 14; ++p) SetMicroValue("ProductGridColWidth", 50, p);
  for (int c = 0; c <= 25; ++c) SetMicroValue("DosingColWidth", 30, c);
}

// The grid's cells below its heading row and right of its heading column, row by row.
QStringList BodyCells(const TMultiGrid& grid) {
  // Row 0 and column 0 are skipped. Cells takes the column first.
  QStringList cells;
  for (int r = 1; r < grid.RowCount(); ++r)
    for (int c = 1; c < grid.ColCount(); ++c) cells << grid.Cells(c, r);
  return cells;
}

// The values a set-up file carries, field by field.
std::vector<std::pair<std::string, std::uint32_t>> SetupValues() {
  std::vector<std::pair<std::string, std::uint32_t>> out;
  auto add = [&](const char* field, int first, int last) {
    for (int i = first; i <= last; ++i) out.emplace_back(std::string(field) + "[" + std::to_string(i) + "]", MicroValue(field, i));
  };
  // Sixteen per-washer lists, each read for washers 1..5.
  for (const char* list : {"SignalType", "StopType1", "BleachDelay", "StarchDelay", "KiloType", "DesDelay", "SignalCnt", "Temp",
                           "MaxPrg", "SignalType2", "WaterDos", "TerminalSetup1", "TerminalSetup2", "Counter34Setup",
                           "Counter12Setup", "MachineOutPutNo"})
    add(list, 1, 5);
  add("MultiVoltageIO", 1, 5);
  add("ProductGridColWidth", 1, 14);
  add("ProductColor", 1, 14);
  add("DosingColWidth", 0, 25);
  add("DosingColGroup", 0, 23);
  add("DosingColProdNo", 0, 23);
  add("DosingColColor", 0, 22);
  add("DosingMaxGram", 0, 23);
  // Single values are read at index 0.
  add("MultiVoltageBox", 0, 0);
  add("MultiVoltageCards", 0, 0);
  add("LowSpeedVOut", 0, 0);
  add("VeryLowSpeedVOut", 0, 0);
  add("PumpOutPutSpin", 0, 0);
  return out;
}

class SetupExportTest : public ::testing::Test {
 protected:
  // The clock is installed after the image is cleared, so lock timing in every test follows
  // clock_.
  void SetUp() override {
    tree_.UseStandardDirectories();
    Reset();
    zov::SetClock(&clock_);
  }
  void TearDown() override {
    zov::SetClock(nullptr);
    Reset();
  }
  // The flash image, dirty pages and flags are globals that outlive a test, so both SetUp and
  // TearDown clear them.
  static void Reset() {
    MicroFlashImage.Clear();
    ClearMicroPageDirty();
    MicroUpdateEnabled = false;
    MicroTimeDosingForced = false;
    FlashRequest = 0;
  }
  // Saves the image to the project file before the form starts, so the project file and image
  // agree when a test begins. The check uses EXPECT because ASSERT cannot be used in a function
  // that returns a value.
  std::unique_ptr<TMicroForm> StartedForm() {
    EXPECT_TRUE(SaveMicroImage(MicroProjectFilePath()).ok);
    auto form = std::make_unique<TMicroForm>();
    form->Init1();
    return form;
  }
  QString Usb(const QString& name) const { return tree_.Path(QStringLiteral("usb/") + name); }

  // Declared first, so the temp tree is built before the other members and removed after them.
  zov::test::TempTree tree_;
  zov::test::BoxRecorder boxes_;
  zov::ManualClock clock_;
};

TEST_F(SetupExportTest, SetupRoundTripGivesTheSameSetupOnAFreshImage) {
  // The usb folder is made before the export writes into it.
  QDir().mkpath(Usb(QString()));
  PutSetup();
  auto source = StartedForm();
  const auto expected = SetupValues();
  // The source form's grid bodies are kept to compare with the target form's grids after import.
  const QStringList grid4 = BodyCells(*source->Grid4), grid3 = BodyCells(*source->Grid3);
  TMicroSetupTransfer& out = source->Commissioning().Transfer();
  // The path is given without extension; the log and the file both carry ".ini" added to it.
  ASSERT_TRUE(out.ExportSetup(QStringLiteral("Program"), Usb(QStringLiteral("Laundry_SystemSetup"))));
  EXPECT_EQ(out.Log(), (QStringList{QStringLiteral("Successfully export of System setup"), Usb(QStringLiteral("Laundry_SystemSetup.ini"))}));
  const QString file = Usb(QStringLiteral("Laundry_SystemSetup.ini"));
  EXPECT_EQ(IniValue(file, "Program", "Code"), QLatin1String(kMicroSetupCheck));
  EXPECT_EQ(IniValue(file, "Program", "DosingColColor"), QStringLiteral("1;2;3;4;5;6;7;1;2;3;4;5;6;7;1;2;3;4;5;6;7;1;2;"));
  EXPECT_EQ(IniValue(file, "Program", "LowSpeedVOut"), QStringLiteral("120"));
  // The source form is destroyed, so only the target form runs during the import.
  source.reset();

  PutFreshImage();
  auto target = StartedForm();
  // A local value is typed in first, so the check after import shows the set-up file does not
  // overwrite it.
  target->Commissioning().ComputerNumber->setText(QStringLiteral("4712"));  // this PC's, not the plant's
  TMicroSetupTransfer& in = target->Commissioning().Transfer();
  ASSERT_TRUE(in.ImportSetup(QStringLiteral("Program"), file)) << in.Log().join('\n').toStdString();
  EXPECT_EQ(target->Commissioning().ComputerNumber->text(), QStringLiteral("4712"));
  EXPECT_TRUE(in.Log().contains(QStringLiteral("File check passed")));
  EXPECT_EQ(in.Log().back(), QStringLiteral("MCU Therefore not updated"));
  const auto after = SetupValues();
  ASSERT_EQ(after.size(), expected.size());
  // Compared pair by pair, so a mismatch prints the key of the field that differs.
  for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], expected[i]) << after[i].first;
  EXPECT_EQ(MicroText("ProjectName"), QStringLiteral("Laundry A"));
  EXPECT_EQ(BodyCells(*target->Grid4), grid4);
  EXPECT_EQ(BodyCells(*target->Grid3), grid3);
  // The project file holds what the Saves stored.
  EXPECT_EQ(ExportFileBytes(MicroProjectFilePath()), ImageBytes());
}

TEST_F(SetupExportTest, HiddenFlagsAreSetAndNeverCleared) {
  // Error flags 3 and 40 and event flag 7 are set before the export.
  WriteVarFil("errors", "HideForNONAdmin3", "True");
  WriteVarFil("errors", "HideForNONAdmin40", "True");
  WriteVarFil("events", "HideForNONAdmin7", "True");
  PutSetup();
  auto form = StartedForm();
  ASSERT_TRUE(form->Commissioning().Transfer().ExportSetup("Program", tree_.Path("setup.ini")));
  // Only flags that are True are listed, each followed by a semicolon.
  EXPECT_EQ(IniValue(tree_.Path("setup.ini"), "Program", "ErrorsHideForNONAdmin"), QStringLiteral("3;40;"));
  // Between export and import, error 3 is cleared and error 9 is set. The import turns 3 back on
  // from the file.
  WriteVarFil("errors", "HideForNONAdmin3", "False");
  WriteVarFil("errors", "HideForNONAdmin9", "True");
  ASSERT_TRUE(form->Commissioning().Transfer().ImportSetup("Program", tree_.Path("setup.ini")));
  EXPECT_TRUE(ReadVarFilBool("errors", "HideForNONAdmin3", false));
  EXPECT_TRUE(ReadVarFilBool("errors", "HideForNONAdmin9", false));  // not listed: left as it was
  EXPECT_TRUE(ReadVarFilBool("events", "HideForNONAdmin7", false));
}

// `name` becomes the test's suffix. `spoil` turns the valid exported bytes into the broken file.
struct BadSetup {
  const char* name;
  std::function<QByteArray(QByteArray)> spoil;
  const char* logLine;  // a line the refusal shows
};

class SetupRefusalTest : public SetupExportTest, public ::testing::WithParamInterface<BadSetup> {};

TEST_P(SetupRefusalTest, IsRefusedBeforeAnythingIsWritten) {
  PutSetup();
  auto form = StartedForm();
  const QString file = tree_.Path("setup.ini");
  ASSERT_TRUE(form->Commissioning().Transfer().ExportSetup("Program", file));
  // A valid export is made first, so each row breaks exactly one thing in a real file.
  WriteBytes(file, GetParam().spoil(ExportFileBytes(file)));
  // The screen was edited since: the import must not take those edits either.
  form->Page0Edit("LowSpeedVOut")->setText("77");
  // Snapshots are taken after the screen edit and before the import, so any write made by a
  // refused import shows up as a difference.
  const QByteArray image = ImageBytes();
  const QByteArray project = ExportFileBytes(MicroProjectFilePath());
  const QByteArray varfil = tree_.ReadFile("Data/VarFil.ini");
  EXPECT_FALSE(form->Commissioning().Transfer().ImportSetup("Program", file));
  EXPECT_TRUE(form->Commissioning().Transfer().Log().join('\n').contains(QLatin1String(GetParam().logLine)))
      << form->Commissioning().Transfer().Log().join('\n').toStdString();
  EXPECT_EQ(ImageBytes(), image);
  EXPECT_EQ(ExportFileBytes(MicroProjectFilePath()), project);
  EXPECT_EQ(tree_.ReadFile("Data/VarFil.ini"), varfil);
  EXPECT_EQ(form->Page0Edit("LowSpeedVOut")->text(), QStringLiteral("77"));
  // After a refusal no lock holds button 0.
  EXPECT_TRUE(form->Commissioning().Transfer().Button(0)->isEnabled());
}

// Takes the bytes by value and replaces every occurrence, returning the changed copy.
QByteArray Replace(QByteArray bytes, const char* from, const char* to) { return bytes.replace(from, to); }

// The rows cover a wrong check code, another system's name, a missing system key, the last nine
// bytes dropped, everything from "[Grid3]" cut, a renamed list key and a number with a letter in
// it. Each expects its own log line.
INSTANTIATE_TEST_SUITE_P(
    Rows, SetupRefusalTest,
    ::testing::Values(
        BadSetup{"WrongCode", [](QByteArray b) { return Replace(b, kMicroSetupCheck, "OTHERCODE1"); }, "Not a valid configuration file"},
        BadSetup{"ZadavFile", [](QByteArray b) { return Replace(b, "System1=MICRO", "System1=ZADAV"); },
                 "Configuration belong to a :ZADAV"},
        BadSetup{"NoSystemType", [](QByteArray b) { return Replace(b, "System1=MICRO", "Systemx=MICRO"); },
                 "Configuration belong to a unknown system"},
        BadSetup{"TruncatedLastLine", [](QByteArray b) { return b.left(b.size() - 9); }, "[Grid3]"},
        BadSetup{"MissingSection", [](QByteArray b) { return b.left(b.indexOf("[Grid3]")); }, "[Grid3]"},
        BadSetup{"MissingListKey", [](QByteArray b) { return Replace(b, "DesDelay=", "DesDelayX="); }, "DesDelay"},
        BadSetup{"UpDownNoNumber", [](QByteArray b) { return Replace(b, "LowSpeedVOut=120", "LowSpeedVOut=12x"); },
                 "LowSpeedVOut"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that passes the check but holds a value a Save refuses: the image goes back to
// what it was, and the project file an earlier Save wrote holds that image again.
TEST_F(SetupExportTest, SetupRefusedByASaveTakesTheImageAndTheProjectFileBack) {
  PutSetup();
  auto form = StartedForm();
  TMicroSetupTransfer& transfer = form->Commissioning().Transfer();
  const QString file = tree_.Path("setup.ini");
  ASSERT_TRUE(transfer.ExportSetup("Program", file));
  QByteArray bytes = ExportFileBytes(file);
  // Finds the first "11=" row after the [Grid3] header; the file lines are separated by CRLF.
  const qsizetype row11 = bytes.indexOf("\r\n11=", bytes.indexOf("[Grid3]"));
  ASSERT_GT(row11, 0);
  // The "x" goes right after that row's first semicolon.
  bytes.insert(bytes.indexOf(';', row11) + 1, "x");  // product 1's row-11 cell is no number
  // With 121 the system part differs from the image's 120, so a comparison against the old image
  // shows the change was taken back.
  WriteBytes(file, bytes.replace("LowSpeedVOut=120", "LowSpeedVOut=121"));  // what the system Save writes
  // The snapshot is taken after the export and before the import, for comparison after the
  // refusal.
  const QByteArray image = ImageBytes();
  EXPECT_FALSE(transfer.ImportSetup("Program", file));
  EXPECT_TRUE(transfer.Log().contains(QStringLiteral("File check passed")));
  EXPECT_EQ(transfer.Log().back(), QStringLiteral("Nothing imported"));
  EXPECT_EQ(ImageBytes(), image);
  // The system Save wrote the project file before the product Save refused.
  EXPECT_EQ(ExportFileBytes(MicroProjectFilePath()), image);
  EXPECT_TRUE(transfer.Button(0)->isEnabled());
  // A refused import leaves no lock running, and button 0 stays usable.
  EXPECT_FALSE(transfer.Lock().Running());
}

TEST_F(SetupExportTest, ImportLockFollowsTheProgramClock) {
  PutSetup();
  auto form = StartedForm();
  TMicroSetupTransfer& transfer = form->Commissioning().Transfer();
  ASSERT_TRUE(transfer.ExportSetup("Program", tree_.Path("setup.ini")));
  ASSERT_TRUE(transfer.ImportSetup("Program", tree_.Path("setup.ini")));
  // The first lock carries the 1 s it starts with.
  EXPECT_EQ(transfer.Lock().IntervalMs(), 2000);
  EXPECT_FALSE(transfer.Button(0)->isEnabled());
  // At 1999 ms the button is still locked; at exactly 2000 ms, Check frees it and the interval
  // drops to 0.
  clock_.Advance(1999);
  transfer.Lock().Check();
  EXPECT_FALSE(transfer.Button(0)->isEnabled());
  clock_.Advance(1);
  transfer.Lock().Check();
  EXPECT_TRUE(transfer.Button(0)->isEnabled());
  EXPECT_EQ(transfer.Lock().IntervalMs(), 0);

  // With Update checked, the lock runs 124000 ms, pages 0, 43 and 48 are marked dirty, and the log
  // asks for a restart.
  form->Update->setChecked(true);
  ASSERT_TRUE(transfer.ImportSetup("Program", tree_.Path("setup.ini")));
  EXPECT_EQ(transfer.Lock().IntervalMs(), 124000);
  for (int page : {0, 43, 48}) EXPECT_TRUE(MicroPageDirty[static_cast<std::size_t>(page)].load()) << page;
  EXPECT_TRUE(transfer.Log().contains(QStringLiteral("Important-1 !! Restart the Terminal Master")));
}

TEST_F(SetupExportTest, ChartRoundTripGivesTheSameChartPagesOnAFreshImage) {
  PutSetup();
  auto source = StartedForm();
  // Products 1..14 and columns 6..36 get distinct values in both grids. Product 2, column 6 gets
  // 12 high and 8 low.
  for (int p = 1; p <= 14; ++p)
    for (int c = 6; c <= 36; ++c) {
      source->Grid10High->SetCells(c, p, QString::number(p * 3 + c));
      source->Grid10Low->SetCells(c, p, QString::number(p + c));
    }
  // The image snapshot is taken only after BitBtn8Click returns true; the chart pages of the fresh
  // image are later compared with it.
  ASSERT_TRUE(source->BitBtn8Click());
  const QByteArray image = ImageBytes();
  const QString file = tree_.Path("usb/Laundry_Chart");
  QDir().mkpath(tree_.Path("usb"));
  ASSERT_TRUE(source->Commissioning().Transfer().ExportChartData(true, file));
  // The first line is the check string. The second starts with "HighCap" and product 1's name
  // shown as "1: Prod1".
  const QStringList lines = QString::fromUtf8(ExportFileBytes(file + ".ini")).split("\r\n");
  EXPECT_EQ(lines[0], QLatin1String(kMicroChartCheck));
  EXPECT_TRUE(lines[1].startsWith("HighCap;1: Prod1;")) << lines[1].toStdString();
  EXPECT_EQ(IniValue(file + ".ini", "Speed", "Analogue"), QStringLiteral("120"));
  source.reset();

  PutFreshImage();
  // The fresh image gets the same product names as the source.
  for (int p = 1; p <= 14; ++p) SetMicroText("ProductName", QStringLiteral("Prod%1").arg(p), p);
  auto target = StartedForm();
  TMicroSetupTransfer& in = target->Commissioning().Transfer();
  ASSERT_TRUE(in.ImportChartData(true, file + ".ini")) << in.Log().join('\n').toStdString();
  EXPECT_EQ(in.Log().back(), QStringLiteral("Pumpcapacity reloaded"));
  // Only chart pages 45, 49, 51 and 53 are compared, because the rest of the fresh image differs.
  for (int page : {45, 49, 51, 53}) EXPECT_EQ(zov::test::PageOf(ImageBytes(), page), zov::test::PageOf(image, page)) << page;
  EXPECT_EQ(MicroValue("LowSpeedVOut"), 120U);
  EXPECT_EQ(MicroValue("VeryLowSpeedVOut"), 40U);
  // A chart import leaves an 11000 ms lock.
  EXPECT_EQ(in.Lock().IntervalMs(), 11000);

  // Changing only the check string is enough for the whole file to be refused, and the image keeps
  // its bytes.
  WriteBytes(file + ".ini", ExportFileBytes(file + ".ini").replace(kMicroChartCheck, "NOTACHART01"));
  const QByteArray before = ImageBytes();
  EXPECT_FALSE(in.ImportChartData(true, file + ".ini"));
  EXPECT_EQ(in.Log().back(), QStringLiteral("Is NOT a valid chart file"));
  EXPECT_EQ(ImageBytes(), before);
}

TEST_F(SetupExportTest, RecipeRoundTripGivesTheSameTablesOnAFreshImage) {
  PutSetup();
  auto source = StartedForm();
  const QByteArray image = ImageBytes();
  const QString file = tree_.Path("Laundry_Recipe");
  ASSERT_TRUE(source->Commissioning().Transfer().ExportRecipes(file));
  const QStringList lines = QString::fromUtf8(ExportFileBytes(file + ".ini")).split("\r\n", Qt::SkipEmptyParts);
  // The file has the check line, "dosings", 20 recipe lines, "MachineData", and 99 program lines
  // for each of 5 washers: 518 non-empty lines.
  ASSERT_EQ(lines.size(), 1 + 1 + 20 + 1 + 5 * 99);
  EXPECT_EQ(lines[0], QLatin1String(kMicroRecipeCheck));
  EXPECT_EQ(lines[1], QStringLiteral("dosings"));
  EXPECT_EQ(lines[22], QStringLiteral("MachineData"));
  EXPECT_EQ(lines[23], QStringLiteral("%1;%2;11").arg(3).arg(PackMicroProgramWord({21, true, false})));
  source.reset();

  PutFreshImage();
  auto target = StartedForm();
  TMicroSetupTransfer& in = target->Commissioning().Transfer();
  ASSERT_TRUE(in.ImportRecipes(file + ".ini")) << in.Log().join('\n').toStdString();
  EXPECT_EQ(in.Log().back(), QStringLiteral("Machine 5 table utdatet"));
  // Recipe pages 3..22 are compared on their first 400 bytes only.
  for (int page = 3; page <= 22; ++page)
    EXPECT_EQ(zov::test::PageOf(ImageBytes(), page).left(400), zov::test::PageOf(image, page).left(400)) << page;

  WriteBytes(file + ".ini", ExportFileBytes(file + ".ini").replace(kMicroRecipeCheck, "NOTARECIPE123"));
  const QByteArray before = ImageBytes();
  EXPECT_FALSE(in.ImportRecipes(file + ".ini"));
  EXPECT_EQ(in.Log().back(), QStringLiteral("Not a valid recipe and machine program file"));
  EXPECT_EQ(ImageBytes(), before);
}

// `line` replaces one program line. `taken` says whether the import succeeds. `why` is the reason
// logged after "Line N: ".
struct ProgramLine {
  const char* line;
  bool taken;
  const char* why;
};

class RecipeLineTest : public SetupExportTest, public ::testing::WithParamInterface<ProgramLine> {};

TEST_P(RecipeLineTest, EveryProgramLineIsCheckedBeforeAnythingIsWritten) {
  PutSetup();
  auto form = StartedForm();
  const QString file = tree_.Path("recipes.ini");
  ASSERT_TRUE(form->Commissioning().Transfer().ExportRecipes(file));
  QStringList lines = QString::fromUtf8(ExportFileBytes(file)).split("\r\n", Qt::SkipEmptyParts);
  // Index 23 is washer 1, program 1; 99 more reaches washer 2, program 1; 4 more reaches program
  // 5. The log counts lines from 1, so it says 127.
  const int lineIndex = 23 + 99 + 4;  // washer 2, program 5
  lines[lineIndex] = QLatin1String(GetParam().line);
  WriteBytes(file, (lines.join("\r\n") + "\r\n").toUtf8());
  const QByteArray image = ImageBytes();
  const QByteArray project = ExportFileBytes(MicroProjectFilePath());
  TMicroSetupTransfer& in = form->Commissioning().Transfer();
  EXPECT_EQ(in.ImportRecipes(file), GetParam().taken);
  if (GetParam().taken) {
    // The accepted row "7;2000;30" is read back as recipe 7, with 2000 = 1024 + 976 unpacked to
    // kilo 976 with stop set and hygiene clear, and water 30.
    EXPECT_EQ(MicroValue("ProgramRecipe", 2, 5), 7U);
    const MicroProgramEntry entry = UnpackMicroProgramWord(static_cast<std::uint16_t>(MicroValue("ProgramKiloWord", 2, 5)));
    EXPECT_EQ(entry.kilo, 976);
    EXPECT_TRUE(entry.stop);
    EXPECT_FALSE(entry.hygiene);
    EXPECT_EQ(MicroValue("ProgramWaterPerKilo", 2, 5), 30U);
  } else {
    EXPECT_EQ(in.Log().first(), QStringLiteral("Line %1: %2").arg(lineIndex + 1).arg(QLatin1String(GetParam().why)));
    EXPECT_EQ(ImageBytes(), image);
    EXPECT_EQ(ExportFileBytes(MicroProjectFilePath()), project);
  }
}

// The refused values lie just outside each bound (120, 5000, 256), or the line has only two
// fields.
INSTANTIATE_TEST_SUITE_P(Rows, RecipeLineTest,
                         ::testing::Values(ProgramLine{"120;2000;300", false, "recipe outside 0..100"},
                                           ProgramLine{"7;5000;30", false, "program word outside 0..4095"},
                                           ProgramLine{"7;2000;256", false, "l/w outside 0..255"},
                                           ProgramLine{"7;2000", false, "fewer than three fields"},
                                           ProgramLine{"7;2000;30", true, ""}));

TEST_F(SetupExportTest, CutShortRecipeLineIsRefusedWithItsNumber) {
  PutSetup();
  auto form = StartedForm();
  const QString file = tree_.Path("recipes.ini");
  ASSERT_TRUE(form->Commissioning().Transfer().ExportRecipes(file));
  QStringList lines = QString::fromUtf8(ExportFileBytes(file)).split("\r\n", Qt::SkipEmptyParts);
  lines[5] = lines[5].left(12);
  WriteBytes(file, (lines.join("\r\n") + "\r\n").toUtf8());
  const QByteArray image = ImageBytes();
  EXPECT_FALSE(form->Commissioning().Transfer().ImportRecipes(file));
  EXPECT_TRUE(form->Commissioning().Transfer().Log().first().startsWith("Line 6: cut short"));
  EXPECT_EQ(ImageBytes(), image);
}

TEST_F(SetupExportTest, CutShortChartFileIsRefusedBeforeACellChanges) {
  PutSetup();
  auto form = StartedForm();
  const QString file = tree_.Path("chart.ini");
  ASSERT_TRUE(form->Commissioning().Transfer().ExportChartData(true, file));
  const QByteArray whole = ExportFileBytes(file);
  const int cut = static_cast<int>(whole.indexOf("HighHz;3:")) + 40;  // inside the count chart's third row
  WriteBytes(file, whole.left(cut));
  // A chart cell is read before the refused import and compared after it.
  const QString cell = form->Grid10High->Cells(10, 3);
  // The Grid14High edit stays on screen but reaches neither the image nor the project file.
  form->Grid14High->SetCells(7, 1, QStringLiteral("55"));  // an edit the import must not save
  const QByteArray image = ImageBytes();
  const QByteArray project = ExportFileBytes(MicroProjectFilePath());
  TMicroSetupTransfer& in = form->Commissioning().Transfer();
  EXPECT_FALSE(in.ImportChartData(true, file));
  EXPECT_EQ(in.Log().back(), QStringLiteral("Line 32 is cut short or not a HighHz line; nothing imported"));
  EXPECT_EQ(ImageBytes(), image);
  EXPECT_EQ(ExportFileBytes(MicroProjectFilePath()), project);
  EXPECT_EQ(form->Grid10High->Cells(10, 3), cell);
  EXPECT_EQ(form->Grid14High->Cells(7, 1), QStringLiteral("55"));
  // After a refused chart import, button 2 is still enabled.
  EXPECT_TRUE(in.Button(2)->isEnabled());
}

}  // namespace
