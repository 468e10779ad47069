/*
 * A modal window that edits the names of one card's inputs, outputs and, for cards above 16,
 * analogs. The values are kept in the VarFil section "MCU<card>". EditIONames loads every grid
 * from that section and runs the dialog. LagreClick writes all the entries back in one call and
 * marks the run as saved. A popup menu per grid offers column widths, block copy and paste,
 * generated washer texts and a PDF list. MCUIONavnForm points to the live instance.
 */
#include "mcu/io_name_form.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>

#include "core/ask_form.h"
#include "core/col_width_form.h"
#include "core/grid_draw.h"
#include "core/ini_access.h"
#include "core/report_calls.h"
#include "core/rights.h"
#include "core/system_services.h"
#include "core/translation.h"
#include "mcu/reload_flags.h"
#include "platform/message_box.h"

// Set by the constructor, and cleared by the destructor only while it still points to that form.
TMCUIONavnForm* MCUIONavnForm = nullptr;

namespace {

const QString kIoNameProgram = QStringLiteral("program");
constexpr int kIoNameDefaultWidth = 100;
// An MCU card's input grid gains 7 counter rows when the extra label is on.
constexpr int kAnalogRows = 8;
constexpr int kCounterRows = 7;

// The first key is the Labels column and the rest follow the columns in order. A value's key is
// key + row number, for example "InComments3".
const QStringList kInputKeys = {QStringLiteral("Input"), QStringLiteral("InComments"), QStringLiteral("InIONumber"),
                                QStringLiteral("InTermNumber")};
const QStringList kOutputKeys = {QStringLiteral("Output"), QStringLiteral("OutComments"),
                                 QStringLiteral("OutIONumber"), QStringLiteral("OutTermNumber"),
                                 QStringLiteral("MaxTime")};
const QStringList kAnalogKeys = {QStringLiteral("Analog"), QStringLiteral("AComments"), QStringLiteral("AIONumber"),
                                 QStringLiteral("ATermNumber")};

TStringGridDraw* MakeIoNameGrid(QWidget* parent, const char* name) {
  auto* grid = new TStringGridDraw(parent);
  grid->setObjectName(QString::fromLatin1(name));
  grid->SetFixedRows(1);
  grid->SetFixedCols(1);
  grid->SetOptions(kDefaultGridOptions | goEditing | goColSizing);
  grid->SetDefaultRowHeight(20);
  return grid;
}

QString IoNameSection(int card) { return QStringLiteral("MCU") + QString::number(card); }

// Rows of a clipboard text: CR LF, CR or LF end a row; the break after the last row
// adds none.
QStringList ClipboardRows(const QString& text) {
  // The regex is built once. CR LF is tried first, so that pair counts as one break.
  static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
  QStringList rows = text.split(breaks);
  // "a\r\nb\r\n" splits to a, b and an empty row, which is dropped. An empty text stays as one
  // empty row.
  if (rows.size() > 1 && rows.last().isEmpty()) rows.removeLast();
  return rows;
}

}  // namespace

