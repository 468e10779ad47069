/*
 * Shows the event or error history in a dialog. A list is taken either from the main window's list
 * model or from a day file and turned into working lines "machine;colour;time;message;height" held
 * in lines_. FillGrid filters those lines by machine and by up to three message numbers, then
 * writes them into the grid through SetRows. A header click re-sorts the grid rows in place with
 * keys from EventListSortKey, carrying each row's colour object and height along. Admins get a
 * report panel that passes the grid texts and colours to ReportCalls, and a context menu to edit a
 * message text, open the alarm choice dialog or copy the grid. Filter values persist in VarFil
 * section "Events" when the dialog closes, while report settings go to section "ZovMail" as soon
 * as they change.
 */
#include "supervision/event_list_window.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTime>
#include <QVBoxLayout>
#include <algorithm>

#include "core/col_width_form.h"
#include "core/colour_settings.h"
#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/report_calls.h"
#include "core/rights.h"
#include "core/settings_rows.h"
#include "core/system_services.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/text_tables.h"
#include "core/translation.h"
#include "mcu/micro_flash_image.h"
#include "platform/clock.h"
#include "platform/file_paths.h"
#include "supervision/alarm_valg_form.h"
#include "supervision/event_list_grid.h"
#include "supervision/message_detail_window.h"
#include "supervision/message_parameters.h"
#include "supervision/message_text_editor.h"

// The open dialog, set by the constructor and cleared by the destructor only while it still points
// at that dialog.
TDBForm* DBForm = nullptr;

namespace {

// VarFil section holding the stored filter values MachineNr and Sort1..Sort3.
const QString kListSettings = QStringLiteral("Events");
// VarFil section holding the report settings: A3 paper, sort on machine and the mail address.
const QString kMailSettings = QStringLiteral("ZovMail");
constexpr int kSecondsPerDay = 86400;
// Upper limits of the message-number filters for events and errors, applied in LoadMessageList.
constexpr int kMostEventNumber = 75;
constexpr int kMostErrorNumber = 76;
// Page 0 of the Micro card's image holds the highest machine number of its plant here.
constexpr int kMicroMachineCountOffset = 21;
// Width used for columns 1 and 2 when the layout file holds none.
constexpr int kDefaultListColWidth = 50;
constexpr int kListWindowWidth = 700;
constexpr int kListWindowHeight = 600;
// Room left beside the message column when FitMessageColumn stretches it to the window.
constexpr int kMessageColumnMargin = 30;

// Accepts hours with or without seconds, e.g. " 8:05 " gives 08:05:00; on false, `time` holds the
// invalid result of the last try.
bool ParseTimeOfDay(const QString& text, QTime& time) {
  for (const char* format : {"H:mm:ss", "H:mm"}) {
    time = QTime::fromString(text.trimmed(), QLatin1String(format));
    if (time.isValid()) return true;
  }
  return false;
}

// Keeps only the digit characters, so "M12" gives "12" and a sign is dropped: "-5" gives "5".
QString DigitsOf(const QString& text) {
  QString digits;
  for (const QChar c : text)
    if (c.isDigit()) digits += c;
  return digits;
}

// One row of the grid with everything a sort carries along.
struct ListRow {
  QString cells[3];
  // The row's column 0 object value, the colour its text is drawn in.
  int colour = 0;
  // Row height; a row at 0 stays hidden after the sort.
  int height = 0;
  // Sort key from EventListSortKey for the clicked column.
  QString key;
};

}  // namespace

// Builds the text a row is sorted by for header column `column`; rows are ordered by plain
// ascending comparison of these keys. Column 0 sorts by time, newest first; column 1 by machine,
// then newest first; column 2 by the message text after its number; any other column by the cell
// itself.
QString EventListSortKey(int column, const QString& cell, const QString& timeCell) {
  const auto timeKey = [](const QString& text) {
    QTime t;
    // A text that is no time of day is its own key.
    if (!ParseTimeOfDay(text, t)) return text;
    // Whole seconds turned round the day: later times give smaller texts, and midnight
    // (0) stays 00:00:00 and comes first.
    const int s = t.msecsSinceStartOfDay() / 1000;
    // E.g. 08:30:00 is 30600 s, giving (86400 - 30600) % 86400 = 55800 s, key 15:30:00; 09:00:00
    // gives 15:00:00 and so sorts before it.
    return TimeText(QTime(0, 0).addSecs((kSecondsPerDay - s) % kSecondsPerDay));
  };
  switch (column) {
    case 0:
      return timeKey(cell);
    case 1: {
      QString number = cell.startsWith(QLatin1Char('M')) ? cell.mid(1) : cell;
      // Two-digit machine keys: "M3" gives "03", "M12" gives "12" and "M123" is cut to "12", so
      // "03-..." sorts before "12-..."; an empty cell gives the key "-" plus the time key, ahead
      // of any digit.
      number = number.size() == 1 ? QStringLiteral("0") + number : number.left(2);
      return number + QLatin1Char('-') + timeKey(timeCell);
    }
    case 2: {
      const int colon = cell.indexOf(QLatin1Char(':'));
      // "12: Door open" gives " Door open"; a text without ':' gets an empty key and so sorts
      // ahead of all others.
      return colon < 0 ? QString() : cell.mid(colon + 1);
    }
    default:
      return cell;
  }
}

