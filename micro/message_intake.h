#pragma once
// The Micro screen's intake of numbered events and errors, its communication-error state,
// its captions and the product-information message window. Main thread only; the card
// thread reaches TakeMessage and SetCaptionText through the main thread.
#include <QDateTime>
#include <QString>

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
