#pragma once
// The event and error lists of the main window, apart from their widget.
//
// A message arrives as an event line "M<machine>;<colour>;<time>;<no>:<text>[:<detail>]"
// (events 1..75 in the list "events", errors 1..76 in "Errors"). Its four ';' fields
// become the row's Machine, colour, Time and Message; a text holding ';' is cut there.
// Rows are kept newest first. Rows the user may not see keep their place with height 0,
// and a collapsed list keeps its rows out of view: every pass over the rows (saving,
// copying, translating, hiding) carries all of them.
//
// Per-message settings, VarFil.ini section = the list name, key = name + number:
// ShowMessage<n> (copy to the alarm file), MessageActive<n>, MessageRecivers<n>,
// ExtraMsg<n> (send by mail or SMS), LastMessageDateTime<n> (stamped when sent),
// HideForNONAdmin<n> (hidden from users without the "Calibrate pumps" right). They are
// read when needed, so an edited setting applies to the very next message.
//
// Day files: AlarmDir + "mmddyy" + "_1" (events) or "_2" (errors) + ".Txt", one line per
// row, newest first: "M<machine>;<colour>;<time>;<no>:<text>[:<detail>];".
//
// Main thread only.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <cstdint>
#include <vector>

// The ';' fields of an event or day-file line; missing fields are empty.
struct EventLineParts {
  QString machine;  // field 1
  int colour = 0;   // field 2; 0 when not a number
  QString time;     // field 3
  QString rest;     // all after the third ';'
  QString message;  // field 4: the rest up to its first ';'
};
EventLineParts SplitEventLine(const QString& line);

// The message number of a message column text: the text up to its first ':' (the whole
// text when it has none).
QString MessageNumberText(const QString& message);

// AlarmDir + "mmddyy_<kind>.Txt"; kind '1' events, '2' errors.
QString DayMessageFileName(QChar kind, const QDate& date);
// Appends one list line to that day file, creating the file when missing (a line read
// late from a card for a day whose list is already saved).
void AppendDayFileLine(QChar kind, const QDate& date, const QString& line);

struct EventListRow {
  QString time;
  QString machine;
  QString message;
  int colour = 0;  // a platform colour value, 0x00BBGGRR
};

// The HideForNONAdmin keys of one list section. The file is read at every refresh; the
// section is parsed again only when the file's content changed, so a long list can test
// every row against the current settings without parsing the file once per row.
class THideSettings {
 public:
  void Refresh(const QString& section);
  bool Hidden(const QString& numberText) const;

 private:
  QString section_;
  QByteArray content_;
  bool parsed_ = false;
  QHash<QString, bool> hidden_;  // number text (case-folded) -> hidden
};

class TEventListModel {
 public:
  enum Column { kTimeColumn = 0, kMachineColumn = 1, kMessageColumn = 2, kColumnCount = 3 };

  // `name` is the list name and settings section: "events" or "Errors".
  explicit TEventListModel(const QString& name);

  const QString& Name() const { return name_; }
  // Rows in view, the header row 0 included.
  int RowCount() const { return rowCount_; }
  int FixedRows() const { return rowCount_ > 1 ? 1 : 0; }
  // Message rows kept out of view by a collapse.
  int HiddenRowCount() const { return hiddenRowCount_; }
  // Message rows are 1 .. RowCount() + HiddenRowCount() - 1.
  int LastRow() const { return rowCount_ + hiddenRowCount_ - 1; }
  const EventListRow& Row(int row) const { return rows_[static_cast<std::size_t>(row - 1)]; }
  // Height 0: hidden from this user.
  bool RowHidden(int row) const { return hiddenRows_[static_cast<std::size_t>(row - 1)]; }
  // Row 0 gives the header texts.
  QString Cell(int column, int row) const;
  QString HeaderText(int column) const { return headers_[column]; }

  void AddLine(const QString& line);
  void AppendLine(const QString& storedLine);
  void LoadFromFile(const QString& file);
  // Writes the day file when something changed since the last successful save. False
  // when the write failed (nothing is reported; the next save tries again).
  bool SaveToFile(const QString& file);
  void Clear();
  void SetCollapsed(bool collapse);
  // Rows top..bottom, columns left..right: each cell followed by a tab, the last tab
  // of a row replaced by CR LF.
  QString SelectionText(int left, int top, int right, int bottom) const;
  void Retranslate();
  void ApplyAdminHide(bool showAll);
  // Gives every row of message `number` the colour value `colour`; false when no row
  // changed.
  bool SetMessageColour(int number, int colour);
  bool IsHiddenForNonAdmin(const QString& numberText);
  bool ShowMessageFlag(int n) const;
  bool MessageActiveFlag(int n) const;
  // Alarm-file copy and mail/SMS of a new message; nothing for a line without a number.
  void NotifyMessage(const QString& line);

  QDateTime LastChange;
  QDateTime LastSave;

 private:
  void ReadHeaderTexts();
  void Changed();
  // The hiding test on a text beginning "<no>:"; a text without ':' is always shown.
  bool HiddenByNumber(const QString& text) const;

  QString name_;
  QString headers_[kColumnCount];
  std::vector<EventListRow> rows_;  // rows 1.., newest first
  std::vector<bool> hiddenRows_;    // per row position, as row heights are
  int rowCount_ = 1;
  int hiddenRowCount_ = 0;
  // Saving compares these rather than the two times, which can be equal within one
  // clock step.
  std::uint64_t changeCount_ = 0;
  std::uint64_t savedChangeCount_ = 0;
  THideSettings hideSettings_;
};