// Report name from the machine filter, the first message filter only, the list name and the day.
// E.g. machine 3, tag 12, list "Errors" gives "Machine3_EventErrors_12_" plus the date text, and
// machine 0 with tag 0 gives "AllMachine_All_Errors_" plus the date text.
QString EventReportName(int machine, int sortTag, const QString& list, const QDate& date) {
  const QString day = DateText(date);
  const QString m = QString::number(machine);
  const QString tag = QString::number(sortTag);
  if (machine == 0 && sortTag == 0) return QStringLiteral("AllMachine_All_") + list + QLatin1Char('_') + day;
  if (sortTag == 0) return QStringLiteral("Machine") + list + QLatin1Char('_') + m + QLatin1Char('_') + day;
  if (machine != 0)
    return QStringLiteral("Machine") + m + QStringLiteral("_Event") + list + QLatin1Char('_') + tag + QLatin1Char('_') +
           day;
  return QStringLiteral("Event") + list + QLatin1Char('_') + tag + QLatin1Char('_') + day;
}

// Turns one day-file line into the working line FillGrid reads, "machine;0;time;<no>:
// <text>;height". The stored colour is replaced by colour value 0, and the height is 0 for a
// message `hidden` accepts, else `defaultHeight`.
QString HistoryWorkingLine(const QString& dayFileLine, const QString& section,
                           const std::function<bool(const QString&)>& hidden, int defaultHeight) {
  const EventLineParts parts = SplitEventLine(dayFileLine);
  // Only the message field is read: a line cut short gives empty cells, never more.
  const QString& message = parts.message;
  const int colon = message.indexOf(QLatin1Char(':'));
  const QString number = colon < 0 ? message : message.left(colon);
  // The text after the message number, empty when there is no ':'.
  QString rest = colon < 0 ? QString() : message.mid(colon + 1);
  const int bracket = rest.indexOf(QLatin1Char('['));
  // When the text holds '[', everything before its first '[' is dropped.
  if (bracket >= 0) rest = rest.mid(bracket);
  // A message without ':' has no number to test and is always shown.
  const int height = colon >= 0 && hidden(number) ? 0 : defaultHeight;
  if (number == QLatin1String("62")) {
    // "Executing" names the message it runs again: that message's own text.
    const int first = rest.indexOf(QLatin1Char(':'));
    // The number of the message run again is the text between the first and second ':' of the
    // remaining text, e.g. "[x]:12:y" gives "12"; without a second ':' it is all after the first.
    const int second = first < 0 ? -1 : rest.indexOf(QLatin1Char(':'), first + 1);
    const QString n = first < 0    ? QString()
                      : second < 0 ? rest.mid(first + 1)
                                   : rest.mid(first + 1, second - first - 1);
    int executed = 0;
    // A number outside 1..kEventTextCount, or no number, leaves the English fallback of the
    // translation empty.
    const QString english = TextToInt(n, &executed) && executed >= 1 && executed <= kEventTextCount
                                ? QString::fromLatin1(EventTexts[executed])
                                : QString();
    // E.g. "12:" followed by the translation of message 12 in this list's section.
    rest = n + QLatin1Char(':') + TranslateSectionText(section, executed, english);
  }
  // E.g. machine "M3", time "08:30:00", text "12:Door" and default height 16 give
  // "M3;0;08:30:00;12: Door;16".
  return parts.machine + QStringLiteral(";0;") + parts.time + QLatin1Char(';') + number + QStringLiteral(": ") + rest +
         QLatin1Char(';') + QString::number(height);
}

