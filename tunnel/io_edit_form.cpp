/*
 * Edits one row of a grid in a modal dialog. Open builds one TEditorFrame per grid column of
 * positive width and stacks the frames down a scroll area. Each frame shows the column title, an
 * optional description, and the cell value in a line edit, or in a check box for column 5. Next
 * and Previous move to the neighbouring rows of positive height and refill the same frames. A
 * user's edit in any frame enables Save, which writes every frame's value into the grid's current
 * row and accepts the dialog. The window size is read from the layout ini file when the dialog is
 * shown and written back when it closes.
 */
#include "tunnel/io_edit_form.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

#include "core/col_width_form.h"
#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "core/settings_rows.h"
#include "tunnel/list_field.h"

// Points at the last constructed form; the destructor clears it only while it still points at that
// form.
TIOEditForm* IOEditForm = nullptr;

namespace {

// The column whose 0/1 value is edited with a check box instead of a line edit.
constexpr int kIoCheckBoxColumn = 5;
const QString kIoEditLayoutSection = QStringLiteral("IOEditForm");

// Columns 9 and 17..36 have no description.
const std::array<const char*, TIOEditForm::kDescriptions + 1> kIoFieldDescriptions = {
    "",
    "Water flushing timer in sec",
    "Air flushing timer in sec",
    "Prewater flushing timer in sec",
    "Maximum overdosing in % before the pump is stopped",
    "Error Dosing Unit",
    "Number of pulses to be received before the product pump will start",
    "See Chapter 14 in the usermanual",
    "Millilitre of product per minute",
    "",
    "Delay timer in seconds before the actual column will start running outputs (pumps)",
    "See Chapter 14 in the usermanual",
    "The actual module number for reading the program and kilo of linen",
    "The sequence each product within a group are activated",
    "Input pin for trigging the actual column",
    "The corresponding MCU channel for pump outputs used in column 18",
    "Counter input channel number (C1 - C7) where the flow counter is connected",
};

}  // namespace

// --------------------------------------------------------------------------- one field

TEditorFrame::TEditorFrame(QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::StyledPanel);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  Panel2 = new QLabel(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  QFont bold = Panel2->font();
  bold.setBold(true);
  Panel2->setFont(bold);
  Panel2->setFixedWidth(140);
  Panel3 = new QLabel(this);
  Panel3->setObjectName(QStringLiteral("Panel3"));
  Panel3->setWordWrap(true);
  Panel3->setFixedWidth(300);
  Edit1 = new QLineEdit(QStringLiteral("00000"), this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setFixedWidth(90);
  CheckBox1 = new QCheckBox(this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox1->setFixedWidth(90);
  CheckBox1->hide();
  layout->addWidget(Panel2);
  layout->addWidget(Panel3);
  layout->addWidget(Edit1);
  layout->addWidget(CheckBox1);
  // The fixed height lets Open stack frames by height: each frame takes 41 pixels, 40 plus a
  // 1-pixel gap.
  setFixedSize(550, 40);
  // Only a user's own change counts, not the values shown when the row changes.
  connect(Edit1, &QLineEdit::textEdited, this, &TEditorFrame::Changed);
  connect(CheckBox1, &QCheckBox::clicked, this, &TEditorFrame::Changed);
}

// There is no way back: from here on, ShowValue and Value use the check box for the life of this
// frame.
void TEditorFrame::UseCheckBox() {
  checkBox_ = true;
  Edit1->hide();
  CheckBox1->show();
}

void TEditorFrame::ShowValue(const QString& text) {
  if (checkBox_)
    CheckBox1->setChecked(text == QLatin1String("1"));
  else
    Edit1->setText(text);
}

QString TEditorFrame::Value() const {
  if (checkBox_) return CheckBox1->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
  // FieldText turns ';' and line breaks into blanks, so a typed "a;b" is stored as "a b" and does
  // not split the grid row's ';' list.
  return FieldText(Edit1->text());
}

// --------------------------------------------------------------------------- the editor

TIOEditForm::TIOEditForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("IOEditForm"));
  setWindowTitle(QStringLiteral("IOEditForm"));
  auto* layout = new QVBoxLayout(this);
  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("ScrollContent"));
  ScrollBox1->setWidget(content);
  ScrollBox1->setWidgetResizable(false);
  layout->addWidget(ScrollBox1, 1);
  auto* bottom = new QHBoxLayout;
  Panel1 = new QLabel(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Forrige = PlainButton(this, "Forrige", "Previous");
  Neste = PlainButton(this, "Neste", "Next");
  Lagre = PlainButton(this, "Lagre", "Save");
  BitBtn1 = PlainButton(this, "BitBtn1", "Close");
  bottom->addWidget(Forrige);
  bottom->addWidget(Neste);
  bottom->addWidget(Panel1, 1);
  bottom->addWidget(Lagre);
  bottom->addWidget(BitBtn1);
  layout->addLayout(bottom);
  Lagre->setEnabled(false);
  resize(600, 600);
  connect(Neste, &QPushButton::clicked, this, &TIOEditForm::NesteClick);
  connect(Forrige, &QPushButton::clicked, this, &TIOEditForm::ForrigeClick);
  connect(Lagre, &QPushButton::clicked, this, &TIOEditForm::LagreClick);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
  IOEditForm = this;
}

