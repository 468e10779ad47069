/*
 * Keeps every field of the system settings editor as text keyed by its control name, and moves it
 * between those texts and the VarFil ini file or the registry, row by row through the key table.
 * Load reads the mode flags, then every row that is not a COM row, then the COM rows, whose
 * sections depend on the port fields. It snapshots what each row would write. Save writes a row
 * only when its text differs from that snapshot or its key is missing from the file. It sets the
 * row's running globals and batches neighbouring keys of one file and section.
 */
#include "shell/system_setup_store.h"

#include <QStringList>

#include <algorithm>
#include <climits>

#include "core/builtin_passwords.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/settings_rows.h"
#include "platform/ini_file.h"

namespace {

const QString kVarFil = QStringLiteral("VarFil");
const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");

QString BoolText(bool on) { return on ? kTrue : kFalse; }

// COM rows take their section from a port field through ComSection instead of from the row.
bool IsComRow(const SetupKey& row) {
  return row.kind == SetupKind::ComBaud || row.kind == SetupKind::ComBit || row.kind == SetupKind::ComParity ||
         row.kind == SetupKind::ComStopBits;
}

// Only these kinds hold whole numbers, so only they may set an int global.
bool IsNumberRow(const SetupKey& row) {
  return row.kind == SetupKind::Int || row.kind == SetupKind::ComBit || row.kind == SetupKind::ComStopBits;
}

// A stored "Paritet" that the serial layer or this editor takes as parity.
bool ParityTicked(const QString& stored) {
  // "Y" counts, and so does any text beginning with E or O. For example, "N" or "" read as
  // unticked.
  return stored == QLatin1String("Y") || stored.startsWith(QLatin1Char('E')) || stored.startsWith(QLatin1Char('O'));
}

// The number a count field writes: its text as a whole number, else its minimum.
int CountValue(const SetupKey& row, const QString& text) {
  // " 7 " gives 7. "x" gives the row's minimum, or 0 for a NoLimit row.
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  if (ok) return value;
  return row.Has(SetupFlag::NoLimit) ? 0 : row.min;
}

// A stored text read whole: the file's lines may be longer than other readers take.
QString WholeText(const QString& section, const QString& key) {
  // An empty section or key gives an empty text without reading the file.
  if (section.isEmpty() || key.isEmpty()) return QString();
  return zov::IniFile::Read(IniFilePath(kVarFil, QStringLiteral(".ini")), section, key, QString(), -1);
}

}  // namespace

// An empty result means nothing is stored. Callers then choose their own built-in password.
QString SystemSetupStore::StoredFtpPassword() {
  const QString stored = ReadIni(kVarFil, QStringLiteral("ftp"), QStringLiteral("FtpPassword"), QString());
  return stored.isEmpty() ? QString() : UnscramblePassword(stored);
}

// Rows marked Never are still loaded so their field shows the value. DmisLine uses the DMis value
// currently in values_.
bool SystemSetupStore::Loads(const SetupKey& row) const {
  switch (row.when) {
    case SetupWhen::Always:
    case SetupWhen::Never: return true;
    case SetupWhen::MicroLoaded:
    case SetupWhen::MicroOnly: return micro_;
    case SetupWhen::DmisLine: return Value(QStringLiteral("DMis")).toInt() > 0;
    case SetupWhen::Routine1: return customerRoutine_ == 1;
    case SetupWhen::Routine2: return customerRoutine_ == 2;
    case SetupWhen::Routine34: return customerRoutine_ == 3 || customerRoutine_ == 4;
  }
  return false;
}

// A MicroLoaded row is saved outside a Micro system too, so its default is then written.
bool SystemSetupStore::Saves(const SetupKey& row) const {
  switch (row.when) {
    case SetupWhen::MicroLoaded: return true;
    case SetupWhen::Never: return false;
    default: return Loads(row);
  }
}

QString SystemSetupStore::Value(const QString& control) const {
  const auto it = values_.find(control);
  return it == values_.end() ? QString() : it->second;
}

