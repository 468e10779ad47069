#pragma once
// TRasLogForm ("RasLogView"): the remote-access entries of the system journal, those of
// the identifier "UltraVnc", newest first, with the message of the selected entry.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;
class TStringGridDraw;

struct TLogEvent {
  int kind = 0;  // 0 information, 1 warning, 2 error
  QDateTime generated;
  int eventId = 0;
  QString message;
};

// The entries of `identifier` in the journal's JSON lines ("journalctl -o json"), in the
// order given; lines that are no JSON object are passed by.
QList<TLogEvent> ParseJournalEntries(const QByteArray& jsonLines, const QString& identifier);

class TRasLogForm : public QWidget {
  Q_OBJECT

 public:
  explicit TRasLogForm(QWidget* parent = nullptr);

  void Reload();
  // False when the journal reader is missing (the error box is shown); an unreadable
  // journal gives an empty list.
  bool ReadEventLog(const QString& identifier);
  void FillGrid();
  void ShowMessageOf(int row);
  const QList<TLogEvent>& Events() const { return events_; }

  TStringGridDraw* Grid;
  QPlainTextEdit* Message;
  QPushButton* Update;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QList<TLogEvent> events_;
};
