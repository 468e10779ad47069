#pragma once
// The inspection and commissioning checklist of one energy-recovery system: the item texts
// common to all systems, per system each item's result, confirmation and comment, who
// checked and when; written as a one-page PDF and uploaded to the maker's checklist server.
#include <QString>
#include <QVector>

#include "core/basis_form.h"

class QLineEdit;
class QPushButton;
class QScrollArea;
class TFrame1;

class TCheckListBrundo : public TBasisForm {
  Q_OBJECT
 public:
  explicit TCheckListBrundo(QWidget* parent = nullptr);
  ~TCheckListBrundo() override;

  static constexpr int kMaxRows = 35;

  QScrollArea* ScrollBox1;
  QLineEdit* MaskEdit1;
  QLineEdit* CheckedBy;
  QLineEdit* DateEdit;
  QPushButton* Button1;  // "Save"
  QPushButton* Button2;  // "Close"
  QPushButton* BitBtn1;  // "PDF"

  // The checklist server; the maker's by default, empty when none is known.
  QString FtpHost;
  // Opens the written PDF in the desktop's viewer.
  bool ShowPdf = true;

  void ShowFor(int n);
  void FormShow();
  void SystemNumberClick();
  void Button1Click();
  void BitBtn1Click();
  void Button2Click();
  // Writes the PDF; its path, or empty when it could not be written (reported).
  QString WritePdf();
  void Upload(const QString& path);
  // The PDF's path for the typed ID number, always inside the data folder.
  QString PdfPath() const;

  int RowCount() const { return rowCount_; }
  TFrame1* Row(int k) const { return rows_.value(k - 1); }

 private:
  TFrame1* RowAt(int k);
  QString Section() const;
  int n_ = 1;
  int rowCount_ = 0;
  QVector<TFrame1*> rows_;
  QWidget* rowsHost_;
};

extern TCheckListBrundo* CheckListBrundo;

// Fills the display's entry for the checklist.
void RegisterBrundoChecklist();
