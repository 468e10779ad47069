#pragma once
// TTimeDateSet sets the PC's clock. The main window opens it from its time and date
// labels and the Micro screen from its date label, modally. Only an administrator or a
// user with the right to adjust the time can change the pickers; "Adjust" is enabled by
// the first change and sets the local time from both pickers. A clock the system refuses
// to set reaches the application's exception handler with the system's own reason, and
// the pickers keep what was picked. The clock is set through the program's one clock
// command (core/system_clock.h).
#include <QDateTime>
#include <QString>

#include "core/basis_form.h"

class QDateEdit;
class QGroupBox;
class QPushButton;
class QTimeEdit;

class TTimeDateSet : public TBasisForm {
  Q_OBJECT

 public:
  explicit TTimeDateSet(QWidget* parent = nullptr);
  ~TTimeDateSet() override;

  // The local time the pickers give together.
  QDateTime PickedTime() const;

  void FormShow();
  // Either picker changed.
  void PickerChange();
  // "Adjust".
  void LagreClick();

  QGroupBox* GroupBox1;
  QTimeEdit* DateTimePicker1;
  QDateEdit* DateTimePicker2;
  QPushButton* Lagre;
  QPushButton* Button1;

 protected:
  void showEvent(QShowEvent* event) override;
};

extern TTimeDateSet* TimeDateSet;
