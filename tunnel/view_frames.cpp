/*
 * Builds the tunnel view's frames from the view's model and sends edits and clicks back to it.
 * TSamlingFrame::Setup fixes a frame's kind, tunnel and module count, then BuildModuleFrames asks
 * the virtual CreateModuleFrame for each module frame and sizes the row around them. RefreshModule
 * and, for tunnel frames, RefreshPanels copy model state onto the widgets. Presses on the frame's
 * own group box drag it when the user has admin access, and the new position is stored in the Graf
 * ini. Tbmpframe keeps a logo picture named in the Program section.
 */
#include "tunnel/view_frames.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "shell/neighbour_services.h"
#include "tunnel/cbw_tables.h"
#include "tunnel/graf_form.h"
#include "tunnel/tunnel_hooks.h"
#include "tunnel/view_windows.h"

namespace {

// Horizontal step between module frames; it is two pixels more than kModuleWidth, which leaves a
// gap between neighbours.
constexpr int kModulePitch = 35;
constexpr int kModuleWidth = 33;
// Ini file that keeps each frame's Left and Top under a section named after the frame.
constexpr char kGrafIni[] = "Graf";

// Reads a colour packed with red in the low byte, then green, then blue. For example, 0x0000FF
// gives "rgb(255,0,0)" and 0xFF0000 gives "rgb(0,0,255)".
QString ColourSheet(int windowsColour) {
  const int r = windowsColour & 0xFF, g = (windowsColour >> 8) & 0xFF, b = (windowsColour >> 16) & 0xFF;
  return QStringLiteral("background-color: rgb(%1,%2,%3);").arg(r).arg(g).arg(b);
}

QLabel* PanelLabel(QWidget* parent, const char* name, const QString& text = QString()) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  label->setFrameShape(QFrame::Panel);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

QLineEdit* BagField(QWidget* parent, const char* name, const char* hint) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QLatin1String(name));
  edit->setToolTip(QLatin1String(hint));
  edit->setAlignment(Qt::AlignCenter);
  edit->setFrame(false);
  return edit;
}

QString HintOrMarks(const QString& text) { return text.isEmpty() ? QStringLiteral("?????") : text; }

}  // namespace

// ---- module frames

TSekkFrame::TSekkFrame(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("SekkFrame"));
  Ramme = new QGroupBox(this);
  Ramme->setObjectName(QStringLiteral("Ramme"));
  Sort = BagField(Ramme, "Sort", "Classefication");
  Kg = BagField(Ramme, "Kg", "Kilo");
  Kunde = BagField(Ramme, "Kunde", "Customer");
  // Customer field visibility follows CustomerInUse at construction; TRorFrame::CreateModuleFrame
  // sets it again from the Program/Customer setting.
  Kunde->setVisible(CustomerInUse.load());
}

// Three stacked 15-pixel rows at y 13, 29 and 45 end at 60, inside the 62-pixel base box.
// Subclasses place their extra panels from y 61 in taller boxes. The inner width is never less
// than 1, even for very narrow modules.
void TSekkFrame::LayOut(int width) {
  Ramme->setGeometry(0, 0, width, BoxHeight());
  const int inner = std::max(1, width - 4);
  Sort->setGeometry(2, 13, inner, 15);
  Kg->setGeometry(2, 29, inner, 15);
  Kunde->setGeometry(2, 45, inner, 15);
}

void TSekkFrame::ShowBag(const BagPosition& bag) {
  // Each field is written only when its text changed, so unchanged refreshes skip setText and the
  // ini lookups for the hints.
  if (Sort->text() != bag.program) {
    Sort->setText(bag.program);
    Sort->setToolTip(SortHintText());
  }
  if (Kg->text() != bag.kilo) Kg->setText(bag.kilo);
  if (Kunde->text() != bag.customer) {
    Kunde->setText(bag.customer);
    Kunde->setToolTip(KundeHintText());
  }
}

QString TSekkFrame::SortHintText() const {
  // The ini key is the number TextDigitsToInt makes from the field text; the raw text is the
  // default when the key is absent.
  const QString key = QString::number(TextDigitsToInt(Sort->text()));
  const QString row = ReadIni(QLatin1String(kCbwSetupFile), TunnelSection(tunnel), key, Sort->text());
  return HintOrMarks(TextAfterColon(FirstField(row)));
}

