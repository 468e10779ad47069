/*
 * Edits the settings of the web production display: the switches, messages, system number, the
 * hours in use and a grid of per-hour targets for each weekday and column. FormShow loads
 * [Program] through LoadSettings, then Monday's section through LoadDay, then the counter buttons.
 * The loading_ flag stops the signal handlers from reacting while the code fills widgets. Any user
 * edit enables Button14 (Save). Its state doubles as the "unsaved changes" flag that Button1Click
 * checks before it moves to the next day. SaveSettings writes [Program] and the shown day's
 * section together, and the Save handler then raises NewStringValue.
 */
#include "reports/web_setup_form.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/form_translation.h"
#include "core/ini_access.h"
#include "core/maker_values.h"
#include "core/rights.h"
#include "core/settings_rows.h"
#include "core/translation.h"
#include "platform/message_box.h"
#include "reports/json_counter_form.h"
#include "reports/json_font_size_form.h"

namespace {

// kSetupJson is the first argument of every Json-side ini call below. kSetupProgram names the
// section both there and in the ReadVarFil/WriteVarFil calls.
const QString kSetupJson = QStringLiteral("Json");
const QString kSetupProgram = QStringLiteral("Program");
// Fallback bitmask for JsonUsedHours when the key is missing; bit h stands for hour h, as
// LoadSettings reads it.
constexpr int kSetupDefaultUsedHours = 65408;
// 2 + 23 = 25, so grid rows 2 to 25 are the 24 hour rows: hour h sits in row kFirstHourRow + h.
constexpr int kLastHourRow = TWebForm::kFirstHourRow + 23;
constexpr int kCounterColumn = 7;  // the first column of counters 6 to 17 is 8
// Indexed from 0 = Sunday; WebDayName shifts the 1-based day numbers onto this table.
constexpr const char* kSetupDayNames[] = {"Sunday", "Monday", "Tuesday", "Wedensday", "Thursday", "Friday", "Saturday"};
// Grid rows 26 to 31 hold the keys KgHour26 to KgHour31.
constexpr int kUnitRow = 26;
constexpr int kFontSizeRow = 27;
// Units the unit picker accepts as already valid; they are compared with a cell only after
// translation.
constexpr int kSetupKnownUnits = 4;
constexpr const char* kSetupUnits[kSetupKnownUnits] = {"Liter", "m\u00b3", "kWt", "kg"};

// SetupDayKey(3) gives "Day3" and SetupHourKey(26) gives "KgHour26". Hour rows use KgHour1 to
// KgHour24, and the Activ row uses KgHour0.
QString SetupDayKey(int day) { return QStringLiteral("Day") + QString::number(day); }
QString SetupHourKey(int n) { return QStringLiteral("KgHour") + QString::number(n); }
// Cycles 1 to 7 and wraps: 2 gives 3, 7 gives 1.
int SetupNextDay(int day) { return day % 7 + 1; }

QCheckBox* SetupCheck(QWidget* parent, const char* name, const char* caption) {
  auto* box = new QCheckBox(QLatin1String(caption), parent);
  box->setObjectName(QLatin1String(name));
  return box;
}
QLineEdit* SetupEdit(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QLatin1String(name));
  return edit;
}

// A cell's number; anything else counts 0.
int SetupCellNumber(const QString& text) {
  bool ok = false;
  // " 12 " gives 12, while "1.5", "abc" and "" all give 0, because toInt fails on them.
  const int n = text.trimmed().toInt(&ok);
  return ok ? n : 0;
}

}  // namespace

// day 1 gives (1+6)%7 = 0, Sunday; day 2 gives Monday; day 7 gives 13%7 = 6, Saturday.
QString WebDayName(int day) { return TranslateText(QLatin1String(kSetupDayNames[(day + 6) % 7])); }

