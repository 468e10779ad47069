/*
 * Writes and reads the three transfer files of the Micro screen: the set-up as INI sections
 * (controls, Grid4, Grid3 and the page lists), the pump charts as tagged ';' lines with a side INI
 * of speed voltages, and the recipe grid with per-washer program lines. BitBtn41Click maps a
 * button's help context to a file dialog and one of six operations; odd contexts export. Each
 * import parses and checks its file into locals, copies the image, then writes controls, grids and
 * image values and runs the screen's Saves, handing the copy to PutBack when a Save refuses. After
 * its checks pass, an import disables its button and adds seconds to the lock, whose timer
 * re-enables buttons 0, 2 and 4 when it runs out.
 */
#include "micro/setup_export.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "core/directories.h"
#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "core/system_services.h"
#include "core/text_logs.h"
#include "micro/chart_tools.h"
#include "micro/flash_image.h"
#include "micro/micro_form.h"
#include "micro/micro_service.h"
#include "micro/micro_shared.h"
#include "micro/project_files.h"
#include "micro/recipe_tables.h"
#include "micro/system_setup_tab.h"
#include "platform/clock.h"
#include "platform/ini_file.h"

namespace {

using ExportEntries = std::vector<std::pair<QString, QString>>;

const QString kProgramSection = QStringLiteral("Program");
// ImportSetup caps the machine count it derives from the card bits at this value.
constexpr int kTransferMaxMachines = 12;
// Every washer has exactly this many program lines; ImportRecipes refuses a program part whose
// line count is not a multiple of it.
constexpr int kProgramsPerWasher = 99;

// The per-machine byte lists after the product lists, in the file's order.
const char* const kMachineLists[] = {"SignalType", "StopType1",      "BleachDelay",    "StarchDelay",
                                     "KiloType",   "DesDelay",       "SignalCnt",      "Temp",
                                     "MaxPrg",     "SignalType2",    "WaterDos",       "TerminalSetup1",
                                     "TerminalSetup2", "Counter34Setup", "Counter12Setup"};

// The recipe-column lists of page 43, each under its field's name and counted from index
// 0: name, value count.
struct ColumnList {
  const char* name;
  int count;
};
// An import refuses a list with fewer fields than its count; fields past the count are ignored.
const ColumnList kColumnLists[] = {
    {"DosingColWidth", 26}, {"DosingColGroup", 24}, {"DosingColProdNo", 24}, {"DosingColColor", 23}, {"DosingMaxGram", 24}};

// The flags that hide an error or event text from users without admin rights: the file's
// key and the VarFil section that holds the flags "HideForNONAdmin1".."HideForNONAdmin100".
struct HiddenFlagList {
  const char* key;
  const char* section;
};
// Exported as the ';'-ended numbers of the flags that are set, e.g. flags 3 and 17 set give
// "3;17;".
const HiddenFlagList kHiddenFlagLists[] = {{"ErrorsHideForNONAdmin", "errors"}, {"EventsHideForNONAdmin", "events"}};
constexpr int kHiddenFlagCount = 100;

// Controls that belong to this session at this PC, not to the set-up: the card writing
// switch is the technician's choice of the moment.
const std::set<QString> kNotTransferred = {QStringLiteral("Update")};

// A control travels only when it is named, is not one of Qt's internal "qt_" children and is not
// listed in kNotTransferred.
bool TransferredControl(const QWidget* w) {
  if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")) ||
      kNotTransferred.contains(w->objectName()))
    return false;
  // A line edit whose parent is a combo box is that combo's editor; the combo's own entry already
  // carries its text, so the editor is left out.
  return qobject_cast<const QCheckBox*>(w) || qobject_cast<const QComboBox*>(w) ||
         (qobject_cast<const QLineEdit*>(w) && !qobject_cast<const QComboBox*>(w->parentWidget()));
}

// The commissioning tab names this PC and its check, not the plant's set-up.
bool OnCommissioningTab(const QWidget* w) {
  // Walks every ancestor, so a control nested at any depth under TestSystemTab is excluded.
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (p->objectName() == QLatin1String("TestSystemTab")) return true;
  return false;
}

// The screen's own controls (not those of its dialogs) in the order they were made, each
// name once.
std::vector<QWidget*> TransferredControls(TMicroForm& form) {
  std::vector<QWidget*> out;
  std::set<QString> seen;
  // findChildren returns all descendants; the window() test drops controls of separate top-level
  // dialogs parented to the form, and `seen` keeps only the first control of a name, so a
  // duplicate name yields one key.
  for (QWidget* w : form.findChildren<QWidget*>())
    if (w->window() == &form && TransferredControl(w) && !OnCommissioningTab(w) && seen.insert(w->objectName()).second)
      out.push_back(w);
  return out;
}

// Check boxes give "True"/"False" and combo boxes their shown text; anything else is taken as a
// line edit, which only holds for widgets that passed TransferredControl.
QString ControlValue(const QWidget* w) {
  if (const auto* box = qobject_cast<const QCheckBox*>(w)) return box->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
  if (const auto* combo = qobject_cast<const QComboBox*>(w)) return combo->currentText();
  return static_cast<const QLineEdit*>(w)->text();
}

