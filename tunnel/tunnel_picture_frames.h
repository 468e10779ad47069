#pragma once
// The frames of the tunnel process picture: one frame per dosing group with the group's
// water, air and three-way valves and its pumps, and the compartment row below them
// (loading position, modules, press) with the program of the bag in each position.
//
// A valve switched on by hand counts in the tunnel picture's count of outputs on by hand
// (washer/prosess_bilde_m.h), as its pumps do.
#include <QFrame>
#include <QString>

#include <array>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class TProsessBildeM;

// The picture's four display options, handed to every pump frame.
struct TunnelPictureOptions {
  bool io = false;
  bool counters = false;
  bool timers = false;
  bool ioNames = true;
};

// The image tags that tell the three valves of a group frame apart.
inline constexpr int kWaterValveTag = -1;
inline constexpr int kAirValveTag = -2;
inline constexpr int kThreeWayValveTag = -3;

inline constexpr int kTunnelPictureGroups = 20;
inline constexpr int kTunnelPictureRows = 36;
inline constexpr int kTunnelGroupPumps = 10;

class TTunnelFrame2 : public QFrame {
  Q_OBJECT

 public:
  explicit TTunnelFrame2(QWidget* parent);

  // No pumps yet; the valve texts shown as [Program] "ShowWaterAirTim", "ShowWaterAirNames"
  // and "ShowWaterAirIO" say.
  void Init(int tunnel, const QString& section);
  // The valve of a tag: its card and output, its output name; its panel shows when
  // `shown`.
  void SetValve(int tag, int card, int output, const QString& name, bool shown);
  void SetGroup(int group, const QString& name);
  // One pump for CBWIO row `processNumber`, product `product`; nothing once the frame
  // holds 10 pumps.
  void AddPumpFrame(const QString& rowText, const TunnelPictureOptions& options, int processNumber, int product);
  int ContentWidth() const;
  // Height of the valve panels, the same for all three.
  static int ValvePanelHeight();

  // A state reported by a dosing thread for CBWIO row `processNumber`.
  void ShowPumpState(int processNumber, int kind, int value);

  int Tunnel() const { return tunnel_; }
  int Group() const { return group_; }
  int PumpCount() const { return static_cast<int>(pumps_.size()); }
  // Pump frame k (1..count), nullptr outside.
  TProsessBildeM* Pump(int k) const;
  // The pump frame of a CBWIO row, nullptr when the row has none here.
  TProsessBildeM* PumpOfProcess(int processNumber) const;

  // Switching a valve by hand: on from its off image, off from its on or warning image.
  void VannAvClick(int tag);
  void VannFareClick(int tag);
  // Administrators' names; the group number resets the count of outputs on by hand.
  void GrNavnClick();
  void ValveNameClick(int tag);
  void GrNrClick();
  // The group pop-up's three items.
  void ShowWAClick();
  void ShowTimersClick();
  void ShowIONavnClick();
  // Before the group pop-up opens: its items are an administrator's.
  void PreparePopup();

  QFrame* GroupPanel;
  QLabel* GrNr;
  QLabel* GrNavn;
  QLabel* SignalAv;
  QLabel* SignalPaa;
  QFrame* Panel3;
  QLabel* VannAv;
  QLabel* VannPaa;
  QLabel* VannFare;
  QLabel* VannMCU;
  QLabel* VannIONr;
  QLabel* VannTid;
  QLabel* VannTid2;
  QLabel* IONavnVann;
  QFrame* Panel2;
  QLabel* LuftAv;
  QLabel* LuftPaa;
  QLabel* LuftFare;
  QLabel* LuftMCU;
  QLabel* LuftIONr;
  QLabel* LuftTid;
  QLabel* LuftTid2;
  QLabel* IONavnLuft;
  QFrame* Panel6;
  QLabel* TreVeisAv;
  QLabel* TreVeisPaa1;
  QLabel* TreVeisPaa2;
  QLabel* TreVeisFare;
  QLabel* TreVeisMCU;
  QLabel* TreVeisIONr;
  QLabel* TreVeisTid;
  QLabel* TreVeisTid2;
  QLabel* IONavnTreVeis;
  QMenu* PopupMenu1;
  QAction* ShowWA;
  QAction* ShowTimers;
  QAction* ShowIONavn;

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  struct Valve {
    QFrame* panel;
    QLabel* warning;
    QLabel* mcu;
    QLabel* ioNr;
    QLabel* name;
    int card = 0;
    int output = 0;
  };
  Valve* ValveOfTag(int tag);
  void ApplyTextOptions();
  void Arrange();

  int tunnel_ = 0;
  int group_ = 0;
  QString section_;
  std::array<Valve, 3> valves_{};
  std::vector<TProsessBildeM*> pumps_;
  std::array<int, kTunnelPictureRows + 1> processMap_{};
};

// The loading position of the compartment row.
class TTDroppfr : public QFrame {
  Q_OBJECT

 public:
  explicit TTDroppfr(QWidget* parent);
  QLabel* Prog;
  static constexpr int kWidth = 40;
};

// One module of the compartment row.
class TTunnelKammer : public QFrame {
  Q_OBJECT

 public:
  TTunnelKammer(QWidget* parent, int tunnel, int module);
  int Tunnel() const { return tunnel_; }
  int Module() const { return module_; }
  QLabel* Kammer;
  QLabel* ImageBilde;
  QLabel* Prog;
  static constexpr int kWidth = 50;

 private:
  int tunnel_;
  int module_;
};

// The press at the end of the compartment row.
class TTPresseFr : public QFrame {
  Q_OBJECT

 public:
  explicit TTPresseFr(QWidget* parent);
  QLabel* Image;
  static constexpr int kWidth = 80;
};

class TTunnelKammerFrame : public QFrame {
  Q_OBJECT

 public:
  explicit TTunnelKammerFrame(QWidget* parent);
  void SetTunnel(int tunnel) { tunnel_ = tunnel; }
  int Tunnel() const { return tunnel_; }
  // The loading position, the tunnel's modules and the press of VarFil section `section`.
  void Build(const QString& section);
  // Index 0 the loading position, else module `index`; a position the row lacks is left.
  void ShowProgram(int index, int program);

  // nullptr where there is none.
  TTDroppfr* DroppFrame() const { return drop_; }
  TTunnelKammer* Module(int module) const;
  int ModuleCount() const { return static_cast<int>(modules_.size()); }
  TTPresseFr* PresseFrame() const { return press_; }
  QFrame* BottomPanel;

  // Administrators pick another picture for a module or the press.
  void ModuleClick(int module);
  void PressClick();

 private:
  int tunnel_ = 0;
  QString section_;
  TTDroppfr* drop_ = nullptr;
  std::vector<TTunnelKammer*> modules_;
  TTPresseFr* press_ = nullptr;
};