QString TSekkFrame::KundeHintText() const {
  // Same lookup as SortHintText, in the Kunder section of CustomerData, without taking a first
  // field.
  const QString key = QString::number(TextDigitsToInt(Kunde->text()));
  return HintOrMarks(
      TextAfterColon(ReadIni(QStringLiteral("CustomerData"), QStringLiteral("Kunder"), key, Kunde->text())));
}

void TSekkFrame::SetEditsEnabled(bool enabled) {
  setEnabled(enabled);
  Sort->setEnabled(enabled);
  Kg->setEnabled(enabled);
  Kunde->setEnabled(enabled);
}

TKammerFrame::TKammerFrame(QWidget* parent) : TSekkFrame(parent) {
  Temp = PanelLabel(Ramme, "Temp");
  Temp->setToolTip(QStringLiteral("Module Temperature"));
  Temp->setStyleSheet(ColourSheet(kColourRed));
  pH = PanelLabel(Ramme, "pH");
  pH->setToolTip(QStringLiteral("Module pH"));
  pH->setStyleSheet(QStringLiteral("background-color: aqua;"));
  Timer = PanelLabel(Ramme, "Timer", QStringLiteral("000"));
  Timer->setToolTip(QStringLiteral("DosingTimer"));
  Image1 = new QLabel(Ramme);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setScaledContents(true);
}

// Places the panels under the three edit rows at y 61, 74, 87 and 100, so they end at 110 inside
// the 112-pixel box. An empty hint from the model falls back to the fixed tooltip text.
void TKammerFrame::ShowPanels(const ModulePanels& panels) {
  const int width = Ramme->width();
  const int inner = std::max(1, width - 4);
  Temp->setGeometry(2, 61, inner, 12);
  pH->setGeometry(2, 74, inner, 12);
  Timer->setGeometry(2, 87, inner, 12);
  Image1->setGeometry(2, 100, inner, 10);
  Temp->setText(panels.temperatureText);
  Temp->setToolTip(panels.temperatureHint.isEmpty() ? QStringLiteral("Module Temperature") : panels.temperatureHint);
  Temp->setVisible(panels.temperatureVisible);
  pH->setText(panels.pHText);
  pH->setToolTip(panels.pHHint.isEmpty() ? QStringLiteral("Module pH") : panels.pHHint);
  pH->setVisible(panels.pHVisible);
  Timer->setText(panels.timerText);
  Timer->setVisible(panels.timerVisible);
  // An empty style sheet clears the yellow when timerYellow goes false.
  Timer->setStyleSheet(panels.timerYellow ? ColourSheet(kColourYellow) : QString());
}

TRorOutSekkFrame::TRorOutSekkFrame(QWidget* parent) : TSekkFrame(parent) {
  pH = PanelLabel(Ramme, "pH");
  pH->setToolTip(QStringLiteral("pH out"));
  // The outlet pH panel sits under the edit rows, from y 61 to 76 of the 78-pixel box, and stays
  // hidden until TOutFrame::RefreshModule shows it.
  pH->setGeometry(2, 61, 29, 15);
  pH->hide();
}

// ---- base frame

TSamlingFrame::TSamlingFrame(TGrafForm* view, QWidget* parent) : QFrame(parent), view_(view) {
  Ramme = new QGroupBox(this);
  Ramme->setObjectName(QStringLiteral("Ramme"));
  // The filter routes the group box's mouse events to the drag and double-click handling in
  // eventFilter, because the box covers the frame's own area.
  Ramme->installEventFilter(this);
}

