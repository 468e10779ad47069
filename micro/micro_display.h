#pragma once
// What the Micro screen shows around its tables: the process picture built from frames,
// the multivoltage card strip, the I/O log view, the country list and the table headings
// (the show), the "Projects" tab and the flash transfer buttons, the clock labels, hover
// texts and what the screen keeps over a close. Main thread only.
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QAction;
class QObject;
class QMenu;
class QProgressBar;
class QPushButton;
class QTimer;
class QWidget;
class TMicroError;
class TMicroForm;
class TMicroMulitvoltage;
class TMicroPressure;
class TMicroProcessPicture;
class TMicroProdukt;
class TMicroSafety;
class TMicroStatusDisplay;
class TMultiGrid;
class TMvcIoLog;
class TMicroChartTools;
class TMicroPumpTests;

// The next tick of the minute timer: it follows each full minute by about a second.
int MicroClockIntervalMs(int seconds);

// Why a name typed for a project copy cannot be a file name of the data folder; empty
// when it can.
QString MicroProjectNameRefusal(const QString& name);

// The country names of a Country ini file ([Country] "0", "1", ...); the first key with
// an empty value (or missing) ends the list.
QStringList ReadMicroCountryList(const QString& iniPath);

// The I/O log file: line 0 the start caption, then one row per line, ';'-separated, each
// row holding exactly `columns` cells (missing cells empty, extra ones dropped).
struct MicroIoLog {
  QString caption;
  QList<QStringList> rows;
};
MicroIoLog ReadMicroIoLog(const QString& path, int columns);

// The pages a flash request button lists in the transfer window before the card thread
// takes it: the chart pages for "Write Chart to Flash", nothing for the others.
QList<int> MicroRequestPages(int request, bool zadav);

// The info panel's texts over the step-name table (steps) and the output max-time table.
QString MicroStepTableHint(int col, const QString& label);
QString MicroOutputTableHint(int col, const QString& label);

class TMicroDisplay {
 public:
  explicit TMicroDisplay(TMicroForm& form);
  ~TMicroDisplay();

  // The show: settings into controls, headings, the picture, the strip, the I/O log view,
  // the upgrade steps, the checklist and the hygiene stops.
  void FormShow();
  void FormCreate();
  // The I/O log view from the error folder's IO.txt while "Auto" logging is on.
  void FillIoLog();
  // The close: settings and the image stored, the day's A3 list saved.
  void FormClose();

  // "Projects" tab.
  void ListProsjekter();
  void BitBtn4Click(int helpContext);  // 1 select, 2 copy, 3 delete
  // The request buttons (request = the button's help context).
  void LagreDoseringerClick(int request);
  void UpDateMCUClick();
  void PageControl1Change();
  void MinuttTimerTimer();
  void Button17Click();  // "Default Width"
  // The popup menu's items for the active table and the user's rights.
  void PopupMenu1Popup();
  void ScrollBox2MouseMove(QWidget* frame);
  void Timer1Timer();

  // The controls of the display; built by the constructor.
  TMultiGrid* Grid5;   // projects
  // The I/O log view and its settings are the MVC log sheet's controls (mvc_log.h); the
  // show fills them.
  TMultiGrid* Grid14;
  QGroupBox* GroupBox7;  // the log's caption: its start time
  QLabel* Label73;       // days left
  QLabel* DateLabel;
  QLabel* TimeLabel;
  QLabel* ButtonPanel;
  QLabel* CheckingPanel;
  QLabel* Logo;
  QProgressBar* ProgressBar1;
  QLabel* ComputerNumber;
  QPushButton* ComError;
  QPushButton* Button17;  // "Default Width"
  QLineEdit* TestValve;
  QWidget* ScrollBox2;  // the process picture
  QWidget* ScrollBox3;  // the multivoltage strip
  QTimer* MinuttTimer;
  QTimer* Timer1;
  std::array<QLabel*, 3> Indicators{};  // network, master card, power
  std::map<int, QPushButton*> RequestButtons;  // by request
  std::map<QString, QPushButton*> TestButtons;  // "Test-System" steps by help context
  // The "Test-System" controls with their own rules: the start-project list, "Calibrate
  // A3", "Inverter Check" (BitBtn25), "Test Bouble", "Test Leakage card"; and "CheckedBy".
  QComboBox* StartProject;
  QPushButton* CalibrateA3;
  QPushButton* BitBtn25;
  QPushButton* TestBouble;
  QPushButton* TestLeakageCard;
  QLineEdit* CheckedBy;
  QMenu* PopupMenu1;
  std::map<QString, QAction*> PopupItems;

  int WashExtractorsMicro = 0;
  bool Filled = false;
  // Set by a backup restore before it closes the screen: the close then stores nothing.
  bool ClosingAfterRestore = false;

  TMicroSafety& Safety() { return *safety_; }
  TMicroPressure& Pressure() { return *pressure_; }
  TMicroStatusDisplay& Status() { return *status_; }
  TMicroProcessPicture& Picture() { return *picture_; }
  TMicroError* Sign(const QString& name) const;
  TMicroMulitvoltage* MultivoltageFrame(int n) const;
  TMicroProdukt* ProductFrame(int p) const;
  // The date label's click: the PC clock dialog, and the date chosen there shown.
  void DateLabelClick();

 private:
  void BuildControls();
  void ReadSettings();
  void FillCountries();
  void SetHeadings();
  void BuildPicture();
  void BuildMultivoltageStrip();
  void ColourPicture();
  void RunUpgradeSteps();
  void ShowStoredHygieneStops();
  bool ProductValveActive(int p) const;
  bool ProductUsedByRecipe(int p) const;
  void ClearPictureFrames();
  QString AskCopyName(const QString& file);

  TMicroForm& form_;
  std::unique_ptr<TMicroSafety> safety_;
  std::unique_ptr<TMicroPressure> pressure_;
  std::unique_ptr<TMicroStatusDisplay> status_;
  std::unique_ptr<TMicroProcessPicture> picture_;
  QList<QWidget*> pictureFrames_;
  std::map<QString, TMicroError*> signs_;
  std::array<TMicroProdukt*, 15> products_{};
  std::array<TMicroMulitvoltage*, 26> strip_{};
  QStringList countries_;
  QObject* hover_ = nullptr;
  TMvcIoLog& mvc_;
  TMicroChartTools& charts_;
  TMicroPumpTests& pumpTests_;
};
