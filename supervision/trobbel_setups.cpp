/*
 * Edits the trouble-alarm setup: a top panel of alarm settings kept in the Program section, and a
 * grid with one row per alarm input, shown one group at a time and stored per group under
 * TroubleSection(group). A non-spontaneous show runs FormShow, which fills the card list and the
 * panel, then calls ShowGroup(1). ShowGroup and LesIONavn reload the grid cells and widths from
 * the settings file, so grid edits that were not saved are replaced when the group changes.
 * LagreClick writes the panel keys and only the group on screen, then sets TroubleSetupChanged.
 * Grid callbacks enable Save, block cells, show hints and open the message editors.
 */
#include "supervision/trobbel_setups.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

#include "core/col_width_form.h"
#include "core/global_settings.h"
#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "core/text_conversions.h"
#include "core/translation.h"
#include "mcu/reload_flags.h"
#include "platform/message_box.h"
#include "supervision/trobbel_setups_dialogs.h"
#include "supervision/trouble_inputs.h"

// Set by the constructor. The destructor clears it only if it still points to that form.
TTrobbelSetups* TrobbelSetups = nullptr;

namespace {

const QString kSetupFile = QStringLiteral("VarFil");
const QString kSetupProgram = QStringLiteral("Program");
const QString kWidthSection = QStringLiteral("TrobbelSetups");

// One column of the grid: its header (form text), the value shown when its key is
// missing, its hint (form text) and whether it holds check boxes.
struct TroubleColumn {
  // headerText and hintText are ids for TranslateFormText; header and hint are its fallback texts.
  // `shown` fills a cell whose key is missing, and checkBox marks the header cell of a check-box
  // column.
  int headerText;
  const char* header;
  const char* shown;
  int hintText;
  const char* hint;
  bool checkBox;
};

// One entry per grid column, in column order. FormShow and LesIONavn index this table by column.
const TroubleColumn kTroubleColumns[TTrobbelSetups::kColumns] = {
    {200, "Inputs", "", 268, "Select input number from the dropdown menu", false},
    {201, "D/T", "1", 261, "Delay in second before the audible alarm is activated", false},
    {202, "S/T", "", 274, "Stop Table, see UM Chapter 20", false},
    {203, "NC/NO", "0", 263, "Set to ON for Open contact (NO). OFF for a Closed contact (NC).", true},
    {204, "R/T", "1", 264, "Timer in minutes between each repetition of the audible alarm.", false},
    {205, "Repeats", "5", 265, "The number of repetition before the system activate an STOP output.", false},
    {206, "Stop", "0", 266,
     "Set to ON, for activate the defined STOP output after number of repeats exceed value in Col5.", true},
    {207, "Message string", "", 258, "A free definable message that appear in an alarm situation", false},
    {208, "NOM", "", 267,
     "Max number off messages given by the equal error. (example: continuous low compressed air pressure)", false},
    {209, "EDU", "", 273, "Error dosing unit, see chapter 15 (\"Successfully  dosing\")", true},
    {216, "MSG", "", 270, "Set to ON will activate the message system (Text Message og mail)", true},
    {210, "Phone/Mail adress", "", 271, "SMS number or mailadress", false},
    {212, "Message", "", 272, "Message", false},
    {214, "Extra Message", "", 275, "Extra Message", false},
    {215, "I/O Log", "", 262, "Set to on ONLY form signal logg, see also UM Chapter 20", true},
};

// Grid columns from 0: 1 input, 3 stop table, 9 messages allowed (never shown), 10 error
// dosing unit, 12 recipients, 13 SMS text, 15 plain logging.
constexpr int kInputCol = 0;
constexpr int kStopTableCol = 2;
// The NOM column is always given width 0.
constexpr int kNomCol = 8;
// The EDU column is hidden unless ErrorDosingUnit is set.
constexpr int kEduCol = 9;
// A left click in the phone or message column opens the SMSMessage editor.
constexpr int kPhoneCol = 11;
constexpr int kSmsMessageCol = 12;
// Clicking a cell of this column fills or clears the alarm-only cells of that row.
constexpr int kIoLogCol = 14;
// The columns that only an alarm uses; plain logging marks them "*".
constexpr int kAlarmOnlyCols[] = {2, 4, 5, 6, 8, 9, 10};
// The columns that cannot be entered while the stop-table cell reads as checked.
constexpr int kBlockedCols[] = {4, 5, 6, 8, 9, 10};

// The spin box belongs to `parent`. The object name and range are set here.
QSpinBox* TroubleSpin(QWidget* parent, const char* name, int minimum, int maximum) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(QLatin1String(name));
  spin->setRange(minimum, maximum);
  return spin;
}


}  // namespace

