#pragma once
// The base of nearly every window: one common look and, while a language file is
// active, in-place editing of the window's translated texts by an administrator: a
// shift + right click on a translated control asks for the new text and writes it
// straight into the language file.
#include <QDialog>
#include <QPointer>

#include <functional>

#include "core/form_translation.h"

class QMouseEvent;
class QPushButton;

// Centres a window on the desktop it is shown on.
void CentreOnDesktop(QWidget* window);

// A named push button that Enter in the window's fields does not press.
QPushButton* PlainButton(QWidget* parent, const char* name, const char* caption);

// Whether an administrator is logged on. The logon layer installs its test; until then
// nobody is, and no window text can be edited in place.
void SetAdminAccessTest(std::function<bool()> test);
bool AdminAccessForTranslation();

class TBasisForm : public QDialog, public BasisFormTranslation {
  Q_OBJECT

 public:
  explicit TBasisForm(QWidget* parent = nullptr);

  // Bound by the translation of the window to every translated control.
  void BindTranslationHandler(QObject* control, TranslatedControl kind) override;
  // The last step of translating the window; empty here.
  void AfterTranslate() override {}

  // The handlers of the controls (sender, button, shift).
  void LabelMouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift);
  void ButtonMouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift);
  void PanelMouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift);
  void GroupBoxMouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift);
  void CheckBoxMouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift);
  void EditMouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift);
  void TabSheetMouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift);
  void PageControlMouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift);

 protected:
  void showEvent(QShowEvent* event) override;
  // A window closes by its own buttons only: Enter and Escape have no form-wide meaning.
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // True when the click is an administrator's shift + right click with a language file
  // of the PC in use.
  static bool TranslationEditWanted(Qt::MouseButton button, Qt::KeyboardModifiers shift);
  // One prompt for one text: the caption (Tag) or the hint (HelpContext) of control.
  void EditCaption(QObject* control, int number);
  void EditHint(QObject* control);
  void EditOneText(QObject* control, int number, bool hint);
  bool Dispatch(QObject* control, TranslatedControl kind, QMouseEvent* event);
  void Watch(QObject* object, TranslatedControl kind);

  QPointer<QObject> swallowContextMenu_;
};
