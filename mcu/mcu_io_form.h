#pragma once
// The MCU I/O monitor: one MCU card live on the MCU line (inputs, outputs, emergency and
// supply status, firmware date, six counters), with outputs switched by hand, the names
// editor, the counter set-up and the card taken in or out of service. It steps through
// the cards of its address range; the MCU2 monitor derives from it.
#include <QDate>

#include <array>
#include <cstdint>
#include <set>

#include "core/basis_form.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;
class QTimer;
class TIoCheckList;

class TMCUIOForm : public TBasisForm {
  Q_OBJECT

 public:
  explicit TMCUIOForm(QWidget* parent = nullptr);
  ~TMCUIOForm() override;

  static constexpr int kCounters = 6;

  // Loads names, Mark2 and the counter set-up of the current card, then
  // LoadCounterSettings.
  virtual void LoadIoNames();
  // Applies the user's rights, "MCU activ", the energy factors, "As Energy" and the
  // output names and restriction. The log-on and log-off call it.
  virtual void LoadCounterSettings();

  int CurrentAddress() const { return current_; }
  int FirstAddress() const { return first_; }
  int LastAddress() const { return last_; }
  int Line() const { return line_; }
  bool Mark2() const { return mark2_; }
  QString Section() const { return section_; }
  double EnergyFactor(int k) const { return energyFactors_[k - 1]; }
  // Outputs switched on by hand here and not yet seen off.
  const std::set<int>& ManualOutputs() const { return manualOutputs_; }

  TIoCheckList* Inn;
  TIoCheckList* Ut;
  QGroupBox* InnBox;
  QGroupBox* UtBox;
  QGroupBox* StatusBox;
  QCheckBox* Noedstopp;
  QCheckBox* ACOn;
  QCheckBox* MCUAktiv;
  QPushButton* Button1;  // "Analog"
  QGroupBox* CntBox;
  std::array<QSpinBox*, kCounters> SpinEdits{};    // SpinEdit1..6
  std::array<QLabel*, kCounters> ValueLabels{};    // Label1..6
  std::array<QLabel*, kCounters> NameLabels{};     // Label15..20
  QPushButton* LagreTeller;
  std::array<QLabel*, 10> CntMarkers{};  // "Cnt1".."Cnt10"
  QPushButton* Forrige;
  QPushButton* Editer;
  QPushButton* Neste;
  QGroupBox* SignalBox;
  QLabel* OnPicture;
  QLabel* LabelOn;
  QLabel* LabelOff;
  QLabel* LabelManual;
  QMenu* PopupMenu;
  QAction* LoggPanel;
  QAction* StatusPanel;
  QAction* AsEnergy;
  QTimer* Timer;
  QTimer* Timer1;

  // The handlers, public so that the window's users and tests reach them as the
  // controls do.
  virtual void FormShow();
  virtual void TimerTimer();
  void ForrigeClick();
  void NesteClick();
  void UtClickCheck(int index);
  void EditerClick();
  void SpinEdit1Change();
  virtual void LagreTellerClick();
  virtual void Label17DblClick(int k);
  void Label1Click(int k);
  void AsEnergyClick();
  void LoggePanelClick(bool fromMenu);
  virtual void StatusClick();
  virtual void MCUAktivClick(bool byUser);
  void Button1Click();
  // True when the window may close (no output is on by hand); else the box.
  bool FormCloseQuery();

 protected:
  struct Design {
    int inputs;
    int outputs;
    int timerMs;
    int first;
    int last;
  };
  TMCUIOForm(QWidget* parent, const Design& design, const char* name);

  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

  // The steps of the refresh the MCU2 monitor reuses.
  void BaseRefresh();
  void ShowCounterValues(const std::array<std::uint32_t, kCounters>& counters);
  void SetNavigation();
  // Navigation: the card at `address`, kept within the range.
  void StepTo(int address);
  // "MCU activ" := value, running its handler when the shown state changes.
  void PutMcuActive(bool value);
  // AktiveUtganger: output names, enabled by the restriction mask.
  void AktiveUtganger();
  void LoadEnergySettings();
  void VisLoggCaption();
  bool CounterSetupOn() const;
  void WriteCounterSetup();
  void ResetCounter(int k, const QString& caption, const QString& text, bool allowed);
  // The right that "MCU activ" needs after "Status".
  virtual bool McuActiveRight() const;
  void FormClose();

  int current_;
  int first_;
  int last_;
  int line_ = 0;
  bool mark2_ = false;
  QString section_;
  QString counterCaption_;
  std::array<double, kCounters> energyFactors_{1, 1, 1, 1, 1, 1};
  std::set<int> manualOutputs_;
  int ShowInputsValue = 0;
  bool loading_ = false;

 private:
  void BuildWindow(const Design& design);
};

extern TMCUIOForm* MCUIOForm;
