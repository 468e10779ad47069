/*
 * Holds the settings form for the daily report mail and the run that makes one day's reports.
 * MakeDayReports makes a production report for each unit whose week log exists, then an error grid
 * and an event grid from the day's message files. It counts the reports made and collects missing
 * logs and exception texts rather than stopping at the first problem. TAutoReportForm reloads the
 * kAutoZovMail keys on every show and keeps an unsaved flag in Button2's "Tag" property. Save
 * writes the keys back, and while the flag is set the form refuses to close. Create-report takes
 * two clicks: the first shows a date picker, and the second runs MakeDayReports for that date and
 * queues the mail if any report was made.
 */
#include "reports/auto_reports.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/outbox_queue.h"
#include "core/report_calls.h"
#include "core/rights.h"
#include "core/service_address.h"
#include "core/system_services.h"
#include "core/text_logs.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "platform/clock.h"
#include "platform/file_paths.h"
#include "platform/message_box.h"
#include "reports/grid_report.h"
#include "reports/mail_list_form.h"
#include "reports/production_report.h"
#include "supervision/event_list_model.h"

namespace {

const QString kAutoZovMail = QStringLiteral("ZovMail");
// Used as the mail body whenever no "body" key is stored.
const QString kDefaultBody = QStringLiteral("Please find attached ZOV Macro details for the XXX department ");
// Semicolon-separated message numbers shown in Edit1 when RemoveString is not stored.
const QString kDefaultRemoveString = QStringLiteral("21;23;30;31;45");

// Turns a caught exception into the one line kept in DayReportsResult::failures.
QString ExceptionText(const std::exception& error) { return QString::fromStdString(error.what()); }

// A day file of the events folder as the grid of its list, the header first; with
// `onlyReported` the messages kept out of reports are left out.
QList<QStringList> DayFileRows(const QString& listName, const QString& file, bool onlyReported,
                               QList<QList<int>>& colours) {
  TEventListModel list(listName);
  list.LoadFromFile(file);
  QList<QStringList> rows;
  // LastRow is an inclusive index. Row 0 is the header and is never filtered, so a file whose
  // messages are all removed still gives one row, which the caller treats as empty.
  for (int row = 0; row <= list.LastRow(); ++row) {
    if (row > 0 && onlyReported &&
        IsRemovedFromReport(MessageNumberText(list.Cell(TEventListModel::kMessageColumn, row))))
      continue;
    QStringList cells;
    for (int column = 0; column < TEventListModel::kColumnCount; ++column) cells << list.Cell(column, row);
    rows << cells;
    // One colour entry is appended for each kept row, with 0 for the header, so `colours` stays
    // aligned with `rows` even when rows are skipped.
    colours << QList<int>{row > 0 ? list.Row(row).colour : 0};
  }
  return rows;
}

// The QPointer turns null when the form is deleted, so AutoReportForm builds a fresh one after
// FreeAutoReportForm or any other deletion.
QPointer<TAutoReportForm> gAutoReport;

}  // namespace

