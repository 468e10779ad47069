/*
 * Shows the washer side's process picture: a frame for each setup row in each pump group, the
 * group's water, air and third line frames, and a valve frame for each washer that uses the group.
 * FormShow rebuilds everything on each program-driven show from the MachineDosing heading and each
 * washer's MachineIO rows. When more than one group is used, the groups go on tabs; otherwise
 * everything sits in a single scroll area. The popup's display options are stored in the var file
 * and take effect by closing and reshowing the window. ShowPumpState and ShowColumnProgress then
 * update frames found by group, slot and washer, reporting bad indices as software errors.
 */
#include "washer/maskinprosess.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include <set>

#include "core/col_width_form.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "core/settings_rows.h"
#include "core/translation.h"
#include "mcu/card_families.h"
#include "platform/message_box.h"
#include "shell/system_oppsett.h"
#include "washer/prosess_bilde_m.h"
#include "washer/ventil_frame.h"

// Set by the constructor. The destructor clears it only while it still points at that instance.
TMaskinprosess* Maskinprosess = nullptr;

namespace {

const QString kPictureProgram = QStringLiteral("Program");
// Rows per washer in MachineIO. Row r takes part only when field r+2 of the heading's ColWidths is
// positive.
constexpr int kSetupRows = 36;
constexpr int kFrameTop = 10;
constexpr int kFirstValveLeft = 10;
// Valve frames sit this far down, below the pump frames, plus 35 for each checked counter, timer,
// I/O or I/O-name option.
constexpr int kBaseRowHeight = 90;
constexpr int kRowHeightPerOption = 35;
// A valve output above this shows the valve frame without its valve picture.
constexpr int kLastValveOutput = 22;

// The water, air and third line frames of group g.
int WaterLineSlot(int group) { return 3 * group + 34; }

QString Extractor(int washer) { return QStringLiteral("Extractor") + QString::number(washer); }
QString McuSection(int card) { return QStringLiteral("MCU") + QString::number(card); }
QString OutputName(int card, int output) {
  return ReadVarFil(McuSection(card), QStringLiteral("Output") + QString::number(output), QStringLiteral("??"));
}
// Returns only the first value of the pair stored in the given field.
int FirstOfPair(const QString& row, int field) {
  int a = 0, b = 0;
  GetFieldPair(row, field, a, b);
  return a;
}

}  // namespace

// What one build keeps between the rows: read once from the tables, then the place of the
// next frame in each group's area.
struct TMaskinprosess::BuildState {
  // The arrays are indexed from 1 by washer, row and group, and index 0 stays unused.
  int washers = 0;
  std::array<QString, kMaxWashers + 1> names;
  std::array<std::array<QString, kSetupRows + 1>, kMaxWashers + 1> rows;
  // Whether each setup row counts, taken from the heading's column widths.
  std::array<bool, kSetupRows + 1> counts{};
  // Heading text whose field r holds the product number of row r.
  QString products;
  // Groups used by any counting row. These decide which tabs are visible.
  std::set<int> used;
  // Groups each washer's counting rows use. Each of them gets one valve frame for that washer.
  std::array<std::set<int>, kMaxWashers + 1> usedBy;
  // Card and output come from fields 13 and 14; the last counting row of a washer in a group wins.
  std::array<std::array<int, kPumpGroups + 1>, kMaxWashers + 1> valveCard{};
  std::array<std::array<int, kPumpGroups + 1>, kMaxWashers + 1> valveOutput{};
  // The last counting row of each group: its card and outputs go to the group's lines.
  std::array<QString, kPumpGroups + 2> lastRow;
  // Next x position of a pump frame in each group, starting at 1. Valve frames start at 10.
  std::array<int, kPumpGroups + 2> left{};
  std::array<int, kPumpGroups + 2> valveLeft{};
  // y position of the valve frames, grown by the checked display options.
  int rowHeight = kBaseRowHeight;
};

