/*
 * Shows the process picture of one tunnel in a scroll area: one frame per dosing group, laid out
 * from the tunnel's CBWIO and CBWDosing rows, with a tunnel row beneath. Each showing asked for by
 * code frees and rebuilds the frames for currentTunnel, so ShowTunnel and the display toggles both
 * work by closing and showing again. Display options and the chosen tunnel are kept in VarFil
 * [Program], and the position and per-tunnel size in the layout ini. Program numbers arriving
 * through StoreProgram are cached per tunnel, while pump states reach only the shown tunnel.
 * RegisterTunnelPicture connects the global window to the dosing and view hooks.
 */
#include "tunnel/tunnel_picture.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "core/col_width_form.h"
#include "core/form_translation.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"
#include "core/translation.h"
#include "shell/system_oppsett.h"
#include "tunnel/cbw_tables.h"
#include "tunnel/tunnel_hooks.h"
#include "tunnel/tunnel_picture_windows.h"
#include "washer/prosess_bilde_m.h"

// The registered window is the first one constructed, and it is cleared when that window is
// destroyed; the hooks set by RegisterTunnelPicture read it when called.
TTunnelprosessform2* Tunnelprosessform2 = nullptr;

namespace {

// Section name used for this window's keys in both the layout ini and VarFil.
const QString kTunnelPictureProgram = QStringLiteral("Program");
// Room of a group frame's group panel and pumps below the valve panels, and what each
// display option adds to it.
constexpr int kRowBelowValves = 117;
constexpr int kRowPerPanelOption = 40;
constexpr int kRowForNames = 17;

// Display name of an output on a card, read from VarFil [MCU<card>] key OutPut<output>, and empty
// when unset; card 2, output 5 reads [MCU2] OutPut5.
QString TunnelPictureOutputName(int card, int output) {
  return ReadVarFil(QStringLiteral("MCU") + QString::number(card), QStringLiteral("OutPut") + QString::number(output),
                    QString());
}

}  // namespace

TTunnelprosessform2::TTunnelprosessform2(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("Tunnelprosessform2"));
  setWindowFlag(Qt::WindowMinMaxButtonsHint);
  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  ScrollBox1->setWidget(new QWidget);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(ScrollBox1);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  // Builds one menu action; a help context of 0 sets no property.
  auto item = [this](const char* name, const char* caption, int helpContext, bool checkable) {
    QAction* action = PopupMenu1->addAction(QLatin1String(caption));
    action->setObjectName(QLatin1String(name));
    if (helpContext != 0) action->setProperty(kHelpContextProperty, helpContext);
    action->setCheckable(checkable);
    return action;
  };
  ShowIO = item("ShowIO", "Show I/O", -1, true);
  ShowCnt = item("ShowCnt", "Show Counters", -2, true);
  ShowTim = item("ShowTim", "Show Timers", -3, true);
  ShowIONames = item("ShowIONames", "Show IO-Name's", -4, true);
  // All four display toggles share one handler, which brings a rebuild of the frames.
  for (QAction* display : {ShowIO, ShowCnt, ShowTim, ShowIONames})
    connect(display, &QAction::triggered, this, &TTunnelprosessform2::DisplayItemClick);
  ResetIOBlocking1 = item("ResetIOBlocking1", "Reset I/O Blocking", 0, false);
  connect(ResetIOBlocking1, &QAction::triggered, this, &TTunnelprosessform2::ResetIOBlocking1Click);
  ShowTunnelpicture = item("ShowTunnelpicture", "Show Tunnel picture", 0, true);
  connect(ShowTunnelpicture, &QAction::triggered, this, &TTunnelprosessform2::ShowTunnelpictureClick);
  Modulesetups1 = item("Modulesetups1", "Module setups", 0, false);
  connect(Modulesetups1, &QAction::triggered, this, &TTunnelprosessform2::Modulesetups1Click);

  // The program ends without destroying its windows: what the window keeps is stored
  // then, as when it is destroyed.
  if (QCoreApplication::instance())
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &TTunnelprosessform2::FormDestroy);
  // Only the first window registers itself. FormCreate runs last because it sets check marks on
  // the actions created above.
  if (!Tunnelprosessform2) Tunnelprosessform2 = this;
  FormCreate();
}

