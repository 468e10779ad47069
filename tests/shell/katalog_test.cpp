// The directory set-up and the site editor on a real program folder, data folder,
// registry file and site file: missing folders and their "Create", the flash disk switch
// written at once, the folders stored for the next start, the current laundry added to
// the site file once, and the sites stepped through, renamed, deleted and saved.
#include "shell/katalog_c_form.h"
#include "shell/katalog_navn.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "core/ask_form.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "core/text_window.h"
#include "platform/registry.h"
#include "tests/support/modal_dialogs.h"
#include "tests/support/prompt_player.h"
#include "tests/support/temp_tree.h"

using namespace zov::test;

namespace {

// Shared set-up for both form fixtures. `tree` holds temporary folders laid out as the program
// expects, and a Program folder beside them stands in as the executable's folder. `boxes` collects
// every message box raised, so a case can check its caption and text or check that none appeared.
class KatalogTest : public ::testing::Test {
 protected:
  // The order matters: the standard directories must exist before the executable folder is
  // overridden. Files looked up beside the executable, such as the site file vaskeri.INI, then
  // resolve inside the temporary tree.
  KatalogTest() {
    tree.UseStandardDirectories();
    QDir().mkpath(tree.Path(QStringLiteral("Program")));
    OverrideExeDirectory(tree.Path(QStringLiteral("Program/")));
  }
  // The executable-folder override and LogonName are process-wide. Without this reset the next
  // case would inherit them; several cases here set LogonName.
  ~KatalogTest() override {
    OverrideExeDirectory(QString());
    LogonName.clear();
  }
  QString SiteFile() const { return tree.Path(QStringLiteral("Program/vaskeri.INI")); }
  // Raw bytes, not parsed values, so a case can prove the file was left untouched byte for byte.
  QByteArray SiteBytes() const { return tree.ReadFile(QStringLiteral("Program/vaskeri.INI")); }

