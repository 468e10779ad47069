/*
 * Replaces the captions and tooltips of a window's controls with texts from the active language
 * file. Each text is looked up by the number in the control's tag or help-context property.
 * TranslateForm chooses the path: windows that are also a BasisFormTranslation go through a rule
 * table that binds a handler per control and ends with AfterTranslate, and other windows get
 * TranslatePlainForm. Both walk the tree via OwnedComponents, which does not descend into frames,
 * so each frame is translated as its own subtree. RegisterForm adds windows to a mutex-guarded
 * list that TranslateAllForms and RegisteredFormOfClass read.
 */
#include "core/form_translation.h"

#include "core/translation.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

namespace {

// A missing or non-integer tag gives 0, which every caller treats as untagged.
int TagOf(const QObject* o) { return NumberProperty(o, kTagProperty); }

bool IsFrame(const QObject* o) { return o->property(kFrameProperty).toBool(); }
bool IsButton(const QObject* o) { return qobject_cast<const QPushButton*>(o) || qobject_cast<const QToolButton*>(o); }
// This is an exact class match, so QFrame subclasses such as QLabel are not panels.
bool IsPanel(const QObject* o) { return o->metaObject() == &QFrame::staticMetaObject; }
bool IsEdit(const QObject* o) { return qobject_cast<const QLineEdit*>(o) != nullptr; }
bool IsSpinEdit(const QObject* o) { return qobject_cast<const QAbstractSpinBox*>(o) != nullptr; }
bool IsComboBox(const QObject* o) { return qobject_cast<const QComboBox*>(o) != nullptr; }

// A page of a tab widget: its tab text is its caption.
QTabWidget* TabOwner(const QObject* o) {
  const auto* w = qobject_cast<const QWidget*>(o);
  // A QTabWidget keeps its pages in an inner QStackedWidget, so a page's grandparent is the tab
  // widget.
  if (!w || !qobject_cast<QStackedWidget*>(w->parent())) return nullptr;
  return qobject_cast<QTabWidget*>(w->parent()->parent());
}

bool HasCaption(const QObject* o) {
  if (qobject_cast<const QAbstractButton*>(o) || qobject_cast<const QLabel*>(o) ||
      qobject_cast<const QGroupBox*>(o) || qobject_cast<const QAction*>(o) || TabOwner(o))
    return true;
  const auto* w = qobject_cast<const QWidget*>(o);
  // A top-level widget's caption is its window title.
  return w && w->isWindow();
}

// A number of 0 or less leaves the text as it is.
void Caption(QObject* form, QObject* o) {
  const int n = TagOf(o);
  if (n > 0 && HasCaption(o)) SetCaption(o, TranslateFormText(form, n, CaptionOf(o)));
}

void Hint(QObject* form, QObject* o) {
  const int n = NumberProperty(o, kHelpContextProperty);
  if (n > 0) SetHint(o, TranslateFormText(form, n, HintOf(o)));
}

void CollectOwned(QObject* parent, QList<QObject*>& out) {
  for (QObject* child : parent->children()) {
    out.append(child);
    // A frame itself is listed but its children are not, and the translators recurse into frames
    // on their own. Descending here as well would translate a frame's controls twice.
    if (!IsFrame(child)) CollectOwned(child, out);
  }
}

QMutex gFormsLock;
QList<QPointer<QObject>> gForms;

}  // namespace

int NumberProperty(const QObject* o, const char* property) {
  bool ok = false;
  const int n = o->property(property).toInt(&ok);
  return ok ? n : 0;
}

QString CaptionOf(const QObject* o) {
  if (const auto* b = qobject_cast<const QAbstractButton*>(o)) return b->text();
  if (const auto* l = qobject_cast<const QLabel*>(o)) return l->text();
  if (const auto* g = qobject_cast<const QGroupBox*>(o)) return g->title();
  if (const auto* a = qobject_cast<const QAction*>(o)) return a->text();
  // indexOf takes a non-const pointer, hence the const_cast.
  if (QTabWidget* tabs = TabOwner(o)) return tabs->tabText(tabs->indexOf(const_cast<QWidget*>(qobject_cast<const QWidget*>(o))));
  if (const auto* w = qobject_cast<const QWidget*>(o)) return w->windowTitle();
  return QString();
}

void SetCaption(QObject* o, const QString& text) {
  if (auto* b = qobject_cast<QAbstractButton*>(o)) return b->setText(text);
  if (auto* l = qobject_cast<QLabel*>(o)) return l->setText(text);
  if (auto* g = qobject_cast<QGroupBox*>(o)) return g->setTitle(text);
  if (auto* a = qobject_cast<QAction*>(o)) return a->setText(text);
  if (QTabWidget* tabs = TabOwner(o)) return tabs->setTabText(tabs->indexOf(qobject_cast<QWidget*>(o)), text);
  if (auto* w = qobject_cast<QWidget*>(o)) w->setWindowTitle(text);
}

QString HintOf(const QObject* o) {
  if (const auto* a = qobject_cast<const QAction*>(o)) return a->toolTip();
  if (const auto* w = qobject_cast<const QWidget*>(o)) return w->toolTip();
  return QString();
}

void SetHint(QObject* o, const QString& text) {
  if (auto* a = qobject_cast<QAction*>(o)) return a->setToolTip(text);
  if (auto* w = qobject_cast<QWidget*>(o)) w->setToolTip(text);
}


QList<QObject*> OwnedComponents(QObject* owner) {
  QList<QObject*> out;
  if (owner) CollectOwned(owner, out);
  return out;
}