// The tab widget and the single scroll area share one layout, and the tabs start hidden; FormShow
// decides which of the two is shown.
TMaskinprosess::TMaskinprosess(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("Maskinprosess"));
  setWindowFlag(Qt::WindowMinMaxButtonsHint);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  Bakgrunn0 = new QScrollArea(this);
  Bakgrunn0->setObjectName(QStringLiteral("Bakgrunn0"));
  Bakgrunn0->setWidget(new QWidget);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(PageControl1);
  layout->addWidget(Bakgrunn0);
  PageControl1->hide();

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  // Items with a non-zero help context are checkable display options that rebuild the picture
  // through DisplayItemClick. ResetIOCheck has context 0, so it is connected on its own below.
  auto item = [this](const char* name, const char* caption, int helpContext) {
    QAction* action = PopupMenu1->addAction(QLatin1String(caption));
    action->setObjectName(QLatin1String(name));
    action->setProperty(kHelpContextProperty, helpContext);
    if (helpContext != 0) {
      action->setCheckable(true);
      connect(action, &QAction::triggered, this, [this, action] { DisplayItemClick(action); });
    }
    return action;
  };
  ShowIO = item("ShowIO", "Show I/O", -1);
  ShowCnt = item("ShowCnt", "Show Counters", -2);
  ShowTim = item("ShowTim", "Show Timers", -3);
  ShowIONames = item("ShowIONames", "Show IO-Name's", -4);
  ResetIOCheck = item("ResetIOCheck", "Reset I/O Check", 0);
  connect(ResetIOCheck, &QAction::triggered, this, [this] { ResetIOCheckClick(); });
  ShowValveIO1 = item("ShowValveIO1", "Show Valve I/O", -6);
  ShowValveIONames1 = item("ShowValveIONames1", "Show Valve I/O Name's", -7);
  ShowValveTimers1 = item("ShowValveTimers1", "Show Valve Timers", -8);

  BindTranslationHandler(PageControl1, TranslatedControl::PageControl);
  // The program ends without destroying its windows: the layout is stored then, as when
  // the window is destroyed.
  if (QCoreApplication::instance())
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &TMaskinprosess::FormDestroy);
  // The rights hook closes the picture window when it is open. The destructor clears the hook
  // again.
  RightsWindowHook(RightsWindow::WasherPicture).CloseWhenOpen = [this] {
    if (isVisible()) close();
  };
  // FormCreate needs the popup actions built above, because it sets their check marks.
  Maskinprosess = this;
  FormCreate();
}

TMaskinprosess::~TMaskinprosess() {
  // FormDestroy may already have run on aboutToQuit; running it again writes the layout and
  // options a second time.
  FormDestroy();
  // An empty hook set replaces the one that captures this, so the rights code no longer calls into
  // the destroyed window.
  RightsWindowHook(RightsWindow::WasherPicture) = RightsWindowHooks();
  if (Maskinprosess == this) Maskinprosess = nullptr;
}

void TMaskinprosess::FormCreate() {
  const QString layout = QLatin1String(kLayoutIniFile);
  const QString name = objectName();
  // The geometry falls back to 40, 40 and 900 by 500. When nothing is stored, only the I/O names
  // option starts checked.
  setGeometry(ReadIniInt(layout, kPictureProgram, name + QStringLiteral("Left"), 40),
              ReadIniInt(layout, kPictureProgram, name + QStringLiteral("Top"), 40),
              ReadIniInt(layout, kPictureProgram, name + QStringLiteral("Width"), 900),
              ReadIniInt(layout, kPictureProgram, name + QStringLiteral("Height"), 500));
  const IniSectionValues program = IniSectionValues::VarFil(kPictureProgram);
  ShowIO->setChecked(program.Bool(QStringLiteral("ShowExIO"), false));
  ShowCnt->setChecked(program.Bool(QStringLiteral("ShowExCnt"), false));
  ShowTim->setChecked(program.Bool(QStringLiteral("ShowExTim"), false));
  ShowIONames->setChecked(program.Bool(QStringLiteral("ShowExIONames"), true));
  ShowValveIONames1->setChecked(program.Bool(QStringLiteral("ShowValveIONames"), false));
  ShowValveTimers1->setChecked(program.Bool(QStringLiteral("ShowValveTim"), false));
  ShowValveIO1->setChecked(program.Bool(QStringLiteral("ShowValveIO"), false));
}