DayReportsResult MakeDayReports(const QDate& day, const DayReportChoices& choices) {
  DayReportsResult result;
  // Every unit's log is named from the week of `day`. MakeProductionReport receives `day` itself
  // and can pick that day out of the week's file.
  const QString stamp = WeekStamp(day);
  // The clamp keeps a bad setting from running the loop backwards or past kMaxTunnels. For
  // example, NumberOfTunnels = -3 gives 0 tunnels, and the error and event slots become 1 and 2.
  const int tunnels = std::clamp(ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("NumberOfTunnels"), 0), 0,
                                 kMaxTunnels);
  // A missing log is only recorded, and an exception is caught, so one failing unit never stops
  // the others. A report that finds no data is made but not counted.
  auto production = [&](const QString& unit, int slot) {
    const QString log = ProductionWeekLogFile(unit.toUpper() + stamp + QStringLiteral(".Txt"));
    if (!zov::FileExists(log)) {
      result.missingLogs << log;
      return;
    }
    try {
      bool noData = false;
      MakeProductionReport(log, unit, choices.showPdf, day, slot, choices.reportType, noData);
      if (!noData) ++result.reportsMade;
    } catch (const std::exception& error) {
      result.failures << ExceptionText(error);
    }
  };
  // The washers report as unit "Ex" in mail slot 0, and only when WashExtractors is above zero.
  if (ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("WashExtractors"), 0) > 0)
    production(QStringLiteral("Ex"), 0);
  // Tunnel t reads the log "CBW" + t + stamp + ".Txt" (for example "CBW2…") and uses slot t, so
  // tunnel slots run from 1 to tunnels.
  for (int t = 1; t <= tunnels; ++t) production(QStringLiteral("CBW") + QString::number(t), t);

  // The A3 and sort switches are read once here and copied into both grid reports.
  GridReportOptions options;
  options.a3 = ReadVarFilBool(kAutoZovMail, QStringLiteral("EventReportA3"), false);
  options.sortOnMachine = ReadVarFilBool(kAutoZovMail, QStringLiteral("EventReportSorter"), false);
  options.showPdf = choices.showPdf;
  auto grid = [&](const QString& listName, QChar kind, bool wanted, bool onlyReported, int slot, bool pdf,
                  const QString& title) {
    const QString file = zov::ResolvePath(DayMessageFileName(kind, day));
    // An unwanted or absent day file is skipped silently; only production logs are listed in
    // missingLogs.
    if (!wanted || !zov::FileExists(file)) return;
    // Working on a copy keeps this report's slot, PDF choice and colours out of the next call.
    GridReportOptions report = options;
    report.mailSlot = slot;
    report.addPdf = pdf;
    // PDF and text copy exclude each other: errors go out as PDF, events as a text file.
    report.addTextFile = !pdf;
    const QList<QStringList> rows = DayFileRows(listName, file, onlyReported, report.cellColours);
    // Fewer than two rows means only the header is left, so nothing is reported and nothing is
    // counted.
    if (rows.size() < 2) return;
    try {
      MakeGridReport(rows, title + DateText(day), report);
      ++result.reportsMade;
    } catch (const std::exception& error) {
      result.failures << ExceptionText(error);
    }
  };
  // Errors come from day file kind '2', are never filtered and use slot tunnels + 1. With 2
  // tunnels, errors use slot 3 and events slot 4.
  grid(QStringLiteral("Errors"), QLatin1Char('2'), choices.errors, false, tunnels + 1, true, QStringLiteral("Errors_"));
  // Events come from day file kind '1' and drop removed message numbers only when the Remove
  // switch is on.
  grid(QStringLiteral("events"), QLatin1Char('1'), choices.events, choices.removeMessages, tunnels + 2, false,
       QStringLiteral("Events_"));
  return result;
}