// Must run after construction. BuildModuleFrames is called here and not in the constructor, so a
// subclass's CreateModuleFrame override is the one used.
void TSamlingFrame::Setup(int frameKind, int tunnelNumber, int moduleCount, int defaultLeft, int defaultTop,
                          bool fromFile) {
  kind = frameKind;
  tunnel = tunnelNumber;
  // Combines kind and tunnel into one number; for example, kind 2 and tunnel 3 give group 43.
  group = tunnelNumber + frameKind * 20;
  // The module count is clamped to 0..kViewModules, which bounds the modules vector and
  // ModuleFrame's index range.
  count = std::clamp(moduleCount, 0, kViewModules);
  setObjectName(ViewFrameName(kind, tunnel));
  const QString section = TunnelSection(tunnel);
  // Reserves 25 extra pixels at the bottom when the tunnel has a water or steam channel or a
  // message label configured.
  extraBottom = ReadVarFilInt(section, QStringLiteral("WaterCh"), 0) > 0 ||
                        ReadVarFilInt(section, QStringLiteral("SteamCh"), 0) > 0 ||
                        ReadVarFilBool(section, QStringLiteral("MessageLabel"), false)
                    ? 25
                    : 0;
  statesFromFile = fromFile;
  BuildModuleFrames();
  RefreshModule(0);
  dragging_ = false;
  const QString name = objectName();
  // The stored position falls back to the caller's default and is clamped so the frame never
  // starts at negative coordinates.
  move(std::max(ReadIniInt(QLatin1String(kGrafIni), name, QStringLiteral("Left"), defaultLeft), 0),
       std::max(ReadIniInt(QLatin1String(kGrafIni), name, QStringLiteral("Top"), defaultTop), 0));
  if (const ViewFrame* f = view_->Model().Frame(kind, tunnel)) Ramme->setTitle(f->caption);
}

TSekkFrame* TSamlingFrame::CreateModuleFrame(int) { return new TSekkFrame(Ramme); }

// Rebuilds from scratch, so it can be called again after count changes. The extra sizes are reset
// first because only some CreateModuleFrame overrides set them.
void TSamlingFrame::BuildModuleFrames() {
  extraWidth = 0;
  extraHeight = 0;
  for (TSekkFrame* m : modules) delete m;
  modules.clear();
  for (int i = 1; i <= count; ++i) {
    TSekkFrame* m = CreateModuleFrame(i);
    m->setObjectName(objectName() + QStringLiteral("Sekk") + QString::number(i));
    // Width is computed after CreateModuleFrame, since TRorFrame's version sets extraWidth there.
    // For 4 tunnel modules, extraWidth is (350-140)/4 = 52, so each module is 85 wide at x =
    // 87*(i-1)+4.
    const int width = kModuleWidth + extraWidth;
    m->LayOut(width);
    // Frame height is the box bottom plus 4. For a TKammerFrame that is 112+4 = 116.
    m->setGeometry((kModulePitch + extraWidth) * (i - 1) + 4, 11, width, m->Ramme->y() + m->Ramme->height() + 4);
    m->Ramme->setTitle(QString::number(i));
    m->tunnel = tunnel;
    m->module = i;
    m->kind = kind;
    const int k = kind, t = tunnel;
    // Each edit reports its field index (0 Sort, 1 Kg, 2 Kunde) to the model when editing
    // finishes. Field 0 then refreshes the program hint; any other field refreshes the customer
    // hint.
    auto edited = [this, k, t, i, m](int field, QLineEdit* edit) {
      connect(edit, &QLineEdit::editingFinished, this, [this, k, t, i, m, field, edit] {
        view_->Model().EditField(k, t, i, field, edit->text());
        (field == 0 ? m->Sort : m->Kunde)->setToolTip(field == 0 ? m->SortHintText() : m->KundeHintText());
      });
    };
    edited(0, m->Sort);
    edited(1, m->Kg);
    edited(2, m->Kunde);
    // The module box is filtered too, so presses on it reach the view's per-kind handlers in
    // eventFilter.
    m->Ramme->installEventFilter(this);
    m->show();
    modules.push_back(m);
  }
  // For 4 tunnel modules, 87*4+16 = 364 wide. The group box is 8 narrower, and its height is the
  // module bottom (11+116 = 127) plus extraHeight, extraBottom and 4. With no modules the bottom
  // defaults to 81.
  const int frameWidth = (kModulePitch + extraWidth) * count + 16;
  const int moduleBottom = modules.empty() ? 11 + 70 : modules.front()->y() + modules.front()->height();
  Ramme->setGeometry(0, 0, frameWidth - 8, moduleBottom + extraHeight + extraBottom + 4);
  resize(frameWidth, Ramme->y() + Ramme->height() + 4);
}

// Module numbers are 1-based; out-of-range numbers return null.
TSekkFrame* TSamlingFrame::ModuleFrame(int module) const {
  if (module < 1 || module > static_cast<int>(modules.size())) return nullptr;
  return modules[static_cast<std::size_t>(module - 1)];
}

// A module number below 1 refreshes every module. Modules without a bag position in the model keep
// what they show.
void TSamlingFrame::RefreshModule(int module) {
  for (int m = 1; m <= static_cast<int>(modules.size()); ++m) {
    if (module >= 1 && m != module) continue;
    if (const BagPosition* bag = view_->Model().Position(kind, tunnel, m)) ModuleFrame(m)->ShowBag(*bag);
  }
}

