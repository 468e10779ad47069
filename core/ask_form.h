#pragma once
// The program's one modal question: passwords, numbers, names, times of day, texts and
// the in-place translation edits. The typed text comes back whichever way the prompt
// was closed; callers act only when OK is true.
#include "core/basis_form.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TAskForm : public TBasisForm {
  Q_OBJECT

 public:
  explicit TAskForm(QWidget* parent = nullptr);
  ~TAskForm() override;

  // Answer "*" asks for a password: the entry starts empty and is masked. A call while
  // the prompt is open returns at once with OK false and the answer unchanged.
  void Ask(const QString& title, const QString& heading, QString& answer, bool& ok, bool showExit);

  QLabel* Heading;
  QLineEdit* Answer;
  QWidget* Panel1;
  QPushButton* OK;
  QPushButton* Avbryt;

 protected:
  struct NoCreate {};
  // Builds the components only; the derived window finishes its own and then runs
  // FormCreate.
  TAskForm(QWidget* parent, NoCreate);
  void FormCreate();
  void FormShow();
  void OKClick();
  void AvbrytClick();
  void showEvent(QShowEvent* event) override;

 private:
  bool confirmed_ = false;
};

// The two-question variant; nothing in the program shows it.
class TAskForm2 : public TAskForm {
  Q_OBJECT

 public:
  explicit TAskForm2(QWidget* parent = nullptr);
  ~TAskForm2() override;

  QLabel* Heading2;
  QLineEdit* Answer2;
};

extern TAskForm* AskForm;
extern TAskForm2* AskForm2;
