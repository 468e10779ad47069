/*
 * Opens today's temperature log for one washer in a text window, or warns when no file exists for
 * that date yet.
 */
#include "washer/washer_status_view.h"

#include <QFileInfo>

#include "core/message_boxes.h"
#include "core/text_logs.h"
#include "core/text_window.h"
#include "core/translation.h"
#include "platform/clock.h"

TTextWindow* OpenWasherTempLog(int washer) {
  const QString path = ExtractorTempLogPath(washer, zov::Now().date());
  // Callers get nullptr after the caution box, so they must check the result.
  if (!QFileInfo(path).isFile()) {
    ShowMessageBox(TranslateText(QStringLiteral("Caution!")),
                   TranslateText(QStringLiteral("File not found:")) + QLatin1Char('\r') + path);
    return nullptr;
  }
  return OpenTextWindow(path);
}
