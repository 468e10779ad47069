/*
 * Shows the system journal's entries for one identifier in a grid, with the selected entry's
 * message below it. Reload runs on each show and on the Update button. It resets the grid to its
 * header and one blank row and runs journalctl for JSON output, newest first. ParseJournalEntries
 * turns the lines into TLogEvent records; Reload then fills the grid and shows the first entry's
 * message. Selecting a row shows the message of the entry at that row minus one in `events_`.
 */
#include "reports/ras_log_form.h"

#include "core/date_time_utils.h"
#include "core/grid_draw.h"
#include "core/system_services.h"
#include "platform/message_box.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kJournalTimeoutMs = 15000;
const QString kRasLogCaption = QStringLiteral("RasLogView");

// A journal field is a string, or an array of bytes when it is not valid text.
QString JournalText(const QJsonValue& value) {
  if (value.isString()) return value.toString();
  QByteArray bytes;
  // Each array element is one byte value; the bytes are then decoded as UTF-8, so invalid
  // sequences become replacement characters.
  for (const QJsonValue& b : value.toArray()) bytes.append(static_cast<char>(b.toInt()));
  return QString::fromUtf8(bytes);
}
}  // namespace

QList<TLogEvent> ParseJournalEntries(const QByteArray& jsonLines, const QString& identifier) {
  QList<TLogEvent> events;
  for (const QByteArray& line : jsonLines.split('\n')) {
    // A line that does not parse, such as the empty one after the final newline, gives an empty
    // object and is skipped.
    const QJsonObject entry = QJsonDocument::fromJson(line).object();
    if (entry.isEmpty() || JournalText(entry.value(QStringLiteral("SYSLOG_IDENTIFIER"))) != identifier) continue;
    TLogEvent event;
    const int priority = JournalText(entry.value(QStringLiteral("PRIORITY"))).toInt();
    // Syslog priorities 0 to 3 become errors, 4 a warning, and 5 and above information; a missing
    // PRIORITY reads as 0 and so counts as an error.
    event.kind = priority <= 3 ? 2 : priority == 4 ? 1 : 0;
    // The journal's time is in microseconds since the epoch; it is cut to milliseconds and shown
    // in local time.
    const qint64 micro = JournalText(entry.value(QStringLiteral("__REALTIME_TIMESTAMP"))).toLongLong();
    event.generated = QDateTime::fromMSecsSinceEpoch(micro / 1000).toLocalTime();
    // The process id is kept to its low 16 bits, so 70000 shows as 4464.
    event.eventId = JournalText(entry.value(QStringLiteral("SYSLOG_PID"))).toInt() & 0xFFFF;
    event.message = JournalText(entry.value(QStringLiteral("MESSAGE")));
    events.append(event);
  }
  return events;
}

TRasLogForm::TRasLogForm(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("RasLogForm"));
  setWindowTitle(kRasLogCaption);
  auto* layout = new QVBoxLayout(this);
  Grid = new TStringGridDraw(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->SetColCount(4);
  // Two rows, header plus one blank, so the grid keeps a body row when the journal has no entries;
  // Reload resets it to this.
  Grid->SetRowCount(2);
  Grid->SetFixedRows(1);
  Grid->SetFixedCols(0);
  const char* headers[] = {"", "Date", "Time", "Event ID"};
  for (int c = 0; c < 4; ++c) Grid->SetCells(c, 0, QLatin1String(headers[c]));
  Grid->SetColWidths(0, 24);
  Message = new QPlainTextEdit(this);
  Message->setObjectName(QStringLiteral("Message"));
  Message->setReadOnly(true);
  Update = new QPushButton(QStringLiteral("&Update"), this);
  Update->setObjectName(QStringLiteral("Update"));
  layout->addWidget(Grid, 2);
  layout->addWidget(Message, 1);
  layout->addWidget(Update, 0, Qt::AlignRight);
  connect(Update, &QPushButton::clicked, this, [this] { Reload(); });
  Grid->OnSelectCell = [this](int, int row, bool&) { ShowMessageOf(row); };
}

void TRasLogForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Reload();
}

void TRasLogForm::Reload() {
  Grid->SetRowCount(2);
  for (int c = 0; c < 4; ++c) Grid->SetCells(c, 1, QString());
  events_.clear();
  ReadEventLog(QStringLiteral("UltraVnc"));
  FillGrid();
  ShowMessageOf(1);
}

bool TRasLogForm::ReadEventLog(const QString& identifier) {
  const QString journal = FirstInstalledProgram({QStringLiteral("journalctl")});
  if (journal.isEmpty()) {
    zov::ShowBox({kRasLogCaption, QStringLiteral("Failed to open event log."), zov::BoxIcon::Error});
    return false;
  }
  QProcess reader;
  reader.start(journal, {QStringLiteral("-o"), QStringLiteral("json"), QStringLiteral("-r"), QStringLiteral("--no-pager"),
                         QStringLiteral("-t"), identifier});
  // On timeout the reader is killed and its output dropped, leaving the list empty while still
  // returning true.
  if (!reader.waitForFinished(kJournalTimeoutMs)) {
    reader.kill();
    reader.waitForFinished();
    return true;
  }
  events_ = ParseJournalEntries(reader.readAllStandardOutput(), identifier);
  return true;
}

void TRasLogForm::FillGrid() {
  if (events_.isEmpty()) return;
  Grid->SetRowCount(static_cast<int>(events_.size()) + 1);
  // Indexed by TLogEvent::kind, which ParseJournalEntries keeps within 0 to 2.
  static const char* const kKinds[] = {"i", "!", "X"};
  for (int i = 0; i < events_.size(); ++i) {
    const TLogEvent& e = events_[i];
    Grid->SetCells(0, i + 1, QLatin1String(kKinds[e.kind]));
    Grid->SetCells(1, i + 1, DateText(e.generated.date()));
    Grid->SetCells(2, i + 1, TimeText(e.generated.time()));
    Grid->SetCells(3, i + 1, QString::number(e.eventId));
  }
}

void TRasLogForm::ShowMessageOf(int row) {
  // Grid row 0 is the header, so body row r shows entry r - 1; the header, or a row past the list,
  // clears the message.
  const int index = row - 1;
  Message->setPlainText(index >= 0 && index < events_.size() ? events_[index].message.trimmed() : QString());
}