TIOEditForm::~TIOEditForm() {
  if (IOEditForm == this) IOEditForm = nullptr;
}

QString TIOEditForm::Description(int column) {
  // Column 0 and columns above 36 give an empty text.
  if (column < 1 || column > kDescriptions) return {};
  return QString::fromLatin1(kIoFieldDescriptions[static_cast<std::size_t>(column)]);
}

std::vector<int> TIOEditForm::ShownRows() const {
  std::vector<int> rows;
  if (!Grid) return rows;
  // Starts below the fixed header rows; a row with height 0 or less is hidden and is skipped.
  for (int r = Grid->FixedRows(); r < Grid->RowCount(); ++r)
    if (Grid->RowHeights(r) > 0) rows.push_back(r);
  return rows;
}

void TIOEditForm::Open(TMultiGrid* grid, int row, int visibleRows, bool descriptions) {
  FreeFrames();
  Grid = grid;
  CurrentRow = row;
  DescriptionsOn = descriptions;
  VisibleRowCount = visibleRows;
  Changed = false;
  const std::vector<int> shown = ShownRows();
  const auto at = std::find(shown.begin(), shown.end(), row);
  // Counted among the shown rows, so that hidden rows before it do not shift it.
  RowIndex = at == shown.end() ? row - 1 : static_cast<int>(at - shown.begin()) + 1;
  QWidget* content = ScrollBox1->widget();
  // Frames is indexed by grid column. Column 0 holds the row title and never gets a frame, so
  // Frames[0] stays null.
  Frames.assign(static_cast<std::size_t>(std::max(1, grid->ColCount())), nullptr);
  int top = 1;
  int width = 0;
  for (int k = 1; k < grid->ColCount(); ++k) {
    // A column of width 0 or less is hidden, gets no frame, and its entry in Frames stays null.
    if (grid->ColWidths(k) <= 0) continue;
    auto* frame = new TEditorFrame(content);
    frame->setObjectName(QStringLiteral("EditCell") + QString::number(k));
    frame->Column = k;
    frame->move(5, top);
    top += frame->height() + 1;
    width = std::max(width, frame->width() + 10);
    // Row 0 of each column holds its header.
    frame->Panel2->setText(grid->Cells(k, 0));
    const QString description = descriptions ? Description(k) : QString();
    frame->Panel3->setText(description);
    frame->Panel2->setToolTip(description);
    frame->Panel3->setToolTip(description);
    // This must come before ShowValue so that the value goes to the check box and not to the
    // hidden edit.
    if (k == kIoCheckBoxColumn) frame->UseCheckBox();
    frame->ShowValue(grid->Cells(k, row));
    connect(frame, &TEditorFrame::Changed, this, [this] { Lagre->setEnabled(true); });
    frame->show();
    Frames[static_cast<std::size_t>(k)] = frame;
  }
  // The scroll area does not resize its content, so the content is sized here. Example: 20 frames
  // end at top = 1 + 20 * 41 = 821, which gives a content height of 822 and a width of at least
  // 560.
  content->resize(std::max(width, 560), top + 1);
  // ShowValue uses setText and setChecked, which emit neither textEdited nor clicked, so loading
  // values does not enable Save.
  Lagre->setEnabled(false);
  UpdateButtons();
}

