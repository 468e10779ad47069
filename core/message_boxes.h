#pragma once
// The program's two message boxes. Captions and texts come translated from the caller.
#include <QString>

class QWidget;

void MessageBoxPlain(QWidget* owner, const QString& caption, const QString& text);
void ShowMessageBox(const QString& caption, const QString& text);
void MessageBoxError(QWidget* owner, const QString& caption, const QString& text);
void ShowErrorBox(const QString& caption, const QString& text);