void TSamlingFrame::LoadModules() {
  if (ViewFrame* f = view_->Model().Frame(kind, tunnel)) view_->Model().LoadModules(*f);
  RefreshModule(0);
}

void TSamlingFrame::SaveModule(int module) {
  if (const ViewFrame* f = view_->Model().Frame(kind, tunnel)) view_->Model().SaveModule(*f, module);
}

void TSamlingFrame::SaveAllModules() {
  if (ViewFrame* f = view_->Model().Frame(kind, tunnel)) view_->Model().SaveAllModules(*f);
}

void TSamlingFrame::FrameMouseDown(const QPoint& pointer, Qt::MouseButton button, Qt::MouseButtons buttons,
                                   Qt::KeyboardModifiers modifiers) {
  // The frame position and pointer at press time are the base for FrameMouseMove's offsets.
  pressPos_ = pos();
  pressPointer_ = pointer;
  moved_ = false;
  // Dragging starts only for admin access with the left button alone and no modifier keys.
  dragging_ = AdminAccess.load() && button == Qt::LeftButton && buttons == Qt::LeftButton &&
              modifiers == Qt::NoModifier;
}

void TSamlingFrame::FrameMouseMove(const QPoint& pointer) {
  if (!dragging_) return;
  const QPoint travel = pointer - pressPointer_;
  // The pointer must first travel more than 10 pixels in x plus y. For example, (6,5) totals 11
  // and starts the move, while (5,5) does not. After that, every move follows the pointer.
  if (!moved_ && std::abs(travel.x()) + std::abs(travel.y()) <= 10) return;
  moved_ = true;
  move(std::max(pressPos_.x() + travel.x(), 0), std::max(pressPos_.y() + travel.y(), 0));
}

void TSamlingFrame::FrameMouseUp() {
  if (!dragging_) return;
  dragging_ = false;
  // The scroll offsets are added so the stored Left and Top do not depend on how far the view was
  // scrolled when the drag ended. The position is written whenever a drag was armed, even without
  // movement.
  int scrollX = 0, scrollY = 0;
  if (view_->ScrollBox) {
    scrollX = view_->ScrollBox->horizontalScrollBar()->value();
    scrollY = view_->ScrollBox->verticalScrollBar()->value();
  }
  WriteIniKeys(QLatin1String(kGrafIni), objectName(),
               {{QStringLiteral("Left"), QString::number(x() + scrollX)},
                {QStringLiteral("Top"), QString::number(y() + scrollY)}});
}

bool TSamlingFrame::eventFilter(QObject* watched, QEvent* event) {
  const auto* box = qobject_cast<QGroupBox*>(watched);
  if (!box) return QFrame::eventFilter(watched, event);
  const bool own = box == Ramme;
  if (event->type() == QEvent::MouseButtonPress) {
    auto* e = static_cast<QMouseEvent*>(event);
    if (own) {
      // Pointers are mapped into the parent's coordinates because the frame itself moves during a
      // drag; its own coordinates would shift under the pointer.
      FrameMouseDown(parentWidget() ? parentWidget()->mapFromGlobal(e->globalPosition().toPoint())
                                    : e->globalPosition().toPoint(),
                     e->button(), e->buttons(), e->modifiers());
      // Returning false lets the group box handle the press as well.
      return false;
    }
    // A module's own box: the view's per-kind press handlers.
    for (TSekkFrame* m : modules)
      if (m->Ramme == box) {
        // Only loading and tunnel frames forward module presses; for other kinds, a press on a
        // module box does nothing here.
        if (kind == kFrameLoading) view_->DropModuleMouseDown(tunnel, m->module, e->modifiers());
        if (kind == kFrameTunnel) view_->TunnelModuleMouseDown(tunnel, m->module, e->modifiers());
      }
    return false;
  }
  if (own && event->type() == QEvent::MouseMove) {
    FrameMouseMove(parentWidget() ? parentWidget()->mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint())
                                  : static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    return false;
  }
  if (own && event->type() == QEvent::MouseButtonRelease) {
    FrameMouseUp();
    return false;
  }
  if (own && event->type() == QEvent::MouseButtonDblClick) {
    if (kind == kFrameTunnel) view_->TunnelFrameDblClick(tunnel);
    if (kind == kFrameOutlet) view_->OutFrameDblClick(tunnel);
    // A double-click on the frame's own box is consumed for every kind, even when no view handler
    // applies.
    return true;
  }
  return QFrame::eventFilter(watched, event);
}