  TempTree tree;
  BoxRecorder boxes;
};

class KatalogCFormTest : public KatalogTest {
 protected:
  // Calls the show handler directly, without exec. The form loads the folders in use without
  // entering a modal loop.
  void Show() {
    form.FormShow();
  }
  // A member of the derived fixture, so it is built after the base's tree and folder override and
  // destroyed before them.
  TKatalogCForm form;
};

// Shows the folders in use: the data folder edit reads "Data" while DataDir itself ends in a
// separator. Every listed edit has a Create button, disabled because its folder exists. The
// flash-disk edit has none, and OK stays disabled until something changes.
TEST_F(KatalogCFormTest, ShowsTheFoldersInUseWithoutTheirSeparatorAndNothingToSaveYet) {
  Show();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Directory setup"));
  EXPECT_EQ(form.KatalogEdit->text(), tree.Path(QStringLiteral("Data")));
  EXPECT_EQ(form.Errors->text(), tree.Path(QStringLiteral("Error")));
  EXPECT_EQ(form.Sync2Edit->text(), tree.Path(QStringLiteral("Log/sync2")));
  EXPECT_EQ(form.CFEdit->text(), tree.Path(QStringLiteral("CF")));
  // Twelve edits. ASSERT_NE stops the case before the next line would dereference a missing
  // button.
  for (QLineEdit* edit : {form.KatalogEdit, form.AlarmEdit, form.LoggEdit, form.ProdEdit, form.LangEdit, form.Errors,
                          form.Kopi, form.BmpEdit, form.ZipEdit, form.KostEdit, form.SyncEdit, form.Sync2Edit}) {
    ASSERT_NE(form.CreateButton(edit), nullptr) << edit->objectName().toStdString();
    EXPECT_FALSE(form.CreateButton(edit)->isEnabled()) << edit->objectName().toStdString();
  }
  EXPECT_EQ(form.CreateButton(form.CFEdit), nullptr);
  EXPECT_FALSE(form.OKBtn->isEnabled());
  EXPECT_TRUE(form.Panel10->isHidden());
  EXPECT_TRUE(form.Panel2->isHidden());
  EXPECT_EQ(form.KatalogEdit->toolTip(), QStringLiteral("Catalogue for program datafiles"));
  EXPECT_EQ(form.CFEdit->toolTip(), QStringLiteral("Secondary disk "));
  // The mouse over an edit puts its hint in the caption.
  QEvent enter(QEvent::Enter);
  // sendEvent delivers at once, so the caption can be checked on the next line without running the
  // event loop.
  QApplication::sendEvent(form.ProdEdit, &enter);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Catalogue for production files"));
}

// For each edit, a folder that does not exist enables both its Create button and OK. Clicking
// Create makes the folder and disables Create again, without any message box.
TEST_F(KatalogCFormTest, AMissingFolderEnablesCreateAndCreatingItDisablesItAgain) {
  Show();
  struct Case {
    QLineEdit* edit;
    QLineEdit* tested;  // whose "Create" follows
  };
  // The CF folder's edit shares the BMP folder's handler: it tests the BMP folder.
  for (const Case& c : {Case{form.ProdEdit, form.ProdEdit}, Case{form.KostEdit, form.KostEdit},
                        Case{form.Sync2Edit, form.Sync2Edit}, Case{form.BmpEdit, form.BmpEdit}}) {
    // One level under the tree root, so a single folder creation suffices; compare the two-level
    // path in the next case.
    const QString missing = tree.Path(QStringLiteral("New") + c.edit->objectName());
    c.edit->setText(missing);
    QPushButton* create = form.CreateButton(c.tested);
    EXPECT_TRUE(create->isEnabled()) << c.edit->objectName().toStdString();
    EXPECT_TRUE(form.OKBtn->isEnabled());
    create->click();
    EXPECT_TRUE(QDir(missing).exists());
    EXPECT_FALSE(create->isEnabled()) << c.edit->objectName().toStdString();
  }
  EXPECT_TRUE(boxes.Boxes().empty());

  // First make the BMP folder missing, so its Create is enabled before the flash-disk edit is
  // changed.
  form.BmpEdit->setText(tree.Path(QStringLiteral("NoBmpYet")));
  ASSERT_TRUE(form.CreateButton(form.BmpEdit)->isEnabled());
  form.CFEdit->setText(tree.Path(QStringLiteral("Bmp")));  // exists, but it is the BMP folder that counts
  EXPECT_TRUE(form.CreateButton(form.BmpEdit)->isEnabled());
  form.BmpEdit->setText(tree.Path(QStringLiteral("Bmp")));
  // A missing flash-disk folder does not enable BMP's Create, because only the BMP folder's
  // existence is tested and Bmp exists.
  form.CFEdit->setText(tree.Path(QStringLiteral("NoCfFolder")));
  EXPECT_FALSE(form.CreateButton(form.BmpEdit)->isEnabled());
}

// Create makes only the last folder of a path, so "Missing/Deeper" fails. The case checks that the
// box appears, the text is kept and Create stays enabled. No LoggDir value reaches the registry.
TEST_F(KatalogCFormTest, AFolderThatCannotBeCreatedGivesTheBoxAndChangesNoSetting) {
  Show();
  const QString twoLevels = tree.Path(QStringLiteral("Missing/Deeper"));
  form.LoggEdit->setText(twoLevels);
  form.CreateButton(form.LoggEdit)->click();
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Create catalog"));
  EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Catalog do not Exist"));
  // Not even the parent is made, so a failed Create leaves nothing behind on disk.
  EXPECT_FALSE(QDir(tree.Path(QStringLiteral("Missing"))).exists());
  EXPECT_TRUE(form.CreateButton(form.LoggEdit)->isEnabled());
  EXPECT_EQ(form.LoggEdit->text(), twoLevels);
  EXPECT_FALSE(zov::Registry::HasValue(QStringLiteral("LoggDir")));
}

TEST_F(KatalogCFormTest, TheFlashDiskSwitchIsWrittenToTheRegistryAtOnceEvenWithADirectoryFile) {
  // Folders in a directory file: the switch still goes to the registry, forced.
  tree.WriteFile(QStringLiteral("Dirs.ini"), "[Kataloger]\r\nCFDiskUsed=1\r\n");
  // The case writes Dirs.ini but gives RegFil the name without its extension.
  RegFil = tree.Path(QStringLiteral("Dirs"));
  Show();
  // Unchecked at first, even though Dirs.ini holds CFDiskUsed=1.
  EXPECT_FALSE(form.CF->isChecked());
  EXPECT_TRUE(form.Panel10->isHidden());
  form.CF->click();
  EXPECT_EQ(tree.RegistryValue(QStringLiteral("CFDiskUsed")), QStringLiteral("1"));
  EXPECT_FALSE(form.Panel10->isHidden());
  // The directory file stays unchanged byte for byte, so the click wrote only the registry.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Dirs.ini")), QByteArray("[Kataloger]\r\nCFDiskUsed=1\r\n"));
  form.CF->click();
  // Unchecking writes "0" rather than removing the value.
  EXPECT_EQ(tree.RegistryValue(QStringLiteral("CFDiskUsed")), QStringLiteral("0"));
  EXPECT_TRUE(form.Panel10->isHidden());
}

// Panel10 and Panel1 show with the flash disk on. After ZovMicro=1 is written to VarFil.ini in the
// data folder, a second show hides both. This also proves that every show reads the file again.
TEST_F(KatalogCFormTest, TheFlashDiskRowsHideOnAMicroPlant) {
  zov::Registry::WriteValue(QStringLiteral("CFDiskUsed"), QStringLiteral("1"));
  Show();
  EXPECT_TRUE(form.CF->isChecked());
  EXPECT_FALSE(form.Panel10->isHidden());
  EXPECT_FALSE(form.Panel1->isHidden());
  tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Program]\r\nZovMicro=1\r\n");
  Show();
  EXPECT_TRUE(form.Panel10->isHidden());
  EXPECT_TRUE(form.Panel1->isHidden());
}

