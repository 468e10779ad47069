/*
 * A grid form for the settings of every washer, with one column per washer and one row per setting
 * as described by kAllMachineRows. FormShow fills the grid from each washer's section, hides rows
 * no configured washer needs and keeps a copy of each shown cell. Number rows refuse text that is
 * not an integer by restoring the last accepted value. Moving the mouse shows the washer number
 * and the row's help. Save writes each column back to its washer's section, for administrators
 * only, and reports any section that could not be written.
 */
#include "washer/all_machine_form.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QHBoxLayout>

#include <algorithm>
#include <utility>

#include "core/basis_grid_form.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/rights.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"
#include "core/translation.h"
#include "shell/neighbour_services.h"
#include "washer/washer_keys.h"
#include "washer/setup_tables.h"

TAllMachineForm* AllMachineForm = nullptr;

namespace {

// Number rows must hold integers and Switch rows hold "True" or "False". Text rows are stored as
// typed, and Unstored rows are shown empty and never written.
enum class GridRowKind { Number, Switch, Text, Unstored };

// formText is the translation number given to TranslateFormText, with title as its text.
struct AllMachineRow {
  int formText;
  const char* title;
  const char* key;
  GridRowKind kind;
  const char* help;  // nullptr: no help label of its own
};

// Grid rows named by index where one row depends on another: the alarm MCU falls back to the group
// valve MCU, and the signal log row sets WasherSignalLogging on save.
constexpr int kGroupValveMcuRow = 7;
constexpr int kAlarmMcuRow = 9;
constexpr int kSignalLogRow = 18;

// Index = grid row; row 0 is the heading.
constexpr AllMachineRow kAllMachineRows[TAllMachineForm::kRows + 1] = {
    {11, "Variables/Machines", nullptr, GridRowKind::Unstored, nullptr},
    {12, "Machine Type", "WasherType", GridRowKind::Number, "Protocols for washextractor. See Chapter 11 in UM."},
    {13, "MCU Interface", "MCUInterFaceNr", GridRowKind::Number, "The MCU channel number for this extractor. (Inputs)."},
    {14, "Signal StartPos", "MCUInterFacePosNr", GridRowKind::Number, "The start input pin (first input pos)"},
    {15, "Protocol-Pos", "ProtoColPos", GridRowKind::Number,
     "Protocol 31. Software need to know where the protocol signals are connected. See Chapter 1, MCU specifications."},
    {16, "Stop Relay", "StopRelay", GridRowKind::Number,
     "The output STOP relay for interrupting wash extractors during dosage"},
    {21, "Group Valve", "GroupValve", GridRowKind::Number, "See group valve in ZOV-UM Chapter 42."},
    {23, "MCU Group Valve", "GroupValveMCU", GridRowKind::Number, "See group valve in ZOV-UM Chapter 42."},
    {22, "MCU PumpBattery", nullptr, GridRowKind::Unstored,
     "The pump MCU channel number for this washextractor. (Outputs)."},
    {24, "Alarm MCU", "AlarmMCU", GridRowKind::Number, "MCU number for the Audible alarm (for dosing errors)"},
    {31, "AutoBleach Timer", "AutoBleach", GridRowKind::Number, "Time-delay for Bleach dosing (sec)."},
    {32, "AutoStarch Timer", "AutoStarch", GridRowKind::Number, "Time-delay for Starch dosing (sec)."},
    {33, "ValveClose Timer", "ValveCloseTimer", GridRowKind::Number,
     "Delay timer in second after air flushing and before the 3 way dosing valve is closed."},
    {35, "Signal On Timer", "SignalOnTimer", GridRowKind::Number,
     "The number of seconds the inputs has to be on before it is accepted as a dosing signal."},
    {34, "Signal Off Timer", "SignalOffTimer", GridRowKind::Number,
     "The number of seconds the inputs has to be off before Signal On will be accepted again."},
    {36, "Signal Control", "SignalControl", GridRowKind::Number,
     "0=Repeat of equal or a bigger signal. 1=Not allowed to repeat the current signal. 2=All kind of signals are "
     "legal."},
    {41, "Fail Safe", "FailSafe", GridRowKind::Switch,
     "True for Active stop relay, else set to false. For more info see chapter 11."},
    {42, "MultiClass", "MultiClass", GridRowKind::Switch,
     "True if more than 15 programs are needed. For more info see chapter 11."},
    {43, "Signal Log", "SignalLogging", GridRowKind::Switch,
     "Set to 1 for extra signal and dosinginformations to eventbase."},
    {44, "4 dosings step", "4DosingSteps", GridRowKind::Switch, nullptr},
    {49, "Temp Ch", "TempCh", GridRowKind::Number, "Analogue ch for temperature logging "},
    {50, "pH Ch", "pHCh", GridRowKind::Number, "Analogue ch for pH logging "},
    {45, "Dosing Table", "MachineGroup", GridRowKind::Text,
     "Used to devide the dosingtable in groups. See chapter 3 in UM"},
    {46, "Low Speed", "LowSpeedVolume", GridRowKind::Text, nullptr},
    {47, "Medium Speed", "MediumSpeedVolume", GridRowKind::Text, nullptr},
    {48, "High Speed", "HighSpeedVolume", GridRowKind::Text, nullptr},
    {51, "Water Ch", "WaterCh", GridRowKind::Number, "Water logging Counter Ch"},
    {52, "Energy Ch", "EnergyCh", GridRowKind::Number, "Energy logging Counter Ch"},
    {53, "Day kilo", "MachineDayTargetKilo", GridRowKind::Number, "Production cappacity for washer"},
};


// These are the only texts this form writes to switch rows. On save, any cell text other than
// "True" is stored as "False".
QString BoolText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

}  // namespace