// Builds the widgets only; no setting is read until the form is shown. The lambdas read members
// such as Button14 and StatusBar when their signal fires, so assigning those members later in the
// constructor is fine.
TWebForm::TWebForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("WebForm"));
  setWindowTitle(QStringLiteral("Web"));
  auto* layout = new QVBoxLayout(this);

  auto* switches = new QGridLayout;
  WebMeter = SetupCheck(this, "WebMeter", "Web Hour Gauge");
  WebMeter3 = SetupCheck(this, "WebMeter3", "Web Week Gauge");
  ShowBrundoTotal = SetupCheck(this, "ShowBrundoTotal", "Show Brundo total");
  WebHeading = SetupCheck(this, "WebHeading", "Heading");
  HeadingSizeReduction = SetupCheck(this, "HeadingSizeReduction", "Heading font Size reduction");
  ProdInfo4HeadingSizeReduction1 = SetupCheck(this, "ProdInfo4HeadingSizeReduction1", "HeadingSize Reduction");
  ProdInfo4ShowError = SetupCheck(this, "ProdInfo4ShowError", "Hide Errors messages");
  int at = 0;
  for (QCheckBox* box : {WebMeter, WebMeter3, ShowBrundoTotal, WebHeading, HeadingSizeReduction,
                         ProdInfo4HeadingSizeReduction1, ProdInfo4ShowError}) {
    // Four boxes per grid row, so the seven switches fill row 0 and three cells of row 1.
    switches->addWidget(box, at / 4, at % 4);
    ++at;
    // The switches share TimeGridClick, which re-evaluates whether HeadingSizeReduction is shown
    // and marks the form as changed.
    connect(box, &QCheckBox::clicked, this, [this] { TimeGridClick(); });
  }
  layout->addLayout(switches);

  auto* edits = new QGridLayout;
  popup = SetupEdit(this, "popup");
  msg1 = SetupEdit(this, "msg1");
  msg2 = SetupEdit(this, "msg2");
  msg31 = SetupEdit(this, "msg31");
  Url = SetupEdit(this, "Url");
  PopUpTimer1 = SetupEdit(this, "PopUpTimer1");
  SystemNummer1 = SetupEdit(this, "SystemNummer1");
  SystemKode = SetupEdit(this, "SystemKode");
  const std::pair<const char*, QLineEdit*> labelled[] = {{"Popup", popup},       {"Message 1", msg1},
                                                         {"Message 2", msg2},    {"Message 3", msg31},
                                                         {"Url", Url},           {"Popup minutes", PopUpTimer1},
                                                         {"System", SystemNummer1}, {"Code", SystemKode}};
  at = 0;
  for (const auto& [caption, edit] : labelled) {
    // Two label/edit pairs per grid row in columns 0/1 and 2/3, so the eight edits take rows 0 to
    // 3.
    edits->addWidget(new QLabel(QLatin1String(caption), this), at / 2, (at % 2) * 2);
    edits->addWidget(edit, at / 2, (at % 2) * 2 + 1);
    ++at;
    // textEdited fires only on user typing, not on setText, so loading values never enables Save.
    connect(edit, &QLineEdit::textEdited, this, [this] { Button14->setEnabled(true); });
  }
  WebName = new QLabel(this);
  WebName->setObjectName(QStringLiteral("WebName"));
  // at is 8 here, so the link label goes to row 5 and spans all four columns.
  edits->addWidget(WebName, at / 2 + 1, 0, 1, 4);
  layout->addLayout(edits);

  auto* dayBar = new QHBoxLayout;
  Button1 = PlainButton(this, "Button1", "Monday ->");
  Button1->setToolTip(QStringLiteral("Klikk for neste dag"));
  Button2 = PlainButton(this, "Button2", "Kopier til: ");
  Button2->setToolTip(QStringLiteral("Kopier dagens kilo til neste dag"));
  dayBar->addWidget(Button1);
  dayBar->addWidget(Button2);
  // Counters are numbered from 1, so CounterButtons[0] stays null and every loop over the buttons
  // runs 1..kCounters.
  for (int n = 1; n <= kCounters; ++n) {
    auto* button = new QPushButton(this);
    button->setObjectName(QStringLiteral("CounterButton%1").arg(n));
    button->setMaximumWidth(60);
    // The event filter shows the button's caption in the status bar when the mouse enters it.
    button->installEventFilter(this);
    connect(button, &QPushButton::clicked, this, [this, n] { CounterButtonClick(n); });
    CounterButtons[n] = button;
    dayBar->addWidget(button);
  }
  dayBar->addStretch(1);
  layout->addLayout(dayBar);

  auto* middle = new QHBoxLayout;
  JasonTimer = new QListWidget(this);
  JasonTimer->setObjectName(QStringLiteral("JasonTimer"));
  JasonTimer->setMaximumWidth(150);
  for (int h = 0; h < 24; ++h) {
    auto* item = new QListWidgetItem(QStringLiteral("Hour-") + QString::number(h) + QStringLiteral(" to ") +
                                     QString::number(h + 1));
    // Each item's check state is what HourUsed reads for that hour.
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    JasonTimer->addItem(item);
  }
  // LoadSettings sets all 24 check states, and each would otherwise trigger a row refresh and
  // enable Save.
  connect(JasonTimer, &QListWidget::itemChanged, this, [this] {
    if (!loading_) JasonTimerClickCheck();
  });
  middle->addWidget(JasonTimer);

  TimeGrid = new QTableWidget(kRows, kColumns, this);
  TimeGrid->setObjectName(QStringLiteral("TimeGrid"));
  TimeGrid->horizontalHeader()->hide();
  TimeGrid->verticalHeader()->hide();
  // cellEntered is emitted only with mouse tracking on, and the status help depends on it.
  TimeGrid->setMouseTracking(true);
  TimeGrid->viewport()->installEventFilter(this);
  connect(TimeGrid, &QTableWidget::cellEntered, this,
          [this](int row, int column) { StatusBar->setText(CellHelp(row, column)); });
  connect(TimeGrid, &QTableWidget::cellPressed, this, [this](int row, int column) { TimeGridMouseDown(row, column); });
  // SetCell during loading emits cellChanged for every cell, so the guard keeps loading from
  // counting as an edit.
  connect(TimeGrid, &QTableWidget::cellChanged, this, [this] {
    if (!loading_) TimeGridClick();
  });
  Kopier = new QAction(QStringLiteral("Kopier samme verdi til rutene under"), TimeGrid);
  Kopier->setObjectName(QStringLiteral("Kopier"));
  // A right click on the grid shows the Kopier action as its context menu.
  TimeGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
  TimeGrid->addAction(Kopier);
  connect(Kopier, &QAction::triggered, this, [this] { KopierClick(); });
  middle->addWidget(TimeGrid, 1);
  layout->addLayout(middle, 1);

  auto* bottom = new QHBoxLayout;
  StatusBar = new QLabel(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  Button14 = PlainButton(this, "Button14", "Save");
  bottom->addWidget(StatusBar, 1);
  bottom->addWidget(Button14);
  layout->addLayout(bottom);

  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(Button14, &QPushButton::clicked, this, [this] { Button14Click(); });
  resize(1300, 900);
}