void TMaskinprosess::FormDestroy() {
  const QString name = objectName();
  // The geometry goes to the layout file and the options to the var file as "True" or "False",
  // under the same keys FormCreate reads.
  WriteIniKeys(QLatin1String(kLayoutIniFile), kPictureProgram,
               {{name + QStringLiteral("Top"), QString::number(y())},
                {name + QStringLiteral("Left"), QString::number(x())},
                {name + QStringLiteral("Height"), QString::number(height())},
                {name + QStringLiteral("Width"), QString::number(width())}});
  auto state = [](const QAction* item) { return item->isChecked() ? QStringLiteral("True") : QStringLiteral("False"); };
  WriteVarFilKeys(kPictureProgram, {{QStringLiteral("ShowExIO"), state(ShowIO)},
                                    {QStringLiteral("ShowExCnt"), state(ShowCnt)},
                                    {QStringLiteral("ShowExTim"), state(ShowTim)},
                                    {QStringLiteral("ShowExIONames"), state(ShowIONames)},
                                    {QStringLiteral("ShowValveIONames"), state(ShowValveIONames1)},
                                    {QStringLiteral("ShowValveTim"), state(ShowValveTimers1)},
                                    {QStringLiteral("ShowValveIO"), state(ShowValveIO1)}});
}

void TMaskinprosess::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  // Only program-driven shows rebuild the frames. A show caused by the window system, such as
  // restoring a minimized window, keeps them as they are.
  if (!event->spontaneous()) FormShow();
}

void TMaskinprosess::closeEvent(QCloseEvent* event) {
  // ManualOutputsAllowClose can refuse, and ignoring the event then keeps the window open.
  if (!ManualOutputsAllowClose(ProcessPicture::Washer)) {
    event->ignore();
    return;
  }
  TBasisForm::closeEvent(event);
}

void TMaskinprosess::contextMenuEvent(QContextMenuEvent* event) {
  // Visibility is set just before each popup, so it follows the current AdminAccess.
  PreparePopup();
  PopupMenu1->exec(event->globalPos());
}

void TMaskinprosess::PreparePopup() {
  for (QAction* display : {ShowIO, ShowCnt, ShowTim, ShowIONames, ShowValveIO1, ShowValveIONames1, ShowValveTimers1})
    display->setVisible(AdminAccess);
  // The reset is offered only to admins, and only while manual pump outputs have been counted.
  ResetIOCheck->setVisible(AdminAccess && ManualPumpOutputCount > 0);
}

void TMaskinprosess::DisplayItemClick(QAction*) {
  // The check mark has changed with the click; the frames follow at the next showing,
  // which a refused close puts off.
  close();
  show();
}

void TMaskinprosess::ResetIOCheckClick() {
  // Repeats the popup's conditions, so the reset runs only with admin access and counted outputs.
  if (!AdminAccess || ManualPumpOutputCount == 0) return;
  ResetManualOutputCount(ProcessPicture::Washer);
}

void TMaskinprosess::AddGroupPage() {
  // Pages are numbered from 1. The page's Tag, 10 + k, is also the translation id of its caption,
  // which defaults to "PGroup k".
  const int k = PageControl1->count() + 1;
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("TabSheet") + QString::number(k));
  page->setProperty("Tag", 10 + k);
  page->setContextMenuPolicy(Qt::DefaultContextMenu);
  auto* area = new QScrollArea(page);
  area->setObjectName(QStringLiteral("Bakgrunn") + QString::number(k) + QLatin1Char('_') + QString::number(k));
  area->setWidget(new QWidget);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(area);
  PageControl1->addTab(page, TranslateFormText(this, 10 + k, QStringLiteral("PGroup ") + QString::number(k)));
}

QScrollArea* TMaskinprosess::GroupArea(int group) const {
  // With a single group, or for a group without a tab, frames go to Bakgrunn0, which is hidden
  // while tabs are in use.
  if (highestGroup_ <= 1 || group < 1 || group > PageControl1->count()) return Bakgrunn0;
  // The page's first scroll area is the one AddGroupPage placed there.
  return PageControl1->widget(group - 1)->findChild<QScrollArea*>();
}

QWidget* TMaskinprosess::GroupCanvas(int group) const { return GroupArea(group)->widget(); }

TProsessBildeM* TMaskinprosess::PumpFrame(int group, int slot) const {
  // Out-of-range indices give null instead of reading outside pumps_, which is indexed from 1.
  if (group < 1 || group > kPumpGroups || slot < 1 || slot > kPumpSlots) return nullptr;
  return pumps_[static_cast<std::size_t>(group)][static_cast<std::size_t>(slot)];
}

TVentilFrame* TMaskinprosess::ValveFrame(int group, int washer) const {
  if (group < 1 || group > kPumpGroups || washer < 1 || washer > kMaxWashers) return nullptr;
  return valves_[static_cast<std::size_t>(group)][static_cast<std::size_t>(washer)];
}

