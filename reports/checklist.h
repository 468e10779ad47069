#pragma once
// The checklist window: five checklists of one window, their items kept in ini files of
// the data folder, saved back, reported as PDF and, for the inspection checklists and the
// start-up check, copied to the first USB drive's "Report" folder.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "core/basis_form.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class TFrame1;

// What the checklist windows reach outside the program: the USB drives, the program that
// opens a file and whether a written report is opened. Tests point them elsewhere.
struct ChecklistSeams {
  std::function<QStringList()> usbDrives;
  std::function<bool(const QString& file, const QString& folder)> openFile;
  bool showReports = true;
};
ChecklistSeams& ChecklistOutside();
// Back to the drives and programs of the PC.
void ResetChecklistOutside();

class TCheckliste : public TBasisForm {
  Q_OBJECT

 public:
  explicit TCheckliste(QWidget* parent = nullptr);
  ~TCheckliste() override;

  static constexpr int kMaxItems = 35;
  static constexpr int kStartupItemCount = 14;

  // Builds the window for a mode (1 dosing system, 2 computer, 3 training, 4 start-up,
  // 5 service) and shows it.
  void BuildList(int mode);
  // The border icons: system menu and minimize for the constructor, else system menu only.
  void ApplyUserRights(bool constructorMenu);

  void Button1Click();   // Save
  void BitBtn1Click();   // the report
  void SerieNumbersClick();
  void Button2Click();   // Close
  void Button3Click();   // the historical files
  void Button4Click(int helpContext);  // 0 "+", 1 "-"
  void SystemNumberClick();

  int Mode() const { return mode_; }
  QString SettingsFile() const { return file_; }
  QString Section() const { return section_; }
  // The rows shown, in order.
  QList<TFrame1*> Rows() const;
  // The report list of the rows shown, with `pdfPath` in line 1.
  QStringList ReportList(const QString& pdfPath) const;

  QPushButton* Button1;
  QPushButton* BitBtn1;
  QLineEdit* CheckedBy;
  QPushButton* SerieNumbers;
  QPushButton* Button3;
  QPushButton* Button2;
  QPushButton* Button4;
  QPushButton* Button5;
  QPlainTextEdit* Memo1;
  QScrollArea* ScrollBox1;

 protected:
  void FormShow();
  void FormClose();
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  TFrame1* RowAt(int n);  // created when missing
  void FillRow(TFrame1& row, int n, const QString& name);
  void SetRowCount(int count);
  QString AskText(const QString& title, const QString& heading, const QString& key, const QString& current);
  // The copy to the USB drive; the folder the files ended in.
  QString CopyToUsbDrive(const QStringList& files);
  void ShowCopiedBox(const QString& target, const QString& pdf, const QString& zip);

  int mode_ = 0;
  Qt::WindowFlags ordinaryFlags_;
  QString file_;
  QString section_;
  QList<TFrame1*> rows_;
  int rowCount_ = 0;
  QWidget* rowPanel_;
};

// The list of earlier report PDFs of the production folder; a click opens one.
class TVisZovSjekkFiler : public TBasisForm {
  Q_OBJECT

 public:
  explicit TVisZovSjekkFiler(QWidget* parent = nullptr);
  ~TVisZovSjekkFiler() override;

  void FormShow();
  void ListBox1Click(int row);

  QListWidget* ListBox1;

 protected:
  void showEvent(QShowEvent* event) override;
};

// The window of the program, made at the first use.
TCheckliste& Checkliste();
// Closes and frees the window (tests).
void FreeChecklistWindows();
// Fills the menu's entry and the logon's rights hook.
void RegisterChecklistWindow();
