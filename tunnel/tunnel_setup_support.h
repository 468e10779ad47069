#pragma once
// What the tunnel settings windows share: the default each key shows when it is not
// stored (always the one its reader uses, so opening a window and pressing Save never
// changes how a tunnel runs), the keyed controls that load and save one key each, and
// the checked write that names a key it could not store.
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QString>

#include <utility>
#include <vector>

#include <functional>

#include "core/text_conversions.h"
#include "tunnel/list_field.h"

class IniSectionValues;
class TunnelKeyCheck;
class TunnelKeyCombo;
class TunnelKeySpin;

// The default the program's readers use for a [Tunnel<n>] key (the dosing groups' one
// where the tunnel thread's differs); an empty text for a key no reader has.
QString TunnelReaderDefault(const QString& key);
int TunnelReaderDefaultInt(const QString& key);
bool TunnelReaderDefaultBool(const QString& key);

// One value per key, written in the order added. Commit writes them one by one; the first
// key that cannot be stored stops it with one box naming that key, and gives false.
class TunnelKeyWriter {
 public:
  explicit TunnelKeyWriter(QString section) : section_(std::move(section)) {}
  void Add(const QString& key, const QString& value) { entries_.emplace_back(key, value); }
  void Add(const QString& key, bool value) { Add(key, BoolToText(value)); }
  // A keyed control's own key and value.
  void Add(const TunnelKeySpin* spin);
  void Add(const TunnelKeyCheck* box);
  void Add(const TunnelKeyCombo* list);
  bool Commit() const;
  const std::vector<std::pair<QString, QString>>& Entries() const { return entries_; }

 private:
  QString section_;
  std::vector<std::pair<QString, QString>> entries_;
};
// A key a window stores the moment its control changes; false (after the box) when it
// could not be stored.
bool WriteTunnelKeyNow(const QString& section, const QString& key, const QString& value);

// A spin edit for one key. A stored value outside the limits is shown, and saved, as the
// nearest limit; one "loaded as text" shows and saves the stored text unchanged until
// the user changes the value.
class TunnelKeySpin : public QSpinBox {
  Q_OBJECT

 public:
  TunnelKeySpin(QWidget* parent, const char* name, const char* key, int minimum, int maximum, bool asText = false);
  QString Key() const { return key_; }
  void Load(const IniSectionValues& values, const QString& defaultValue);
  void LoadText(const QString& stored);
  void LoadValue(int value);
  QString SaveText() const;
  bool Edited() const { return edited_; }

 protected:
  // An untouched text-loaded value keeps showing the stored text.
  QString textFromValue(int value) const override;

 private:
  QString key_;
  bool asText_;
  int loadedValue_ = 0;
  bool loading_ = false;
  bool edited_ = false;
  QString stored_;
};

// A check box for one key.
class TunnelKeyCheck : public QCheckBox {
  Q_OBJECT

 public:
  TunnelKeyCheck(QWidget* parent, const char* name, const char* key, const QString& caption);
  QString Key() const { return key_; }
  void Load(const IniSectionValues& values, bool defaultValue);
  void LoadValue(bool value);

 private:
  QString key_;
};

// A list for one key, stored either as the chosen item's index or as its whole text (the
// number, ":" and the name); both read back as the number before ":". A stored value
// that names no item shows no item and is saved back as stored until the list changes.
class TunnelKeyCombo : public QComboBox {
  Q_OBJECT

 public:
  enum class Stored { ItemIndex, ItemText };
  TunnelKeyCombo(QWidget* parent, const char* name, const char* key, Stored stored);
  QString Key() const { return key_; }
  void Load(const IniSectionValues& values, const QString& defaultValue);
  void LoadText(const QString& text);
  // Replaces the items without a change of choice being reported.
  void SetItems(const QStringList& items);
  // The number the shown choice stands for (the stored number when no item is chosen).
  int Number() const;
  QString SaveText() const;

 private:
  QString key_;
  Stored stored_;
  QString storedText_;
};

// The number before the first ':' of a stored list choice; `fallback` when there is none.
int ChoiceNumber(const QString& text, int fallback);

class QLabel;
class QLayout;
class QVBoxLayout;
// One line of a settings page: a caption and its control, shown and hidden together.
QWidget* TunnelSetupRow(QLayout* layout, const QString& caption, QWidget* control, QLabel** label = nullptr);
// Shows or hides a control with its line (a control without a line alone).
void ShowTunnelSetupRow(QWidget* control, bool on);

class QTabWidget;
// A new page of the window's tabs, named for the translation and the tests.
QWidget* AddTunnelSetupTab(QTabWidget* tabs, const char* name, const QString& title);
// A settings page's column of lines.
QVBoxLayout* TunnelSetupPage(QWidget* page);
// Every keyed control of the window enabled or not; `on` tells for each.
void EnableTunnelKeyControls(QWidget* window, const std::function<bool(QWidget*)>& on);
// Calls `edited` (with `restarts` of the control) whenever the user changes a keyed
// control of the window.
void ConnectTunnelKeyEdits(QWidget* window, const std::function<bool(QWidget*)>& restarts,
                           const std::function<void(bool restart)>& edited);
