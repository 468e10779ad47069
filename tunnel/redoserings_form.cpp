/*
 * The re-dosing overview window holds one tab page per tunnel, followed by one per washer. Each
 * page holds row frames kept by column slot, plus buttons that set forced time-based columns back
 * to volume dosing. A row is filled from a re-dosing record. Its first button hands the record to
 * the StartRedosing service, and its second opens the stop dialog, which logs the halt and then
 * terminates. A run reports back through ShowRedosingProgress, which updates and re-enables the
 * row or hides it. The two global window pointers are set by the constructors and cleared by the
 * destructors.
 */
#include "tunnel/redoserings_form.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "core/colour_settings.h"
#include "core/form_translation.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/main_window_services.h"
#include "core/message_boxes.h"
#include "core/rights.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"
#include "core/translation.h"
#include "mcu/mcu12_commands.h"
#include "shell/menu_windows.h"
#include "supervision/machine_stops.h"
#include "tunnel/cbw_tables.h"
#include "tunnel/list_field.h"
#include "tunnel/redosing_record.h"
#include "washer/dosing_queue.h"
#include "washer/maskin.h"
#include "washer/redosing_files.h"
#include "washer/setup_tables.h"

// The destructor clears this only while it still points at that instance. Button2Click does
// nothing while TBasisFormForm is null.
TRedoseringsForm* RedoseringsForm = nullptr;
TTBasisFormForm* TBasisFormForm = nullptr;

namespace {

// A washer's row sits at the washer's number, and there are more washers than columns.
constexpr int kRedosingRowSlots = TRedoseringsForm::kRowSlots;
// A row of 41 at a pitch of 45 leaves 4 pixels between rows. Row n's top is n*45-44, so row 1 sits
// at 1 and row 2 at 46.
constexpr int kRedosingRowHeight = 41;
constexpr int kRedosingRowPitch = 45;
// A reset button's top is this pitch times the page's row count, plus an offset.
constexpr int kResetButtonPitch = 50;
// Windows colour values (0x00BBGGRR) of the row's texts.
constexpr int kRedosingRed = 0x0000FF;
constexpr int kRedosingYellow = 0x00FFFF;
constexpr int kRedosingLime = 0x00FF00;
constexpr int kRedosingTeal = 0x808000;
constexpr char kRedosingHelpKeyword[] = "HelpKeyword";

void PaintRedosingLabel(QLabel* label, int colour) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::Window, ColourFromValue(colour));
  palette.setColor(QPalette::WindowText, Qt::black);
  label->setPalette(palette);
  // Without auto-fill the Window colour would not be painted behind the text.
  label->setAutoFillBackground(true);
}

QLabel* RedosingRowLabel(QWidget* parent, const char* name, int width, int colour) {
  auto* label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  label->setFixedWidth(width);
  label->setAlignment(Qt::AlignCenter);
  PaintRedosingLabel(label, colour);
  return label;
}

void ShowRightsBox(const char* text) {
  ShowErrorBox(TranslateText(QStringLiteral("Warning")) + QStringLiteral(" !"), TranslateText(QLatin1String(text)));
}

void ShowTimeBasedWarning(const QString& text) {
  if (MainWindowServices* main = CurrentMainWindowServices()) main->ShowTimeBasedWarning(text);
}

// Switches the tunnel's stop relay to its fail-safe value, which lets the tunnel run.
void ReleaseRedosingStopRelay(int tunnel) {
  const TMachineStopRelay stop = ReadTunnelStopRelay(tunnel);
  if (stop.relay <= 0) return;
  bool ok = false;
  // Writes 1 when RelayValue(false) is true and 0 otherwise. ok is not checked.
  SettUtgang(QStringLiteral("Redosering"), McuComPort, stop.mcu, stop.relay, stop.RelayValue(false) ? 1 : 0, ok);
}

