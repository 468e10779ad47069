/*
 * Base dialog of the program's windows: a fixed palette and font, centring on each programmatic
 * show, and in-place editing of translated texts. BindTranslationHandler stores a control's kind
 * as a property and filters its events; a Shift+right press, with admin access and a language file
 * loaded, goes through Dispatch to the handler for that kind. Each handler asks through AskForm
 * and writes the answer to the language file, in the form's object name section, under the
 * control's tag or help-context number.
 */
#include "core/basis_form.h"

#include <QContextMenuEvent>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

#include "core/ask_form.h"
#include "core/form_translation.h"
#include "core/ini_access.h"
#include "core/translation.h"

namespace {

// The handler bound to a control, as a dynamic property of the control.
constexpr char kEditKindProperty[] = "TranslationEditKind";

// Empty until SetAdminAccessTest installs a test; an empty test means no access.
std::function<bool()>& AdminTest() {
  static std::function<bool()> test;
  return test;
}

}  // namespace

QPushButton* PlainButton(QWidget* parent, const char* name, const char* caption) {
  auto* button = new QPushButton(QLatin1String(caption), parent);
  button->setObjectName(QLatin1String(name));
  button->setAutoDefault(false);
  return button;
}

void CentreOnDesktop(QWidget* window) {
  // The window's own screen, else the primary one; with neither the window stays where it is.
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  // The frame geometry includes the title bar, so the whole window is centred.
  QRect frame = window->frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window->move(frame.topLeft());
}

void SetAdminAccessTest(std::function<bool()> test) { AdminTest() = std::move(test); }

bool AdminAccessForTranslation() { return AdminTest() && AdminTest()(); }

TBasisForm::TBasisForm(QWidget* parent) : QDialog(parent) {
  setWindowFlags(Qt::Window);
  setObjectName(QStringLiteral("BasisForm"));
  setWindowTitle(QStringLiteral("BasisForm"));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
  pal.setColor(QPalette::WindowText, Qt::black);
  setPalette(pal);
  // The style hint lets a missing font family fall back to a sans serif face.
  QFont f(QStringLiteral("MS Sans Serif"));
  f.setStyleHint(QFont::SansSerif);
  f.setPixelSize(13);
  setFont(f);
}

void TBasisForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous shows come from the window system, such as a restore, so only show() calls
  // re-centre and a window the user moved otherwise stays put.
  if (!event->spontaneous()) CentreOnDesktop(this);
}

// Skips QDialog's handler, so Escape does not reject and Return does not press a default button on
// these windows.
void TBasisForm::keyPressEvent(QKeyEvent* event) { QWidget::keyPressEvent(event); }

void TBasisForm::BindTranslationHandler(QObject* control, TranslatedControl kind) {
  if (!control) return;
  Watch(control, kind);
  // A click on a tab lands on the tab bar, not on the tab widget itself.
  if (auto* tabs = qobject_cast<QTabWidget*>(control); tabs && kind == TranslatedControl::PageControl)
    Watch(tabs->tabBar(), kind);
}

void TBasisForm::Watch(QObject* object, TranslatedControl kind) {
  // The kind travels with the control, so it lives and dies with it.
  object->setProperty(kEditKindProperty, static_cast<int>(kind));
  // The form filters the control's events, so it sees the press before the control does.
  object->installEventFilter(this);
}

