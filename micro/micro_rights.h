#pragma once
// The Micro screen's pages, panels, buttons and grids shown and enabled by the logged-on
// user's rights and a few settings. The rules are one ordered table; a later rule for the
// same control wins. Controls are found by their component name (or caption) under the
// screen; a control the screen has not built is skipped. Main thread only.
#include <QString>

#include <functional>
#include <span>

class QWidget;

struct MicroRightsContext;

enum class MicroRightEffect { Visible, Enabled, Checked };

struct MicroRightsRule {
  const char* control;
  MicroRightEffect effect;
  // The state to give the control; `current` is its state now.
  bool (*rule)(const MicroRightsContext& c, bool current);
};

// The screen's own handlers the rules call; an empty one is skipped.
struct MicroRightsCalls {
  std::function<void()> OpenSetupsClick;          // "Configurate" is checked
  std::function<void()> SpeedClick;               // the calibration pages are visible
  std::function<void()> CalWaterChange;           // the calibration pages are visible
  std::function<void()> VeryLowCalProductChange;  // the "VeryLowSpeed" page is visible
  std::function<void()> ApplyMultivoltageRights;  // every multivoltage frame's own rights
};

// The table of the visibility and enabling rules, in order.
std::span<const MicroRightsRule> MicroRightsTable();

// Finds a control under `root` by component name, else by caption (a button's text, a
// group's title, a tab's text); nullptr when the screen has none.
QWidget* FindMicroControl(QWidget* root, const QString& name);

// The rows of the analog pressure settings (the row holding each editor
// "StartWaterThreshold", "BlockFilterThreshold", "BlockLineThreshold", "MaxDePressure")
// and the "Analoge A3" group shown or hidden.
void ShowPressurePanels(QWidget* screen, bool on);

class TMicroRights {
 public:
  explicit TMicroRights(QWidget* screen, MicroRightsCalls calls = {});
  ~TMicroRights();

  // `built`: the screen has been shown once (its border icons follow the rights then).
  void ApplyUserRights(bool built = true);
  // Registers ApplyUserRights as the Micro screen's log-on and log-off hook.
  void Register();

 private:
  QWidget* screen_;
  MicroRightsCalls calls_;
};
