#pragma once
// The frames the tunnel view is built from: a movable base frame holding a row of module
// frames (loading, tunnel and outlet variants), the module frames themselves, and the
// logo frame at the foot of the view. They show what the view's model holds and hand
// every change back to it.
#include <QFrame>
#include <QPoint>

#include <vector>

#include "tunnel/tunnel_view_model.h"

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class TGrafForm;

// One module position.
class TSekkFrame : public QFrame {
  Q_OBJECT

 public:
  explicit TSekkFrame(QWidget* parent);
  QGroupBox* Ramme;
  QLineEdit* Sort;
  QLineEdit* Kg;
  QLineEdit* Kunde;
  int tunnel = 0;
  int module = 0;
  int kind = 0;
  // Shows the bag; the hints of program and customer follow their texts.
  virtual void ShowBag(const BagPosition& bag);
  // The hints: the program's recipe name from CBWSetup, the customer's name from
  // CustomerData; "?????" when empty.
  QString SortHintText() const;
  QString KundeHintText() const;
  void SetEditsEnabled(bool enabled);

 protected:
  // Height of the group box, by variant.
  virtual int BoxHeight() const { return 62; }
  void LayOut(int width);
  friend class TSamlingFrame;
};

// A tunnel module: temperature, pH and dosing-timer panels and the module picture.
class TKammerFrame : public TSekkFrame {
  Q_OBJECT

 public:
  explicit TKammerFrame(QWidget* parent);
  QLabel* Temp;
  QLabel* pH;
  QLabel* Timer;
  QLabel* Image1;
  QString tunnelFrameName;
  void ShowPanels(const ModulePanels& panels);

 protected:
  int BoxHeight() const override { return 112; }
};

// The outlet position with its pH panel.
class TRorOutSekkFrame : public TSekkFrame {
  Q_OBJECT

 public:
  explicit TRorOutSekkFrame(QWidget* parent);
  QLabel* pH;

 protected:
  int BoxHeight() const override { return 78; }
};

// The base frame: a group box with the module frames in a row, dragged by an
// administrator and kept at its place in Graf.ini.
class TSamlingFrame : public QFrame {
  Q_OBJECT

 public:
  TSamlingFrame(TGrafForm* view, QWidget* parent);
  QGroupBox* Ramme;
  int kind = 0;
  int tunnel = 0;
  int group = 0;
  int count = 0;
  bool statesFromFile = false;
  int extraWidth = 0;
  int extraHeight = 0;
  int extraBottom = 0;
  std::vector<TSekkFrame*> modules;  // [0] is module 1

  void Setup(int frameKind, int tunnelNumber, int moduleCount, int defaultLeft, int defaultTop, bool fromFile);
  virtual TSekkFrame* CreateModuleFrame(int module);
  void BuildModuleFrames();
  void LoadModules();
  void SaveModule(int module);
  void SaveAllModules();
  TSekkFrame* ModuleFrame(int module) const;
  // Shows the model's bag of one module (0: all).
  virtual void RefreshModule(int module);

  // Dragging, in the parent's coordinates.
  void FrameMouseDown(const QPoint& pointer, Qt::MouseButton button, Qt::MouseButtons buttons,
                      Qt::KeyboardModifiers modifiers);
  void FrameMouseMove(const QPoint& pointer);
  void FrameMouseUp();
  bool Dragging() const { return dragging_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  TGrafForm* view_;

 private:
  bool dragging_ = false;
  bool moved_ = false;
  QPoint pressPointer_;
  QPoint pressPos_;
};

class TDroppFrame : public TSamlingFrame {
  Q_OBJECT

 public:
  using TSamlingFrame::TSamlingFrame;
};

class TOutFrame : public TSamlingFrame {
  Q_OBJECT

 public:
  using TSamlingFrame::TSamlingFrame;
  TSekkFrame* CreateModuleFrame(int module) override;
  void RefreshModule(int module) override;
};

class TRorFrame : public TSamlingFrame {
  Q_OBJECT

 public:
  TRorFrame(TGrafForm* view, QWidget* parent);
  QLabel* CycleTime;
  QLabel* Timer;
  QLabel* Cycles;
  QLabel* Production;
  QPushButton* Button1;
  QPushButton* Button2;
  QPushButton* Button3;
  QFrame* Panel1;
  QLabel* Vann;
  QLabel* waterkg;
  QLabel* Steam;
  QLabel* SteamKg;
  QLabel* TunnelMsg;
  QLabel* TidPanel;
  QTimer* ArtTimer;
  QMenu* PopupMenu;
  QAction* VannSynlig;
  QAction* VannKg;
  QAction* SteamSynlig;
  QAction* SteamKg1;
  QAction* TunnelMld;
  QAction* AktivTid;

  TSekkFrame* CreateModuleFrame(int module) override;
  void RefreshModule(int module) override;
  // The status panels, bottom row and buttons from the model.
  void RefreshPanels();
  void ShowButtons(bool recipe, bool program, bool setups);
  // A click on a bottom-row panel.
  void ShowConsumption();
  // A click on the cycle-time panel: the tunnel's process picture.
  void CycleTimeClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void TogglePanel(QAction* item, const char* key);
};

// The logo at the foot of the view.
class Tbmpframe : public QFrame {
  Q_OBJECT

 public:
  explicit Tbmpframe(QWidget* parent);
  QFrame* Panel1;
  QLabel* Image1;
  QAction* RemoveLogo;
  void LoadLogo();
  // An administrator's click: the picture-open dialog in the pictures folder.
  void PictureClick();
  void RemoveLogoClick();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
};