// Runs once with OK and once with Avbryt. Both store every folder, including the unchanged Error,
// Log/sync2, Cost and Language ones, and the data folder is stored again as TempDir.
TEST_F(KatalogCFormTest, SaveAndCloseBothStoreEveryFolderTheDataFolderAlsoAsTempFolder) {
  // The window loads the folders in use when it shows: the user edits them in it.
  for (const bool ok : {true, false}) {
    // Removed at the start of each round, so finding TempDir afterwards proves that this round
    // wrote it.
    zov::Registry::DeleteValue(QStringLiteral("TempDir"));
    // Queued before exec, because exec blocks until this handler presses a button inside the shown
    // dialog.
    WhenModal<TKatalogCForm>([this, ok](TKatalogCForm* shown) {
      shown->KatalogEdit->setText(tree.Path(QStringLiteral("Data2")));
      shown->SyncEdit->setText(tree.Path(QStringLiteral("SyncA")));
      shown->CFEdit->setText(tree.Path(QStringLiteral("Flash")));
      (ok ? shown->OKBtn : shown->Avbryt)->click();
    });
    EXPECT_EQ(form.exec(), ok ? QDialog::Accepted : QDialog::Rejected);
    const std::pair<const char*, QString> stored[] = {
        {"DataDir", tree.Path(QStringLiteral("Data2"))}, {"TempDir", tree.Path(QStringLiteral("Data2"))},
        {"SynkDir", tree.Path(QStringLiteral("SyncA"))}, {"CFDir", tree.Path(QStringLiteral("Flash"))},
        {"ErrorDir", tree.Path(QStringLiteral("Error"))}, {"SynkDir2", tree.Path(QStringLiteral("Log/sync2"))},
        {"CostDir", tree.Path(QStringLiteral("Cost"))},   {"LanguageDir", tree.Path(QStringLiteral("Language"))}};
    // The key name and round are streamed so that a failure tells which value and which button.
    for (const auto& [name, value] : stored) EXPECT_EQ(tree.RegistryValue(QLatin1String(name)), value) << name << ok;
  }
  // The folders in use stay until the next start.
  EXPECT_EQ(DataDir, tree.Path(QStringLiteral("Data/")));
}

