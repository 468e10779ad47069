/*
 * Supplies the defaults, keyed controls and layout helpers that the tunnel settings windows are
 * built from. TunnelReaderDefault looks a key up in the tunnel key table, then in a local list, so
 * each control can show the default its reader uses. The spin, check and list controls each load
 * one key from an IniSectionValues, remember what was stored, and give back the text to save.
 * TunnelKeyWriter collects these key and value pairs, and Commit writes them to varfil in order.
 * The enable and connect helpers reach every keyed control through findChildren.
 */
#include "tunnel/tunnel_setup_support.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "core/directories.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"
#include "core/translation.h"
#include "tunnel/tunnel_keys.h"

namespace {

// Keys of [Tunnel<n>] whose readers are not the tunnel threads: the settings load, the
// dosing error handling's chemical alarm, the operator terminals and the tunnel view.
struct OtherReaderKey {
  const char* key;
  const char* value;
};
// The values are written as stored texts, so the Int and Bool helpers parse them the same way they
// would parse a value read from the file.
constexpr OtherReaderKey kOtherReaderKeys[] = {
    {"NumberOfModules", "4"},   {"pHMaxValue", "85"},       {"pHLogging", "false"},   {"pHMaxRep", "3"},
    {"pHExtra", "0"},           {"pHWaitTimer", "10"},      {"pHAlarm", "false"},     {"RemoveKiloWhenPro_0", "false"},
    {"ProtDesimalPoint", "false"}, {"Prot31DesimalPoint", "false"}, {"HygieneProdukt", "0"},
    {"KjemiAlarmMCU", "0"},     {"KjemiAlarmRele", "0"},    {"KjemiAlarmTid", "10"},  {"CustomerTerm", "true"},
    {"ProgTerm", "true"},       {"KiloTerm", "true"},       {"MinCust", "1"},         {"MaxCust", "999"},
    {"DosingRecipes", "100"},   {"TunnelWashProgram", "100"}, {"LoggScala", "100"},   {"LoggSteps", "5"},
    {"GreyTemp", "false"},
};

}  // namespace

QString TunnelReaderDefault(const QString& key) {
  // The tunnel key table takes precedence; only a key it lacks falls through to the local list,
  // which is compared without regard to case.
  if (const TunnelKey* entry = FindTunnelKey(key)) return QLatin1String(entry->groupDefault);
  for (const OtherReaderKey& entry : kOtherReaderKeys)
    if (key.compare(QLatin1String(entry.key), Qt::CaseInsensitive) == 0) return QLatin1String(entry.value);
  // An unknown key gives an empty text, which the Int helper turns into 0 and the Bool helper into
  // false.
  return QString();
}

int TunnelReaderDefaultInt(const QString& key) {
  int value = 0;
  // A text that is not a number, such as the empty default of an unknown key, gives 0.
  return TextToInt(TunnelReaderDefault(key), &value) ? value : 0;
}

bool TunnelReaderDefaultBool(const QString& key) {
  const QString text = TunnelReaderDefault(key).toUpper();
  // Only TRUE, ON or 1 count as true, in any letter case; the default "false" and every other text
  // give false.
  return text == QLatin1String("TRUE") || text == QLatin1String("ON") || text == QLatin1String("1");
}

namespace {

void ReportUnstoredKey(const QString& key) {
  ShowErrorBox(TranslateText(QStringLiteral("Warning")) + QStringLiteral(" !!!"),
               TranslateText(QStringLiteral("Could not write")) + QLatin1Char(' ') +
                   IniFilePath(DataDir + QStringLiteral("varfil"), QStringLiteral(".ini")) + QStringLiteral("\r") +
                   TranslateText(QStringLiteral("Key not written")) + QStringLiteral(": ") + key);
}

}  // namespace

bool TunnelKeyWriter::Commit() const {
  const QString file = DataDir + QStringLiteral("varfil");
  for (const auto& [key, value] : entries_) {
    // "[Program]KEY" names a key of another section.
    QString section = section_, name = key;
    if (key.startsWith(QLatin1Char('['))) {
      const int end = key.indexOf(QLatin1Char(']'));
      // For "[Program]Speed", end is 8, so the section is the seven characters "Program" and the
      // name is "Speed".
      section = key.mid(1, end - 1);
      name = key.mid(end + 1);
    }
    // Entries written before the failing one stay written, and the entries after it are not tried.
    if (!WriteIniChecked(file, section, name, value)) {
      ReportUnstoredKey(name);
      return false;
    }
  }
  return true;
}