// Builds the widgets and layouts and wires them; list contents and filter limits are set later by
// LoadMessageList.
TDBForm::TDBForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("DBForm"));
  Grid = new TMultiGrid(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->SetColCount(3);
  Grid->SetFixedCols(0);
  Grid->SetRowCount(1);
  Grid->SetDefaultRowHeight(16);
  Grid->SetOptions(Grid->Options() | goRowSelect);
  Grid->DefaultText = false;
  Grid->setContextMenuPolicy(Qt::CustomContextMenu);
  const auto makeSpin = [this](const char* name) {
    auto* spin = new QSpinBox(this);
    spin->setObjectName(QLatin1String(name));
    // Provisional range; LoadMessageList sets each maximum for the machine count and the list
    // kind.
    spin->setRange(0, kMostErrorNumber);
    return spin;
  };
  Maskin = makeSpin("Maskin");
  SortTag = makeSpin("SortTag");
  SortTag2 = makeSpin("SortTag2");
  SortTag3 = makeSpin("SortTag3");
  MonthCalendar1 = new QCalendarWidget(this);
  MonthCalendar1->setObjectName(QStringLiteral("MonthCalendar1"));
  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  const auto makeButton = [](QWidget* owner, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, owner);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
  };
  const auto makeCheck = [this](const char* name, const char* caption) {
    auto* check = new QCheckBox(QLatin1String(caption), Panel1);
    check->setObjectName(QLatin1String(name));
    return check;
  };
  LagPdf = makeButton(Panel1, "LagPdf", QStringLiteral("Pdf"));
  LagPdf->setToolTip(QStringLiteral("Create and send pdf / text file "));
  SendPdf = makeCheck("SendPdf", "AddPdf");
  LeggVedTextFil = makeCheck("LeggVedTextFil", "AddTextFile");
  VisPdf = makeCheck("VisPdf", "ShowPdf");
  VisPdf->setToolTip(QStringLiteral("Only possible if pdf reader is installled on local machine"));
  Sorter = makeCheck("Sorter", "SortOnMachine");
  A3 = makeCheck("A3", "A3");
  Landscape = makeCheck("Landscape", "Landscape");
  Edit1 = new QLineEdit(Panel1);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Button1 = makeButton(Panel1, "Button1", QStringLiteral("@"));
  Button1->setProperty("HelpKeyword", QStringLiteral("0"));
  Button2 = makeButton(Panel1, "Button2", QStringLiteral(";"));
  Button2->setProperty("HelpKeyword", QStringLiteral("1"));
  Button3 = makeButton(this, "Button3", QStringLiteral("Insert line"));
  Edit2 = new QLineEdit(this);
  Edit2->setObjectName(QStringLiteral("Edit2"));
  Avslutt = makeButton(this, "Avslutt", QStringLiteral("Close"));
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  RedigerMld = PopupMenu1->addAction(QStringLiteral("Edit"));
  RedigerMld->setObjectName(QStringLiteral("RedigerMld"));
  MelbVReport1 = PopupMenu1->addAction(QStringLiteral("Zov V-Report"));
  MelbVReport1->setObjectName(QStringLiteral("MelbVReport1"));
  OpenFile1 = PopupMenu1->addAction(QStringLiteral("Copy grid"));
  OpenFile1->setObjectName(QStringLiteral("OpenFile1"));

  auto* report = new QGridLayout(Panel1);
  report->addWidget(LagPdf, 0, 0);
  report->addWidget(SendPdf, 0, 1);
  report->addWidget(LeggVedTextFil, 0, 2);
  report->addWidget(VisPdf, 0, 3);
  report->addWidget(Sorter, 1, 1);
  report->addWidget(A3, 1, 2);
  report->addWidget(Landscape, 1, 3);
  report->addWidget(Edit1, 2, 0, 1, 2);
  report->addWidget(Button1, 2, 2);
  report->addWidget(Button2, 2, 3);
  auto* filters = new QVBoxLayout;
  for (QSpinBox* spin : {Maskin, SortTag, SortTag2, SortTag3}) filters->addWidget(spin);
  filters->addStretch(1);
  auto* side = new QHBoxLayout;
  side->addLayout(filters);
  side->addWidget(MonthCalendar1);
  side->addWidget(Panel1, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(Edit2, 1);
  bottom->addWidget(Button3);
  bottom->addStretch(1);
  bottom->addWidget(Avslutt);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Grid, 1);
  layout->addLayout(side);
  layout->addLayout(bottom);
  setMinimumSize(1, 1);
  resize(kListWindowWidth, kListWindowHeight);

  // Any filter change rebuilds the grid from lines_.
  for (QSpinBox* spin : {Maskin, SortTag, SortTag2, SortTag3})
    connect(spin, &QSpinBox::valueChanged, this, [this] { FillGrid(); });
  // Choosing a day loads that day's file into the grid.
  connect(MonthCalendar1, &QCalendarWidget::activated, this, &TDBForm::ShowDay);
  connect(LagPdf, &QPushButton::clicked, this, &TDBForm::MakeReport);
  // The Pdf button is enabled only while at least one output option is checked.
  for (QCheckBox* option : {SendPdf, LeggVedTextFil, VisPdf})
    connect(option, &QCheckBox::toggled, this, &TDBForm::ReportOptionClick);
  // These report settings are written at once rather than on close; Landscape is not stored.
  connect(Sorter, &QCheckBox::toggled, this,
          [](bool on) { WriteVarFil(kMailSettings, QStringLiteral("EventReportSorter"), BoolToText(on)); });
  connect(A3, &QCheckBox::toggled, this,
          [](bool on) { WriteVarFil(kMailSettings, QStringLiteral("EventReportPaperA3"), BoolToText(on)); });
  connect(Edit1, &QLineEdit::textChanged, this,
          [](const QString& text) { WriteVarFil(kMailSettings, QStringLiteral("AutoEventReportAdress"), text); });
  // Button1 appends '@' and Button2 ';' to the mail address, told apart by their HelpKeyword
  // property.
  for (QPushButton* button : {Button1, Button2})
    connect(button, &QPushButton::clicked, this, [this, button] {
      Edit1->setText(Edit1->text() + (button->property("HelpKeyword").toString() == QLatin1String("0")
                                          ? QStringLiteral("@")
                                          : QStringLiteral(";")));
    });
  connect(Button3, &QPushButton::clicked, this, &TDBForm::InsertLineClick);
  // Only this button stores the widths of columns 1 and 2; closing the dialog another way leaves
  // the stored widths as they were, and column 0 is never stored.
  connect(Avslutt, &QPushButton::clicked, this, [this] {
    WriteIniKeys(QLatin1String(kLayoutIniFile), QStringLiteral("Program"),
                 {{QStringLiteral("DBFormColwidth1"), QString::number(Grid->ColWidths(1))},
                  {QStringLiteral("DBFormColwidth2"), QString::number(Grid->ColWidths(2))}});
    close();
  });
  connect(Grid, &QWidget::customContextMenuRequested, this, &TDBForm::PopupMenuPopup);
  connect(RedigerMld, &QAction::triggered, this, &TDBForm::EditMessageClick);
  connect(MelbVReport1, &QAction::triggered, this, [] {
    if (AlarmValgForm) AlarmValgForm->exec();
  });
  connect(OpenFile1, &QAction::triggered, this, [this] { Grid->CopyAllToClipboard(); });
  // Grid callbacks: drawing, mouse press (used for header sorting and the double-click test) and
  // double click.
  Grid->OnDrawCell = [this](int col, int row, const QRect& rect, GridDrawState) { DrawGridCell(col, row, rect); };
  Grid->OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
    GridMouseDown(button, x, y);
  };
  connect(Grid, &QTableWidget::cellDoubleClicked, this, [this] { GridDblClick(); });
  DBForm = this;
}

