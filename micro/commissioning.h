#pragma once
// The "Test-System" tab of the Micro screen: a service technician walks a new
// installation through its commissioning, one button per step; every step's outcome goes
// into the data folder's "SystemCheck_" + n + ".ini" (n = the digits of the computer
// number), the last step hands that record to the system-check report, copies the PDF to
// a USB drive and resets the start-up checklist. A passed step's button is hidden, so the
// tab shows what is still open. The export and import buttons of the "System" sheet live
// here too, so the screen holds one object for both.
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QWidget;
class TMicroForm;
class TMicroSetupTransfer;

// This system's commissioning record as the screen's tab and "Open test file" find it:
// DataDir "SystemCheck_" + the digits of [ftp] FtpUserName (default "9999"), no extension.
QString MicroSystemCheckRecord();

class TMicroCommissioning : public QObject {
 public:
  explicit TMicroCommissioning(TMicroForm& form);
  ~TMicroCommissioning() override;

  // The handler of every step button; the step is the button's help context.
  void BitBtn21Click(QPushButton* button);
  // The step button whose help context is `step` now (nullptr when none).
  QPushButton* StepButton(int step) const;
  // The watches: the flash download (every 10 s) and the dosing test (every 5 s).
  void Timer3Timer();
  void Timer4Timer();
  // The start-project choice and the restart of the PC.
  void ComboBox33Change(const QString& item);
  void Label1Click();

  // n of the record's name: the digits of the computer number, 0 when none.
  int ComputerDigits() const;
  QString RecordName(int n) const;
  // The report's base name: "M0" + k below 100, else "M" + k, k the digits after the
  // first '-' of the computer number (the whole text without one).
  QString ReportBaseName() const;

  // Neighbours reached through hooks, wired by the application and replaced by tests.
  // The product-valve test loop over `cycles` cycles run from this tab; `cycleDone` is
  // called after each cycle with its number.
  std::function<void(int cycles, const std::function<void(int)>& cycleDone)> ProductValveTest;
  // The ZADAV pump through its inverter: speed, start (true) or stop.
  std::function<void(int speed, bool start)> SwitchInverterPump;
  // The dosing-test results the status display keeps: bubble pulses and the flow result
  // (default: the last bubble pulses and the last dosing result of the card's status).
  std::function<std::pair<int, int>()> DosingTestResults;
  // The Micro screen's start-project clean-up.
  std::function<void()> StartProjectCleanUp;
  // Renames the computer; false when refused (default: the system's host-name service).
  std::function<bool(const QString& name)> RenameComputer;
  // The removable drives, the first one taking the report (default: ListUsbDrives).
  std::function<QStringList()> UsbDrives;
  // The forced reboot (default: the main window's shutdown with flags 6).
  std::function<void(int flags)> Reboot;

  TMicroSetupTransfer& Transfer() { return *transfer_; }

  QLineEdit* ComputerNumber;
  QLineEdit* CheckedBy;
  QLineEdit* ValveTestCnt;
  QCheckBox* VisPDF;
  QComboBox* ComboBox33;
  QLabel* Panel63;
  QLabel* Panel77;
  QTimer* Timer3;
  QTimer* Timer4;
  int Timer3Tag = 0;
  int Timer4Tag = 0;

 private:
  QWidget* BuildTab();
  // Returns the outcome; `record` false when the step ended early and writes no [Buttons].
  bool RunStep(int step, QPushButton* button, bool& record);
  void Write(const QString& section, const QString& key, const QString& value) const;
  void WriteBool(const QString& key, bool value) const;
  bool Ask(const QString& text) const;
  // One try each: the steps go on whether the card answered or not, except where they
  // say otherwise.
  bool SetClock(int selector, int parameter);
  void SlaveOutput(int output, int value);
  std::optional<std::uint32_t> Counter(int counter, int command, int value);
  void SetComputerName(const QString& name);
  bool Step1SystemNumber();
  bool Step10StartDosing(QPushButton* button);
  bool Step15Bubbles(QPushButton* button);
  bool Step75Pump(QPushButton* button, bool& record);
  // A page-0 value into the image and its edit on the screen.
  void StorePage0Value(const char* field, std::uint32_t value);
  // The analogue pressure input (up to five reads) into page-0 `field`; left as it was
  // when the card does not answer.
  void StoreAnalogueInput(const char* field);
  bool Step96Pressure(QPushButton* button);
  bool Step97Pressure(QPushButton* button);
  void Step100Report(QPushButton* button);
  bool CopyReportToUsb(const QString& pdf, const QString& base);

  TMicroForm& form_;
  std::unique_ptr<TMicroSetupTransfer> transfer_;
  QPushButton* flashButton_ = nullptr;
  QPushButton* dosingButton_ = nullptr;
  int dosingRecord_ = 0;  // n of the record the dosing watch writes into
};