TTrobbelSetups::TTrobbelSetups(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("TrobbelSetups"));

  auto* program = new QWidget(this);
  program->setObjectName(QStringLiteral("ProgramPanel"));
  auto* programLayout = new QGridLayout(program);
  AlarmTid = TroubleSpin(program, "AlarmTid", 0, 99999);
  // The card spin boxes get their real maximum in FormShow, from the MCU1 count.
  TrobbelAlarmMCU = TroubleSpin(program, "TrobbelAlarmMCU", 1, 32);
  MCUUavhengig = TroubleSpin(program, "MCUUavhengig", 1, 32);
  UavHengigAlarmCh = new QCheckBox(QStringLiteral("Independent  MCU Ch for audibe alarm"), program);
  UavHengigAlarmCh->setObjectName(QStringLiteral("UavHengigAlarmCh"));
  ExternalAlarmBuzzerMCU = TroubleSpin(program, "ExternalAlarmBuzzerMCU", 1, 32);
  ExternalAlarmBuzzerRelay = TroubleSpin(program, "ExternalAlarmBuzzerRelay", 0, 23);
  ExternalalarmblitzMCU = TroubleSpin(program, "ExternalalarmblitzMCU", 1, 32);
  ExternalalarmblitzRelay = TroubleSpin(program, "ExternalalarmblitzRelay", 0, 23);
  programLayout->addWidget(new QLabel(QStringLiteral("Alarm Off timer (Sec)"), program), 0, 0);
  programLayout->addWidget(AlarmTid, 0, 1);
  programLayout->addWidget(new QLabel(QStringLiteral("MCU Ch number for the audible alarm"), program), 1, 0);
  auto* alarmMcu = new QHBoxLayout;
  alarmMcu->addWidget(TrobbelAlarmMCU);
  alarmMcu->addWidget(MCUUavhengig);
  programLayout->addLayout(alarmMcu, 1, 1);
  programLayout->addWidget(UavHengigAlarmCh, 2, 0, 1, 2);
  programLayout->addWidget(new QLabel(QStringLiteral("External alarm buzzer"), program), 0, 2);
  programLayout->addWidget(ExternalAlarmBuzzerMCU, 0, 3);
  programLayout->addWidget(ExternalAlarmBuzzerRelay, 0, 4);
  programLayout->addWidget(new QLabel(QStringLiteral("External alarm blitz"), program), 1, 2);
  programLayout->addWidget(ExternalalarmblitzMCU, 1, 3);
  programLayout->addWidget(ExternalalarmblitzRelay, 1, 4);

  auto* groupBar = new QHBoxLayout;
  PreviousTroubleGroup = new QPushButton(QStringLiteral("Previous"), this);
  PreviousTroubleGroup->setObjectName(QStringLiteral("PreviousTroubleGroup"));
  GroupCounter = new QLabel(this);
  GroupCounter->setObjectName(QStringLiteral("GroupCounter"));
  NextTroubleGroup = new QPushButton(QStringLiteral("Next"), this);
  NextTroubleGroup->setObjectName(QStringLiteral("NextTroubleGroup"));
  AktivMCU = new QLineEdit(this);
  AktivMCU->setObjectName(QStringLiteral("AktivMCU"));
  AktivMCU->setReadOnly(true);
  AktivMCU->setMaximumWidth(60);
  AktivMCU->setToolTip(QStringLiteral("MouseClick to select an activ MCU Ch"));
  AktivMCU->installEventFilter(this);
  groupBar->addWidget(PreviousTroubleGroup);
  groupBar->addWidget(GroupCounter);
  groupBar->addWidget(NextTroubleGroup);
  groupBar->addSpacing(20);
  groupBar->addWidget(new QLabel(QStringLiteral("MCU"), this));
  groupBar->addWidget(AktivMCU);
  groupBar->addStretch();

  Grid1 = new TMultiGrid(this);
  Grid1->setObjectName(QStringLiteral("Grid1"));
  Grid1->SetColCount(kColumns);
  // A header row plus one row per alarm of the group. Row k is read from and written to the keys
  // of alarm k.
  Grid1->SetRowCount(1 + kTroubleRowsPerGroup);
  Grid1->SetFixedCols(0);
  Grid1->SetFixedRows(1);
  Grid1->SetOptions(Grid1->Options() | goEditing);
  // Marks the header cell of each check-box column as a check box.
  for (int c = 0; c < kColumns; ++c)
    if (kTroubleColumns[c].checkBox) Grid1->Structs().GetCell(c, 0)->CheckBox = true;
  ColumnSet combo;
  combo.set(kInputCol);
  // The input column edits through a drop-down that FillInputChoices fills.
  Grid1->SetComboColumns(this, combo);
  Grid1->setContextMenuPolicy(Qt::CustomContextMenu);

  Panel2 = new QLabel(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setFrameShape(QFrame::Panel);
  Panel2->setMinimumHeight(22);

  auto* bottom = new QHBoxLayout;
  Lagre = new QPushButton(QStringLiteral("&Save"), this);
  Lagre->setObjectName(QStringLiteral("Lagre"));
  Lukke = new QPushButton(QStringLiteral("&Close"), this);
  Lukke->setObjectName(QStringLiteral("Lukke"));
  // No button becomes the default one, so Enter does not press Save, Close or the group buttons.
  for (QPushButton* b : {PreviousTroubleGroup, NextTroubleGroup, Lagre, Lukke}) b->setAutoDefault(false);
  bottom->addStretch();
  bottom->addWidget(Lagre);
  bottom->addWidget(Lukke);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(program);
  layout->addLayout(groupBar);
  layout->addWidget(Grid1, 1);
  layout->addWidget(Panel2);
  layout->addLayout(bottom);

  // The card choice opens over the window, below the card field.
  MCUValgBox = new QListWidget(this);
  MCUValgBox->setObjectName(QStringLiteral("MCUValgBox"));
  MCUValgBox->hide();

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  ColumSetups = PopupMenu1->addAction(QStringLiteral("Colum setups"));
  ColumSetups->setObjectName(QStringLiteral("ColumSetups"));
  StopSetups = PopupMenu1->addAction(QStringLiteral("Stop Setups"));
  StopSetups->setObjectName(QStringLiteral("StopSetups"));

  resize(1100, 620);

  connect(NextTroubleGroup, &QPushButton::clicked, this, &TTrobbelSetups::NextTroubleGroupClick);
  connect(PreviousTroubleGroup, &QPushButton::clicked, this, &TTrobbelSetups::PreviousTroubleGroupClick);
  connect(Lagre, &QPushButton::clicked, this, &TTrobbelSetups::LagreClick);
  connect(Lukke, &QPushButton::clicked, this, &TTrobbelSetups::LukkeClick);
  connect(UavHengigAlarmCh, &QCheckBox::toggled, this, &TTrobbelSetups::UavHengigAlarmChClick);
  connect(MCUValgBox, &QListWidget::itemClicked, this, &TTrobbelSetups::MCUValgBoxChange);
  // Every spin change enables Save. Because FormShow sets these values too, it disables Save again
  // at its end.
  for (QSpinBox* spin : {AlarmTid, TrobbelAlarmMCU, MCUUavhengig, ExternalAlarmBuzzerMCU, ExternalAlarmBuzzerRelay,
                         ExternalalarmblitzMCU, ExternalalarmblitzRelay})
    connect(spin, &QSpinBox::valueChanged, this, &TTrobbelSetups::Grid1Click);
  // The enable state of the menu items is refreshed before the menu opens at the click.
  connect(Grid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    PopupMenu1Popup();
    PopupMenu1->popup(Grid1->viewport()->mapToGlobal(pos));
  });
  connect(ColumSetups, &QAction::triggered, this, &TTrobbelSetups::ColumSetupsClick);
  connect(StopSetups, &QAction::triggered, this, &TTrobbelSetups::StopSetupsClick);
  Grid1->OnSelectCell = [this](int col, int row, bool& canSelect) { Grid1SelectCell(col, row, canSelect); };
  Grid1->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) { Grid1MouseDown(b, s, x, y); };
  Grid1->OnMouseUp = [this](Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) { Grid1MouseUp(b, s, x, y); };
  Grid1->OnMouseMove = [this](Qt::KeyboardModifiers s, int x, int y) { Grid1MouseMove(s, x, y); };
  // Only a grid that reports itself modified enables Save, so the SetModified(false) after loading
  // does not.
  Grid1->OnModified = [this] {
    if (Grid1->Modified()) Grid1Click();
  };

  TrobbelSetups = this;
}