// Presses on parts of the frame outside the group box take the same drag path as the filtered box
// events.
void TSamlingFrame::mousePressEvent(QMouseEvent* e) {
  FrameMouseDown(parentWidget() ? parentWidget()->mapFromGlobal(e->globalPosition().toPoint())
                                : e->globalPosition().toPoint(),
                 e->button(), e->buttons(), e->modifiers());
}

void TSamlingFrame::mouseMoveEvent(QMouseEvent* e) {
  FrameMouseMove(parentWidget() ? parentWidget()->mapFromGlobal(e->globalPosition().toPoint())
                                : e->globalPosition().toPoint());
}

void TSamlingFrame::mouseReleaseEvent(QMouseEvent*) { FrameMouseUp(); }

// ---- variants

TSekkFrame* TOutFrame::CreateModuleFrame(int) { return new TRorOutSekkFrame(Ramme); }

// After the base refresh, only module 1 shows the outlet pH, taken from the frame's outlet fields.
// It does nothing when the frame is missing or module 1 is not a TRorOutSekkFrame.
void TOutFrame::RefreshModule(int module) {
  TSamlingFrame::RefreshModule(module);
  const ViewFrame* f = view_->Model().Frame(kind, tunnel);
  auto* out = qobject_cast<TRorOutSekkFrame*>(ModuleFrame(1));
  if (!f || !out) return;
  out->pH->setText(f->outletpHText);
  // An empty model hint keeps the previous tooltip.
  if (!f->outletpHHint.isEmpty()) out->pH->setToolTip(f->outletpHHint);
  out->pH->setVisible(f->outletpHVisible);
}

TRorFrame::TRorFrame(TGrafForm* view, QWidget* parent) : TSamlingFrame(view, parent) {
  CycleTime = PanelLabel(Ramme, "CycleTime");
  Timer = PanelLabel(Ramme, "Timer");
  Cycles = PanelLabel(Ramme, "Cycles");
  Production = PanelLabel(Ramme, "Production");
  // The table buttons start hidden; RefreshPanels shows them from the model's button flags.
  auto button = [this](const char* name, const char* caption) {
    auto* b = new QPushButton(QLatin1String(caption), Ramme);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    b->hide();
    return b;
  };
  Button1 = button("Button1", "Recipe table");
  Button2 = button("Button2", "Tunnel program table");
  Button3 = button("Button3", "Tunnel Setups");
  Panel1 = new QFrame(Ramme);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Vann = PanelLabel(Panel1, "Vann");
  waterkg = PanelLabel(Panel1, "waterkg");
  Steam = PanelLabel(Panel1, "Steam");
  SteamKg = PanelLabel(Panel1, "SteamKg");
  TunnelMsg = PanelLabel(Panel1, "TunnelMsg");
  TidPanel = PanelLabel(Panel1, "TidPanel");
  // Clicks on these bottom-row panels, except TunnelMsg, open the consumption view through
  // eventFilter.
  for (QLabel* panel : {Vann, waterkg, Steam, SteamKg, TidPanel}) panel->installEventFilter(this);
  ArtTimer = new QTimer(this);
  ArtTimer->setObjectName(QStringLiteral("ArtTimer"));
  ArtTimer->setInterval(1000);
  // Once started, the timer ticks the model's ArtTimerTick every second; RefreshPanels starts or
  // stops it to match the model.
  connect(ArtTimer, &QTimer::timeout, this, [this] { view_->Model().ArtTimerTick(tunnel); });
  PopupMenu = new QMenu(this);
  // Each menu entry is checkable and writes its visibility flag under the given VarFil key in
  // TogglePanel.
  auto item = [this](const char* name, const char* caption, const char* key) {
    QAction* a = PopupMenu->addAction(QLatin1String(caption));
    a->setObjectName(QLatin1String(name));
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this, a, key] { TogglePanel(a, key); });
    return a;
  };
  VannSynlig = item("VannSynlig", "Water usage visible", "WaterLabel");
  VannKg = item("VannKg", "Water/kg visible", "WaterKgLabel");
  SteamSynlig = item("SteamSynlig", "Steam usage visible", "SteamLabel");
  SteamKg1 = item("SteamKg1", "Steam/kg visible", "SteamKgLabel");
  TunnelMld = item("TunnelMld", "Tunnel Messages", "MessageLabel");
  AktivTid = item("AktivTid", "Show active time", "AciveTimeLabel");
  Ramme->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Ramme, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // Entries are enabled or disabled by the admin state at the moment the menu opens.
    for (QAction* a : PopupMenu->actions()) a->setEnabled(AdminAccess.load());
    PopupMenu->popup(Ramme->mapToGlobal(at));
  });
  connect(Button1, &QPushButton::clicked, this, [this] {
    if (TunnelDosing().ShowTunnelTable) TunnelDosing().ShowTunnelTable(false, tunnel);
  });
  connect(Button2, &QPushButton::clicked, this, [this] {
    if (TunnelDosing().ShowTunnelTable) TunnelDosing().ShowTunnelTable(true, tunnel);
  });
  connect(Button3, &QPushButton::clicked, this, [this] {
    if (TunnelViewWindows().TunnelIoTable) TunnelViewWindows().TunnelIoTable(tunnel);
  });
  CycleTime->installEventFilter(this);
  Timer->installEventFilter(this);
  ArtTimer->start();
}

