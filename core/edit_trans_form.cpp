/*
 * A dialog for editing the translated texts of the current language file, one section at a time,
 * in a two-column grid of key or number and text. Its menu, built from kEditMenu, chooses what to
 * load: a registered window's numbered captions and hints, a keyed section, or the built-in
 * status, error and event tables merged with stored values. loaded_ mirrors each grid row as it
 * was last read or saved, so Save writes only rows that are new or changed, and the edited window
 * is then retranslated. Opening it needs admin access or the TagEdit right. Close stores the
 * window size and text column width in the per-PC layout file.
 */
#include "core/edit_trans_form.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>
#include <vector>

#include "core/col_width_form.h"
#include "core/form_translation.h"
#include "core/grid_draw.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/rights.h"
#include "core/text_tables.h"
#include "core/translation.h"
#include "platform/ini_file.h"

TEditTransForm* EditTransForm = nullptr;

namespace {

// Column 0 is narrow for numbered rows and is widened to kKeyColumnWidth when the keys are text.
constexpr int kNumberColumnWidth = 32;
constexpr int kKeyColumnWidth = 200;
constexpr int kDefaultTextColumnWidth = 250;

// What a menu entry loads into the grid. Nothing entries are shown in the menu but do nothing when
// chosen.
enum class EntryAction { Nothing, FormTexts, MainScreen, OtherText, ErrorText, EventText, MultivoltageFrame };

struct EditMenuEntry {
  const char* path;       // captions from the menu bar down, joined by '|'
  EntryAction action;
  const char* className;  // the window whose texts are listed
};

// The editor's menu, in the order of the program's own menus.
const EditMenuEntry kEditMenu[] = {
    {"&MainMenu|&WashExtractors|&Dosings", EntryAction::FormTexts, "TWashExtractorDosings"},
    {"&MainMenu|&WashExtractors|&DosingSetups", EntryAction::FormTexts, "TWashExtractorClassifications"},
    {"&MainMenu|&WashExtractors|&Configuration", EntryAction::FormTexts, "TWashExtractorSettings"},
    {"&MainMenu|&Tunnels|&Dosings", EntryAction::FormTexts, "TCBWDosings"},
    {"&MainMenu|&Tunnels|&DosingSetups", EntryAction::FormTexts, "TCBWClassifications"},
    {"&MainMenu|&Tunnels|&Configuration", EntryAction::FormTexts, "TCBWSettings"},
    {"&MainMenu|&Service|&Setups", EntryAction::FormTexts, "TVariableSettings"},
    {"&MainMenu|&Service|DataBase", EntryAction::Nothing, nullptr},
    {"&MainMenu|&MCU-1 I/O|MCU-1 I/O", EntryAction::FormTexts, "TMCUIOForm"},
    {"&MainMenu|&MCU-1 I/O|I/O Edit", EntryAction::FormTexts, "TMCUIONavnForm"},
    {"&MainMenu|MCU-2 I/O|MCU-2 I/O", EntryAction::FormTexts, "TMCU2IOForm"},
    {"&MainMenu|MCU-2 I/O|Analogue calibrate", EntryAction::FormTexts, "TAnalogKalForm"},
    {"&MainMenu|MCU-3 I/O", EntryAction::FormTexts, "TMCU3IOForm"},
    {"&MainMenu|MCU Outputs", EntryAction::Nothing, nullptr},
    {"&MainMenu|WashExtractor Status", EntryAction::FormTexts, "TWashExtractorStatus"},
    {"&MainMenu|Trouble Setups", EntryAction::FormTexts, "TTrobbelSetups"},
    {"&MainMenu|Menus/MainSceen", EntryAction::MainScreen, nullptr},
    {"&MainMenu|Calibration-Texts", EntryAction::FormTexts, "TCalibrerForm"},
    {"&MainMenu|ClockDate", EntryAction::FormTexts, "TTimeDateSet"},
    {"&MainMenu|Column test", EntryAction::FormTexts, "TTestPWA"},
    {"&MainMenu|Powder Unit", EntryAction::Nothing, nullptr},
    {"Tunnels|Tunnel", EntryAction::FormTexts, "TGrafForm"},
    {"Tunnels|Tunnel-Menu", EntryAction::FormTexts, "TTunnelStatus"},
    {"Tunnels|Drop-Menu", EntryAction::FormTexts, "TDropSetups"},
    {"Tunnels|Module-Menu", EntryAction::FormTexts, "TCBWStatus"},
    {"Users|Setup users", EntryAction::FormTexts, "TIdentification"},
    {"Users|Identify", EntryAction::Nothing, nullptr},
    {"Counters|Counters", EntryAction::FormTexts, "TPumpsAndCnt"},
    {"Tanks|Tanks|Tanks", EntryAction::FormTexts, "TPlantForm"},
    {"Tanks|Tanks|Setups", EntryAction::FormTexts, "TMeterStatus"},
    {"Tanks|DayTanks", EntryAction::FormTexts, "TDagTankForm"},
    {"Tanks|DayTank Setups", EntryAction::FormTexts, "TDagTankSetupForm"},
    {"Tanks|HeatExchanger", EntryAction::FormTexts, "THeatExchangerloggform"},
    {"Util|Setups", EntryAction::FormTexts, "TSystemSetup"},
    {"Util|Terminals", EntryAction::FormTexts, "TTermEditForm"},
    {"Util|Directories", EntryAction::FormTexts, "TKatalogCForm"},
    {"Util|Customers", EntryAction::FormTexts, "TCustomerForm"},
    {"Util|OtherText", EntryAction::OtherText, nullptr},
    {"Util|ErrorText", EntryAction::ErrorText, nullptr},
    {"Util|EventText", EntryAction::EventText, nullptr},
    {"Util|EventGrids-Text", EntryAction::FormTexts, "TDBForm"},
    {"Util|Log|Tunnel", EntryAction::FormTexts, "TTunnelRecord"},
    {"Util|Log|WashExtractors", EntryAction::FormTexts, "TMachineRecord"},
    {"Util|Log|Digital", EntryAction::FormTexts, "TDigitalRecord"},
    {"Util|Log|Analog", EntryAction::FormTexts, "TAnalogRecord"},
    {"Util|Log|Errors", EntryAction::FormTexts, "TErrorRecord"},
    {"Util|Products", EntryAction::FormTexts, "TProductSetups"},
    {"Util|Groups/Machines", EntryAction::FormTexts, "TAllMachineForm"},
    {"About", EntryAction::FormTexts, "TAbout"},
    {"Restore", EntryAction::FormTexts, "TRestoreForm"},
    {"MICRO/ZADAV|Main Window", EntryAction::FormTexts, "TMicroForm"},
    {"MICRO/ZADAV|Multivoltage Frames", EntryAction::MultivoltageFrame, nullptr},
    {"MICRO/ZADAV|MultiVoltageMenu", EntryAction::FormTexts, "TMultivoltageForm"},
};

// The entries of the washer and tunnel plant, hidden on a Micro-only plant (by caption,
// at every level).
const char* const kWasherTunnelEntries[] = {
    "&WashExtractors", "&Tunnels",  "WashExtractor Status", "Trouble Setups", "Menus/MainSceen", "Calibration-Texts",
    "ClockDate",       "Column test", "Tunnels",            "Counters",       "Tanks",           "MCU Outputs",
    "Restore",         "Terminals", "Customers",            "OtherText",      "ErrorText",       "EventText",
    "Log",             "Products",  "Groups/Machines"};

// The MCU I/O entries, shown only when cards of the family are configured.
struct CardFamilyEntry {
  const char* path;
  const char* countKey;
};
const CardFamilyEntry kCardFamilyEntries[] = {
    {"&MainMenu|&MCU-1 I/O", "NumberOfMCU1"},
    {"&MainMenu|MCU-2 I/O", "NumberOfMCU2"},
    {"&MainMenu|MCU-3 I/O", "NumberOfMCU3"},
};

// Section used both for the layout keys in the layout file and for the plant flags that
// ApplyMenuVisibility reads.
const QString kProgramSection = QStringLiteral("Program");

bool IsEditorButton(const QObject* o) {
  return qobject_cast<const QPushButton*>(o) || qobject_cast<const QToolButton*>(o);
}

// A label that shows a picture instead of a text.
bool IsPicture(const QObject* o) {
  const auto* label = qobject_cast<const QLabel*>(o);
  return label && !label->pixmap().isNull();
}

// A row the language file could not read back as it was written: the key would split
// the line or be taken for a comment or a section, or the text would break its line.
bool RowIsStorable(const QString& key, const QString& text) {
  // An empty key is not checked by LanguageKeyIsStorable. Only an unstorable key or a line break
  // in the text refuses a row.
  if (!key.isEmpty() && !LanguageKeyIsStorable(key)) return false;
  return !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'));
}

using SectionLines = std::vector<std::pair<QString, QString>>;

// The whole key=value lines of a section of file + ".ini"; none without a file.
SectionLines SectionLinesOf(const QString& file, const QString& section) {
  if (file.isEmpty()) return {};
  return zov::IniFile::SectionValues(IniFilePath(file, QStringLiteral(".ini")), section, -1);
}

// The value of `key` as the language file finds it (trimmed, any case); none when missing.
const QString* StoredValue(const SectionLines& lines, const QString& key) {
  const QString wanted = key.trimmed();
  for (const auto& [name, value] : lines)
    if (name.compare(wanted, Qt::CaseInsensitive) == 0) return &value;
  return nullptr;
}

}  // namespace

