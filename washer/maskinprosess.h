#pragma once
// The washer process picture: the washer-extractor dosing plant by pump group, each group
// with its pumps (one frame per dosing column), water and air lines and one three-way
// valve per washer on the group; with more than one group, one tab page per group. The
// washer threads report pump, line and valve states and the progress of a dosing through
// the valves (marshalled); a user with the right may switch outputs by hand (the I/O
// locking of washer/prosess_bilde_m.h).
#include <QPointer>

#include <array>

#include "core/basis_form.h"
#include "shell/neighbour_services.h"

class QAction;
class QMenu;
class QScrollArea;
class QTabWidget;
class TProsessBildeM;
class TVentilFrame;

inline constexpr int kPumpGroups = 30;
inline constexpr int kPumpSlots = 126;

class TMaskinprosess : public TBasisForm, public TMaskinprosessOps {
  Q_OBJECT

 public:
  explicit TMaskinprosess(QWidget* parent = nullptr);
  ~TMaskinprosess() override;

  void FormCreate();
  // Rebuilds the picture from the set-up tables.
  void FormShow();
  void AddGroupPage();
  void FormDestroy();

  void ShowPumpState(int pumpGroup, int washer, int slot, int kind, int value) override;
  void ShowColumnProgress(int pumpGroup, int washer, int kind, int value) override;

  // A display item of the pop-up (by its help-context number) toggled; the picture is
  // then closed and shown again.
  void DisplayItemClick(QAction* item);
  void ResetIOCheckClick();
  // Before the pop-up opens: what the logged-on user is offered.
  void PreparePopup();

  // nullptr where there is none.
  TProsessBildeM* PumpFrame(int group, int slot) const;
  TVentilFrame* ValveFrame(int group, int washer) const;
  // The scroll area group g's frames are in.
  QScrollArea* GroupArea(int group) const;

  QTabWidget* PageControl1;
  QScrollArea* Bakgrunn0;
  QMenu* PopupMenu1;
  QAction* ShowIO;
  QAction* ShowCnt;
  QAction* ShowTim;
  QAction* ShowIONames;
  QAction* ResetIOCheck;
  QAction* ShowValveIO1;
  QAction* ShowValveIONames1;
  QAction* ShowValveTimers1;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  struct BuildState;
  void FreeFrames();
  bool FinishGroup(BuildState& state, int group);
  void CreatePumpFrame(BuildState& state, int group, int row, bool counts, const QString& rowText);
  TProsessBildeM* NewFrame(int group, int slot, int left);
  QWidget* GroupCanvas(int group) const;
  void SoftwareError(const QString& message, int value);

  std::array<std::array<QPointer<TProsessBildeM>, kPumpSlots + 1>, kPumpGroups + 1> pumps_{};
  std::array<std::array<QPointer<TVentilFrame>, kMaxWashers + 1>, kPumpGroups + 1> valves_{};
  int highestGroup_ = 1;
  bool layoutSaved_ = false;
};

extern TMaskinprosess* Maskinprosess;