TSekkFrame* TRorFrame::CreateModuleFrame(int module) {
  // The model loads tunnel settings once per build, before the first module is created.
  if (module == 1) view_->Model().LoadTunnelSettings(tunnel);
  auto* m = new TKammerFrame(Ramme);
  extraHeight = 20;
  // Spreads 1 to 9 modules over about 350 pixels of pitch. For example, 3 modules give (350-105)/3
  // = 81, for a pitch of 116. Any other count keeps the base pitch.
  extraWidth = count >= 1 && count <= 9 ? (350 - kModulePitch * count) / count : 0;
  m->tunnelFrameName = objectName();
  m->Kunde->setVisible(ReadVarFilBool(QStringLiteral("Program"), QStringLiteral("Customer"), true));
  LoadControlBitmap(m->Image1, ReadVarFil(TunnelSection(tunnel), QStringLiteral("grafmodulebmp") + QString::number(module),
                                          QStringLiteral("grafmodule2")));
  // A GreyTemp flag for this module removes the red background from its temperature panel.
  const bool grey = ReadVarFilBool(TunnelSection(tunnel), QStringLiteral("GreyTemp") + QString::number(module), false);
  m->Temp->setStyleSheet(grey ? QString() : ColourSheet(kColourRed));
  m->Image1->installEventFilter(this);
  return m;
}

// Same module selection as the base refresh, adding the temperature, pH and timer panels. The cast
// holds because CreateModuleFrame here makes only TKammerFrame.
void TRorFrame::RefreshModule(int module) {
  TSamlingFrame::RefreshModule(module);
  for (int m = 1; m <= static_cast<int>(modules.size()); ++m) {
    if (module >= 1 && m != module) continue;
    if (const ModulePanels* panels = view_->Model().Module(tunnel, m))
      static_cast<TKammerFrame*>(ModuleFrame(m))->ShowPanels(*panels);
  }
}