void TMaskinprosess::FreeFrames() {
  for (auto& group : pumps_)
    for (auto& frame : group) {
      // Entries are cleared after deletion, so PumpFrame and ValveFrame find no frame until a
      // build creates it again.
      delete frame.data();
      frame = nullptr;
    }
  for (auto& group : valves_)
    for (auto& frame : group) {
      delete frame.data();
      frame = nullptr;
    }
}

// The caller keeps group and slot within pumps_. The frame takes the current display options and
// sits at the top of its group's canvas.
TProsessBildeM* TMaskinprosess::NewFrame(int group, int slot, int left) {
  auto* frame = new TProsessBildeM(ProcessPicture::Washer, GroupCanvas(group));
  frame->setObjectName(QStringLiteral("MaskinProsess") + QString::number(group) + QLatin1Char('_') + QString::number(slot));
  frame->SetDisplayOptions(ShowIO->isChecked(), ShowCnt->isChecked(), ShowTim->isChecked(), ShowIONames->isChecked());
  frame->move(left, kFrameTop);
  pumps_[static_cast<std::size_t>(group)][static_cast<std::size_t>(slot)] = frame;
  return frame;
}

void TMaskinprosess::FormShow() {
  BuildState state;
  // 1
  setWindowTitle(ReadVarFil(kPictureProgram, QStringLiteral("Projectname"), QString()));
  const QString widths = ReadIni(QStringLiteral("MachineDosing"), QStringLiteral("Heading"), QStringLiteral("ColWidths"), QString());
  state.products = ReadIni(QStringLiteral("MachineDosing"), QStringLiteral("Heading"), QStringLiteral("Products"), QString());
  // Example: row 1 counts when field 3 of ColWidths is above 0.
  for (int r = 1; r <= kSetupRows; ++r) state.counts[static_cast<std::size_t>(r)] = GetFieldInt(widths, r + 2) > 0;
  // 2
  state.washers = std::clamp(NumberOfWashers.load(), 0, kMaxWashers);
  int highest = 0;
  for (int w = 1; w <= state.washers; ++w) {
    const auto wi = static_cast<std::size_t>(w);
    state.names[wi] = ReadVarFil(Extractor(w), QStringLiteral("Name"), QStringLiteral("Extractor") + QString::number(w));
    const IniSectionValues io(QStringLiteral("MachineIO"), Extractor(w));
    for (int r = 1; r <= kSetupRows; ++r) {
      const QString& row = state.rows[wi][static_cast<std::size_t>(r)] = io.Text(QString::number(r), QString());
      if (!state.counts[static_cast<std::size_t>(r)]) continue;
      // Field 18 is the pump group; rows with 0 or less belong to none.
      const int g = GetFieldInt(row, 18);
      if (g <= 0) continue;
      state.used.insert(g);
      state.usedBy[wi].insert(g);
      // Groups above kPumpGroups still count for the tabs and highestGroup_, but they get no valve
      // card or output.
      if (g <= kPumpGroups) {
        state.valveCard[wi][static_cast<std::size_t>(g)] = GetFieldInt(row, 13);
        state.valveOutput[wi][static_cast<std::size_t>(g)] = GetFieldInt(row, 14);
      }
      highest = std::max(highest, g);
    }
  }
  // 3
  highestGroup_ = std::max(highest, 1);
  if (highestGroup_ == 1) {
    PageControl1->hide();
    Bakgrunn0->show();
  } else {
    Bakgrunn0->hide();
    PageControl1->show();
    while (PageControl1->count() < std::min(highestGroup_, kPumpGroups)) AddGroupPage();
    for (int k = 1; k <= PageControl1->count(); ++k) PageControl1->setTabVisible(k - 1, state.used.count(k) > 0);
  }
  // 4
  FreeFrames();
  state.rowHeight = kBaseRowHeight;
  // Each checked option adds 35 to the base of 90: with counters and I/O names checked, the valve
  // frames sit at y 160.
  for (const QAction* option : {ShowCnt, ShowTim, ShowIO, ShowIONames})
    if (option->isChecked()) state.rowHeight += kRowHeightPerOption;
  state.left.fill(1);
  state.valveLeft.fill(kFirstValveLeft);
  // 5
  int current = 0;
  for (int w = 1; w <= state.washers && current == 0; ++w)
    for (int r = 1; r <= kSetupRows && current == 0; ++r)
      if (state.counts[static_cast<std::size_t>(r)])
        current = GetFieldInt(state.rows[static_cast<std::size_t>(w)][static_cast<std::size_t>(r)], 18);
  int g = current;
  bool stopped = false;
  // Each washer's rows are walked with one extra closing step. A counting row sets g, while other
  // rows stay in the previous g, even across washers, and get a hidden frame. When g rises above
  // current, or at a washer's closing step, the current group is finished with its lines and
  // valves; a fall in g does not finish it.
  for (int w = 1; w <= state.washers && !stopped; ++w) {
    for (int r = 1; r <= kSetupRows + 1 && !stopped; ++r) {
      const bool closing = r > kSetupRows;
      const QString row = closing ? QString() : state.rows[static_cast<std::size_t>(w)][static_cast<std::size_t>(r)];
      const bool counts = !closing && state.counts[static_cast<std::size_t>(r)];
      if (counts) g = GetFieldInt(row, 18);
      if (g > current || closing) {
        // If finishing fails, the build stops, and the frames already made remain.
        if (!FinishGroup(state, current)) {
          stopped = true;
          break;
        }
        current = g;
      }
      if (!closing) CreatePumpFrame(state, g, r, counts, row);
      // Recorded after FinishGroup, so the group just finished is closed with its own last row,
      // not with the row that opens the next group.
      if (counts && g >= 1 && g <= kPumpGroups) state.lastRow[static_cast<std::size_t>(g)] = row;
    }
  }
  // Activating the layout first lets the areas take their sizes before the canvases are fitted.
  layout()->activate();
  // Each area scrolls over what it holds.
  for (QScrollArea* area : findChildren<QScrollArea*>()) {
    QWidget* canvas = area->widget();
    // Each canvas gets the bounding box of its children plus 10 pixels, so an empty canvas becomes
    // 10 by 10.
    canvas->resize(canvas->childrenRect().united(QRect(0, 0, 1, 1)).bottomRight().x() + 10,
                   canvas->childrenRect().united(QRect(0, 0, 1, 1)).bottomRight().y() + 10);
  }
}

