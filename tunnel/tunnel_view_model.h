#pragma once
// The bag positions of every tunnel as the tunnel view holds them, without widgets: per
// tunnel a loading frame ("Drop" + n), a tunnel frame ("Tunnel" + n) and an outlet frame
// ("Out" + n), each a row of module positions with the bag data of one bag. Every write
// and move is saved at once to Graf4.Rec, so the bags survive a restart; tunnel modules
// also keep their Module1.Rec record. All of it runs in the main thread; the window and
// its frames show what this holds and call it for every change.
#include <QString>

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <vector>

#include "shell/neighbour_services.h"
#include "tunnel/tunnel_state.h"

inline constexpr int kFrameLoading = 0;
inline constexpr int kFrameTunnel = 1;
inline constexpr int kFrameOutlet = 2;
inline constexpr int kBagColumns = 36;
inline constexpr int kBagChannels = 8;
// Windows colour values of the run state.
inline constexpr int kColourRed = 0x0000FF;
inline constexpr int kColourBlue = 0xFF0000;
inline constexpr int kColourLime = 0x00FF00;
inline constexpr int kColourYellow = 0x00FFFF;
// The mark a dosing group sends each second it holds a module's dosing for the
// stop-dosing input: the module's timer runs while the marks come, and stops when they
// end. It is no running dosing, so it never enters the module's count.
inline constexpr int kModuleTimerHeld = 255;

// What one module position holds. Program, kilo and customer are kept as the texts the
// frame shows, since a read parses them back.
struct BagPosition {
  QString program = QStringLiteral("000");
  QString kilo = QStringLiteral("00");
  QString customer = QStringLiteral("0000");
  std::array<std::int32_t, kBagColumns> states{};
  std::array<double, kBagChannels> last{};
  std::array<double, kBagChannels> average{};
  std::array<std::uint16_t, kBagChannels> count{};
  std::array<double, kBagChannels> minimum{};
  std::array<double, kBagChannels> maximum{};
  double loadingTime = 0;      // time of day, in days
  double accumulatedTime = 0;  // days
};

// The panels of one tunnel module (compartment).
struct ModulePanels {
  int timerSeconds = 0;
  int timerMaximum = 0;
  int runningDosings = 0;
  // The last held mark keeps the timer running until this tick (platform clock).
  std::int64_t heldUntilMs = 0;
  QString timerText = QStringLiteral("000");
  bool timerYellow = false;
  bool timerVisible = false;
  QString temperatureText, temperatureHint;
  bool temperatureVisible = false;
  QString pHText, pHHint;
  bool pHVisible = false;
};

// The status panels and bottom row of a tunnel frame.
struct TunnelPanels {
  QString cycleTime, cycleTimeHint;
  int cycleTimeColour = -1;
  QString timer, cycles, production, productionHint;
  QString water, waterHint, waterKg, waterKgHint, steam, steamHint, steamKg, steamKgHint;
  QString tunnelMsg;
  int tunnelMsgColour = -1;
  QString activeTime;
  bool artTimerRunning = true;
  int tunnelMaximum = 0;
  // Module numbers whose dosing timer is shown, and each module's channels.
  std::bitset<256> timerMask;
  std::array<int, kViewModules + 1> temperatureChannel{};
  std::array<int, kViewModules + 1> pHChannel{};
  bool showWater = false, showWaterKg = false, showSteam = false, showSteamKg = false, showMessages = false,
       showActiveTime = false;
  bool recipeButton = false, programButton = false, setupsButton = false;
  bool BottomRowVisible() const { return showActiveTime || showMessages || showSteamKg || showWater; }
};

struct ViewFrame {
  int kind = 0;
  int tunnel = 0;
  int group = 0;  // Graf4.Rec group: tunnel + 20 x kind
  QString name;
  QString caption;  // of the frame's group box
  bool statesFromFile = false;
  std::vector<BagPosition> positions;  // [0] is module 1
  std::vector<ModulePanels> modules;   // tunnel frames only, [0] is module 1
  // The outlet's pH panel.
  QString outletpHText, outletpHHint;
  bool outletpHVisible = false;
  int Count() const { return static_cast<int>(positions.size()); }
};