TEditTransForm::TEditTransForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("EditTransForm"));
  setWindowTitle(QStringLiteral("Edit texts"));

  MainMenu = new QMenuBar(this);
  MainMenu->setObjectName(QStringLiteral("MainMenu"));
  MainMenu->setNativeMenuBar(false);

  Grid = new TStringGridDraw(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->SetColCount(2);
  Grid->SetRowCount(1);
  Grid->SetFixedRows(1);
  Grid->SetFixedCols(0);
  // goEditing lets texts be typed in place and goColSizing lets the user widen columns. Close
  // stores the width of the text column.
  Grid->SetOptions(kDefaultGridOptions | goEditing | goColSizing);
  Grid->SetCells(0, 0, QStringLiteral("Tag"));
  Grid->SetCells(1, 0, QStringLiteral("Name"));

  BottomPanel = new QWidget(this);
  BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
  Lagre = new QPushButton(QStringLiteral("Save"), BottomPanel);
  Lagre->setObjectName(QStringLiteral("Lagre"));
  Lagre->setProperty(kTagProperty, 8);
  Lagre->setAutoDefault(false);
  Avslutt = new QPushButton(QStringLiteral("Close"), BottomPanel);
  Avslutt->setObjectName(QStringLiteral("Avslutt"));
  Avslutt->setProperty(kTagProperty, 9);
  Avslutt->setAutoDefault(false);
  auto* buttons = new QHBoxLayout(BottomPanel);
  buttons->addStretch(1);
  buttons->addWidget(Lagre);
  buttons->addWidget(Avslutt);

  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(MainMenu);
  layout->addWidget(Grid, 1);
  layout->addWidget(BottomPanel);

  BuildMenu();
  // ClearGrid sets up loaded_ with a slot for the header row, which every later row index relies
  // on.
  ClearGrid();

  // The size and the text column width come from the layout file under this window's object name,
  // defaulting to 360x500 and 250. AvsluttClick writes them back.
  resize(ReadIniInt(kLayoutIniFile, kProgramSection, LayoutKey("Width"), 360),
         ReadIniInt(kLayoutIniFile, kProgramSection, LayoutKey("Height"), 500));
  Grid->SetColWidths(1, ReadIniInt(kLayoutIniFile, kProgramSection, LayoutKey("Colwidth1"), kDefaultTextColumnWidth));

  // A click anywhere in the grid, or a typed change, is an edit to save.
  Grid->OnMouseDown = [this](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { EnableSave(); };
  Grid->OnModified = [this] { EnableSave(); };
  connect(Lagre, &QPushButton::clicked, this, &TEditTransForm::LagreClick);
  connect(Avslutt, &QPushButton::clicked, this, &TEditTransForm::AvsluttClick);
  // Starts disabled. FormShow disables it again at each show.
  Lagre->setEnabled(false);
  EditTransForm = this;
}

TEditTransForm::~TEditTransForm() {
  if (EditTransForm == this) EditTransForm = nullptr;
}

QString TEditTransForm::LayoutKey(const char* suffix) const { return objectName() + QLatin1String(suffix); }

// The rights are read at each call, so a change in the user's rights applies the next time the
// dialog is opened.
bool TEditTransForm::MayEdit() { return AdminAccess || RightGranted(u"TagEdit"); }

int TEditTransForm::exec() {
  // exec and setVisible both refuse to open without the right, so both ways of opening check it.
  if (!MayEdit()) return QDialog::Rejected;
  return TBasisForm::exec();
}

void TEditTransForm::setVisible(bool visible) {
  if (visible && !MayEdit()) return;
  TBasisForm::setVisible(visible);
}

void TEditTransForm::BuildMenu() {
  // menus maps each partial caption path, such as "&MainMenu|&WashExtractors", to its submenu, so
  // entries sharing a prefix share one submenu. entries_ records the action of every level under
  // its path for MenuEntry and ApplyMenuVisibility.
  std::map<QString, QMenu*> menus;
  for (const EditMenuEntry& entry : kEditMenu) {
    const QStringList captions = QString::fromLatin1(entry.path).split(QLatin1Char('|'));
    QMenu* parent = nullptr;
    QString path;
    for (int level = 0; level + 1 < captions.size(); ++level) {
      path += (level ? QStringLiteral("|") : QString()) + captions[level];
      QMenu*& menu = menus[path];
      if (!menu) {
        menu = parent ? parent->addMenu(captions[level]) : MainMenu->addMenu(captions[level]);
        entries_[path] = menu->menuAction();
      }
      parent = menu;
    }
    // A path with a single caption, such as "About", becomes an action directly on the menu bar.
    QAction* action = parent ? parent->addAction(captions.back()) : MainMenu->addAction(captions.back());
    entries_[QString::fromLatin1(entry.path)] = action;
    const EntryAction kind = entry.action;
    const QString className = QString::fromLatin1(entry.className ? entry.className : "");
    connect(action, &QAction::triggered, this, [this, kind, className] {
      switch (kind) {
        case EntryAction::Nothing:
          break;
        case EntryAction::FormTexts:
          ShowWindowTexts(className);
          break;
        case EntryAction::MainScreen:
          // Setting FirstShow makes FormShow reload the main window's texts, as it does on the
          // first show.
          FirstShow = true;
          FormShow();
          break;
        case EntryAction::OtherText:
          // Other texts combine the stored Text section with every built-in status text not
          // already listed. LoadKeyedSection clears the grid and fills rows from the file, and
          // LoadKeyedTable appends the rest, so it must run second.
          LoadKeyedSection(QStringLiteral("Text"));
          LoadKeyedTable(CurrentLanguageFile(), QStringLiteral("Text"), StatusTexts, kStatusTextCount);
          break;
        case EntryAction::ErrorText:
          LoadNumberedTable(CurrentLanguageFile(), QStringLiteral("Errors"), ErrorTexts, kErrorTextCount);
          break;
        case EntryAction::EventText:
          LoadNumberedTable(CurrentLanguageFile(), QStringLiteral("Events"), EventTexts, kEventTextCount);
          break;
        case EntryAction::MultivoltageFrame:
          LoadKeyedSection(QStringLiteral("MultivoltageFrame"));
          break;
      }
    });
  }
}

// Gives the action for a full caption path from kEditMenu or for any prefix of one, and null for a
// path not built.
QAction* TEditTransForm::MenuEntry(const QString& path) const {
  const auto found = entries_.find(path);
  return found == entries_.end() ? nullptr : found->second;
}

void TEditTransForm::ShowWindowTexts(const QString& className) {
  // Does nothing when no window of that class is registered, leaving the grid as it was.
  if (QWidget* window = RegisteredFormOfClass(className)) ShowFormTexts(window);
}

void TEditTransForm::LoadKeyedSection(const QString& section) {
  ClearGrid();
  Grid->SetColWidths(0, kKeyColumnWidth);
  // high 0 below low 1 selects keyed loading, so rows are taken in file order with their keys as
  // written.
  LoadSection(CurrentLanguageFile(), section, 0, 1);
}

void TEditTransForm::EnableSave() {
  // Without a language file there is nothing to save into.
  if (!CurrentLanguageFile().isEmpty()) Lagre->setEnabled(true);
}

void TEditTransForm::ClearGrid() {
  Grid->SetColWidths(0, kNumberColumnWidth);
  Grid->SetRowCount(1);
  // loaded_ keeps index 0 for the header row, so loaded_[r] belongs to grid row r throughout.
  loaded_.assign(1, LoadedRow{});
  form_ = nullptr;
  section_.clear();
}

int TEditTransForm::RowNumber(int r) const {
  bool ok = false;
  const int n = Grid->Cells(0, r).toInt(&ok);
  // Gives -1 for a key that is not a number, which places such a row before every number in
  // NumberedRow's search.
  return ok ? n : -1;
}

// Finds the row that holds number n, keeping numbered rows in ascending order; a missing n is
// inserted before the first larger number. With rows 3 and 7 and n = 5, r stops at index 2 and the
// new row goes between them.
int TEditTransForm::NumberedRow(int n) {
  // Brings loaded_ to the grid's row count, so that the insert below keeps it in step with the
  // shifted grid rows.
  loaded_.resize(static_cast<std::size_t>(Grid->RowCount()));
  int r = 1;
  while (r < Grid->RowCount() && RowNumber(r) < n) ++r;
  if (r == Grid->RowCount() || RowNumber(r) != n) {
    // A new row at r: the rows from r down move one further.
    Grid->SetRowCount(Grid->RowCount() + 1);
    // Only the two grid columns are copied down here. loaded_ shifts through the insert, so each
    // row's loaded state follows its row.
    for (int below = Grid->RowCount() - 1; below > r; --below) {
      Grid->SetCells(0, below, Grid->Cells(0, below - 1));
      Grid->SetCells(1, below, Grid->Cells(1, below - 1));
    }
    Grid->SetCells(0, r, QString::number(n));
    // A new row starts as not stored, so the next save writes it unless loading marks it stored.
    loaded_.insert(loaded_.begin() + r, LoadedRow{QString::number(n), QString(), false});
  }
  return r;
}

void TEditTransForm::SetNumberedText(int n, const QString& text) {
  // Numbers of 0 or below add no row, so a control without a positive tag or help number is
  // skipped.
  if (n <= 0) return;
  const int r = NumberedRow(n);
  Grid->SetCells(1, r, text);
  // The loaded text is set to the shown one, so an untouched row compares equal on save. stored is
  // left for the caller to set.
  loaded_[static_cast<std::size_t>(r)].text = text;
}

void TEditTransForm::SetRow(int r, const QString& key, const QString& text) {
  if (r < 0) return;
  // Grows the grid when r lies past its end. Any rows in between keep what they held.
  if (Grid->RowCount() < r + 1) Grid->SetRowCount(r + 1);
  Grid->SetCells(0, r, key);
  Grid->SetCells(1, r, text);
  loaded_.resize(static_cast<std::size_t>(Grid->RowCount()));
  loaded_[static_cast<std::size_t>(r)] = LoadedRow{key, text, false};
}

bool TEditTransForm::RowToWrite(int r) const {
  // A row that loaded_ does not cover is treated as new and is written.
  if (r >= static_cast<int>(loaded_.size())) return true;
  const LoadedRow& row = loaded_[static_cast<std::size_t>(r)];
  // A row is written when the file did not hold it yet, or when its key or text differs from what
  // was loaded or last saved.
  return !row.stored || Grid->Cells(0, r) != row.key || Grid->Cells(1, r) != row.text;
}

void TEditTransForm::LoadSection(const QString& file, const QString& section, int high, int low) {
  section_ = section;
  if (file.isEmpty()) return;  // no language file: the section is empty
  // Whole texts: a row shown cut would lose its end when edited.
  const auto lines = zov::IniFile::SectionValues(IniFilePath(file, QStringLiteral(".ini")), section, -1);
  int line = 0;
  for (const auto& [key, value] : lines) {
    ++line;
    // With high below low each line goes to the row of its position in the file, so the third line
    // goes to row 3.
    if (high < low) {
      SetRow(line, key, value);
      loaded_[static_cast<std::size_t>(line)].stored = true;
      continue;
    }
    bool ok = false;
    const int d = key.toInt(&ok);
    // Keys that are not numbers, and numbers outside low..high, are skipped, so a window's section
    // shows only keys 1 to 9999.
    if (!ok || d < low || d > high) continue;
    SetNumberedText(d, value);
    // A key spelt otherwise ("034") is the row's line in the file all the same.
    loaded_[static_cast<std::size_t>(NumberedRow(d))].stored = true;
  }
}

void TEditTransForm::ShowFormTexts(QObject* form) {
  ClearGrid();
  if (!form) return;
  // Stored texts are loaded first and are then overwritten by the window's current captions and
  // hints. Rows the file held stay marked stored and are saved only if they are edited.
  LoadSection(CurrentLanguageFile(), form->objectName(), 9999, 1);
  CollectFormTexts(form);
}

void TEditTransForm::CollectFormTexts(QObject* form) {
  form_ = form;
  section_ = form->objectName();
  setWindowTitle(CaptionOf(form));
  // A positive tag on the window itself lists the window's caption under that number.
  const int tag = NumberProperty(form, kTagProperty);
  if (tag > 0) SetNumberedText(tag, CaptionOf(form));
  CollectControlTexts(form);
}

void TEditTransForm::CollectControlTexts(QObject* container) {
  for (QObject* c : OwnedComponents(container)) {
    const int tag = NumberProperty(c, kTagProperty);
    const int help = NumberProperty(c, kHelpContextProperty);
    // Frames are walked recursively, so the controls inside them are listed under their own
    // numbers. The panel test further down matches the exact QFrame class only, so labels, which
    // derive from QFrame, fall through to the label branch.
    if (c->property(kFrameProperty).toBool()) {
      CollectControlTexts(c);
    } else if (IsEditorButton(c)) {
      // Buttons list their caption and hint only when they carry a positive tag. Their help number
      // is then used as given.
      if (tag > 0) {
        SetNumberedText(tag, CaptionOf(c));
        SetNumberedText(help, HintOf(c));
      }
    } else if (c->metaObject() == &QFrame::staticMetaObject || qobject_cast<QGroupBox*>(c) ||
               qobject_cast<QAction*>(c) || qobject_cast<QCheckBox*>(c)) {
      // Panels, group boxes, menu items and check boxes: their caption.
      if (tag > 0) SetNumberedText(tag, CaptionOf(c));
    } else if (qobject_cast<QLineEdit*>(c) || IsPicture(c)) {
      // Line edits and picture labels list only their hint, under their help number.
      SetNumberedText(help, HintOf(c));
    } else if (qobject_cast<QLabel*>(c)) {
      // Text labels list their caption under the tag and their hint under the help number, each
      // skipped when its number is not positive.
      SetNumberedText(tag, CaptionOf(c));
      SetNumberedText(help, HintOf(c));
    }
  }
}

void TEditTransForm::LoadNumberedTable(const QString& file, const QString& section, const char* const* table,
                                       int last) {
  ClearGrid();
  section_ = section;
  // Rows run from 1 to last, so the table's index 0 is never shown.
  const SectionLines lines = SectionLinesOf(file, section);
  for (int n = 1; n <= last; ++n) {
    const QString builtIn = QString::fromUtf8(table[n]);
    const QString* stored = StoredValue(lines, QString::number(n));
    // An empty stored value shows the built-in text. The row still counts as stored, so it is
    // written only after it is edited.
    SetNumberedText(n, stored && !stored->isEmpty() ? *stored : builtIn);
    loaded_[static_cast<std::size_t>(NumberedRow(n))].stored = stored != nullptr;
  }
}

void TEditTransForm::LoadKeyedTable(const QString& file, const QString& section, const char* const* table, int last) {
  // Does not clear the grid. It appends to the rows a preceding LoadKeyedSection left there.
  section_ = section;
  const SectionLines lines = SectionLinesOf(file, section);
  // Keys compare as the language file compares them: trimmed, without regard to case.
  QStringList listed;
  // Keys already in the grid are collected trimmed and case-folded, so the built-in table does not
  // add them a second time.
  for (int r = 1; r < Grid->RowCount(); ++r) listed << Grid->Cells(0, r).trimmed().toCaseFolded();
  for (int n = 1; n <= last; ++n) {
    const QString english = QString::fromUtf8(table[n]);
    const QString key = english.trimmed().toCaseFolded();
    // Empty entries and duplicates within the table are skipped too, since `listed` grows as rows
    // are added.
    if (key.isEmpty() || listed.contains(key)) continue;
    listed << key;
    const QString* stored = StoredValue(lines, english);
    const int r = Grid->RowCount();
    // The English text is the key. Without a stored translation it is also shown as the text, and
    // the row stays unstored so the next save writes it.
    SetRow(r, english, stored && !stored->isEmpty() ? *stored : english);
    loaded_[static_cast<std::size_t>(r)].stored = stored != nullptr;
  }
}

void TEditTransForm::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  // Only programmatic shows run FormShow. A spontaneous show from the window system keeps the grid
  // and the Save state as they were.
  if (!event->spontaneous()) FormShow();
}