// FormDestroy runs here as well as on aboutToQuit, so the keys may be written twice, each time
// with the values current then.
TTunnelprosessform2::~TTunnelprosessform2() {
  FormDestroy();
  if (Tunnelprosessform2 == this) Tunnelprosessform2 = nullptr;
}

// Position defaults to 40,40, and display options default to off except the IO names and the
// tunnel row. shownTunnel_ 0 marks that no tunnel has been shown, so FormClose writes no size
// before the first showing.
void TTunnelprosessform2::FormCreate() {
  const QString layout = QLatin1String(kLayoutIniFile);
  const QString name = objectName();
  move(ReadIniInt(layout, kTunnelPictureProgram, name + QStringLiteral("Left"), 40),
       ReadIniInt(layout, kTunnelPictureProgram, name + QStringLiteral("Top"), 40));
  const IniSectionValues program = IniSectionValues::VarFil(kTunnelPictureProgram);
  ShowIO->setChecked(program.Bool(QStringLiteral("ShowIO"), false));
  ShowCnt->setChecked(program.Bool(QStringLiteral("ShowCnt"), false));
  ShowTim->setChecked(program.Bool(QStringLiteral("ShowTim"), false));
  ShowIONames->setChecked(program.Bool(QStringLiteral("ShowIONames"), true));
  ShowTunnelpicture->setChecked(program.Bool(QStringLiteral("ShowTunnel"), true));
  // The stored tunnel is range-checked only in FormShow, which falls back to 1.
  currentTunnel = program.Int(QStringLiteral("TunnelImageNumber"), 1);
  shownTunnel_ = 0;
  // The cached drop and module programs of every tunnel start at 0.
  for (auto& tunnel : programs_) tunnel.fill(0);
}

// Saves the position, the display options and the chosen tunnel.
void TTunnelprosessform2::FormDestroy() {
  const QString name = objectName();
  WriteIniKeys(QLatin1String(kLayoutIniFile), kTunnelPictureProgram,
               {{name + QStringLiteral("Top"), QString::number(y())}, {name + QStringLiteral("Left"), QString::number(x())}});
  WriteVarFilKeys(kTunnelPictureProgram, {{QStringLiteral("ShowIO"), BoolToText(ShowIO->isChecked())},
                                          {QStringLiteral("ShowCnt"), BoolToText(ShowCnt->isChecked())},
                                          {QStringLiteral("ShowTim"), BoolToText(ShowTim->isChecked())},
                                          {QStringLiteral("ShowIONames"), BoolToText(ShowIONames->isChecked())},
                                          {QStringLiteral("ShowTunnel"), BoolToText(ShowTunnelpicture->isChecked())},
                                          {QStringLiteral("TunnelImageNumber"), QString::number(currentTunnel)}});
}

// Size is kept per tunnel under the object name plus the tunnel number: for tunnel 3 the keys are
// Tunnelprosessform23Height and Tunnelprosessform23Width.
void TTunnelprosessform2::FormClose() {
  if (shownTunnel_ < 1) return;
  const QString key = objectName() + QString::number(shownTunnel_);
  WriteIniKeys(QLatin1String(kLayoutIniFile), kTunnelPictureProgram,
               {{key + QStringLiteral("Height"), QString::number(height())},
                {key + QStringLiteral("Width"), QString::number(width())}});
}

void TTunnelprosessform2::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  // Only showings asked for by code rebuild the frames; a spontaneous show from the window system,
  // such as restoring from minimized, keeps them.
  if (!event->spontaneous()) FormShow();
}

void TTunnelprosessform2::closeEvent(QCloseEvent* event) {
  // A refused close keeps the window open and saves no size.
  if (!ManualOutputsAllowClose(ProcessPicture::Tunnel)) {
    event->ignore();
    return;
  }
  FormClose();
  TBasisForm::closeEvent(event);
}