// Some tunnel with re-dosing on still has a re-dosing column forced to time-based dosing.
bool AnyColumnForcedTimeBased() {
  // Tunnels above kMaxTunnels are skipped even when NumberOfTunnels is larger. The scan stops at
  // the first allowed column whose flow type is 0, the value TerminateTunnelTimeBased writes.
  for (int t = 1; t <= std::min(NumberOfTunnels.load(), kMaxTunnels); ++t) {
    if (!ReadVarFilBool(TunnelSection(t), QStringLiteral("RedosingActive"), false)) continue;
    for (int r = 1; r <= kRedosingRecordColumns; ++r) {
      CbwIoRow row;
      if (ReadCbwIoRow(t, r, row) && row.redosingAllowed > 0 && row.flowType == 0) return true;
    }
  }
  return false;
}

void RequestGroupReload(int tunnel, int group) {
  // A tunnel or group out of range is ignored, so nothing is written outside TunnelGroupReload.
  if (tunnel >= 1 && tunnel <= kMaxTunnels && group >= 1 && group <= kMaxTunnelGroups)
    TunnelGroupReload[tunnel][group] = true;
}

}  // namespace

// --------------------------------------------------------------------------- the row

TRedosValgFrame::TRedosValgFrame(TRedoseringsForm& overview, int page, QWidget* parent)
    : QFrame(parent), overview_(overview), page_(page) {
  setProperty(kFrameProperty, true);
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Button1 = new QPushButton(Panel1);
  Button1->setObjectName(QStringLiteral("Button1"));
  ProductLabel = RedosingRowLabel(Panel1, "ProductLabel", 73, kRedosingRed);
  PulseLabel = RedosingRowLabel(Panel1, "PulseLabel", 57, kRedosingYellow);
  MissingLabel = RedosingRowLabel(Panel1, "MissingLabel", 43, kRedosingYellow);
  MissingLabel->setToolTip(QStringLiteral("Missing redosing pulses"));
  RecipeLabel = RedosingRowLabel(Panel1, "RecipeLabel", 201, kRedosingLime);
  Button2 = new QPushButton(Panel1);
  Button2->setObjectName(QStringLiteral("Button2"));
  for (QPushButton* button : {Button1, Button2}) button->setFixedSize(80, 37);
  auto* row = new QHBoxLayout(Panel1);
  row->setContentsMargins(2, 2, 2, 2);
  row->setSpacing(3);
  for (QWidget* w : {static_cast<QWidget*>(Button1), static_cast<QWidget*>(ProductLabel),
                     static_cast<QWidget*>(PulseLabel), static_cast<QWidget*>(MissingLabel),
                     static_cast<QWidget*>(RecipeLabel)})
    row->addWidget(w);
  row->addStretch(1);
  row->addWidget(Button2);
  // The width is only a starting size; AddRedosingRow sets the real geometry.
  resize(583, kRedosingRowHeight);
  connect(Button1, &QPushButton::clicked, this, &TRedosValgFrame::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TRedosValgFrame::Button2Click);
}

void TRedosValgFrame::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  // Panel1 is in no layout of the frame, so its width follows the frame here by hand, at a fixed
  // height.
  Panel1->setGeometry(0, 0, width(), kRedosingRowHeight);
}