void TMaskinprosess::CreatePumpFrame(BuildState& state, int group, int row, bool counts, const QString& rowText) {
  // The slot is the row number, so when several washers use the same row in one group, only the
  // first washer's row makes a frame.
  if (group < 1 || group > kPumpGroups || PumpFrame(group, row)) return;
  const auto gi = static_cast<std::size_t>(group);
  TProsessBildeM* frame = NewFrame(group, row, state.left[gi]);
  // Rows that do not count get a hidden frame and take no space. Counting rows advance the group's
  // x by the frame width plus 1.
  frame->setVisible(counts);
  if (!counts) return;
  state.left[gi] += TProsessBildeM::kWidth + 1;
  // The product number comes from this row's field in the heading. Its name comes from the
  // Products section, or the number itself is shown.
  const int p = GetFieldInt(state.products, row);
  frame->ProduktNavn->setText(ReadVarFil(QStringLiteral("Products"), QStringLiteral("Product") + QString::number(p), QString::number(p)));
  // The card comes from field 17, the output from the first of pair 12, and the group text from
  // field 10.
  const int card = GetFieldInt(rowText, 17);
  const int output = FirstOfPair(rowText, 12);
  frame->MCUCh->setText(QString::number(card));
  frame->IONr->setText(QString::number(output));
  frame->IONavn->setText(OutputName(card, output));
  frame->Gruppe->setText(GetFieldText(rowText, 10));
  int water = 0, product = 0;
  GetFieldPair(rowText, 11, water, product);
  // Field 11 holds a water counter and a product counter; the product one is shown when it is 1 or
  // more.
  frame->CntNr->setText(QString::number(product >= 1 ? product : water));
  // Field 7 is compared as text with "0": "2" shows the counter and pulses, while "0", "" and "-1"
  // hide them.
  const bool counted = GetFieldText(rowText, 7).compare(QLatin1String("0")) > 0;
  frame->CntNr->setVisible(counted);
  frame->KalkulertPulser->setVisible(counted);
  frame->AktuellePulser->setVisible(counted);
  frame->ImagePumpeAv->show();
}

