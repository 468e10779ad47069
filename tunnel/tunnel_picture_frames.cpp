/*
 * Builds and drives the frames of the tunnel process picture. A group frame stacks a header
 * (number, name, signal lamp), then up to three valve panels side by side, then a row of pump
 * frames. Init, SetGroup, SetValve and AddPumpFrame fill a frame, and every change to its content
 * re-runs Arrange so the frame's size follows what is visible. ShowPumpState finds the pump
 * through the CBWIO row's entry in processMap_ and switches the images and texts. Valve clicks
 * write the output through SettUtgang and keep the hand-switched count in step. The compartment
 * row is built from a VarFil section, and administrators' picture picks are written back to that
 * same section.
 */
#include "tunnel/tunnel_picture_frames.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPainter>

#include <algorithm>

#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"
#include "core/utilities.h"
#include "mcu/mcu12_commands.h"
#include "platform/file_paths.h"
#include "tunnel/tunnel_picture.h"
#include "tunnel/tunnel_picture_windows.h"
#include "tunnel/view_windows.h"
#include "washer/click_filter.h"
#include "washer/prosess_bilde_m.h"

namespace {

// Group frame metrics in pixels: the header is 38 high, valve panels start just under it, and pump
// frames start at 38 + 100 + 2 = 140.
constexpr int kGroupPanelHeight = 38;
constexpr int kValvePanelWidth = 76;
constexpr int kValveImage = 44;
constexpr int kValveText = 16;
// Text rows inside a valve panel, each 16 high and below the 44-pixel image at y 2: timers at 48,
// card and output at 65, name at 82.
constexpr int kValveTimerRow = 48;
constexpr int kValveIoRow = 65;
constexpr int kValveNameRow = 82;
constexpr int kValvePanelHeight = 100;
constexpr int kSignalSize = 30;

// The drop frame starts 10 lower and is 10 shorter than a module, so both end at y 110. That is
// where the bottom panel starts. The press, 109 high at y 1, ends there too.
constexpr int kModuleTop = 10;
constexpr int kModuleHeight = 100;
constexpr int kDropTop = 20;
constexpr int kDropHeight = 90;
constexpr int kRowBottomPanelHeight = 20;
constexpr int kPressHeight = 109;

// Every group frame reads and writes the same three option keys in this section.
const QString kPictureProgramSection = QStringLiteral("Program");

// A 30-pixel lamp: a circle inset 3 pixels, green when on and grey when off.
QPixmap TunnelSignalLamp(bool on) {
  QPixmap pixmap(kSignalSize, kSignalSize);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(on ? QColor(0, 200, 0) : QColor(170, 170, 170));
  p.drawEllipse(QRect(3, 3, kSignalSize - 6, kSignalSize - 6));
  return pixmap;
}

}  // namespace