TTrobbelSetups::~TTrobbelSetups() {
  if (TrobbelSetups == this) TrobbelSetups = nullptr;
}

void TTrobbelSetups::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  // Only a show the program asks for reloads the form. A show from the window system, such as a
  // restore, keeps unsaved edits.
  if (!event->spontaneous()) FormShow();
}

bool TTrobbelSetups::eventFilter(QObject* watched, QEvent* event) {
  // A press on the read-only card field opens the card list. The event still goes on to the base
  // filter.
  if (watched == AktivMCU && event->type() == QEvent::MouseButtonPress) AktivMCUClick();
  return TBasisForm::eventFilter(watched, event);
}

void TTrobbelSetups::FormShow() {
  MCUValgBox->clear();
  // MCU1 items are numbered 1..N and MCU2 items 17..16+N. MCUValgBoxChange takes the number
  // between the parentheses.
  for (int n = 1; n <= NumberOfMCU1.load(); ++n)
    MCUValgBox->addItem(QStringLiteral("MCU1 (") + QString::number(n) + QLatin1Char(')'));
  for (int n = 17; n <= 16 + NumberOfMCU2.load(); ++n)
    MCUValgBox->addItem(QStringLiteral("MCU2 (") + QString::number(n) + QLatin1Char(')'));
  MCUValgBox->hide();

  AlarmTid->setValue(ReadVarFilInt(kSetupProgram, QStringLiteral("TroubleAlarmOffTimer"), 10));
  TrobbelAlarmMCU->setValue(ReadVarFilInt(kSetupProgram, QStringLiteral("TroubleAlarmMCU"), 1));
  UavHengigAlarmCh->setChecked(ReadVarFilBool(kSetupProgram, QStringLiteral("IndependentTroubleAlarmMCU"), false));
  ExternalAlarmBuzzerMCU->setValue(ReadVarFilInt(kSetupProgram, QStringLiteral("ExternalAlarmBuzzerMCU"), 1));
  ExternalAlarmBuzzerRelay->setValue(ReadVarFilInt(kSetupProgram, QStringLiteral("ExternalAlarmBuzzerRelay"), 0));
  ExternalalarmblitzMCU->setValue(ReadVarFilInt(kSetupProgram, QStringLiteral("ExternalalarmblitzMCU"), 1));
  ExternalalarmblitzRelay->setValue(ReadVarFilInt(kSetupProgram, QStringLiteral("ExternalalarmblitzRelay"), 0));
  const bool independent = UavHengigAlarmCh->isChecked();
  // Read from group 1 here. LesIONavn sets it again for the group on screen.
  if (independent) MCUUavhengig->setValue(ReadVarFilInt(TroubleSection(1), QStringLiteral("TroubleAlarmMCU"), 1));
  MCUUavhengig->setVisible(independent);
  TrobbelAlarmMCU->setVisible(!independent);

  for (int c = 0; c < kColumns; ++c) {
    const TroubleColumn& column = kTroubleColumns[c];
    // The header reads "number:text", for example "4:NC/NO" for the fourth column.
    Grid1->SetCells(c, 0,
                    QString::number(c + 1) + QLatin1Char(':') +
                        TranslateFormText(this, column.headerText, QLatin1String(column.header)));
    Grid1->Structs().GetCell(c, 0)->Hint = TranslateFormText(this, column.hintText, QLatin1String(column.hint));
  }
  // Read before ShowGroup, because HideColumnsNotShown decides on this flag.
  errorDosingUnit_ = ReadVarFilBool(kSetupProgram, QStringLiteral("ErrorDosingUnit"), false);
  setWindowTitle(QLatin1Char('[') + objectName() + QLatin1Char(']'));
  ShowGroup(1);
  // Disabled after loading, since the setValue calls above have enabled Save through Grid1Click.
  Lagre->setEnabled(false);
  // At least 1, so the range stays valid when no MCU1 is counted.
  const int cards = std::max(1, NumberOfMCU1.load());
  TrobbelAlarmMCU->setMaximum(cards);
  MCUUavhengig->setMaximum(cards);
}

