/*
 * Builds the names of the pump's daily motor and I/O log files, turns an I/O row's three numeric
 * cells into a list of what was switched on, and runs a window that shows today's log of the
 * chosen kind. The kind is set with SetMode before the window is shown. Each show clears the grid,
 * sets the headers and widths for that kind and fills the grid from today's file, newest line
 * first. Mouse moves over the grid put the decoded I/O status of the current row into the tooltip,
 * and the visible context-menu action writes the grid to a fixed export file and reports the
 * outcome in a message box.
 */
#include "micro/pump_logs.h"

#include <QAction>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/translation.h"
#include "micro/flash_image.h"
#include "micro/micro_texts.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace {

// Product number that the motor log uses for water; FormShow shows such a product cell as "Water".
constexpr int kWaterProduct = 15;
constexpr int kLogProducts = 14;
constexpr int kLogMachines = 12;

// Keeps only the low 32 bits of the number built from the text's digits, so an overlong digit
// string wraps instead of widening.
std::uint32_t Digits(const QString& text) { return static_cast<std::uint32_t>(DigitsNumber(text, 10) & 0xFFFFFFFF); }

// Tests 1-based bit n of word, so IsSet(0x5, 3) is true and IsSet(0x5, 2) false; any n outside
// 1..32 reads as off, which also keeps the shift in range.
bool IsSet(std::uint32_t word, int n) { return n >= 1 && n <= 32 && (word >> (n - 1) & 1u); }

// Both kinds have five titles, matching the five columns the constructor gives the grid.
QStringList Headers(PumpLogKind kind) {
  const QStringList names = kind == PumpLogKind::Motor
                                ? QStringList{"No", "Time", "Product", "% Load", "Analoge"}
                                : QStringList{"No", "Time", "InPut", "Out1", "Out2"};
  QStringList out;
  for (const QString& n : names) out << TranslateText(n);
  return out;
}

}  // namespace

// The name depends only on the kind and the day, so every call for the same day and kind yields
// the same path.
QString PumpLogFile(PumpLogKind kind, const QDate& day) {
  return ErrorDir + (kind == PumpLogKind::Motor ? QStringLiteral("MotorValue_") : QStringLiteral("IOValue_")) +
         MakeSafeFileName(DateText(day)) + QStringLiteral(".txt");
}

QString PumpIoStatusText(const QString& input, const QString& out1, const QString& out2) {
  // Joins the two output words into one 32-bit mask: Out1's low 16 bits are outputs 1..16 and
  // Out2's low 16 bits are outputs 17..32. For example Out1 "5" and Out2 "1" give 5 + 65536 =
  // 0x10005, so outputs 1, 3 and 17 are on.
  const std::uint32_t o = (Digits(out1) & 0xFFFF) + (Digits(out2) & 0xFFFF) * 65536u;
  const std::uint32_t i = Digits(input);
  // Each item found adds one line ended by a carriage return; the emergency stop, the last check,
  // adds none.
  QString text = QStringLiteral("  IO Status  \r\r");
  if (IsSet(o, MicroPage0("OutPutWatervalveSpin"))) text += QStringLiteral("WaterON\r");
  if (IsSet(o, MicroPage0("OutPutAirvalveSpin"))) text += QStringLiteral("AirON\r");
  // A product or machine is listed when the output number configured for it is on in the output
  // mask.
  for (int k = 1; k <= kLogProducts; ++k)
    if (IsSet(o, static_cast<int>(MicroValue("ProductOutPutNo", k)))) text += MicroProductName(k) + u'\r';
  for (int m = 1; m <= kLogMachines; ++m)
    if (IsSet(o, static_cast<int>(MicroValue("MachineOutPutNo", m))))
      text += QStringLiteral("Valve:") + MicroMachineName(m) + u'\r';
  if (IsSet(o, MicroPage0("InverterSignal"))) text += QStringLiteral("InvSignal\r");
  if (IsSet(o, MicroPage0("InverterSpin1"))) text += QStringLiteral("InvAktiv\r");
  // The last three signals are tested against the input word, not against the outputs.
  if (IsSet(i, MicroPage0("PositionSignal"))) text += QStringLiteral("PPosON\r");
  if (IsSet(i, MicroPage0("CounterInput1"))) text += QStringLiteral("CntON\r");
  if (IsSet(i, MicroPage0("EmergencyStop"))) text += QStringLiteral("E.StopON");
  return text;
}

// Builds a read-only five-column grid without row numbers and watches its viewport through
// eventFilter; mouse tracking lets moves arrive without a pressed button. Both context-menu
// actions run the same export, which picks its format from the current kind.
TPumpPowerForm::TPumpPowerForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("PumpPowerForm"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  auto* layout = new QVBoxLayout(this);
  Grid = new QTableWidget(0, 5, this);
  Grid->verticalHeader()->hide();
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->setMouseTracking(true);
  Grid->viewport()->installEventFilter(this);
  layout->addWidget(Grid);
  SaveIo = new QAction(QStringLiteral("Save IO to text file"), this);
  SaveInverter = new QAction(QStringLiteral("Save Inverter to text file"), this);
  addAction(SaveIo);
  addAction(SaveInverter);
  setContextMenuPolicy(Qt::ActionsContextMenu);
  connect(SaveIo, &QAction::triggered, this, [this] { SaveToTextFile(); });
  connect(SaveInverter, &QAction::triggered, this, [this] { SaveToTextFile(); });
}