TTunnelFrame2::TTunnelFrame2(QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::Box);
  GroupPanel = PicturePanel(this, "GroupPanel", QFrame::Raised);
  GrNr = PictureText(GroupPanel, "GrNr", QStringLiteral("Actual pumpbattery Groupnumber "));
  GrNavn = PictureText(GroupPanel, "GrNavn", QString());
  SignalAv = new QLabel(GroupPanel);
  SignalAv->setObjectName(QStringLiteral("SignalAv"));
  SignalAv->setPixmap(TunnelSignalLamp(false));
  SignalPaa = new QLabel(GroupPanel);
  SignalPaa->setObjectName(QStringLiteral("SignalPaa"));
  SignalPaa->setPixmap(TunnelSignalLamp(true));
  // Both lamps start hidden. ShowPumpState only ever toggles SignalPaa, with kind 20.
  SignalAv->hide();
  SignalPaa->hide();

  // One entry per valve, in panel order water, air, three-way. Only the three-way valve has a
  // second on image, so only its on2 is non-null.
  struct Names {
    const char *panel, *off, *on1, *on2, *warning, *mcu, *ioNr, *timer, *timer2, *name;
    const char *timerHint, *timer2Hint;
    ProcessImage offImage, onImage, on2Image;
  };
  const Names names[3] = {
      {"Panel3", "VannAv", "VannPaa", nullptr, "VannFare", "VannMCU", "VannIONr", "VannTid", "VannTid2", "IONavnVann",
       "Actual water timer in sec", "Water timer in sec", ProcessImage::WaterOff, ProcessImage::WaterOn,
       ProcessImage::WaterOn},
      {"Panel2", "LuftAv", "LuftPaa", nullptr, "LuftFare", "LuftMCU", "LuftIONr", "LuftTid", "LuftTid2", "IONavnLuft",
       "Actual air timer in sec", "Air timer in sec", ProcessImage::AirOff, ProcessImage::AirOn, ProcessImage::AirOn},
      {"Panel6", "TreVeisAv", "TreVeisPaa1", "TreVeisPaa2", "TreVeisFare", "TreVeisMCU", "TreVeisIONr", "TreVeisTid",
       "TreVeisTid2", "IONavnTreVeis", "Actual valve close timer in sec", "Valve close timer in sec",
       ProcessImage::ValveOff, ProcessImage::ValveDosing, ProcessImage::ValveNext},
  };
  // Addresses of the named members, so the loop fills them as well as valves_. Index i pairs the
  // same valve across all these arrays and tags.
  QLabel** offs[3] = {&VannAv, &LuftAv, &TreVeisAv};
  QLabel** ons[3] = {&VannPaa, &LuftPaa, &TreVeisPaa1};
  QLabel** warnings[3] = {&VannFare, &LuftFare, &TreVeisFare};
  QLabel** mcus[3] = {&VannMCU, &LuftMCU, &TreVeisMCU};
  QLabel** ioNrs[3] = {&VannIONr, &LuftIONr, &TreVeisIONr};
  QLabel** timers[3] = {&VannTid, &LuftTid, &TreVeisTid};
  QLabel** timers2[3] = {&VannTid2, &LuftTid2, &TreVeisTid2};
  QLabel** valveNames[3] = {&IONavnVann, &IONavnLuft, &IONavnTreVeis};
  QFrame** panels[3] = {&Panel3, &Panel2, &Panel6};
  const int tags[3] = {kWaterValveTag, kAirValveTag, kThreeWayValveTag};
  for (int i = 0; i < 3; ++i) {
    const Names& n = names[i];
    const int tag = tags[i];
    QFrame* panel = *panels[i] = PicturePanel(this, n.panel, QFrame::Raised);
    QLabel* off = *offs[i] = PictureImage(panel, n.off, n.offImage);
    QLabel* on = *ons[i] = PictureImage(panel, n.on1, n.onImage);
    QLabel* warning = *warnings[i] = PictureImage(panel, n.warning, ProcessImage::Warning);
    // All images of a valve lie at the same spot, so the one that is visible decides the look.
    // Images made later lie above earlier siblings.
    std::vector<QLabel*> images = {off, on, warning};
    if (n.on2) {
      TreVeisPaa2 = PictureImage(panel, n.on2, n.on2Image);
      images.push_back(TreVeisPaa2);
    }
    for (QLabel* image : images) {
      image->setProperty(kTagProperty, tag);
      image->setGeometry(2, 2, kValveImage, kValveImage);
    }
    // The small warning icon sits in the panel's top-right corner and is raised above the valve
    // image.
    warning->setGeometry(kValvePanelWidth - 18, 2, 16, 16);
    warning->raise();
    // The off image switches the output on. Every other image of the valve switches it off. Each
    // handler finds its valve again through the captured tag.
    OnLeftClick(off, [this, tag] { VannAvClick(tag); });
    for (QLabel* image : images)
      if (image != off) OnLeftClick(image, [this, tag] { VannFareClick(tag); });
    QLabel* mcu = *mcus[i] = PictureText(panel, n.mcu, QStringLiteral("MCU number"));
    QLabel* ioNr = *ioNrs[i] = PictureText(panel, n.ioNr, QStringLiteral("Output number"));
    QLabel* timer = *timers[i] = PictureText(panel, n.timer, QLatin1String(n.timerHint));
    QLabel* timer2 = *timers2[i] = PictureText(panel, n.timer2, QLatin1String(n.timer2Hint));
    QLabel* name = *valveNames[i] = PictureText(panel, n.name, QStringLiteral("Name of the output"));
    // half = (76 - 4) / 2 = 36, which puts two texts side by side in each row.
    const int half = (kValvePanelWidth - 4) / 2;
    timer->setGeometry(2, kValveTimerRow, half, kValveText);
    timer2->setGeometry(2 + half, kValveTimerRow, half, kValveText);
    mcu->setGeometry(2, kValveIoRow, half, kValveText);
    ioNr->setGeometry(2 + half, kValveIoRow, half, kValveText);
    name->setGeometry(2, kValveNameRow, kValvePanelWidth - 4, kValveText);
    for (QLabel* text : {mcu, ioNr, timer, timer2}) text->setText(QStringLiteral("0"));
    OnLeftClick(name, [this, tag] { ValveNameClick(tag); });
    panel->setFixedSize(kValvePanelWidth, kValvePanelHeight);
    // Panels stay hidden until SetValve shows them. Arrange gives hidden panels no width.
    panel->hide();
    // The slot is i, which matches ValveOfTag's mapping of tag -1, -2, -3 to slots 0, 1, 2.
    valves_[static_cast<std::size_t>(i)] = Valve{panel, warning, mcu, ioNr, name};
  }
  OnLeftClick(GrNavn, [this] { GrNavnClick(); });
  OnLeftClick(GrNr, [this] { GrNrClick(); });

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  // Checkable items toggle before triggered is emitted, so the click handlers read the new check
  // state.
  auto item = [this](const char* name, const char* caption, void (TTunnelFrame2::*click)()) {
    QAction* action = PopupMenu1->addAction(QLatin1String(caption));
    action->setObjectName(QLatin1String(name));
    action->setCheckable(true);
    connect(action, &QAction::triggered, this, click);
    return action;
  };
  ShowWA = item("ShowWA", "Show I/O", &TTunnelFrame2::ShowWAClick);
  ShowTimers = item("ShowTimers", "Show Timers", &TTunnelFrame2::ShowTimersClick);
  ShowIONavn = item("ShowIONavn", "Show I/O Names", &TTunnelFrame2::ShowIONavnClick);
  // With every panel hidden and no pumps, the frame starts at max(0 + 4, 0) = 4 wide and 140 high.
  Arrange();
}