void TEditTransForm::FormShow() {
  // On the first show, or after the main-screen menu entry, the main window's texts are loaded.
  // Otherwise the grid keeps the last section.
  if (FirstShow) {
    if (QWidget* mainWindow = RegisteredFormOfClass(QStringLiteral("TZovMCUControl"))) ShowFormTexts(mainWindow);
  }
  ApplyMenuVisibility();
  FirstShow = false;
  Lagre->setEnabled(false);
}

void TEditTransForm::ApplyMenuVisibility() {
  // Read from the settings file at each show, as they stand now.
  const bool microOnly = ReadVarFilInt(kProgramSection, QStringLiteral("ZovMicro"), 0) != 0;
  for (const auto& [path, action] : entries_) {
    const QString caption = path.section(QLatin1Char('|'), -1);
    bool washerOrTunnel = false;
    // Matching is by the last caption only. Hiding a submenu's own action also hides everything
    // under it, so hiding "Tunnels" hides every entry in that menu.
    for (const char* name : kWasherTunnelEntries) washerOrTunnel = washerOrTunnel || caption == QLatin1String(name);
    action->setVisible(!(microOnly && washerOrTunnel));
  }
  for (const CardFamilyEntry& family : kCardFamilyEntries)
    if (QAction* action = MenuEntry(QString::fromLatin1(family.path)))
      action->setVisible(action->isVisible() &&
                         ReadVarFilInt(kProgramSection, QString::fromLatin1(family.countKey), 0) > 0);
}

