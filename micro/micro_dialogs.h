#pragma once
// The Micro screen's small windows for single choices: a colour, a product, a dosing
// group, a measured pump capacity, and the restart of the master card after set-up
// changes. Each is created once and reused: the caller presets it, shows it and reads
// the result from it. Main thread only.
#include <QString>

#include <array>

#include "core/basis_form.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Colour": twelve swatches and a "Select" panel; the result is the colour index 1..12.
class TFontValg : public TBasisForm {
  Q_OBJECT
 public:
  explicit TFontValg(QWidget* parent = nullptr);
  ~TFontValg() override;
  void StaticText23Click(int swatch);       // swatch 1..12
  void Panel2Click();                       // "Select"
  std::array<QPushButton*, 13> Swatches{};  // 1..12, help context = index
  QPushButton* Panel2;
  int Panel2HelpContext = 0;
  int Result = 0;
};

// "Product selections": the form's tag is the product picked, 0 = none.
class TMicroPValgForm : public TBasisForm {
  Q_OBJECT
 public:
  explicit TMicroPValgForm(QWidget* parent = nullptr);
  ~TMicroPValgForm() override;
  void FormShow();
  void ProduktClick(int index);
  QGroupBox* Products;
  QButtonGroup* ProductButtons;
  int Preselect = 0;  // the item the caller wants checked
  int Tag = 0;

 protected:
  void showEvent(QShowEvent* event) override;
};

// The dosing-group picker: group number, plus 128 for the last product of a group.
class TGruppeValgForm : public TBasisForm {
  Q_OBJECT
 public:
  explicit TGruppeValgForm(QWidget* parent = nullptr);
  ~TGruppeValgForm() override;
  // `next` and `previous`: the groups of the nearest visible columns right and left.
  void Prepare(int value, int next, int previous);
  void Button1Click();  // "Select"
  QGroupBox* GroupSelection;
  std::array<QRadioButton*, 14> Groups{};
  QCheckBox* LastInGroup;
  QPushButton* Button1;
  int Value = 0;
};

// "PumpCapacity": keys append digits to the new capacity.
class TKeyPadForm : public TBasisForm {
  Q_OBJECT
 public:
  explicit TKeyPadForm(QWidget* parent = nullptr);
  ~TKeyPadForm() override;
  void FormShow();
  // 0..9 a digit, 10 "Clear", 11 "Activate".
  void Panel7Click(int helpContext);
  std::array<QPushButton*, 12> Keys{};  // by help context
  QLineEdit* Edit1;                     // the measured capacity
  QLineEdit* Edit2;                     // the current capacity

 protected:
  void showEvent(QShowEvent* event) override;
};

// "Information": restarts the master card so that changed settings take effect.
class TRestartForm : public TBasisForm {
  Q_OBJECT
 public:
  explicit TRestartForm(QWidget* parent = nullptr);
  ~TRestartForm() override;
  void FormShow();
  void Button1Click();  // "ReBoot"
  void Button2Click();  // "Postpone"
  QLabel* Panel1;
  QLabel* Panel2;
  QPushButton* Button1;
  QPushButton* Button2;
  int Address = 33;

 protected:
  void showEvent(QShowEvent* event) override;
};

// A product picker by name that the screen creates and never opens.
class TMicroGruppeForm : public TBasisForm {
  Q_OBJECT
 public:
  explicit TMicroGruppeForm(QWidget* parent = nullptr);
  ~TMicroGruppeForm() override;
  QComboBox* Products;
  QLabel* Number;
  QPushButton* Select;
};

extern TFontValg* FontValg;
extern TMicroPValgForm* MicroPValgForm;
extern TGruppeValgForm* GruppeValgForm;
extern TKeyPadForm* KeyPadForm;
extern TRestartForm* RestartForm;
extern TMicroGruppeForm* MicroGruppeForm;

// The restart form's default text, also its help keyword.
extern const QString kRestartDefaultText;