void TTunnelFrame2::Init(int tunnel, const QString& section) {
  tunnel_ = tunnel;
  section_ = section;
  // Old pumps are deleted and the row map is zeroed. Unmapped rows then resolve to Pump(0), which
  // is nullptr.
  for (TProsessBildeM* pump : pumps_) delete pump;
  pumps_.clear();
  processMap_.fill(0);
  // An option changed in one frame's pop-up reaches the other frames only when they are next
  // initialised.
  const IniSectionValues program = IniSectionValues::VarFil(kPictureProgramSection);
  ShowTimers->setChecked(program.Bool(QStringLiteral("ShowWaterAirTim"), false));
  ShowIONavn->setChecked(program.Bool(QStringLiteral("ShowWaterAirNames"), false));
  ShowWA->setChecked(program.Bool(QStringLiteral("ShowWaterAirIO"), false));
  ApplyTextOptions();
  Arrange();
}

// Only text visibility changes here. The panels have a fixed size, so no re-layout is needed.
void TTunnelFrame2::ApplyTextOptions() {
  for (Valve& valve : valves_) {
    valve.mcu->setVisible(ShowWA->isChecked());
    valve.ioNr->setVisible(ShowWA->isChecked());
    valve.name->setVisible(ShowIONavn->isChecked());
  }
  for (QLabel* timer : {VannTid, VannTid2, LuftTid, LuftTid2, TreVeisTid, TreVeisTid2})
    timer->setVisible(ShowTimers->isChecked());
}

// Tags run from -1 down to -3, and -tag - 1 gives the slot, e.g. kAirValveTag (-2) gives slot 1,
// Panel2. Any other tag gives nullptr, so its click is ignored.
TTunnelFrame2::Valve* TTunnelFrame2::ValveOfTag(int tag) {
  if (tag > kWaterValveTag || tag < kThreeWayValveTag) return nullptr;
  return &valves_[static_cast<std::size_t>(-tag - 1)];
}

void TTunnelFrame2::SetValve(int tag, int card, int output, const QString& name, bool shown) {
  Valve* valve = ValveOfTag(tag);
  if (!valve) return;
  // Card and output are kept for switching the valve by hand later.
  valve->card = card;
  valve->output = output;
  valve->mcu->setText(QString::number(card));
  valve->ioNr->setText(QString::number(output));
  valve->name->setText(name);
  valve->panel->setVisible(shown);
  Arrange();
}