void TEditTransForm::LagreClick() {
  const QString file = CurrentLanguageFile();
  // With no language file or no loaded section nothing is written, and Save stays enabled.
  if (file.isEmpty() || section_.isEmpty()) return;
  std::vector<std::pair<QString, QString>> rows;
  QStringList refused;
  std::vector<int> saved;
  for (int r = 1; r < Grid->RowCount(); ++r) {
    if (!RowToWrite(r)) continue;
    const QString key = Grid->Cells(0, r);
    const QString text = Grid->Cells(1, r);
    if (RowIsStorable(key, text)) {
      rows.emplace_back(key, text);
      saved.push_back(r);
    } else {
      // Refused rows are listed by row number and key, with line breaks in the key turned into
      // blanks so each fits one line of the box.
      refused << QString::number(r) + QStringLiteral(": ") + QString(key).replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
  }
  // When every changed row is refused, nothing is written and the save still counts as done.
  const bool written = rows.empty() || WriteIniFileKeys(file, section_, rows);
  if (written) {
    // What is in the file now is what a further save compares with.
    loaded_.resize(static_cast<std::size_t>(Grid->RowCount()));
    // Only the rows actually written become stored. Refused rows stay changed and are offered
    // again at the next save.
    for (int r : saved) loaded_[static_cast<std::size_t>(r)] = LoadedRow{Grid->Cells(0, r), Grid->Cells(1, r), true};
  }
  // The window whose texts were edited is retranslated even when writing failed.
  if (form_) TranslateForm(form_);
  Lagre->setEnabled(false);
  if (!written)
    ShowErrorBox(TranslateText(QStringLiteral("Save")),
                 TranslateText(QStringLiteral("The language file could not be written")) + QStringLiteral("\r\r") +
                     file);
  if (!refused.isEmpty())
    ShowErrorBox(TranslateText(QStringLiteral("Save")),
                 TranslateText(QStringLiteral("Not saved, the language file cannot hold these rows:")) +
                     QStringLiteral("\r\r") + refused.join(QStringLiteral("\r")));
}

void TEditTransForm::AvsluttClick() {
  // Stores the size and text column width under the keys the constructor reads, then closes the
  // dialog as rejected.
  WriteIniKeys(kLayoutIniFile, kProgramSection,
               {{LayoutKey("Height"), QString::number(height())},
                {LayoutKey("Width"), QString::number(width())},
                {LayoutKey("Colwidth1"), QString::number(Grid->ColWidths(1))}});
  reject();
}
