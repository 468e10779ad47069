#pragma once
// Binds one of the web display's 17 counters to a card counter: [Counters] <n> of
// "Json.ini" = list index; MCU number; counter number; label.
#include <QString>
#include <QStringList>

#include "core/basis_form.h"

class QComboBox;
class QPushButton;

// The counters that can be bound, as "MCU;counter;name": the MCU cards' counters that
// are in use, or with the Micro system the machines' counter inputs.
QStringList JsonCounterEntries();

class TJsonCounterForm : public TBasisForm {
  Q_OBJECT

 public:
  explicit TJsonCounterForm(QWidget* parent = nullptr);

  // The counter (1..17) the window edits, before showing.
  void SetCounter(int counter) { counter_ = counter; }
  int Counter() const { return counter_; }
  // The list index chosen at the last Save.
  int ChosenIndex() const { return chosen_; }

  void FormShow();
  void ComboBox1Change();
  void Button1Click();

  QComboBox* ComboBox1;
  QPushButton* Button1;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  int counter_ = 1;
  int chosen_ = -1;
};