void TunnelKeyWriter::Add(const TunnelKeySpin* spin) { Add(spin->Key(), spin->SaveText()); }
// The check box goes through the bool overload, so its state is stored as BoolToText's text.
void TunnelKeyWriter::Add(const TunnelKeyCheck* box) { Add(box->Key(), box->isChecked()); }
void TunnelKeyWriter::Add(const TunnelKeyCombo* list) { Add(list->Key(), list->SaveText()); }

bool WriteTunnelKeyNow(const QString& section, const QString& key, const QString& value) {
  if (WriteIniChecked(DataDir + QStringLiteral("varfil"), section, key, value)) return true;
  ReportUnstoredKey(key);
  return false;
}

// For example, "3: Press" gives 3 and "12" gives 12, while "x: y" or an empty text gives the
// fallback.
int ChoiceNumber(const QString& text, int fallback) {
  QString head = text;
  const int colon = head.indexOf(QLatin1Char(':'));
  if (colon >= 0) head.truncate(colon);
  int value = fallback;
  return TextToInt(head.trimmed(), &value) ? value : fallback;
}

// --------------------------------------------------------------------------- spin

TunnelKeySpin::TunnelKeySpin(QWidget* parent, const char* name, const char* key, int minimum, int maximum,
                             bool asText)
    : QSpinBox(parent), key_(QLatin1String(key)), asText_(asText) {
  setObjectName(QLatin1String(name));
  setRange(minimum, maximum);
  // Changes made while loading_ is set come from LoadText or LoadValue rather than the user, so
  // they leave edited_ false.
  connect(this, &QSpinBox::valueChanged, this, [this] {
    if (!loading_) edited_ = true;
  });
}

void TunnelKeySpin::Load(const IniSectionValues& values, const QString& defaultValue) {
  LoadText(values.Text(key_, defaultValue));
}

void TunnelKeySpin::LoadText(const QString& stored) {
  stored_ = stored;
  loading_ = true;
  edited_ = false;
  // A stored "250" in a 0..100 spin becomes 100; a text with no number becomes 0 and is then
  // clamped to the nearest limit.
  loadedValue_ = std::clamp(ChoiceNumber(stored_, 0), minimum(), maximum());
  setValue(loadedValue_);
  // The stored text stays in view as it is until the value is changed.
  if (asText_) lineEdit()->setText(stored_);
  loading_ = false;
}

QString TunnelKeySpin::textFromValue(int value) const {
  // The stored text is shown only for the untouched loaded value when that text is non-empty; any
  // other value shows the spin's own number.
  if (asText_ && !edited_ && value == loadedValue_ && !stored_.isEmpty()) return stored_;
  return QSpinBox::textFromValue(value);
}

// Takes a number instead of a stored text, and clears edited_ so the value counts as unchanged.
void TunnelKeySpin::LoadValue(int value) {
  loading_ = true;
  edited_ = false;
  stored_ = QString::number(value);
  loadedValue_ = std::clamp(value, minimum(), maximum());
  setValue(loadedValue_);
  loading_ = false;
}

QString TunnelKeySpin::SaveText() const {
  // An untouched text-loaded spin returns its stored text through FieldText; otherwise the current
  // number is returned, for example "42".
  if (asText_ && !edited_) return FieldText(stored_);
  return QString::number(value());
}

// --------------------------------------------------------------------------- check box

TunnelKeyCheck::TunnelKeyCheck(QWidget* parent, const char* name, const char* key, const QString& caption)
    : QCheckBox(caption, parent), key_(QLatin1String(key)) {
  setObjectName(QLatin1String(name));
}

void TunnelKeyCheck::Load(const IniSectionValues& values, bool defaultValue) {
  LoadValue(values.Bool(key_, defaultValue));
}

void TunnelKeyCheck::LoadValue(bool value) {
  // Signals are blocked so that loading does not reach the toggled handlers ConnectTunnelKeyEdits
  // adds; the previous blocking state is restored rather than forced off.
  const bool blocked = blockSignals(true);
  setChecked(value);
  blockSignals(blocked);
}

// --------------------------------------------------------------------------- list

TunnelKeyCombo::TunnelKeyCombo(QWidget* parent, const char* name, const char* key, Stored stored)
    : QComboBox(parent), key_(QLatin1String(key)), stored_(stored) {
  setObjectName(QLatin1String(name));
  setSizeAdjustPolicy(QComboBox::AdjustToContents);
}