void TTrobbelSetups::ShowGroup(int group) {
  // An open editor or drop-down belongs to the group on screen: it is closed before
  // another group fills the cells.
  Grid1->HideCombos();
  MCUValgBox->hide();
  // Out-of-range groups are clamped, so 0 shows group 1.
  group_ = std::clamp(group, 1, kGroups);
  LesIONavn();
  SettKollonneBredde();
  PreviousTroubleGroup->setEnabled(group_ > 1);
  NextTroubleGroup->setEnabled(group_ < kGroups);
  GroupCounter->setText(QString::number(group_) + QStringLiteral(" / ") + QString::number(kGroups));
}

void TTrobbelSetups::LesIONavn() {
  // The group's some 240 keys from one read of the settings file.
  const IniSectionValues setup = IniSectionValues::VarFil(TroubleSection(group_));
  AktivMCU->setText(setup.Text(QStringLiteral("TroubleMCU"), QStringLiteral("1")));
  if (UavHengigAlarmCh->isChecked()) MCUUavhengig->setValue(setup.Int(QStringLiteral("TroubleAlarmMCU"), 1));
  int address = 0;
  // Text that is no number gives address 0, which lists 16 inputs.
  if (!TextToInt(AktivMCU->text().trimmed(), &address)) address = 0;
  FillInputChoices(address);
  for (int k = 1; k <= kTroubleRowsPerGroup; ++k)
    for (int c = 0; c < kColumns; ++c)
      Grid1->SetCells(c, k, setup.Text(TroubleRowKey(kTroubleRowKeys[c], k), QLatin1String(kTroubleColumns[c].shown)));
  // Cleared so the reload itself does not count as an edit.
  Grid1->SetModified(false);
}

