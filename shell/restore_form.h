#pragma once
// TRestoreForm restores the configuration from a folder (a backup copy, an unpacked
// archive): every file of the chosen folder is copied into the data folder, the report
// says whether the nine set-up files were among them and, when they were, "SetToDemo"
// turns the restored plant's serial lines off and starts the program again on it.
//
// Each file is copied whole through a temporary name, so a failed copy leaves the old
// file. A name that differs only in case from a file in the data folder replaces that
// file under its own spelling: a restored "VARFIL.INI" is the VarFil.ini the program
// reads. A copy that fails ends the copying; the files copied before it stay.
#include <QString>

#include <array>
#include <functional>

#include "core/basis_form.h"

class QFileSystemModel;
class QPushButton;
class QTextEdit;
class QTreeView;

class TRestoreForm : public TBasisForm {
  Q_OBJECT

 public:
  static constexpr int kSetupFileCount = 9;
  // The set-up files, in the order the report lists them.
  static const std::array<const char*, kSetupFileCount>& SetupFiles();

  explicit TRestoreForm(QWidget* parent = nullptr);
  ~TRestoreForm() override;

  // Ends this copy of the program at once and starts a new one on the same plant. The
  // program's own by default; tests put their own here.
  static std::function<void()>& ProgramRestart();

  // The folder chosen in the tree (also for a caller that knows it).
  void SelectFolder(const QString& path);
  QString SelectedFolder() const { return selected_; }

  void FormShow();
  // "StartCopy", "SetToDemo", "Close".
  void Button1Click();
  void Button3Click();
  void Button2Click();
  // Formats the last line of the report: bold, underlined when asked, in the colour
  // (0x00BBGGRR) and point size given.
  void SettFarge(int colour, int size, bool underline);
  // True when the name is one of the set-up files (without regard to case); marks it found.
  bool OkFilNavn(const QString& name);

  QString SourceFolder;
  QString TargetFolder;
  int SetupFilesFound = 0;
  int FilesCopied = 0;
  std::array<bool, kSetupFileCount> Found{};

  QTreeView* ShellTreeView1;
  QTextEdit* Edit;
  QPushButton* Button1;
  QPushButton* Button3;
  QPushButton* Button2;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Copies the source folder's files into the target; stops at the first that fails.
  void CopyFiles();
  void AddLine(const QString& text);

  QFileSystemModel* folders_ = nullptr;
  QString selected_;
};

extern TRestoreForm* RestoreForm;
