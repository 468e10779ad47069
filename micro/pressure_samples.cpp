/*
 * Keeps the day's water-pressure samples in memory and saves them to one "A3_" text file per day
 * in LoggDir. Shows them, or any saved day, in a grid window that can send them as a PDF grid
 * report. Each sample is one "time;pressure;label;state" line, taken from the text of `panel_`
 * when a step reports a positive state. ClosePressureDay writes the list under the counter date
 * and clears it only if the write succeeds. The viewer is created once by VisTrykkVerdier and
 * deleted with the owner.
 */
#include "micro/pressure_samples.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/report_calls.h"
#include "core/rights.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/translation.h"
#include "micro/flash_image.h"
#include "platform/clock.h"

namespace {

// Duplicate checking starts only once this many samples are held, so the first six are recorded
// even when they repeat.
constexpr int kFirstAlwaysKept = 6;

bool PressureSensorOn() { return MicroValue("AnalogPressure1") != 0; }

// The number a "Bars" cell starts with ("9.5 Bar" gives 9.5); 0 when there is none.
double LeadingNumber(const QString& text) {
  // Optional minus, digits and an optional decimal part with point or comma; "9,5 Bar" gives "9.5"
  // and so 9.5, while "Bar 9" does not match and gives 0.
  static const QRegularExpression number(QStringLiteral("^\\s*(-?[0-9]+(?:[.,][0-9]+)?)"));
  const auto match = number.match(text);
  if (!match.hasMatch()) return 0.0;
  QString digits = match.captured(1);
  digits.replace(QLatin1Char(','), QLatin1Char('.'));
  return digits.toDouble();
}

QString DatePanelText(const QString& date) { return TranslateText(QStringLiteral("Date")) + QStringLiteral(" :") + date; }

}  // namespace

// The viewer's year listing and ListBoxClick rebuild this same name, so the two must stay in step
// with DateText's format.
QString PressureDayFile(const QDate& date) {
  return LoggDir + QStringLiteral("A3_") + MakeSafeFileName(DateText(date)) + QStringLiteral(".txt");
}

TMicroPressure::TMicroPressure(std::function<void()> refreshCaption) : refreshCaption_(std::move(refreshCaption)) {}

TMicroPressure::~TMicroPressure() { delete viewer_; }

void TMicroPressure::RecordPressureSample(int state, const QString& label) {
  // A state of 0 or below, a sensor switched off or no panel records nothing; the pressure is the
  // panel's text as shown, unit included.
  if (state <= 0 || !PressureSensorOn() || panel_ == nullptr) return;
  const QString pressure = panel_->text();
  // A sample equal to the last one in pressure, label and state is dropped, so a steady pressure
  // adds a line only when something changes.
  if (samples_.size() >= kFirstAlwaysKept) {
    const QStringList last = samples_.last().split(QLatin1Char(';'));
    if (last.size() >= 4 && last[1] == pressure && last[2] == label && last[3] == QString::number(state)) return;
  }
  samples_ << TimeText(zov::Now().time()) + QLatin1Char(';') + pressure + QLatin1Char(';') + label + QLatin1Char(';') +
                  QString::number(state);
}

bool TMicroPressure::SavePressureDay(const QDate& date) {
  // With zero or one sample nothing is written and the list is kept, so a near-empty day joins the
  // next save.
  if (samples_.size() <= 1) return false;
  const QString file = PressureDayFile(date);
  if (!WriteTextFile(file, samples_.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))) {
    // The day stays in the list: the next save writes it whole.
    AppendRuntimeErrorLine(QStringLiteral("MicroPressure"), QStringLiteral("Cannot write ") + file);
    return false;
  }
  // Cleared only after a successful write; a failed write keeps every sample.
  samples_.clear();
  return true;
}

// Lines are appended to the samples already held, not put in their place; blank lines are skipped.
void TMicroPressure::LoadPressureDay(const QDate& date) {
  // Read back as the save wrote it: a label outside ASCII is not taken as Latin-1.
  for (const QString& line : ReadTextFileLines(PressureDayFile(date))) {
    const QString text = line.trimmed();
    if (!text.isEmpty()) samples_ << text;
  }
}

