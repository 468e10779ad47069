#pragma once
// The smaller operations of the Micro screen around the calibration: hover texts of the
// flow charts, column hiding, the speed view, copying, averages, the calibration chart
// into the flash image, a reference chart file; the card version list; the simulated
// washer signal; the extra alarm and the card's alarm outputs; the drain-out; the error
// file shortcuts; the row rules of the product and machine tables; the copy of a washer's
// program table to its neighbour.
#include <QObject>
#include <QString>

#include "micro/mvc_log.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QWidget;
class TMicroForm;
class TMultiGrid;

// The information text of a flow-chart cell. `countChart` for the count charts (help
// context 1), else a capacity chart; `calibrating` while the calibration pages show.
// `gramRow` is the same product's row of the capacity chart of the speed shown (count
// charts only). Outside the cells: the "move mouse inside" text.
QString ChartHoverText(const TMultiGrid& grid, bool countChart, bool calibrating, int col, int row,
                       const TMultiGrid* gramRow);
// The running sum of a chart row up to column c: the five-second columns 31..36 count
// five times.
long ChartRunningSum(const TMultiGrid& grid, int row, int col);

class TMicroChartTools : public QObject {
 public:
  TMicroChartTools(TMicroForm& form, MicroServicePost post);
  ~TMicroChartTools() override;

  QWidget* Panel() const { return panel_; }

  void Grid14HighMouseMove(TMultiGrid* grid, int col, int row);
  void ShowAllColClick();
  void TimeCalibrate1Click();
  void TubeCalClick();
  // The high/low speed view; HelpContext 0 = high shown.
  void SpeedClick();
  void SetSpeedButtonVisible(bool visible);
  void CopyAltClick(TMultiGrid* focused);
  void ComputeChartAverages();
  void SavetoCalChartClick();
  // "Get file" with the chosen file (the dialog's answer; empty = cancelled).
  void BitBtn19Click(const QString& chosen);
  // The card version list rebuilt; the date pickers set to now.
  void PageControl3Change();
  // Signal simulation.
  void TestDoseringKnappClick();
  void TestMaskNummerChange();
  void GroupClick();
  // Alarms.
  void ExtraAlarm(bool show, int flashSeconds);
  void Button13Click();  // "Remote alarm"
  void Button18Click();  // "Local alarm"
  void SetAlarmOutputs(bool showButton, bool alarmOn, bool reset);
  void BitBtn40Click();  // "Clear Message" / "Alarm off"
  // Drain out.
  void Button16Click();
  void PaskClick();
  // 1 system errors, 2 MCU errors, 3 MVC resets.
  void checkforerrors1Click(int helpContext);
  bool Grid3SelectCell(int col, int row);
  bool Grid4SelectCell(int col, int row);
  void SystemCustomerClick();
  // 1 next washer, 2 previous washer.
  void CopyNextWasherClick(int helpContext);
  void GramClick();

  QCheckBox* ShowAllCol;
  QCheckBox* TimeCalibrate1;
  QCheckBox* TubeCal;
  QPushButton* Speed;
  QPushButton* SavetoCalChart;
  QPushButton* GetFile;
  QLabel* Panel29;
  QSpinBox* SimulerKilo;
  QListWidget* Group;
  QPushButton* TestDoseringKnapp;
  QPushButton* ClearMessage;
  QPushButton* RemoteAlarm;
  QPushButton* LocalAlarm;
  QPushButton* DrainOut;
  QCheckBox* CheckBox1;
  QPushButton* Gram;

 private:
  void Post(const QString& text, int colour, int machine = 0);

  TMicroForm& form_;
  MicroServicePost post_;
  QWidget* panel_ = nullptr;
  int speedContext_ = 0;
};