// Returns empty for the heading, for rows out of range and for rows without a key, such as MCU
// PumpBattery.
QString TAllMachineForm::RowKey(int row) {
  if (row < 1 || row > kRows || !kAllMachineRows[row].key) return QString();
  return QLatin1String(kAllMachineRows[row].key);
}

TAllMachineForm::TAllMachineForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("AllMachineForm"));
  StringGrid1 = new TMultiGrid(this);
  StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
  StringGrid1->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goEditing);
  MaskinPanel = new QLabel(this);
  MaskinPanel->setObjectName(QStringLiteral("MaskinPanel"));
  MaskinPanel->setMinimumWidth(40);
  auto* helpArea = new QWidget(this);
  helpArea->setMinimumHeight(36);
  // Only rows with help text get a label. The others leave HelpLabels empty, which GridMouseMove
  // and FormShow check before use.
  for (int row = 1; row <= kRows; ++row) {
    if (!kAllMachineRows[row].help) continue;
    auto* label = new QLabel(QLatin1String(kAllMachineRows[row].help), helpArea);
    label->setObjectName(QStringLiteral("HelpLabel") + QString::number(row));
    label->setWordWrap(true);
    // All labels share the first one's place; only one is shown at a time.
    label->setGeometry(0, 0, 640, 36);
    label->hide();
    HelpLabels[row] = label;
  }
  Lagre = PlainButton(this, "Lagre", "Save");
  Avslutt = PlainButton(this, "Avslutt", "Close");
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(MaskinPanel);
  bottom->addWidget(helpArea, 1);
  bottom->addWidget(Lagre);
  bottom->addWidget(Avslutt);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(StringGrid1, 1);
  layout->addLayout(bottom);

  StringGrid1->OnMouseDown = [this](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { GridClick(); };
  StringGrid1->OnMouseMove = [this](Qt::KeyboardModifiers shift, int x, int y) { GridMouseMove(shift, x, y); };
  // The grid's own edit handler is kept and called first, so the number check is added to it
  // rather than replacing it.
  const auto baseEdit = StringGrid1->OnSetEditText;
  StringGrid1->OnSetEditText = [this, baseEdit](int col, int row, const QString& value) {
    if (baseEdit) baseEdit(col, row, value);
    RefuseNonNumber(col, row, value);
  };
  connect(Lagre, &QPushButton::clicked, this, &TAllMachineForm::LagreClick);
  connect(Avslutt, &QPushButton::clicked, this, &TAllMachineForm::AvsluttClick);
  resize(900, 760);
  AllMachineForm = this;
}

TAllMachineForm::~TAllMachineForm() {
  if (AllMachineForm == this) AllMachineForm = nullptr;
}

