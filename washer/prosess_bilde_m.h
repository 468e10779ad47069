#pragma once
// The pump frame of both process pictures: one pump, water line or air line with its
// product, output and counter texts, and the switching of its output by hand.
//
// Every output switched on by hand in a picture is counted in that picture's count; the
// picture cannot be closed while its count is above 0, until the outputs are off again
// or the count is reset (the I/O locking). The counts live in the main thread for the
// whole run and only the switching and reset actions change them: the dosing switching
// an output off does not lower them.
#include <QColor>
#include <QFrame>
#include <QString>

class QLabel;
class QMenu;
class QAction;

// Which picture a frame belongs to, and so which count it keeps.
enum class ProcessPicture { Washer, Tunnel };

// Main thread only.
extern int ManualPumpOutputCount;    // the washer process picture
extern int ManualTunnelOutputCount;  // the tunnel process picture
int& ManualOutputCount(ProcessPicture picture);
// Adds `delta`; a count never goes below 0 (an output switched off by hand that was not
// switched on here, say a valve without valve, would otherwise lock the picture for good).
void CountManualOutput(ProcessPicture picture, int delta);
// The "Be carefull" box, then the count := 0.
void ResetManualOutputCount(ProcessPicture picture);
// True when the picture may close; otherwise shows why (with the picture's hint on how to
// reset) and gives false.
bool ManualOutputsAllowClose(ProcessPicture picture);

// Help-context numbers of the washer picture's line frames.
inline constexpr int kWaterLineFrame = -10;
inline constexpr int kAirLineFrame = -11;

// A picture of the process pictures drawn here, shown until a picture file replaces it.
enum class ProcessImage {
  PumpOff, PumpOn, PumpOn2, PumpMan, WaterOff, WaterOn, WaterMan, AirOff, AirOn, AirMan, Warning,
  Washer, ValveOff, ValveDosing, ValveNext, ValveMan, NoValveOff, NoValveOn,
};
void SetProcessImage(QLabel* label, ProcessImage image);
// A picture of a frame (hidden until a state shows it) and a text with its hint.
QLabel* PictureImage(QWidget* parent, const char* name, ProcessImage image);
QLabel* PictureText(QWidget* parent, const char* name, const QString& hint);
// A named panel of a picture frame.
QFrame* PicturePanel(QWidget* parent, const char* name, QFrame::Shadow shadow = QFrame::Sunken);

// The administrator's prompt for a new output, product or washer name, pre-filled with the
// text, which is highlighted while the prompt is open. True for OK.
bool AskPictureText(QLabel* text, const QColor& highlight, QString& answer);
// An administrator's new name of an output, shown and written to VarFil [MCU<c>] "OutPut" + n.
void RenamePictureOutput(QLabel* name, int card, int output);

class TProsessBildeM : public QFrame {
  Q_OBJECT

 public:
  TProsessBildeM(ProcessPicture picture, QWidget* parent);

  ProcessPicture Picture() const { return picture_; }
  // -10 water line, -11 air line (washer picture), 0 a pump.
  int HelpContext() const { return helpContext_; }
  void SetHelpContext(int number) { helpContext_ = number; }

  // The four display options: card and output texts, counters, timers, output name. The
  // frame's height follows.
  void SetDisplayOptions(bool io, bool counters, bool timers, bool ioNames);

  // Switching on (a click on ImagePumpeAv, ImageVannAv or ImageLuftAv) and off (on
  // ImagePumpeMan, ImageVannMan, ImageLuftMan or ImageFare).
  void SwitchOnClick();
  void SwitchOffClick();
  void IONavnClick();
  void ProduktNavnClick();
  void ResetIOBlockingClick();

  QFrame* Bilde1;
  QLabel* IONavn;
  QLabel* ProduktNavn;
  QLabel* ImagePumpeAv;
  QLabel* ImagePumpePaa;
  QLabel* ImagePumpePaa2;
  QLabel* ImagePumpeMan;
  QLabel* ImageVannAv;
  QLabel* ImageVannPaa;
  QLabel* ImageVannMan;
  QLabel* ImageLuftAv;
  QLabel* ImageLuftPaa;
  QLabel* ImageLuftMan;
  QLabel* ImageFare;
  QFrame* IOPanel;
  QLabel* MCUCh;
  QLabel* IONr;
  QLabel* Gruppe;
  QLabel* CntNr;
  QFrame* CntPanel;
  QLabel* KalkulertPulser;
  QLabel* AktuellePulser;
  QFrame* TimPanel;
  QLabel* Timer;
  QLabel* TimeOut;
  QMenu* PopupMenu;
  QAction* ResetIOBlocking;

  static constexpr int kWidth = 72;

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void Arrange();

  ProcessPicture picture_;
  int helpContext_ = 0;
  bool showIo_ = false, showCounters_ = false, showTimers_ = false, showIoNames_ = true;
};
