/*
 * Opens the toolkit's own file and folder dialogs modally and returns what the user picked.
 * ChooseOpenFile and ChooseSaveFile both go through RunFileDialog and differ only in accept mode
 * and file mode. ChooseFolder builds its own directory-only dialog. Every dialog passes through
 * PrepareFileDialog before it runs.
 */
#include "core/file_dialogs.h"

#include <QDir>
#include <QFileDialog>

void PrepareFileDialog(QFileDialog& dialog) {
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  // Clearing CaseSensitive from the dialog's filter flags makes its name patterns match regardless
  // of case.
  dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
}

namespace {

QString RunFileDialog(QWidget* parent, const QString& caption, const QString& start, const QString& filter,
                      QFileDialog::AcceptMode mode) {
  QFileDialog dialog(parent, caption, start, filter);
  dialog.setObjectName(QStringLiteral("FileDialog"));
  dialog.setAcceptMode(mode);
  // Open mode accepts only an existing file, while save mode accepts a name that does not exist
  // yet.
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  PrepareFileDialog(dialog);
  if (dialog.exec() != QDialog::Accepted) return QString();
  const QStringList chosen = dialog.selectedFiles();
  // An accepted dialog with no selection also yields an empty string, the same as a cancel.
  return chosen.isEmpty() ? QString() : chosen.front();
}

}  // namespace

QString ChooseOpenFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter) {
  return RunFileDialog(parent, caption, folder, filter, QFileDialog::AcceptOpen);
}

QString ChooseSaveFile(QWidget* parent, const QString& caption, const QString& startPath, const QString& filter) {
  return RunFileDialog(parent, caption, startPath, filter, QFileDialog::AcceptSave);
}

bool ChooseFolder(QWidget* parent, const QString& caption, const QString& startFolder, QString& folder) {
  QFileDialog dialog(parent, caption, startFolder);
  dialog.setObjectName(QStringLiteral("FolderDialog"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  PrepareFileDialog(dialog);
  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return false;
  // cleanPath drops a trailing '/' and folds "." and ".." parts.
  QString path = QDir::cleanPath(chosen.front());
  // Assigned only after acceptance, so a cancel leaves the caller's value untouched.
  folder = path;
  return true;
}
