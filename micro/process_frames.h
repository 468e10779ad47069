#pragma once
// The elements of the Micro station's process picture: product and machine shuttle
// valves, the pump, the water-flushing valve, products, machines, the air junction, the
// counter with its air-flush valve, and error signs. The Micro screen creates and places
// them and calls Init once; its status display calls the setters at every poll. The
// frames show pictures and values, build hints, open the set-up and viewer windows
// through hooks, and let an authorised user switch an element's output by hand.
// Main thread only; a hand switch blocks for its exchange on the Micro line.
#include <QLabel>
#include <QString>
#include <QWidget>

#include <functional>

class QTimer;

// A picture part of a frame: a label with the tag and help values the frames keep in it.
class TMicroImage : public QLabel {
  Q_OBJECT
 public:
  explicit TMicroImage(QWidget* parent, const QString& name);
  int Tag = 0;
  int HelpContext = 0;
  QString HelpKeyword;
  // Loads pictures directory + name + ".bmp"; a missing file keeps the picture.
  void Load(const QString& name);

 signals:
  void Pressed(Qt::MouseButton button);

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QString shown_;  // the name of the picture shown
};

// What an element hands its IO-Control window.
struct MicroIoControlRequest {
  QString title;
  QString outputText;
  int outputTag = 0;
  int number = 0;
  int kind = 0;  // also fixes the window's place
  QString onPicture, offPicture;
  bool speedControls = false;
  int helpContext = 0;
  TMicroImage* picture = nullptr;  // the picture the window updates
  QWidget* owner = nullptr;        // the frame, which keeps its window from first use
};

struct MicroNameEditResult {
  bool changed = false;
  QString name;
};
struct MicroMachineSetupResult {
  bool nameChanged = false;
  bool settingsChanged = false;
};
struct MicroProductSetupResult {
  bool productPageChanged = false;
  bool chartChanged = false;
};

// The windows the frames open; the Micro screen fills them, tests record them. An empty
// hook opens nothing.
struct MicroFrameWindows {
  std::function<void(const MicroIoControlRequest&)> OpenIoControl;
  // Name mode of the machine set-up window: the number, machine (true) or product name,
  // the current name.
  std::function<MicroNameEditResult(int number, bool machine, const QString& name)> EditName;
  std::function<MicroMachineSetupResult(int machine)> MachineSetup;
  std::function<MicroProductSetupResult(int productIndex)> ProductSetup;
  std::function<void()> ShowPumpResults;
  // true: the speed text was clicked, false: the lifetime text.
  std::function<void(bool speedText)> ShowPumpPower;
};
MicroFrameWindows& MicroFrameHooks();

// Left button and the right to switch outputs by hand.
bool MicroHandSwitchAllowed(Qt::MouseButton button);

// The settings every switching frame reads at Init.
struct MicroFrameSettings {
  int mcuCh = 33;
  bool pask = false;
  static MicroFrameSettings Read();
};

class TMicroPumpCardOut : public QWidget {
  Q_OBJECT
 public:
  explicit TMicroPumpCardOut(QWidget* parent = nullptr);
  void Init(bool exists, bool machineValve, int output, int number, bool pipeShown);
  void SettFarge(int n);
  void SettFargePipe(int n);
  void ValveClick(Qt::MouseButton button);
  void StaticText1Click();

  TMicroImage* Valve;
  TMicroImage* Pipe;
  QLabel* StaticText1;  // the name; its tag (property "tag") 0 product, 1 machine

 private:
  bool exists_ = false;
  bool machineValve_ = false;
  int output_ = 0;
  int number_ = 0;
  MicroFrameSettings settings_;
};

class TMicroPump : public QWidget {
  Q_OBJECT
 public:
  explicit TMicroPump(QWidget* parent = nullptr);
  void Init();
  void SettFarge(int pipeState, int speedByte, int timerValue, int timeOut, int pulses, int spare, int mode,
                 int lifetimeSeconds, bool animate, bool overLimit);
  void Timer1Timer();
  void Image1MouseDown(Qt::MouseButton button);
  QString PumpOnPicture() const;
  // Called when a hand start went through; nothing to do yet.
  void PumpRunStarted() {}

  TMicroImage* Pump;
  TMicroImage* Roller;
  TMicroImage* PipePicture;
  QLabel* VOut;
  QLabel* VolumText;
  QLabel* TimerVerdi;
  QLabel* TimOutText;
  QLabel* PulsesText;
  QLabel* LifeTimeText;
  QTimer* Timer1;
  int TimerTag = 0;

 private:
  bool StartOrStop(bool start);
  bool macro_ = false;
  MicroFrameSettings settings_;
};

class TMicroVann : public QWidget {
  Q_OBJECT
 public:
  explicit TMicroVann(QWidget* parent = nullptr);
  void Init();
  void SettFarge(int n);
  void ValveClick(Qt::MouseButton button);

  TMicroImage* Valve;
  TMicroImage* Regulator;
  TMicroImage* BackFlow;

 private:
  MicroFrameSettings settings_;
};

class TMicroProdukt : public QWidget {
  Q_OBJECT
 public:
  explicit TMicroProdukt(QWidget* parent = nullptr);
  void Init(bool active, const QString& numberText, int productIndex);
  void SettFarge(int n);
  void SettProduktFarg(int n);
  void PictureClick();
  void NumberClick();

  TMicroImage* Product;
  TMicroImage* Pipe;
  QLabel* Number;

 private:
  bool active_ = false;
  int index_ = 0;
};

class TMicroMaskin : public QWidget {
  Q_OBJECT
 public:
  explicit TMicroMaskin(QWidget* parent = nullptr);
  void Init1(bool exists, bool showTemperature, int machine);
  void SettFarge(int n);
  void SettStepFarge(int step);
  void SettIOFarge(int flags);
  void SettDosingHint();
  void MachineClick();

  TMicroImage* Machine;
  TMicroImage* Status;
  TMicroImage* Signal;
  TMicroImage* Lamps[5];
  QLabel* StaticText1;  // name
  QLabel* StaticText2;  // step; its help keyword (property "helpKeyword") the step names
  QLabel* Temperatur;
  QLabel* MNr;
  int StepCounter = 1;

 private:
  int machine_ = 0;
};

class TMicroAir : public QWidget {
  Q_OBJECT
 public:
  explicit TMicroAir(QWidget* parent = nullptr);
  void Init();
  void SettFarge(int n);
  TMicroImage* Junction;
};

class TMicroTeller : public QWidget {
  Q_OBJECT
 public:
  explicit TMicroTeller(QWidget* parent = nullptr);
  void Init();
  void SettFarge(int n, bool animate);
  void SettLuft(int n);
  void RollerTimer();
  void AirValveClick(Qt::MouseButton button);

  TMicroImage* Counter;
  TMicroImage* Roller;
  TMicroImage* AirValve;
  QTimer* Timer1;

 private:
  MicroFrameSettings settings_;
};

class TMicroError : public QWidget {
  Q_OBJECT
 public:
  explicit TMicroError(QWidget* parent = nullptr);
  void Init(const QString& pictureName);
  void SignClick();
  TMicroImage* Sign;
  int Tag = 0;

 private:
  int mcuCh_ = 33;
};

// The step-name list of the machine frames: 17 short names, then the 17 long ones.
extern const char* const kMicroStepNames;