void TTunnelprosessform2::contextMenuEvent(QContextMenuEvent* event) {
  PreparePopup();
  PopupMenu1->exec(event->globalPos());
}

void TTunnelprosessform2::PreparePopup() {
  // Display and setup items appear only with admin access, and the reset item only while manual
  // outputs are counted.
  for (QAction* admin : {ShowIO, ShowCnt, ShowTim, ShowIONames, ShowTunnelpicture, Modulesetups1})
    admin->setVisible(AdminAccess);
  ResetIOBlocking1->setVisible(ManualTunnelOutputCount > 0);
}

void TTunnelprosessform2::DisplayItemClick() {
  // The check mark has changed with the click; the frames follow at the next showing,
  // which a refused close puts off.
  close();
  show();
}

void TTunnelprosessform2::ResetIOBlocking1Click() {
  // Does nothing without admin access, whatever the menu showed.
  if (!AdminAccess) return;
  ResetManualOutputCount(ProcessPicture::Tunnel);
}

void TTunnelprosessform2::ShowTunnelpictureClick() {
  // Only toggles the tunnel row; the group frames stay as built.
  if (row_) row_->setVisible(ShowTunnelpicture->isChecked());
}

void TTunnelprosessform2::Modulesetups1Click() {
  // Opens the module setups for the chosen tunnel, if that window exists.
  if (KammerValg) KammerValg->Vis(currentTunnel);
}

void TTunnelprosessform2::CountManualOutput(int delta) { ::CountManualOutput(ProcessPicture::Tunnel, delta); }

void TTunnelprosessform2::ShowTunnel(int tunnel) {
  // Closing first saves the old tunnel's size and makes the next show rebuild. If the close is
  // refused, the window stays visible and show() brings no new show event, so the new tunnel
  // appears only at the next showing.
  if (isVisible()) close();
  currentTunnel = tunnel;
  show();
}

TTunnelFrame2* TTunnelprosessform2::GroupFrame(int group) const {
  // Groups count from 1; the result is null outside 1..kTunnelPictureGroups or before the group's
  // frame is built.
  if (group < 1 || group > kTunnelPictureGroups) return nullptr;
  return groups_[static_cast<std::size_t>(group)];
}

// Index 0 holds the drop program and 1..kMaxTunnelModules hold the module programs; requests out
// of range give 0.
int TTunnelprosessform2::StoredProgram(int tunnel, int index) const {
  if (tunnel < 1 || tunnel > kMaxTunnels || index < 0 || index > kMaxTunnelModules) return 0;
  return programs_[static_cast<std::size_t>(tunnel)][static_cast<std::size_t>(index)];
}

void TTunnelprosessform2::FreeFrames() {
  for (auto& frame : groups_) {
    // Frames are deleted through the QPointer's raw pointer; a frame already deleted reads as
    // null, and deleting null does nothing.
    delete frame.data();
    frame = nullptr;
  }
  groupOrder_.clear();
  delete row_.data();
  row_ = nullptr;
  tallestValvePanel_ = 0;
}

// Lays the group frames side by side in creation order, one pixel from the top, each moving the
// next one right by its content width.
void TTunnelprosessform2::PlaceGroupFrames() {
  int left = 0;
  for (const QPointer<TTunnelFrame2>& frame : groupOrder_) {
    if (!frame) continue;
    frame->move(left, 1);
    left += frame->ContentWidth();
  }
}

