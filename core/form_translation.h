#pragma once
// Translation of windows in place. A control's caption is found in the window's section
// of the language file by the control's "Tag" property, its hint by its "HelpContext"
// property (both integers; 0 or missing: left as it is). A widget whose "Frame" property
// is true is a frame: it owns the controls inside it, and they are translated in the
// section of the window that holds the frame.
#include <QList>
#include <QPointer>

class QObject;
class QString;
class QWidget;

inline constexpr char kTagProperty[] = "Tag";
inline constexpr char kHelpContextProperty[] = "HelpContext";
inline constexpr char kFrameProperty[] = "Frame";

// The kinds of control a base form binds its in-place editing handlers to.
enum class TranslatedControl { Button, Panel, GroupBox, CheckBox, TabSheet, PageControl, Edit, Label };

// What a base form adds to its translation: a window that implements this is walked as a
// base form, binding its handlers to the translated controls and finishing with its own
// AfterTranslate.
class BasisFormTranslation {
 public:
  virtual ~BasisFormTranslation() = default;
  virtual void BindTranslationHandler(QObject* control, TranslatedControl kind) = 0;
  virtual void AfterTranslate() = 0;
};

// The components a window or frame owns, in order: its descendants, without those inside
// a nested frame (the frame itself is one of them).
QList<QObject*> OwnedComponents(QObject* owner);

// A number property such as "Tag"; 0 when it is missing or no number.
int NumberProperty(const QObject* o, const char* property);

// A control's caption (button or label text, group-box title, menu-item text, tab text of
// a page, a window's title) and hint, whatever kind of control it is.
QString CaptionOf(const QObject* o);
void SetCaption(QObject* o, const QString& text);
QString HintOf(const QObject* o);
void SetHint(QObject* o, const QString& text);

// Nothing happens without a language file.
void TranslateForm(QObject* form);
void TranslateBasisForm(QObject* form, BasisFormTranslation& basis);
void TranslatePlainForm(QObject* form);
void TranslateComponents(QObject* form, QObject* owner);

// Every window created at start, in creation order.
void RegisterForm(QObject* form);
QList<QPointer<QObject>> RegisteredForms();
// The registered window of that class ("TAbout"), or nullptr.
QWidget* RegisteredFormOfClass(const QString& className);
void TranslateAllForms();