TEST_F(KatalogCFormTest, ACancelledFolderDialogChangesNothingAChosenFolderIsTaken) {
  Show();
  const QString before = form.ZipEdit->text();
  // A rejected file dialog leaves the edit's text exactly as it was.
  WhenModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
  form.FindButton(form.ZipEdit)->click();
  EXPECT_EQ(form.ZipEdit->text(), before);

  // The subfolder must exist before the dialog opens, or it could not be chosen in it.
  QDir().mkpath(tree.Path(QStringLiteral("Zip/Archive")));
  QString startedAt;
  WhenModal<QFileDialog>([&startedAt](QFileDialog* dialog) {
    startedAt = dialog->directory().absolutePath();
    ChooseInFileDialog(dialog, QStringLiteral("Archive"));
  });
  form.FindButton(form.ZipEdit)->click();
  // The dialog opens at the folder the edit already holds.
  EXPECT_EQ(startedAt, before);
  EXPECT_EQ(form.ZipEdit->text(), tree.Path(QStringLiteral("Zip/Archive")));
}

TEST_F(KatalogCFormTest, TheSyncRowsFollowTheCheckItemAndEditMenuFileOnlyForTheConstructorCode) {
  Show();
  // The click toggles the check item and shows Panel2; triggering the action again unchecks it and
  // hides the rows.
  form.SyncDir1Click();
  EXPECT_TRUE(form.SyncDir1->isChecked());
  EXPECT_FALSE(form.Panel2->isHidden());
  form.SyncDir1->trigger();
  EXPECT_FALSE(form.SyncDir1->isChecked());
  EXPECT_TRUE(form.Panel2->isHidden());

  // Of the three names, only the middle one shows the menu item. "Anonymous" and an empty name
  // both hide it.
  for (const auto& [name, visible] : {std::pair{"Anonymous", false}, std::pair{"plomvek", true}, std::pair{"", false}}) {
    LogonName = QString::fromLatin1(name);
    form.PopupMenu1Popup();
    EXPECT_EQ(form.EditMenuFile1->isVisible(), visible) << name;
  }
  // The site file opens in the text window.
  tree.WriteFile(QStringLiteral("Program/vaskeri.INI"), "[Program]\r\nVaskeri=0\r\n");
  // Opens the site file in a text window. The window is found among the visible top-level widgets,
  // because the form hands back no pointer.
  form.EditMenuFile1Click();
  TTextWindow* opened = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* text = qobject_cast<TTextWindow*>(widget); text && text->isVisible()) opened = text;
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->FileName(), SiteFile());
  // The file's CRLF line ends come back as plain "\n" in the window's text.
  EXPECT_EQ(opened->Text(), QStringLiteral("[Program]\nVaskeri=0\n"));
  // The window is top-level and not owned by the fixture, so it is deleted here rather than left
  // open into later cases.
  delete opened;
}

