#pragma once
// Two set-up windows of one MCU3 card, opened from the card's I/O window:
// - TMCU3AnalogSetup: the four values the card keeps per analog channel A1..A5 (low and
//   high threshold, low and high volume units), read from and written to the card and
//   optionally kept in the settings file; each value is a TMenuFrame row.
// - TSetupForm: ten output control procedures of the card (outputs 1..8 and the two
//   voltage outputs), each a TMenu2Frame row, kept in the settings file only.
#include <QDialog>
#include <QFrame>
#include <QString>

#include <array>

#include "core/basis_form.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

// One parameter row: its name, the mark that it is to be written, and its value.
class TMenuFrame : public QFrame {
  Q_OBJECT

 public:
  explicit TMenuFrame(QWidget* parent = nullptr);

  QFrame* Panel1;
  QLabel* MenuText;
  QCheckBox* OppDater;
  QSpinBox* Verdi;
  int RowNumber = 0;

  void MenuTextClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

class TMCU3AnalogSetup : public TBasisForm {
  Q_OBJECT

 public:
  explicit TMCU3AnalogSetup(QWidget* parent = nullptr);
  ~TMCU3AnalogSetup() override;

  int Address = 33;  // set by the I/O window before it shows this one

  QLabel* Label1;
  QComboBox* AnalogNr;
  std::array<TMenuFrame*, 4> Rows{};
  QLabel* Panel2;
  QPushButton* SaveTOMCU;
  QPushButton* Lagre;

  void FormShow();
  void LagSide(int channel);
  void ReadFromMCU(int channel);
  void GetFromMCUClick();
  void VisKnapp();
  void SaveTOMCUClick();
  void LagreClick();

 protected:
  void showEvent(QShowEvent* event) override;
};

// One output control procedure of the card.
class TMenu2Frame : public QFrame {
  Q_OBJECT

 public:
  TMenu2Frame(QWidget* parent, int address, int row, QLabel* help);

  int Address;
  int Row;  // 1..10

  QFrame* Panel4;
  QLabel* Panel2;
  QCheckBox* RunActive;
  QFrame* Panel3;
  QComboBox* RunA1;
  QSpinBox* RunMax;
  QSpinBox* RunMin;
  QComboBox* RunA2;
  QFrame* Panel5;
  QSpinBox* RunControlvalue;
  QComboBox* RunControlType;

  void RunActiveClick();
  void RunA2Select();
  void ShowHint(QWidget* control);
  // Panel5 follows RunActive and RunA2.
  void ShowPanels();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* help_;
  bool loading_ = false;
  friend class TSetupForm;
};

class TSetupForm : public QDialog {
  Q_OBJECT

 public:
  explicit TSetupForm(QWidget* parent = nullptr);
  ~TSetupForm() override;

  int Address = 33;
  std::array<TMenu2Frame*, 10> Rows{};
  QLabel* hjelp;
  QPushButton* Lagre;
  QPushButton* LesFraFil;

  void ShowForCard(int address);
  void FormShow();
  void LesFraFilClick();
  void LagreClick();
  void Vislagre();
  void FormClose();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QString Section() const;
  QSize designSize_;
};

extern TMCU3AnalogSetup* MCU3AnalogSetup;
extern TSetupForm* SetupForm;