void TRorFrame::RefreshPanels() {
  const TunnelPanels* p = view_->Model().Panels(tunnel);
  if (!p) return;
  if (const ViewFrame* f = view_->Model().Frame(kind, tunnel)) Ramme->setTitle(f->caption);
  // Status row layout from the group box width. For a 356-pixel box, each of the four status
  // panels is 87 wide and each bottom-row panel 58, with a 20-pixel floor for narrow boxes.
  const int statusTop = modules.empty() ? 90 : modules.front()->y() + modules.front()->height();
  const int width = Ramme->width();
  const int quarter = std::max(20, (width - 8) / 4);
  CycleTime->setGeometry(4, statusTop, quarter, 18);
  Timer->setGeometry(4 + quarter, statusTop, quarter, 18);
  Cycles->setGeometry(4 + 2 * quarter, statusTop, quarter, 18);
  Production->setGeometry(4 + 3 * quarter, statusTop, quarter, 18);
  CycleTime->setText(p->cycleTime);
  if (!p->cycleTimeHint.isEmpty()) CycleTime->setToolTip(p->cycleTimeHint);
  // A negative colour leaves the current style sheet in place.
  if (p->cycleTimeColour >= 0) CycleTime->setStyleSheet(ColourSheet(p->cycleTimeColour));
  Timer->setText(p->timer);
  Cycles->setText(p->cycles);
  Production->setText(p->production);
  Production->setToolTip(p->productionHint);
  Panel1->setGeometry(4, statusTop + 20, width - 8, 22);
  const int sixth = std::max(20, (width - 8) / 6);
  QLabel* row[] = {Vann, waterkg, Steam, SteamKg, TunnelMsg, TidPanel};
  for (int i = 0; i < 6; ++i) row[i]->setGeometry(i * sixth, 0, sixth, 20);
  Vann->setText(p->water);
  Vann->setToolTip(p->waterHint);
  waterkg->setText(p->waterKg);
  waterkg->setToolTip(p->waterKgHint);
  Steam->setText(p->steam);
  Steam->setToolTip(p->steamHint);
  SteamKg->setText(p->steamKg);
  SteamKg->setToolTip(p->steamKgHint);
  TunnelMsg->setText(p->tunnelMsg);
  if (p->tunnelMsgColour >= 0) TunnelMsg->setStyleSheet(ColourSheet(p->tunnelMsgColour));
  TidPanel->setText(p->activeTime);
  Vann->setVisible(p->showWater);
  VannSynlig->setChecked(p->showWater);
  waterkg->setVisible(p->showWaterKg);
  VannKg->setChecked(p->showWaterKg);
  Steam->setVisible(p->showSteam);
  SteamSynlig->setChecked(p->showSteam);
  SteamKg->setVisible(p->showSteamKg);
  SteamKg1->setChecked(p->showSteamKg);
  TunnelMsg->setVisible(p->showMessages);
  TunnelMld->setChecked(p->showMessages);
  TidPanel->setVisible(p->showActiveTime);
  AktivTid->setChecked(p->showActiveTime);
  Panel1->setVisible(p->BottomRowVisible());
  Button1->setVisible(p->recipeButton);
  Button2->setVisible(p->programButton);
  Button3->setVisible(p->setupsButton);
  // The three buttons sit at the right of the title row, 24 pixels apart. For a 356-pixel box they
  // start at x 278, 302 and 326.
  Button1->setGeometry(width - 3 * 24 - 6, 0, 22, 14);
  Button2->setGeometry(width - 2 * 24 - 6, 0, 22, 14);
  Button3->setGeometry(width - 24 - 6, 0, 22, 14);
  if (p->artTimerRunning && !ArtTimer->isActive()) ArtTimer->start();
  if (!p->artTimerRunning && ArtTimer->isActive()) ArtTimer->stop();
}

void TRorFrame::ShowButtons(bool recipe, bool program, bool setups) {
  view_->Model().ShowButtons(tunnel, recipe, program, setups);
}

// Triggering a checkable action has already toggled its check mark. Without admin access or model
// panels, RefreshPanels resets the marks to the model's state.
void TRorFrame::TogglePanel(QAction* item, const char* key) {
  TunnelPanels* p = view_->Model().Panels(tunnel);
  if (!AdminAccess.load() || !p) {
    RefreshPanels();
    return;
  }
  const bool on = item->isChecked();
  // Any action other than the first five maps to showActiveTime.
  bool& flag = item == VannSynlig    ? p->showWater
               : item == VannKg      ? p->showWaterKg
               : item == SteamSynlig ? p->showSteam
               : item == SteamKg1    ? p->showSteamKg
               : item == TunnelMld   ? p->showMessages
                                     : p->showActiveTime;
  flag = on;
  // The new state is written to the tunnel's VarFil section under the entry's key, then the bottom
  // row is laid out again.
  WriteVarFil(TunnelSection(tunnel), QLatin1String(key), BoolToText(on));
  RefreshPanels();
}

// Passes the text, tooltip and visibility of the four usage panels, plus the active time without a
// hint, to the consumption form when it exists.
void TRorFrame::ShowConsumption() {
  if (!RorForbruksForm) return;
  std::array<TRorForbruksForm::Line, 4> values;
  QLabel* panels[] = {Vann, waterkg, Steam, SteamKg};
  for (int i = 0; i < 4; ++i)
    values[static_cast<std::size_t>(i)] = {panels[i]->text(), panels[i]->toolTip(), !panels[i]->isHidden()};
  RorForbruksForm->ShowConsumption(Ramme->title(), values, {TidPanel->text(), QString(), !TidPanel->isHidden()});
}