TAutoReportForm::TAutoReportForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("AutoReportForm"));
  // The first one made (at start) is the program's.
  if (!gAutoReport) gAutoReport = this;
  setWindowTitle(QStringLiteral("AutoReport"));
  auto* layout = new QGridLayout(this);
  CheckBox1 = new QCheckBox(QStringLiteral("Production info by mail"), this);
  ProductionMailList1 = new QLineEdit(this);
  ProductionMailList1->setObjectName(QStringLiteral("ProductionMailList1"));
  ProductionMailList1->setMouseTracking(true);
  BitBtn1 = PlainButton(this, "BitBtn1", "@");
  BitBtn1->setToolTip(QStringLiteral("Will add @ to your text"));
  BitBtn2 = PlainButton(this, "BitBtn2", ";");
  BitBtn2->setToolTip(QStringLiteral("Will add ; to your text"));
  BodyText = new QLineEdit(this);
  BodyText->setObjectName(QStringLiteral("BodyText"));
  AlfaSortOut = new QCheckBox(QStringLiteral("Sort out by recipe names"), this);
  Errors = new QCheckBox(QStringLiteral("Errors"), this);
  Events = new QCheckBox(QStringLiteral("Events"), this);
  Msg = new QCheckBox(QStringLiteral("Remove"), this);
  RemoveLabel = new QLabel(QStringLiteral("Remove message numbers out of PDF report"), this);
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  RType = new QComboBox(this);
  RType->addItems({QStringLiteral("Kilo values"), QStringLiteral("Cycles values")});
  Pdf = new QCheckBox(QStringLiteral("PDF"), this);
  DateTimePicker1 = new QDateEdit(this);
  DateTimePicker1->setCalendarPopup(true);
  Button2 = PlainButton(this, "Button2", "Save");
  Button4 = PlainButton(this, "Button4", "Maillist");
  Button3 = PlainButton(this, "Button3", "Put");
  BitBtn3 = PlainButton(this, "BitBtn3", "Create-report");
  Button1 = PlainButton(this, "Button1", "Close");

  // The last widget of each grid line uses row++ to start the next line. The button bar gets the
  // final line alone, spanning all four columns.
  int row = 0;
  layout->addWidget(CheckBox1, row++, 0, 1, 4);
  layout->addWidget(ProductionMailList1, row, 0, 1, 2);
  layout->addWidget(BitBtn1, row, 2);
  layout->addWidget(BitBtn2, row++, 3);
  layout->addWidget(BodyText, row++, 0, 1, 4);
  layout->addWidget(AlfaSortOut, row, 0);
  layout->addWidget(Errors, row, 1);
  layout->addWidget(Events, row, 2);
  layout->addWidget(Msg, row++, 3);
  layout->addWidget(RemoveLabel, row, 0, 1, 2);
  layout->addWidget(Edit1, row++, 2, 1, 2);
  layout->addWidget(RType, row, 0);
  layout->addWidget(Pdf, row, 1);
  layout->addWidget(DateTimePicker1, row++, 2, 1, 2);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {Button2, Button4, Button3, BitBtn3, Button1}) buttons->addWidget(button);
  layout->addLayout(buttons, row, 0, 1, 4);

  connect(Button2, &QPushButton::clicked, this, &TAutoReportForm::Button2Click);
  connect(CheckBox1, &QCheckBox::clicked, this, &TAutoReportForm::CheckBox1Click);
  // Both buttons share BitBtn1Click: 0 appends '@' and 1 appends ';'.
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(0); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn1Click(1); });
  // Check boxes, the report type and the remove list only enable Save. Edits to the two text
  // fields also set the unsaved flag, which is what blocks closing.
  for (QCheckBox* box : {AlfaSortOut, Errors, Events, Pdf}) connect(box, &QCheckBox::clicked, this, &TAutoReportForm::EnableSave);
  connect(RType, &QComboBox::activated, this, &TAutoReportForm::EnableSave);
  connect(Edit1, &QLineEdit::textEdited, this, &TAutoReportForm::EnableSave);
  connect(ProductionMailList1, &QLineEdit::textEdited, this, &TAutoReportForm::MarkUnsaved);
  connect(BodyText, &QLineEdit::textEdited, this, &TAutoReportForm::MarkUnsaved);
  connect(Msg, &QCheckBox::clicked, this, &TAutoReportForm::MsgClick);
  connect(Button4, &QPushButton::clicked, this, &TAutoReportForm::Button4Click);
  connect(Button3, &QPushButton::clicked, this, &TAutoReportForm::Button3Click);
  connect(BitBtn3, &QPushButton::clicked, this, &TAutoReportForm::BitBtn3Click);
  // Closing goes through closeEvent, so the unsaved check also applies to the Close button.
  connect(Button1, &QPushButton::clicked, this, &QWidget::close);
  // Mouse tracking on ProductionMailList1, set above, lets its move events reach eventFilter
  // without a pressed button.
  ProductionMailList1->installEventFilter(this);
  BodyText->installEventFilter(this);
}

TAutoReportForm::~TAutoReportForm() = default;

// Every show reloads the stored values, so unsaved edits left in the widgets are replaced.
void TAutoReportForm::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  FormShow();
}

void TAutoReportForm::FormShow() {
  // The date starts at yesterday and stays hidden until the first Create-report click.
  DateTimePicker1->setDate(zov::Now().date().addDays(-1));
  DateTimePicker1->setVisible(false);
  const IniSectionValues mail = IniSectionValues::VarFil(kAutoZovMail);
  // When XEMail is off, neither the mail switch nor the address field can be used.
  const bool xeMail = mail.Bool(QStringLiteral("XEMail"), false);
  CheckBox1->setEnabled(xeMail);
  ProductionMailList1->setEnabled(xeMail);
  CheckBox1->setChecked(mail.Bool(QStringLiteral("AutoReport"), false));
  ProductionMailList1->setText(mail.Text(QStringLiteral("AutoReportAdress"), QString()));
  BodyText->setText(mail.Text(QStringLiteral("body"), kDefaultBody));
  AlfaSortOut->setChecked(mail.Bool(QStringLiteral("AlfaSortOut"), false));
  Errors->setChecked(mail.Bool(QStringLiteral("SendErrors"), false));
  Events->setChecked(mail.Bool(QStringLiteral("SendEvents"), false));
  Msg->setChecked(mail.Bool(QStringLiteral("OnlyWashMsg"), true));
  Edit1->setText(mail.Text(QStringLiteral("RemoveString"), kDefaultRemoveString));
  // The clamp keeps a stored index inside the two RType items.
  RType->setCurrentIndex(std::clamp(mail.Int(QStringLiteral("RType"), 0), 0, 1));
  Pdf->setChecked(mail.Bool(QStringLiteral("ShowPDF"), false));
  // Only Errors, Events and Msg follow the mail switch; AlfaSortOut and Pdf stay usable.
  for (QCheckBox* box : {Errors, Events, Msg}) box->setEnabled(CheckBox1->isChecked());
  BitBtn1->setVisible(CheckBox1->isChecked());
  BitBtn2->setVisible(CheckBox1->isChecked());
  // PDF is offered only if the system has an open command for pdf files. BitBtn3Click treats a
  // hidden Pdf as unchecked.
  Pdf->setVisible(HasShellOpenCommand(QStringLiteral("pdf")));
  RemoveLabel->setVisible(Msg->isChecked());
  Edit1->setVisible(Msg->isChecked());
  // Each show starts the Put/Get toggle in its "Put" state.
  Button3->setText(QStringLiteral("Put"));
  Button3->setToolTip(QStringLiteral("Click to backup current mail info"));
  Button3->setVisible(true);
  Button2->setEnabled(false);
  SetUnsaved(false);
}