void TWebForm::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  FormShow();
}

// Does two jobs: it shows a counter button's caption on hover, and it blocks presses on grid cells
// the user may not select.
bool TWebForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter)
    for (int n = 1; n <= kCounters; ++n)
      if (watched == CounterButtons[n]) StatusBar->setText(CounterButtons[n]->text());
  // Only the cells the user may select take a click.
  if (watched == TimeGrid->viewport() && event->type() == QEvent::MouseButtonPress) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QModelIndex index = TimeGrid->indexAt(mouse->position().toPoint());
    // Returning true swallows the press before the view sees it, so the cell is not selected and
    // cellPressed is not emitted.
    if (index.isValid() && !TimeGridSelectCell(index.row(), index.column())) return true;
  }
  return TBasisForm::eventFilter(watched, event);
}

// --------------------------------------------------------------------------- grid

QString TWebForm::Cell(int row, int column) const {
  // A cell never written has no item and reads as "", which SetupCellNumber then counts as 0.
  const QTableWidgetItem* item = TimeGrid->item(row, column);
  return item ? item->text() : QString();
}

// The first write creates the item; both paths emit cellChanged.
void TWebForm::SetCell(int row, int column, const QString& text) {
  if (QTableWidgetItem* item = TimeGrid->item(row, column))
    item->setText(text);
  else
    TimeGrid->setItem(row, column, new QTableWidgetItem(text));
}