int TIOEditForm::Edit(TMultiGrid* grid, int row, int visibleRows) {
  Open(grid, row, visibleRows, true);
  // The result is Accepted only through LagreClick; Close goes through reject.
  return exec();
}

void TIOEditForm::FreeFrames() {
  // Null entries for hidden columns are deleted as no-ops.
  for (TEditorFrame* frame : Frames) delete frame;
  Frames.clear();
}

void TIOEditForm::UpdateButtons() {
  // VisibleRowCount is the number of rows in use plus 1. With 5 rows in use (6), Next is enabled
  // up to RowIndex 4 and disabled at 5.
  Neste->setEnabled(RowIndex < VisibleRowCount - 1);
  Forrige->setEnabled(RowIndex > 1);
  if (!Grid) return;
  // Shows the grid row, the number of rows below the single header row, and the position among the
  // shown rows.
  Panel1->setText(QString::number(CurrentRow) + QLatin1Char(' ') + QString::number(Grid->RowCount() - 1) +
                  QLatin1Char(' ') + QString::number(RowIndex));
  setWindowTitle(Grid->Cells(0, CurrentRow));
}

void TIOEditForm::ShowRow() {
  // The column set is the same for every row, so the same frames are reused and only their values
  // are reloaded.
  for (TEditorFrame* frame : Frames)
    if (frame) frame->ShowValue(Grid->Cells(frame->Column, CurrentRow));
  // What was typed on the row left is dropped with it.
  Lagre->setEnabled(false);
  UpdateButtons();
}

void TIOEditForm::NesteClick() {
  if (!Grid) return;
  // Moves to the next shown row. RowIndex rises by one per shown row, so it stays in step with
  // ShownRows. When no later row is shown, nothing changes.
  for (int r = CurrentRow + 1; r < Grid->RowCount(); ++r)
    if (Grid->RowHeights(r) > 0) {
      CurrentRow = r;
      ++RowIndex;
      ShowRow();
      return;
    }
}

void TIOEditForm::ForrigeClick() {
  if (!Grid) return;
  // Stops at FixedRows, so a header row is never edited.
  for (int r = CurrentRow - 1; r >= Grid->FixedRows(); --r)
    if (Grid->RowHeights(r) > 0) {
      CurrentRow = r;
      --RowIndex;
      ShowRow();
      return;
    }
}

void TIOEditForm::LagreClick() {
  // Every frame's value is written back, not only the edited ones. Changed tells the caller that
  // the grid was modified; the file itself is not written here.
  Lagre->setEnabled(false);
  if (Grid)
    for (TEditorFrame* frame : Frames)
      if (frame) Grid->SetCells(frame->Column, CurrentRow, frame->Value());
  Changed = true;
  accept();
}

void TIOEditForm::showEvent(QShowEvent* event) {
  // Only a show done by the program reads the stored size, not a spontaneous one from the window
  // system. Missing keys keep the current size.
  if (!event->spontaneous()) {
    const int height = ReadIniInt(QLatin1String(kLayoutIniFile), kIoEditLayoutSection, QStringLiteral("Height"), this->height());
    const int width = ReadIniInt(QLatin1String(kLayoutIniFile), kIoEditLayoutSection, QStringLiteral("Width"), this->width());
    if (height > 0 && width > 0) resize(width, height);
  }
  TBasisForm::showEvent(event);
}

void TIOEditForm::SaveGeometry() {
  WriteIniKeys(QLatin1String(kLayoutIniFile), kIoEditLayoutSection,
               {{QStringLiteral("Height"), QString::number(height())}, {QStringLiteral("Width"), QString::number(width())}});
}

void TIOEditForm::done(int result) {
  // done serves both Save and Close; the size is written only while the dialog is still visible.
  if (isVisible()) SaveGeometry();
  TBasisForm::done(result);
}