void TranslateComponents(QObject* form, QObject* owner) {
  const QList<QObject*> components = OwnedComponents(owner);
  // The index is the position in the flattened list, not among siblings. For example, a tagged
  // menu item third in the list with text "Open" becomes "2 " followed by its translated text.
  for (int index = 0; index < components.size(); ++index) {
    QObject* c = components[index];
    const bool tagged = TagOf(c) > 0;
    // A frame gets only its hint here; its caption is left alone, and its controls are handled by
    // the recursive call.
    if (IsFrame(c)) {
      Hint(form, c);
      TranslateComponents(form, c);
    } else if (auto* item = qobject_cast<QAction*>(c)) {
      // Menu items of plain windows and frames show their component index in front.
      if (tagged)
        item->setText(QString::number(index) + QLatin1Char(' ') + TranslateFormText(form, TagOf(c), item->text()));
    } else if (IsButton(c)) {
      // Buttons need a tag even for their hint, while edits and labels below take a hint from the
      // help-context number alone.
      if (tagged) {
        Caption(form, c);
        Hint(form, c);
      }
    } else if (qobject_cast<QGroupBox*>(c)) {
      if (tagged) Caption(form, c);
    } else if (IsEdit(c) || IsSpinEdit(c) || IsComboBox(c)) {
      Hint(form, c);
    } else if (qobject_cast<QCheckBox*>(c) || qobject_cast<QLabel*>(c) || IsPanel(c)) {
      Caption(form, c);
      Hint(form, c);
    }
  }
}

void TranslatePlainForm(QObject* form) {
  Caption(form, form);
  TranslateComponents(form, form);
}

namespace {

bool IsGroupBox(const QObject* o) { return qobject_cast<const QGroupBox*>(o) != nullptr; }
bool IsMenuItem(const QObject* o) { return qobject_cast<const QAction*>(o) != nullptr; }
bool IsCheckBox(const QObject* o) { return qobject_cast<const QCheckBox*>(o) != nullptr; }
bool IsTabSheet(const QObject* o) { return TabOwner(o) != nullptr; }
bool IsPageControl(const QObject* o) { return qobject_cast<const QTabWidget*>(o) != nullptr; }
bool IsSpinOrCombo(const QObject* o) { return IsSpinEdit(o) || IsComboBox(o); }
bool IsLabel(const QObject* o) { return qobject_cast<const QLabel*>(o) != nullptr; }

// What a base form does with each kind of control, in the order the kinds are tried.
struct BasisRule {
  bool (*matches)(const QObject*);
  bool needsTag;
  bool caption;
  bool hint;
  bool bind;
  TranslatedControl kind;
};

// The kinds are tried in order and the first match wins. For example, a QCheckBox skips IsButton,
// which accepts only push and tool buttons, and reaches its own rule.
constexpr BasisRule kBasisRules[] = {
    {IsButton, true, true, true, true, TranslatedControl::Button},
    {IsPanel, true, true, true, true, TranslatedControl::Panel},
    {IsGroupBox, true, true, false, true, TranslatedControl::GroupBox},
    {IsMenuItem, true, true, false, false, TranslatedControl::Button},
    {IsCheckBox, true, true, true, true, TranslatedControl::CheckBox},
    {IsTabSheet, true, true, false, true, TranslatedControl::TabSheet},
    {IsPageControl, false, false, false, true, TranslatedControl::PageControl},
    {IsEdit, false, false, true, true, TranslatedControl::Edit},
    {IsSpinOrCombo, false, false, true, false, TranslatedControl::Edit},
    {IsLabel, false, true, true, true, TranslatedControl::Label},
};

}  // namespace

void TranslateBasisForm(QObject* form, BasisFormTranslation& basis) {
  Caption(form, form);
  for (QObject* c : OwnedComponents(form)) {
    // Controls inside a frame get the plain treatment, so no handler is bound for them.
    if (IsFrame(c)) {
      TranslateComponents(form, c);
      continue;
    }
    for (const BasisRule& rule : kBasisRules) {
      if (!rule.matches(c)) continue;
      // An untagged control whose rule needs a tag is left unchanged, and the break still stops
      // any later rule from taking it.
      if (!rule.needsTag || TagOf(c) > 0) {
        if (rule.caption) Caption(form, c);
        if (rule.hint) Hint(form, c);
        if (rule.bind) basis.BindTranslationHandler(c, rule.kind);
      }
      break;
    }
  }
  // Runs once, after every control has been handled.
  basis.AfterTranslate();
}

void TranslateForm(QObject* form) {
  // Without a language file, nothing is changed and the windows keep their built-in texts.
  if (!form || LanguageFile.isEmpty()) return;
  if (auto* basis = dynamic_cast<BasisFormTranslation*>(form))
    TranslateBasisForm(form, *basis);
  else
    TranslatePlainForm(form);
}

void RegisterForm(QObject* form) {
  // The list can be read and appended from different threads, so each access takes the lock.
  QMutexLocker guard(&gFormsLock);
  gForms.append(form);
}

QList<QPointer<QObject>> RegisteredForms() {
  QMutexLocker guard(&gFormsLock);
  // Returns a copy so callers can iterate without holding the lock, and destroyed windows appear
  // as null pointers.
  return gForms;
}

QWidget* RegisteredFormOfClass(const QString& className) {
  const QByteArray name = className.toLatin1();
  for (const QPointer<QObject>& form : RegisteredForms()) {
    auto* widget = qobject_cast<QWidget*>(form.data());
    // The class name must match exactly, so a subclass does not match its base's name; the first
    // registered match is returned.
    if (widget && name == widget->metaObject()->className()) return widget;
  }
  return nullptr;
}

void TranslateAllForms() {
  if (LanguageFile.isEmpty()) return;
  for (const QPointer<QObject>& form : RegisteredForms())
    if (form) TranslateForm(form);
}