void TMicroPressure::ClosePressureDay() {
  // An unset or unparsable ZovMicro/CntDate makes the samples be saved under yesterday's date.
  const QDate yesterday = zov::Now().date().addDays(-1);
  const QString stored = ReadVarFil(QStringLiteral("ZovMicro"), QStringLiteral("CntDate"), QString());
  const QDateTime invalid;
  const QDateTime parsed = ParseDateTimeText(stored, invalid);
  SavePressureDay(parsed.isValid() ? parsed.date() : yesterday);
  if (refreshCaption_) refreshCaption_();
}

void TMicroPressure::VisVannTrykk() {
  // Needs the sensor switched on and admin access.
  if (!PressureSensorOn() || !AdminAccess) return;
  if (viewer_ == nullptr) viewer_ = new TForm1();
  viewer_->VisTrykkVerdier(samples_);
}

TForm1::TForm1(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("Form1"));
  Grid = new QTableWidget(0, 5, this);
  Grid->setObjectName(QStringLiteral("StringGrid1"));
  Grid->verticalHeader()->hide();
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DatePanel = new QLabel(this);
  DatePanel->setObjectName(QStringLiteral("Panel1"));
  CheckBox1 = new QCheckBox(QStringLiteral("Old files"), this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  YearEdit = new QSpinBox(this);
  YearEdit->setObjectName(QStringLiteral("SpinEdit1"));
  YearEdit->setRange(2000, 2999);
  YearEdit->hide();
  ListBox = new QListWidget(this);
  ListBox->setObjectName(QStringLiteral("ListBox1"));
  ListBox->hide();
  BitBtn52 = new QPushButton(QStringLiteral("Send Pdf"), this);
  BitBtn52->setObjectName(QStringLiteral("BitBtn52"));
  Button1 = new QPushButton(QStringLiteral("Mail-setup"), this);
  Button1->setObjectName(QStringLiteral("Button1"));

  auto* top = new QHBoxLayout;
  top->addWidget(DatePanel, 1);
  top->addWidget(CheckBox1);
  top->addWidget(YearEdit);
  top->addWidget(BitBtn52);
  top->addWidget(Button1);
  auto* body = new QHBoxLayout;
  body->addWidget(Grid, 1);
  body->addWidget(ListBox, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(body, 1);

  connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
  connect(YearEdit, &QSpinBox::valueChanged, this, [this] { CheckBox1Click(); });
  connect(ListBox, &QListWidget::itemClicked, this, [this] { ListBoxClick(); });
  connect(BitBtn52, &QPushButton::clicked, this, [this] { BitBtn52Click(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

// Each line becomes a row numbered from 1; missing fields leave empty cells, and extra fields
// after the fourth are dropped.
void TForm1::VisTrykkVerdier(const QStringList& lines) {
  Grid->setRowCount(0);
  double greatest = 0.0;
  bool any = false;
  for (int i = 0; i < lines.size(); ++i) {
    const QStringList fields = lines[i].split(QLatin1Char(';'));
    const int row = Grid->rowCount();
    Grid->insertRow(row);
    Grid->setItem(row, 0, new QTableWidgetItem(QString::number(i + 1)));
    for (int c = 0; c < 4; ++c)
      Grid->setItem(row, c + 1, new QTableWidgetItem(c < fields.size() ? fields[c] : QString()));
    const QString bars = fields.size() > 1 ? fields[1] : QString();
    const double value = LeadingNumber(bars);
    // The first row always sets the title, and a later row replaces it only when strictly greater:
    // bars 9.5, 10, 10 give "Max bars :10 ..., see row :2".
    if (!any || value > greatest) {
      greatest = value;
      any = true;
      setWindowTitle(QStringLiteral("Max bars :") + bars + QStringLiteral(", see row :") + QString::number(i + 1));
    }
  }
  show();
  // The newest sample, the last row, is selected.
  if (Grid->rowCount() > 0) Grid->selectRow(Grid->rowCount() - 1);
}

void TForm1::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  FormShow();
}

void TForm1::closeEvent(QCloseEvent* event) {
  FormClose();
  TBasisForm::closeEvent(event);
}

void TForm1::FormShow() {
  Grid->setHorizontalHeaderLabels({QStringLiteral("Pos"), QStringLiteral("Time"), QStringLiteral("Bars"),
                                   QStringLiteral("Unit"), QStringLiteral("Step")});
  setGeometry(75, 1, width(), 600);
  // Blocked so that setting the year does not fire valueChanged and list files through
  // CheckBox1Click.
  const QSignalBlocker quiet(YearEdit);
  YearEdit->setValue(zov::Now().date().year());
  DatePanel->setText(DatePanelText(DateText(zov::Now().date())));
}

// Also runs when the year changes, relisting that year's files while "Old files" is checked;
// unchecked, it only re-enables "Send Pdf".
void TForm1::CheckBox1Click() {
  if (CheckBox1->isChecked()) {
    setWindowTitle(TranslateText(QStringLiteral("Select a date from the list")));
    DatePanel->clear();
    YearEdit->show();
    ListBox->clear();
    const QString year = QString::number(YearEdit->value());
    // Files named "A3_" plus two 2-character groups and the year, sorted by name; mid(3, 5) keeps
    // the part after "A3_", so "A3_ab.cd.<year>.txt" lists as "ab.cd".
    const QStringList names = QDir(LoggDir).entryList({QStringLiteral("A3_??.??.") + year + QStringLiteral(".txt")},
                                                      QDir::Files, QDir::Name);
    for (const QString& name : names) ListBox->addItem(name.mid(3, 5));
    ListBox->show();
  }
  BitBtn52->setEnabled(true);
}

void TForm1::ListBoxClick() {
  const QListWidgetItem* item = ListBox->currentItem();
  if (item == nullptr) return;
  const QString year = QString::number(YearEdit->value());
  // Rebuilds the name from the list text and the spin's year, the reverse of the listing.
  const QString file = LoggDir + QStringLiteral("A3_") + item->text() + QLatin1Char('.') + year + QStringLiteral(".txt");
  CheckBox1->setChecked(false);
  YearEdit->hide();
  // For a missing file the checkbox is cleared and the year hidden, but the list stays shown and
  // the grid unchanged.
  if (!QFileInfo::exists(file)) return;
  const QStringList lines = ReadTextFileLines(file);
  DatePanel->setText(DatePanelText(item->text()));
  ListBox->hide();
  VisTrykkVerdier(lines);
}

void TForm1::FormClose() {
  DatePanel->clear();
  ListBox->hide();
  CheckBox1->setChecked(false);
  YearEdit->hide();
}

void TForm1::BitBtn52Click() {
  // Disabled until the next CheckBox1Click, so one shown day is sent once.
  BitBtn52->setEnabled(false);
  QList<QStringList> rows;
  QStringList heading;
  // The first report row is the grid's header text, then each row's cells, with empty text for
  // missing items.
  for (int c = 0; c < Grid->columnCount(); ++c) {
    const QTableWidgetItem* h = Grid->horizontalHeaderItem(c);
    heading << (h != nullptr ? h->text() : QString());
  }
  rows << heading;
  for (int r = 0; r < Grid->rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < Grid->columnCount(); ++c) {
      const QTableWidgetItem* cell = Grid->item(r, c);
      cells << (cell != nullptr ? cell->text() : QString());
    }
    rows << cells;
  }
  GridReportOptions options;
  // Portrait A4 with the logo, type 7 with a line after every row, the PDF for the mail
  // queue, no text copy, no mail slot.
  options.landscape = false;
  options.a3 = false;
  options.addTextFile = false;
  options.addPdf = true;
  options.sortOnMachine = false;
  // ZovMail/A3PressureShow decides whether the PDF is shown.
  options.showPdf = ReadVarFilBool(QStringLiteral("ZovMail"), QStringLiteral("A3PressureShow"), false);
  options.title = TranslateText(QStringLiteral("System pressure")) + QStringLiteral(". ") + DatePanel->text();
  options.showLogo = true;
  options.mailSlot = 0;
  options.columnPositions = {60, 140, 350, 400, 450, 600, 0};
  options.reportType = 7;
  options.rowLineInterval = 1;
  // Nothing is made when no grid report function is registered.
  if (ReportCalls().MakeGridReport) ReportCalls().MakeGridReport(rows, QStringLiteral("WaterPressure"), options);
}

void TForm1::Button1Click() {
  // The mail setup is opened for the "A3Pressure" key, the same prefix as the report's show
  // setting.
  if (ReportCalls().ShowMailSetup) ReportCalls().ShowMailSetup(QStringLiteral("A3Pressure"));
}