// Joins columns 1 to 19, each followed by ';'. A row with only Kilo "100" gives "100;" followed by
// 18 more ';'. Column 0 holds the label and is never stored.
QString TWebForm::RowText(int row) const {
  QString fields;
  for (int column = 1; column < kColumns; ++column) fields += Cell(row, column) + QLatin1Char(';');
  return fields;
}

// Fills columns 1 to 19 from the field list by GetFieldText's numbering, leaving the label in
// column 0.
void TWebForm::SetRow(int row, const QString& fields) {
  for (int column = 1; column < kColumns; ++column) SetCell(row, column, GetFieldText(fields, column));
}

// hour must be 0 to 23; the constructor creates exactly 24 items.
bool TWebForm::HourUsed(int hour) const { return JasonTimer->item(hour)->checkState() == Qt::Checked; }

// Sums only the rows of checked hours. Column 0 counts those hours instead of summing text. With
// hours 6 and 7 checked and Kilo cells "100" and "x", column 1 gives 100 and column 0 gives 2.
int TWebForm::ColumnTotal(int column) const {
  int total = 0;
  for (int h = 0; h < 24; ++h)
    if (HourUsed(h)) total += column == 0 ? 1 : SetupCellNumber(Cell(kFirstHourRow + h, column));
  return total;
}

// Row 26 and row 0 fall past the switch, lie outside rows 2 to 25, and so get an empty text.
QString TWebForm::CellHelp(int row, int column) const {
  const QString name = Cell(0, column);
  switch (row) {
    case 1:
      return QStringLiteral("Checked will acticate web gauge for actual counter (") + name +
             QStringLiteral(")+ 1N Prodinfo, 2N =Prodinfo2");
    case 27: return QStringLiteral("Click cell to select font size");
    case 28: return QStringLiteral("Checked for bold heading of the counter name ");
    case 29: return QStringLiteral("Checked for percentage performance by total value, else hour performance");
    case 30: return QStringLiteral("Checked counter values shown as a time value");
    case 31: return QString::fromUtf8("M\u00e5ltall for teller");
    default: break;
  }
  if (row < kFirstHourRow || row > kLastHourRow) return QString();
  QString label;
  if (column == 0)
    label = QStringLiteral("Timer+ :");
  else if (column == 1)
    label = QStringLiteral("Produksjon kilo :");
  else if (column == 2)
    label = QStringLiteral("Recovered energy in kWt :");
  else
    label = name + QStringLiteral(" :");
  // E.g. a Kilo cell with 150 total over the used hours shows "Produksjon kilo :150".
  return label + QString::number(ColumnTotal(column));
}

// --------------------------------------------------------------------------- load and save

void TWebForm::FormShow() {
  // loading_ stays true across LoadSettings and LoadDay, because both restore the value they
  // found.
  move(0, 0);
  loading_ = true;
  LoadSettings();
  // A nonzero ZOVBrundoSystems shows the kWt column at width 52; zero collapses it to width 0 and
  // hides its switch.
  const bool energyRecovery = ReadVarFilInt(kSetupProgram, QStringLiteral("ZOVBrundoSystems"), 0) != 0;
  TimeGrid->setColumnWidth(2, energyRecovery ? 52 : 0);
  ShowBrundoTotal->setVisible(energyRecovery);
  // The form always opens on day 2, Monday.
  day_ = 2;
  LoadDay();
  loading_ = false;
  BuildCounterPanels();
  // BuildCounterPanels enables Save, so it has to be disabled after that call for the form to open
  // as unchanged.
  Button14->setEnabled(false);
  const bool admin = AdminAccess;
  // Non-admins may still edit the messages, the popup minutes and the grid's Kilo column.
  for (QWidget* control : std::initializer_list<QWidget*>{WebMeter, WebMeter3, ShowBrundoTotal, WebHeading,
                                                          HeadingSizeReduction, ProdInfo4HeadingSizeReduction1,
                                                          ProdInfo4ShowError, SystemNummer1, SystemKode, Url})
    control->setEnabled(admin);
}

