#pragma once
// TSystemOppsett gathers the settings only the constructor changes: thread priority, the
// end of the serial trace, the system number, simulation and valve tests, the event
// save interval, customer control, mail/SMS switches, an invoice upload account and a
// prepared computer renaming. Every showing loads each control from its store; "Save"
// writes them all back. Below the pages it lists the internal software errors the
// process pictures report, one row per distinct message, for the whole run.
#include <QString>

#include <memory>

#include "core/basis_form.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimeEdit;
class TMultiGrid;

// The command file of the computer renaming, in the data folder; the program never runs it.
inline constexpr char kRenameCommandFile[] = "name.bat";

// The one line of the renaming command file: the new name is one single-quoted word of
// the shell, so nothing typed can change the command.
QString RenameComputerCommand(const QString& newName);

class TSystemOppsett : public TBasisForm {
  Q_OBJECT

 public:
  explicit TSystemOppsett(QWidget* parent = nullptr);
  ~TSystemOppsett() override;

  void FormCreate();
  void FormShow();
  void LagreClick();
  // Every control change.
  void RS422LoggClick();
  void SMSActivClick();
  void LukkeClick();
  // "MCU-Status", "Stop errors", "Openfile", "Reset-Cnt", the renaming.
  void Button1Click();
  void Button2Click();
  void Button4Click();
  void Button3Click();
  void Button5Click();
  void KolBreddeClick();
  void FormDestroy();

  // Records an internal software error of a process picture (main thread).
  void AddSoftwareError(const QString& message, const QString& value);

  // The file "Openfile" shows: ErrorDir + the week number + "MStatus.Txt".
  static QString WeekStatusFile();

  QTabWidget* PageControl1;
  // "General"
  QComboBox* ComboBox1;
  QDateEdit* LoggeDato;
  QCheckBox* VisErrors;
  QLineEdit* SystemNr;
  QCheckBox* ServiceMeny;
  QCheckBox* SjekkStoppBryter;
  QCheckBox* Messe;
  QCheckBox* Restore;
  QCheckBox* FtpDos;
  QLineEdit* ExchangeMessageInfo;
  QComboBox* Country;
  QCheckBox* KoeLogging;
  QCheckBox* Change;
  QPushButton* Button1;
  QPushButton* Button2;
  QPushButton* Button4;
  QPushButton* Button3;
  // "Codes"
  QCheckBox* RFID;
  QSpinBox* ZovBrundoSystems;
  QLineEdit* ZovMicro;
  QCheckBox* VuzoD;
  QCheckBox* SMSActiv;
  QSpinBox* SMSBatch;
  QLabel* SMSBatchLabel;
  QCheckBox* TestButtonVisibe;
  QCheckBox* JSon1;
  QCheckBox* CheckBox1;
  QCheckBox* DisableChk;
  QCheckBox* DevelopComputer1;
  QCheckBox* DontStartSmtpMail;
  // "Simuler"
  QSpinBox* SimulerMCUCh;
  QSpinBox* SimulerRelay;
  QTimeEdit* SimulerStartTime;
  QTimeEdit* SimulerStopTime;
  QListWidget* SimulerDay;
  QSpinBox* SimulerCycleTim;
  QSpinBox* MSimMCUChEdit;
  QSpinBox* M2SimMCUChEdit;
  QSpinBox* EnergiSimMCUCh;
  QSpinBox* KlorMCU;
  QSpinBox* KlorTimer;
  QSpinBox* TestTid;
  QSpinBox* VenteTid;
  QSpinBox* TestShuttleValveTid;
  // "Special settings"
  QSpinBox* EventSaveCounter;
  QCheckBox* NOTPumpCopyExtractors;
  QCheckBox* FakturaFil;
  QGroupBox* FakturaSetup;
  QLineEdit* FakturaHost;
  QLineEdit* FakturaUserName;
  QLineEdit* FakturaPassword;
  // "Special"
  QComboBox* KundeStyring;
  QLineEdit* Edit1;
  QLineEdit* ComputerName;
  QPushButton* Button5;

  QPushButton* Lagre;
  QPushButton* Lukke;
  QLabel* WarningPanel;
  TMultiGrid* Grid;
  QMenu* GridMenu;
  QAction* KolBredde;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildGeneralPage(QWidget* page);
  void BuildCodesPage(QWidget* page);
  void BuildSimulerPage(QWidget* page);
  void BuildSpecialSettingsPage(QWidget* page);
  void BuildSpecialPage(QWidget* page);
  void WatchChanges();
  void FollowCheckBoxes();
  // Opens the chosen file of `pattern` in the error folder in the text window.
  void OpenErrorFolderFile(const QString& pattern);

  struct AdminBindings;
  std::unique_ptr<AdminBindings> bindings_;
};

extern TSystemOppsett* SystemOppsett;