// The frame's name: "Drop", "Tunnel" or "Out" followed by the tunnel.
QString ViewFrameName(int kind, int tunnel);
// The kilo as a frame shows it: one decimal with a comma (width 4, zero padded) when it is
// below 99.95 and not whole at tenths; otherwise whole, at least two digits.
QString ShownKiloText(double kilo);
// A field's text as a number: the text before ':', ',' or '.' as separator; false for
// a text that is no number.
bool KiloTextValue(const QString& text, double& value);
// The group-box caption of a frame (the tunnel frame writes its own to VarFil
// [Tunnel<n>] "CaptionName").
QString ViewFrameCaption(int kind, int tunnel);
// The current time of day in days (the clock seam).
double TimeOfDayNow();
// A span or time of day in days as "HH:mm:ss".
QString DaysAsTimeText(double days);

class TTunnelViewModel {
 public:
  // Frames for tunnels 1..NumberOfTunnels (at most 8), loaded from Graf4.Rec; reads
  // "CodeZero" of each tunnel.
  TTunnelViewModel();

  int TunnelCount() const { return tunnels_; }
  // Nullptr for a frame that does not exist.
  ViewFrame* Frame(int kind, int tunnel);
  const ViewFrame* Frame(int kind, int tunnel) const;
  BagPosition* Position(int kind, int tunnel, int module);
  TunnelPanels* Panels(int tunnel);
  ModulePanels* Module(int tunnel, int module);

  // Called after every change of a position or a tunnel's panels (the window repaints).
  std::function<void(int kind, int tunnel, int module)> positionChanged;
  std::function<void(int tunnel)> panelsChanged;

  // The thread operations.
  void ShowBagData(int kind, int tunnel, int module, double kilo, int program, int customer);
  bool ReadBagData(int kind, int tunnel, int module, bool resetCounts, TBagData& data);
  void MoveBagData(int sourceKind, int sourceTunnel, int sourceModule, int destinationKind, int destinationTunnel,
                   int destinationModule, bool clear);
  void MoveBagsForward(int kind, int tunnel, int first, int last, int outletKind, int outletTunnel, int outletModule);
  void SetColumnState(int tunnel, int module, int column, int state);
  void UpdateModuleTimer(int tunnel, int module, int delta);
  void ShowModuleMeasurement(bool record, int tunnel, int module, int kind, double value, double timeValue);
  void RecordModuleSample(bool record, int tunnel, int module, int channel, double value, double timeValue);
  void ShowTunnelStatus(int tunnel, int kind, const QString& text);
  void ShowRunState(int tunnel, int colour, double time);
  void ReloadTunnel(int tunnel);
  void ShowButtons(int tunnel, bool recipe, bool program, bool setups);

  // The frames' own operations.
  void LoadModules(ViewFrame& frame);
  void SaveModule(const ViewFrame& frame, int module);
  void SaveAllModules(ViewFrame& frame);
  void SaveAllFrames();
  void LoadTunnelSettings(int tunnel);
  void ResetModuleTimers(int tunnel, int module);
  // One second of the tunnel frame's dosing timers (nothing while the tunnel is halted).
  void ArtTimerTick(int tunnel);
  // The operator typed into a field of a module (0 program, 1 kilo, 2 customer).
  void EditField(int kind, int tunnel, int module, int field, const QString& text);

 private:
  void Changed(int kind, int tunnel, int module);
  void PanelsChanged(int tunnel);
  void ClearPosition(BagPosition& p);

  int tunnels_ = 0;
  // [tunnel][kind]
  std::array<std::array<ViewFrame, 3>, kMaxTunnels + 1> frames_{};
  std::array<TunnelPanels, kMaxTunnels + 1> panels_{};
};