TMCUIONavnForm::TMCUIONavnForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("MCUIONavnForm"));
  MCUIONavnForm = this;
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  resize(1000, 640);

  LabelPanel = new QLabel(this);
  LabelPanel->setObjectName(QStringLiteral("Panel1"));
  LabelPanel->setFrameShape(QFrame::Panel);
  LabelPanel->setFrameShadow(QFrame::Raised);
  LabelPanel->setAlignment(Qt::AlignCenter);
  LabelPanel->installEventFilter(this);

  InnGrid = MakeIoNameGrid(this, "InnGrid");
  UtGrid = MakeIoNameGrid(this, "UtGrid");
  AGrid = MakeIoNameGrid(this, "AGrid");
  for (TStringGridDraw* grid : {InnGrid, UtGrid, AGrid}) {
    // A click makes this grid the target of the menu and enables Save.
    grid->OnMouseDown = [this, grid](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { GridClick(grid); };
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is set up for this grid before it is shown.
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& at) {
      PopupMenu1Popup(grid);
      PopupMenu1->popup(grid->mapToGlobal(at));
    });
  }

  FixedOutputLabel = new QLabel(QStringLiteral("Fixed Output"), this);
  FixedOutput = new QSpinBox(this);
  FixedOutput->setObjectName(QStringLiteral("FixedOutput"));
  FixedOutput->setRange(0, 24);
  Mark2 = new QCheckBox(QStringLiteral("MCU1 Mark2"), this);
  Mark2->setObjectName(QStringLiteral("Mark2"));
  RestrictionLabel = new QLabel(QStringLiteral("OutPutRestriction"), this);
  OutPutRestriction = new QLineEdit(this);
  OutPutRestriction->setObjectName(QStringLiteral("OutPutRestriction"));
  // 1048576 is 2^20, so output n is taken as bit n-1.
  OutPutRestriction->setToolTip(QStringLiteral("Output 21=1048576"));
  FromMachineLabel = new QLabel(QStringLiteral("From machine"), this);
  FromMachine = new QSpinBox(this);
  FromMachine->setObjectName(QStringLiteral("FromMachine"));
  FromMachine->setRange(1, 999);
  FromMachine->setValue(1);
  WashersLabel = new QLabel(QStringLiteral("Number of washers"), this);
  NumberOfWashers = new QSpinBox(this);
  NumberOfWashers->setObjectName(QStringLiteral("NumberOfWashers"));
  NumberOfWashers->setRange(1, 999);
  NumberOfWashers->setValue(4);
  CopyCountLabel = new QLabel(QStringLiteral("Copy  and Paste number of cells"), this);
  CopyCount = new QSpinBox(this);
  CopyCount->setObjectName(QStringLiteral("CopyCount"));
  CopyCount->setRange(1, 32);
  CopyCount->setValue(5);
  Lagre = new QPushButton(QStringLiteral("Save"), this);
  Lagre->setObjectName(QStringLiteral("Lagre"));
  Lukk = new QPushButton(QStringLiteral("Close"), this);
  Lukk->setObjectName(QStringLiteral("Lukk"));

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  Colums = PopupMenu1->addAction(QStringLiteral("Colums"));
  ExtraMcuLabel = PopupMenu1->addAction(QStringLiteral("Extra MCU label"));
  ExtraMcuLabel->setCheckable(true);
  // Their text is set at each popup from CopyCount.
  CopyCells = PopupMenu1->addAction(QString());
  PasteCells = PopupMenu1->addAction(QString());
  InsertMachineText = PopupMenu1->addAction(QStringLiteral("Insert Machine Text"));
  PdfIoListe = PopupMenu1->addAction(QStringLiteral("PDF IO Liste"));
  // Read when the window is created, written when toggled.
  ExtraMcuLabel->setChecked(ReadVarFilBool(kIoNameProgram, QStringLiteral("MCULabels"), false));

  connect(Lagre, &QPushButton::clicked, this, [this] { LagreClick(); });
  connect(Lukk, &QPushButton::clicked, this, [this] { close(); });
  connect(Colums, &QAction::triggered, this, [this] { ColumsClick(); });
  connect(ExtraMcuLabel, &QAction::triggered, this, [this] { ExtraMcuLabelClick(); });
  connect(CopyCells, &QAction::triggered, this, [this] { CopyClick(); });
  connect(PasteCells, &QAction::triggered, this, [this] { PasteClick(); });
  connect(InsertMachineText, &QAction::triggered, this, [this] { InsertMachineTextClick(); });
  connect(PdfIoListe, &QAction::triggered, this, [this] { PdfIoListeClick(); });
  // These changes enable Save through Modified, except while EditIONames fills them.
  connect(FixedOutput, &QSpinBox::valueChanged, this, [this] { Modified(); });
  connect(Mark2, &QCheckBox::toggled, this, [this] { Modified(); });
  connect(OutPutRestriction, &QLineEdit::textChanged, this, [this] { Modified(); });
  activeGrid_ = InnGrid;
  LayoutGrids();
}

TMCUIONavnForm::~TMCUIONavnForm() {
  if (MCUIONavnForm == this) MCUIONavnForm = nullptr;
}

void TMCUIONavnForm::Modified() {
  // loading_ keeps EditIONames' own fills from enabling Save.
  if (!loading_) Lagre->setEnabled(true);
}