void TTunnelFrame2::SetGroup(int group, const QString& name) {
  // The group number becomes the GroupName key suffix used when the name is edited.
  group_ = group;
  GrNr->setText(QString::number(group));
  GrNavn->setText(name);
}

int TTunnelFrame2::ValvePanelHeight() { return kValvePanelHeight; }

void TTunnelFrame2::AddPumpFrame(const QString& rowText, const TunnelPictureOptions& options, int processNumber,
                                 int product) {
  // The frame holds at most 10 pumps. Further rows are dropped and their process numbers stay
  // unmapped.
  if (PumpCount() >= kTunnelGroupPumps) return;
  const int k = PumpCount() + 1;
  // Maps the CBWIO row to its 1-based pump. A row outside 1..36 still gets a pump, but no states
  // reach it. A row added twice points to the later pump.
  if (processNumber >= 1 && processNumber <= kTunnelPictureRows) processMap_[static_cast<std::size_t>(processNumber)] = k;
  auto* pump = new TProsessBildeM(ProcessPicture::Tunnel, this);
  pump->setObjectName(QStringLiteral("Tunnel2Prosess") + QString::number(k));
  pumps_.push_back(pump);
  // Pump k sits at x (k - 1) × width + 2, under the valve panels at y 140.
  pump->move((k - 1) * TProsessBildeM::kWidth + 2, kValvePanelHeight + kGroupPanelHeight + 2);
  pump->ImagePumpeAv->show();
  const int card = GetFieldInt(rowText, 16);
  int output = 0, auxiliary = 0;
  GetFieldPair(rowText, 18, output, auxiliary);
  int waterCounter = 0, productCounter = 0;
  // Field 17 holds a counter pair, water first. The product counter is shown when it is 1 or more,
  // else the water counter: (3, 0) shows 3, (3, 5) shows 5.
  GetFieldPair(rowText, 17, waterCounter, productCounter);
  pump->MCUCh->setText(QString::number(card));
  pump->IONr->setText(QString::number(output));
  pump->CntNr->setText(QString::number(productCounter >= 1 ? productCounter : waterCounter));
  // The counter texts show only when field 7 is above 0.
  const bool counted = GetFieldInt(rowText, 7) > 0;
  for (QLabel* text : {pump->CntNr, pump->KalkulertPulser, pump->AktuellePulser}) text->setVisible(counted);
  pump->Gruppe->hide();
  pump->IONavn->setText(
      ReadVarFil(QStringLiteral("MCU") + QString::number(card), QStringLiteral("Output") + QString::number(output), QStringLiteral("??")));
  pump->ProduktNavn->setText(
      ReadVarFil(QStringLiteral("Products"), QStringLiteral("Product") + QString::number(product), QString::number(product)));
  pump->SetDisplayOptions(options.io, options.counters, options.timers, options.ioNames);
  pump->show();
  Arrange();
}

// The larger of the visible panel widths plus a 4-pixel margin and the last pump's right edge plus
// 2. With all three panels shown and no pumps, this is 3 × 76 + 4 = 232.
int TTunnelFrame2::ContentWidth() const {
  int panels = 0;
  for (const Valve& valve : valves_)
    if (!valve.panel->isHidden()) panels += valve.panel->width();
  int pumps = 0;
  if (!pumps_.empty()) pumps = pumps_.back()->x() + pumps_.back()->width() + 2;
  return std::max(panels + 4, pumps);
}

// Hidden panels are moved but do not advance x, so the visible ones pack left. With air hidden,
// water sits at 2 and three-way at 78.
void TTunnelFrame2::Arrange() {
  int x = 2;
  for (Valve& valve : valves_) {
    valve.panel->move(x, kGroupPanelHeight);
    if (!valve.panel->isHidden()) x += valve.panel->width();
  }
  const int w = ContentWidth();
  int h = kGroupPanelHeight + kValvePanelHeight + 2;
  // Height reaches the bottom of the last pump, or else 140.
  if (!pumps_.empty()) h = pumps_.back()->y() + pumps_.back()->height();
  resize(w, h);
  GroupPanel->setGeometry(0, 0, w, kGroupPanelHeight);
  GrNr->setGeometry(2, 2, 26, kValveText);
  // The name fills the space between the number and the lamp, and is never narrower than 10.
  GrNavn->setGeometry(30, 2, std::max(w - 30 - kSignalSize - 6, 10), kValveText);
  SignalAv->setGeometry(w - kSignalSize - 4, 4, kSignalSize, kSignalSize);
  SignalPaa->setGeometry(w - kSignalSize - 4, 4, kSignalSize, kSignalSize);
}