void SystemSetupStore::SetValue(const QString& control, const QString& value) { values_[control] = value; }

// Cells are numbered from 1. Any n outside 1..size, such as 0, gives an empty text.
QString SystemSetupStore::TableCell(int n) const {
  return n >= 1 && n <= static_cast<int>(table_.size()) ? table_[static_cast<std::size_t>(n - 1)] : QString();
}

void SystemSetupStore::SetTableCell(int n, const QString& text) {
  if (n >= 1 && n <= static_cast<int>(table_.size())) table_[static_cast<std::size_t>(n - 1)] = text;
}

// Turns the port field of the group into a section name. A port of "3" gives "Com3", and a text
// that is no number gives "Com0". group must lie within 0..3.
QString SystemSetupStore::ComSection(int group) const {
  static const char* const ports[kComGroupCount] = {"AlarmPort", "MCUPort", "MicroPort", "DMis"};
  return QStringLiteral("Com") + QString::number(Value(QLatin1String(ports[group])).trimmed().toInt());
}

void SystemSetupStore::Load() {
  // Read first, because Loads depends on both values.
  micro_ = ReadIniInt(kVarFil, QStringLiteral("Program"), QStringLiteral("ZovMicro"), 0) > 0;
  customerRoutine_ = ReadIniInt(kVarFil, QStringLiteral("Program"), QStringLiteral("CustomerSoftware"), 0);
  // The COM groups after the port fields that name their sections.
  for (const bool com : {false, true})
    for (const SetupKey& row : SystemSetupKeys()) {
      if (IsComRow(row) != com) continue;
      const QString control = QLatin1String(row.control);
      // A row not read shows its default until its field is changed.
      if (Loads(row))
        values_[control] = LoadedValue(row, true);
      else if (!values_.count(control))
        values_[control] = LoadedValue(row, false);
    }
  KeepAsLoaded();
}

// Gives a row's field text. When read is false it returns the default without reading the file,
// though Registry then gives empty and DemoFlag gives "False". For a range of 1..32, a stored 0
// shows "1".
QString SystemSetupStore::LoadedValue(const SetupKey& row, bool read) {
  const QString section = IsComRow(row) ? ComSection(row.comGroup) : QLatin1String(row.section);
  const QString key = QLatin1String(row.key);
  const QString fallback = QLatin1String(row.defaultValue);
  auto storedText = [&] {
    const QString text = read ? WholeText(section, key) : QString();
    // An empty stored text shows the default, so a key saved empty comes back with its default.
    return text.isEmpty() ? fallback : text;
  };
  auto stored = [&](const QString& none) { return read ? ReadIni(kVarFil, section, key, none) : none; };
  switch (row.kind) {
    case SetupKind::Int:
    case SetupKind::ComBit:
    case SetupKind::ComStopBits: {
      // The field's range limits what it shows.
      const int low = row.Has(SetupFlag::NoLimit) ? INT_MIN + 1 : row.min;
      const int high = row.Has(SetupFlag::NoLimit) ? INT_MAX : row.max;
      return QString::number(std::clamp(read ? ReadIniInt(kVarFil, section, key, fallback.toInt()) : fallback.toInt(), low, high));
    }
    case SetupKind::Text:
    case SetupKind::ComBaud:
      return storedText();
    case SetupKind::Bool:
      return BoolText(read ? ReadIniBool(kVarFil, section, key, fallback.compare(kTrue, Qt::CaseInsensitive) == 0)
                           : fallback.compare(kTrue, Qt::CaseInsensitive) == 0);
    case SetupKind::Registry: {
      QString value;
      if (read) ReadDirectorySetting(true, key, value);
      return value;
    }
    case SetupKind::DemoFlag:
      return BoolText(!stored(QString()).isEmpty());
    case SetupKind::Colour:
      return QString::number(read ? ReadIniInt(kVarFil, section, key, fallback.toInt()) : fallback.toInt());
    case SetupKind::ComParity: {
      const auto g = static_cast<std::size_t>(row.comGroup);
      // Keeps the stored text and its ticked state per group, so that RowWrites can keep a text it
      // does not know.
      storedParity_[g] = storedText();
      loadedParityTicked_[g] = ParityTicked(storedParity_[g]);
      return BoolText(loadedParityTicked_[g]);
    }
    case SetupKind::LostCommTable: {
      // The table's size follows the AntVask and AntRor fields already loaded. Cells come first
      // for the extractors, then for the tunnels.
      tableWashers_ = Value(QStringLiteral("AntVask")).toInt();
      tableTunnels_ = Value(QStringLiteral("AntRor")).toInt();
      table_.clear();
      auto cell = [&](const char* prefix, int n) {
        return read ? WholeText(section, QLatin1String(prefix) + QString::number(n)) : QString();
      };
      for (int n = 1; n <= tableWashers_; ++n) table_.push_back(cell("Extractor", n));
      for (int n = 1; n <= tableTunnels_; ++n) table_.push_back(cell("Tunnel", n));
      return QString();
    }
    case SetupKind::FtpPassword: {
      const QString password = read ? StoredFtpPassword() : QString();
      return password.isEmpty() ? ReadBuiltinPassword(BuiltinPassword::FtpDefault) : password;
    }
    case SetupKind::MailPassword: {
      const QString password = stored(QString());
      return password.isEmpty() ? ReadBuiltinPassword(BuiltinPassword::MailDefault) : password;
    }
    case SetupKind::Display:
      return QString();
  }
  return QString();
}