void TWebForm::LoadSettings() {
  // Saves and restores the flag so a call from FormShow, which already set it, leaves it set.
  const bool wasLoading = loading_;
  loading_ = true;
  const IniSectionValues json(kSetupJson, kSetupProgram);
  WebMeter->setChecked(json.Bool(QStringLiteral("Meter1"), false));
  WebMeter3->setChecked(json.Bool(QStringLiteral("Meter3"), false));
  ShowBrundoTotal->setChecked(json.Bool(QStringLiteral("ShowBrundoTotal"), false));
  WebHeading->setChecked(json.Bool(QStringLiteral("Heading"), false));
  HeadingSizeReduction->setChecked(json.Bool(QStringLiteral("HeadingSizeReduction"), false));
  HeadingSizeReduction->setVisible(WebHeading->isChecked());
  ProdInfo4HeadingSizeReduction1->setChecked(json.Bool(QStringLiteral("ProdInfo4HeadingSizeReduction"), false));
  ProdInfo4ShowError->setChecked(json.Bool(QStringLiteral("ProdInfo4ShowError"), false));
  popup->setText(json.Text(QStringLiteral("PopUp"), QString()));
  msg1->setText(json.Text(QStringLiteral("Msg1"), QString()));
  msg2->setText(json.Text(QStringLiteral("Msg2"), QString()));
  msg31->setText(json.Text(QStringLiteral("Msg3"), QString()));
  Url->setText(json.Text(QStringLiteral("Url"), QLatin1String(kDefaultWeatherPageAddress)));
  PopUpTimer1->setText(QString::number(json.Int(QStringLiteral("PopUpTimer"), 0)));
  const int used = json.Int(QStringLiteral("JsonUsedHours"), kSetupDefaultUsedHours);
  // Bit h checks hour h: for example, used = 5 checks hours 0 and 2 only.
  for (int h = 0; h < 24; ++h) JasonTimer->item(h)->setCheckState(((used >> h) & 1) ? Qt::Checked : Qt::Unchecked);

  // The grid's headers, labels and the rows of [Program].
  SetCell(0, 0, TranslateText(QStringLiteral("Hour")));
  SetCell(0, 1, TranslateText(QStringLiteral("Kilo")));
  SetCell(0, 2, QStringLiteral("kWt"));
  // Counter columns 3 to 7 ("1Cnt1" to "1Cnt5") and 8 to 19 ("2Cnt1" to "2Cnt12") give the 5 + 12
  // = kCounters columns.
  for (int k = 1; k <= 5; ++k) SetCell(0, 2 + k, QStringLiteral("1Cnt") + QString::number(k));
  for (int k = 1; k <= 12; ++k) SetCell(0, kCounterColumn + k, QStringLiteral("2Cnt") + QString::number(k));
  SetCell(1, 0, QStringLiteral("Activ"));
  for (int h = 0; h < 24; ++h)
    SetCell(kFirstHourRow + h, 0, QString::number(h) + QStringLiteral("->") + QString::number(h + 1));
  const char* const labels[] = {"Unit", "FontSize", "Bold", "Total", "Hours"};
  // Labels rows 26 to 30; row 31 keeps whatever label text it had.
  for (int i = 0; i < 5; ++i) SetCell(kUnitRow + i, 0, QLatin1String(labels[i]));
  for (int column = 1; column < kColumns; ++column) TimeGrid->setColumnWidth(column, 52);
  // The Activ row is stored under KgHour0, and rows 26 to 31 under their own row numbers.
  SetRow(1, json.Text(SetupHourKey(0), QStringLiteral("0")));
  for (int n = 26; n <= 31; ++n) SetRow(n, json.Text(SetupHourKey(n), QStringLiteral("0")));
  // The third message is offered only when field 2 of the Activ row holds a positive number.
  msg31->setVisible(GetFieldInt(RowText(1), 2) > 0);

  // The web system's number, from the plant's own when none is set yet.
  QString system = ReadVarFil(kSetupProgram, QStringLiteral("system"), QString());
  if (system.isEmpty()) {
    // With SystemNumber "123_4" this takes "123". It is written back so later loads read "system"
    // directly.
    system = ReadVarFil(kSetupProgram, QStringLiteral("SystemNumber"), QString()).section(QLatin1Char('_'), 0, 0);
    WriteVarFil(kSetupProgram, QStringLiteral("system"), system);
  }
  SystemNummer1->setText(system);
  SystemKode->setText(ReadVarFil(kSetupProgram, QStringLiteral("systemcode"), QString()));
  const QString page = QLatin1String(kMakerWebDisplayAddress);
  // The link is the page address plus "?data=" plus the system number and code appended directly;
  // it stays empty if the address constant is empty.
  WebName->setText(page.isEmpty() ? QString() : page + QStringLiteral("?data=") + system + SystemKode->text());
  loading_ = wasLoading;
}