void TTrobbelSetups::FillInputChoices(int address) {
  Grid1->ClearComboItems(kInputCol, 0);
  // Items read "number:name". An input with no name shows its number, so unnamed input 3 reads
  // "3:3".
  Grid1->AddComboItem(kInputCol, QStringLiteral("0:Not in use"));
  // An MCU2 card has 32 inputs, an MCU card 16.
  const int inputs = address > 16 ? 32 : 16;
  const QString names = QStringLiteral("MCU") + QString::number(address);
  for (int n = 1; n <= inputs; ++n) {
    const QString name = ReadVarFil(names, QStringLiteral("Input") + QString::number(n), QString());
    Grid1->AddComboItem(kInputCol, QString::number(n) + QLatin1Char(':') + (name.isEmpty() ? QString::number(n) : name));
  }
}

void TTrobbelSetups::SettKollonneBredde() {
  // Resets to defaults first, so a column with no stored width does not keep the previous group's
  // width. Widths are stored per group under "Col" plus the group number.
  for (int c = 0; c < kColumns; ++c) Grid1->SetColWidths(c, Grid1->DefaultColWidth());
  LoadGridColumnWidths(QLatin1String(kLayoutIniFile), kWidthSection, QStringLiteral("Col") + QString::number(group_),
                       *Grid1);
  HideColumnsNotShown();
}

