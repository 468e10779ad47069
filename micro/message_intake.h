#pragma once
// The Micro screen's intake of numbered events and errors, its communication-error state,
// its captions and the product-information message window. Main thread only; the card
// thread reaches TakeMessage and SetCaptionText through the main thread.
#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

#include "core/basis_form.h"

class QTextEdit;

// The Micro screen's controls that the intake drives. The screen fills it; tests record it.
class TMicroScreenOps {
 public:
  enum class Indicator { Network, MasterCard, Power };

  virtual ~TMicroScreenOps() = default;
  // The "Com error" button.
  virtual void SetComErrorVisible(bool visible) = 0;
  virtual void SetComErrorCaption(const QString& caption) = 0;
  virtual int ComErrorHelpContext() const = 0;
  virtual void SetComErrorHelpContext(int context) = 0;
  // The MCU-control box (ScrollBox7) shown, and the set-up and picture panels, the
  // process picture box (ScrollBox2) and the calibration pages (PageControl2) enabled.
  virtual void SetCardControlsOn(bool on) = 0;
  virtual void SetIndicator(Indicator which, const QString& picture, const QString& hint) = 0;
  // The "Checking MCU's" panel.
  virtual void SetCheckingText(const QString& text) = 0;
  virtual void ResetProcessPicture(int machineCount) = 0;
  virtual void SetCaption(const QString& caption) = 0;

  // The status display's calls. A screen that has not built the control does nothing.
  // The signs of the process picture by frame name ("WaterPressureError", "PumpError",
  // "WaterInitError", "Full_stop_skilt_stor", "high_line_pressure").
  virtual void SetSignVisible(const QString& /*sign*/, bool /*visible*/) {}
  virtual bool SignVisible(const QString& /*sign*/) const { return false; }
  virtual void SetSignText(const QString& /*sign*/, const QString& /*text*/) {}
  virtual void SoundAlarm(bool /*show*/, bool /*audible*/, int /*code*/) {}
  virtual void ExtraAlarm(bool /*report*/, int /*flashSeconds*/, int /*code*/) {}
  virtual void EnableServiceButtons(bool /*on*/) {}
  // Product n's number text, its colour (0x00BBGGRR) and the product picture's hint.
  // A colour below 0 leaves the text's colour as it is.
  virtual void SetProductSignal(int /*product*/, const QString& /*text*/, int /*colour*/, const QString& /*hint*/) {}
  // Product n's picture state (2 normal, 4 alarm).
  virtual void SetProductPicture(int /*product*/, int /*state*/) {}
  virtual void EnableMultivoltageSave() {}
  virtual void EnableMultivoltageFrames(bool /*on*/) {}
  virtual void SetUpdateVersionListEnabled(bool /*on*/) {}
  // The "Process" page activated and the window put at its default place.
  virtual void ShowProcessPageAtDefault() {}

  // Pages and controls by the screen's names: the main pages ("Process", "System setup",
  // "MultiVoltage", "FlowChart"), the set-up sheet "MCU Control", and the controls
  // "Clear Message", "Default Width", "Silent Mode", "Test-System", "PageControl2" (the
  // calibration pages), "Reload HW data and do initial tests", the service sheet "Service"
  // and the inputs frame "InputFrame". A control the screen has not built reads hidden
  // and unchecked; setting it does nothing.
  virtual QString ActivePage() const { return {}; }
  virtual void ActivatePage(const QString& /*page*/) {}
  virtual bool SheetActive(const QString& /*sheet*/) const { return false; }
  virtual bool ControlVisible(const QString& /*name*/) const { return false; }
  virtual void SetControlVisible(const QString& /*name*/, bool /*visible*/) {}
  virtual void SetControlEnabled(const QString& /*name*/, bool /*enabled*/) {}
  virtual bool ControlEnabled(const QString& /*name*/) const { return false; }
  virtual bool ControlChecked(const QString& /*name*/) const { return false; }
  // Presses a button: "Clear Message" (the message cleared), "Default Width" (the window
  // put at its default place and size).
  virtual void ClickControl(const QString& /*name*/) {}
  virtual bool ComErrorVisible() const { return false; }
  // The window at left 390, top 1, width 650.
  virtual bool WindowAtDefault() const { return true; }
  // The date-time picker of the "MCU Control" sheet.
  virtual void SetCardDateTime(const QDateTime& /*now*/) {}
  // The "Prepare" button's help context: 1 preparing, 2 calibrating, 3 waiting for the
  // water flush, 5 chart not saved, other values above 0 water flushing.
  virtual int CalibrationState() const { return 0; }
  virtual void SetCalibrationState(int /*state*/) {}
  // A sign's picture help keyword ("Green").
  virtual void SetSignKeyword(const QString& /*sign*/, const QString& /*keyword*/) {}
  // The dosing-mode panel switched to time-based dosing (help context 0, keyword "Auto").
  virtual void SwitchToTimeDosing() {}
  // Multivoltage frame k's lamps, values and counters, when that frame exists.
  virtual void ShowMultivoltage(int /*machine*/, std::uint16_t /*machineIO*/, std::uint8_t /*mvcIO*/,
                                const std::array<std::uint16_t, 4>& /*values*/,
                                const std::array<std::uint32_t, 4>& /*counters*/) {}
  // The frequency label of the low-speed dosing.
  virtual QString LowSpeedLabel() const { return {}; }

  // The card thread's flash transfers: the five flash buttons ("lesealtfraMCU",
  // "LagreMCUAlt", "ReadCntChartFraFlash", "HentVersjon", "BitBtn33"), the chart read
  // button alone, the `DateLabel` panel and `ProgressBar1`.
  virtual void SetFlashButtonsEnabled(bool /*on*/) {}
  virtual void EnableReadChartButton() {}
  virtual void SetDateLabel(const QString& /*text*/) {}
  virtual void SetFlashProgress(int /*maximum*/, int /*position*/) {}
};

// "Computer message": the message lines of the product information, its caption a
// countdown of seconds that the status display runs.
class TMessageForm : public TBasisForm {
  Q_OBJECT
 public:
  explicit TMessageForm(QWidget* parent = nullptr);
  ~TMessageForm() override;

  // A red bold line, the caption the window seconds, the window shown.
  void ShowLine(const QString& line, int seconds);
  QTextEdit* Memo1;

 protected:
  void closeEvent(QCloseEvent* event) override;  // the closed window's line is forgotten
};

extern TMessageForm* MessageForm;

struct MicroMessage {
  bool isError = false;
  int machine = 0;
  bool show = false;
  QDateTime time;
  QString detail;
  int seconds = 0;
  int comError = 0;
  int number = 0;
  int colour = 0;
};

class TMicroMessageIntake {
 public:
  // The main window's list writer by default; tests put a recorder in its place.
  using LineSink = std::function<void(bool isError, int machine, const QDateTime& time, const QString& detail,
                                      const QString& text, int number, int colour)>;

  explicit TMicroMessageIntake(TMicroScreenOps& screen, LineSink sink = {});

  void TakeMessage(const MicroMessage& message);
  void ShowComState(bool on);
  void SetCaptionText(const QString& text);
  // The system type's name and the system number of page 0.
  void ShowSystemCaption();

 private:
  TMicroScreenOps& screen_;
  LineSink sink_;
};