bool TMaskinprosess::FinishGroup(BuildState& state, int group) {
  // Group 0 or less means no group has started, so there is nothing to close.
  if (group < 1) return true;
  // a
  const int firstSlot = WaterLineSlot(group);
  for (int slot = firstSlot; slot <= firstSlot + 2; ++slot) {
    if (slot > kPumpSlots) {
      zov::MessageBoxRequest box;
      box.caption = QStringLiteral("Range Check - P2");
      box.text = QString::number(slot) + QStringLiteral(" not in 1..126");
      zov::ShowBox(box);
      return false;
    }
  }
  const auto gi = static_cast<std::size_t>(group);
  const QString& row = state.lastRow[gi];
  // Card, water output and air output come from fields 17, the first of pair 15, and 16 of the
  // group's last counting row.
  const int card = GetFieldInt(row, 17);
  const int waterOutput = FirstOfPair(row, 15);
  const int airOutput = GetFieldInt(row, 16);
  for (int slot = firstSlot; slot <= firstSlot + 2; ++slot) {
    if (PumpFrame(group, slot)) continue;
    TProsessBildeM* frame = NewFrame(group, slot, state.left[gi]);
    // The third slot shows the air output's number and name, but unlike the air frame it is always
    // shown.
    const int output = slot == firstSlot ? waterOutput : airOutput;
    frame->MCUCh->setText(QString::number(card));
    frame->IONr->setText(QString::number(output));
    frame->IONavn->setText(OutputName(card, output));
    if (slot == firstSlot) {
      frame->ProduktNavn->setText(TranslateSectionText(QStringLiteral("Texts"), 75, QStringLiteral("Water")));
      frame->setVisible(waterOutput > 0);
      frame->ImageVannAv->show();
      frame->CntNr->setText(QString::number(FirstOfPair(row, 11)));
      frame->CntNr->setVisible(GetFieldText(row, 7).compare(QLatin1String("0")) > 0);
      frame->SetHelpContext(kWaterLineFrame);
    } else if (slot == firstSlot + 1) {
      frame->ProduktNavn->setText(TranslateSectionText(QStringLiteral("Texts"), 76, QStringLiteral("Air")));
      frame->setVisible(airOutput > 0);
      frame->ImageLuftAv->show();
      frame->CntNr->hide();
      frame->SetHelpContext(kAirLineFrame);
    } else {
      frame->show();
    }
    frame->KalkulertPulser->hide();
    frame->AktuellePulser->hide();
    // Only visible line frames take room, each its width plus 2.
    if (!frame->isHidden()) state.left[gi] += frame->width() + 2;
  }
  // b, c
  for (int v = 1; v <= state.washers; ++v) {
    const auto vi = static_cast<std::size_t>(v);
    // Makes one valve frame for each washer whose rows use the group, placed in a row below the
    // pump frames.
    if (!state.usedBy[vi].count(group) || ValveFrame(group, v)) continue;
    auto* valve = new TVentilFrame(GroupCanvas(group));
    valve->setObjectName(QStringLiteral("Ventil") + QString::number(group) + QLatin1Char('_') + QString::number(v));
    valve->Init(v);
    valve->SetDisplayOptions(ShowValveTimers1->isChecked(), ShowValveIO1->isChecked(), ShowValveIONames1->isChecked());
    const int valveCard = state.valveCard[vi][gi];
    const int valveOutput = state.valveOutput[vi][gi];
    valve->MCUCh->setText(QString::number(valveCard));
    valve->IONr->setText(QString::number(valveOutput));
    // Cards at or above kFirstMvAddress take their name from OutputName3 in the washer's MVC
    // section, by default "Valve-M" followed by the washer number.
    valve->IONavn->setText(valveCard >= kFirstMvAddress
                               ? ReadVarFil(QStringLiteral("MVC") + QString::number(v), QStringLiteral("OutputName3"),
                                            QStringLiteral("Valve-M") + QString::number(v))
                               : OutputName(valveCard, valveOutput));
    valve->ShowValve(valveOutput <= kLastValveOutput);
    valve->MaskinNavn->setText(state.names[vi]);
    valve->move(state.valveLeft[gi], state.rowHeight);
    valve->show();
    state.valveLeft[gi] += TVentilFrame::kWidth + 2;
    valves_[gi][vi] = valve;
  }
  return true;
}

void TMaskinprosess::SoftwareError(const QString& message, int value) {
  // Without a SystemOppsett window, the error is dropped.
  if (SystemOppsett) SystemOppsett->AddSoftwareError(message, QString::number(value));
}

