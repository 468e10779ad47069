#pragma once
// The four tank frames of the plant view: a large or a small meter on an analog level
// sensor, and a large or a small traffic light on two level switches. Each polls its card
// on the view's timer, colours itself green, yellow or red, keeps the tank's standing
// message while it is empty, raises the yellow warning and the red alarm of its tank
// system and stores the tank's web string.
#include <QColor>
#include <QString>

#include <QList>

#include <cstdint>
#include <initializer_list>

#include "core/prosess_frame.h"

class QLabel;
class QWidget;

// [TankSystem<n>] as the frames read it.
struct TankSettings {
  bool analog = true;
  int mcu = 1, analogCh = 1, yellowInput = 1, redInput = 2;
  bool invertSignals = false;
  int startPoint = 0, topPoint = 100, bars = 10, redLevel = 10, yellowLevel = 20;
  int levelFontSize = 6, label1FontSize = 12;
  QString firstLabel, secondLabel;
};
TankSettings ReadTankSettings(int tankSystem, int labelFontDefault);

// What the four frames share.
class TTankSystemFrame : public TProsessFrame {
  Q_OBJECT

 public:
  TTankSystemFrame(QWidget* parent, bool large);

  const bool Large;
  TankSettings S;
  QLabel* TopLabel;

  void LoadSettings() override;
  QColor LabelColour() const;
  void SetLabelColour(const QColor& colour);

  // A traffic light's code from the input word: 2 x red + yellow, each against the
  // inversion; input k is bit (k - 1) mod 32, so 0 is the 32nd.
  static int TrafficCode(std::uint32_t inputs, int yellowInput, int redInput, bool invert);

 protected:
  // The colour rules of a meter level, and of a traffic light's code.
  void ShowMeterLevel(double x);
  void ShowTrafficCode(int code);
  // A tank back to green after yellow or red may send messages again.
  void ClearMessageLatches();
  void StoreWebString(const QString& picture, const QString& level);
  bool ReadLevel(bool askContact, double& value);
  bool ReadCode(bool askContact, int& code);

  // A large frame's label: an administrator renames the tank.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void EditLabel();
  // Clicks on these open the tank setup for this tank system.
  void OpenSetupOnClick(std::initializer_list<QWidget*> widgets);
  void OpenSetup();

 private:
  QList<QWidget*> setupClicks_;
  QString webString_;  // as last stored
};

class TMeterFrame : public TTankSystemFrame {
  Q_OBJECT

 public:
  explicit TMeterFrame(QWidget* parent, bool largeTanks);
  void Init(int tankSystem, int columns);
  void LoadSettings() override;
  void ShowState(double value) override;
  void Poll(int tick) override;
  int LevelToY(double level) const;

  QWidget* BarPanel;
  QWidget* PaintBox;
  QLabel* Position;
  const bool LargeTanks;
  int Columns = 25;
};

class TTrafikkFrame : public TTankSystemFrame {
  Q_OBJECT

 public:
  explicit TTrafikkFrame(QWidget* parent, bool largeTanks);
  void Init(int tankSystem, int columns);
  void LoadSettings() override;
  void ShowState(double value) override;
  void Poll(int tick) override;

  QLabel *RedImage, *YellowImage, *GreenImage;
  const bool LargeTanks;
  int Columns = 25;

};

class TMeterLitenFrame : public TTankSystemFrame {
  Q_OBJECT

 public:
  explicit TMeterLitenFrame(QWidget* parent);
  void Init(int tankSystem);
  void LoadSettings() override;
  void ShowState(double value) override;
  void Poll(int tick) override;

  QLabel* Nivaa;

};

class TTrafikkLitenFrame : public TTankSystemFrame {
  Q_OBJECT

 public:
  explicit TTrafikkLitenFrame(QWidget* parent);
  void Init(int tankSystem);
  void LoadSettings() override;
  void ShowState(double value) override;
  void Poll(int tick) override;

  QLabel *RedImage, *YellowImage, *GreenImage;

};
