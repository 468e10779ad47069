#pragma once
// The "MVC-Log" and "Hold/Prod" sheets of the Micro screen. The MVC log records the input
// and output changes of one multivoltage card of a washer through the Micro card's I/O log
// buffer (code 104), by hand or every minute for a number of days; "Hold/Prod" shows the
// year's production per day or the washers' daily hold times from the files the card
// thread writes. Both, and the recipe table, hand their grid to the grid report.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;
class QWidget;
class TMultiGrid;

// An event of the Micro screen: text, Windows colour value, plant machine (0 = the plant).
using MicroServicePost = std::function<void(const QString& text, int colour, int machine)>;

inline constexpr int kMvcLogNoEntry = 0;
inline constexpr std::uint32_t kMvcTimerEmpty = 0xFFFFFF;

// The machine position of multivoltage card `mvc` (1..5) behind terminal slave card
// `tsc` (1..3), counted from 1.
int MvcMachinePosition(int tsc, int mvc);
// The card's timer runs slow by 1.1029 %: the tenths to add to `timer`.
int MvcTimerCorrection(std::uint32_t timer);
// "Start header :n" for the start headers (248..250), else "[ b4b3b2b1b0 ]  (s and 31)".
QString MvcSignalText(std::uint8_t status);
// Bit 7 of a signal entry: "HoldON" / "HoldOFF".
QString MvcHoldText(std::uint8_t status);
// The 6 cells after the row number of one log entry ("I/O-Value", "0.1 sec.", "Time",
// "Date", "Time Offset", "Hold"), or nothing for a timer of 0 or 0xFFFFFF (no entry).
std::optional<QStringList> MvcLogCells(std::uint8_t status, std::uint32_t timer, const QDateTime& start);

// Controls of the Micro screen's service sheets, named as the screen names its controls.
QSpinBox* MicroNamedSpin(const char* name, int low, int high, int value);
QCheckBox* MicroNamedCheck(const char* name, const char* caption);
QPushButton* MicroNamedButton(const char* name, const char* caption);

class TMvcIoLog : public QObject {
 public:
  // `window` is the screen: IO.txt is written when it closes with "Auto" checked.
  TMvcIoLog(QWidget* window, MicroServicePost post);
  ~TMvcIoLog() override;

  QWidget* LogPage() const { return logPage_; }
  QWidget* HoldPage() const { return holdPage_; }

  // "Execute" with the chosen action (0 check, 1 new registration, 2 stop, 3 clear,
  // 4 read out, 5 MVI only, 6 MVI+DigIn, 7 from menu).
  void BitBtn51Click();
  void Timer8Timer();
  // "Days left :<n>." of the logging days against the days logged.
  void ShowDaysLeft();
  void AutologgClick();
  void IOLogFastClick();
  // The status panel: a click ends fast reading at the next reply; a plain mouse-down
  // enables "Send Pdf".
  void Panel62Click();
  void IOLogShowTimerClick();
  // "Save to file" (MVCSignals.txt) or, with `read`, "Read file".
  void Button29Click(bool read);
  // The IO.txt of an automatic registration: the group caption, then every row.
  bool WriteIoFile() const;
  // "Read data" of Hold/Prod: production (with "Prodution data") or hold times.
  void BitBtn55Click();
  // The PDF buttons: 1 the MVC log, 3 Hold/Prod.
  void LagPdfClick(int keyword);

  QString ReportName() const { return reportName_; }

  QComboBox* Combobox1;
  QPushButton* BitBtn51;
  QSpinBox* IOLoggingTSC;
  QSpinBox* IOLoggingMVC;
  QSpinBox* IOLoggingDays;
  QCheckBox* Autologg;
  QCheckBox* IOLogFast;
  QCheckBox* TimerCol;
  QCheckBox* DateCol;
  QCheckBox* TimeOffset;
  QCheckBox* HoldRelay;
  QCheckBox* ShowPdfReport;
  QLabel* Panel62;
  QLabel* DaysLabel;
  QGroupBox* GroupBox3;
  QPushButton* SaveFile;
  QPushButton* ReadFile;
  QPushButton* SendPdf;
  QLineEdit* IOLogEdit;
  QTimer* Timer8;
  TMultiGrid* Grid14;
  // Hold/Prod
  QCheckBox* Proddata;
  QComboBox* ComboBox2;
  QPushButton* BitBtn55;
  QPushButton* HoldPdf;
  QLineEdit* HoldTimeEdit;
  TMultiGrid* HoldGrid;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString CardText(const char* head) const;
  int DataRows() const;
  void ClearGrid();
  void ApplyColumnSwitches();
  void ShowPanel(const QString& text, const char* colour);
  bool StartRegistration();
  bool Exchange(int action, std::uint8_t& status, std::uint32_t& timer);
  void TakeEntry(std::uint8_t status, std::uint32_t timer);
  void ReadProduction();
  void ReadHoldTimes();

  QWidget* window_;
  MicroServicePost post_;
  QWidget* logPage_ = nullptr;
  QWidget* holdPage_ = nullptr;
  QDateTime start_;
  QString modeText_;
  QString reportName_;
  int emptyReplies_ = 0;
  bool started_ = false;
  bool filling_ = false;
};