// Lists what a row would write from its current text. value is the field text used for comparison,
// and stored is the text written. An empty file marks a registry write. This is used both for the
// snapshot and for saving.
std::vector<SystemSetupStore::RowWrite> SystemSetupStore::RowWrites(const SetupKey& row) const {
  const QString section = IsComRow(row) ? ComSection(row.comGroup) : QLatin1String(row.section);
  const QString key = QLatin1String(row.key);
  const QString file = row.Has(SetupFlag::Mirror) ? QStringLiteral("varfil") : kVarFil;
  const QString value = Value(QLatin1String(row.control));
  auto one = [&](const QString& stored) { return std::vector<RowWrite>{{file, section, key, value, stored}}; };
  switch (row.kind) {
    case SetupKind::Int:
    case SetupKind::ComBit:
    case SetupKind::ComStopBits:
      return one(row.Has(SetupFlag::Count) ? QString::number(CountValue(row, value)) : value);
    case SetupKind::Text:
    case SetupKind::Bool:
    case SetupKind::Colour:
    case SetupKind::ComBaud:
    case SetupKind::MailPassword:
      return one(value);
    case SetupKind::Registry:
      return {{QString(), QString(), key, value, value}};
    case SetupKind::DemoFlag:
      return one(value == kTrue ? QLatin1String(kDemoDateText) : QString());
    case SetupKind::ComParity: {
      // A ticked box gives even parity, which the serial layer knows; a stored text is
      // kept as it is until the box is changed.
      const auto g = static_cast<std::size_t>(row.comGroup);
      const bool ticked = value == kTrue;
      // An unchanged box keeps the stored text, for example "O". A box changed to ticked writes
      // "E", and one changed to unticked writes "N".
      return one(ticked == loadedParityTicked_[g] ? storedParity_[g] : (ticked ? QStringLiteral("E") : QStringLiteral("N")));
    }
    case SetupKind::LostCommTable: {
      std::vector<RowWrite> writes;
      for (int n = 1; n <= tableWashers_ + tableTunnels_; ++n) {
        // With two washers and one tunnel, n = 1..3 gives Extractor1, Extractor2 and Tunnel1.
        const QString name = n <= tableWashers_ ? QStringLiteral("Extractor") + QString::number(n)
                                                : QStringLiteral("Tunnel") + QString::number(n - tableWashers_);
        writes.push_back({file, section, name, TableCell(n), TableCell(n)});
      }
      return writes;
    }
    case SetupKind::FtpPassword:
      return one(ScramblePassword(SingleLineValue(value)));
    case SetupKind::Display:
      return {};
  }
  return {};
}

