#pragma once
// The small picker of the web setup grid: a font-size class ("XS" to "XXL") or a unit
// text for one column.
#include <QString>

#include "core/basis_form.h"

class QLineEdit;
class QListWidget;
class QPushButton;

class TJsonFontSizeForm : public TBasisForm {
  Q_OBJECT

 public:
  enum class Mode { Size, Unit };
  explicit TJsonFontSizeForm(QWidget* parent = nullptr);

  // The mode and the cell's current text, before showing.
  void Prepare(Mode mode, const QString& current);
  // The size picked, or the unit text of the edit.
  QString Result() const;
  Mode CurrentMode() const { return mode_; }

  void FormShow();
  void ListBox1Click();
  void Button1Click();

  QListWidget* ListBox1;
  QLineEdit* Edit1;
  QPushButton* Button1;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  Mode mode_ = Mode::Size;
  QString current_;
};
