#pragma once
// TpHTempForm: the set-up of the drain control of one energy system's channel together
// with the acid-pump settings kept on the pH/temperature card. "Save to file" writes the
// shown values to every channel of the system and tells the system's thread to reload.
#include <QString>

#include <map>

#include "core/basis_form.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimeEdit;

class TpHTempForm : public TBasisForm {
  Q_OBJECT

 public:
  explicit TpHTempForm(QWidget* parent = nullptr);
  ~TpHTempForm() override;

  // Set by the opener.
  int System = 1;
  int Channel = 1;
  QString SectionName;
  void Open(int system, int channel);

  QSpinBox* NumberOfpHTemp;
  QTimeEdit* SMSStart;
  QTimeEdit* SMSSlutt;
  QTabWidget* Pages;
  QGroupBox* PhGroup1;    // "MCU pH-1 settings"
  QGroupBox* PhGroup2;    // "MCU pH-2 settings"
  QGroupBox* TempGroup1;  // "Temp-1 settings"
  QGroupBox* TempGroup2;  // "Temp-2 settings"
  QLabel* Label17;
  QLabel* Panel1;
  QPushButton* Button2;  // "Save to file"
  QPushButton* LesFraMCU1;
  QPushButton* LesFraMCU2;
  QPushButton* LagreTilMCU1;
  QPushButton* LagreTilMCU2;
  QPushButton* Button3;  // pump timer-1 table
  QPushButton* Button4;  // pump timer-2 table
  QPushButton* Button1;  // "Close"

  // The controls by name (the name of each control is that of its table row).
  QSpinBox* Spin(const QString& name) const;
  QLineEdit* Edit(const QString& name) const;
  QCheckBox* Check(const QString& name) const;
  // Whether the control and its label are shown.
  bool Shown(const QString& name) const;

  void FormShow();
  void VisValg();
  void pH1ActiveClick();
  void Pump1OffTimeChange();
  void Pump2OffTimeChange();
  void Button2Click();
  void LesFraMCUClick(int group);
  void LagreTilMCUClick(int group);
  void PumpTableClick(int output);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct Field {
    QWidget* control = nullptr;
    QLabel* label = nullptr;
    QString key;
    QString defaultText;
  };
  QString ChannelSection(int channel) const;
  void AddField(QWidget* owner, const QString& name, const QString& key, const QString& defaultText, int kind,
                int low, int high, int row);
  void LoadChannel(int channel);
  QString FieldText(const Field& f) const;
  void SetFieldText(const Field& f, const QString& text);
  int FieldValue(const QString& name) const;
  void SetShown(const QString& name, bool shown);
  void UpdateLabel17();

  std::map<QString, Field> fields_;
  bool loading_ = false;
};

extern TpHTempForm* pHTempForm;