// Adding the current site writes a [vaskeriN] section and raises the count in [Program] Vaskeri.
// Adding a name already present gives the duplicate box and writes nothing.
TEST_F(KatalogCFormTest, TheCurrentSiteIsAddedOnceWithNineFoldersAndTheSecondTimeGivesTheDuplicateBox) {
  tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Program]\r\nProjectname=Laundry North\r\n");
  Show();
  form.menyfilClick();
  EXPECT_TRUE(boxes.Boxes().empty());
  // The default 0 means a missing count would fail here rather than pass.
  EXPECT_EQ(ReadIniInt(SiteFileName(), QStringLiteral("Program"), QStringLiteral("Vaskeri"), 0), 1);
  const QString section = QStringLiteral("vaskeri1");
  EXPECT_EQ(ReadIni(SiteFileName(), section, QStringLiteral("navn"), QString()), QStringLiteral("Laundry North"));
  // Nine folder keys, each stored without a trailing separator. CostDir is not among them.
  const std::pair<const char*, const char*> folders[] = {
      {"DataDir", "Data"},         {"LoggDir", "Log"},     {"ProdDir", "Prod"},         {"BmpDir", "Bmp"},
      {"AlarmDir", "Alarm"},       {"ErrorDir", "Error"},  {"LanguageDir", "Language"}, {"KopiDir", "Kopi"},
      {"ZipDir", "Zip"}};
  for (const auto& [key, folder] : folders)
    EXPECT_EQ(ReadIni(SiteFileName(), section, QLatin1String(key), QStringLiteral("?")), tree.Path(QLatin1String(folder)))
        << key;
  // A default that cannot match any path proves the key is absent, not merely empty.
  EXPECT_EQ(ReadIni(SiteFileName(), section, QStringLiteral("CostDir"), QStringLiteral("missing")), QStringLiteral("missing"));

  // A snapshot of the whole file, so the duplicate path can be shown to write nothing at all.
  const QByteArray once = SiteBytes();
  form.menyfilClick();
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Duplicate error"));
  EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("This Customer allready exist in the menu file \n\nMenu file therefor NOT updatet."));
  EXPECT_EQ(SiteBytes(), once);

  // A name that differs only in case is another laundry; without a project name the
  // site is called after its number.
  tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Program]\r\nProjectname=laundry north\r\n");
  form.menyfilClick();
  EXPECT_EQ(ReadIni(SiteFileName(), QStringLiteral("vaskeri2"), QStringLiteral("navn"), QString()), QStringLiteral("laundry north"));
  tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Program]\r\n");
  form.menyfilClick();
  // With no project name the site is named "Projectname" followed by its number: the third site
  // becomes "Projectname3".
  EXPECT_EQ(ReadIni(SiteFileName(), QStringLiteral("vaskeri3"), QStringLiteral("navn"), QString()), QStringLiteral("Projectname3"));
  EXPECT_EQ(ReadIniInt(SiteFileName(), QStringLiteral("Program"), QStringLiteral("Vaskeri"), 0), 3);
  // Still one box, so neither of the last two additions raised a box.
  EXPECT_EQ(boxes.Boxes().size(), 1u);
}

// ----------------------------------------------------------------------------- site editor

class KatalogNavnTest : public KatalogTest {
 protected:
  // The second site is written as [Vaskeri2] with the key Navn. The editor still shows it as
  // "Middle", so the tests expect section and key names to be matched regardless of case. The last
  // site has no CostDir.
  void ThreeSites() {
    tree.WriteFile(QStringLiteral("Program/vaskeri.INI"),
                   "[Program]\r\nVaskeri=3\r\n"
                   "[vaskeri1]\r\nnavn=North\r\nDataDir=/plant/north/data\r\nCostDir=/plant/north/cost\r\n"
                   "[Vaskeri2]\r\nNavn=Middle\r\nDataDir=/plant/middle/data\r\n"
                   "[vaskeri3]\r\nnavn=South\r\nDataDir=/plant/south/data\r\nZipDir=/plant/south/zip\r\n");
  }
  QString Read(const QString& section, const QString& key) const {
    return ReadIni(SiteFileName(), section, key, QStringLiteral("<none>"));
  }
  TKatalogNavn form;
};

// Stepping updates the caption "Customer Menu: i Of: n", the name and the folder panels. Panel 0
// holds DataDir, 8 ZipDir and 9 CostDir. Forrige is disabled on the first site and Neste on the
// last.
TEST_F(KatalogNavnTest, StepsThroughTheSitesWithTheButtonsEnabledAsTheStepsSay) {
  ThreeSites();
  form.FormShow();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Customer Menu: 1 Of: 3"));
  EXPECT_EQ(form.Panel3->text(), QStringLiteral("North"));
  EXPECT_EQ(form.FolderPanels[0]->text(), QStringLiteral("/plant/north/data"));
  EXPECT_EQ(form.FolderPanels[9]->text(), QStringLiteral("/plant/north/cost"));
  EXPECT_FALSE(form.Forrige->isEnabled());
  EXPECT_TRUE(form.Neste->isEnabled());
  EXPECT_FALSE(form.Lagre->isEnabled());
  form.Neste->click();
  form.Neste->click();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Customer Menu: 3 Of: 3"));
  EXPECT_EQ(form.FolderPanels[8]->text(), QStringLiteral("/plant/south/zip"));
  EXPECT_FALSE(form.Neste->isEnabled());
  EXPECT_TRUE(form.Forrige->isEnabled());
  EXPECT_TRUE(form.Slett->isEnabled());
  // Calls the slot directly, past the disabled button, to show that the slot itself stops at the
  // last site.
  form.NesteClick();
  EXPECT_EQ(form.CurrentSite(), 3);
  form.Forrige->click();
  EXPECT_EQ(form.Panel3->text(), QStringLiteral("Middle"));
  // Two steps back from site 2, so the second call hits the first site and must stay there.
  form.ForrigeClick();
  form.ForrigeClick();
  EXPECT_EQ(form.CurrentSite(), 1);
  EXPECT_FALSE(form.Forrige->isEnabled());
}

