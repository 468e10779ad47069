#pragma once
// The tank setup form: the settings of one tank system of the plant view (scale, colour
// limits, card signals, audible alarm, outgoing message), and the recipient list editor
// it uses for its recipients field.
#include <QString>

#include "core/basis_form.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QWidget;

class TMeterStatus : public TBasisForm {
  Q_OBJECT

 public:
  explicit TMeterStatus(QWidget* parent = nullptr);
  ~TMeterStatus() override;

  int TankNumber = 0;
  // Set by a save; the plant view rebuilds its frames at its next show and clears it.
  static inline bool SettingsSaved = false;

  QGroupBox *ControlSetups, *Labels, *IoSetups, *StorageTanks, *MessageSystem;
  QSpinBox *StartNivaa, *TopNivaa, *Markorer, *RodNivaa, *GulNivaa1, *LevelFontSize, *Label1FontSize;
  QLabel *MarkorerLabel, *LevelFontSizeLabel;
  QLineEdit *Edit1, *Edit2, *Msg1, *Phone1;
  QSpinBox* MeterMCU;
  QCheckBox *Analog, *Invers, *MinToNextYellow, *MailSMS;
  QComboBox *ChBox, *GulBox;
  QSpinBox *NesteAlarmDag, *NesteAlarm, *AlarmAvTid, *AlarmMCU1, *AlarmRele, *SpinEdit1;
  QWidget *RelayPanel, *MessagePanel;
  QPushButton *Lagre, *Forrige, *Neste, *Lukk;

  void ShowTank(int tankSystem, bool withScale);
  void StartNivaaChange();
  void LagreClick();
  void NesteClick();
  void ForrigeClick();
  void EditRecipients();
  void EditMessage();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillSignalLists(int mcu, bool analog);
  void ApplyVisibility();
  bool loading_ = false;
};

class Ttlfform : public TBasisForm {
  Q_OBJECT

 public:
  explicit Ttlfform(QWidget* parent = nullptr);
  ~Ttlfform() override;

  QString ListText;
  QPlainTextEdit* Memo1;
  QPushButton* Lagre;

  void FormShow();
  void LagreClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool loading_ = false;
};

extern TMeterStatus* MeterStatus;
extern Ttlfform* tlfform;

// The number before the ':' of a signal list item ("3:Level"); 0 when there is none.
int SignalNumber(const QString& itemText);
