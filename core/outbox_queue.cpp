#include "core/outbox_queue.h"

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "platform/clock.h"
#include "platform/file_paths.h"
#include "platform/ini_file.h"

#include <QFile>
#include <QFileInfo>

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

bool TakeOverOutbox(const QString& target) {
  std::lock_guard<std::mutex> guard(OutboxLock);
  const QString outbox = zov::ResolvePath(OutboxFilePath());
  if (!QFileInfo(outbox).isFile()) return false;
  const QString resolvedTarget = zov::ResolvePath(target);
  QFile old(resolvedTarget);
  if (old.exists() && !old.remove()) {
    AppendFtpResultLine(QStringLiteral("Outbox not taken over: ") + resolvedTarget + QStringLiteral(": ") +
                        old.errorString());
    return false;
  }
  // Renamed to the target's own spelling, so the runner and the next takeover find it.
  QFile file(outbox);
  if (!file.rename(target)) {
    AppendFtpResultLine(QStringLiteral("Outbox not taken over: ") + outbox + QStringLiteral(": ") + file.errorString());
    return false;
  }
  OutboxMessageNumber = 0;
  return true;
}

bool IsSmsNumber(const QString& text) {
  if (text.size() <= 7) return false;
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}