void SetControlValue(QWidget* w, const QString& value) {
  // Blocks w's signals until the function returns, so the screen's change handlers do not run as
  // each imported value goes in.
  const QSignalBlocker quiet(w);
  if (auto* box = qobject_cast<QCheckBox*>(w)) {
    // Case-insensitive: "true" or "TRUE" checks the box; any other text unchecks it.
    box->setChecked(value.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0);
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    // An editable combo takes any text; a fixed combo changes only when the text matches an item,
    // otherwise it keeps its current selection.
    if (combo->isEditable()) combo->setEditText(value);
    else if (const int i = combo->findText(value); i >= 0) combo->setCurrentIndex(i);
  } else {
    static_cast<QLineEdit*>(w)->setText(value);
  }
}

// Reads MicroValue(field, i) for i = first..first+count-1, each closed by ';'; e.g. first 1 and
// count 3 with values 5, 0, 7 give "5;0;7;".
QString ListText(const char* field, int first, int count) {
  QString out;
  for (int i = first; i < first + count; ++i) out += QString::number(MicroValue(field, i)) + QLatin1Char(';');
  return out;
}

// A list field as the import reads it: up to its first ':', only digits and '-' counted,
// empty = 0.
long long ListFieldValue(const QString& field) {
  // E.g. "12:abc" gives 12 and " 4 5" gives 45; "x" yields no digits and gives 0, and "-" or "1-2"
  // fail toLongLong and give 0.
  QString digits;
  for (const QChar c : field.section(QLatin1Char(':'), 0, 0))
    if (c.isDigit() || c == QLatin1Char('-')) digits += c;
  bool ok = false;
  const long long value = digits.toLongLong(&ok);
  return ok ? value : 0;
}

// The ';'-ended fields of a list or a grid row; nothing when the text is cut short (not
// ended by ';' or fewer than `count` fields).
std::optional<QStringList> ExportFields(const QString& text, int count) {
  // E.g. "1;2;3;" with count 3 gives [1,2,3], while "1;2;3" is refused; an empty text is refused,
  // and ";" gives one empty field.
  if (!text.endsWith(QLatin1Char(';'))) return std::nullopt;
  QStringList fields = text.split(QLatin1Char(';'));
  // split leaves an empty string after the closing ';'; dropping it leaves just the fields.
  fields.removeLast();
  if (fields.size() < count) return std::nullopt;
  return fields;
}

// Clamps into 0..top before narrowing, e.g. 300 with top 255 gives 255 and -4 gives 0.
std::uint32_t HeldExportValue(long long value, long long top) { return static_cast<std::uint32_t>(std::clamp(value, 0LL, top)); }