// Record fields are read by 1-based position: 9 is the counter channel, 20 the product, 21 the
// recipe and 4 the dosing group. The missing count is field 12 minus field 13, so 400 and 150 show
// 250.
void TRedosValgFrame::Fill(bool washer, const QString& record) {
  washer_ = washer;
  Button1->setText(TranslateText(QStringLiteral("Redosing")));
  Button2->setText(TranslateText(QStringLiteral("Terminate")));
  Button1->setEnabled(true);
  Button2->setEnabled(true);
  MissingLabel->setToolTip(TranslateText(QStringLiteral("Missing pulses to redose")));
  // This value is kept on the window, not the row, so the row filled last sets the counter in
  // every row's tooltip.
  overview_.pulseHintChannel_ = GetFieldInt(record, 9);
  ProductLabel->setText(GetFieldText(record, 20));
  // Kept so that ShowRecipeKind(3) can bring the recipe back after the flush texts.
  keptRecipe_ = GetFieldText(record, 21);
  RecipeLabel->setText(keptRecipe_);
  RecipeLabel->setProperty(kRedosingHelpKeyword, keptRecipe_);
  PulseLabel->setText(TranslateText(QStringLiteral("PreWater")));
  PulseLabel->setToolTip(TranslateText(washer ? QStringLiteral("Dosing group") : QStringLiteral("Actual number of pulses")));
  MissingLabel->setText(QString::number(GetFieldInt(record, 12) - GetFieldInt(record, 13)));
  MissingLabel->setVisible(!washer);
  ProductLabel->setVisible(!washer);
  if (washer) {
    PulseLabel->setFixedWidth(110);
    PulseLabel->setText(TranslatedEventText(GetFieldInt(record, 4)));
    PaintRedosingLabel(PulseLabel, kRedosingTeal);
  } else {
    PulseLabel->setFixedWidth(57);
    PaintRedosingLabel(PulseLabel, kRedosingYellow);
  }
  // The raw record is kept for the two click handlers.
  copy_ = record;
}

// Any other kind, 0 included, leaves the text as it is.
void TRedosValgFrame::ShowRecipeKind(int kind) {
  if (kind == 1)
    RecipeLabel->setText(TranslateText(QStringLiteral("Wait for water flushing")));
  else if (kind == 2)
    RecipeLabel->setText(TranslateText(QStringLiteral("Wait for air flushing")));
  else if (kind == 3)
    RecipeLabel->setText(keptRecipe_);
}

void TRedosValgFrame::Button1Click() {
  if (washer_) {
    // The washer re-doses the held columns itself.
    ReleaseWasherRedosing(GetFieldInt(copy_, 1), false);
    hide();
    return;
  }
  // Without the service the click does nothing and both buttons stay enabled.
  if (!TunnelDosing().StartRedosing) return;
  // Missing fields of a short record read as 0 or empty.
  RedosingRecord copy;
  RedosingRecord::Parse(copy_, copy);
  // An earlier run of this column may have changed the counts since the row was made.
  RedosingRecord fresh;
  RedosingRecord::Parse(ReadVarFil(TunnelSection(GetFieldInt(copy_, 1)),
                                   QStringLiteral("Redosing") + QString::number(GetFieldInt(copy_, 8)), QString()),
                        fresh);
  MissingLabel->setText(QString::number(GetFieldInt(copy_, 12) - GetFieldInt(copy_, 13)));
  // The buttons stay disabled until a progress call with state 1 or 4 enables them again. State 2
  // hides the row instead.
  Button1->setEnabled(false);
  Button2->setEnabled(false);
  TunnelDosing().StartRedosing(copy, fresh);
}