// A "Tag" of 1 means unsaved. Any other value, including an unset property (toInt gives 0), counts
// as saved.
bool TAutoReportForm::Unsaved() const { return Button2->property("Tag").toInt() == 1; }

void TAutoReportForm::SetUnsaved(bool unsaved) { Button2->setProperty("Tag", unsaved ? 1 : 0); }

// All ten form keys are written in one call: booleans as "True"/"False" and RType as its index.
// Writing clears the unsaved flag and disables Save.
void TAutoReportForm::Button2Click() {
  auto yes = [](const QCheckBox* box) { return box->isChecked() ? QStringLiteral("True") : QStringLiteral("False"); };
  WriteVarFilKeys(kAutoZovMail, {{QStringLiteral("AutoReport"), yes(CheckBox1)},
                                 {QStringLiteral("AutoReportAdress"), ProductionMailList1->text()},
                                 {QStringLiteral("body"), BodyText->text()},
                                 {QStringLiteral("AlfaSortOut"), yes(AlfaSortOut)},
                                 {QStringLiteral("SendErrors"), yes(Errors)},
                                 {QStringLiteral("SendEvents"), yes(Events)},
                                 {QStringLiteral("OnlyWashMsg"), yes(Msg)},
                                 {QStringLiteral("RemoveString"), Edit1->text()},
                                 {QStringLiteral("RType"), QString::number(RType->currentIndex())},
                                 {QStringLiteral("ShowPDF"), yes(Pdf)}});
  SetUnsaved(false);
  Button2->setEnabled(false);
}

// Unlike FormShow, which sets the address field from XEMail, this sets it from the mail switch.
void TAutoReportForm::FollowMailSwitch() {
  const bool on = CheckBox1->isChecked();
  BitBtn1->setVisible(on);
  BitBtn2->setVisible(on);
  for (QCheckBox* box : {Errors, Events, Msg}) box->setEnabled(on);
  ProductionMailList1->setEnabled(on);
}

void TAutoReportForm::CheckBox1Click() {
  // While Button3 reads "Get", the field shows the backup list instead of the stored address, so
  // Save stays off to match Button3Click.
  if (Button3->text() != QLatin1String("Get")) Button2->setEnabled(true);
  FollowMailSwitch();
}

void TAutoReportForm::BitBtn1Click(int helpContext) {
  ProductionMailList1->setText(ProductionMailList1->text() + (helpContext == 1 ? QLatin1Char(';') : QLatin1Char('@')));
  MarkUnsaved();
}

void TAutoReportForm::EnableSave() { Button2->setEnabled(true); }

void TAutoReportForm::MarkUnsaved() {
  EnableSave();
  SetUnsaved(true);
}

void TAutoReportForm::MsgClick() {
  EnableSave();
  RemoveLabel->setVisible(Msg->isChecked());
  Edit1->setVisible(Msg->isChecked());
}

void TAutoReportForm::ProductionMailList1MouseMove() {
  // Shows one address per line. For example, "a@x;b@y;" becomes "a@x\nb@y", and the trailing ';'
  // adds no blank line because empty parts are skipped.
  ProductionMailList1->setToolTip(ProductionMailList1->text().split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char('\n')));
}

void TAutoReportForm::Button4Click() {
  QStringList lines = ProductionMailList1->text().split(QLatin1Char(';'), Qt::SkipEmptyParts);
  // EditMailList edits `lines` in place. When it returns false the field and flags stay as they
  // were.
  if (!EditMailList(lines)) return;
  QString text;
  // Every address gets a ';' after it, so ["a","b"] becomes "a;b;" and an empty list becomes "".
  for (const QString& line : lines) text += line + QLatin1Char(';');
  ProductionMailList1->setText(text);
  MarkUnsaved();
}