void TMCUIONavnForm::LoadGrid(TStringGridDraw& grid, const QString& title, const QStringList& keys, int rows) {
  // Reads the section of card_, so card_ must be set before this is called.
  const IniSectionValues values = IniSectionValues::VarFil(IoNameSection(card_));
  // One extra row holds the headings and one extra column holds the titles. Every width starts at
  // 100 and the layout file may override it.
  grid.SetRowCount(rows + 1);
  grid.SetColCount(static_cast<int>(keys.size()) + 1);
  for (int c = 0; c < grid.ColCount(); ++c) grid.SetColWidths(c, kIoNameDefaultWidth);
  LoadGridColumnWidths(QString::fromLatin1(kLayoutIniFile), grid.objectName(), QStringLiteral("Col"), grid);
  for (int i = 1; i <= rows; ++i) {
    QString rowTitle = QString::number(i) + QLatin1Char(':') + title;
    // On an MCU card, input rows above 16 are the counters: row 17 becomes "Cnt-1".
    if (&grid == InnGrid && card_ <= 16 && i > 16) rowTitle = QStringLiteral("Cnt-") + QString::number(i - 16);
    grid.SetCells(0, i, rowTitle);
    const QString number = QString::number(i);
    grid.SetCells(1, i, values.Text(keys[0] + number, number));
    for (int c = 2; c <= keys.size(); ++c) {
      // A hidden column (width 0 or less) is not loaded. SaveGrid skips it as well, so its stored
      // values stay untouched.
      if (grid.ColWidths(c) <= 0) continue;
      // MaxTime defaults to 0; every other value defaults to the row number.
      const QString defaultValue = keys[c - 1] == QLatin1String("MaxTime") ? QStringLiteral("0") : number;
      grid.SetCells(c, i, values.Text(keys[c - 1] + number, defaultValue));
    }
  }
}

// Modal. Returns true when Save was used at least once during this run; saved_ is cleared here and
// set only by LagreClick.
bool TMCUIONavnForm::EditIONames(int card, int inputs, int outputs) {
  loading_ = true;
  card_ = card;
  saved_ = false;
  const QString section = IoNameSection(card);
  const IniSectionValues values = IniSectionValues::VarFil(section);
  setWindowTitle(QStringLiteral("[") + objectName() + QStringLiteral("]  Ch:") + QString::number(card));
  const bool extraLabel = ExtraMcuLabel->isChecked();
  // Card 3 with 16 inputs and the extra label on gets 23 input rows; rows 17..23 are Cnt-1..Cnt-7.
  const int inputRows = inputs + (card <= 16 && extraLabel ? kCounterRows : 0);
  LabelPanel->setVisible(extraLabel);
  if (extraLabel) LabelPanel->setText(values.Text(QStringLiteral("MCULabel"), QString()));

  // Cards above 16 have no MaxTime column, so only the first four keys are used.
  const QStringList outputKeys = card <= 16 ? kOutputKeys : kOutputKeys.mid(0, 4);
  LoadGrid(*InnGrid, TranslateText(QStringLiteral("Input")), kInputKeys, inputRows);
  LoadGrid(*UtGrid, TranslateText(QStringLiteral("Output")), outputKeys, outputs);
  const QStringList headings = {QStringLiteral("Labels"), QStringLiteral("I/O Comments"), QStringLiteral("I/O"),
                                QStringLiteral("Term"), QStringLiteral("MaxTim")};
  InnGrid->SetCells(0, 0, QStringLiteral("Inputs"));
  UtGrid->SetCells(0, 0, QStringLiteral("OutPuts"));
  for (int c = 1; c < InnGrid->ColCount(); ++c) InnGrid->SetCells(c, 0, headings[c - 1]);
  for (int c = 1; c < UtGrid->ColCount(); ++c) UtGrid->SetCells(c, 0, headings[c - 1]);

  const bool bigCard = card > 16;
  AGrid->setVisible(bigCard);
  if (bigCard) {
    LoadGrid(*AGrid, QString(), kAnalogKeys, kAnalogRows);
    AGrid->SetCells(0, 0, QStringLiteral("Analogs"));
    for (int c = 1; c < AGrid->ColCount(); ++c) AGrid->SetCells(c, 0, headings[c - 1]);
    for (int i = 1; i <= kAnalogRows; ++i)
      AGrid->SetCells(0, i, TranslateText(QStringLiteral("Analog")) + QStringLiteral(": ") + QString::number(i));
  }
  // Only an MCU card with admin rights shows FixedOutput. isVisibleTo lets the label follow even
  // before the form is shown.
  FixedOutput->setVisible(!bigCard && AdminAccess);
  FixedOutputLabel->setVisible(FixedOutput->isVisibleTo(this));
  Mark2->setVisible(!bigCard);
  if (!bigCard) {
    FixedOutput->setValue(values.Int(QStringLiteral("FixedOutput"), 0));
    Mark2->setChecked(values.Bool(QStringLiteral("Mark2"), false));
  }
  const bool constructor = ConstructorAccess;
  for (QWidget* w : std::initializer_list<QWidget*>{FromMachineLabel, FromMachine, WashersLabel, NumberOfWashers})
    w->setVisible(constructor);
  OutPutRestriction->setText(values.Text(QStringLiteral("OutPutRestriction"), QString()));
  OutPutRestriction->setVisible(AdminAccess && card <= 32);
  RestrictionLabel->setVisible(OutPutRestriction->isVisibleTo(this));
  CopyCount->setVisible(bigCard);
  CopyCountLabel->setVisible(bigCard);
  // Save stays disabled until an edit or a click in a grid.
  Lagre->setEnabled(false);
  loading_ = false;
  activeGrid_ = InnGrid;
  LayoutGrids();
  // Blocks until the window is closed.
  exec();
  return saved_;
}