void TRedosValgFrame::Button2Click() {
  // The rights check comes before the dialog, so an unauthorised user never sees it.
  if (!RightRedosingControl) {
    ShowRightsBox("Active user not authorized to halt redosing");
    return;
  }
  TTBasisFormForm* dialog = TBasisFormForm;
  if (!dialog) return;
  const int machine = GetFieldInt(copy_, 1);
  const int column = GetFieldInt(copy_, 8);
  const int group = GetFieldInt(copy_, 4);
  dialog->Tunnel = machine;
  dialog->Column = column;
  // The time-based choice is offered only for a tunnel row.
  dialog->Tidsbasert->setVisible(!washer_);
  // The dialog accepts only a name of at least 3 characters and a comment of at least 4.
  // Cancelling changes nothing.
  if (dialog->exec() != QDialog::Accepted) return;

  // Only a tunnel column can go time-based; a washer's line says it did not.
  const bool timeBased = !washer_ && dialog->Tidsbasert->isChecked();
  // The file code is the washer number for a washer and 100 plus the tunnel for a tunnel, so
  // tunnel 2 writes to 102.
  AppendRedosingFileFields(washer_ ? machine : 100 + machine, QLatin1String(kRedosingHaltHeading),
                           {GetFieldText(copy_, 20), GetFieldText(copy_, 21), QStringLiteral("-"),
                            TranslateText(QStringLiteral("Redosing halt")), dialog->Redoseringsnavn->text(),
                            dialog->CommentEdit->text(), timeBased ? QStringLiteral("1") : QStringLiteral("0")});
  if (washer_)
    TerminateWasher(machine);
  else if (timeBased)
    TerminateTunnelTimeBased(machine, group, column);
  // Without time-based dosing the record stays for the next scan.
  dialog->Redoseringsnavn->clear();
  dialog->CommentEdit->clear();
  // The frame keeps its slot and the page's row count is unchanged; FormShow resets the counts on
  // the next showing.
  hide();
}

void TRedosValgFrame::TerminateTunnelTimeBased(int tunnel, int group, int column) {
  const QString section = TunnelSection(tunnel);
  const QString key = QString::number(column);
  // The column's current flow type (CBWIO field 7) is saved in the same write that empties the
  // record, so ResetColumnClick can restore it.
  const QString flowType = GetFieldText(ReadIni(QLatin1String(kCbwIoFile), section, key, QString()), 7);
  WriteVarFilKeys(section,
                  {{QStringLiteral("RedosingFlowType") + key, flowType}, {QStringLiteral("Redosing") + key, QString()}});
  // The column now doses by time, without a counter.
  WriteIniRowField(QLatin1String(kCbwIoFile), section, key, QStringLiteral("0"), 7);
  // The group is marked in TunnelGroupReload.
  RequestGroupReload(tunnel, group);
  WriteVarFil(section, QStringLiteral("RedosingSetToOff") + key, BoolToText(true));
  // The row's own top within the container becomes the reset button's offset.
  overview_.AddResetButton(tunnel, group, GetFieldText(copy_, 20), y(), column);
  ShowTimeBasedWarning(TranslateText(QStringLiteral("Caution! hygiene controled dosing system, forced to off")));
  // This program-wide flag is cleared only by ResetColumnClick, and only once no forced column is
  // left.
  WriteVarFil(QStringLiteral("Program"), QStringLiteral("TimeBasedDosing"), BoolToText(true));
  ReleaseRedosingStopRelay(tunnel);
  ReleaseTunnelWithoutRedosing(section);
}

void TRedosValgFrame::TerminateWasher(int washer) {
  ReleaseWasherRedosing(washer, true);
  const QString section = WasherSection(washer);
  std::vector<std::pair<QString, QString>> emptied;
  for (int c = 1; c <= kRedosingRecordColumns; ++c) {
    emptied.emplace_back(QStringLiteral("Redosing") + QString::number(c), QString());
    emptied.emplace_back(QStringLiteral("TotalPulser") + QString::number(c), QString());
  }
  // All the record and pulse-total keys of the washer are emptied in one write.
  WriteVarFilKeys(section, emptied);
  // Only rows that exist: a short-dosing count of a missing row is no row at all.
  for (int r = 1; r <= kRedosingRecordColumns; ++r)
    if (!ReadIni(QStringLiteral("MachineIO"), section, QString::number(r), QString()).isEmpty())
      WriteIniRowField(QStringLiteral("MachineIO"), section, QString::number(r), QStringLiteral("0"), 21);
  ReleaseDosingTurn(washer);
  // The washer's run only releases its stop relay.
  if (TunnelDosing().StartWasherRedosing) TunnelDosing().StartWasherRedosing(washer);
}

// --------------------------------------------------------------------------- the stop dialog