TProsessBildeM* TTunnelFrame2::Pump(int k) const {
  // Pump numbers are 1-based, so 0 (an unmapped row) gives nullptr.
  if (k < 1 || k > PumpCount()) return nullptr;
  return pumps_[static_cast<std::size_t>(k - 1)];
}

TProsessBildeM* TTunnelFrame2::PumpOfProcess(int processNumber) const {
  if (processNumber < 1 || processNumber > kTunnelPictureRows) return nullptr;
  return Pump(processMap_[static_cast<std::size_t>(processNumber)]);
}

void TTunnelFrame2::ShowPumpState(int processNumber, int kind, int value) {
  TProsessBildeM* pump = PumpOfProcess(processNumber);
  // States are dropped for rows with no pump in this frame, including the valve kinds that change
  // the group's shared valve images.
  if (!pump) return;
  const QString number = QString::number(value);
  switch (kind) {
    case 1: VannPaa->setVisible(value > 0); break;
    case 2: LuftPaa->setVisible(value > 0); break;
    case 3:
      // Value 1 shows the second on image, 2 the first, 0 the off image. Any other value hides all
      // three.
      TreVeisPaa2->setVisible(value == 1);
      TreVeisPaa1->setVisible(value == 2);
      TreVeisAv->setVisible(value == 0);
      break;
    case 4:
      pump->ImagePumpeAv->setVisible(value == 0);
      pump->ImagePumpePaa->setVisible(value == 1);
      pump->ImagePumpePaa2->setVisible(value == 2);
      // The pump's warning image is kept above whichever pump image is shown.
      pump->ImageFare->raise();
      break;
    case 6: VannTid->setText(number); break;
    case 7: VannTid2->setText(number); break;
    case 8: LuftTid->setText(number); break;
    case 9: LuftTid2->setText(number); break;
    case 10: pump->Timer->setText(number); break;
    case 11: pump->TimeOut->setText(number); break;
    case 12: pump->AktuellePulser->setText(number); break;
    case 13: pump->KalkulertPulser->setText(number); break;
    case 14: TreVeisTid->setText(number); break;
    case 15: TreVeisTid2->setText(number); break;
    case 20: SignalPaa->setVisible(value > 0); break;
    // Kinds not listed, such as 5, change nothing.
    default: break;
  }
}

void TTunnelFrame2::VannAvClick(int tag) {
  Valve* valve = ValveOfTag(tag);
  // Needs the right to activate outputs. A failed SettUtgang leaves both the warning icon and the
  // count unchanged.
  if (!RightActivateOutputs || !valve) return;
  bool ok = false;
  SettUtgang(QStringLiteral("PumpeProsess"), McuComPort, valve->card, valve->output, 1, ok);
  if (!ok) return;
  valve->warning->show();
  TTunnelprosessform2::CountManualOutput(1);
}

void TTunnelFrame2::VannFareClick(int tag) {
  Valve* valve = ValveOfTag(tag);
  if (!RightActivateOutputs || !valve) return;
  bool ok = false;
  SettUtgang(QStringLiteral("PumpeProsess"), McuComPort, valve->card, valve->output, 0, ok);
  if (!ok) return;
  valve->warning->hide();
  // Hiding the warning and counting down only follow a successful write of 0.
  TTunnelprosessform2::CountManualOutput(-1);
}

void TTunnelFrame2::GrNavnClick() {
  if (!AdminAccess) return;
  QString name;
  // Only administrators rename a group. The name is stored under this frame's section as
  // GroupName<group>.
  if (!AskPictureText(GrNavn, QColor(144, 238, 144), name)) return;
  GrNavn->setText(name);
  WriteVarFil(section_, QStringLiteral("GroupName") + QString::number(group_), name);
}