TDBForm::~TDBForm() {
  if (DBForm == this) DBForm = nullptr;
}

QString TDBForm::KindName() const { return MessageKindName(kind_); }

// Loads the list and then runs the dialog modally; returns when it closes.
void TDBForm::ShowMessageList(const QString& caption, TStringGridEvAl* source, const QString& section, int kind) {
  LoadMessageList(caption, source, section, kind);
  exec();
}

// Fills the dialog from `source`, the main window's list, or leaves the list empty when `source`
// is null. `kind` selects the error limits when it equals kErrorMessageKind and names the day
// files in ShowDay.
void TDBForm::LoadMessageList(const QString& caption, TStringGridEvAl* source, const QString& section, int kind) {
  section_ = section;
  kind_ = kind;
  // Stores the source list's object name, or the section, on the Pdf button as its help keyword.
  LagPdf->setProperty("HelpKeyword", source ? source->objectName() : section);
  // The filters' limits come first, so the stored filters are taken within them.
  const int machines = ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("ZovMicro"), 0) > 0
                           ? MicroFlashImage.Byte(0, kMicroMachineCountOffset)
                           : NumberOfWashers + NumberOfTunnels + 1;
  // The machine limit above comes from the Micro card image when ZovMicro is set, else it is
  // washers plus tunnels plus one; the message limit is 76 for errors and 75 otherwise.
  const int messages = kind == kErrorMessageKind ? kMostErrorNumber : kMostEventNumber;
  {
    // Blocked so the value changes below neither refill the grid once per filter nor write the
    // just-read A3 and Sorter values back; a stored filter above the new maximum is clamped by the
    // spin box.
    const QSignalBlocker blockers[] = {QSignalBlocker(Maskin),   QSignalBlocker(SortTag), QSignalBlocker(SortTag2),
                                       QSignalBlocker(SortTag3), QSignalBlocker(A3),      QSignalBlocker(Sorter)};
    Maskin->setMaximum(machines);
    for (QSpinBox* spin : {SortTag, SortTag2, SortTag3}) spin->setMaximum(messages);
    A3->setChecked(ReadVarFilBool(kMailSettings, QStringLiteral("EventReportPaperA3"), false));
    Sorter->setChecked(ReadVarFilBool(kMailSettings, QStringLiteral("EventReportSorter"), false));
    const IniSectionValues filters = IniSectionValues::VarFil(kListSettings);
    Maskin->setValue(filters.Int(QStringLiteral("MachineNr"), 0));
    SortTag->setValue(filters.Int(QStringLiteral("Sort1"), 0));
    SortTag2->setValue(filters.Int(QStringLiteral("Sort2"), 0));
    SortTag3->setValue(filters.Int(QStringLiteral("Sort3"), 0));
  }
  // Column widths are set before FillGrid, and FormShow then fits the message column into the
  // remaining width.
  Grid->SetColWidths(1, ReadIniInt(QLatin1String(kLayoutIniFile), QStringLiteral("Program"),
                                   QStringLiteral("DBFormColwidth1"), kDefaultListColWidth));
  Grid->SetColWidths(2, ReadIniInt(QLatin1String(kLayoutIniFile), QStringLiteral("Program"),
                                   QStringLiteral("DBFormColwidth2"), kDefaultListColWidth));
  setWindowTitle(caption);
  lines_.clear();
  if (source) {
    // The rows in view only: a collapsed list has none. Rows kept from this user keep
    // height 0.
    const TEventListModel& model = source->Model();
    for (int row = 1; row < model.RowCount(); ++row) {
      const EventListRow& r = model.Row(row);
      // Each row becomes a working line, e.g. "M3;255;08:30:00;12: Door;16", with height 0 for
      // rows hidden from this user.
      lines_ << r.machine + QLatin1Char(';') + QString::number(r.colour) + QLatin1Char(';') + r.time +
                    QLatin1Char(';') + r.message + QLatin1Char(';') +
                    QString::number(model.RowHidden(row) ? 0 : Grid->DefaultRowHeight());
    }
  }
  FillGrid();
  // The report panel is only for admins, and the insert-line tools are only for constructor
  // logons.
  Panel1->setVisible(AdminAccess);
  const bool constructor = IsConstructorCode(LogonName);
  Button3->setVisible(constructor);
  Edit2->setVisible(constructor);
}

