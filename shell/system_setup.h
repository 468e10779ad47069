#pragma once
// TSystemSetup ("[SystemSetup]"): the editor of the plant-wide settings of VarFil.ini and
// of two values of the program's registry key, shown modally from the main menu. Every
// showing loads every page; "Save" writes them all back; "Stop Zov-Control" saves and
// closes with OK, on which the main window closes for a restart; "Close" writes nothing.
// A few values are written at once, and some running globals follow the clicks, the
// loading and the saving (see the handlers below).
//
// The keys, their kinds, defaults, ranges and handlers are one table (SystemSetupKeys(),
// shell/system_setup_keys.h) that builds the fields and drives loading and saving in
// the order the file is written. A value put into a field by the loading runs the
// field's change handler when the shown value changes, as an edit by the user would;
// at the end of the loading "Save" and "Stop Zov-Control" are disabled.
//
// Main thread only.
#include <QColor>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "core/basis_form.h"
#include "shell/system_setup_keys.h"
#include "shell/system_setup_store.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QProgressBar;
class QPlainTextEdit;
class QListWidget;
class QDateEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimer;
class TStringGridDraw;

class TSystemSetup : public TBasisForm {
  Q_OBJECT

 public:
  explicit TSystemSetup(QWidget* parent = nullptr);
  ~TSystemSetup() override;

  // Every showing.
  void FormShow();
  // "Save": every page written, in the table's order.
  void LagreClick();
  // "Stop Zov-Control": saves, then closes with OK.
  void Button3Click();
  // "Close": closes with Cancel, nothing saved.
  void LukkeClick();

  // --- change handlers (bound to the fields' value-changed signals)
  void MCUPortChange();
  void AntallTankChange();
  void VisLagre();
  void UtGangsLoggingClick();
  void AlleUtClick();
  void EkstraFilClick();
  void FellesDataSignalerClick();
  void ErrordosingUnitClick();
  void StoppVedMistetComClick();
  void DataExchangeLoggingClick();
  void HygieneProduktChange();
  void AutoResetTimerSpinChange();
  void VaktHundClick();
  void VaktNrChange();
  void LoggeTid1Change();
  void StartClick();
  void Panel11Click();
  void PopupMenu1Popup();
  void SelectMCU1Click();
  void Button1Click();
  void Button14Click();

  // --- "Mail and SMS", "Ftp-Settings", "Mount report" (system_setup_pages.cpp)
  void mailserver1Change();
  void Button6Click();  // "Send a test mail"
  void Button7Click();  // "Send SMS"
  void Timer1Timer();
  void Button5Click(QPushButton* button);  // "SMS Log" / "Mail result"
  void TestLinkClick();
  void Button16Click();
  void PresetClick(int preset);  // Button8Click, Button17Click
  void Label76Click();
  void FtpClick();
  void Button4Click();  // the FTP connection test
  void Label19Click();  // a new FTP password
  void Button18Click();
  void SendFileClick();
  // Called (marshalled) by the FTP thread with the file it sent and its result line.
  void FtpSendDone(const QString& path, const QString& line);
  void MonthReportClick();
  void month1Change();
  void Button9Click();
  void BitBtn1Click(QPushButton* button);
  void Button15Click();
  void Button10Click();
  // --- "Zip", "ZIP Menu" (system_setup_zip.cpp)
  void SjekkStatus();
  void AlleProdFilerClick();
  void TilDPFilerChange();
  void TilDRTFilerChange();
  void Testftp();
  void Button11Click();
  void Button12Click();

  // The file "Send File's" hands to the FTP thread; empty while none waits. Read and
  // cleared only in the main thread (the FTP thread reaches it by marshalled calls).
  QString PendingFtpFile;
  // How long "Send File's" waits for each file.
  static constexpr std::int64_t kFtpFileWaitMs = 60000;

  // --- the field of a table row, by its control name (nullptr when there is none)
  QWidget* Field(const QString& control) const;
  QSpinBox* SpinField(const QString& control) const;
  QLineEdit* TextField(const QString& control) const;
  QCheckBox* BoxField(const QString& control) const;
  QComboBox* ComboField(const QString& control) const;

  // The page of that component name ("TabSheet4", "Customer").
  QWidget* Page(const QString& name) const;
  // Whether the page's tab is shown.
  bool PageShown(const QString& name) const;

  // The chosen language file as the language field takes it: the name without folder
  // and without anything from the first '.' on; a name without '.' gives "".
  static QString LanguageNameOfFile(const QString& path);
  // A message text with its CR line breaks as the box shows them.
  static QString BoxText(const QString& text);
  static void ShowSetupBox(const QString& caption, const QString& text);
  static void ShowSetupErrorBox(const QString& caption, const QString& text);
  // The text a field of one line writes: line breaks folded to blanks.
  static QString SingleLine(const QString& text);

