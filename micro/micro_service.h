#pragma once
// The service technician's direct commands to the Micro card: the "MCU Control" and
// "Admin-Setup" sheets of the Micro screen, the dosing-queue buttons of its bottom panel
// and the shortcuts to the service text files. Every command goes to the Micro card
// (VarFil [ZovMicro] MCUCh) on the Micro line and is tried up to four times 1 s apart;
// a restart first holds off the card thread's status poll.
#include <QDateTime>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

#include "micro/mvc_log.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QTimeEdit;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTimer;
class QWidget;
class TMicroForm;
class TMicroChartTools;
class TMicroPumpTests;
class TMultiGrid;

// The sub-commands of the card's clock exchange (98).
enum class MicroSubCommand : std::uint8_t {
  ReadClock = 0,
  InverterSpeed = 1,
  SetClock = 2,
  Restart = 4,
  ReloadInit = 5,
  GreenButton = 6,
  RedButton = 7,
  ResetPumpLife = 8,
  OutputOn = 9,
  AnalogueOut2 = 10,
};

// Runs `attempt` until it holds, up to four times, resting 1 s after every failed try (the
// last too, so a caller that tries again at once still leaves the card its second).
bool MicroTryOnLine(const std::function<bool()>& attempt);
// One 98 exchange tried up to four times 1 s apart: sub-command, output number, the
// date-time sent (the card's clock comes back in it) and the 16-bit value.
bool MicroSubCommandRetry(MicroSubCommand sub, std::uint8_t output, std::uint16_t value, QDateTime& clock);
// The inverter's speed 0..255 (sub-command 1) through MicroSubCommandRetry: the card takes the
// speed as the exchange's output byte, the 16-bit value staying 0.
bool MicroInverterSpeedRetry(int speed);
// Holds off the card thread's status poll for 15 turns, waits 5 s and restarts the card.
bool RestartMicroCard();

class TMicroService : public QObject {
 public:
  TMicroService(TMicroForm& form, MicroServicePost post);
  ~TMicroService() override;

  QWidget* McuControlSheet() const { return mcuControl_; }
  QWidget* AdminSheet() const { return admin_; }
  QWidget* QueuePanel() const { return queuePanel_; }

  // The "MCU Control" command buttons by their help context (DateTime 1, restart 2,
  // reload 3, green 4, red 0, FTP restore 5, tube service 7, alarm off 8, read flash 10,
  // write flash 11, activate output 16) and "Reset pump life timer".
  void BitBtn7Click(QPushButton* button);
  void EnableServiceButtons(bool on);
  // The flash addresses: keyword 1 both, 2 read, 3 write.
  void BitBtn15Click(int keyword);
  void BitBtn12Click();  // erase the page of ErasePageSpin
  void BitBtn18Click();  // start / stop the inverter pump
  void SpinEdit3Change();
  void Button4Click();   // firmware date
  void Button10Click();  // "Auto Test reset"
  void Timer9Timer();
  void BitBtn57Click();  // the backup list
  void ListBox1Click(int row);
  // Admin-Setup
  void Button15Click();  // "Rensk køtid"
  void Button2Click();   // "Activate Filter settings"
  void Button19Click(bool read);
  // Output counters: "Manuel" (the chosen function), "Start", "Read".
  void OutputCounterClick(int which);
  void Button26Click();  // "Set Analogvalue"
  void Button27Click();  // "Kø sletting"
  void Button28Click();  // "ReadA1Buffer"
  // The dosing queue: 0 count, 1 remove all.
  void QueueClick(int helpContext);
  // Both queue requests; `afterCalibration` posts the calibration text and sets the
  // "Prepare" state 5.
  void PurgeDosingQueue(bool afterCalibration);
  // The Notepad files: 1 "Open test file", 2 "Calibrate info", 3 "Open test logg".
  void Button3Click(int which);

  QPushButton* Button(const QString& name) const;

  QDateEdit* DateTimePicker1;
  QTimeEdit* DateTimePicker2;
  QLabel* ClockLabel;
  QSpinBox* OutPut;
  QSpinBox* Timer;
  QSpinBox* ErasePageSpin;
  QSpinBox* SpinEdit3;
  QSpinBox* Param;
  QSpinBox* AntStartTest;
  QCheckBox* ShowAdvancedSetup;
  QListWidget* ListBox1;
  TMultiGrid* Grid12;
  QSpinBox* SpinEdit1;
  QSpinBox* SpinEdit5;
  QComboBox* ComboBox4;
  QSpinBox* SpinEdit6;
  QLabel* OutputCounterGroup;
  QPushButton* Queue;
  QPushButton* QueueDel;
  QTimer* Timer9;
  int AutoTestCount = 0;

 private:
  QPushButton* AddButton(QWidget* parent, const char* name, const char* caption, int helpContext, int keyword);
  void Post(const QString& text, int colour, int machine = 0);
  bool AutoRestartOnce();

  TMicroForm& form_;
  MicroServicePost post_;
  QWidget* mcuControl_ = nullptr;
  QWidget* admin_ = nullptr;
  QWidget* queuePanel_ = nullptr;
  bool inverterRunning_ = false;
};

// The screen's one holder of the service, MVC log and chart-tool objects.
struct TMicroServiceTools {
  explicit TMicroServiceTools(TMicroForm& form);
  ~TMicroServiceTools();
  // Every event of these objects goes through here: the screen's event intake as the
  // plant's (or the given machine's) event line.
  MicroServicePost Post;
  std::unique_ptr<TMicroService> Service;
  std::unique_ptr<TMvcIoLog> MvcLog;
  std::unique_ptr<TMicroChartTools> Charts;
  std::unique_ptr<TMicroPumpTests> PumpTests;
};