void TWebForm::LoadDay() {
  const bool wasLoading = loading_;
  loading_ = true;
  // Reads section Day<day_>. KgHour1 to KgHour24 fill rows 2 to 25, and a missing key leaves that
  // row's cells empty.
  const IniSectionValues day(kSetupJson, SetupDayKey(day_));
  for (int h = 1; h <= 24; ++h) SetRow(kFirstHourRow + h - 1, day.Text(SetupHourKey(h), QString()));
  // Rows of unchecked hours are hidden, not cleared, so their values are still saved.
  for (int h = 0; h < 24; ++h) TimeGrid->setRowHidden(kFirstHourRow + h, !HourUsed(h));
  ShowDayButtons();
  loading_ = wasLoading;
}

void TWebForm::ShowDayButtons() {
  Button1->setText(WebDayName(day_) + QStringLiteral(" ->"));
  Button2->setText(QStringLiteral("Kopier til: ") + WebDayName(SetupNextDay(day_)));
  // Copying is offered on every day except 1 (Sunday). The button is also re-enabled here after
  // Button2Click disabled it.
  Button2->setEnabled(day_ >= 2);
}

void TWebForm::BuildCounterPanels() {
  for (int h = 0; h < 24; ++h) TimeGrid->setRowHidden(kFirstHourRow + h, !HourUsed(h));
  Button14->setEnabled(true);
  const IniSectionValues counters(kSetupJson, QStringLiteral("Counters"));
  const bool constructor = IsConstructorCode(LogonName);
  for (int n = 1; n <= kCounters; ++n) {
    // The caption is field 4 of the counter's line in [Counters]; an empty field falls back to
    // "CNT n", e.g. "CNT 7".
    QString caption = GetFieldText(counters.Text(QString::number(n), QString()), 4);
    if (caption.isEmpty()) caption = QStringLiteral("CNT ") + QString::number(n);
    CounterButtons[n]->setText(caption);
    CounterButtons[n]->setToolTip(QString::number(n) + QLatin1Char(' ') + caption);
    // Only a logon accepted by IsConstructorCode may open the counter editor.
    CounterButtons[n]->setEnabled(constructor);
  }
}

