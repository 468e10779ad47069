#pragma once
// The base of nearly every window: one common look and, while a language file is
// active, in-place editing of the window's translated texts by an administrator
// (shift + right click on a captioned control).
#include <QDialog>
#include <QHash>
#include <QPointer>

#include <functional>

// Centres a window on the desktop it is shown on.
void CentreOnDesktop(QWidget* window);

class TBasisForm : public QDialog {
  Q_OBJECT

 public:
  explicit TBasisForm(QWidget* parent = nullptr);

  // The last step of translating the window; empty here.
  virtual void AfterTranslate() {}

 protected:
  void showEvent(QShowEvent* event) override;
  // A window closes by its own buttons only: Enter and Escape have no form-wide meaning.
  void keyPressEvent(QKeyEvent* event) override;
};
