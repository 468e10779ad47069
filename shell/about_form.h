#pragma once
// TAbout, the system information window: the program's identity, the computer's name,
// address and MAC address, the serial port and the worker-thread count, and for the
// constructor the live load of the MCU line (queue time, load and wait gauges), the
// cabinet temperature of the computer control card and the last value of a digital
// counter. Who sees what follows the log-on of the moment.
#include <QString>

#include <cstdint>

#include "core/basis_form.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;

// The latest value the LogD week file of today holds for counter `counter` (1..6) of MCU
// card `card`, channel (card - 1) x 6 + counter; 0 when it holds none. Any thread.
int LastDigitalCounterValue(int card, int counter);

// Whether a typed logo name is a plain file name in the picture folder: no folder part
// and no "..".
bool IsPlainLogoName(const QString& name);

class TAbout : public TBasisForm {
  Q_OBJECT

 public:
  explicit TAbout(QWidget* parent = nullptr);
  ~TAbout() override;

  void FormCreate();
  void FormShow();
  // Every second while shown: the queue time, the gauges and the cabinet temperature.
  void QueueTimerTimer();
  void FormClose();
  void Label1Click();
  void Label4Click();
  void Logo1Click();
  void Panel3Click();
  void GroupBox2Click();
  void LoggeComLastClick();
  void Button1Click();

  // The largest queue time seen since the window was created (ms per s).
  std::int64_t QueueMax() const { return queueMax_; }

  QLabel* PortCaption;
  QLabel* PortLabel;
  QLabel* Label4;  // "Version:"
  QLabel* ExeDate;
  QLabel* ComputerCaption;
  QLabel* ComputerName;
  QLabel* IpCaption;
  QLabel* IpAddress;
  QLabel* ThreadCaption;
  QLabel* ThreadCount;
  QLabel* QueueCaption;
  QLabel* QueueL;
  QLabel* QueueM;
  QLabel* TempCaption;
  QLabel* Label13;
  QLabel* MultiLanguage;
  QLabel* Label1;
  QGroupBox* GroupBox2;
  QLabel* Logo1;
  QLabel* Panel3;
  QSpinBox* MCU1;
  QSpinBox* Teller;
  QProgressBar* GaugeLast;
  QProgressBar* GaugeVent;
  QCheckBox* LoggeComLast;
  QTimer* QueueTimer;
  QPushButton* Button1;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void LoadLogo();
  void TakeWatchdogKind();
  int McuLine() const;

  std::int64_t queueSnapshot_ = 0;
  std::int64_t queueMax_ = 0;
  int watchdogKind_ = 0;
};

extern TAbout* About;