  QTabWidget* PageControl1 = nullptr;
  QTabWidget* PageControl2 = nullptr;  // the customer routines
  QPushButton* Lukke = nullptr;
  QPushButton* Button3 = nullptr;
  QPushButton* Lagre = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button14 = nullptr;
  QPushButton* Start = nullptr;
  QPushButton* Panel11 = nullptr;
  QDateTimeEdit* LoggeTid1 = nullptr;
  QLabel* ProductName = nullptr;  // beside the hygiene product number
  QLabel* KlorTellerLabel = nullptr;
  TStringGridDraw* Grid = nullptr;   // MCU/Machine table
  TStringGridDraw* Grid1 = nullptr;  // MCU version table
  QMenu* PopupMenu1 = nullptr;
  QAction* SelectMCU1 = nullptr;
  // The COM groups' port labels, by group.
  std::array<QLabel*, kComGroupCount> ComPortLabels{};
  std::array<QGroupBox*, kComGroupCount> ComGroups{};

  QPushButton* Button2 = nullptr;
  QPushButton* Button5 = nullptr;
  QPushButton* Button6 = nullptr;
  QPushButton* Button7 = nullptr;
  QPushButton* Button8 = nullptr;
  QPushButton* Button17 = nullptr;
  QPushButton* Button16 = nullptr;
  QPushButton* TestLink = nullptr;
  QLineEdit* Edit3 = nullptr;
  QLabel* StaticText1 = nullptr;
  QLabel* StaticText2 = nullptr;
  QTimer* Timer1 = nullptr;
  QCheckBox* Nyftpserver = nullptr;
  QPushButton* Button4 = nullptr;
  QPushButton* Button18 = nullptr;
  QPushButton* SendFile = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QLabel* Panel7 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QPushButton* BitBtn2 = nullptr;
  QPushButton* Button15 = nullptr;
  QPushButton* Button10 = nullptr;
  QSpinBox* month1 = nullptr;
  QComboBox* Aarstall = nullptr;
  QCheckBox* ShowPDF = nullptr;
  QCheckBox* CostGroupReset = nullptr;
  QPushButton* Button9 = nullptr;
  QCheckBox* DataFiler = nullptr;
  QCheckBox* ProdFiler = nullptr;
  QCheckBox* AlleProdFiler = nullptr;
  QDateEdit* FraDPFiler = nullptr;
  QDateEdit* TilDPFiler = nullptr;
  QCheckBox* RealtimeFiler = nullptr;
  QCheckBox* AlleRealtimeFiler = nullptr;
  QDateEdit* FraDRTFiler = nullptr;
  QDateEdit* TilDRTFiler = nullptr;
  QLabel* Panel4 = nullptr;
  QPushButton* BitBtn3 = nullptr;
  QSpinBox* SpinEdit1 = nullptr;
  QPushButton* Button11 = nullptr;
  QListWidget* ListBox1 = nullptr;
  QPushButton* Button12 = nullptr;

  // The label of a table row's field ("Label" + the control's name).
  QLabel* Label(const QString& control) const;

  // The colour the message colour panel shows, as a colour value.
  int MessageColourValue() const { return messageColour_; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildPages();
  QWidget* BuildField(const SetupKey& row, QWidget* owner);
  QFormLayout* FormOf(const SetupKey& row);
  void BindHandler(const SetupKey& row, QWidget* field);
  void RunHandler(SetupHandler handler);
  // A row's loaded value into its field.
  void ShowRow(const SetupKey& row);
  // Every field's value into the store.
  void TakeFields();
  QString ComSection(int group) const;
  void SetShown(QWidget* field, bool shown);
  void SetPageShown(const QString& name, bool shown);
  void ApplyVisibility();
  void FillVersionTable();
  void BuildLostCommTable();
  void ShowMessageColour(int value);
  void RefreshKlorTellerLabel();
  void RefreshComPortLabels();
  void EnableSave();
  void EnableStop();
  void WriteAuditLine(const QString& state);
  void LimitTextOnLeave(QLineEdit* edit, int min, int max);
  // The mail, SMS, FTP and report pages (system_setup_pages.cpp).
  void RunPageHandler(SetupHandler handler);
  void PreparePages();
  void LoadPageExtras();
  void MaskPagePasswords();
  void BuildToolPages();
  void BuildZipPages();
  void PrepareZipPages();
  void ShowMailFields();
  static QString ZipArchivePath(const QString& suffix);

  // The loading and saving of every row.
  SystemSetupStore store_;
  std::map<QString, QWidget*> fields_;
  std::map<QString, QWidget*> pages_;
  std::map<QString, QFormLayout*> forms_;
  int messageColour_ = 16711680;
  bool micro_ = false;
  int customerRoutine_ = 0;
  bool loading_ = false;
  // "Send File's" is shown from the first successful FTP test until the program ends.
  bool ftpTestPassed_ = false;
  // The mail password label's state: "" at start, "0" masked, "1" shown.
  QString mailMaskState_;
};

extern TSystemSetup* SystemSetup;
