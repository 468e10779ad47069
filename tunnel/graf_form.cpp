/*
 * Shows every tunnel as three frames stacked in 280-pixel bands (loading, tunnel, outlet) inside a
 * scroll area, with a logo strip and a close button under it. A TTunnelViewModel owned by the form
 * holds the bag and panel data; most public methods just forward to it, and its positionChanged
 * and panelsChanged callbacks redraw only the affected frame. Shift-clicks and double-clicks by an
 * admin open setup and status windows through the TunnelViewWindows hooks, and a restart request
 * they leave in TunnelRestartRequest makes the view close. Window geometry comes from the layout
 * ini in the constructor and is written back, with each tunnel's water and steam panel values, by
 * FormDestroy.
 */
#include "tunnel/graf_form.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>

#include <algorithm>
#include <cmath>

#include "core/col_width_form.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "core/text_conversions.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "platform/message_box.h"
#include "tunnel/cbw_tables.h"
#include "tunnel/tunnel_hooks.h"
#include "tunnel/view_frames.h"
#include "tunnel/view_windows.h"

// A QPointer becomes null by itself when the form is destroyed, so code that reaches the view
// through it can test it before use.
QPointer<TGrafForm> GrafForm;

namespace {

constexpr char kGeometrySection[] = "Program";

// Builds layout ini keys such as "GrafFormWidth" from the suffix.
QString LayoutKey(const char* suffix) { return QStringLiteral("GrafForm") + QLatin1String(suffix); }

}  // namespace

TGrafForm::TGrafForm(QWidget* parent) : TBasisForm(parent), model_(std::make_unique<TTunnelViewModel>()) {
  setObjectName(QStringLiteral("GrafForm"));
  setWindowFlag(Qt::Window);
  const int tunnels = model_->TunnelCount();
  // 1. Geometry, caption and the logo's state.
  const QString layout = QLatin1String(kLayoutIniFile);
  const QString section = QLatin1String(kGeometrySection);
  // The default height gives each tunnel one 280-pixel band, e.g. 2 tunnels open 560 pixels tall.
  resize(ReadIniInt(layout, section, LayoutKey("Width"), 900),
         ReadIniInt(layout, section, LayoutKey("Height"), tunnels * 280));
  // With no stored position the window stays where it was placed.
  move(ReadIniInt(layout, section, LayoutKey("Left"), x()), ReadIniInt(layout, section, LayoutKey("Top"), y()));
  setWindowTitle(ReadVarFil(QStringLiteral("Program"), QStringLiteral("Projectname"), QString()));
  ScrollBox = new QScrollArea(this);
  ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
  ScrollContents = new QWidget;
  ScrollContents->setObjectName(QStringLiteral("ScrollContents"));
  ScrollBox->setWidget(ScrollContents);
  // The contents keep the size computed from the frames at the end of the constructor, so scroll
  // bars appear once the window is smaller than that.
  ScrollBox->setWidgetResizable(false);
  Avslutt = new QPushButton(QStringLiteral("Close"), this);
  Avslutt->setObjectName(QStringLiteral("Avslutt"));
  Avslutt->setAutoDefault(false);
  connect(Avslutt, &QPushButton::clicked, this, &QWidget::close);
  LogoFrame = new Tbmpframe(this);
  SetLogoVisibled = new QAction(QStringLiteral("Set Logo visibled"), this);
  SetLogoVisibled->setObjectName(QStringLiteral("SetLogoVisibled"));
  SetLogoVisibled->setCheckable(true);
  connect(SetLogoVisibled, &QAction::triggered, this, &TGrafForm::SetLogoVisibledClick);
  const bool logo = ReadVarFilBool(QStringLiteral("Program"), QStringLiteral("GraphLogo"), true);
  SetLogoVisibled->setChecked(logo);
  LogoFrame->setVisible(logo);

  // FrameWidget returns null for an unknown kind or tunnel, so a callback about one is ignored.
  model_->positionChanged = [this](int kind, int tunnel, int module) {
    if (TSamlingFrame* f = FrameWidget(kind, tunnel)) f->RefreshModule(module);
  };
  model_->panelsChanged = [this](int tunnel) {
    if (TRorFrame* f = TunnelFrame(tunnel)) f->RefreshPanels();
  };

  // 2..4. The three frames of every tunnel.
  for (int n = 1; n <= tunnels; ++n) {
    // Loading frames sit at x 10, 10 pixels into their tunnel's band; tunnel frames start 110
    // pixels in, and the one-module outlet frame sits to their right at x 770.
    auto* drop = new TDroppFrame(this, ScrollContents);
    frames_[static_cast<std::size_t>(n)][kFrameLoading] = drop;
    drop->Setup(kFrameLoading, n, model_->Frame(kFrameLoading, n)->Count(), 10, (n - 1) * 280 + 10, false);
  }
  for (int n = 1; n <= tunnels; ++n) {
    auto* ror = new TRorFrame(this, ScrollContents);
    frames_[static_cast<std::size_t>(n)][kFrameTunnel] = ror;
    ror->Setup(kFrameTunnel, n, model_->Frame(kFrameTunnel, n)->Count(), 10, (n - 1) * 280 + 110, true);
    ror->Button1->setToolTip(TranslateSectionText(QStringLiteral("GrafForm"), 205, QStringLiteral("Recipe table")));
    ror->Button2->setToolTip(
        TranslateSectionText(QStringLiteral("GrafForm"), 206, QStringLiteral("Tunnel program table")));
    ror->Button3->setToolTip(TranslateSectionText(QStringLiteral("GrafForm"), 214, QStringLiteral("Tunnel Setups")));
    ror->RefreshPanels();
    const ViewFrame* f = model_->Frame(kFrameTunnel, n);
    // Only when the picture hook is registered and returns a picture is each module's program,
    // read from its text digits, passed on to it.
    if (const auto& lookup = TunnelDosing().TunnelPicture)
      if (TTunnelprosessform2Ops* picture = lookup())
        for (int m = 1; m <= f->Count(); ++m)
          picture->ShowModuleProgram(n, m, TextDigitsToInt(f->positions[static_cast<std::size_t>(m - 1)].program));
  }
  for (int n = 1; n <= tunnels; ++n) {
    auto* out = new TOutFrame(this, ScrollContents);
    frames_[static_cast<std::size_t>(n)][kFrameOutlet] = out;
    out->Setup(kFrameOutlet, n, 1, 770, (n - 1) * 280 + 110, true);
  }
  // The union of all frame rectangles, plus a 10-pixel margin, sizes the scroll contents; every
  // slot up to the tunnel count was filled by the three loops above.
  QRect all(0, 0, 1, 1);
  for (int n = 1; n <= tunnels; ++n)
    for (TSamlingFrame* f : frames_[static_cast<std::size_t>(n)]) all |= f->geometry();
  ScrollContents->resize(all.right() + 10, all.bottom() + 10);
  // 5. The logo.
  LogoFrame->LoadLogo();
  // Only the first form constructed while none is registered becomes the global one.
  if (!GrafForm) GrafForm = this;
}