void TPumpPowerForm::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  FormShow();
}

// Only the save action matching the kind is visible, so the context menu offers a single export.
void TPumpPowerForm::FormShow() {
  move(665, 1);
  resize(width(), 600);
  const bool motor = kind_ == PumpLogKind::Motor;
  SaveIo->setVisible(!motor);
  SaveInverter->setVisible(motor);
  // clear() also drops the header items, which is why the labels are set again after the rows are
  // emptied.
  Grid->clear();
  Grid->setRowCount(0);
  Grid->setHorizontalHeaderLabels(Headers(kind_));
  const QList<int> widths = motor ? QList<int>{40, 70, 50, 40, 40} : QList<int>{40, 70, 50, 50, 50};
  for (int c = 0; c < widths.size(); ++c) Grid->setColumnWidth(c, widths[c]);

  const QString file = PumpLogFile(kind_, zov::Now().date());
  // With no file for today the grid stays empty under the fresh headers and the window title is
  // left unchanged.
  if (!QFile::exists(file)) return;
  setWindowTitle(QFileInfo(file).fileName());
  const QStringList lines = ReadTextFileLines(file);
  for (int k = static_cast<int>(lines.size()) - 1; k >= 1; --k) {
    const QStringList fields = lines[k].split(u';');
    const int row = Grid->rowCount();
    Grid->insertRow(row);
    Grid->setItem(row, 0, new QTableWidgetItem(QString::number(k)));
    // A motor line is time; load; product; analogue, and the grid shows the product
    // before the load.
    static constexpr int kMotorField[] = {0, 0, 2, 1, 3};
    // For the I/O kind column c takes field c-1 unchanged; for a motor line column 2 takes field
    // 2, column 3 field 1 and column 4 field 3. Missing fields give empty cells.
    for (int c = 1; c < 5; ++c) {
      QString text = fields.value(motor ? kMotorField[c] : c - 1);
      // Compared after trimming, so a padded " 15" is shown as Water as well.
      if (motor && c == 2 && text.trimmed() == QString::number(kWaterProduct)) text = QStringLiteral("Water");
      Grid->setItem(row, c, new QTableWidgetItem(text));
    }
  }
}

// A row outside the grid returns early and leaves the previous tooltip in place; the cell helper
// gives an empty text for a missing item.
void TPumpPowerForm::GridMouseMove(int row) {
  auto cell = [this, row](int c) { return Grid->item(row, c) ? Grid->item(row, c)->text() : QString(); };
  if (row < 0 || row >= Grid->rowCount()) return;
  // The cells of columns 2, 3 and 4 are passed in that order as input, Out1 and Out2.
  setToolTip(PumpIoStatusText(cell(2), cell(3), cell(4)));
}

bool TPumpPowerForm::eventFilter(QObject* watched, QEvent* event) {
  // Every mouse move over the viewport refreshes the tooltip from the grid's current row; the
  // event is then passed on to the base class unchanged.
  if (watched == Grid->viewport() && event->type() == QEvent::MouseMove)
    GridMouseMove(Grid->currentRow());
  return TBasisForm::eventFilter(watched, event);
}

// The I/O export starts with the header line, keeps No and Time as text and writes each bit-word
// cell as six upper-case hex digits, so "255" becomes "0000FF"; the motor export has no header and
// leaves out the No column. Every cell ends with ';' and every row with CRLF.
bool TPumpPowerForm::SaveToTextFile() {
  const bool motor = kind_ == PumpLogKind::Motor;
  auto cell = [this](int r, int c) { return Grid->item(r, c) ? Grid->item(r, c)->text() : QString(); };
  QString text;
  if (!motor) {
    for (int c = 0; c < Grid->columnCount(); ++c) text += Grid->horizontalHeaderItem(c)->text() + u';';
    text += QStringLiteral("\r\n");
  }
  for (int r = 0; r < Grid->rowCount(); ++r) {
    for (int c = motor ? 1 : 0; c < Grid->columnCount(); ++c) {
      if (motor || c < 2)
        text += cell(r, c);
      else
        text += QStringLiteral("%1").arg(Digits(cell(r, c)), 6, 16, QLatin1Char('0')).toUpper();
      text += u';';
    }
    text += QStringLiteral("\r\n");
  }
  // Each export overwrites one fixed file per kind rather than a dated one.
  const QString file = ErrorDir + (motor ? QStringLiteral("MotorValue.txt") : QStringLiteral("IOHEX.txt"));
  // The outcome is reported in a message box naming the file, and also returned to the caller.
  const bool ok = WriteTextFile(file, text);
  zov::MessageBoxRequest box;
  box.caption = ok ? QStringLiteral("Logged values saved to") : QStringLiteral("Logged values not saved");
  box.text = ok ? file : QStringLiteral("Could not write ") + file;
  box.icon = ok ? zov::BoxIcon::Information : zov::BoxIcon::Error;
  zov::ShowBox(box);
  return ok;
}
