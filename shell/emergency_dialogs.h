#pragma once
// Two modal dialogs of the main window that decide how the plant goes on after an
// exceptional event.
//
// TEmergencyStop is shown once an emergency button was released: the operator restarts
// the dosings, restarts them and throws away every waiting dosing, or shuts the program
// down; all MCU outputs go off first in every case. With automatic emergency reset the
// dialog gives the first answer by itself after 20 seconds. Only its three buttons
// answer it: Escape and the window's close do nothing, since either read as "Cancel"
// would shut the plant down.
//
// TShutdownForm is shown when the computer is about to log off or shut down: it counts
// ten seconds down on a blinking background, and the operator may refuse.
//
// Both are created at start and reused; main thread only.
#include <QDialog>

#include <cstdint>

#include "core/basis_form.h"

class QLabel;
class QPushButton;
class QTimer;

class TEmergencyStop : public TBasisForm {
  Q_OBJECT

 public:
  explicit TEmergencyStop(QWidget* parent = nullptr);
  ~TEmergencyStop() override;

  // Every output of every MCU and MCU2 card off.
  void AllOutputsOff();
  // Starts the 20-second count to the automatic "Restart system 1".
  void StartAutoChoice();
  int TickCount() const { return tickCount_; }

  // The answers: "Restart system 1", "Restart system 2", "Shut Down".
  void BitBtn1Click();
  void BitBtn2Click();
  void BitBtn3Click();
  // One second of the automatic choice.
  void Timer1Timer();

  QWidget* Panel1;
  QWidget* Panel2;
  QPushButton* BitBtn1;
  QPushButton* BitBtn2;
  QPushButton* BitBtn3;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QTimer* Timer1;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // The restart shared by both restart answers.
  void RestartDosings(int choice);
  int tickCount_ = 0;
};

class TShutdownForm : public QDialog {
  Q_OBJECT

 public:
  enum class Answer { Accept, Refuse };

  explicit TShutdownForm(QWidget* parent = nullptr);
  ~TShutdownForm() override;

  // Shows the countdown modally: Refuse when the operator cancelled, Accept when the ten
  // seconds ran out (or the dialog ended any other way than by Cancel).
  Answer AskShutdown();
  // The countdown from the start tick, and the end when it reached 0.
  void UpdateCountdown();
  // Milliseconds left at the last update.
  int MillisecondsLeft() const { return left_; }

  QLabel* Label1;
  QLabel* CountLabel;
  QPushButton* CancelButton;
  QTimer* Timer;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  std::int64_t startTick_ = 0;
  int left_ = 0;
};

extern TEmergencyStop* EmergencyStop;
extern TShutdownForm* ShutdownForm;