// Only a show requested by the program resets the dialog, not a spontaneous one coming from the
// window system.
void TDBForm::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

// Resets the dialog on each show: today's date, the stored mail address, the default size, all
// output options off and the Pdf button disabled.
void TDBForm::FormShow() {
  const QDate today = zov::Now().date();
  MonthCalendar1->setSelectedDate(today);
  setWindowTitle(section_ + QStringLiteral(" date:") + DateText(today));
  {
    // Blocked so the address just read is not written back through the textChanged handler.
    const QSignalBlocker blocker(Edit1);
    Edit1->setText(ReadVarFil(kMailSettings, QStringLiteral("AutoEventReportAdress"), QString()));
  }
  resize(kListWindowWidth, kListWindowHeight);
  for (QCheckBox* option : {SendPdf, LeggVedTextFil, VisPdf}) option->setChecked(false);
  LagPdf->setEnabled(false);
  FitMessageColumn();
}

// Every close through done stores the four filters as their spin box texts in section "Events",
// where LoadMessageList reads them next time.
void TDBForm::done(int result) {
  WriteVarFilKeys(kListSettings, {{QStringLiteral("MachineNr"), Maskin->text()},
                                  {QStringLiteral("Sort1"), SortTag->text()},
                                  {QStringLiteral("Sort2"), SortTag2->text()},
                                  {QStringLiteral("Sort3"), SortTag3->text()}});
  TBasisForm::done(result);
}

void TDBForm::resizeEvent(QResizeEvent* event) {
  TBasisForm::resizeEvent(event);
  FitMessageColumn();
}