void TMaskinprosess::ShowPumpState(int pumpGroup, int washer, int slot, int kind, int value) {
  // Bad indices and missing frames are reported together with the value instead of touching
  // pumps_. The washer number appears only in the message.
  if (slot < 1 || slot > kPumpSlots || pumpGroup < 1 || pumpGroup > kPumpGroups) {
    SoftwareError(QStringLiteral("maskinprosessform: Error pumpe nr (PGr,Maskin,PumpeNr) = (%1) (%2) (%3)")
                      .arg(pumpGroup)
                      .arg(washer)
                      .arg(slot),
                  value);
    return;
  }
  TProsessBildeM* frame = PumpFrame(pumpGroup, slot);
  if (!frame) {
    SoftwareError(QStringLiteral("maskinprosessform: NIL error (PGr,PumpNr) = (%1,%2)").arg(pumpGroup).arg(slot), value);
    return;
  }
  // Kinds 1 and 3 switch the water-on picture and 2 the air-on picture. Kind 4 shows the off, on
  // or second on picture for values 0, 1 or 2, and hides all three for any other value. Kind 5
  // switches the on picture. Kinds 6, 8 and 10 set the timer text, 7, 9 and 11 the timeout, 12 the
  // actual pulses and 13 the calculated pulses.
  switch (kind) {
    case 1: case 3: frame->ImageVannPaa->setVisible(value > 0); break;
    case 2: frame->ImageLuftPaa->setVisible(value > 0); break;
    case 4:
      frame->ImagePumpeAv->setVisible(value == 0);
      frame->ImagePumpePaa->setVisible(value == 1);
      frame->ImagePumpePaa2->setVisible(value == 2);
      break;
    case 5: frame->ImagePumpePaa->setVisible(value > 0); break;
    case 6: case 8: case 10: frame->Timer->setText(QString::number(value)); break;
    case 7: case 9: case 11: frame->TimeOut->setText(QString::number(value)); break;
    case 12: frame->AktuellePulser->setText(QString::number(value)); break;
    case 13: frame->KalkulertPulser->setText(QString::number(value)); break;
    default: break;
  }
  // Raised after every update, including unknown kinds, so ImageFare stays above any picture just
  // made visible.
  frame->ImageFare->raise();
}

void TMaskinprosess::ShowColumnProgress(int pumpGroup, int washer, int kind, int value) {
  if (washer < 1 || washer > kMaxWashers) {
    SoftwareError(QStringLiteral("maskinprosessform: Error mask no (Machine,Pgr) = (%1,%2)").arg(washer).arg(pumpGroup), value);
    return;
  }
  if (pumpGroup < 1 || pumpGroup > kPumpGroups) {
    SoftwareError(QStringLiteral("maskinprosessform: Error Pgr no (Machine,Pgr) = (%1,%2)").arg(washer).arg(pumpGroup), value);
    return;
  }
  switch (kind) {
    // Kind 1 marks progress through the washers. Those before washer show ImageNeste; washer
    // itself shows ImageDoser, or ImageIngenPaa when its ImageIngenAv is showing; later washers
    // show none of these.
    case 1:
      for (int i = 1; i <= kMaxWashers; ++i) {
        TVentilFrame* valve = ValveFrame(pumpGroup, i);
        if (!valve) continue;
        valve->ImageNeste->setVisible(i < washer);
        const bool withoutValve = !valve->ImageIngenAv->isHidden();
        valve->ImageDoser->setVisible(i == washer && !withoutValve);
        valve->ImageIngenPaa->setVisible(i == washer && withoutValve);
      }
      break;
    // Kind 2 clears these three pictures for every valve of the group.
    case 2:
      for (int i = 1; i <= kMaxWashers; ++i) {
        if (TVentilFrame* valve = ValveFrame(pumpGroup, i)) {
          valve->ImageNeste->hide();
          valve->ImageDoser->hide();
          valve->ImageIngenPaa->hide();
        }
      }
      break;
    case 3:
      if (TVentilFrame* valve = ValveFrame(pumpGroup, washer)) valve->StengTid->setText(QStringLiteral("0"));
      break;
    case 4:
      // Kind 4 ignores negative values, leaving the last AktStengTid shown.
      if (TVentilFrame* valve = ValveFrame(pumpGroup, washer); valve && value >= 0)
        valve->AktStengTid->setText(QString::number(value));
      break;
    default: break;
  }
}