void TTunnelFrame2::ValveNameClick(int tag) {
  // Renaming uses the card and output that SetValve stored for the valve.
  if (Valve* valve = ValveOfTag(tag)) RenamePictureOutput(valve->name, valve->card, valve->output);
}

void TTunnelFrame2::GrNrClick() {
  // Resets the tunnel picture's hand-switched count, with the same right as switching.
  if (!RightActivateOutputs) return;
  ResetManualOutputCount(ProcessPicture::Tunnel);
}

void TTunnelFrame2::ShowWAClick() {
  // Saves the option and re-applies it to this frame only.
  WriteVarFil(kPictureProgramSection, QStringLiteral("ShowWaterAirIO"), BoolToText(ShowWA->isChecked()));
  ApplyTextOptions();
}

void TTunnelFrame2::ShowTimersClick() {
  WriteVarFil(kPictureProgramSection, QStringLiteral("ShowWaterAirTim"), BoolToText(ShowTimers->isChecked()));
  ApplyTextOptions();
}

void TTunnelFrame2::ShowIONavnClick() {
  WriteVarFil(kPictureProgramSection, QStringLiteral("ShowWaterAirNames"), BoolToText(ShowIONavn->isChecked()));
  ApplyTextOptions();
}

void TTunnelFrame2::PreparePopup() {
  // The items are hidden for non-administrators, and the menu only opens for administrators.
  for (QAction* item : {ShowWA, ShowTimers, ShowIONavn}) item->setVisible(AdminAccess);
}

void TTunnelFrame2::contextMenuEvent(QContextMenuEvent* event) {
  PreparePopup();
  if (AdminAccess) PopupMenu1->exec(event->globalPos());
}

TTDroppfr::TTDroppfr(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("DroppFrame"));
  setFrameShape(QFrame::Box);
  Prog = PictureText(this, "Prog", QStringLiteral("Machine program number"));
  // The program text runs along the bottom of the 40 × 90 frame.
  Prog->setGeometry(1, kDropHeight - kValveText - 2, kWidth - 2, kValveText);
  setFixedSize(kWidth, kDropHeight);
}

TTunnelKammer::TTunnelKammer(QWidget* parent, int tunnel, int module)
    : QFrame(parent), tunnel_(tunnel), module_(module) {
  setObjectName(QStringLiteral("Tunnel2KammerFrame") + QString::number(module));
  setFrameShape(QFrame::Box);
  Kammer = PictureText(this, "Kammer", QStringLiteral("Module number"));
  Kammer->setText(QString::number(module));
  Kammer->setGeometry(1, 1, kWidth - 2, kValveText);
  ImageBilde = new QLabel(this);
  ImageBilde->setObjectName(QStringLiteral("ImageBilde"));
  ImageBilde->setScaledContents(true);
  // Module number at the top, program at the bottom, and a 100 - 32 - 4 = 64 high picture between
  // them.
  ImageBilde->setGeometry(1, kValveText + 1, kWidth - 2, kModuleHeight - 2 * kValveText - 4);
  ImageBilde->setCursor(Qt::PointingHandCursor);
  Prog = PictureText(this, "Prog", QStringLiteral("Machine program number"));
  Prog->setGeometry(1, kModuleHeight - kValveText - 2, kWidth - 2, kValveText);
  setFixedSize(kWidth, kModuleHeight);
}

TTPresseFr::TTPresseFr(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("PresseFrame"));
  Image = new QLabel(this);
  Image->setObjectName(QStringLiteral("Image"));
  Image->setScaledContents(true);
  Image->setGeometry(0, 0, kWidth, kPressHeight);
  Image->setCursor(Qt::PointingHandCursor);
  setFixedSize(kWidth, kPressHeight);
}

TTunnelKammerFrame::TTunnelKammerFrame(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("TunnelFrame"));
  // BottomPanel lives across Builds. The other children are rebuilt each time.
  setProperty(kFrameProperty, true);
  BottomPanel = PicturePanel(this, "BottomPanel", QFrame::Raised);
}

TTunnelKammer* TTunnelKammerFrame::Module(int module) const {
  if (module < 1 || module > ModuleCount()) return nullptr;
  return modules_[static_cast<std::size_t>(module - 1)];
}

