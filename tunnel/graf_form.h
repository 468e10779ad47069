#pragma once
// The tunnel view: every tunnel washer of the plant as three movable frames (loading,
// tunnel, outlet) in a scroll area, with the logo at the foot. It keeps the bag of every
// position (through its model) and serves the tunnel threads' operations, which reach it
// marshalled into the main thread.
#include <QPointer>

#include <array>
#include <memory>

#include "core/basis_form.h"
#include "shell/neighbour_services.h"
#include "tunnel/tunnel_view_model.h"

class QAction;
class QPushButton;
class QScrollArea;
class QWidget;
class TSamlingFrame;
class TRorFrame;
class Tbmpframe;

class TGrafForm : public TBasisForm, public TGrafFormOps {
  Q_OBJECT

 public:
  explicit TGrafForm(QWidget* parent = nullptr);
  ~TGrafForm() override;

  QScrollArea* ScrollBox;
  QWidget* ScrollContents;
  QPushButton* Avslutt;
  Tbmpframe* LogoFrame;
  QAction* SetLogoVisibled;

  TTunnelViewModel& Model() { return *model_; }
  TSamlingFrame* FrameWidget(int kind, int tunnel) const;
  TRorFrame* TunnelFrame(int tunnel) const;

  // TGrafFormOps.
  QWidget* Window() override { return this; }
  void ShowTunnelButtons(bool recipe, bool program, bool setups) override;
  void SetFramesEnabled(bool enabled) override;
  bool ReadBagData(int kind, int tunnel, int module, bool resetCounts, TBagData& data) override;
  void ShowBagData(int kind, int tunnel, int module, double kilo, int program, int customer) override;
  void ShowModuleMeasurement(bool record, int tunnel, int module, int kind, double value, double timeValue) override;
  void MoveBagData(int sourceKind, int sourceTunnel, int sourceModule, int destinationKind, int destinationTunnel,
                   int destinationModule, bool clear) override;
  void MoveBagsForward(int kind, int tunnel, int first, int last, int outletKind, int outletTunnel,
                       int outletModule) override;
  void ShowTunnelStatus(int tunnel, int kind, const QString& text) override;
  void UpdateModuleTimer(int tunnel, int module, int delta) override;
  void ShowTunnelRunState(int tunnel, int colour, double time) override;
  void SetColumnState(int tunnel, int module, int column, int state) override;
  void ReloadTunnel(int tunnel) override;

  // The user's actions.
  void DropModuleMouseDown(int tunnel, int module, Qt::KeyboardModifiers modifiers);
  void TunnelFrameDblClick(int tunnel);
  void TunnelModuleMouseDown(int tunnel, int module, Qt::KeyboardModifiers modifiers);
  void OutFrameDblClick(int tunnel);
  void SetLogoVisibledClick();
  // A module picture chosen by an administrator (a click on the picture).
  void ModulePictureClick(int tunnel, int module);
  // Writes the geometry, the tunnels' water and steam panels, and every position.
  void FormDestroy();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void AskTunnelRestart(int tunnel);
  void ShowLogo(bool visible);

  std::unique_ptr<TTunnelViewModel> model_;
  std::array<std::array<TSamlingFrame*, 3>, kMaxTunnels + 1> frames_{};
  bool destroyed_ = false;
};

extern QPointer<TGrafForm> GrafForm;