// Put and Get swap the field between two stored lists: AutoReportAdress and the backup key
// ProductionMailList11. Put stores AutoReportAdress directly, without Save, and shows the backup
// list, or the fixed service address for a constructor logon. Get stores the field as the backup
// and brings AutoReportAdress back.
void TAutoReportForm::Button3Click() {
  if (Button3->text() == QLatin1String("Put")) {
    WriteVarFil(kAutoZovMail, QStringLiteral("AutoReportAdress"), ProductionMailList1->text());
    ProductionMailList1->setText(IsConstructorCode(LogonName)
                                     ? QLatin1String(kMakerServiceMailAddress)
                                     : ReadVarFil(kAutoZovMail, QStringLiteral("ProductionMailList11"), QString()));
    Button3->setText(QStringLiteral("Get"));
    Button3->setToolTip(QStringLiteral("Click to copy current mail info"));
    Button2->setEnabled(false);
  } else {
    WriteVarFil(kAutoZovMail, QStringLiteral("ProductionMailList11"), ProductionMailList1->text());
    ProductionMailList1->setText(ReadVarFil(kAutoZovMail, QStringLiteral("AutoReportAdress"), QString()));
    Button3->setText(QStringLiteral("Put"));
    Button3->setToolTip(QStringLiteral("Click to backup original mail info"));
    Button2->setEnabled(true);
  }
}

void TAutoReportForm::BitBtn3Click() {
  // On the first click the date picker is hidden: the caption is saved, the date is reset to
  // yesterday, and Put/Get is hidden while a date is being picked.
  if (!DateTimePicker1->isVisible()) {
    createCaption_ = BitBtn3->text();
    BitBtn3->setText(QStringLiteral("Send report"));
    DateTimePicker1->setDate(zov::Now().date().addDays(-1));
    DateTimePicker1->setVisible(true);
    Button3->setVisible(false);
    return;
  }
  BitBtn3->setText(createCaption_);
  DateTimePicker1->setVisible(false);
  DayReportChoices choices;
  choices.errors = Errors->isChecked();
  choices.events = Events->isChecked();
  choices.removeMessages = Msg->isChecked();
  choices.reportType = RType->currentIndex();
  // An unavailable PDF option counts as off, even if its stored state is checked.
  choices.showPdf = Pdf->isVisible() && Pdf->isChecked();
  const DayReportsResult result = MakeDayReports(DateTimePicker1->date(), choices);
  // Each missing log and each failure gets its own box, after all reports have been tried.
  for (const QString& log : result.missingLogs)
    zov::ShowBox({QStringLiteral("Production file not found"), QStringLiteral("\r") + log, zov::BoxIcon::Error,
                  zov::BoxButtons::Ok, 0});
  for (const QString& failure : result.failures)
    zov::ShowBox({QStringLiteral("PDF"), failure, zov::BoxIcon::Error, zov::BoxButtons::Ok, 0});
  Button3->setVisible(true);
  // The mail goes to whatever the address field holds, and only when at least one report was made.
  if (result.reportsMade > 0) QueueOutboxMessage(ProductionMailList1->text(), QStringLiteral("Prodfile"));
}

void TAutoReportForm::closeEvent(QCloseEvent* event) {
  // Refusing the event keeps the window open. Only text edits set the flag, so changed check boxes
  // left unsaved do not block closing.
  if (Unsaved()) {
    event->ignore();
    zov::ShowBox({TranslateText(QStringLiteral("Caution")) + QLatin1Char('!'),
                  TranslateText(QStringLiteral("Mail setup not saved")), zov::BoxIcon::Error, zov::BoxButtons::Ok, 0});
    return;
  }
  TBasisForm::closeEvent(event);
}

bool TAutoReportForm::eventFilter(QObject* watched, QEvent* event) {
  // Hovering either text field refreshes the address tooltip. The event is always passed on.
  if (event->type() == QEvent::MouseMove && (watched == ProductionMailList1 || watched == BodyText))
    ProductionMailList1MouseMove();
  return TBasisForm::eventFilter(watched, event);
}

TAutoReportForm& AutoReportForm() {
  // The constructor registers the new form in gAutoReport because the pointer is null, so the
  // returned reference points at the form just made.
  if (!gAutoReport) new TAutoReportForm;
  return *gAutoReport;
}

// The QPointer then turns null. With no form, this deletes a null pointer, which does nothing.
void FreeAutoReportForm() { delete gAutoReport.data(); }
