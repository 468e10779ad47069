#include "core/outbox_queue.h"

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"
#include "platform/clock.h"
#include "platform/ini_file.h"

#include <algorithm>
#include <utility>

std::mutex OutboxLock;
int OutboxMessageNumber = 0;

namespace {

const QString kMessageSectionPrefix = QStringLiteral("Melding");

// An ini value cannot hold a line break: a text with one would end its entry early and
// could forge the next key of the section.
QString OutboxValue(QString text) { return SingleLineValue(std::move(text)); }

// The highest message section the outbox holds: a file left by an earlier run, or one
// whose takeover failed, keeps its messages and the new ones follow them.
int HighestMessageSection(const QString& path) {
  int highest = 0;
  for (const QString& section : zov::IniFile::Sections(path)) {
    if (!section.startsWith(kMessageSectionPrefix, Qt::CaseInsensitive)) continue;
    int n = 0;
    if (TextToInt(section.mid(kMessageSectionPrefix.size()), &n)) highest = std::max(highest, n);
  }
  return highest;
}

}  // namespace

QString OutboxFilePath() { return DataDir + QLatin1String(kOutboxFileName); }

void QueueOutboxMessage(const QString& recipients, const QString& text) {
  const QDateTime now = zov::Now();
  std::lock_guard<std::mutex> guard(OutboxLock);
  const QString path = OutboxFilePath();
  OutboxMessageNumber = HighestMessageSection(path) + 1;
  zov::IniFile::WriteSection(path, kMessageSectionPrefix + QString::number(OutboxMessageNumber),
                             {{QStringLiteral("Message"), OutboxValue(text)},
                              {QStringLiteral("Phone"), OutboxValue(recipients)},
                              {QStringLiteral("Time"), TimeText(now.time())},
                              {QStringLiteral("Date"), DateText(now.date())}});
  zov::IniFile::Write(path, QStringLiteral("Program"), QStringLiteral("System"), QString());
}
