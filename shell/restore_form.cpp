/*
 * A window for restoring a plant's data files. The user picks a folder in a tree of folders, and
 * StartCopy copies every file of that folder into the data folder after a confirmation. The report
 * then lists which setup files arrived. SetToDemo becomes available only when every setup file was
 * among them; it switches off the plant's communication lines in VarFil and restarts the program.
 * The buttons enforce the order: picking a folder enables StartCopy, and a complete copy enables
 * SetToDemo.
 */
#include "shell/restore_form.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QProcess>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeView>
#include <QVBoxLayout>

#include <cstdio>
#include <unistd.h>

#include "core/colour_settings.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/program_start.h"
#include "core/translation.h"
#include "platform/file_paths.h"
#include "platform/message_box.h"

// Set by the constructor; the destructor clears it only while it still points at that form.
TRestoreForm* RestoreForm = nullptr;

namespace {

constexpr int kReportRed = 255;
constexpr int kReportBlack = 0;

// Strips trailing slashes but keeps a lone "/": "/data//" gives "/data" and "/" stays "/". The
// callers add exactly one '/' back.
QString WithoutTrailingSeparator(QString path) {
  while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
  return path;
}

}  // namespace

// The setup files a complete restore must bring. Found and OkFilNavn use the same index order as
// this list.
const std::array<const char*, TRestoreForm::kSetupFileCount>& TRestoreForm::SetupFiles() {
  static const std::array<const char*, kSetupFileCount> files = {
      "HzChart.ini",       "VarFil.ini",   "MachineIO.INI", "MachineSetups.ini", "MachineDosing.ini",
      "CBWSetup.ini",      "CBWIO.ini",    "CBWDosing.ini", "Graf.ini"};
  return files;
}