void TTrobbelSetups::HideColumnsNotShown() {
  Grid1->SetColWidths(kNomCol, 0);
  if (!errorDosingUnit_)
    Grid1->SetColWidths(kEduCol, 0);
  else if (Grid1->ColWidths(kEduCol) == 0)  // stored while the column was hidden
    Grid1->SetColWidths(kEduCol, Grid1->DefaultColWidth());
}

void TTrobbelSetups::NextTroubleGroupClick() {
  if (group_ < kGroups) ShowGroup(group_ + 1);
}

void TTrobbelSetups::PreviousTroubleGroupClick() {
  if (group_ > 1) ShowGroup(group_ - 1);
}

void TTrobbelSetups::LagreClick() {
  // A text still in the editor or the drop-down is part of what the user saves.
  Grid1->HideCombos();
  // Panel settings go to the Program section. The grid goes to its group in WriteGroup.
  WriteIniKeys(kSetupFile, kSetupProgram,
               {{QStringLiteral("TroubleAlarmOffTimer"), QString::number(AlarmTid->value())},
                {QStringLiteral("TroubleAlarmMCU"), QString::number(TrobbelAlarmMCU->value())},
                {QStringLiteral("IndependentTroubleAlarmMCU"), BoolToText(UavHengigAlarmCh->isChecked())},
                {QStringLiteral("ExternalAlarmBuzzerMCU"), QString::number(ExternalAlarmBuzzerMCU->value())},
                {QStringLiteral("ExternalAlarmBuzzerRelay"), QString::number(ExternalAlarmBuzzerRelay->value())},
                {QStringLiteral("ExternalalarmblitzMCU"), QString::number(ExternalalarmblitzMCU->value())},
                {QStringLiteral("ExternalalarmblitzRelay"), QString::number(ExternalalarmblitzRelay->value())}});
  // Only the group on screen is written. Other groups keep what the file holds.
  WriteGroup();
  TroubleSetupChanged = true;
  Lagre->setEnabled(false);
  Grid1->SetModified(false);
}

void TTrobbelSetups::WriteGroup() {
  // The group's some 240 keys in one rewrite of the settings file.
  std::vector<std::pair<QString, QString>> keys{
      {QStringLiteral("TroubleMCU"), AktivMCU->text()},
      {QStringLiteral("TroubleAlarmMCU"), QString::number(MCUUavhengig->value())}};
  for (int k = 1; k <= kTroubleRowsPerGroup; ++k)
    for (int c = 0; c < kColumns; ++c) keys.emplace_back(TroubleRowKey(kTroubleRowKeys[c], k), Grid1->Cells(c, k));
  WriteIniKeys(kSetupFile, TroubleSection(group_), keys);
}

void TTrobbelSetups::LukkeClick() { close(); }

void TTrobbelSetups::Grid1Click() { Lagre->setEnabled(true); }

void TTrobbelSetups::UavHengigAlarmChClick() {
  const bool independent = UavHengigAlarmCh->isChecked();
  MCUUavhengig->setVisible(independent);
  TrobbelAlarmMCU->setVisible(!independent);
  Lagre->setEnabled(true);
}

void TTrobbelSetups::AktivMCUClick() {
  const QPoint below = AktivMCU->mapTo(this, QPoint(0, AktivMCU->height()));
  // Placed just under the card field at a fixed 120 × 160 size, over the other widgets.
  MCUValgBox->setGeometry(below.x(), below.y(), 120, 160);
  MCUValgBox->show();
  MCUValgBox->raise();
  MCUValgBox->setFocus();
}

void TTrobbelSetups::MCUValgBoxChange(QListWidgetItem* item) {
  if (!item) return;
  const QString text = item->text();
  const int open = text.indexOf(QLatin1Char('('));
  const int close = text.indexOf(QLatin1Char(')'), open + 1);
  // Takes the number between the parentheses, so "MCU2 (18)" gives "18". An item without them
  // leaves the field as it was but still hides the list and enables Save.
  if (open >= 0 && close > open) AktivMCU->setText(text.mid(open + 1, close - open - 1));
  MCUValgBox->hide();
  Lagre->setEnabled(true);
}