void TTunnelprosessform2::FormShow() {
  // A tunnel number from the settings that no tunnel has shows tunnel 1.
  const int t = currentTunnel >= 1 && currentTunnel <= kMaxTunnels ? currentTunnel : 1;
  const QString section = TunnelSection(t);
  const IniSectionValues settings = IniSectionValues::VarFil(section);
  // The title reads Tunnel:<t>. followed by the tunnel's Name key, or the tunnel number when no
  // name is set.
  setWindowTitle(TranslateText(QStringLiteral("Tunnel")) + QLatin1Char(':') + QString::number(t) + QStringLiteral(". ") +
                 settings.Text(QStringLiteral("Name"), QString::number(t)));
  const QString layout = QLatin1String(kLayoutIniFile);
  const QString key = objectName() + QString::number(t);
  // Size comes from the per-tunnel keys written by FormClose, with 900 by 500 as the default.
  resize(ReadIniInt(layout, kTunnelPictureProgram, key + QStringLiteral("Width"), 900),
         ReadIniInt(layout, kTunnelPictureProgram, key + QStringLiteral("Height"), 500));
  shownTunnel_ = t;
  // Every showing rebuilds from scratch, so changes to CBWIO or CBWDosing appear at the next
  // showing.
  FreeFrames();
  section_ = section;
  const IniSectionValues dosing(QStringLiteral("CBWDosing"), section);
  const QString widths = dosing.Text(QStringLiteral("ColWidths"), QString());
  const QString products = dosing.Text(QStringLiteral("Products"), QString());
  const TunnelPictureOptions options{ShowIO->isChecked(), ShowCnt->isChecked(), ShowTim->isChecked(),
                                     ShowIONames->isChecked()};
  const IniSectionValues io(QStringLiteral("CBWIO"), section);
  QWidget* canvas = ScrollBox1->widget();
  // Goes through rows 1..kTunnelPictureRows; a row whose ColWidths field r + 2 is 0 or less is
  // hidden and skipped.
  for (int r = 1; r <= kTunnelPictureRows; ++r) {
    if (GetFieldInt(widths, r + 2) <= 0) continue;
    const QString row = io.Text(QString::number(r), QString());
    // Groups 101 and 1 are one dosing group.
    const int g = GetFieldInt(row, 12) % 100;
    // Example: groups 101 and 1 both give 1, while 100 or 200 give 0 and the row is skipped.
    if (g < 1 || g > kTunnelPictureGroups) continue;
    TTunnelFrame2* frame = GroupFrame(g);
    // The first row of a group builds its frame. It sets the water valve (card field 16, output
    // field 20), the air valve (fields 21 and 22) and the GroupName<g> caption, and a valve is
    // enabled only when its output is above 0. Later rows of the same group reuse the frame.
    if (!frame) {
      frame = new TTunnelFrame2(canvas);
      frame->setObjectName(QStringLiteral("Tunnel2Frame") + QString::number(g));
      groups_[static_cast<std::size_t>(g)] = frame;
      groupOrder_.emplace_back(frame);
      frame->Init(t, section);
      for (QLabel* off : {frame->VannAv, frame->LuftAv, frame->TreVeisAv, frame->SignalAv}) off->show();
      const int waterCard = GetFieldInt(row, 16), water = GetFieldInt(row, 20);
      frame->SetValve(kWaterValveTag, waterCard, water, TunnelPictureOutputName(waterCard, water), water > 0);
      const int airCard = GetFieldInt(row, 21), air = GetFieldInt(row, 22);
      frame->SetValve(kAirValveTag, airCard, air, TunnelPictureOutputName(airCard, air), air > 0);
      frame->SetGroup(g, settings.Text(QStringLiteral("GroupName") + QString::number(g), QString::number(g)));
      frame->show();
    }
    int threeWay = 0, flushOutput = 0;
    GetFieldPair(row, 25, threeWay, flushOutput);
    // A three-way valve from a later row of the same group replaces the one set before.
    if (threeWay > 0) {
      const int card = GetFieldInt(row, 24);
      frame->SetValve(kThreeWayValveTag, card, threeWay, TunnelPictureOutputName(card, threeWay), true);
    }
    // Every visible row adds its own pump panel, with product field r of Products.
    frame->AddPumpFrame(row, options, r, GetFieldInt(products, r));
    tallestValvePanel_ = std::max(tallestValvePanel_, TTunnelFrame2::ValvePanelHeight());
  }
  PlaceGroupFrames();
  row_ = new TTunnelKammerFrame(canvas);
  // Example: a tallest valve panel of 200 with counters, timers, names and I/O all on gives 200 +
  // 117 + 40 + 40 + 17 + 40 = 454.
  row_->move(1, tallestValvePanel_ + kRowBelowValves + (options.counters ? kRowPerPanelOption : 0) +
                    (options.timers ? kRowPerPanelOption : 0) + (options.ioNames ? kRowForNames : 0) +
                    (options.io ? kRowPerPanelOption : 0));
  row_->SetTunnel(t);
  row_->Build(section);
  row_->setVisible(ShowTunnelpicture->isChecked());
  TranslateComponents(this, row_);
  // Reapplies programs cached while the window was closed or showing another tunnel: the drop
  // program always, and module programs only when above 0.
  const auto& stored = programs_[static_cast<std::size_t>(t)];
  row_->ShowProgram(0, stored[0]);
  for (int m = 1; m <= kMaxTunnelModules; ++m)
    if (stored[static_cast<std::size_t>(m)] > 0) row_->ShowProgram(m, stored[static_cast<std::size_t>(m)]);
  // The canvas grows to the children's extent plus 10 pixels; the 1 by 1 union keeps an empty
  // canvas at 10 by 10.
  const QRect used = canvas->childrenRect().united(QRect(0, 0, 1, 1));
  canvas->resize(used.right() + 10, used.bottom() + 10);
}