TGrafForm::~TGrafForm() {
  if (GrafForm == this) GrafForm = nullptr;
}

TSamlingFrame* TGrafForm::FrameWidget(int kind, int tunnel) const {
  // Frames are indexed by tunnel number from 1 and by kind from 0 to 2; anything outside gives
  // null.
  if (tunnel < 1 || tunnel > kMaxTunnels || kind < 0 || kind > 2) return nullptr;
  return frames_[static_cast<std::size_t>(tunnel)][static_cast<std::size_t>(kind)];
}

// The tunnel slot is filled only with TRorFrame objects in the constructor, which the static cast
// relies on.
TRorFrame* TGrafForm::TunnelFrame(int tunnel) const { return static_cast<TRorFrame*>(FrameWidget(kFrameTunnel, tunnel)); }

void TGrafForm::ShowTunnelButtons(bool recipe, bool program, bool setups) {
  // The tunnel count here comes from the settings file rather than the model, and is clamped to
  // kMaxTunnels.
  const int tunnels = ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("NumberOfTunnels"), 1);
  for (int n = 1; n <= std::min(tunnels, kMaxTunnels); ++n)
    if (TRorFrame* f = TunnelFrame(n)) f->ShowButtons(recipe, program, setups);
}

void TGrafForm::SetFramesEnabled(bool enabled) {
  for (int n = 1; n <= std::min(NumberOfTunnels.load(), kMaxTunnels); ++n) {
    // Tunnel modules keep their widgets and lose only their edits, while loading modules are
    // disabled as a whole.
    if (TSamlingFrame* f = FrameWidget(kFrameTunnel, n))
      for (TSekkFrame* m : f->modules) m->SetEditsEnabled(enabled);
    if (TSamlingFrame* f = FrameWidget(kFrameLoading, n))
      for (TSekkFrame* m : f->modules) m->setEnabled(enabled);
  }
}

bool TGrafForm::ReadBagData(int kind, int tunnel, int module, bool resetCounts, TBagData& data) {
  return model_->ReadBagData(kind, tunnel, module, resetCounts, data);
}

void TGrafForm::ShowBagData(int kind, int tunnel, int module, double kilo, int program, int customer) {
  model_->ShowBagData(kind, tunnel, module, kilo, program, customer);
}