void TTrobbelSetups::Grid1SelectCell(int col, int row, bool& canSelect) {
  // Leaving the input column needs nothing here: the grid hides the drop-down of a
  // column it leaves.
  if (row < Grid1->FixedRows()) return;
  const bool blocked = std::find(std::begin(kBlockedCols), std::end(kBlockedCols), col) != std::end(kBlockedCols);
  if (!blocked) return;
  const QString stopTable = Grid1->Cells(kStopTableCol, row).trimmed();
  int value = 0;
  // Blocks when the stop-table cell reads "TRUE" in any case, or the number 1. A stop mask such as
  // "3" does not block.
  if (stopTable.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 || (TextToInt(stopTable, &value) && value == 1))
    canSelect = false;
}

void TTrobbelSetups::Grid1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
  if (button != Qt::LeftButton) return;
  int col = -1, row = -1;
  Grid1->MouseToCell(QPoint(x, y), col, row);
  // Only data rows, and only when the SMSMessage form exists.
  if (row < Grid1->FixedRows() || !SMSMessage) return;
  QString title;
  if (col == kSmsMessageCol)
    title = QStringLiteral("Message setup");
  else if (col == kPhoneCol)
    title = QStringLiteral("SMS number or/and Mailadress");
  else
    return;
  // The editor's result replaces the cell text.
  Grid1->SetCells(col, row, SMSMessage->EditText(title, Grid1->Cells(col, row), row));
}

void TTrobbelSetups::Grid1MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
  // Only a left click: the right button opens the pop-up and must not empty a row.
  if (button != Qt::LeftButton) return;
  int col = -1, row = -1;
  Grid1->MouseToCell(QPoint(x, y), col, row);
  // Any click inside the grid, including the header row, enables Save.
  if (col < 0 || row < 0) return;
  Grid1Click();
  if (col != kIoLogCol || row < Grid1->FixedRows()) return;
  // Ticking marks the alarm-only cells "*", and unticking empties them, so anything typed there
  // before is lost.
  const bool logging = Grid1->IsChecked(kIoLogCol, row);
  for (int c : kAlarmOnlyCols) Grid1->SetCells(c, row, logging ? QStringLiteral("*") : QString());
}

void TTrobbelSetups::Grid1MouseMove(Qt::KeyboardModifiers, int x, int y) {
  int col = -1, row = -1;
  Grid1->MouseToCell(QPoint(x, y), col, row);
  // Hidden columns, with width 0, leave the hint and lastMouseCol_ unchanged.
  if (col < 0 || Grid1->ColWidths(col) <= 0) return;
  lastMouseCol_ = col;
  Panel2->setText(Grid1->Structs().GetCell(col, 0)->Hint);
}

void TTrobbelSetups::PopupMenu1Popup() {
  const bool admin = AdminAccess.load();
  ColumSetups->setEnabled(admin);
  // Stop setups needs admin access and the mouse last over the stop-table column.
  StopSetups->setEnabled(admin && lastMouseCol_ == kStopTableCol);
}

void TTrobbelSetups::ColumSetupsClick() {
  if (!AdminAccess.load() || !ColWidthForm) return;
  if (ColWidthForm->EditColumnWidths(Grid1, 0)) {
    if (AskSaveColumnWidths())
      SaveGridColumnWidths(QLatin1String(kLayoutIniFile), kWidthSection,
                           QStringLiteral("Col") + QString::number(group_), *Grid1);
  }
  // Applied again whatever the editor did, so NOM stays hidden and EDU follows ErrorDosingUnit.
  HideColumnsNotShown();
}

void TTrobbelSetups::StopSetupsClick() {
  if (!AdminAccess.load() || lastMouseCol_ != kStopTableCol || !StopForm) return;
  const int row = Grid1->Row();
  if (row < Grid1->FixedRows()) return;
  int mask = 0;
  // A cell that is not a number starts the editor at mask 0. The result is written back as a
  // number and enables Save.
  if (!TextToInt(Grid1->Cells(kStopTableCol, row).trimmed(), &mask)) mask = 0;
  const int result = StopForm->EditMask(mask);
  Grid1->SetCells(kStopTableCol, row, QString::number(result));
  Lagre->setEnabled(true);
}