void TAllMachineForm::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  // Only shows made by the program reload the grid. A spontaneous show, such as the window coming
  // back from the window system, keeps unsaved edits.
  if (!event->spontaneous()) FormShow();
}

void TAllMachineForm::FormShow() {
  setWindowTitle(QLatin1Char('[') + objectName() + QLatin1Char(']'));
  // Clamping keeps the columns and accepted_ within kMaxWashers. With 0 washers only the title
  // column remains.
  const int washers = std::clamp(NumberOfWashers.load(), 0, kMaxWashers);
  TMultiGrid& grid = *StringGrid1;
  grid.SetColCount(washers + 1);
  grid.SetRowCount(kRows + 1);
  grid.SetFixedCols(1);
  grid.SetFixedRows(1);
  grid.SetColWidths(0, 120);
  grid.SetCells(0, 0, TranslateFormText(this, 11, QLatin1String(kAllMachineRows[0].title)));
  for (int row = 1; row <= kRows; ++row) {
    const AllMachineRow& entry = kAllMachineRows[row];
    // Row titles carry a two-digit number, so row 7 reads "07:" followed by the translated "MCU
    // Group Valve".
    grid.SetCells(0, row, QStringLiteral("%1:").arg(row, 2, 10, QLatin1Char('0')) +
                              TranslateFormText(this, entry.formText, QLatin1String(entry.title)));
    // Column 0 holds kCheckBoxMarker on switch rows and 0 on all others.
    grid.SetObjects(0, row, entry.kind == GridRowKind::Switch ? kCheckBoxMarker : 0);
  }
  // accepted_ holds, for each washer and row, the last text the number check accepted, starting
  // with the loaded text.
  accepted_.assign(static_cast<size_t>(washers) + 1, {});
  bool protocolTypes = false, fourStepTypes = false, speedControl = false;
  for (int n = 1; n <= washers; ++n) {
    grid.SetColWidths(n, 30);
    grid.SetCells(n, 0, QStringLiteral("M-") + QString::number(n));
    const IniSectionValues values = IniSectionValues::VarFil(WasherSection(n));
    for (int row = 1; row <= kRows; ++row) {
      const AllMachineRow& entry = kAllMachineRows[row];
      QString text;
      if (entry.kind == GridRowKind::Unstored) {
        text.clear();
      } else {
        const QString key = QLatin1String(entry.key);
        switch (entry.kind) {
          case GridRowKind::Number: {
            // A missing alarm MCU is the washer's group valve MCU, as its row shows it.
            const int fallback = row == kAlarmMcuRow ? values.Int(QLatin1String(kAllMachineRows[kGroupValveMcuRow].key),
                                                                  WasherKeyDefaultInt(QLatin1String(kAllMachineRows[kGroupValveMcuRow].key)))
                                                     : WasherKeyDefaultInt(key);
            text = QString::number(values.Int(key, fallback));
            break;
          }
          case GridRowKind::Switch:
            text = BoolText(values.Bool(key, WasherKeyDefaultBool(key)));
            break;
          default:
            text = values.Text(key, WasherKeyDefault(key));
            break;
        }
      }
      grid.SetCells(n, row, text);
      accepted_[n][row] = text;
    }
    // The flags below are true when any washer qualifies: types 6, 8 or 12 for the protocol
    // position, type 2 for the four dosing steps, and SpeedControl for the speed volumes.
    const int type = values.Int(QStringLiteral("WasherType"), WasherKeyDefaultInt(QStringLiteral("WasherType")));
    protocolTypes = protocolTypes || type == 6 || type == 8 || type == 12;
    fourStepTypes = fourStepTypes || type == 2;
    speedControl = speedControl || values.Bool(QStringLiteral("SpeedControl"), false);
  }
  const int height = grid.DefaultRowHeight();
  for (int row = 1; row <= kRows; ++row) {
    bool shown = true;
    // A zero height hides a row. Row 4 is Protocol-Pos, row 19 the four dosing steps and rows
    // 23–25 the speed volumes, while row 8, the unstored pump battery row, is always hidden.
    if (row == 4) shown = protocolTypes;
    if (row == 8) shown = false;
    if (row == 19) shown = fourStepTypes;
    if (row >= 23 && row <= 25) shown = speedControl;
    grid.SetRowHeights(row, shown ? height : 0);
  }
  grid.SetModified(false);
  for (QLabel* label : HelpLabels)
    if (label) label->hide();
  helpRow_ = -1;
  MaskinPanel->clear();
  // Editing is switched on only for administrators, and this is set at each show, so a change of
  // user takes effect at the next show.
  grid.SetOptions(AdminAccess ? grid.Options() | goEditing : grid.Options() & ~goEditing);
  Lagre->setEnabled(false);
}