bool WriteLines(const QString& path, const QStringList& lines) {
  // Lines are joined with CRLF, and the last line also gets one.
  return WriteTextFile(path, lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// The trimmed cells first..last of a grid row, each closed by ';'.
QString CellsLine(const TMultiGrid& grid, int row, int first, int last) {
  QString line;
  // Cells are trimmed, so surrounding spaces in the grid are not written.
  for (int c = first; c <= last; ++c) line += grid.Cells(c, row).trimmed() + QLatin1Char(';');
  return line;
}

struct ChartGrid {
  TMultiGrid* grid;
  const char* tag;
  // Counted back from the grid's column count: with 10 columns and 2 here, LastCol is 8.
  int lastColFromEnd;
  // The last column a chart line holds.
  int LastCol() const { return grid->ColCount() - lastColFromEnd; }
};

}  // namespace

QString MicroExportFileName(const QString& chosen) {
  // Only the file name is checked for a '.', so "/x.y/setup" still becomes "/x.y/setup.ini".
  return QFileInfo(chosen).fileName().contains(QLatin1Char('.')) ? chosen : chosen + QStringLiteral(".ini");
}

QString MicroIniFileName(const QString& chosen) {
  // E.g. "/usb/a.b.txt" gives "/usb/a.ini": the folder part is the chosen text minus its file
  // name, and the name stops at its first '.'.
  const QFileInfo info(chosen);
  const QString name = info.fileName().section(QLatin1Char('.'), 0, 0);
  const QString folder = chosen.left(chosen.size() - info.fileName().size());
  return folder + name + QStringLiteral(".ini");
}

// ---- the lock ----

TMicroImportLock::TMicroImportLock(QObject* owner) : timer_(new QTimer(owner)) {
  // Single-shot: Check re-arms it whenever time is still left.
  timer_->setSingleShot(true);
  QObject::connect(timer_, &QTimer::timeout, owner, [this] { Check(); });
}

void TMicroImportLock::Start() {
  startTick_ = zov::TickMs();
  running_ = true;
  // QTimer takes an int of milliseconds, so one arm is capped at a day; Check arms again for the
  // rest.
  timer_->start(static_cast<int>(std::min<std::int64_t>(intervalMs_, 24 * 3600 * 1000)));
}

void TMicroImportLock::Check() {
  if (!running_) return;
  // Time left is measured on the program's tick, so a timer that fires early or was capped only
  // re-arms.
  const std::int64_t left = startTick_ + intervalMs_ - zov::TickMs();
  if (left > 0) {
    timer_->start(static_cast<int>(std::min<std::int64_t>(left, 24 * 3600 * 1000)));
    return;
  }
  running_ = false;
  // The interval goes to 0, so the next lock lasts only what later imports add, unlike the 1 s it
  // starts with.
  intervalMs_ = 0;
  timer_->stop();
  if (OnRelease) OnRelease();
}

// ---- the buttons ----

TMicroSetupTransfer::TMicroSetupTransfer(TMicroForm& form) : QObject(&form), form_(form), lock_(this) {
  // Running out of the lock re-enables the three import buttons.
  lock_.OnRelease = [this] { EnableImports(); };
  // Default dialog: a save dialog proposes folder + proposed name, an open dialog starts in the
  // folder; an empty return means cancel.
  PickFile = [this](bool save, const QString& folder, const QString& proposed, const QString& filter) {
    return save ? QFileDialog::getSaveFileName(&form_, QString(), folder + proposed, filter)
                : QFileDialog::getOpenFileName(&form_, QString(), folder, filter);
  };
}

QGroupBox* TMicroSetupTransfer::ButtonBox() {
  if (box_) return box_;
  // The box has no parent here, so it belongs to whoever places it; later calls return the same
  // box.
  box_ = new QGroupBox(QStringLiteral("Export / Import"));
  auto* grid = new QGridLayout(box_);
  const struct {
    const char* name;
    const char* caption;
  } buttons[] = {{"BitBtn41", "Import config"},      {"BitBtn42", "Export config"},
                 {"BitBtn44", "Import chart data"},  {"BitBtn45", "Export chart data"},
                 {"BitBtn49", "Import recipe data"}, {"BitBtn48", "Export recipie"}};
  // The loop index is the help context: row context/2, imports (even) in column 1 and exports
  // (odd) in column 0, e.g. context 3 goes to row 1, column 0.
  for (int context = 0; context < 6; ++context) {
    auto* button = new QPushButton(QLatin1String(buttons[context].caption), box_);
    button->setObjectName(QLatin1String(buttons[context].name));
    button->setProperty("helpContext", context);
    // All six buttons share one handler and differ only by the context they pass.
    connect(button, &QPushButton::clicked, this, [this, context] { BitBtn41Click(context); });
    grid->addWidget(button, context / 2, context % 2 == 0 ? 1 : 0);
    buttons_[context] = button;
  }
  return box_;
}

QPushButton* TMicroSetupTransfer::Button(int helpContext) const {
  // Out-of-range contexts give null, and so does every context before ButtonBox has built the
  // buttons.
  return helpContext >= 0 && helpContext < 6 ? buttons_[helpContext] : nullptr;
}

void TMicroSetupTransfer::BitBtn41Click(int helpContext) {
  const QStringList drives = ListUsbDrives();
  // The first USB drive when one is present, otherwise DataDir.
  const QString folder = drives.isEmpty() ? DataDir : drives.first();
  const QString project = QFileInfo(MicroProjectFilePath()).completeBaseName();
  const bool save = helpContext % 2 == 1;
  // Exports propose the project name plus a suffix, e.g. "Plant_Chart"; imports get no proposed
  // name, and only the set-up import filters to "*.ini".
  static const char* const kSuffix[] = {"", "_SystemSetup", "", "_Chart", "", "_Recipe"};
  const QString file = PickFile(save, folder, save ? project + QLatin1String(kSuffix[helpContext]) : QString(),
                                helpContext == 0 ? QStringLiteral("*.ini") : QString());
  if (file.isEmpty()) return;
  switch (helpContext) {
    case 0: ImportSetup(kProgramSection, file); break;
    case 1: ExportSetup(kProgramSection, file); break;
    case 2: ImportChartData(true, file); break;
    case 3: ExportChartData(true, file); break;
    case 4: ImportRecipes(file); break;
    case 5: ExportRecipes(file); break;
    default: break;
  }
}

void TMicroSetupTransfer::Say(const QString& line) {
  // The log grows line by line and the whole of it is shown again each time.
  log_ << line;
  form_.Memo->setText(log_.join(QLatin1Char('\n')));
}

void TMicroSetupTransfer::ClearLog() {
  log_.clear();
  form_.Memo->clear();
}

bool TMicroSetupTransfer::PutBack(const QByteArray& before, bool projectWritten) {
  // The saved copy is written back over the image from offset 0.
  MicroFlashImage.WriteRange(0, std::span(reinterpret_cast<const std::uint8_t*>(before.constData()),
                                          static_cast<std::size_t>(before.size())));
  // Saves the project file again so the copy on disk matches the restored image.
  if (projectWritten) SaveMicroImage(MicroProjectFilePath());
  form_.Init1();
  Say(QStringLiteral("Nothing imported"));
  return false;
}

void TMicroSetupTransfer::EnableImports() {
  // Only the import buttons 0, 2 and 4; export buttons are never disabled here.
  for (int context : {0, 2, 4})
    if (buttons_[context]) buttons_[context]->setEnabled(true);
}

// ---- set-up ----

bool TMicroSetupTransfer::ExportSetup(const QString& section, const QString& file) {
  ClearLog();
  // The chosen name passes through MicroIniFileName, so "x.txt" is written as "x.ini".
  const QString path = MicroIniFileName(file);
  // "Code" carries the check value that ImportSetup requires; TerminalSlaveCards holds the
  // MultiVoltageBox value, which the import reads back into MultiVoltageBox.
  ExportEntries program = {{QStringLiteral("Code"), QLatin1String(kMicroSetupCheck)},
                     {QStringLiteral("Date"), zov::Now().date().toString(QStringLiteral("dd.MM.yyyy"))},
                     {QStringLiteral("TerminalSlaveCards"), QString::number(MicroValue("MultiVoltageBox"))},
                     {QStringLiteral("MultiVoltageCards"), QString::number(MicroValue("MultiVoltageCards"))}};
  // Each transferred control becomes a key named after the control.
  for (const QWidget* w : TransferredControls(form_)) program.emplace_back(w->objectName(), ControlValue(w));
  // Row 0 is not written; each other row is keyed by its number and holds every cell including
  // column 0, e.g. row 2 with cells a, b gives "2=a;b;".
  auto gridRows = [](const TMultiGrid& grid) {
    ExportEntries rows;
    for (int r = 1; r < grid.RowCount(); ++r) {
      QString row;
      for (int c = 0; c < grid.ColCount(); ++c) row += grid.Cells(c, r) + QLatin1Char(';');
      rows.emplace_back(QString::number(r), row);
    }
    return rows;
  };
  // Column 0 and row 0 are not counted: machines are the columns after the first and the machine
  // lists get one entry per row after the first, from index 1.
  const int machines = form_.Grid4->ColCount() - 1;
  const int listCount = form_.Grid4->RowCount() - 1;
  program.emplace_back(QStringLiteral("MultiVoltageIO"), ListText("MultiVoltageIO", 1, machines));
  program.emplace_back(QStringLiteral("ProductColWidth"), ListText("ProductGridColWidth", 1, 14));
  program.emplace_back(QStringLiteral("ProductColor"), ListText("ProductColor", 1, 14));
  for (const char* list : kMachineLists) program.emplace_back(QLatin1String(list), ListText(list, 1, listCount));
  for (const ColumnList& list : kColumnLists)
    program.emplace_back(QLatin1String(list.name), ListText(list.name, 0, list.count));
  // Each hidden-text flag that is set in its VarFil section adds its number to the list.
  for (const HiddenFlagList& list : kHiddenFlagLists) {
    const IniSectionValues flags = IniSectionValues::VarFil(QLatin1String(list.section));
    QString numbers;
    for (int n = 1; n <= kHiddenFlagCount; ++n)
      if (flags.Bool(QStringLiteral("HideForNONAdmin%1").arg(n), false)) numbers += QString::number(n) + QLatin1Char(';');
    program.emplace_back(QLatin1String(list.key), numbers);
  }
  // Writes the program section with Grid4 and Grid3; when the write fails only the "Not saved"
  // line is shown.
  const bool written = zov::IniFile::WriteSectionsKeys(
      path, {{section, program}, {QStringLiteral("Grid4"), gridRows(*form_.Grid4)}, {QStringLiteral("Grid3"), gridRows(*form_.Grid3)}});
  if (!written) {
    Say(QStringLiteral("Not saved :") + path);
    return false;
  }
  Say(QStringLiteral("Successfully export of System setup"));
  Say(path);
  return true;
}

bool TMicroSetupTransfer::ImportSetup(const QString& section, const QString& file) {
  ClearLog();
  const QString path = MicroIniFileName(file);
  std::map<QString, QString> values;
  // Keys are lowercased, so every lookup ignores case; when two keys differ only in case, emplace
  // keeps the first.
  for (auto& [key, value] : zov::IniFile::SectionValues(path, section, -1)) values.emplace(key.toLower(), value);
  auto value = [&](const QString& key) -> std::optional<QString> {
    const auto it = values.find(key.toLower());
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
  // A missing Code reads as an empty string and fails the comparison.
  if (value(QStringLiteral("Code")).value_or(QString()) != QLatin1String(kMicroSetupCheck)) {
    Say(QStringLiteral("The selected file"));
    Say(path);
    Say(QStringLiteral("Not a valid configuration file"));
    return false;
  }
  Say(QStringLiteral("Successfully import of new setup"));
  Say(path);
  const auto system = value(form_.System1->objectName());
  // The file's System1 value must equal the selection shown now; a file from another system is
  // refused before anything changes.
  if (!system || *system != form_.System1->currentText()) {
    Say(system ? QStringLiteral("Configuration belong to a :") + *system
               : QStringLiteral("Configuration belong to a unknown system"));
    return false;
  }
  // The whole file is read and checked before anything changes.
  auto refuse = [this](const QString& why) {
    Say(QStringLiteral("Import stopped, the file is cut short or damaged: ") + why);
    Say(QStringLiteral("Nothing imported"));
    return false;
  };
  const std::vector<QWidget*> controls = TransferredControls(form_);
  std::vector<std::pair<QWidget*, QString>> controlValues;
  // Every control key must be present except for check boxes, which default to "False"; a control
  // that is the page-0 edit of its own name also needs a whole number.
  for (QWidget* w : controls) {
    const auto v = value(w->objectName());
    const bool number = form_.Page0Edit(w->objectName().toStdString()) == w;
    if (number && (!v || !MicroWholeNumber(*v))) return refuse(w->objectName());
    if (!v && !qobject_cast<QCheckBox*>(w)) return refuse(w->objectName());
    controlValues.emplace_back(w, v.value_or(QStringLiteral("False")));
  }
  // A missing key gives the fallback (5 for both card keys); a key that is present but not a whole
  // number gives nothing, and the import is refused.
  auto number = [&](const char* key, long long fallback) -> std::optional<long long> {
    const auto v = value(QLatin1String(key));
    if (!v) return fallback;
    if (const auto n = MicroWholeNumber(*v)) return *n;
    return std::nullopt;
  };
  const auto slaveCards = number("TerminalSlaveCards", 5);
  const auto cardMask = number("MultiVoltageCards", 5);
  if (!slaveCards) return refuse(QStringLiteral("TerminalSlaveCards"));
  if (!cardMask) return refuse(QStringLiteral("MultiVoltageCards"));
  // Five machines per set bit among the MultiVoltageBox items, capped at 12: e.g. 0b101 gives 10,
  // and 0b111 gives 15, held to 12.
  const int boxBits = static_cast<int>(HeldExportValue(*slaveCards, 255));
  int machines = 0;
  for (int i = 0; i < form_.MultiVoltageBox->count(); ++i)
    if ((boxBits >> i) & 1) machines += 5;
  machines = std::min(machines, kTransferMaxMachines);
  const int gridRows4 = form_.Grid4->RowCount();
  // Every row key 1..rows-1 must exist with at least cols fields; a missing or short row refuses
  // the whole section.
  auto gridSection = [&](const QString& name, int rows, int cols) -> std::optional<std::vector<QStringList>> {
    std::map<QString, QString> keys;
    for (auto& [key, v] : zov::IniFile::SectionValues(path, name, -1)) keys.emplace(key, v);
    std::vector<QStringList> out;
    for (int r = 1; r < rows; ++r) {
      const auto it = keys.find(QString::number(r));
      if (it == keys.end()) return std::nullopt;
      auto fields = ExportFields(it->second, cols);
      if (!fields) return std::nullopt;
      out.push_back(*fields);
    }
    return out;
  };
  // Grid4 is checked against the imported machine count plus column 0, not against its present
  // width.
  const auto grid4 = gridSection(QStringLiteral("Grid4"), gridRows4, machines + 1);
  if (!grid4) return refuse(QStringLiteral("[Grid4]"));
  const auto grid3 = gridSection(QStringLiteral("Grid3"), form_.Grid3->RowCount(), form_.Grid3->ColCount());
  if (!grid3) return refuse(QStringLiteral("[Grid3]"));
  std::map<QString, QStringList> lists;
  // Keeps each checked list under its key for the store steps below.
  auto list = [&](const QString& key, int count) {
    const auto v = value(key);
    const auto fields = v ? ExportFields(*v, count) : std::nullopt;
    if (fields) lists[key] = *fields;
    return fields.has_value();
  };
  if (!list(QStringLiteral("MultiVoltageIO"), machines)) return refuse(QStringLiteral("MultiVoltageIO"));
  for (const char* key : {"ProductColWidth", "ProductColor"})
    if (!list(QLatin1String(key), 14)) return refuse(QLatin1String(key));
  for (const char* key : kMachineLists)
    if (!list(QLatin1String(key), gridRows4 - 1)) return refuse(QLatin1String(key));
  for (const ColumnList& c : kColumnLists)
    if (!list(QLatin1String(c.name), c.count)) return refuse(QLatin1String(c.name));

  // From here the file is accepted: the button stays off until the lock releases it or a Save
  // refuses.
  if (buttons_[0]) buttons_[0]->setEnabled(false);
  Say(QStringLiteral("File check passed"));
  // The copy that PutBack restores if a Save refuses.
  const QByteArray before = MicroImageBytes();
  for (auto& [w, v] : controlValues) SetControlValue(w, v);
  // The stored value and the check marks of the list come from the same bits.
  SetMicroValue("MultiVoltageBox", static_cast<std::uint32_t>(boxBits));
  for (int i = 0; i < form_.MultiVoltageBox->count(); ++i)
    form_.MultiVoltageBox->item(i)->setCheckState((boxBits >> i) & 1 ? Qt::Checked : Qt::Unchecked);
  SetMicroValue("MachineCount", static_cast<std::uint32_t>(machines));
  // The grid is resized first, so columns 1..machines exist when the rows are filled.
  form_.Grid4->SetColCount(machines + 1);
  // Only the low 32 bits of the mask are stored.
  SetMicroValue("MultiVoltageCards", static_cast<std::uint32_t>(*cardMask & 0xFFFFFFFFLL));
  for (int n = 0; n < form_.MultiVoltageCards->count(); ++n)
    form_.MultiVoltageCards->item(n)->setCheckState((*cardMask >> n) & 1 ? Qt::Checked : Qt::Unchecked);
  // A machine column shows when its card is in use, as when the screen fills the table.
  for (int m = 1; m <= machines; ++m)
    form_.Grid4->SetColWidths(m, (*cardMask >> (m - 1)) & 1 ? form_.Grid4->DefaultColWidth() : 0);
  // Column 0 is not written; field c of a row goes to column c, and the checks above ensure each
  // row has that many fields.
  auto fillGrid = [](TMultiGrid& grid, const std::vector<QStringList>& rows) {
    for (int r = 1; r <= static_cast<int>(rows.size()); ++r)
      for (int c = 1; c < grid.ColCount(); ++c) grid.SetCells(c, r, rows[static_cast<std::size_t>(r - 1)][c]);
  };
  fillGrid(*form_.Grid4, *grid4);
  for (int m = 1; m <= machines; ++m)
    SetMicroValue("MultiVoltageIO", HeldExportValue(ListFieldValue(lists["MultiVoltageIO"][m - 1]), 0xFFFF), m);
  fillGrid(*form_.Grid3, *grid3);
  Say(QStringLiteral("Product settings imported"));
  auto store = [&](const QString& key, const char* field, int first, int count) {
    const QStringList& fields = lists[key];
    // Each field is parsed as the import reads lists, held to 0..255 and stored at index first+i.
    for (int i = 0; i < count; ++i) SetMicroValue(field, HeldExportValue(ListFieldValue(fields[i]), 255), first + i);
  };
  store(QStringLiteral("ProductColWidth"), "ProductGridColWidth", 1, 14);
  Say(QStringLiteral("I/O settings imported"));
  store(QStringLiteral("ProductColor"), "ProductColor", 1, 14);
  Say(QStringLiteral("Timers imported"));
  for (const char* key : kMachineLists) store(QLatin1String(key), key, 1, gridRows4 - 1);
  for (const ColumnList& c : kColumnLists) store(QLatin1String(c.name), c.name, 0, c.count);

  // The system set-up goes first: the machine Save checks each routing valve against the
  // pump, valve and alarm outputs of page 0, which must be the imported ones.
  const bool saved = form_.LageSystemOppsettClick() && form_.LagreProduktOppsettClick() && form_.LagremaskinOppsettClick();
  // && stops at the first Save that refuses; the image and project file are restored and the
  // button is enabled at once, because the lock has not been started.
  if (!saved) {
    PutBack(before, true);
    if (buttons_[0]) buttons_[0]->setEnabled(true);
    return false;
  }
  // With Update on, pages 0, 43 and 48 are marked and the lock gets 124 s; otherwise it gets 1 s.
  if (MicroUpdateEnabled) {
    Say(QStringLiteral("Download to flash, will take some minutes please wait.."));
    for (int page : {0, 43, 48}) MarkMicroPageDirty(page);
    Say(QStringLiteral("When downloaded, please restart software"));
    Say(QStringLiteral("Important-1 !! Restart the Terminal Master"));
    Say(QStringLiteral("Important-2 !! Update settings for Multivoltage cards"));
    lock_.AddSeconds(124);
  } else {
    Say(QStringLiteral("Communication to MCU is set to off"));
    Say(QStringLiteral("MCU Therefore not updated"));
    lock_.AddSeconds(1);
  }
  // Listed flags are set; an import never clears one.
  for (const HiddenFlagList& list : kHiddenFlagLists) {
    ExportEntries flags;
    // E.g. "3;17;" sets HideForNONAdmin3 and HideForNONAdmin17; numbers outside 1..100 are
    // skipped, and a missing key writes nothing.
    for (const QString& field : value(QLatin1String(list.key)).value_or(QString()).split(QLatin1Char(';'), Qt::SkipEmptyParts))
      if (const long long n = ListFieldValue(field); n >= 1 && n <= kHiddenFlagCount)
        flags.emplace_back(QStringLiteral("HideForNONAdmin%1").arg(n), QStringLiteral("True"));
    if (!flags.empty()) WriteVarFilKeys(QLatin1String(list.section), flags);
  }
  // Start times the whole accumulated interval from now: a 124 s set-up import followed by a 217 s
  // chart import before release locks for 341 s from the second Start.
  lock_.Start();
  return true;
}

// ---- charts ----

namespace {

std::vector<ChartGrid> ChartGrids(TMicroForm& form) {
  // The capacity charts stop two columns before the end of their grid, the Hz charts four.
  return {{form.Grid14High, "HighCap", 2}, {form.Grid14Low, "LowCap", 2}, {form.Grid10High, "HighHz", 4}, {form.Grid10Low, "LowHz", 4}};
}

}  // namespace

bool TMicroSetupTransfer::ExportChartData(bool check, const QString& file) {
  ClearLog();
  const QString path = MicroExportFileName(file);
  QStringList lines;
  // Without the check value the file starts with its first chart line, as an import with check off
  // expects.
  if (check) lines << QLatin1String(kMicroChartCheck);
  for (const ChartGrid& chart : ChartGrids(form_)) {
    const int last = chart.LastCol();
    for (int r = 1; r < chart.grid->RowCount(); ++r)
      lines << QLatin1String(chart.tag) + QLatin1Char(';') + CellsLine(*chart.grid, r, 0, last);
  }
  if (!WriteLines(path, lines)) {
    Say(QStringLiteral("Not saved :") + path);
    return false;
  }
  Say(QStringLiteral("Successfully export of ChartData"));
  Say(path);
  // The two speed voltages go under [Speed] in MicroIniFileName(path), e.g. "chart.txt" gives
  // "chart.ini".
  zov::IniFile::WriteKeys(MicroIniFileName(path), QStringLiteral("Speed"),
                          {{QStringLiteral("Analogue"), form_.Page0Edit("LowSpeedVOut")->text()},
                           {QStringLiteral("AnalogueVeryLow"), form_.Page0Edit("VeryLowSpeedVOut")->text()}});
  return true;
}

bool TMicroSetupTransfer::ImportChartData(bool check, const QString& file) {
  ClearLog();
  Say(QStringLiteral("Import chart data file"));
  Say(file + QStringLiteral(".ini"));
  const QStringList lines = ReadTextFileLines(file);
  if (check && (lines.isEmpty() || lines.first() != QLatin1String(kMicroChartCheck))) {
    Say(QStringLiteral("The selected file"));
    Say(file);
    Say(QStringLiteral("Is NOT a valid chart file"));
    return false;
  }
  // Every row line is checked before a cell changes: its tag, and a value for every
  // column it fills.
  const std::vector<ChartGrid> charts = ChartGrids(form_);
  std::vector<QStringList> rows;
  // Line index into the file; it runs on across all four charts, in the same order the export
  // wrote them.
  int at = check ? 1 : 0;
  for (const ChartGrid& chart : charts) {
    const int last = chart.LastCol();
    for (int r = 1; r < chart.grid->RowCount(); ++r, ++at) {
      // A line needs last+2 fields, its tag plus columns 0..last, e.g. 10 fields when last is 8.
      const auto fields = at < lines.size() ? ExportFields(lines[at], last + 2) : std::nullopt;
      if (!fields || fields->first() != QLatin1String(chart.tag)) {
        Say(QStringLiteral("Line %1 is cut short or not a %2 line; nothing imported").arg(at + 1).arg(QLatin1String(chart.tag)));
        return false;
      }
      // Columns 1..last must be whole numbers or blank; the field for column 0 is neither checked
      // nor imported.
      for (int c = 1; c <= last; ++c)
        if (!MicroWholeNumber((*fields)[c + 1]) && !(*fields)[c + 1].trimmed().isEmpty()) {
          Say(QStringLiteral("Line %1: %2 is not a valid integer value; nothing imported").arg(at + 1).arg((*fields)[c + 1]));
          return false;
        }
      rows.push_back(*fields);
    }
  }
  const QString speedFile = MicroIniFileName(file);
  // A missing key reads as the fallback; text that is not a whole number also gives the fallback,
  // and numbers are held to 0..255.
  auto speed = [&](const char* key, int fallback) {
    const auto n = MicroWholeNumber(zov::IniFile::Read(speedFile, QStringLiteral("Speed"), QLatin1String(key), QString::number(fallback)));
    return n ? static_cast<int>(std::clamp(*n, 0LL, 255LL)) : fallback;
  };
  if (buttons_[2]) buttons_[2]->setEnabled(false);
  const QByteArray before = MicroImageBytes();
  std::size_t row = 0;
  for (const ChartGrid& chart : charts) {
    const int last = chart.LastCol();
    for (int r = 1; r < chart.grid->RowCount(); ++r, ++row)
      for (int c = 1; c <= last; ++c) chart.grid->SetCells(c, r, rows[row][c + 1]);
    if (chart.grid == form_.Grid14Low) Say(QStringLiteral("Pump flow chart reloaded"));
  }
  form_.Page0Edit("LowSpeedVOut")->setText(QString::number(speed("Analogue", 65)));
  form_.Page0Edit("VeryLowSpeedVOut")->setText(QString::number(speed("AnalogueVeryLow", 15)));
  Say(QStringLiteral("Pumpcapacity reloaded"));
  if (MicroUpdateEnabled) {
    Say(QStringLiteral("Start chart data Download to MCU TM"));
    // The lock gets 217 s with Update on, otherwise 10 s.
    lock_.AddSeconds(217);
  } else {
    lock_.AddSeconds(10);
  }
  // The lock starts before the Saves, so a refused Save leaves the button off until the lock runs
  // out.
  lock_.Start();
  form_.ProjectNameChange(QStringLiteral("LowSpeedVOut"));  // the speed labels
  // Either Save refusing restores the image and the project file.
  if (!form_.LageSystemOppsettClick() || !form_.BitBtn8Click()) return PutBack(before, true);
  form_.ServiceTools().Charts->SavetoCalChartClick();
  return true;
}

// ---- recipes ----

bool TMicroSetupTransfer::ExportRecipes(const QString& file) {
  ClearLog();
  const QString path = MicroExportFileName(file);
  QStringList lines{QLatin1String(kMicroRecipeCheck), QStringLiteral("dosings")};
  const TMultiGrid& grid = *form_.Grid1;
  const int rows = static_cast<int>(MicroValue("Grid1SpinEdit"));
  // Grid1SpinEdit recipe rows from kMicroRecipeFirstRow, never past the grid's last row, with
  // columns 1..ColCount-1.
  for (int r = kMicroRecipeFirstRow; r < kMicroRecipeFirstRow + rows && r < grid.RowCount(); ++r)
    lines << CellsLine(grid, r, 1, grid.ColCount() - 1);
  lines << QStringLiteral("MachineData");
  // At most 25 washers, each with 99 lines "recipe;word;water" in program order.
  const int machines = std::min(static_cast<int>(MicroValue("MachineCount")), 25);
  for (int m = 1; m <= machines; ++m)
    for (int p = 1; p <= kProgramsPerWasher; ++p)
      lines << QStringLiteral("%1;%2;%3")
                   .arg(MicroValue("ProgramRecipe", m, p))
                   .arg(MicroValue("ProgramKiloWord", m, p))
                   .arg(MicroValue("ProgramWaterPerKilo", m, p));
  if (!WriteLines(path, lines)) {
    Say(QStringLiteral("Not saved :") + path);
    return false;
  }
  Say(QStringLiteral("Export dosing and machine table"));
  return true;
}

bool TMicroSetupTransfer::ImportRecipes(const QString& file) {
  ClearLog();
  const QStringList lines = ReadTextFileLines(file);
  // The first line equal to "MachineData"; marker < 2 also rejects a file without one, where
  // indexOf gives -1.
  const int marker = static_cast<int>(lines.indexOf(QStringLiteral("MachineData")));
  if (lines.isEmpty() || lines.first() != QLatin1String(kMicroRecipeCheck) || marker < 2) {
    Say(QStringLiteral("The selected file"));
    Say(file);
    Say(QStringLiteral("Not a valid recipe and machine program file"));
    return false;
  }
  // Every line is checked before anything is written.
  TMultiGrid& grid = *form_.Grid1;
  // A recipe line needs one field per column after column 0; field k goes to column k+1.
  const int cols = grid.ColCount() - 1;
  auto refuseLine = [this](int lineIndex, const QString& why) {
    Say(QStringLiteral("Line %1: %2").arg(lineIndex + 1).arg(why));
    Say(QStringLiteral("Nothing imported"));
    return false;
  };
  std::vector<QStringList> recipeRows;
  for (int i = 2; i < marker; ++i) {
    const auto fields = ExportFields(lines[i], cols);
    if (!fields) return refuseLine(i, QStringLiteral("cut short, a recipe line needs %1 fields").arg(cols));
    recipeRows.push_back(*fields);
  }
  if (static_cast<int>(recipeRows.size()) > kMicroRecipeCount)
    return refuseLine(2 + kMicroRecipeCount, QStringLiteral("more than %1 recipes").arg(kMicroRecipeCount));
  struct Program {
    int recipe, word, waterPerKilo;
  };
  std::vector<Program> programs;
  for (int i = marker + 1; i < lines.size(); ++i) {
    // Program lines need no closing ';'; fields after the third are ignored.
    const QStringList fields = lines[i].split(QLatin1Char(';'));
    if (fields.size() < 3) return refuseLine(i, QStringLiteral("fewer than three fields"));
    const auto recipe = MicroWholeNumber(fields[0]);
    const auto word = MicroWholeNumber(fields[1]);
    const auto water = MicroWholeNumber(fields[2]);
    if (!recipe || *recipe < 0 || *recipe > kMicroRecipeCount) return refuseLine(i, QStringLiteral("recipe outside 0..100"));
    if (!word || *word < 0 || *word > 4095) return refuseLine(i, QStringLiteral("program word outside 0..4095"));
    if (!water || *water < 0 || *water > 255) return refuseLine(i, QStringLiteral("l/w outside 0..255"));
    programs.push_back({static_cast<int>(*recipe), static_cast<int>(*word), static_cast<int>(*water)});
  }
  // E.g. 198 program lines are 2 washers; no program lines at all are 0 washers, which passes.
  if (programs.size() % kProgramsPerWasher != 0)
    return refuseLine(static_cast<int>(lines.size()) - 1, QStringLiteral("cut short, %1 program lines per washer").arg(kProgramsPerWasher));
  const int washers = static_cast<int>(programs.size()) / kProgramsPerWasher;
  // The reported line is the first program line of the 26th washer.
  if (washers > 25) return refuseLine(marker + 1 + 25 * kProgramsPerWasher, QStringLiteral("more than 25 washers"));

  if (buttons_[4]) buttons_[4]->setEnabled(false);
  Say(QStringLiteral("Successfully import of new file"));
  Say(file + QStringLiteral(".ini"));
  const QByteArray before = MicroImageBytes();
  // The grid only grows; rows past the imported ones keep their cells.
  if (grid.RowCount() < kMicroRecipeFirstRow + static_cast<int>(recipeRows.size()))
    grid.SetRowCount(kMicroRecipeFirstRow + static_cast<int>(recipeRows.size()));
  for (int k = 0; k < static_cast<int>(recipeRows.size()); ++k)
    for (int c = 1; c <= cols; ++c) grid.SetCells(c, kMicroRecipeFirstRow + k, recipeRows[static_cast<std::size_t>(k)][c - 1]);
  Say(QStringLiteral("Recipe import table utdatet"));
  // Only the washers in the file are written; the rest keep their programs.
  for (int m = 1; m <= washers; ++m) {
    for (int p = 1; p <= kProgramsPerWasher; ++p) {
      const Program& program = programs[static_cast<std::size_t>((m - 1) * kProgramsPerWasher + p - 1)];
      SetMicroValue("ProgramRecipe", static_cast<std::uint32_t>(program.recipe), m, p);
      SetMicroValue("ProgramKiloWord", static_cast<std::uint32_t>(program.word), m, p);
      SetMicroValue("ProgramWaterPerKilo", static_cast<std::uint32_t>(program.waterPerKilo), m, p);
    }
    Say(QStringLiteral("Machine %1 table utdatet").arg(m));
  }
  if (!form_.DoseringerLagretClick()) {
    // DoseringerLagretClick is the only Save here, so the project file is not written again.
    PutBack(before, false);
    if (buttons_[4]) buttons_[4]->setEnabled(true);
    return false;
  }
  if (MicroUpdateEnabled) {
    // E.g. Grid1SpinEdit 45 gives 4 and marks pages 8..12; with 3 machines pages 18..20 follow,
    // for 8 pages and a 248 s lock.
    const int recipePages = static_cast<int>(MicroValue("Grid1SpinEdit")) / 10;
    const int machines = static_cast<int>(MicroValue("MachineCount"));
    for (int page = 8; page <= 8 + recipePages; ++page) MarkMicroPageDirty(page);
    for (int page = 18; page <= 17 + machines; ++page) MarkMicroPageDirty(page);
    const int pages = recipePages + machines + 1;
    Say(QStringLiteral("Start download :%1 pages to flash...").arg(pages));
    lock_.AddSeconds(pages * 31);
  } else {
    lock_.AddSeconds(1);
  }
  lock_.Start();
  return true;
}
