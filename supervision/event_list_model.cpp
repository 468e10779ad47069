/*
 * Keeps the rows of one message list (errors or events) in memory, newest first, and decides which
 * rows a user without the calibration right sees. Event lines are split into machine, colour, time
 * and message. AddLine puts a new line on top after handing it to NotifyMessage for the alarm file
 * and outbox, while AppendLine and LoadFromFile restore saved lines at the end of the rows in
 * view. rowCount_ counts the header row plus the rows in view, and a collapse moves rows out of
 * view without deleting them. THideSettings caches the HideForNONAdmin keys, and a change counter
 * lets SaveToFile skip writing when nothing changed.
 */
#include "supervision/event_list_model.h"

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/outbox_queue.h"
#include "core/rights.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/translation.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/file_paths.h"
#include "platform/ini_file.h"
#include "supervision/standing_messages.h"

#include <QFile>

namespace {

const QString kSettingsFile = QStringLiteral("VarFil");
const QString kHidePrefix = QStringLiteral("HideForNONAdmin");
const QString kDayFileLineEnd = QStringLiteral("\r\n");

int ColourOrZero(const QString& text) {
  int colour = 0;
  return TextToInt(text, &colour) ? colour : 0;
}

// The comparison ignores case, so "true", "On" and "1" all hide a message; any other value, empty
// included, shows it.
bool IsTrueSetting(const QString& value) {
  const QString upper = UpperCaseSafe(value);
  return upper == QLatin1String("TRUE") || upper == QLatin1String("ON") || upper == QLatin1String("1");
}

// The read is taken under the per-file lock for that path. A missing or unreadable file gives an
// empty array.
QByteArray FileContent(const QString& resolved) {
  std::lock_guard<std::mutex> guard(zov::FileLock(resolved));
  QFile f(resolved);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// The field order is machine;colour;time;message, the same order SaveToFile writes. rest keeps
// everything from the message field on, later fields included. A colour that is not a number reads
// 0.
EventLineParts SplitEventLine(const QString& line) {
  EventLineParts parts;
  QString rest = line;
  QString colour;
  TakeField(rest, parts.machine);
  TakeField(rest, colour);
  TakeField(rest, parts.time);
  parts.colour = ColourOrZero(colour);
  parts.rest = rest;
  TakeField(rest, parts.message);
  return parts;
}

QString DayMessageFileName(QChar kind, const QDate& date) {
  return AlarmDir + date.toString(QStringLiteral("MMddyy")) + QLatin1Char('_') + kind + QStringLiteral(".Txt");
}

void AppendDayFileLine(QChar kind, const QDate& date, const QString& line) {
  AppendTextLine(DayMessageFileName(kind, date), line);
}

void THideSettings::Refresh(const QString& section) {
  const QString path = zov::ResolvePath(IniFilePath(kSettingsFile, QStringLiteral(".ini")));
  const QByteArray content = FileContent(path);
  // The whole file content is the cache key, so the section is parsed again only when another
  // section is asked for or the file's bytes differ.
  if (parsed_ && section == section_ && content == content_) return;
  hidden_.clear();
  // The part of the key after the prefix is the message number, case-folded so lookups ignore
  // case; e.g. HideForNONAdmin12=ON hides message 12.
  for (const auto& [key, value] : zov::IniFile::SectionValues(path, section))
    if (key.startsWith(kHidePrefix, Qt::CaseInsensitive))
      hidden_.insert(key.mid(kHidePrefix.size()).toCaseFolded(), IsTrueSetting(value));
  section_ = section;
  content_ = content;
  // Changed again between the two reads: parse anew next time.
  parsed_ = FileContent(path) == content;
}

bool THideSettings::Hidden(const QString& numberText) const {
  return hidden_.value(numberText.toCaseFolded(), false);
}

TEventListModel::TEventListModel(const QString& name) : name_(name) {
  ReadHeaderTexts();
  LastChange = zov::Now();
  LastSave = LastChange;
}

void TEventListModel::ReadHeaderTexts() {
  headers_[kTimeColumn] = TranslateSectionText(QStringLiteral("DBForm"), 201, QStringLiteral("Time"));
  headers_[kMachineColumn] = TranslateSectionText(QStringLiteral("DBForm"), 202, QStringLiteral("Machine"));
  headers_[kMessageColumn] = TranslateSectionText(QStringLiteral("DBForm"), 203, QStringLiteral("Message"));
}

void TEventListModel::Changed() {
  LastChange = zov::Now();
  ++changeCount_;
}

QString TEventListModel::Cell(int column, int row) const {
  if (column < 0 || column >= kColumnCount) return QString();
  if (row == 0) return headers_[column];
  if (row < 0 || row > LastRow()) return QString();
  const EventListRow& r = Row(row);
  switch (column) {
    case kTimeColumn:
      return r.time;
    case kMachineColumn:
      return r.machine;
    default:
      return r.message;
  }
}

// This uses the cached settings without refreshing them, so callers refresh first. The number is
// the text before the first colon, and a text without a colon is never hidden.
bool TEventListModel::HiddenByNumber(const QString& text) const {
  if (RightCalibratePumps) return false;
  const int colon = text.indexOf(QLatin1Char(':'));
  return colon >= 0 && hideSettings_.Hidden(text.left(colon));
}

bool TEventListModel::IsHiddenForNonAdmin(const QString& numberText) {
  if (RightCalibratePumps) return false;
  hideSettings_.Refresh(name_);
  return hideSettings_.Hidden(numberText);
}

void TEventListModel::AddLine(const QString& line) {
  NotifyMessage(line);
  const EventLineParts parts = SplitEventLine(line);
  rows_.insert(rows_.begin(), EventListRow{parts.time, parts.machine, parts.message, parts.colour});
  // Heights belong to row positions: the new last position starts shown, and without
  // the right every position is tested again against the row that now stands there.
  hiddenRows_.push_back(false);
  ++rowCount_;
  if (!RightCalibratePumps) {
    hideSettings_.Refresh(name_);
    for (int row = LastRow(); row >= 2; --row) hiddenRows_[row - 1] = HiddenByNumber(Row(row).message);
    // The new row 1 is tested on parts.rest, whose text before the first colon is the same message
    // number.
    hiddenRows_[0] = HiddenByNumber(parts.rest);
  }
  Changed();
}

QString MessageNumberText(const QString& message) {
  const int colon = message.indexOf(QLatin1Char(':'));
  return colon < 0 ? message : message.left(colon);
}

void TEventListModel::AppendLine(const QString& storedLine) {
  const EventLineParts parts = SplitEventLine(storedLine);
  // At the end of the rows in view; rows kept out of view by a collapse stay behind it.
  const auto at = static_cast<std::ptrdiff_t>(rowCount_ - 1);
  // For example, with three rows in view (rowCount_ 4) and five collapsed, the line goes to index
  // 3 and becomes row 4 in view, ahead of the five.
  rows_.insert(rows_.begin() + at, EventListRow{parts.time, parts.machine, parts.message, parts.colour});
  hiddenRows_.insert(hiddenRows_.begin() + at, false);
  ++rowCount_;
  Changed();
}

void TEventListModel::LoadFromFile(const QString& file) {
  // Clear marks no change, but each appended line does, so a file with lines leaves the list
  // counting as unsaved.
  Clear();
  for (const QString& line : ReadTextFileLines(file)) AppendLine(line);
}

bool TEventListModel::SaveToFile(const QString& file) {
  // When nothing has changed since the last successful save, the list reports it as saved without
  // writing.
  if (changeCount_ == savedChangeCount_) return true;
  const std::uint64_t saving = changeCount_;
  QString text;
  for (int row = 1; row <= LastRow(); ++row) {
    const EventListRow& r = Row(row);
    text += r.machine + QLatin1Char(';') + QString::number(r.colour) + QLatin1Char(';') + r.time + QLatin1Char(';') +
            r.message + QLatin1Char(';') + kDayFileLineEnd;
  }
  // Marked saved only once written: a failed save is tried again at the next save.
  if (!WriteTextFile(file, text)) return false;
  LastSave = zov::Now();
  savedChangeCount_ = saving;
  return true;
}

void TEventListModel::Clear() {
  rows_.clear();
  hiddenRows_.clear();
  rowCount_ = 1;
  hiddenRowCount_ = 0;
}

void TEventListModel::SetCollapsed(bool collapse) {
  if (collapse) {
    // A repeated collapse adds nothing. For example, 10 rows in view (rowCount_ 11) become
    // hiddenRowCount_ 10 with rowCount_ 1, and expanding gives rowCount_ 11 again.
    hiddenRowCount_ += rowCount_ - 1;
    rowCount_ = 1;
  } else {
    rowCount_ += hiddenRowCount_;
    hiddenRowCount_ = 0;
  }
}

QString TEventListModel::SelectionText(int left, int top, int right, int bottom) const {
  QString text;
  for (int row = top; row <= bottom; ++row) {
    QString line;
    // Cells are tab-separated and each row ends in CRLF; a top of 0 includes the headings.
    for (int column = left; column <= right; ++column) line += Cell(column, row) + QLatin1Char('\t');
    if (line.endsWith(QLatin1Char('\t'))) line.chop(1);
    text += line + kDayFileLineEnd;
  }
  return text;
}

void TEventListModel::Retranslate() {
  ReadHeaderTexts();
  bool changed = false;
  for (EventListRow& r : rows_) {
    const int first = r.message.indexOf(QLatin1Char(':'));
    if (first < 0) continue;
    int n = 0;
    // Only messages of the form number:text[:detail] with a positive number are translated. For
    // example, "12:Door open:M3" keeps "12:" and ":M3" and looks up key 12 of the list's section,
    // with "Door open" as the default.
    if (!TextToInt(r.message.left(first), &n) || n <= 0) continue;
    const int second = r.message.indexOf(QLatin1Char(':'), first + 1);
    const QString current = second < 0 ? r.message.mid(first + 1) : r.message.mid(first + 1, second - first - 1);
    const QString detail = second < 0 ? QString() : r.message.mid(second);
    const QString message = r.message.left(first + 1) + TranslateSectionText(name_, n, current) + detail;
    if (message == r.message) continue;
    r.message = message;
    changed = true;
  }
  // The day change translates back into the configured language before it saves: the
  // day file must get the new texts.
  if (changed) Changed();
}

void TEventListModel::ApplyAdminHide(bool showAll) {
  // With showAll every row is shown. The settings are refreshed only when hiding is applied, and
  // with the right HiddenByNumber hides nothing anyway.
  if (!showAll && !RightCalibratePumps) hideSettings_.Refresh(name_);
  for (int row = 1; row <= LastRow(); ++row)
    hiddenRows_[row - 1] = !showAll && HiddenByNumber(Row(row).message);
}

bool TEventListModel::SetMessageColour(int number, int colour) {
  // The colon keeps message 1 from matching rows of message 12.
  const QString prefix = QString::number(number) + QLatin1Char(':');
  bool changed = false;
  for (EventListRow& r : rows_) {
    if (!r.message.startsWith(prefix) || r.colour == colour) continue;
    r.colour = colour;
    changed = true;
  }
  // The day file keeps each row's colour.
  if (changed) Changed();
  return changed;
}

bool TEventListModel::ShowMessageFlag(int n) const {
  return ReadIniBool(kSettingsFile, name_, QStringLiteral("ShowMessage") + QString::number(n), false);
}

bool TEventListModel::MessageActiveFlag(int n) const {
  return ReadIniBool(kSettingsFile, name_, QStringLiteral("MessageActive") + QString::number(n), false);
}

void TEventListModel::NotifyMessage(const QString& line) {
  // The message number is field 4 of the line. A value of 0 or less means nothing is copied or
  // sent.
  const int n = GetFieldInt(line, 4);
  if (n <= 0) return;
  if (ShowMessageFlag(n)) AppendEventErrorLine(line);
  if (!MessageActiveFlag(n)) return;
  const QString number = QString::number(n);
  const QString recipients = ReadIni(kSettingsFile, name_, QStringLiteral("MessageRecivers") + number, QString());
  const QString extra = ReadIni(kSettingsFile, name_, QStringLiteral("ExtraMsg") + number, QString());
  // The send time is stored per message number before the text is queued.
  WriteIni(kSettingsFile, name_, QStringLiteral("LastMessageDateTime") + number, DateTimeText(zov::Now()));
  const EventLineParts parts = SplitEventLine(line);
  // The queued text is time / machine / message with its later fields, a space, then the extra
  // text.
  QueueOutboxMessage(recipients, parts.time + QStringLiteral(" / ") + parts.machine + QStringLiteral(" / ") +
                                     parts.rest + QLatin1Char(' ') + extra);
}