void TGrafForm::ShowModuleMeasurement(bool record, int tunnel, int module, int kind, double value, double timeValue) {
  model_->ShowModuleMeasurement(record, tunnel, module, kind, value, timeValue);
}

void TGrafForm::MoveBagData(int sourceKind, int sourceTunnel, int sourceModule, int destinationKind,
                            int destinationTunnel, int destinationModule, bool clear) {
  model_->MoveBagData(sourceKind, sourceTunnel, sourceModule, destinationKind, destinationTunnel, destinationModule,
                      clear);
}

void TGrafForm::MoveBagsForward(int kind, int tunnel, int first, int last, int outletKind, int outletTunnel,
                                int outletModule) {
  model_->MoveBagsForward(kind, tunnel, first, last, outletKind, outletTunnel, outletModule);
}

void TGrafForm::ShowTunnelStatus(int tunnel, int kind, const QString& text) {
  model_->ShowTunnelStatus(tunnel, kind, text);
}

void TGrafForm::UpdateModuleTimer(int tunnel, int module, int delta) { model_->UpdateModuleTimer(tunnel, module, delta); }

void TGrafForm::ShowTunnelRunState(int tunnel, int colour, double time) { model_->ShowRunState(tunnel, colour, time); }

void TGrafForm::SetColumnState(int tunnel, int module, int column, int state) {
  model_->SetColumnState(tunnel, module, column, state);
}

void TGrafForm::ReloadTunnel(int tunnel) { model_->ReloadTunnel(tunnel); }

// Yes stores the tunnel number as the pending restart; No clears it to 0, so no caller closes the
// view.
void TGrafForm::AskTunnelRestart(int tunnel) {
  const int answer = zov::ShowBox({TranslateText(QStringLiteral("Restart of tunnel")),
                                   TranslateText(QStringLiteral("Your setups need restart of tunnel:")) +
                                       QString::number(tunnel) + QStringLiteral("\r\r") +
                                       TranslateText(QStringLiteral("Do you want to restart now ?")),
                                   zov::BoxIcon::Error, zov::BoxButtons::YesNo});
  TunnelRestartRequest = answer == zov::IdYes ? tunnel : 0;
}

void TGrafForm::DropModuleMouseDown(int tunnel, int module, Qt::KeyboardModifiers modifiers) {
  // These actions need both admin access and a held Shift key.
  if (!AdminAccess.load() || !(modifiers & Qt::ShiftModifier)) return;
  if (TunnelViewWindows().DropSetupsVis) TunnelViewWindows().DropSetupsVis(QStringLiteral("drop"), tunnel, module);
  // The setups window may have asked for a restart; closing the view is how a positive request is
  // acted on.
  if (TunnelRestartRequest > 0) close();
}

void TGrafForm::TunnelFrameDblClick(int tunnel) {
  const ViewFrame* f = model_->Frame(kFrameTunnel, tunnel);
  if (TunnelViewWindows().TunnelStatusVis) TunnelViewWindows().TunnelStatusVis(f ? f->caption : QString(), tunnel);
  if (TunnelRestartRequest > 0) close();
}

void TGrafForm::TunnelModuleMouseDown(int tunnel, int module, Qt::KeyboardModifiers modifiers) {
  if (!AdminAccess.load() || !(modifiers & Qt::ShiftModifier)) return;
  const QString name = RefreshTunnelName(tunnel);
  bool restart = false;
  // The status window reports whether its changes need a tunnel restart; without the hook nothing
  // is asked.
  if (TunnelViewWindows().CbwStatusVis) restart = TunnelViewWindows().CbwStatusVis(name, module, tunnel);
  if (ModulePanels* panels = model_->Module(tunnel, module)) {
    const QString section = TunnelSection(tunnel);
    // The temperature and pH panels are only switched on here, never off, when the tunnel's
    // settings give the module a channel.
    if (ReadVarFilInt(section, QStringLiteral("TempModule") + QString::number(module), 0) > 0)
      panels->temperatureVisible = true;
    if (ReadVarFilInt(section, QStringLiteral("pHModule") + QString::number(module), 0) > 0) panels->pHVisible = true;
    if (TRorFrame* f = TunnelFrame(tunnel)) f->RefreshModule(module);
  }
  if (restart) AskTunnelRestart(tunnel);
}