void TRorFrame::CycleTimeClick() {
  // Wait cursor and yellow last while ProcessPicture runs; the panel turns lime afterwards.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  CycleTime->setStyleSheet(ColourSheet(kColourYellow));
  if (TunnelViewWindows().ProcessPicture) TunnelViewWindows().ProcessPicture(tunnel);
  QApplication::restoreOverrideCursor();
  CycleTime->setStyleSheet(ColourSheet(kColourLime));
}

bool TRorFrame::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    if (watched == CycleTime) {
      CycleTimeClick();
      return true;
    }
    if (watched == Timer) {
      if (TunnelViewWindows().AnalogSetups) TunnelViewWindows().AnalogSetups(tunnel);
      return true;
    }
    // Presses on these status panels and on module pictures are consumed. Every other event goes
    // to the base filter, which handles the group boxes.
    if (watched == Vann || watched == waterkg || watched == Steam || watched == SteamKg || watched == TidPanel) {
      ShowConsumption();
      return true;
    }
    for (TSekkFrame* m : modules)
      if (watched == static_cast<TKammerFrame*>(m)->Image1) {
        view_->ModulePictureClick(tunnel, m->module);
        return true;
      }
  }
  return TSamlingFrame::eventFilter(watched, event);
}

// ---- logo

Tbmpframe::Tbmpframe(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("bmpframe"));
  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Image1 = new QLabel(Panel1);
  Image1->setObjectName(QStringLiteral("Image1"));
  RemoveLogo = new QAction(QStringLiteral("Remove logo"), this);
  RemoveLogo->setObjectName(QStringLiteral("RemoveLogo"));
  connect(RemoveLogo, &QAction::triggered, this, &Tbmpframe::RemoveLogoClick);
  // Fixed 400x80 size with the picture inset by 4 pixels on each side; LoadLogo changes the height
  // as the picture is shown or hidden.
  resize(400, 80);
  Panel1->setGeometry(0, 0, 400, 80);
  Image1->setGeometry(4, 4, 392, 72);
}

void Tbmpframe::LoadLogo() {
  const QString name = ReadVarFil(QStringLiteral("Program"), QStringLiteral("Logo1"), QString());
  // The logo shows only when Logo1 names an existing .bmp file in BmpDir. The frame grows by the
  // picture height when the picture appears and shrinks by it when it is hidden, never below 0.
  if (!name.isEmpty() && QFileInfo::exists(BmpDir + name + QStringLiteral(".bmp"))) {
    LoadControlBitmap(Image1, name);
    if (Image1->isHidden()) {
      Image1->show();
      resize(width(), height() + Image1->height());
    }
  } else if (!Image1->isHidden()) {
    Image1->hide();
    resize(width(), std::max(0, height() - Image1->height()));
  }
}

void Tbmpframe::PictureClick() {
  if (!AdminAccess.load()) return;
  const QString current = ReadVarFil(QStringLiteral("Program"), QStringLiteral("Logo1"), QString());
  const QString file = QFileDialog::getOpenFileName(this, QString(), BmpDir + current, QStringLiteral("*.bmp"));
  // A cancelled dialog returns an empty name and changes nothing.
  if (file.isEmpty()) return;
  QString name = QFileInfo(file).fileName();
  const int dot = name.indexOf(QLatin1Char('.'));
  // Everything from the first dot is cut, so "logo.v2.bmp" is stored as "logo".
  if (dot >= 0) name.truncate(dot);
  WriteVarFil(QStringLiteral("Program"), QStringLiteral("Logo1"), name);
  LoadLogo();
}

void Tbmpframe::RemoveLogoClick() {
  if (!AdminAccess.load()) return;
  WriteVarFil(QStringLiteral("Program"), QStringLiteral("Logo1"), QString());
  Image1->hide();
}

void Tbmpframe::mousePressEvent(QMouseEvent* event) {
  // Only the left button opens the picture dialog; PictureClick itself checks admin access.
  if (event->button() == Qt::LeftButton) PictureClick();
}

void Tbmpframe::contextMenuEvent(QContextMenuEvent* event) {
  // The menu is offered only when a logo is shown and the user has admin access.
  if (Image1->isHidden() || !AdminAccess.load()) return;
  QMenu menu(this);
  menu.addAction(RemoveLogo);
  menu.exec(event->globalPos());
}
