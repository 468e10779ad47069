#pragma once
// The program's file dialogs. The plant's files were named on Windows, where a pattern
// matched without regard to case, and existing installations rely on it: "*.ini" finds
// "UK.INI". The desktop's own dialogs may compare case, so these are the toolkit's
// dialogs with case-blind patterns, the same on every desktop.
#include <QString>

class QFileDialog;
class QWidget;

// Makes a dialog one of the program's: the toolkit's own, patterns blind to case.
void PrepareFileDialog(QFileDialog& dialog);

// `filter` as the toolkit writes it, e.g. "Language files (*.ini)"; several patterns in
// one entry are separated by blanks, several entries by ";;".
// The chosen existing file, or empty when the dialog was cancelled.
QString ChooseOpenFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
// The chosen file name to write (it may not exist yet), or empty when cancelled.
QString ChooseSaveFile(QWidget* parent, const QString& caption, const QString& startPath, const QString& filter);

// A folder chosen in the toolkit's folder dialog, which also makes new folders; the dialog
// opens at `startFolder`. False when it was cancelled; `folder` is then left as it was.
// The chosen folder comes without a trailing '/'.
bool ChooseFolder(QWidget* parent, const QString& caption, const QString& startFolder, QString& folder);
