#pragma once
// The daily report mail: which reports are made for a production day, in which form and
// to whom the mail goes ([ZovMail] of VarFil.ini), and the reports of a chosen day made on
// demand from the day's production logs and the events folder's day files.
#include <QDate>
#include <QString>
#include <QStringList>

#include "core/basis_form.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// The switches of one run.
struct DayReportChoices {
  bool errors = false;
  bool events = false;
  bool removeMessages = true;
  int reportType = 0;  // 0 kilos, 1 cycles
  bool showPdf = false;
};

struct DayReportsResult {
  // The production logs that were not there.
  QStringList missingLogs;
  // What went wrong in a report, one line each.
  QStringList failures;
  int reportsMade = 0;
};

// The production reports of the washers (mail slot 0) and of each tunnel (slot n), the
// error report (slot tunnels + 1) and the event report (slot tunnels + 2, its text copy one
// above) of `day`, as the day change makes them.
DayReportsResult MakeDayReports(const QDate& day, const DayReportChoices& choices);

class TAutoReportForm : public TBasisForm {
  Q_OBJECT

 public:
  explicit TAutoReportForm(QWidget* parent = nullptr);
  ~TAutoReportForm() override;

  void FormShow();
  void Button2Click();  // Save
  void CheckBox1Click();
  void BitBtn1Click(int helpContext);  // 0 "@", 1 ";"
  void EnableSave();
  void MarkUnsaved();
  void MsgClick();
  void ProductionMailList1MouseMove();
  void Button4Click();  // Maillist
  void Button3Click();  // Put / Get
  void BitBtn3Click();  // Create-report, two clicks
  bool Unsaved() const;

  QCheckBox* CheckBox1;  // "Production info by mail"
  QLineEdit* ProductionMailList1;
  QPushButton* BitBtn1;
  QPushButton* BitBtn2;
  QLineEdit* BodyText;
  QCheckBox* AlfaSortOut;
  QCheckBox* Errors;
  QCheckBox* Events;
  QCheckBox* Msg;  // "Remove"
  QLabel* RemoveLabel;
  QLineEdit* Edit1;
  QComboBox* RType;
  QCheckBox* Pdf;
  QDateEdit* DateTimePicker1;
  QPushButton* Button2;  // Save
  QPushButton* Button4;  // Maillist
  QPushButton* Button3;  // Put / Get
  QPushButton* BitBtn3;  // Create-report
  QPushButton* Button1;  // Close

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetUnsaved(bool unsaved);
  void FollowMailSwitch();
  QString createCaption_;
};

void FreeAutoReportForm();  // tests
TAutoReportForm& AutoReportForm();