bool TBasisForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    const QVariant bound = watched->property(kEditKindProperty);
    if (bound.isValid()) {
      const auto kind = static_cast<TranslatedControl>(bound.toInt());
      QObject* control = watched;
      if (auto* bar = qobject_cast<QTabBar*>(watched); bar && kind == TranslatedControl::PageControl)
        control = bar->parent();
      if (Dispatch(control, kind, static_cast<QMouseEvent*>(event))) {
        // The press ends in the prompt; the context menu it would open is not wanted.
        swallowContextMenu_ = watched;
        // Stopping the press keeps the control from acting on it, such as a button firing its
        // click.
        return true;
      }
    }
  } else if (event->type() == QEvent::ContextMenu && watched == swallowContextMenu_) {
    // One-shot: only the next context menu of that control is dropped.
    swallowContextMenu_ = nullptr;
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

bool TBasisForm::Dispatch(QObject* control, TranslatedControl kind, QMouseEvent* event) {
  // Returns false for an ordinary press, which then reaches the control unchanged.
  if (!TranslationEditWanted(event->button(), event->modifiers())) return false;
  switch (kind) {
    case TranslatedControl::Label: LabelMouseDown(control, event->button(), event->modifiers()); break;
    case TranslatedControl::Button: ButtonMouseDown(control, event->button(), event->modifiers()); break;
    case TranslatedControl::Panel: PanelMouseDown(control, event->button(), event->modifiers()); break;
    case TranslatedControl::GroupBox: GroupBoxMouseDown(control, event->button(), event->modifiers()); break;
    case TranslatedControl::CheckBox: CheckBoxMouseDown(control, event->button(), event->modifiers()); break;
    case TranslatedControl::Edit: EditMouseDown(control, event->button(), event->modifiers()); break;
    case TranslatedControl::TabSheet: TabSheetMouseDown(control, event->button(), event->modifiers()); break;
    case TranslatedControl::PageControl: PageControlMouseDown(control, event->button(), event->modifiers()); break;
  }
  // True even when the handler asked nothing (a label with no tag and no help number), so the
  // press is still stopped.
  return true;
}

bool TBasisForm::TranslationEditWanted(Qt::MouseButton button, Qt::KeyboardModifiers shift) {
  // All must hold; otherwise right-clicks behave as usual.
  return AdminAccessForTranslation() && !LanguageFile.isEmpty() && !TemporaryLanguage &&
         button == Qt::RightButton && shift.testFlag(Qt::ShiftModifier);
}

void TBasisForm::EditOneText(QObject* control, int number, bool hint) {
  if (!AskForm) return;
  QString answer = hint ? HintOf(control) : CaptionOf(control);
  bool ok = false;
  // The prompt's heading is the entry number, such as "37", and the Exit button is shown.
  AskForm->Ask(QStringLiteral("Translate"), QString::number(number), answer, ok, true);
  if (!ok) return;
  if (hint)
    SetHint(control, answer);
  else
    SetCaption(control, answer);
  // A line break would split the entry in the file; such a text stays on screen only.
  if (answer.contains(QLatin1Char('\n')) || answer.contains(QLatin1Char('\r'))) return;
  // Form "AskForm" with number 11 writes key 11 in section AskForm.
  WriteIniFile(LanguageFile, objectName(), QString::number(number), answer);
}

void TBasisForm::EditCaption(QObject* control, int number) { EditOneText(control, number, false); }

void TBasisForm::EditHint(QObject* control) {
  // A hint is offered only for a positive help-context number.
  const int number = NumberProperty(control, kHelpContextProperty);
  if (number > 0) EditOneText(control, number, true);
}

void TBasisForm::LabelMouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift) {
  if (!TranslationEditWanted(button, shift)) return;
  const int tag = NumberProperty(sender, kTagProperty);
  // A label without a positive tag skips the caption but may still offer its hint, so up to two
  // prompts follow one press.
  if (tag > 0) EditCaption(sender, tag);
  EditHint(sender);
}

void TBasisForm::ButtonMouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift) {
  if (!TranslationEditWanted(button, shift)) return;
  // Unlike a label, the caption is edited without a tag check, then the hint.
  EditCaption(sender, NumberProperty(sender, kTagProperty));
  EditHint(sender);
}

void TBasisForm::PanelMouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift) {
  ButtonMouseDown(sender, button, shift);
}

void TBasisForm::GroupBoxMouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift) {
  if (!TranslationEditWanted(button, shift)) return;
  // Caption only; no hint is offered.
  EditCaption(sender, NumberProperty(sender, kTagProperty));
}

void TBasisForm::CheckBoxMouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift) {
  GroupBoxMouseDown(sender, button, shift);
}

void TBasisForm::EditMouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift) {
  if (!TranslationEditWanted(button, shift)) return;
  // Only the hint is offered, never the entry's own text.
  EditHint(sender);
}

void TBasisForm::TabSheetMouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift) {
  GroupBoxMouseDown(sender, button, shift);
}

void TBasisForm::PageControlMouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift) {
  auto* tabs = qobject_cast<QTabWidget*>(sender);
  // Only the current page, and only when its tag is positive, goes to the tab sheet handler.
  if (!tabs || !tabs->currentWidget()) return;
  QWidget* page = tabs->currentWidget();
  if (NumberProperty(page, kTagProperty) > 0) TabSheetMouseDown(page, button, shift);
}
