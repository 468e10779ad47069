#pragma once
// The base of the small process-picture frames that show one measured quantity (tank
// meters, traffic lights, pressure, trend plots). It carries the one piece of plant logic
// the tank frames share: the yellow warning (order level reached) and the red alarm
// (storage tank empty) of a tank system, each held back until its next due time, listed
// in the main window's error list, optionally switching an alarm relay, and sent once per
// low period as an outgoing message. Main thread only.
#include <QDateTime>
#include <QFrame>
#include <QString>

class QWidget;

// Red alarms of tank system n since its last error-list line. Shared by the frames of
// every tank system; main thread only.
int& TankRedAlarmCount(int tankSystem);

// The standing-message slot of tank system n.
inline int TankMessageSlot(int tankSystem) { return 655 + tankSystem; }

class TProsessFrame : public QFrame {
  Q_OBJECT

 public:
  explicit TProsessFrame(QWidget* parent = nullptr);
  ~TProsessFrame() override;

  // Fills the frame; descendants draw on it.
  QWidget* FramePanel;
  // The earliest times of the next yellow warning and red alarm; an invalid time is due.
  QDateTime NextYellowTime;
  QDateTime NextRedTime;
  // The tank system shown, from 1.
  int TankSystem = 0;

  // Sets the red-alarm count of the tank system so that the next red alarm is listed.
  // Descendants call this first and then read their settings from VarFil [TankSystem<n>].
  virtual void LoadSettings();
  // A new measured value; nothing here.
  virtual void ShowState(double value);
  // One tick of the owner's timer; nothing here.
  virtual void Poll(int tick);

  // Takes tank system n and its next yellow time from varfil2 [TankSystem<n>]
  // "YellowDate" (today when missing, now when the text is no date and time).
  void InitTankSystem(int n);
  // Sets standing message 655 + n to text; an empty text clears it.
  void SetTankMessage(int n, const QString& text);
  // The level is at or below the yellow level (and above the red one).
  void YellowWarning(double value);
  // The level is at or below the red level.
  void RedAlarm(double value);

  // " (12)" for 12.4, empty for values up to 1.
  static QString LevelSuffix(double value);

 private:
  QString Section() const;
};