TTBasisFormForm::TTBasisFormForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("TBasisFormForm"));
  Label1 = new QLabel(QStringLiteral("Your name"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setProperty(kTagProperty, 1);
  Redoseringsnavn = new QLineEdit(this);
  Redoseringsnavn->setObjectName(QStringLiteral("Redoseringsnavn"));
  Label2 = new QLabel(QStringLiteral("Your commentary  to stop redosing"), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setProperty(kTagProperty, 2);
  CommentEdit = new QLineEdit(this);
  CommentEdit->setObjectName(QStringLiteral("CommentEdit"));
  Button1 = PlainButton(this, "Button1", "Continue");
  Button1->setProperty(kTagProperty, 3);
  Tidsbasert = new QCheckBox(QStringLiteral("Set product timebased"), this);
  Tidsbasert->setObjectName(QStringLiteral("Tidsbasert"));
  Tidsbasert->setProperty(kTagProperty, 4);
  // The box starts checked, so a tunnel halt is time-based unless the operator unchecks it.
  Tidsbasert->setChecked(true);
  Panel1 = new QLabel(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameShape(QFrame::Panel);
  Panel1->setFrameShadow(QFrame::Sunken);
  Panel1->setMinimumHeight(24);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(Redoseringsnavn);
  layout->addWidget(Label2);
  layout->addWidget(CommentEdit);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Button1);
  buttons->addWidget(Tidsbasert);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  layout->addWidget(Panel1);
  connect(Button1, &QPushButton::clicked, this, &TTBasisFormForm::Button1Click);
  resize(380, 210);
  // Only the latest instance is reachable through the global pointer.
  TBasisFormForm = this;
}

TTBasisFormForm::~TTBasisFormForm() {
  if (TBasisFormForm == this) TBasisFormForm = nullptr;
}

void TTBasisFormForm::showEvent(QShowEvent* event) {
  // The title is translated again at each showing.
  FormShow();
  TBasisForm::showEvent(event);
}

void TTBasisFormForm::FormShow() { setWindowTitle(TranslateText(QStringLiteral("Redosing terminate"))); }

void TTBasisFormForm::Button1Click() {
  // A name such as "Al" is refused and "Ali" passes. On a refusal the reason shows in Panel1 and
  // the dialog stays open.
  if (Redoseringsnavn->text().size() < 3) {
    Panel1->setText(TranslateText(QStringLiteral("Username to shoort")));
    return;
  }
  if (CommentEdit->text().size() < 4) {
    Panel1->setText(TranslateText(QStringLiteral("Your comment to shoort")));
    return;
  }
  accept();
}

// --------------------------------------------------------------------------- the overview

TRedoseringsForm::TRedoseringsForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("RedoseringsForm"));
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  ScrollBox1->setWidgetResizable(true);
  // The page control fills the box; each page scrolls its own rows.
  ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  PageControl1 = new QTabWidget;
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  ScrollBox1->setWidget(PageControl1);
  Panel1 = new QLabel(QStringLiteral("Redosing menu"), this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setAlignment(Qt::AlignCenter);
  Panel1->setFixedHeight(41);
  Button1 = PlainButton(Panel1, "Button1", "Redosing report");
  auto* panelRow = new QHBoxLayout(Panel1);
  panelRow->setContentsMargins(4, 4, 4, 4);
  panelRow->addWidget(Button1);
  panelRow->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(ScrollBox1, 1);
  layout->addWidget(Panel1);
  // The timer deletes the hidden reset button one second after its click, then stops itself.
  SlettButtonTimer = new QTimer(this);
  SlettButtonTimer->setObjectName(QStringLiteral("SlettButtonTimer"));
  SlettButtonTimer->setInterval(1000);
  connect(SlettButtonTimer, &QTimer::timeout, this, &TRedoseringsForm::SlettButtonTimerTimer);
  connect(Button1, &QPushButton::clicked, this, &TRedoseringsForm::Button1Click);
  resize(578, 544);
  RedoseringsForm = this;
}

TRedoseringsForm::~TRedoseringsForm() {
  if (RedoseringsForm == this) RedoseringsForm = nullptr;
}

void TRedoseringsForm::showEvent(QShowEvent* event) {
  // A change of the window's style shows it again; that is no new showing.
  if (!restyling_) FormShow();
  TBasisForm::showEvent(event);
}

void TRedoseringsForm::FormShow() {
  setWindowTitle(TranslateText(QStringLiteral("Redosering overview")));
  // Row counts start from zero at each showing, so rows are placed from the top again. The pages
  // themselves are built only once.
  for (auto& [number, page] : pages_) page.rows = 0;
  if (pagesBuilt_) return;
  for (int t = 1; t <= NumberOfTunnels; ++t) AddPage(false);
  for (int w = 1; w <= NumberOfWashers; ++w) AddPage(true);
  pagesBuilt_ = true;
}

void TRedoseringsForm::AddPage(bool washer) {
  // Pages are numbered in the order they are added. With 3 tunnels, washer 1 is page 4, and its
  // washer number is found again as number minus NumberOfTunnels.
  const int number = PageControl1->count() + 1;
  auto* sheet = new QWidget;
  sheet->setObjectName(QStringLiteral("RedoseringTabSheet") + QString::number(number));
  sheet->setProperty(kTagProperty, number);
  QString caption;
  bool visible = false;
  if (washer) {
    const int w = number - NumberOfTunnels;
    const QString section = WasherSection(w);
    caption = ReadVarFil(section, QStringLiteral("Name"), QStringLiteral("Washer :") + QString::number(w));
    visible = ReadVarFilBool(section, QStringLiteral("RedoseringIBruk"), false);
  } else {
    const QString section = TunnelSection(number);
    caption = ReadVarFil(section, QStringLiteral("Name"), QStringLiteral("Tunnel :") + QString::number(number));
    visible = ReadVarFilBool(section, QStringLiteral("RedosingActive"), false);
  }
  auto* box = new QScrollArea(sheet);
  box->setObjectName(QStringLiteral("RedoseringBakgrunn") + QString::number(number));
  box->setWidgetResizable(true);
  auto* container = new QWidget;
  container->setObjectName(QStringLiteral("RedoseringRader") + QString::number(number));
  box->setWidget(container);
  auto* fill = new QVBoxLayout(sheet);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(box);
  const int index = PageControl1->addTab(sheet, caption);
  // When re-dosing is not in use the tab is hidden, but the page still exists and can take rows.
  PageControl1->setTabVisible(index, visible);
  RedosingPage& page = pages_[number];
  page.sheet = sheet;
  page.box = box;
  page.container = container;
}

TRedoseringsForm::RedosingPage* TRedoseringsForm::FindPage(int page) {
  const auto found = pages_.find(page);
  return found == pages_.end() ? nullptr : &found->second;
}

const TRedoseringsForm::RedosingPage* TRedoseringsForm::FindPage(int page) const {
  const auto found = pages_.find(page);
  return found == pages_.end() ? nullptr : &found->second;
}

void TRedoseringsForm::ShowWhenHidden() {
  if (!isVisible()) show();
}

// geometry().bottom()+1 is top plus height, so a row at 46 with height 41 gives 87. The minimum
// height makes the scroll area scroll to the lowest visible row.
void TRedoseringsForm::FitContainer(QWidget* container) {
  int bottom = 0;
  for (QWidget* child : container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (!child->isHidden()) bottom = std::max(bottom, child->geometry().bottom() + 1);
  container->setMinimumHeight(bottom);
}

void TRedoseringsForm::AddRedosingRow(int page, int column, bool washer, const QString& record) {
  // A column outside the slots is ignored before the window is shown, and frames is indexed by
  // column.
  if (column < 1 || column > kRedosingRowSlots) return;
  ShowWhenHidden();
  RedosingPage* p = FindPage(page);
  if (!p) return;
  // The row's place comes from the order rows are added, not from its column. The second row added
  // sits at 46 whatever its column.
  const int n = ++p->rows;
  TRedosValgFrame*& frame = p->frames[static_cast<std::size_t>(column)];
  // A frame is made once per column and then reused, so filling a column again moves and refills
  // its frame.
  if (!frame) {
    frame = new TRedosValgFrame(*this, page, p->container);
    frame->setObjectName(QStringLiteral("Redosering") + QString::number(page) + QString::number(column));
  }
  // The width follows the outer box, less 18 for the page's own scroll bar.
  frame->setGeometry(1, n * kRedosingRowPitch - 44, ScrollBox1->width() - 18, kRedosingRowHeight);
  frame->show();
  frame->Fill(washer, record);
  FitContainer(p->container);
}

void TRedoseringsForm::AddRedosingRow(int entry, int column, const QString& rowText) {
  // A page above NumberOfTunnels is a washer page.
  AddRedosingRow(entry, column, entry > NumberOfTunnels, rowText);
}

void TRedoseringsForm::AddResetButton(int page, int group, const QString& productName, int topOffset, int column) {
  ShowWhenHidden();
  RedosingPage* p = FindPage(page);
  if (!p) return;
  auto* button = new QPushButton(p->container);
  button->setObjectName(QStringLiteral("ResetKnapp") + QString::number(page) + QString::number(column));
  // With 2 rows and an offset of 46 the button sits at 146.
  const int top = p->rows * kResetButtonPitch + topOffset;
  button->setGeometry(5, top, 540, 41);
  QFont font = button->font();
  font.setPointSize(13);
  button->setFont(font);
  button->setCursor(Qt::PointingHandCursor);
  button->setProperty(kTagProperty, page);
  // The three properties carry the tunnel, column and group that ResetColumnClick reads back.
  button->setProperty(kHelpContextProperty, column);
  button->setProperty(kRedosingHelpKeyword, group);
  const QString product = FieldText(productName);
  // The stored order is page;group;column;top;product, which the second overload reads back as
  // fields 1 to 5. The product is stored through FieldText, while the button shows the raw name.
  WriteVarFil(TunnelSection(page), QStringLiteral("SetBackToVolumeDosing") + QString::number(column),
              QStringList{QString::number(page), QString::number(group), QString::number(column), QString::number(top),
                          product}
                  .join(QLatin1Char(';')));
  button->setText(TranslateText(QStringLiteral("Set back to volume dosing, column")) + QStringLiteral(": ") +
                  QString::number(column) + QLatin1Char(' ') + TranslateText(QStringLiteral("Product name")) +
                  QStringLiteral(": ") + productName);
  connect(button, &QPushButton::clicked, this, [this, button] { ResetColumnClick(button); });
  button->show();
  FitContainer(p->container);
}

void TRedoseringsForm::AddResetButton(int entry, const QString& rowText) {
  Q_UNUSED(entry);
  // Field 4 is the stored top, passed here as the offset.
  AddResetButton(GetFieldInt(rowText, 1), GetFieldInt(rowText, 2), GetFieldText(rowText, 5), GetFieldInt(rowText, 4),
                 GetFieldInt(rowText, 3));
}

void TRedoseringsForm::ResetColumnClick(QPushButton* button) {
  if (!RightRedosingControl) {
    ShowRightsBox("Active user not authorized to set back to volumebased dosing");
    return;
  }
  const int tunnel = NumberProperty(button, kTagProperty);
  const int column = NumberProperty(button, kHelpContextProperty);
  const int group = NumberProperty(button, kRedosingHelpKeyword);
  const QString section = TunnelSection(tunnel);
  const QString key = QString::number(column);
  // The flow type saved at termination is written back, or 1 when none was saved.
  WriteIniRowField(QLatin1String(kCbwIoFile), section, key,
                   ReadVarFil(section, QStringLiteral("RedosingFlowType") + key, QStringLiteral("1")), 7);
  WriteVarFil(section, QStringLiteral("RedosingSetToOff") + key, BoolToText(false));
  RequestGroupReload(tunnel, group);
  // The warning and the program flag are cleared only when no re-dosing column anywhere is still
  // forced time-based.
  if (!AnyColumnForcedTimeBased()) {
    ShowTimeBasedWarning(QString());
    WriteVarFil(QStringLiteral("Program"), QStringLiteral("TimeBasedDosing"), BoolToText(false));
  }
  // The button is still in its own click: the timer frees it afterwards. One still
  // waiting from an earlier click goes now.
  button->hide();
  if (slettButton_ && slettButton_ != button) delete slettButton_.data();
  slettButton_ = button;
  SlettButtonTimer->start();
}

void TRedoseringsForm::SlettButtonTimerTimer() {
  delete slettButton_.data();
  slettButton_ = nullptr;
  SlettButtonTimer->stop();
}

void TRedoseringsForm::ShowRedosingProgress(int page, int column, int state, int kind, int total, int value) {
  // A column outside the slots, an unknown page or a slot without a frame is ignored.
  if (column < 1 || column > kRedosingRowSlots) return;
  RedosingPage* p = FindPage(page);
  TRedosValgFrame* row = p ? p->frames[static_cast<std::size_t>(column)] : nullptr;
  if (!row) return;
  if (value >= 0) {
    row->PulseLabel->setText(QString::number(value));
    row->PulseLabel->setToolTip(QStringLiteral("Received number of pulses from counter :") +
                                QString::number(pulseHintChannel_));
  }
  if (total >= 0) row->MissingLabel->setText(QString::number(total));
  // State 1 (pre-water missing) and state 4 (flushes ended) give the row back to the operator.
  // State 2 (executed) hides it and lowers the page's row count, never below 0.
  if (state == 1 || state == 4) {
    row->Button1->setEnabled(true);
    row->Button2->setEnabled(true);
  } else if (state == 2) {
    row->hide();
    p->rows = std::max(0, p->rows - 1);
  }
  // Kinds 1 and 2 show the flush texts and kind 3 restores the recipe.
  row->ShowRecipeKind(kind);
}

void TRedoseringsForm::CloseRedosingWindow() {
  if (isVisible()) close();
}

void TRedoseringsForm::SetStayOnTop(bool on) {
  if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on) return;
  const bool shown = isVisible();
  // Changing the flag hides a shown window, and showing it again would run FormShow and reset the
  // row counts; restyling_ stops that.
  restyling_ = true;
  setWindowFlag(Qt::WindowStaysOnTopHint, on);
  if (shown) show();
  restyling_ = false;
}

void TRedoseringsForm::Button1Click() {
  if (!RightRedosingControl) {
    ShowRightsBox("Active user not authorized to show redosing results");
    return;
  }
  SetStayOnTop(true);
  ShowMenuWindowModal(QStringLiteral("TRedoseringsRapport"));
  // The window is left without stay-on-top once the modal report closes, whatever it was before.
  SetStayOnTop(false);
}

TRedosValgFrame* TRedoseringsForm::Row(int page, int column) const {
  const RedosingPage* p = FindPage(page);
  if (!p || column < 1 || column > kRedosingRowSlots) return nullptr;
  // A column out of range or an unknown page gives null, as does a slot that never had a row.
  return p->frames[static_cast<std::size_t>(column)];
}

int TRedoseringsForm::RowCount(int page) const {
  const RedosingPage* p = FindPage(page);
  return p ? p->rows : 0;
}

QWidget* TRedoseringsForm::PageContainer(int page) const {
  const RedosingPage* p = FindPage(page);
  return p ? p->container : nullptr;
}