void TunnelKeyCombo::Load(const IniSectionValues& values, const QString& defaultValue) {
  LoadText(values.Text(key_, defaultValue));
}

void TunnelKeyCombo::LoadText(const QString& text) {
  storedText_ = text;
  const int number = ChoiceNumber(text, -1);
  const bool blocked = blockSignals(true);
  // With five items, "2: Name" selects index 2, while "7" or a text with no number selects nothing
  // and storedText_ is kept for saving.
  setCurrentIndex(number >= 0 && number < count() ? number : -1);
  blockSignals(blocked);
}

void TunnelKeyCombo::SetItems(const QStringList& items) {
  const bool blocked = blockSignals(true);
  clear();
  addItems(items);
  blockSignals(blocked);
}

int TunnelKeyCombo::Number() const {
  // With no item chosen, the stored text's number stands in, or 0 when it has none.
  return currentIndex() >= 0 ? currentIndex() : ChoiceNumber(storedText_, 0);
}

QString TunnelKeyCombo::SaveText() const {
  if (currentIndex() < 0) return FieldText(storedText_);
  // ItemText saves the whole item text, while ItemIndex saves only the index as a number.
  return stored_ == Stored::ItemText ? FieldText(currentText()) : QString::number(currentIndex());
}

// --------------------------------------------------------------------------- lines

QWidget* TunnelSetupRow(QLayout* layout, const QString& caption, QWidget* control, QLabel** label) {
  // The row becomes the control's parent, which lets ShowTunnelSetupRow find it through the
  // control and its TunnelSetupRow property.
  auto* row = new QWidget(layout->parentWidget());
  row->setObjectName(control->objectName() + QStringLiteral("Row"));
  row->setProperty("TunnelSetupRow", true);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  auto* text = new QLabel(caption, row);
  text->setObjectName(control->objectName() + QStringLiteral("Label"));
  text->setMinimumWidth(200);
  line->addWidget(text);
  control->setParent(row);
  line->addWidget(control);
  line->addStretch(1);
  layout->addWidget(row);
  if (label) *label = text;
  return row;
}

void ShowTunnelSetupRow(QWidget* control, bool on) {
  QWidget* parent = control->parentWidget();
  // The property separates a row made by TunnelSetupRow from any other parent, which must not be
  // hidden along with the control.
  if (parent && parent->property("TunnelSetupRow").toBool())
    parent->setVisible(on);
  else
    control->setVisible(on);
}

QVBoxLayout* TunnelSetupPage(QWidget* page) {
  auto* layout = new QVBoxLayout(page);
  layout->setSpacing(2);
  return layout;
}

// Only the three keyed control types are touched; every other child keeps its enabled state.
void EnableTunnelKeyControls(QWidget* window, const std::function<bool(QWidget*)>& on) {
  for (QWidget* w : window->findChildren<TunnelKeySpin*>()) w->setEnabled(on(w));
  for (QWidget* w : window->findChildren<TunnelKeyCheck*>()) w->setEnabled(on(w));
  for (QWidget* w : window->findChildren<TunnelKeyCombo*>()) w->setEnabled(on(w));
}

void ConnectTunnelKeyEdits(QWidget* window, const std::function<bool(QWidget*)>& restarts,
                           const std::function<void(bool restart)>& edited) {
  for (auto* spin : window->findChildren<TunnelKeySpin*>()) {
    const bool restart = restarts(spin);
    // restart is decided once, when the connection is made, and each call adds new connections, so
    // calling this twice reports each edit twice; the connections end when the window is
    // destroyed.
    QObject::connect(spin, &QSpinBox::valueChanged, window, [edited, restart] { edited(restart); });
  }
  for (auto* box : window->findChildren<TunnelKeyCheck*>()) {
    const bool restart = restarts(box);
    QObject::connect(box, &QCheckBox::toggled, window, [edited, restart] { edited(restart); });
  }
  for (auto* combo : window->findChildren<TunnelKeyCombo*>()) {
    const bool restart = restarts(combo);
    QObject::connect(combo, &QComboBox::currentIndexChanged, window, [edited, restart] { edited(restart); });
  }
}

QWidget* AddTunnelSetupTab(QTabWidget* tabs, const char* name, const QString& title) {
  // The page is created without a parent; addTab gives it to the tab widget.
  auto* page = new QWidget;
  page->setObjectName(QLatin1String(name));
  tabs->addTab(page, title);
  return page;
}