void TWebForm::SaveSettings() {
  // Rebuilds the JsonUsedHours bitmask exactly as LoadSettings decodes it.
  int used = 0;
  for (int h = 0; h < 24; ++h)
    if (HourUsed(h)) used |= 1 << h;
  // Switches are written as "True"/"False". PopUpTimer is normalised through SetupCellNumber, so
  // "abc" is saved as "0".
  std::vector<std::pair<QString, QString>> program{
      {QStringLiteral("Meter1"), WebMeter->isChecked() ? QStringLiteral("True") : QStringLiteral("False")},
      {QStringLiteral("Meter3"), WebMeter3->isChecked() ? QStringLiteral("True") : QStringLiteral("False")},
      {QStringLiteral("ShowBrundoTotal"), ShowBrundoTotal->isChecked() ? QStringLiteral("True") : QStringLiteral("False")},
      {QStringLiteral("Heading"), WebHeading->isChecked() ? QStringLiteral("True") : QStringLiteral("False")},
      {QStringLiteral("HeadingSizeReduction"),
       HeadingSizeReduction->isChecked() ? QStringLiteral("True") : QStringLiteral("False")},
      {QStringLiteral("ProdInfo4HeadingSizeReduction"),
       ProdInfo4HeadingSizeReduction1->isChecked() ? QStringLiteral("True") : QStringLiteral("False")},
      {QStringLiteral("ProdInfo4ShowError"), ProdInfo4ShowError->isChecked() ? QStringLiteral("True") : QStringLiteral("False")},
      {QStringLiteral("PopUp"), popup->text()},
      {QStringLiteral("Msg1"), msg1->text()},
      {QStringLiteral("Msg2"), msg2->text()},
      {QStringLiteral("Msg3"), msg31->text()},
      {QStringLiteral("url"), Url->text()},
      {QStringLiteral("PopUpTimer"), QString::number(SetupCellNumber(PopUpTimer1->text()))},
      {QStringLiteral("JsonUsedHours"), QString::number(used)},
      {SetupHourKey(0), RowText(1)}};
  // Rows 26 to 31 are stored under KgHour26 to KgHour31 and, like the Activ row, are shared by all
  // days.
  for (int n = 26; n <= 31; ++n) program.emplace_back(SetupHourKey(n), RowText(n));
  std::vector<std::pair<QString, QString>> day;
  QString totals;
  // Total holds the used-hour totals of columns 1 to 19 as one ';'-terminated list, e.g.
  // "250;0;…".
  for (int column = 1; column < kColumns; ++column) totals += QString::number(ColumnTotal(column)) + QLatin1Char(';');
  for (int h = 1; h <= 24; ++h) day.emplace_back(SetupHourKey(h), RowText(kFirstHourRow + h - 1));
  day.emplace_back(QStringLiteral("Total"), totals);
  day.emplace_back(QStringLiteral("WeekDay"), WebDayName(day_));
  // [Program] and Day<day_> go into one write call.
  WriteIniSectionsKeys(kSetupJson, {{kSetupProgram, program}, {SetupDayKey(day_), day}});
  // The system number, its code and the link are updated only when a code is entered.
  if (!SystemKode->text().isEmpty()) {
    WriteVarFilKeys(kSetupProgram, {{QStringLiteral("system"), SystemNummer1->text()},
                               {QStringLiteral("systemcode"), SystemKode->text()}});
    const QString page = QLatin1String(kMakerWebDisplayAddress);
    WebName->setText(page.isEmpty() ? QString() : page + QStringLiteral("?data=") + SystemNummer1->text() + SystemKode->text());
  }
}

// --------------------------------------------------------------------------- buttons

void TWebForm::Button14Click() {
  // Saves before showing the popup notice. The field is then reset to "0" by setText, which does
  // not mark the form as changed, so the saved minutes stay as they were until the next save.
  SaveSettings();
  const int minutes = SetupCellNumber(PopUpTimer1->text());
  if (minutes > 0) {
    zov::MessageBoxRequest box;
    box.caption = TranslateText(QStringLiteral("Infomation"));
    box.text = TranslateText(QStringLiteral("Info message will be shown in")) + QStringLiteral(" :") +
               QString::number(minutes) + QLatin1Char(' ') + TranslateText(QStringLiteral("minutes"));
    box.icon = zov::BoxIcon::Information;
    zov::ShowBox(box);
    PopUpTimer1->setText(QStringLiteral("0"));
  }
  Button14->setEnabled(false);
  // NewStringValue=True is written on every save, whether or not the popup notice was shown.
  WriteIni(kSetupJson, kSetupProgram, QStringLiteral("NewStringValue"), QStringLiteral("True"));
}

void TWebForm::Button1Click() {
  // An enabled Save button means there are unsaved edits. Any answer other than Yes keeps the
  // current day shown.
  if (Button14->isEnabled()) {
    zov::MessageBoxRequest box;
    box.caption = TranslateText(QStringLiteral("User handling"));
    box.text = TranslateText(QStringLiteral("Warning")) + QStringLiteral("!\rSetup for ") + WebDayName(day_) +
               QStringLiteral(" NOT Saved\rpress <Yes> to continue to next day without saving");
    box.icon = zov::BoxIcon::Warning;
    box.buttons = zov::BoxButtons::YesNo;
    if (zov::ShowBox(box) != zov::IdYes) return;
  }
  // Day 7 wraps to 1.
  day_ = SetupNextDay(day_);
  LoadDay();
}