// E.g. a 700-wide window with columns 0 and 1 at 50 gives the message column 700 - 50 - 50 - 30 =
// 570; a narrow window gives 0, never a negative width.
void TDBForm::FitMessageColumn() {
  Grid->SetColWidths(2, std::max(0, width() - Grid->ColWidths(1) - Grid->ColWidths(0) - kMessageColumnMargin));
}

// Each entry of `rows` is time, machine, message, colour value and height; row 0 gets the
// translated headers.
void TDBForm::SetRows(const QList<QStringList>& rows) {
  Grid->SetRowCount(static_cast<int>(rows.size()) + 1);
  // The header row is fixed only when message rows follow, as in the model's FixedRows.
  Grid->SetFixedRows(rows.isEmpty() ? 0 : 1);
  Grid->SetCells(0, 0, TranslateSectionText(QStringLiteral("DBForm"), 201, QStringLiteral("Time")));
  Grid->SetCells(1, 0, TranslateSectionText(QStringLiteral("DBForm"), 202, QStringLiteral("Machine")));
  Grid->SetCells(2, 0, TranslateSectionText(QStringLiteral("DBForm"), 203, QStringLiteral("Message")));
  Grid->SetObjects(0, 0, 0);
  for (int i = 0; i < rows.size(); ++i) {
    const QStringList& r = rows[i];
    const int row = i + 1;
    for (int col = 0; col < 3; ++col) Grid->SetCells(col, row, r.value(col));
    // A missing field gives 0: colour value 0, or height 0, which hides the row.
    Grid->SetObjects(0, row, r.value(3).toInt());
    Grid->SetRowHeights(row, r.value(4).toInt());
  }
  // No Pdf button for an empty list.
  LagPdf->setVisible(!rows.isEmpty());
}

// Rebuilds the grid from lines_ on every filter change or load, replacing any sort order and
// inserted lines in the grid.
void TDBForm::FillGrid() {
  const int machine = Maskin->value();
  const QString tags[] = {SortTag->text(), SortTag2->text(), SortTag3->text()};
  QList<QStringList> rows;
  for (const QString& line : std::as_const(lines_)) {
    QString rest = line;
    QString machineText, colour, time, message, height;
    TakeField(rest, machineText);
    TakeField(rest, colour);
    TakeField(rest, time);
    TakeField(rest, message);
    TakeField(rest, height);
    // Machine 0 shows all machines; otherwise the first field must equal "M<n>" exactly, e.g. "M3"
    // for 3.
    if (machine != 0 && machineText != QStringLiteral("M") + QString::number(machine)) continue;
    // Only when the first message filter is set must a row match one of the three filter texts; a
    // second or third filter at 0 matches only a message numbered "0".
    if (SortTag->value() != 0) {
      const QString number = MessageNumberText(message);
      if (number != tags[0] && number != tags[1] && number != tags[2]) continue;
    }
    int rowHeight = Grid->DefaultRowHeight();
    TextToInt(height, &rowHeight);
    // Negative heights become 0, and only the digits of the colour field are kept.
    rows << QStringList{time, machineText, message, DigitsOf(colour), QString::number(std::max(rowHeight, 0))};
  }
  SetRows(rows);
}

// True when rows of message `number` must be hidden: never for users with the calibrate-pumps
// right, otherwise as the list's HideForNONAdmin settings say.
bool TDBForm::RekkeSkalSkjules(const QString& number) const {
  if (RightCalibratePumps) return false;
  // The settings are parsed again only when VarFil.ini changed.
  hideSettings_.Refresh(section_);
  return hideSettings_.Hidden(number);
}

// Replaces lines_ with the converted lines of day file `file`, testing each message against the
// current hide settings, then refills the grid.
void TDBForm::LoadHistoryFile(const QString& file) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  lines_.clear();
  const auto hidden = [this](const QString& number) { return RekkeSkalSkjules(number); };
  for (const QString& line : ReadTextFileLines(file))
    lines_ << HistoryWorkingLine(line, section_, hidden, Grid->DefaultRowHeight());
  FillGrid();
  QApplication::restoreOverrideCursor();
}

// Loads the day file of `date` for this list kind; a missing file empties the grid and shows
// status text 79 in the title.
void TDBForm::ShowDay(QDate date) {
  const QDate today = zov::Now().date();
  // A future date shows yesterday's file, e.g. tomorrow gives today minus one.
  if (date > today) date = today.addDays(-1);
  // The day files are written ".Txt"; the resolver finds them whatever the case.
  const QString file = zov::ResolvePath(AlarmDir + date.toString(QStringLiteral("MMddyy")) + QLatin1Char('_') +
                                        QString::number(kind_) + QStringLiteral(".TXT"));
  const QString dateCaption = TranslateText(QStringLiteral("date")) + QStringLiteral(": ") + DateText(date);
  if (QFileInfo::exists(file)) {
    LoadHistoryFile(file);
    setWindowTitle(section_ + QLatin1Char(' ') + dateCaption);
  } else {
    lines_.clear();
    FillGrid();
    setWindowTitle(TranslatedStatusText(79) + QLatin1Char(' ') + dateCaption);
  }
}