// Caches the program for any tunnel, and updates the row at once only when that tunnel is the one
// shown.
void TTunnelprosessform2::StoreProgram(int tunnel, int index, int program) {
  if (tunnel < 1 || tunnel > kMaxTunnels || index < 0 || index > kMaxTunnelModules) return;
  programs_[static_cast<std::size_t>(tunnel)][static_cast<std::size_t>(index)] = program;
  if (tunnel == shownTunnel_ && row_) row_->ShowProgram(index, program);
}

void TTunnelprosessform2::ShowDropProgram(int tunnel, int program) { StoreProgram(tunnel, 0, program); }

void TTunnelprosessform2::ShowModuleProgram(int tunnel, int module, int program) {
  // Module 0 is ignored here so it cannot overwrite the drop program.
  if (module >= 1) StoreProgram(tunnel, module, program);
}

void TTunnelprosessform2::SoftwareError(const QString& message, int tunnel, int processNumber, int value) {
  // The messages passed in end with "(", so the text closes as "tunnel,process)": tunnel 3 and
  // process 25 give "= (3,25)", and the value is passed separately.
  if (SystemOppsett)
    SystemOppsett->AddSoftwareError(message + QString::number(tunnel) + QLatin1Char(',') + QString::number(processNumber) +
                                        QLatin1Char(')'),
                                    QString::number(value));
}

void TTunnelprosessform2::ShowPumpState(int tunnel, int processNumber, int group, int kind, int value) {
  if (tunnel < 1 || tunnel > kMaxTunnels) {
    SoftwareError(QStringLiteral("TunnelPr: Error in tunnel number (RorNr,PumpeNr) = ("), tunnel, processNumber, value);
    return;
  }
  if (processNumber < 1 || processNumber > kTunnelPictureRows) {
    SoftwareError(QStringLiteral("TunnelPr: Error in ProsessNr (RorNr,PumpeNr) = ("), tunnel, processNumber, value);
    return;
  }
  // Valid pump states for other tunnels are dropped, not cached as programs are, and a group with
  // no frame is ignored.
  if (tunnel != shownTunnel_) return;
  if (TTunnelFrame2* frame = GroupFrame(group)) frame->ShowPumpState(processNumber, kind, value);
}

void RegisterTunnelPicture() {
  // Both hooks read the global pointer when they are called, so they follow the registered window.
  // With no window, TunnelPicture returns null and ProcessPicture opens nothing.
  TunnelDosing().TunnelPicture = []() -> TTunnelprosessform2Ops* { return Tunnelprosessform2; };
  TunnelViewWindows().ProcessPicture = [](int tunnel) {
    if (Tunnelprosessform2) Tunnelprosessform2->ShowTunnel(tunnel);
  };
}
