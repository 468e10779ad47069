/*
 * Builds the text of numbered event and error lines and, in master/slave mode, also appends each
 * line to the running file the partner reads. The message text is looked up first, then joined
 * with the machine prefix and the optional detail.
 */
#include "mcu/event_line_writer.h"

#include "core/directories.h"
#include "core/text_logs.h"
#include "core/translation.h"

// Atomic, so that any writing thread can test it without a lock.
std::atomic<bool> MasterSlaveMode{false};

QString EventSection(bool isError) { return isError ? QStringLiteral("Errors") : QStringLiteral("Events"); }

QString EventMessageText(bool isError, int eventNo, const QString& text) {
  return TranslateSectionText(EventSection(isError), eventNo, text);
}

// With eventNo 12, text "Door open" and detail "A" the result is prefix + "12:Door open:A"; with
// an empty detail it is prefix + "12:Door open".
QString ComposeEventLine(const QString& prefix, int eventNo, const QString& text, const QString& detail) {
  QString line = prefix + QString::number(eventNo) + QLatin1Char(':') + text;
  if (!detail.isEmpty()) line += QLatin1Char(':') + detail;
  return line;
}

QString BuildEventLine(bool isError, int machineNo, int colour, int eventNo, const QString& text,
                       const QString& detail) {
  const QString message = EventMessageText(isError, eventNo, text);
  return ComposeEventLine(EventLinePrefix(machineNo, colour), eventNo, message, detail);
}

void AppendRunningEventFile(bool isError, const QString& line) {
  // Outside master/slave mode nothing is written, and no file is touched.
  if (!MasterSlaveMode) return;
  // The partner's reader skips the first line of the file, which is the empty header.
  AppendLogLine(DataDir + EventSection(isError) + QStringLiteral(".Txt"), QString(), line);
}
