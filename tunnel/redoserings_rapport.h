#pragma once
// The re-dosing report viewer: the re-dosing files of every washer and tunnel in the
// production folder, one of them as a table with its newest line first, and that table
// as a PDF report. The re-dosing overview opens it modally, by its class name through
// the windows created at start (ShowMenuWindowModal("TRedoseringsRapport")).
#include <QString>
#include <QStringList>

#include "core/basis_form.h"

class QCheckBox;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QWidget;
class TMultiGrid;

class TRedoseringsRapport : public TBasisForm {
  Q_OBJECT

 public:
  explicit TRedoseringsRapport(QWidget* parent = nullptr);
  ~TRedoseringsRapport() override;

  void FormShow();
  // Fills the file list anew.
  void CheckBox1Click();
  // Shows the file of the selected entry.
  void ListBoxClick();
  // The lines of a re-dosing file, its header line first.
  void ShowReportLines(const QStringList& lines);
  // "Create Pdf".
  void BitBtn1Click();
  // "Mail-setup".
  void Button1Click();
  // "Show all reports".
  void Button2Click();
  void RedoisingMailReportClick();
  void Colums1Click();

  // The machine code that characters 6..8 of a caption ("2024_101Redosing") hold; 1 when
  // they are no number.
  static int MachineCodeOfCaption(const QString& caption);
  // The name the report carries for a machine code: a washer up to 100, else tunnel
  // code - 100.
  static QString MachineNameOfCode(int code);

  QListWidget* ListBox;
  TMultiGrid* Grid;
  QWidget* Panel1;
  QPushButton* Button2;  // "Show all reports"
  QPushButton* BitBtn1;  // "Create Pdf"
  QCheckBox* RedoisingMailReport;
  QPushButton* Button1;  // "Mail-setup"
  QMenu* PopupMenu1;

 protected:
  void showEvent(QShowEvent* event) override;
};

extern TRedoseringsRapport* RedoseringsRapport;
