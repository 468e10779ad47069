#pragma once
// Two small service windows on the MCU line: the outputs of two MCU cards side by side,
// live, switched by hand by an administrator; and the EEPROM check that writes a fixed
// test text into block 1 of a card's flash memory and reads it back.
#include <QDialog>

#include <array>

#include "core/basis_form.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimer;
class TIoCheckList;

class TMultiMCUForm : public TBasisForm {
  Q_OBJECT

 public:
  explicit TMultiMCUForm(QWidget* parent = nullptr);
  ~TMultiMCUForm() override;

  static constexpr int kOutputs = 24;

  // The card of side 1 or 2.
  int Card(int side) const { return cards_[side - 1]; }

  std::array<TIoCheckList*, 2> Ut{};        // Ut1, Ut2
  std::array<QGroupBox*, 2> UtBox{};        // UtBox1, UtBox2
  std::array<QPushButton*, 2> Prev{};       // Prev1, Prev2 ("<-")
  std::array<QPushButton*, 2> Next{};       // Next1, Next2 ("->")
  QLabel* LabelOn;
  QLabel* LabelOff;
  QTimer* Timer;

  void FormShow();
  void Refresh();
  void TimerTimer();
  // A step of side 1 or 2 by -1 or +1.
  void StepClick(int side, int delta);
  void UtClickCheck(int side, int index);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  std::array<int, 2> cards_{1, 1};
  int line_ = 0;
  int lastCard_ = 1;
};

class TEEprom : public TBasisForm {
  Q_OBJECT

 public:
  explicit TEEprom(QWidget* parent = nullptr);
  ~TEEprom() override;

  // The fixed test text written into block 1: 21 characters, zero-padded to the block.
  static const char kTestText[];

  QComboBox* MCUValgBox;
  QPushButton* SetValue;
  QPushButton* ReadValue;
  QPushButton* Close;
  QSpinBox* Variabel;
  std::array<QSpinBox*, 4> V{};

  void FormShow();
  void SetValueClick();
  void ReadValueClick();
  int SelectedCard() const;

 protected:
  void showEvent(QShowEvent* event) override;
};

extern TMultiMCUForm* MultiMCUForm;
extern TEEprom* EEprom;