// Indexes match those in Save, because both walk the same table.
void SystemSetupStore::KeepAsLoaded() {
  const auto& rows = SystemSetupKeys();
  loaded_.assign(rows.size(), {});
  for (std::size_t i = 0; i < rows.size(); ++i) loaded_[i] = RowWrites(rows[i]);
}

// Compares field texts, not stored texts, and finds the key case-insensitively. A write with no
// earlier entry counts as changed.
bool SystemSetupStore::Unchanged(std::size_t index, const RowWrite& write) const {
  if (index >= loaded_.size()) return false;
  for (const RowWrite& before : loaded_[index])
    if (before.section.compare(write.section, Qt::CaseInsensitive) == 0 &&
        before.key.compare(write.key, Qt::CaseInsensitive) == 0)
      return before.value == write.value;
  return false;
}

// Runs for every saved row, even when nothing about it is written.
void SystemSetupStore::SetGlobals(const SetupKey& row) const {
  const QString value = Value(QLatin1String(row.control));
  if (row.intGlobal && IsNumberRow(row)) *row.intGlobal = row.Has(SetupFlag::Count) ? CountValue(row, value) : value.toInt();
  if (row.boolGlobal) *row.boolGlobal = value == kTrue;
}

void SystemSetupStore::Save() {
  // The keys each section holds, read once per save: a missing key is written even
  // when its field was not changed, so the file then holds what the editor showed.
  std::map<QString, QStringList> held;
  // Reads the key list of a section once per save, with the section name case-folded.
  auto holds = [&held](const RowWrite& write) {
    const QString folded = write.section.toCaseFolded();
    auto it = held.find(folded);
    if (it == held.end())
      it = held.emplace(folded, zov::IniFile::SectionKeys(IniFilePath(kVarFil, QStringLiteral(".ini")), write.section))
               .first;
    return it->second.contains(write.key, Qt::CaseInsensitive);
  };
  const auto& rows = SystemSetupKeys();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const SetupKey& row = rows[i];
    if (!Saves(row)) continue;
    SetGlobals(row);
    for (const RowWrite& write : RowWrites(row)) {
      const bool registry = write.file.isEmpty();
      // The presence check applies only to ini keys, so an unchanged registry value is never
      // written.
      if (Unchanged(i, write) && (registry || holds(write))) continue;
      if (registry) {
        // Flushes first, so that queued ini keys reach the file before this registry value.
        Flush();
        WriteDirectorySetting(true, write.key, SingleLineValue(write.stored));
      } else {
        Queue(write);
      }
    }
  }
  Flush();
  // The new snapshot makes the next save compare against what was just written.
  KeepAsLoaded();
}

// Collects consecutive keys of one file and section for a single write. A change of file or
// section, or a key already pending, flushes the batch first, so the repeated key is written in a
// second batch.
void SystemSetupStore::Queue(const RowWrite& write) {
  bool again = false;  // a key written twice is written twice
  for (const auto& entry : pending_) again = again || entry.first.compare(write.key, Qt::CaseInsensitive) == 0;
  if (!pending_.empty() &&
      (again || write.file != pendingFile_ || write.section.compare(pendingSection_, Qt::CaseInsensitive) != 0))
    Flush();
  pendingFile_ = write.file;
  pendingSection_ = write.section;
  pending_.emplace_back(write.key, SingleLineValue(write.stored));
}

void SystemSetupStore::Flush() {
  // Does nothing when empty, so it may be called freely between writes.
  if (pending_.empty()) return;
  WriteIniKeys(pendingFile_, pendingSection_, pending_);
  pending_.clear();
}