void TGrafForm::OutFrameDblClick(int tunnel) {
  const QString name = RefreshTunnelName(tunnel);
  // The outlet is shown in the status window and looked up in the pH keys as module 22.
  constexpr int kOutletModule = 22;
  bool restart = false;
  if (TunnelViewWindows().CbwStatusVis) restart = TunnelViewWindows().CbwStatusVis(name, kOutletModule, tunnel);
  if (ViewFrame* out = model_->Frame(kFrameOutlet, tunnel)) {
    if (ReadVarFilInt(TunnelSection(tunnel), QStringLiteral("pHModule") + QString::number(kOutletModule), 0) > 0)
      out->outletpHVisible = true;
    if (TSamlingFrame* f = FrameWidget(kFrameOutlet, tunnel)) f->RefreshModule(1);
  }
  if (restart) AskTunnelRestart(tunnel);
}

void TGrafForm::ModulePictureClick(int tunnel, int module) {
  if (!AdminAccess.load() || !ModuleForm) return;
  // Only a module frame that is a TKammerFrame can take a picture.
  auto* kammer = qobject_cast<TKammerFrame*>(FrameWidget(kFrameTunnel, tunnel) ? FrameWidget(kFrameTunnel, tunnel)->ModuleFrame(module) : nullptr);
  if (!kammer) return;
  const QString name = ModuleForm->Pick(true);
  // A picked name is used only when a matching .bmp exists in the bitmap folder.
  if (name.isEmpty() || !QFileInfo::exists(BmpDir + name + QStringLiteral(".bmp"))) return;
  LoadControlBitmap(kammer->Image1, name);
  // The choice is stored under the frame's own section as grafmodulebmp<module>.
  WriteVarFil(kammer->tunnelFrameName, QStringLiteral("grafmodulebmp") + QString::number(module), name);
}

void TGrafForm::ShowLogo(bool visible) {
  SetLogoVisibled->setChecked(visible);
  LogoFrame->setVisible(visible);
}

void TGrafForm::SetLogoVisibledClick() {
  // A checkable action toggles its check before this runs, so a user without admin access has it
  // set back to match the logo's real state.
  if (!AdminAccess.load()) {
    SetLogoVisibled->setChecked(!LogoFrame->isHidden());
    return;
  }
  // The new state is the opposite of the current one and is written to the settings before the
  // logo is shown or hidden.
  const bool visible = LogoFrame->isHidden();
  WriteVarFil(QStringLiteral("program"), QStringLiteral("GraphLogo"), BoolToText(visible));
  ShowLogo(visible);
}

void TGrafForm::contextMenuEvent(QContextMenuEvent* event) {
  if (!AdminAccess.load()) return;
  QMenu menu(this);
  menu.addAction(SetLogoVisibled);
  menu.exec(event->globalPos());
}

void TGrafForm::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  // Each showing enables or disables every line edit of the frames according to the current right
  // to change the wash process.
  const bool allowed = RightChangeWashProcess.load();
  for (QLineEdit* edit : ScrollContents->findChildren<QLineEdit*>()) edit->setEnabled(allowed);
}

void TGrafForm::resizeEvent(QResizeEvent* event) {
  TBasisForm::resizeEvent(event);
  // A hidden logo takes no height, so the scroll area grows into its space.
  const int logoHeight = LogoFrame->isHidden() ? 0 : LogoFrame->height();
  // The bottom 30 pixels are left for the close button; the height is held at 0 for a very small
  // window.
  ScrollBox->setGeometry(0, 0, width(), std::max(0, height() - logoHeight - 30));
  LogoFrame->setGeometry(0, height() - logoHeight - 30, LogoFrame->width(), logoHeight);
  // The button's right edge keeps a quarter of its width from the window edge, e.g. window 900 and
  // button 80 put it at x 800.
  Avslutt->move(width() - static_cast<int>(std::nearbyint(1.25 * Avslutt->width())), height() - 28);
}

void TGrafForm::FormDestroy() {
  // The flag makes a second call do nothing, so geometry and panel values are written once.
  if (destroyed_) return;
  destroyed_ = true;
  WriteIniKeys(QLatin1String(kLayoutIniFile), QLatin1String(kGeometrySection),
               {{LayoutKey("Height"), QString::number(height())},
                {LayoutKey("Width"), QString::number(width())},
                {LayoutKey("Top"), QString::number(y())},
                {LayoutKey("Left"), QString::number(x())}});
  for (int n = 1; n <= model_->TunnelCount(); ++n) {
    if (const TunnelPanels* p = model_->Panels(n))
      WriteVarFilKeys(TunnelSection(n), {{QStringLiteral("WaterU"), p->water},
                                         {QStringLiteral("WaterUKg"), p->waterKg},
                                         {QStringLiteral("SteamU"), p->steam},
                                         {QStringLiteral("SteamUKg"), p->steamKg}});
  }
  // The model writes its own frame data after the panel values.
  model_->SaveAllFrames();
}