// Deleting changes only the editor until Lagre is pressed. Saving then writes the count and
// renumbers the sites, so the third site becomes vaskeri2.
TEST_F(KatalogNavnTest, DeletingSiteTwoOfThreeAndSavingWritesTwoSitesAndLeavesTheThirdSection) {
  ThreeSites();
  form.FormShow();
  form.NesteClick();
  form.Slett->click();
  // South moves up to position 2 of 2.
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Customer Menu: 2 Of: 2"));
  EXPECT_EQ(form.Panel3->text(), QStringLiteral("South"));
  EXPECT_TRUE(form.Lagre->isEnabled());
  EXPECT_EQ(Read(QStringLiteral("Program"), QStringLiteral("Vaskeri")), QStringLiteral("3"));  // nothing written yet
  form.Lagre->click();
  EXPECT_FALSE(form.Lagre->isEnabled());
  EXPECT_EQ(Read(QStringLiteral("Program"), QStringLiteral("Vaskeri")), QStringLiteral("2"));
  EXPECT_EQ(Read(QStringLiteral("vaskeri1"), QStringLiteral("navn")), QStringLiteral("North"));
  EXPECT_EQ(Read(QStringLiteral("vaskeri1"), QStringLiteral("CostDir")), QStringLiteral("/plant/north/cost"));
  EXPECT_EQ(Read(QStringLiteral("vaskeri2"), QStringLiteral("navn")), QStringLiteral("South"));
  EXPECT_EQ(Read(QStringLiteral("vaskeri2"), QStringLiteral("ZipDir")), QStringLiteral("/plant/south/zip"));
  EXPECT_EQ(Read(QStringLiteral("vaskeri2"), QStringLiteral("DataDir")), QStringLiteral("/plant/south/data"));
  // Every key of a saved site is written, empty where the site has no folder.
  EXPECT_EQ(Read(QStringLiteral("vaskeri2"), QStringLiteral("CostDir")), QString());
  // The old third section is left in the file. With the count at 2, the next read ignores it.
  EXPECT_EQ(Read(QStringLiteral("vaskeri3"), QStringLiteral("navn")), QStringLiteral("South"));

  // Read again: two sites.
  form.FormShow();
  EXPECT_EQ(form.NumberOfSites(), 2);
}

// Deleting the site in the last position shows the one before it, now last, so Neste is disabled.
TEST_F(KatalogNavnTest, DeletingTheLastSiteShowsTheOneBeforeIt) {
  ThreeSites();
  form.FormShow();
  form.NesteClick();
  form.NesteClick();
  form.SlettClick();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Customer Menu: 2 Of: 2"));
  EXPECT_EQ(form.Panel3->text(), QStringLiteral("Middle"));
  EXPECT_FALSE(form.Neste->isEnabled());
}