// Header cells are drawn in the button colour with black text; message cells are white with their
// text in the row's colour value.
void TDBForm::DrawGridCell(int col, int row, const QRect& rect) {
  GridCanvas& canvas = Grid->Canvas();
  const bool header = row < Grid->FixedRows();
  canvas.brushColor = header ? palette().color(QPalette::Button) : QColor(Qt::white);
  canvas.fontColor = header ? QColor(Qt::black) : ColourFromValue(Grid->Objects(0, row));
  Grid->DrawTextLeft(col, row, rect);
}

// The pressed row is kept for GridDblClick; a left press on the header row of a non-empty list
// sorts by that column.
void TDBForm::GridMouseDown(Qt::MouseButton button, int x, int y) {
  int col = -1;
  int row = -1;
  Grid->MouseToCell(QPoint(x, y), col, row);
  pressedRow_ = row;
  if (button == Qt::LeftButton && row == 0 && Grid->FixedRows() > 0 && col >= 0 && col < Grid->ColCount())
    SortByColumn(col);
}

void TDBForm::GridDblClick() {
  // A double click on the header row opens nothing.
  if (pressedRow_ == 0) return;
  ShowMessageDetail(this, kind_, Grid);
}

// Sorts the message rows in place by the key of column `col`, ascending, carrying colour and
// height along so hidden rows stay hidden. lines_ is not reordered, so the next FillGrid restores
// the loaded order.
void TDBForm::SortByColumn(int col) {
  // Above kMostSortedRows rows a message box is shown instead and the order stays as it is.
  if (Grid->RowCount() > kMostSortedRows) {
    ShowMessageBox(TranslatedStatusText(56), TranslatedStatusText(57));
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::vector<ListRow> rows;
  for (int row = 1; row < Grid->RowCount(); ++row) {
    ListRow r;
    for (int c = 0; c < 3; ++c) r.cells[c] = Grid->Cells(c, row);
    r.colour = Grid->Objects(0, row);
    r.height = Grid->RowHeights(row);
    // Column 0's time is passed as well, since the machine sort orders rows of one machine by
    // time.
    r.key = EventListSortKey(col, col < 3 ? r.cells[col] : QString(), r.cells[0]);
    rows.push_back(std::move(r));
  }
  // A stable sort gives the order of the exchange sort, which swaps only on a greater key.
  std::stable_sort(rows.begin(), rows.end(), [](const ListRow& a, const ListRow& b) { return a.key < b.key; });
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const int row = i + 1;
    for (int c = 0; c < 3; ++c) Grid->SetCells(c, row, rows[static_cast<std::size_t>(i)].cells[c]);
    Grid->SetObjects(0, row, rows[static_cast<std::size_t>(i)].colour);
    Grid->SetRowHeights(row, rows[static_cast<std::size_t>(i)].height);
  }
  QApplication::restoreOverrideCursor();
}

void TDBForm::ReportOptionClick() {
  LagPdf->setEnabled(SendPdf->isChecked() || LeggVedTextFil->isChecked() || VisPdf->isChecked());
}

// The texts of all grid rows, header included, three columns each, for the report.
QList<QStringList> TDBForm::GridRows() const {
  QList<QStringList> rows;
  for (int row = 0; row < Grid->RowCount(); ++row)
    rows << QStringList{Grid->Cells(0, row), Grid->Cells(1, row), Grid->Cells(2, row)};
  return rows;
}