void TMCUIONavnForm::SaveGrid(const TStringGridDraw& grid, const QStringList& keys,
                              std::vector<std::pair<QString, QString>>& out) const {
  // Row 1 upward. The label is always written; other columns only while their width is above 0.
  for (int i = 1; i < grid.RowCount(); ++i) {
    const QString number = QString::number(i);
    out.emplace_back(keys[0] + number, grid.Cells(1, i));
    for (int c = 2; c <= keys.size() && c < grid.ColCount(); ++c)
      if (grid.ColWidths(c) > 0) out.emplace_back(keys[c - 1] + number, grid.Cells(c, i));
  }
}

void TMCUIONavnForm::LagreClick() {
  std::vector<std::pair<QString, QString>> entries;
  SaveGrid(*InnGrid, kInputKeys, entries);
  // The full output key list also serves cards above 16, because the loop stops at the grid's
  // column count.
  SaveGrid(*UtGrid, kOutputKeys, entries);
  if (card_ > 16) SaveGrid(*AGrid, kAnalogKeys, entries);
  // The card settings below exist for MCU cards only; a card above 16 never loaded them.
  if (card_ <= 16) {
    entries.emplace_back(QStringLiteral("FixedOutput"), QString::number(FixedOutput->value()));
    entries.emplace_back(QStringLiteral("Mark2"), Mark2->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
  }
  // The restriction is written for every card, even where it is hidden.
  entries.emplace_back(QStringLiteral("OutPutRestriction"), OutPutRestriction->text());
  WriteVarFilKeys(IoNameSection(card_), entries);
  // IoNamesChanged is set only when the output grid's last column has a width above 0.
  if (UtGrid->ColWidths(UtGrid->ColCount() - 1) > 0) IoNamesChanged = true;
  saved_ = true;
  Lagre->setEnabled(false);
}

void TMCUIONavnForm::GridClick(TStringGridDraw* grid) {
  activeGrid_ = grid;
  // A click alone enables Save, without any edit.
  Lagre->setEnabled(true);
}

void TMCUIONavnForm::PopupMenu1Popup(TStringGridDraw* grid) {
  activeGrid_ = grid;
  Colums->setEnabled(AdminAccess);
  const QString k = QString::number(CopyCount->value());
  CopyCells->setText(QStringLiteral("Copy from ") + k + QStringLiteral(" cells"));
  PasteCells->setText(QStringLiteral("Paste in ") + k + QStringLiteral(" cells"));
  CopyCells->setVisible(AdminAccess);
  PasteCells->setVisible(AdminAccess);
  InsertMachineText->setVisible(ConstructorAccess);
}

void TMCUIONavnForm::ColumsClick() {
  if (!AdminAccess || !activeGrid_ || !ColWidthForm) return;
  // If the width dialog is cancelled nothing is saved; otherwise the user is asked before the
  // widths go to the layout file.
  if (!ColWidthForm->EditColumnWidths(activeGrid_, 0)) return;
  if (zov::ShowBox({TranslateText(QStringLiteral("Colwidths")), TranslateText(QStringLiteral("Save")) + QLatin1Char('?'),
                    zov::BoxIcon::Question, zov::BoxButtons::YesNo}) != zov::IdYes)
    return;
  SaveGridColumnWidths(QString::fromLatin1(kLayoutIniFile), activeGrid_->objectName(), QStringLiteral("Col"),
                       *activeGrid_);
}

// The new state takes effect at the next EditIONames, which reads it.
void TMCUIONavnForm::ExtraMcuLabelClick() {
  // The action has toggled itself already.
  WriteVarFil(kIoNameProgram, QStringLiteral("MCULabels"),
              ExtraMcuLabel->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
}

QString TMCUIONavnForm::CopyText(const TStringGridDraw& grid) const {
  const GridRect selection = grid.Selection();
  QString text;
  // CopyCount rows from the top of the selection, over the selected columns, with tabs between
  // cells and CR after each row. Top 3 with count 5 in a 9-row grid copies rows 3..7.
  for (int r = selection.top; r < selection.top + CopyCount->value() && r < grid.RowCount(); ++r) {
    for (int c = selection.left; c <= selection.right; ++c) {
      if (c > selection.left) text += QLatin1Char('\t');
      text += grid.Cells(c, r);
    }
    text += QLatin1Char('\r');
  }
  return text;
}

void TMCUIONavnForm::PasteText(TStringGridDraw& grid, const QString& text) {
  const GridRect selection = grid.Selection();
  int r = selection.top;
  // Pastes from the selection's top-left cell. Rows and cells beyond the grid are dropped, and
  // CopyCount does not limit the paste.
  for (const QString& line : ClipboardRows(text)) {
    if (r >= grid.RowCount()) break;
    int c = selection.left;
    for (const QString& cell : line.split(QLatin1Char('\t'))) {
      if (c >= grid.ColCount()) break;
      grid.SetCells(c, r, cell);
      ++c;
    }
    ++r;
  }
  // Save is enabled even when nothing was pasted.
  Lagre->setEnabled(true);
}

void TMCUIONavnForm::CopyClick() {
  if (!AdminAccess || !activeGrid_) return;
  QApplication::clipboard()->setText(CopyText(*activeGrid_));
}

void TMCUIONavnForm::PasteClick() {
  if (!AdminAccess || !activeGrid_) return;
  PasteText(*activeGrid_, QApplication::clipboard()->text());
}

void TMCUIONavnForm::InsertMachineTextClick() {
  if (!ConstructorAccess) return;
  const QString washer = TranslateText(QStringLiteral("Washer"));
  const QString valve = TranslateText(QStringLiteral("Valve")) + QLatin1Char(' ') + washer;
  const QString stop = TranslateText(QStringLiteral("Stop")) + QLatin1Char(' ') + washer;
  static const char* const kSuffixes[] = {"-1", "-2", "-4", "-8", "-R"};
  const int from = FromMachine->value();
  // Washer b fills input rows 5b+1..5b+5. From 7 with two washers: inputs 1..5 are Washer:7-1..7-R
  // and 6..10 are for 8; outputs 1 and 2 are Valve, 5 and 6 are Stop.
  for (int b = 0; b < NumberOfWashers->value(); ++b) {
    const QString w = QString::number(from + b);
    for (int i = 0; i < 5; ++i) {
      const int row = 5 * b + 1 + i;
      // Rows outside the grid are skipped.
      if (row < InnGrid->RowCount()) InnGrid->SetCells(1, row, washer + QLatin1Char(':') + w + QLatin1String(kSuffixes[i]));
    }
    if (b + 1 < UtGrid->RowCount()) UtGrid->SetCells(1, b + 1, valve + QLatin1Char(':') + w);
    if (b + 5 < UtGrid->RowCount()) UtGrid->SetCells(1, b + 5, stop + QLatin1Char(':') + w);
  }
  Lagre->setEnabled(true);
}

void TMCUIONavnForm::PdfIoListeClick() {
  QStringList rows;
  for (const TStringGridDraw* grid : {InnGrid, UtGrid, AGrid}) {
    // The analog grid belongs to cards above 16 only.
    if (grid == AGrid && card_ <= 16) continue;
    for (int r = 1; r < grid->RowCount(); ++r)
      rows << grid->Cells(0, r) + QLatin1Char(';') + grid->Cells(1, r) + QLatin1Char(';') + grid->Cells(2, r) +
                  QLatin1Char(';') + grid->Cells(3, r);
  }
  // Nothing happens when no report call is set. The second argument tells whether a PDF file can
  // be opened.
  if (ReportCalls().MakeIOListReport) ReportCalls().MakeIOListReport(rows, HasShellOpenCommand(QStringLiteral("pdf")), card_);
}

void TMCUIONavnForm::LabelPanelClick() {
  // Without an AskForm the click does nothing.
  if (!AskForm) return;
  QString answer = LabelPanel->text();
  bool ok = false;
  AskForm->Ask(TranslateText(QStringLiteral("Text Edit")), TranslateText(QStringLiteral("Insert new, or editer current text:")),
               answer, ok, false);
  // On cancel the text and the file stay as they were.
  if (!ok) return;
  // Written at once, not through Save.
  WriteVarFil(IoNameSection(card_), QStringLiteral("MCULabel"), answer);
  LabelPanel->setText(answer);
}

bool TMCUIONavnForm::eventFilter(QObject* watched, QEvent* event) {
  // A release on the panel counts as its click; the event still goes on to the base filter.
  if (watched == LabelPanel && event->type() == QEvent::MouseButtonRelease) LabelPanelClick();
  return TBasisForm::eventFilter(watched, event);
}

void TMCUIONavnForm::resizeEvent(QResizeEvent* event) {
  TBasisForm::resizeEvent(event);
  LayoutGrids();
}

void TMCUIONavnForm::LayoutGrids() {
  // The input grid takes half of the window's width.
  const int w = width();
  // A 1000×640 window without the label panel: top 8, bottom 560, the input grid 488×552 at x 8,
  // and the right column at x 504, 488 wide.
  const int h = height();
  int top = 8;
  if (LabelPanel->isVisibleTo(this)) {
    LabelPanel->setGeometry(8, top, w - 16, 26);
    top += 32;
  }
  const int bottom = h - 80;
  InnGrid->setGeometry(8, top, w / 2 - 12, bottom - top);
  const int right = w / 2 + 4;
  const int rightWidth = w - right - 8;
  if (AGrid->isVisibleTo(this)) {
    // Outputs take three fifths of the height: with top 8 and bottom 560, split is 339, outputs
    // are 327 high and analogs 221.
    const int split = top + (bottom - top) * 3 / 5;
    UtGrid->setGeometry(right, top, rightWidth, split - top - 4);
    AGrid->setGeometry(right, split, rightWidth, bottom - split);
  } else {
    UtGrid->setGeometry(right, top, rightWidth, bottom - top);
  }
  // Two control rows below the grids; in a 640-high window they sit at 568 and 602.
  const int row1 = bottom + 8;
  const int row2 = bottom + 42;
  FixedOutputLabel->setGeometry(8, row1, 90, 26);
  FixedOutput->setGeometry(100, row1, 60, 26);
  Mark2->setGeometry(170, row1, 110, 26);
  RestrictionLabel->setGeometry(290, row1, 120, 26);
  OutPutRestriction->setGeometry(410, row1, 110, 26);
  CopyCountLabel->setGeometry(530, row1, 200, 26);
  CopyCount->setGeometry(730, row1, 60, 26);
  FromMachineLabel->setGeometry(8, row2, 100, 26);
  FromMachine->setGeometry(110, row2, 60, 26);
  WashersLabel->setGeometry(180, row2, 130, 26);
  NumberOfWashers->setGeometry(310, row2, 60, 26);
  // Save and Close stay anchored to the right edge.
  Lagre->setGeometry(w - 200, row2, 90, 28);
  Lukk->setGeometry(w - 100, row2, 90, 28);
}