void TWebForm::Button2Click() {
  // Copies only KgHour1 to KgHour24 from the grid straight into the next day's section. That
  // section's Total and WeekDay are left alone, and the grid still shows the current day.
  std::vector<std::pair<QString, QString>> rows;
  for (int h = 1; h <= 24; ++h) rows.emplace_back(SetupHourKey(h), RowText(kFirstHourRow + h - 1));
  WriteIniKeys(kSetupJson, SetupDayKey(SetupNextDay(day_)), rows);
  Button2->setEnabled(false);
}

// --------------------------------------------------------------------------- grid events

bool TWebForm::TimeGridSelectCell(int row, int column) const {
  Q_UNUSED(row);
  // row is ignored: admins may select any cell, everyone else only the Kilo column.
  return AdminAccess || column == 1;
}

void TWebForm::TimeGridMouseDown(int row, int column) {
  // Column 0 holds labels, and the selection rule is checked again because cellPressed can arrive
  // without a viewport press.
  if (column < 1 || !TimeGridSelectCell(row, column)) return;
  // Only the unit row (26) and the font-size row (27) open the picker.
  if (row != kFontSizeRow && row != kUnitRow) return;
  TJsonFontSizeForm& picker = FontSizeForm();
  if (row == kFontSizeRow) {
    picker.Prepare(TJsonFontSizeForm::Mode::Size, Cell(row, column));
  } else {
    QString unit = Cell(row, column);
    bool known = false;
    // A cell whose text is not one of the translated known units, including an empty one, is
    // offered as the translated "Liter".
    for (const char* k : kSetupUnits) known = known || unit == TranslateText(QString::fromUtf8(k));
    picker.Prepare(TJsonFontSizeForm::Mode::Unit, known ? unit : TranslateText(QStringLiteral("Liter")));
  }
  if (picker.exec() != QDialog::Accepted) return;
  // SetCell emits cellChanged, which enables Save because loading_ is false here.
  SetCell(row, column, picker.Result());
}

// Also serves the switches, not only the grid.
void TWebForm::TimeGridClick() {
  HeadingSizeReduction->setVisible(WebHeading->isChecked());
  Button14->setEnabled(true);
}

void TWebForm::JasonTimerClickCheck() {
  for (int h = 0; h < 24; ++h) TimeGrid->setRowHidden(kFirstHourRow + h, !HourUsed(h));
  Button14->setEnabled(true);
}

// Writes the current cell's value into the same column of every used hour row, above as well as
// below it. Column 0 or no current cell does nothing.
void TWebForm::KopierClick() {
  const int column = TimeGrid->currentColumn();
  const int row = TimeGrid->currentRow();
  if (column < 1 || row < 0) return;
  const QString value = Cell(row, column);
  for (int h = 0; h < 24; ++h)
    if (HourUsed(h)) SetCell(kFirstHourRow + h, column, value);
  Button14->setEnabled(true);
}

// --------------------------------------------------------------------------- counters

TJsonCounterForm& TWebForm::CounterForm() {
  // Prefers a form of this class already registered by the application; otherwise creates one
  // child form on first use and reuses it.
  if (auto* form = qobject_cast<TJsonCounterForm*>(RegisteredFormOfClass(QStringLiteral("TJsonCounterForm"))))
    return *form;
  if (!ownCounterForm_) ownCounterForm_ = new TJsonCounterForm(this);
  return *ownCounterForm_;
}

TJsonFontSizeForm& TWebForm::FontSizeForm() {
  if (auto* form = qobject_cast<TJsonFontSizeForm*>(RegisteredFormOfClass(QStringLiteral("TJsonFontSizeForm"))))
    return *form;
  if (!ownFontSizeForm_) ownFontSizeForm_ = new TJsonFontSizeForm(this);
  return *ownFontSizeForm_;
}

void TWebForm::CounterButtonClick(int counter) {
  TJsonCounterForm& form = CounterForm();
  form.SetCounter(counter);
  if (form.exec() != QDialog::Accepted) return;
  // The button takes field 3 of the form's tooltip once the dialog is accepted.
  CounterButtons[counter]->setText(GetFieldText(form.toolTip(), 3));
}
