#pragma once
// The frames of an energy system's display: the three grey-water and water tanks, the
// pit tank with its filter, one panel per drain-control channel and the pressure gauge.
#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QString>
#include <QTimer>

#include <array>

#include "core/prosess_frame.h"

class IniSectionValues;
class QProgressBar;

// Shows a picture of the "heater\" set by its name, when the file is there (a missing
// file keeps the old one); ShownPicture gives the name shown.
void ShowHeaterPicture(QLabel* label, const QString& name);
QString ShownPicture(const QLabel* label);
void SetTextColour(QLabel* label, const QColor& colour);
// The administrator's edits of the display and its frames: a text through the question
// box ("Text Edit"), a colour through the colour dialog, that colour stored under key of
// the settings section as the colour value. False when cancelled.
bool AskTextEdit(QString& text);
bool ChooseColour(QWidget* parent, QColor& colour);
bool ChooseStoredColour(QWidget* parent, const QString& section, const QString& key, QColor& colour);
// A colour stored under key as ChooseStoredColour keeps it (or by its name); defaultColour
// when there is none or it is no colour.
QColor StoredColour(const IniSectionValues& v, const QString& key, const QColor& defaultColour);
QColor TextColour(const QLabel* label);

// The fill of a tank: the lower `percent` of the box in the tank's colour.
class TankFill : public QWidget {
 public:
  explicit TankFill(QWidget* parent = nullptr) : QWidget(parent) {}
  void SetFill(int percent, const QColor& colour);
  int Percent() const { return percent_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int percent_ = 0;
  QColor colour_;
};

// What the tank and pit frames share: caption, percent, litres and fill, and the
// administrator's edits of the volume, the fill colour and the caption with its colour.
class TLevelFrame : public QFrame {
 public:
  explicit TLevelFrame(QWidget* parent) : QFrame(parent) {}
  // percent = level / volume rounded (0 for no level), the litres, the fill.
  void ShowLevel(int level);
  int Volume() const { return volume_; }
  QColor FillColour() const { return colour_; }

  // A click on the litres: the volume (a text that is no number gives the default volume).
  void lrClick();
  // A click on the percent: the fill colour.
  void PrClick();
  // Ctrl edits the caption, the right button chooses its colour.
  void TankTextMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

  QLabel* TankText = nullptr;
  QLabel* Pr = nullptr;
  QLabel* lr = nullptr;
  TankFill* PaintBox = nullptr;

 protected:
  // The keys of the frame's volume, fill colour, caption and caption colour, the volume's
  // prompt and its default.
  struct LevelKeys {
    QString volume, colour, text, textColour, volumePrompt;
    int defaultVolume;
  };
  virtual LevelKeys Keys() const = 0;
  void BuildLevel();
  // The volume, the colours and the caption from the settings.
  virtual void LoadLevelSettings(const IniSectionValues& v);
  bool eventFilter(QObject* watched, QEvent* event) override;
  QString Section() const;

  int n_ = 1;
  int level_ = 0;
  int volume_ = 2000;
  QColor colour_{128, 255, 255};
};

class TTankFrame : public TLevelFrame {
 public:
  explicit TTankFrame(QWidget* parent, const QString& name);
  // Type 1 the hot grey-water tank, 2 the cold one, 3 the water tank, of system n.
  void Init(int type, int n);
  int Type() const { return type_; }

  QLabel* Vaskesymbol = nullptr;       // the washing symbol
  QLabel* TankCleaning = nullptr;      // the cleaning valve
  QLabel* waterfilling = nullptr;      // the filling valve
  QLabel* TankTopFilling = nullptr;
  QLabel* WashTime = nullptr;          // the washing time text
  QLabel* Panel2 = nullptr;            // opens the washing dialog

 protected:
  LevelKeys Keys() const override;
  // The caption's hint tells the volume.
  void LoadLevelSettings(const IniSectionValues& v) override;

 private:
  int type_ = 1;
};

class TPitFrame : public TLevelFrame {
 public:
  explicit TPitFrame(QWidget* parent, const QString& name);
  void Init(int n);
  int FilterType() const { return filterType_; }
  // The rotor animation of the filter motor.
  void SetRotor(bool on);
  bool RotorOn() const { return Timer1.isActive(); }
  // Hides the service picture and books the filter service (right to activate outputs).
  void filterserviceClick();

  QLabel* filterUnit = nullptr;
  QLabel* FilterMotor = nullptr;
  QLabel* filter = nullptr;  // the rotor
  QLabel* FilterPipe = nullptr;
  QLabel* PitPump = nullptr;
  QProgressBar* PitGauge = nullptr;
  QLabel* filterservice = nullptr;
  QTimer Timer1;

 protected:
  LevelKeys Keys() const override;

 private:
  int filterType_ = 0;
  bool rotorPhase_ = false;
};

// One drain-control channel m of system n.
class TpHSystem : public QFrame {
 public:
  TpHSystem(QWidget* parent, const QString& name);
  void Init(int n, int m);
  int Channel() const { return m_; }

  QLabel* pH1 = nullptr;
  QLabel* Temp1 = nullptr;
  QLabel* pH2 = nullptr;
  QLabel* Temp2 = nullptr;
  QLabel* Info1 = nullptr;
  QLabel* Info2 = nullptr;
  QLabel* Info3 = nullptr;
  QFrame* Panel2 = nullptr;

 protected:
  // The Info texts (administrators): Ctrl edits the caption, the right button chooses a
  // colour, a click opens the channel's set-up. The values open the channel's chart.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int n_ = 1, m_ = 1;
};

// The grey-water pressure: a needle over a half dial.
class TTrykkFrame : public TProsessFrame {
 public:
  explicit TTrykkFrame(QWidget* parent = nullptr);
  void ShowState(double value) override;
  double Value() const { return value_; }
  // The needle for a box of that size: the tip, then the two base points.
  static std::array<QPointF, 3> Needle(double value, double width, double height);

  QWidget* Lerret = nullptr;
  QLabel* SignalNavn = nullptr;

 private:
  double value_ = 0;
};
