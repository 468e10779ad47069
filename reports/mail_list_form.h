#pragma once
// The small mail windows of the report windows: the list editor of a recipient list, one
// address a line, and the report address window of one kind of report.
#include <QString>
#include <QStringList>

#include "core/basis_form.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TMailListeForm : public TBasisForm {
  Q_OBJECT

 public:
  explicit TMailListeForm(QWidget* parent = nullptr);
  ~TMailListeForm() override;

  void FormShow();
  void Memo1Change();
  void BitBtn1Click();
  void Button2Click();
  // Every memo line followed by ';', built by Save.
  QString HelpKeyword;

  QPlainTextEdit* Memo1;
  QPushButton* BitBtn1;
  QPushButton* Button2;  // Save
  QPushButton* Button1;  // Close

 protected:
  void showEvent(QShowEvent* event) override;
};

// The report address of one report kind: [ZovMail] <kind>ReportAdress and <kind>Show.
class TFellesMailForm : public TBasisForm {
  Q_OBJECT

 public:
  explicit TFellesMailForm(QWidget* parent = nullptr);
  ~TFellesMailForm() override;

  // The kind: "Redosing", "PumpPerformance", "A3Pressure"; the window's caption.
  QString Key;

  void FormShow();
  void BitBtn1Click(int helpContext);  // 0 "@", 1 ";"
  void Edit1Change();
  void Button2Click();

  QLineEdit* Edit1;
  QPushButton* BitBtn1;
  QPushButton* BitBtn2;
  QCheckBox* CheckBox1;
  QPushButton* Button2;  // Save
  QPushButton* Button1;  // Close

 protected:
  void showEvent(QShowEvent* event) override;
};

// The list editor shown modally on `lines`; true with the edited lines after Save.
bool EditMailList(QStringList& lines);
// The report address window shown modally for a kind.
void ShowMailSetup(const QString& reportKind);
// The windows of the program, made at the first use.
TMailListeForm& MailListeForm();
TFellesMailForm& FellesMailForm();
void FreeMailForms();  // tests