// Returned by reference so the restart can be replaced; Button3Click calls it only when it is set.
std::function<void()>& TRestoreForm::ProgramRestart() {
  static std::function<void()> restart = [] {
    // The claim to be the running copy goes first, so the new copy does not hand over to
    // this one; this one then ends at once, threads and all, as the plant it ran is no
    // longer the one on disk.
    ReleaseSingleInstance();
    // mid(1) drops the program path and passes the remaining arguments to the new copy. _exit
    // skips destructors and exit handlers, which is why buffered C output is flushed first.
    QProcess::startDetached(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
    std::fflush(nullptr);
    ::_exit(0);
  };
  return restart;
}

TRestoreForm::TRestoreForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("RestoreForm"));
  setWindowTitle(QStringLiteral("Restore of datafiles"));
  folders_ = new QFileSystemModel(this);
  // Only folders are listed, since a folder is what gets chosen; the columns other than the name
  // are hidden below.
  folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  folders_->setRootPath(QStringLiteral("/"));
  ShellTreeView1 = new QTreeView(this);
  ShellTreeView1->setObjectName(QStringLiteral("ShellTreeView1"));
  ShellTreeView1->setModel(folders_);
  for (int column = 1; column < folders_->columnCount(); ++column) ShellTreeView1->hideColumn(column);
  ShellTreeView1->setHeaderHidden(true);
  Edit = new QTextEdit(this);
  Edit->setObjectName(QStringLiteral("Edit"));
  Edit->setReadOnly(true);
  Button1 = new QPushButton(QStringLiteral("StartCopy"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button3 = new QPushButton(QStringLiteral("SetToDemo"), this);
  Button3->setObjectName(QStringLiteral("Button3"));
  Button2 = new QPushButton(QStringLiteral("Close"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  for (QPushButton* button : {Button1, Button3, Button2}) button->setAutoDefault(false);

  auto* panes = new QHBoxLayout;
  panes->addWidget(ShellTreeView1, 1);
  panes->addWidget(Edit, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Button1);
  buttons->addWidget(Button3);
  buttons->addStretch(1);
  buttons->addWidget(Button2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(panes, 1);
  layout->addLayout(buttons);
  resize(760, 460);

  // Moving the tree's current item is how a folder is chosen; it reaches SelectFolder, which
  // enables StartCopy.
  connect(ShellTreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid()) SelectFolder(folders_->filePath(current));
          });
  connect(Button1, &QPushButton::clicked, this, &TRestoreForm::Button1Click);
  connect(Button3, &QPushButton::clicked, this, &TRestoreForm::Button3Click);
  connect(Button2, &QPushButton::clicked, this, &TRestoreForm::Button2Click);
  // Neither action is possible at first: there is nothing to copy before a folder is picked, and
  // SetToDemo waits for a complete copy.
  Button1->setEnabled(false);
  Button3->setEnabled(false);
  RestoreForm = this;
}

TRestoreForm::~TRestoreForm() {
  if (RestoreForm == this) RestoreForm = nullptr;
}

void TRestoreForm::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  FormShow();
}

// Each showing empties the report and disables both buttons again; selected_ is kept.
void TRestoreForm::FormShow() {
  Edit->clear();
  Button1->setEnabled(false);
  Button3->setEnabled(false);
  setWindowTitle(TranslateFormText(this, 9, QStringLiteral("Restore of datafiles")));
}

void TRestoreForm::SelectFolder(const QString& path) {
  // selected_ is set before the tree is moved, so the currentChanged that setCurrentIndex raises
  // re-enters here and returns at once.
  if (path.isEmpty() || path == selected_) return;
  selected_ = path;
  const QModelIndex index = folders_->index(path);
  if (index.isValid() && ShellTreeView1->currentIndex() != index) ShellTreeView1->setCurrentIndex(index);
  Button1->setEnabled(true);
}

void TRestoreForm::AddLine(const QString& text) { Edit->append(text); }

// Formats the whole last paragraph, which is the line AddLine just appended, as bold text in the
// given colour and point size. Call it directly after that AddLine.
void TRestoreForm::SettFarge(int colour, int size, bool underline) {
  QTextCursor cursor(Edit->document()->lastBlock());
  cursor.movePosition(QTextCursor::StartOfBlock);
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  QTextCharFormat format;
  format.setFontWeight(QFont::Bold);
  format.setFontUnderline(underline);
  format.setForeground(ColourFromValue(colour));
  format.setFontPointSize(size);
  cursor.mergeCharFormat(format);
}

// Compares a copied file's name with the setup list, ignoring case. It returns true for a setup
// file and counts each setup file only the first time it is seen.
bool TRestoreForm::OkFilNavn(const QString& name) {
  const auto& files = SetupFiles();
  for (int i = 0; i < kSetupFileCount; ++i) {
    if (name.compare(QLatin1String(files[static_cast<std::size_t>(i)]), Qt::CaseInsensitive) != 0) continue;
    // Two spellings of one name are one file here: it counts once.
    if (!Found[static_cast<std::size_t>(i)]) ++SetupFilesFound;
    Found[static_cast<std::size_t>(i)] = true;
    return true;
  }
  return false;
}

// Copies the source folder's files, not its sub-folders, in name order. The first copy that
// ReplaceFileViaTmp reports as failed ends the loop; files copied before it stay, and the counts
// show how far the copy got.
void TRestoreForm::CopyFiles() {
  const QFileInfoList entries =
      QDir(SourceFolder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo& entry : entries) {
    if (!ReplaceFileViaTmp(entry.absoluteFilePath(), TargetFolder + entry.fileName())) return;
    ++FilesCopied;
    OkFilNavn(entry.fileName());
  }
}

void TRestoreForm::Button1Click() {
  zov::MessageBoxRequest box;
  box.caption = QStringLiteral("Warning!!!!");
  box.text = QStringLiteral("Confim that you want to overwrite original configuration");
  box.icon = zov::BoxIcon::Warning;
  box.buttons = zov::BoxButtons::YesNo;
  // Any answer but Yes leaves the data folder and the report untouched.
  if (zov::ShowBox(box) != zov::IdYes) return;

  // a
  Found.fill(false);
  // The counts and marks are reset so a repeated copy reports only its own files.
  SetupFilesFound = 0;
  FilesCopied = 0;
  Edit->clear();
  Button1->setEnabled(false);
  Button3->setEnabled(false);
  // b
  TargetFolder = WithoutTrailingSeparator(zov::ToLocalPath(DataDir)) + QLatin1Char('/');
  SourceFolder = WithoutTrailingSeparator(zov::ToLocalPath(selected_)) + QLatin1Char('/');
  QDir().mkpath(TargetFolder);
  // c
  CopyFiles();
  // d
  const auto& files = SetupFiles();
  // Each setup file gets one report line; SettFarge turns the lines for missing files red.
  for (int i = 0; i < kSetupFileCount; ++i) {
    const QString name = QLatin1String(files[static_cast<std::size_t>(i)]);
    if (Found[static_cast<std::size_t>(i)]) {
      AddLine(TranslateFormText(this, 10, QStringLiteral("Setup File found")) + QStringLiteral(" :") + name);
    } else {
      AddLine(TranslateFormText(this, 11, QStringLiteral("Setup File NOT found")) + QStringLiteral(" :") + name);
      SettFarge(kReportRed, 8, false);
    }
  }
  const QString source = WithoutTrailingSeparator(SourceFolder);
  const QString target = WithoutTrailingSeparator(TargetFolder);
  AddLine(QString());
  AddLine(TranslateFormText(this, 12, QStringLiteral("Restoring procedure")) + QStringLiteral(" :"));
  AddLine(TranslateFormText(this, 13, QStringLiteral("Copy files from")) + QStringLiteral(" :") + source);
  AddLine(TranslateFormText(this, 14, QStringLiteral("Saved to")) + QStringLiteral(" :") + target);
  // Only a complete set enables SetToDemo. With even one setup file missing, the red caution is
  // shown and StartCopy is enabled again instead.
  if (SetupFilesFound == kSetupFileCount) {
    // e
    AddLine(TranslateFormText(this, 19, QStringLiteral("Number of configuration files")) + QStringLiteral(" :") +
            QString::number(SetupFilesFound));
    AddLine(TranslateFormText(this, 20, QStringLiteral("Number of files total")) + QStringLiteral(" :") +
            QString::number(FilesCopied));
    AddLine(TranslateFormText(this, 21, QStringLiteral("The system also need to be restarted")) + QLatin1Char('.'));
    AddLine(TranslateFormText(this, 22, QStringLiteral("Press <SetToDemo> button to set of the communication line")) +
            QLatin1Char('.'));
    // Underlines the last instruction line.
    SettFarge(kReportBlack, 8, true);
    Button3->setEnabled(true);
  } else {
    // f: what was copied stays; the user may start again.
    AddLine(QString());
    AddLine(TranslateFormText(this, 15, QStringLiteral("Caution, missing Setup files")) + QStringLiteral(" !!"));
    SettFarge(kReportRed, 12, true);
    Button1->setEnabled(true);
  }
}

void TRestoreForm::Button3Click() {
  // The restored plant opens none of its MCU, alarm and washer-controller lines.
  const QString varFil = DataDir + QStringLiteral("VarFil");
  // The three keys are written before the restart, so the restarted program reads them as 0.
  for (const char* key : {"MCUCom", "AlarmCom", "DMISCom"})
    WriteIni(varFil, QStringLiteral("Program"), QLatin1String(key), QStringLiteral("0"));
  ShowErrorBox(TranslateText(QStringLiteral("Caution")) + QStringLiteral(" !!"),
               TranslateText(QStringLiteral("The software will now restart")));
  // When no restart is set, the keys are still written and the window stays open.
  if (ProgramRestart()) ProgramRestart()();
}

void TRestoreForm::Button2Click() { close(); }
