/*
 * Lists the re-dosing files in the production directory, shows a chosen one in a grid with the
 * newest line first, and hands that grid to the report maker for a PDF. A show from the program
 * runs FormShow, which loads the saved column widths, the mail flag and the headings, then refills
 * the file list. Clicking a file hides the list, reads the file, names the window after it and
 * fills the grid. "Create Pdf" turns on only when the grid has data rows, and it works out the
 * machine's name from the window title.
 */
#include "tunnel/redoserings_rapport.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <array>

#include "core/col_width_form.h"
#include "core/directories.h"
#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "core/report_calls.h"
#include "core/settings_rows.h"
#include "core/system_services.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/translation.h"
#include "platform/file_paths.h"
#include "tunnel/cbw_tables.h"
#include "washer/setup_tables.h"

// Set by the constructor; the destructor clears it only while it still points at that window.
TRedoseringsRapport* RedoseringsRapport = nullptr;

namespace {

constexpr int kRedosingReportColumns = 8;
// The grid's headings: the first eight fields of a re-dosing file line.
constexpr std::array<const char*, kRedosingReportColumns> kRedosingReportHeadings = {
    "Date", "Time", "Product", "Recipe", "Sum dosing", "Status", "Username", "Comment"};
// Column widths used when the grid is built, and the defaults when FormShow finds no saved width.
constexpr std::array<int, kRedosingReportColumns> kRedosingReportDesignWidths = {120, 84, 119, 86, 35, 48, 64, 64};
// A machine's own re-dosing file (year, "_", three-digit code), then the short names.
constexpr std::array<const char*, 2> kRedosingFilePatterns = {"????_???Redosing.txt", "????_?Redosing.txt"};

// VarFil section and key of the mail flag; the PDF-viewing flag "RedosingShow" is in the same
// section.
const QString kRedosingMailSection = QStringLiteral("ZovMail");
const QString kRedosingMailKey = QStringLiteral("RedoisingMailReport");

// With autoDefault off, a button that has focus does not become the dialog's default button for
// Enter.
QPushButton* RedosingReportButton(QWidget* parent, const char* name, const char* caption) {
  auto* button = new QPushButton(QLatin1String(caption), parent);
  button->setObjectName(QLatin1String(name));
  button->setAutoDefault(false);
  return button;
}

}  // namespace