// Any click by an administrator enables Save, even without an edit.
void TAllMachineForm::GridClick() {
  if (AdminAccess) Lagre->setEnabled(true);
}

void TAllMachineForm::GridMouseMove(Qt::KeyboardModifiers, int x, int y) {
  int col = -1, row = -1;
  StringGrid1->MouseToCell(QPoint(x, y), col, row);
  // A column number equals its washer number. The title column and places outside the grid clear
  // the panel.
  MaskinPanel->setText(col >= 1 ? QString::number(col) : QString());
  // The help changes only when the pointer enters a different visible setting row. The heading,
  // hidden rows and the area outside keep the current help, and a row without help hides every
  // label.
  if (row == helpRow_ || row < 1 || row > kRows || StringGrid1->RowHeights(row) <= 0) return;
  helpRow_ = row;
  for (int r = 1; r <= kRows; ++r)
    if (HelpLabels[r]) HelpLabels[r]->setVisible(r == row);
}

// Checks each text the grid sets in a cell. Cells outside the washer columns and setting rows are
// ignored, and non-number rows are accepted as typed. In a number row that TextToInt rejects after
// trimming, the last accepted text returns with an error message, so typing "12a" over "12" leaves
// "12".
void TAllMachineForm::RefuseNonNumber(int col, int row, const QString& value) {
  if (col < 1 || row < 1 || row > kRows || col >= static_cast<int>(accepted_.size())) return;
  if (kAllMachineRows[row].kind != GridRowKind::Number) {
    accepted_[col][row] = value;
    return;
  }
  int number = 0;
  if (TextToInt(value.trimmed(), &number)) {
    accepted_[col][row] = value;
    return;
  }
  StringGrid1->SetCells(col, row, accepted_[col][row]);
  ShowMessageBox(TranslateText(QStringLiteral("Error")), TranslateText(QStringLiteral("Not a valid number")));
}

// Each washer column becomes one list of keys, written to its varfil section in one call. A column
// that fails is noted and the other columns are still written.
void TAllMachineForm::LagreClick() {
  if (!AdminAccess) return;
  const TMultiGrid& grid = *StringGrid1;
  QStringList failed;
  for (int n = 1; n < grid.ColCount(); ++n) {
    std::vector<std::pair<QString, QString>> keys;
    for (int row = 1; row <= kRows; ++row) {
      const AllMachineRow& entry = kAllMachineRows[row];
      if (entry.kind == GridRowKind::Unstored) continue;
      const QString cell = grid.Cells(n, row);
      // Switch cells are turned into "True" or "False", and other cells pass through
      // SingleLineValue before writing.
      keys.emplace_back(QLatin1String(entry.key),
                        entry.kind == GridRowKind::Switch ? BoolText(cell == QLatin1String("True")) : SingleLineValue(cell));
    }
    if (!WriteIniKeysChecked(DataDir + QStringLiteral("varfil"), WasherSection(n), keys))
      failed.append(WasherSection(n));
    // The signal logging flag takes effect at once for each column within kMaxWashers, whether or
    // not its section was written.
    if (n <= kMaxWashers) WasherSignalLogging[n] = grid.Cells(n, kSignalLogRow) == QLatin1String("True");
  }
  // After a failure the grid stays modified and Save stays enabled, so the save can be tried again
  // after the report.
  if (!failed.isEmpty()) {
    TBasisGridForm::ReportUnwrittenRows(IniFilePath(DataDir + QStringLiteral("varfil"), QStringLiteral(".ini")), failed);
    return;
  }
  StringGrid1->SetModified(false);
  Lagre->setEnabled(false);
}

void TAllMachineForm::AvsluttClick() { close(); }
