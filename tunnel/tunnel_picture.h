#pragma once
// The tunnel process picture: one tunnel at a time as its dosing plant, one frame per
// dosing group (valves and pumps) and below them the compartment row with the program of
// the bag in each position. The dosing threads report pump and valve states to it
// (marshalled), the tunnel view the module programs; a user with the right may switch
// the groups' outputs by hand (the I/O locking of washer/prosess_bilde_m.h).
#include <QPointer>

#include <array>
#include <vector>

#include "core/basis_form.h"
#include "core/global_settings.h"
#include "shell/neighbour_services.h"
#include "tunnel/tunnel_picture_frames.h"

class QAction;
class QMenu;
class QScrollArea;

class TTunnelprosessform2 : public TBasisForm, public TTunnelprosessform2Ops {
  Q_OBJECT

 public:
  explicit TTunnelprosessform2(QWidget* parent = nullptr);
  ~TTunnelprosessform2() override;

  void FormCreate();
  // Rebuilds the frames of the current tunnel.
  void FormShow();
  // Layout of the shown tunnel, written when the window closes.
  void FormClose();
  // Position, menu states and the current tunnel, written when the program ends.
  void FormDestroy();

  void ShowDropProgram(int tunnel, int program) override;
  void ShowPumpState(int tunnel, int processNumber, int group, int kind, int value) override;
  void ShowModuleProgram(int tunnel, int module, int program) override;

  // The tunnel's picture from its view: closed when open, then shown for that tunnel.
  void ShowTunnel(int tunnel);

  // Adds or takes 1 from the tunnel picture's count of outputs on by hand.
  static void CountManualOutput(int delta);

  // The pop-up's items.
  void DisplayItemClick();
  void ResetIOBlocking1Click();
  void ShowTunnelpictureClick();
  void Modulesetups1Click();
  // Before the pop-up opens: what the logged-on user is offered.
  void PreparePopup();

  int currentTunnel = 1;
  int ShownTunnel() const { return shownTunnel_; }
  // The stored program of a position (0 the loading position), 0 outside the table.
  int StoredProgram(int tunnel, int index) const;
  // nullptr where there is none.
  TTunnelFrame2* GroupFrame(int group) const;
  TTunnelKammerFrame* CompartmentRow() const { return row_; }
  int TallestValvePanel() const { return tallestValvePanel_; }

  QScrollArea* ScrollBox1;
  QMenu* PopupMenu1;
  QAction* ShowIO;
  QAction* ShowCnt;
  QAction* ShowTim;
  QAction* ShowIONames;
  QAction* ResetIOBlocking1;
  QAction* ShowTunnelpicture;
  QAction* Modulesetups1;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void FreeFrames();
  void PlaceGroupFrames();
  // Index 0 the loading position.
  void StoreProgram(int tunnel, int index, int program);
  void SoftwareError(const QString& message, int tunnel, int processNumber, int value);

  int shownTunnel_ = 0;
  QString section_;
  std::array<std::array<int, kMaxTunnelModules + 1>, kMaxTunnels + 1> programs_{};
  std::array<QPointer<TTunnelFrame2>, kTunnelPictureGroups + 1> groups_{};
  // The group frames in the order they were made: their left edges follow that order.
  std::vector<QPointer<TTunnelFrame2>> groupOrder_;
  QPointer<TTunnelKammerFrame> row_;
  int tallestValvePanel_ = 0;
};

extern TTunnelprosessform2* Tunnelprosessform2;

// Fills the tunnel services' picture entry and the view's hook that opens it.
void RegisterTunnelPicture();
