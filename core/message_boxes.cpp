/*
 * Passes message boxes to zov::ShowBox with a single OK button, either plain or with the error
 * icon. The parent widget argument is ignored.
 */
#include "core/message_boxes.h"

#include "platform/message_box.h"

void MessageBoxPlain(QWidget*, const QString& caption, const QString& text) {
  zov::ShowBox({caption, text, zov::BoxIcon::None, zov::BoxButtons::Ok});
}

void ShowMessageBox(const QString& caption, const QString& text) { MessageBoxPlain(nullptr, caption, text); }

void MessageBoxError(QWidget*, const QString& caption, const QString& text) {
  zov::ShowBox({caption, text, zov::BoxIcon::Error, zov::BoxButtons::Ok});
}

void ShowErrorBox(const QString& caption, const QString& text) { MessageBoxError(nullptr, caption, text); }