void TTunnelKammerFrame::Build(const QString& section) {
  section_ = section;
  // Previous positions are deleted first, so repeated Builds do not stack widgets.
  delete drop_;
  drop_ = nullptr;
  for (TTunnelKammer* module : modules_) delete module;
  modules_.clear();
  delete press_;
  press_ = nullptr;
  const IniSectionValues settings = IniSectionValues::VarFil(section);
  int x = 1;
  if (!settings.Bool(QStringLiteral("HideDrop"), false)) {
    drop_ = new TTDroppfr(this);
    drop_->move(1, kDropTop);
    drop_->show();
    x = TTDroppfr::kWidth;
  }
  // The tunnel's own module count, the one its view and threads use.
  const int count = std::clamp(TunnelModuleCount[std::clamp(tunnel_, 0, kMaxTunnels)].load(), 0, kMaxTunnelModules);
  // The left edge of the last module, visible or not. It sets the bottom panel's width.
  int lastLeft = x;
  for (int m = 1; m <= count; ++m) {
    auto* module = new TTunnelKammer(this, tunnel_, m);
    modules_.push_back(module);
    module->move(x, kModuleTop);
    lastLeft = x;
    const bool visible = settings.Bool(QStringLiteral("ModuleVisible") + QString::number(m), true);
    module->setVisible(visible);
    if (visible) x += module->width();
    // The picture name comes from ModuleBmp<m>, defaulting to Module1.
    LoadControlBitmap(module->ImageBilde, settings.Text(QStringLiteral("ModuleBmp") + QString::number(m), QStringLiteral("Module1")));
    OnLeftClick(module->ImageBilde, [this, m] { ModuleClick(m); });
  }
  const int bottomTop = kModuleTop + kModuleHeight;
  const int height = bottomTop + kRowBottomPanelHeight;
  if (!settings.Bool(QStringLiteral("HidePress"), false)) {
    press_ = new TTPresseFr(this);
    // The press follows the last visible module.
    press_->move(x + 1, 1);
    press_->show();
    LoadControlBitmap(press_->Image, settings.Text(QStringLiteral("Press"), QStringLiteral("Press1")));
    OnLeftClick(press_->Image, [this] { PressClick(); });
  }
  // With the drop shown and three visible modules, x runs 40, 90, 140 and ends at 190. lastLeft is
  // then 140, so the panel starts at 40 and is 150 wide.
  BottomPanel->setGeometry(drop_ ? drop_->width() : 1, bottomTop, lastLeft + 10, kRowBottomPanelHeight);
  // Following that example, the row is 190 + 1 + 80 = 271 wide and 130 high.
  resize(x + 1 + (press_ ? press_->width() : 0), height);
}

void TTunnelKammerFrame::ShowProgram(int index, int program) {
  QLabel* text = nullptr;
  if (index == 0 && drop_) text = drop_->Prog;
  // Hidden modules still take the program text.
  if (TTunnelKammer* module = index >= 1 ? Module(index) : nullptr) text = module->Prog;
  if (text) text->setText(QString::number(program));
}

namespace {

// True, with the picture loaded, when BmpDir holds the picked picture.
bool LoadPickedTunnelPicture(QLabel* image, const QString& picked) {
  // An empty pick or a missing .bmp in BmpDir loads nothing, so the caller writes nothing.
  if (picked.isEmpty() || !QFileInfo(zov::ResolvePath(BmpDir + picked + QStringLiteral(".bmp"))).isFile()) return false;
  LoadControlBitmap(image, picked);
  return true;
}

}  // namespace

void TTunnelKammerFrame::ModuleClick(int module) {
  TTunnelKammer* kammer = Module(module);
  if (!AdminAccess || !ModuleForm || !kammer) return;
  // The stored name is read from ModuleForm->pickedName after the pick.
  if (LoadPickedTunnelPicture(kammer->ImageBilde, ModuleForm->Pick(false)))
    WriteVarFil(section_, QStringLiteral("ModuleBmp") + QString::number(module), ModuleForm->pickedName);
}

void TTunnelKammerFrame::PressClick() {
  if (!AdminAccess || !PresseValgForm || !press_) return;
  const QString picked = PresseValgForm->Pick();
  // The press picture is saved under the key Press only when it loaded.
  if (LoadPickedTunnelPicture(press_->Image, picked)) WriteVarFil(section_, QStringLiteral("Press"), picked);
}
