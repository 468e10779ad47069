#pragma once
// TMaskinFrame, the washer frame on the main window: the operator's view of one washer
// and the place where the batch data of its next program are typed (kilos,
// classification, dosing group, customer). The washer threads and the terminals read
// those values and show their state here through their marshalled calls; everything in
// this class runs in the main thread.
#include <QString>
#include <QWidget>

#include <functional>

#include "core/global_settings.h"
#include "shell/neighbour_services.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The windows the frame opens, each for its own washer; they belong to other windows of
// the washer subsystem and are wired in at start. An empty hook does nothing.
struct MaskinFrameHooks {
  std::function<void(int washer)> openSettings;      // MaskinBoks double-click (washer settings window)
  std::function<void(int washer)> openRecipeTable;   // Button1
  std::function<void(int washer)> openIoTable;       // Button2
  std::function<void(int washer)> openProgramTable;  // Button4
  std::function<void(int washer)> openMvcCard;       // Button5
};
MaskinFrameHooks& FrameHooks();

// One restart mark per washer (1..40): the washer settings window sets it when it saves
// settings that take effect only with new threads; the frame that opened the window asks
// about it once the window has closed, and clears it when the restart is made. Main
// thread only.
extern bool WasherRestartMark[kMaxWashers + 1];

class TMaskinFrame : public QWidget, public TMaskinFrameOps {
  Q_OBJECT

 public:
  explicit TMaskinFrame(QWidget* owner = nullptr);
  ~TMaskinFrame() override;

  // TMaskinFrameOps
  QWidget* Widget() override { return this; }
  void Setup(int washer) override;
  void SaveValues() override;
  void EnableEdits(bool on) override;
  void ShowUserControls() override;
  void RefreshProduction() override;
  void TickUsedTime() override;
  void SetStatusText(const QString& text) override;
  void ShowMachineState(int kilo, int classification, int dosingGroup, int customer, int calculatedTime, int okFlag,
                        const QString& statusText, const QString& messageLines) override;
  void ReadOperatorValues(int& kilo, int& classification, int& dosingGroup, int& customer) override;

  // Each sets its edit and the name beside it; without a text it takes the edit's text
  // again.
  void SetClassification(const QString& text);
  void SetClassification();
  void SetDosingGroup(const QString& text);
  void SetDosingGroup();
  void SetCustomer(const QString& text);
  void SetCustomer();

  // Leaving the classification and kilo edits holds their numbers within the washer's
  // program table limits.
  void SorteringExit();
  void KiloExit();
  void SorteringChange();
  void KundeChange();

  void MaskinBoksDblClick();
  void Melding3Click();
  void Panel1Click();
  void Button1Click();
  void Button2Click();
  void Button4Click();
  void Button5Click();

  int Washer() const { return washer_; }
  int CalculatedTime() const { return calculatedTime_; }
  int UsedTime() const { return usedTime_; }
  // The day target as the production line last read it.
  int DayTarget() const { return dayTarget_; }

  QGroupBox* MaskinBoks;
  QLineEdit* Kilo;
  QLineEdit* Sortering;
  QLineEdit* Steg;
  QLineEdit* Kunde;
  QLabel* SorteringsNavn;
  QLabel* StegNavn;
  QLabel* KundeNavn;
  QLabel* KalkTid;
  QLabel* BruktTid;
  QLabel* FeilMelding;
  QLabel* Melding1;
  QLabel* Melding2;
  QLabel* Melding3;
  QPushButton* Button1;
  QPushButton* Button2;
  QPushButton* Button4;
  QPushButton* Button5;
  QLabel* Panel1;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowClassificationName();
  void ShowCustomerName();
  void ShowGroupAndProduction();
  // "MCUInterFaceNr" with the default of the kilo rules.
  bool OnMcuInterface() const;
  // The slave state of a master/slave pair as the main window last stored it.
  QString MasterSlaveCaption() const;

  int washer_ = 0;
  QString section_;
  bool usesCustomers_ = false;
  int calculatedTime_ = 0;
  int usedTime_ = 0;
  int dayTarget_ = 0;
};