// Makes the report through ReportCalls from the grid as shown, named by EventReportName from the
// machine filter, the first message filter and the selected day.
void TDBForm::MakeReport() {
  const QString name = EventReportName(Maskin->value(), SortTag->value(), section_, MonthCalendar1->selectedDate());
  GridReportOptions options;
  options.landscape = Landscape->isChecked();
  options.a3 = A3->isChecked();
  options.addTextFile = LeggVedTextFil->isChecked();
  options.addPdf = SendPdf->isChecked();
  options.sortOnMachine = Sorter->isChecked();
  options.showPdf = VisPdf->isChecked();
  // A row's colour is its column 0 object value.
  for (int row = 0; row < Grid->RowCount(); ++row) options.cellColours << QList<int>{Grid->Objects(0, row)};
  if (ReportCalls().MakeGridReport) ReportCalls().MakeGridReport(GridRows(), name, options);
  // Warns when a pdf is to be shown but the system has no open command for PDF files.
  if (options.showPdf && !HasShellOpenCommand(QStringLiteral("PDF")))
    ShowMessageBox(QStringLiteral("Information"), QStringLiteral("Adobe Reader do not exist") + QLatin1Char('\r') +
                                                      name + QLatin1Char('\r') + QStringLiteral("created"));
  // The options are cleared after every report, so the next report must choose them again.
  for (QCheckBox* option : {SendPdf, LeggVedTextFil, VisPdf}) option->setChecked(false);
  LagPdf->setEnabled(false);
}

// Appends a free line holding only a message text at the end of the grid; it is not added to
// lines_, so the next FillGrid drops it.
void TDBForm::InsertLineClick() {
  // Checked again here, although the button is hidden for other logons.
  if (!IsConstructorCode(LogonName)) return;
  const int row = Grid->RowCount();
  Grid->SetRowCount(row + 1);
  // The grid now has a message row, so its header row is fixed.
  Grid->SetFixedRows(1);
  for (int col = 0; col < 2; ++col) Grid->SetCells(col, row, QString());
  Grid->SetCells(2, row, Edit2->text());
  Grid->SetObjects(0, row, 0);
  Grid->SetRowHeights(row, Grid->DefaultRowHeight());
  LagPdf->setVisible(true);
}

// Non-admins get no menu; editing is disabled while a temporary language is active.
void TDBForm::PopupMenuPopup(QPoint pos) {
  const bool admin = AdminAccess;
  for (QAction* item : {RedigerMld, MelbVReport1, OpenFile1}) item->setVisible(admin);
  RedigerMld->setEnabled(!TemporaryLanguage);
  if (admin) PopupMenu1->popup(Grid->viewport()->mapToGlobal(pos));
}

// Opens the text editor for the message of the current row, e.g. "12: Door open" gives number 12;
// rows with no number before a ':' are ignored.
void TDBForm::EditMessageClick() {
  if (TemporaryLanguage || !EvAlForm) return;
  const int row = Grid->Row();
  if (row < Grid->FixedRows() || row >= Grid->RowCount()) return;
  const QString message = Grid->Cells(2, row);
  const int colon = message.indexOf(QLatin1Char(':'));
  int number = 0;
  if (colon < 0 || !TextToInt(message.left(colon), &number)) return;
  EvAlForm->EditMessage(KindName() + QLatin1Char('s'), kind_, ParameterCount(message), number);
}

// Shows the detail window for the current row of `grid`, which may be this dialog's grid or the
// main window's list. Nothing happens for header rows, or when BuildMessageDetail fails or gives
// one pass or fewer.
void TDBForm::ShowMessageDetail(QWidget* owner, int kind, TStringGridDraw* grid) {
  Q_UNUSED(owner);
  if (!grid || !VisExtraMld) return;
  const int row = grid->Row();
  if (row < grid->FixedRows() || row < 0 || row >= grid->RowCount()) return;
  const QString message = grid->Cells(2, row);
  MessageDetail detail;
  if (!BuildMessageDetail(kind, message, detail) || detail.passes <= 1) return;
  bool saved = false;
  const int colour = VisExtraMld->ShowDetail(detail.head, DigitsOf(grid->Cells(1, row)), message, grid->Objects(0, row),
                                             detail.number, MessageKindName(kind), saved);
  // A colour saved in the detail window is applied to every row of that message.
  if (saved) ByttFarge(grid, detail.number, colour);
}

// Gives rows of message `number` the colour value `colour`; a main-window list goes through its
// model, and any other grid is changed cell by cell.
void TDBForm::ByttFarge(TStringGridDraw* grid, int number, int colour) {
  if (auto* list = qobject_cast<TStringGridEvAl*>(grid)) {
    // The main window's list keeps its rows in its model, which its day file is saved from.
    list->SetMessageColour(number, colour);
    return;
  }
  // The ':' keeps message 5 from matching "15: ..." or "50: ...": only texts beginning "5:"
  // change.
  const QString prefix = QString::number(number) + QLatin1Char(':');
  for (int row = grid->FixedRows(); row < grid->RowCount(); ++row)
    if (grid->Cells(2, row).startsWith(prefix)) grid->SetObjects(0, row, colour);
  grid->viewport()->update();
}