// With no site file the count is 0, yet the caption still shows position 1.
TEST_F(KatalogNavnTest, AMissingSiteFileGivesAnEmptyEditorAndMoreThanAHundredSitesStopAtTheHundredth) {
  form.FormShow();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Customer Menu: 1 Of: 0"));
  EXPECT_FALSE(form.Slett->isEnabled());
  // The button is forced on so the slot is called with it enabled. The slot then sets the button
  // from the site count and turns it off.
  form.Neste->setEnabled(true);
  form.NesteClick();
  EXPECT_FALSE(form.Neste->isEnabled());
  EXPECT_EQ(form.CurrentSite(), 1);
  // Deleting with no sites leaves the count at 0 rather than taking it below zero.
  form.SlettClick();
  EXPECT_EQ(form.NumberOfSites(), 0);

  // The count claims 150 sites and 150 sections follow. The editor reads only the first 100:
  // position 100 shows "Site 100" and one more step stays there.
  QByteArray many = "[Program]\r\nVaskeri=150\r\n";
  for (int i = 1; i <= 150; ++i) many += "[vaskeri" + QByteArray::number(i) + "]\r\nnavn=Site " + QByteArray::number(i) + "\r\n";
  tree.WriteFile(QStringLiteral("Program/vaskeri.INI"), many);
  form.FormShow();
  EXPECT_EQ(form.NumberOfSites(), 100);
  for (int i = 1; i < 100; ++i) form.NesteClick();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Customer Menu: 100 Of: 100"));
  EXPECT_EQ(form.Panel3->text(), QStringLiteral("Site 100"));
  form.NesteClick();
  EXPECT_EQ(form.CurrentSite(), 100);

  // A count that is not a number reads as zero sites.
  tree.WriteFile(QStringLiteral("Program/vaskeri.INI"), "[Program]\r\nVaskeri=many\r\n");
  form.FormShow();
  EXPECT_EQ(form.NumberOfSites(), 0);
}

TEST_F(KatalogNavnTest, TheNameIsAskedForAndAFolderPanelTakesTheChosenFolder) {
  ThreeSites();
  // The player keeps a reference to ask, so ask is declared first and is destroyed after it.
  TAskForm ask;
  PromptPlayer player(ask);
  form.FormShow();
  form.NesteClick();
  // A cancelled prompt leaves the name unchanged and Lagre disabled.
  player.Queue(QStringLiteral("Ignored"), false);
  form.Panel3Click();
  EXPECT_EQ(form.Panel3->text(), QStringLiteral("Middle"));
  EXPECT_FALSE(form.Lagre->isEnabled());
  player.Queue(QStringLiteral("Middle West"));
  form.Panel3Click();
  // Both prompts are recorded, the cancelled one included. The second one opens prefilled with the
  // current name.
  ASSERT_EQ(player.seen.size(), 2u);
  EXPECT_EQ(player.seen[1].title, QStringLiteral("[Text Edit]"));
  EXPECT_EQ(player.seen[1].heading, QStringLiteral("Insert new, or editer current text:"));
  EXPECT_EQ(player.seen[1].text, QStringLiteral("Middle"));
  EXPECT_EQ(form.Panel3->text(), QStringLiteral("Middle West"));
  EXPECT_EQ(form.Site(2).name, QStringLiteral("Middle West"));
  EXPECT_TRUE(form.Lagre->isEnabled());

  QDir().mkpath(tree.Path(QStringLiteral("Sites/Middle/Logs")));
  // The folder dialog starts at the panel's current text, so that text is set to an existing
  // folder first.
  form.FolderPanels[1]->setText(tree.Path(QStringLiteral("Sites/Middle")));
  QString startedAt;
  WhenModal<QFileDialog>([&startedAt](QFileDialog* dialog) {
    startedAt = dialog->directory().absolutePath();
    ChooseInFileDialog(dialog, QStringLiteral("Logs"));
  });
  // Panel 1 is the LoggDir folder, as the saved key below shows.
  form.FolderPanelClick(1);
  EXPECT_EQ(startedAt, tree.Path(QStringLiteral("Sites/Middle")));
  EXPECT_EQ(form.FolderPanels[1]->text(), tree.Path(QStringLiteral("Sites/Middle/Logs")));
  EXPECT_EQ(form.Site(2).folders[1], tree.Path(QStringLiteral("Sites/Middle/Logs")));
  form.LagreClick();
  EXPECT_EQ(Read(QStringLiteral("vaskeri2"), QStringLiteral("navn")), QStringLiteral("Middle West"));
  EXPECT_EQ(Read(QStringLiteral("vaskeri2"), QStringLiteral("LoggDir")), tree.Path(QStringLiteral("Sites/Middle/Logs")));
}

}  // namespace