TRedoseringsRapport::TRedoseringsRapport(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("RedoseringsRapport"));
  setWindowTitle(QStringLiteral("Redosing report"));
  setWindowFlags(windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint);
  resize(680, 497);

  ListBox = new QListWidget(this);
  ListBox->setObjectName(QStringLiteral("ListBox"));
  ListBox->setFixedWidth(185);
  ListBox->setUniformItemSizes(true);

  // Row 0 holds the headings; it becomes a fixed row only after ShowReportLines has added data
  // rows.
  Grid = new TMultiGrid(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->SetColCount(kRedosingReportColumns);
  Grid->SetRowCount(1);
  Grid->SetFixedCols(0);
  Grid->SetFixedRows(0);
  Grid->SetDefaultRowHeight(16);
  Grid->SetOptions(Grid->Options() | goColSizing | goEditing);
  for (int c = 0; c < kRedosingReportColumns; ++c)
    Grid->SetColWidths(c, kRedosingReportDesignWidths[static_cast<std::size_t>(c)]);

  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Button2 = RedosingReportButton(Panel1, "Button2", "Show all reports");
  BitBtn1 = RedosingReportButton(Panel1, "BitBtn1", "Create Pdf");
  // Stays off until a report with at least one data row has been loaded.
  BitBtn1->setEnabled(false);
  RedoisingMailReport = new QCheckBox(QStringLiteral("Send PDF report by mail"), Panel1);
  RedoisingMailReport->setObjectName(QStringLiteral("RedoisingMailReport"));
  Button1 = RedosingReportButton(Panel1, "Button1", "Mail-setup");
  auto* buttons = new QHBoxLayout(Panel1);
  buttons->addWidget(Button2);
  buttons->addWidget(BitBtn1);
  buttons->addWidget(RedoisingMailReport);
  buttons->addWidget(Button1);
  buttons->addStretch(1);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  QAction* colums = PopupMenu1->addAction(QStringLiteral("Colums"));
  colums->setObjectName(QStringLiteral("Colums1"));
  Grid->setContextMenuPolicy(Qt::CustomContextMenu);
  // A right-click on the grid opens the "Colums" menu at the cursor.
  connect(Grid, &QWidget::customContextMenuRequested, this, [this] { PopupMenu1->popup(QCursor::pos()); });
  connect(colums, &QAction::triggered, this, &TRedoseringsRapport::Colums1Click);

  auto* content = new QHBoxLayout;
  content->addWidget(ListBox);
  content->addWidget(Grid, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(content, 1);
  layout->addWidget(Panel1);

  connect(ListBox, &QListWidget::itemClicked, this, [this] { ListBoxClick(); });
  connect(Button2, &QPushButton::clicked, this, &TRedoseringsRapport::Button2Click);
  connect(BitBtn1, &QPushButton::clicked, this, &TRedoseringsRapport::BitBtn1Click);
  // A click only: setting the box from the settings writes nothing back.
  connect(RedoisingMailReport, &QCheckBox::clicked, this, &TRedoseringsRapport::RedoisingMailReportClick);
  connect(Button1, &QPushButton::clicked, this, &TRedoseringsRapport::Button1Click);
  RedoseringsRapport = this;
}

TRedoseringsRapport::~TRedoseringsRapport() {
  if (RedoseringsRapport == this) RedoseringsRapport = nullptr;
}

void TRedoseringsRapport::showEvent(QShowEvent* event) {
  // Read before the base call; spontaneous show events come from the window system, and only a
  // show made by the program reloads widths, flag, headings and list.
  const bool appearing = !event->spontaneous();
  TBasisForm::showEvent(event);
  if (appearing) FormShow();
}

void TRedoseringsRapport::FormShow() {
  // A width never saved is the column's design width, wide enough for a date or a status
  // text; the grid's plain default width would cut them.
  for (int c = 0; c < kRedosingReportColumns; ++c)
    Grid->SetColWidths(c, ReadIniInt(kLayoutIniFile, objectName(), QStringLiteral("Col") + QString::number(c),
                                     kRedosingReportDesignWidths[static_cast<std::size_t>(c)]));
  RedoisingMailReport->setChecked(ReadVarFilBool(kRedosingMailSection, kRedosingMailKey, false));
  for (int c = 0; c < kRedosingReportColumns; ++c)
    Grid->SetCells(c, 0, TranslateText(QLatin1String(kRedosingReportHeadings[static_cast<std::size_t>(c)])));
  CheckBox1Click();
}

void TRedoseringsRapport::CheckBox1Click() {
  ListBox->clear();
  // The directory gives its names in no particular order here: each pattern's names are
  // listed in name order.
  const QDir folder(zov::ResolvePath(ProdDir));
  // Files with the three-digit code are listed before the short names, each group sorted by name;
  // "?" matches exactly one character, so no file fits both patterns.
  for (const char* pattern : kRedosingFilePatterns)
    for (const QString& name : folder.entryList({QLatin1String(pattern)}, QDir::Files, QDir::Name)) {
      auto* item = new QListWidgetItem(name, ListBox);
      item->setSizeHint(QSize(item->sizeHint().width(), 20));
    }
}

void TRedoseringsRapport::ListBoxClick() {
  const QListWidgetItem* entry = ListBox->currentItem();
  if (!entry) return;
  const QString path = ProdDir + entry->text();
  // The list is hidden so the grid gets the window; "Show all reports" brings it back.
  ListBox->hide();
  if (zov::FileExists(path)) {
    const QStringList lines = ReadTextFileLines(path);
    // The title becomes the file name without its extension, e.g. "YYYY_101Redosing"; BitBtn1Click
    // reads the machine code back from it.
    setWindowTitle(QFileInfo(entry->text()).completeBaseName());
    ShowReportLines(lines);
  }
  // Checks the grid as it now stands; when the file is missing, the grid keeps what it held
  // before.
  BitBtn1->setEnabled(Grid->RowCount() > 1);
}

void TRedoseringsRapport::ShowReportLines(const QStringList& lines) {
  // Keeps only the heading row before new lines are added.
  Grid->SetRowCount(1);
  // Newest first; the first line is the file's header.
  for (int i = static_cast<int>(lines.size()) - 1; i >= 1; --i) {
    const int row = Grid->RowCount();
    Grid->SetRowCount(row + 1);
    QString rest = lines[i];
    for (int c = 0; c < kRedosingReportColumns; ++c) {
      QString field;
      // Each column takes the next field from the rest of the line; fields after the eighth are
      // not shown.
      TakeField(rest, field);
      Grid->SetCells(c, row, field);
    }
  }
  // The heading row is fixed only when there is data below it.
  if (Grid->RowCount() > 1) Grid->SetFixedRows(1);
  show();
}

int TRedoseringsRapport::MachineCodeOfCaption(const QString& caption) {
  int code = 1;
  // Characters 5 to 7 of the title: "YYYY_101Redosing" gives 101. A title whose three characters
  // don't convert gives 1.
  return TextToInt(caption.mid(5, 3), &code) ? code : 1;
}

QString TRedoseringsRapport::MachineNameOfCode(int code) {
  // Codes up to 100 are washers; above that the tunnel is code minus 100, so 101 is tunnel 1, with
  // "Tunnel :1" when no name is stored.
  if (code <= 100)
    return ReadVarFil(WasherSection(code), QStringLiteral("Name"), QStringLiteral("Washer") + QString::number(code));
  const int tunnel = code - 100;
  return ReadVarFil(TunnelSection(tunnel), QStringLiteral("Name"), QStringLiteral("Tunnel :") + QString::number(tunnel));
}

void TRedoseringsRapport::BitBtn1Click() {
  // Turned off so the same report is not made twice; choosing a file again turns it back on.
  BitBtn1->setEnabled(false);
  const QString reportName = windowTitle();
  GridReportOptions options;
  // The PDF is opened only when the VarFil flag is set and the shell has an open command for PDF.
  options.showPdf = ReadVarFilBool(kRedosingMailSection, QStringLiteral("RedosingShow"), false) &&
                    HasShellOpenCommand(QStringLiteral("PDF"));
  options.title = TranslateText(QStringLiteral("Redosing report")) + QStringLiteral(" :") +
                  MachineNameOfCode(MachineCodeOfCaption(reportName));
  options.sortOnMachine = true;
  options.addPdf = true;
  options.addTextFile = false;
  options.showLogo = true;
  options.a3 = false;
  options.landscape = true;
  options.mailSlot = 0;
  options.columnPositions = {80, 130, 180, 350, 440, 550, 650};
  options.reportType = 8;
  options.rowLineInterval = 1;
  QList<QStringList> rows;
  // Row 0 is included, so the headings go into the report as its first row, with each cell's
  // colour value from Objects.
  for (int row = 0; row < Grid->RowCount(); ++row) {
    QStringList cells;
    QList<int> colours;
    for (int c = 0; c < Grid->ColCount(); ++c) {
      cells << Grid->Cells(c, row);
      colours << Grid->Objects(c, row);
    }
    rows << cells;
    options.cellColours << colours;
  }
  // The widths as the user has currently sized the columns.
  for (int c = 0; c < Grid->ColCount(); ++c) options.columnWidths << Grid->ColWidths(c);
  // The report maker mails the report itself, to the re-dosing report's recipients when
  // "Send PDF report by mail" is set; nothing else is queued for it.
  if (ReportCalls().MakeGridReport) ReportCalls().MakeGridReport(rows, reportName, options);
}

void TRedoseringsRapport::Button1Click() {
  // The call is skipped when no mail-setup handler is registered.
  if (ReportCalls().ShowMailSetup) ReportCalls().ShowMailSetup(QStringLiteral("Redosing"));
}

void TRedoseringsRapport::Button2Click() { ListBox->show(); }

void TRedoseringsRapport::RedoisingMailReportClick() {
  WriteVarFil(kRedosingMailSection, kRedosingMailKey, BoolToText(RedoisingMailReport->isChecked()));
}

void TRedoseringsRapport::Colums1Click() {
  // Nothing is saved when there is no column-width dialog or the edit is not confirmed.
  if (!ColWidthForm || !ColWidthForm->EditColumnWidths(Grid, 0)) return;
  // Saved under the same "Col"-prefixed keys that FormShow reads back.
  if (AskSaveColumnWidths()) SaveGridColumnWidths(kLayoutIniFile, objectName(), QStringLiteral("Col"), *Grid);
}
