#pragma once
// The two small dialogs of the trouble set-up window: the stop table of a row (which
// washers and tunnels it holds) and a wide edit line for a row's recipients or SMS text.
#include "core/basis_form.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The stop table: one check item per washer ("Machine:" n), then one per tunnel
// ("Tunnel:" n), listed when the window is created. The mask is a 32-bit signed
// integer: item i (from 0) is bit i, and 0 means every item. Bit 31 is the sign and
// never marks an item, so items from the 32nd on are listed but cannot be checked on
// their own: only mask 0 covers them.
class TStopForm : public TBasisForm {
  Q_OBJECT

 public:
  explicit TStopForm(QWidget* parent = nullptr);
  ~TStopForm() override;

  // Shows the table of `mask` modally. Gives the mask of the checked items when
  // "Calculate" closed the window, else `mask` unchanged.
  int EditMask(int mask);

  // The mask shown and, after "Calculate", the one calculated.
  int Mask = 0;

  QListWidget* CheckListBox1;
  QPushButton* Button1;

 protected:
  void FormCreate();
  void FormShow();
  void Button1Click();
  void showEvent(QShowEvent* event) override;
};

// A wide edit line for one text of a trouble row (its recipients or its SMS text).
class TSMSMessage : public TBasisForm {
  Q_OBJECT

 public:
  explicit TSMSMessage(QWidget* parent = nullptr);
  ~TSMSMessage() override;

  // Shows `text` of grid row `row` modally under `title`. Gives the edited text when
  // "&Insert" closed the window, else `text` unchanged.
  QString EditText(const QString& title, const QString& text, int row);

  QLineEdit* Edit1;
  QLabel* Panel1;
  QPushButton* Lagre;
  // Append "@" and ";"; the second is told apart by a non-zero help context.
  QPushButton* BitBtn1;
  QPushButton* BitBtn2;

 protected:
  void FormShow();
  void LagreClick();
  void Edit1Change();
  void BitBtn1Click(QPushButton* sender);
  void showEvent(QShowEvent* event) override;

 private:
  QString given_;
  QString returned_;
  int row_ = 0;
};

extern TStopForm* StopForm;
extern TSMSMessage* SMSMessage;
