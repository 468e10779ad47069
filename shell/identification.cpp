/*
 * Edits the users' menu rights in a grid. There is one column per stored user with their name in
 * row 0, and column 0 holds the captions of the right rows built from kRows. FormShow reloads
 * everything from the User, Counter and Program settings on each show, filling and then hiding the
 * rows this plant has no use for. Any edit turns Lagre on. LagreClick writes each user's rights as
 * one semicolon list, together with the names, the user count, Adm and SMSWarning, in one call,
 * and writes SystemNumber on its own. The popup menu acts on the column last right-clicked. The
 * loading_ flag keeps SystemNumberChange quiet while FormShow fills the fields.
 */
#include "shell/identification.h"

#include <QAction>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "core/ask_form.h"
#include "core/col_width_form.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/rights.h"
#include "core/translation.h"
#include "platform/message_box.h"

TIdentification* Identification = nullptr;

// A missing or zero count gives 1, and a count above kMaxStoredUsers gives kMaxStoredUsers, the
// same range as the AntallBrukere spin box.
int StoredUserCount() {
  return std::clamp(ReadVarFilInt(QStringLiteral("User"), QStringLiteral("NumberOfUsers"), 1), 1, kMaxStoredUsers);
}

namespace {

const QString kEditorUser = QStringLiteral("User");
const QString kEditorCounter = QStringLiteral("Counter");
const QString kEditorProgram = QStringLiteral("Program");
// The width every column gets in FormShow before the layout file's stored widths are applied over
// it.
constexpr int kEditorColumnWidth = 50;

// The layout file's keys of the grid's widths: "Grid1Colwidth<c>".
QString ColumnWidthPrefix(const QObject& grid) { return grid.objectName() + QStringLiteral("Colwidth"); }

// When a row of the grid is hidden.
enum class Hidden {
  Never,
  Always,
  Micro,
  NoWashers,
  NoTunnels,
  NoMcu1,
  NoMcu2,
  NoTanks,
  NoTerminals,
  NoCustomers,
  NoMcu1OrMicro,
  NoDayTanksOrMicro,
  NoRedosing,
};

// One right row: its number prefix, then a translated text (falling back to english) and a suffix,
// the rule that hides it, and an optional translated hint.
struct RightRow {
  const char* prefix;
  int text;  // the window's numbered text; 0: none
  const char* english;
  const char* suffix;
  Hidden hidden;
  int hint = 0;
  const char* hintText = nullptr;
};

// Row r of the grid is field r of the rights row.
constexpr RightRow kRows[TIdentification::kRightRows] = {
    {"01 :[", 202, "MainMenu", "]", Hidden::Never, 302, "Set to on, to activate MainMenu for current user"},
    {"02 :", 203, "WashExtractors", "", Hidden::NoWashers, 303,
     "Set to on, to activate submenu washextractors for current user"},
    {"03 :-> ", 204, "Dosings", "", Hidden::NoWashers, 304,
     "Set to on, to activate the dosingmenu washextractors for current user"},
    {"04 :-> ", 205, "DosingSetups", "", Hidden::NoWashers},
    {"05 :-> ", 206, "Configuration", "", Hidden::NoWashers},
    {"06 :[", 209, "Tunnels", "]", Hidden::NoTunnels},
    {"07 :-> ", 210, "Dosings", "", Hidden::NoTunnels},
    {"08 :-> ", 211, "DosingSetups", "", Hidden::NoTunnels},
    {"09 :-> ", 212, "Configuration", "", Hidden::NoTunnels},
    {"10 :->-> ", 213, "Save active", "", Hidden::Never},
    {"11 :->-> ", 214, "Calibrate pumps", "", Hidden::Never},
    {"12 :->-> ", 215, "Column test", "", Hidden::Micro},
    {"13 :[", 225, "Service", "]", Hidden::Micro},
    {"14 :-> ", 226, "Service Update", "", Hidden::Micro},
    {"15 :-> ", 228, "Language", "", Hidden::Micro},
    {"16 :->", 259, "Tools Menu", "", Hidden::Never},
    {"17 :[", 230, "MCU-1 I/O", "]", Hidden::NoMcu1},
    {"18 :[", 231, "MCU-2 I/0", "]", Hidden::NoMcu2},
    {"19 :-> ", 232, "Calibrate", "", Hidden::Micro},
    {"20 :-> ", 233, "Activate OutPuts", "", Hidden::Never},
    {"21 :-> ", 234, "Rename I/O", "", Hidden::Micro},
    {"22 :[", 235, "Counters", "]", Hidden::Micro},
    {"23 :[", 262, "Adjust time", "]", Hidden::Never},
    {"24 :[", 237, "Tanks", "]", Hidden::NoTanks},
    {"25 :", 0, "", "", Hidden::Always},
    {"26 :[", 238, "Util]", "", Hidden::Never},
    {"27 :-> ", 264, "Setup", "", Hidden::Never},
    {"28 :-> ", 243, "Terminals", "", Hidden::NoTerminals},
    {"29 :-> ", 244, "Directory", "", Hidden::Never},
    {"30 :-> ", 245, "Language file", "", Hidden::Never},
    {"31 :-> ", 246, "Customers", "", Hidden::NoCustomers},
    {"32 :-> ", 247, "TagEdit", "", Hidden::Never},
    {"33 :", 248, "Backup to USB drive", "", Hidden::Never},
    {"34 :", 250, "Modify logg validation", "", Hidden::Micro},
    {"35 :", 260, "Product Specific gravity", "", Hidden::Micro},
    {"36 :", 251, "Read database from disk", "", Hidden::Micro},
    {"37 :", 0, "", "", Hidden::Always},
    {"38 :", 252, "Change wash process", "", Hidden::Micro},
    {"39 :", 253, "Powder in manuel mode", "", Hidden::Always},
    {"40 :", 254, "Set MCU1 Activ", "", Hidden::NoMcu1OrMicro},
    {"41 :", 255, "Set MCU2 Activ", "", Hidden::NoMcu2},
    {"42 :", 256, "pH regulation", "", Hidden::Micro},
    {"43 :", 257, "Edit tunnel Prg/Kg/Cust", "", Hidden::Micro},
    {"44 :", 258, "Control Of DayTank Pump", "", Hidden::NoDayTanksOrMicro},
    {"45 :", 261, "OutPutRestrictionOverWrite", "", Hidden::Micro},
    {"46 :", 266, "Redosing control", "", Hidden::NoRedosing},
};

// A Micro system names rows 10, 11 and 19 after its own menus.
struct MicroCaption {
  int row;
  const char* prefix;
  int text;
  const char* english;
};
// Applied after the general captions, and only on a Micro plant. Row 19 has no text, so its
// caption there is just "19 :-> ".
constexpr MicroCaption kMicroCaptions[] = {
    {10, "10 :-> ", 265, "Save Dosings"},
    {11, "11 :-> ", 263, "System config"},
    {19, "19 :-> ", 0, ""},
};

// Read from the settings by FormShow. RowHidden takes the washer, tunnel, MCU, terminal and
// customer counts from globals instead.
struct PlantShape {
  bool micro = false;
  int tanks = 0;
  int dayTanks = 0;
  bool redosing = false;
};

// The return after the switch is reached only for a value outside Hidden.
bool RowHidden(Hidden hidden, const PlantShape& plant) {
  switch (hidden) {
    case Hidden::Never: return false;
    case Hidden::Always: return true;
    case Hidden::Micro: return plant.micro;
    case Hidden::NoWashers: return NumberOfWashers == 0;
    case Hidden::NoTunnels: return NumberOfTunnels == 0;
    case Hidden::NoMcu1: return NumberOfMCU1 == 0;
    case Hidden::NoMcu2: return NumberOfMCU2 == 0;
    case Hidden::NoTanks: return plant.tanks == 0;
    case Hidden::NoTerminals: return NumberOfTerminals == 0;
    case Hidden::NoCustomers: return !CustomerInUse;
    case Hidden::NoMcu1OrMicro: return NumberOfMCU1 == 0 || plant.micro;
    case Hidden::NoDayTanksOrMicro: return plant.dayTanks == 0 || plant.micro;
    case Hidden::NoRedosing: return !plant.redosing;
  }
  return false;
}

// UserKey("UserName", 3) gives "UserName3".
QString UserKey(const char* name, int user) { return QLatin1String(name) + QString::number(user); }

QLabel* SideCaption(QWidget* owner, const QString& text) {
  auto* label = new QLabel(text, owner);
  return label;
}

}  // namespace

TIdentification::TIdentification(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("Identification"));
  setWindowTitle(QStringLiteral("Setup users"));
  resize(760, 560);

  Grid1 = new TMultiGrid(this);
  Grid1->setObjectName(QStringLiteral("Grid1"));
  Grid1->SetDefaultColWidth(kEditorColumnWidth);

  auto* side = new QWidget(this);
  side->setObjectName(QStringLiteral("Panel1"));
  auto* form = new QFormLayout(side);
  // Changes to AntallBrukere, AdmNummer and SMSWarning run Grid1Click, so a change of the user
  // count resizes the grid at once.
  AntallBrukere = new QSpinBox(side);
  AntallBrukere->setObjectName(QStringLiteral("AntallBrukere"));
  AntallBrukere->setRange(1, kMaxStoredUsers);
  AdmNummer = new QSpinBox(side);
  AdmNummer->setObjectName(QStringLiteral("AdmNummer"));
  // A stored Adm above 10 cannot be shown, so LagreClick compares against storedAdm_ before
  // writing it back.
  AdmNummer->setRange(1, 10);
  AdmNummer->setValue(1);
  SystemNumber = new QSpinBox(side);
  SystemNumber->setObjectName(QStringLiteral("SystemNumber"));
  // Visible only with AdminAccess and editable only with ConstructorAccess (both set in FormShow).
  // A change here is confirmed by SystemNumberChange.
  SystemNumber->setRange(0, 4);
  CellLabel = new QLabel(side);
  CellLabel->setObjectName(QStringLiteral("CellLabel"));
  SMSWarning = new QLineEdit(side);
  SMSWarning->setObjectName(QStringLiteral("SMSWarning"));
  form->addRow(SideCaption(side, QStringLiteral("Users")), AntallBrukere);
  form->addRow(SideCaption(side, QStringLiteral("Adm")), AdmNummer);
  form->addRow(SideCaption(side, QStringLiteral("SMS warning")), SMSWarning);
  form->addRow(SystemNumber, CellLabel);

  Lagre = new QPushButton(QStringLiteral("Save"), this);
  Lagre->setObjectName(QStringLiteral("Lagre"));
  Lukke = new QPushButton(QStringLiteral("Close"), this);
  Lukke->setObjectName(QStringLiteral("Lukke"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Lagre);
  buttons->addWidget(Lukke);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Grid1, 1);
  layout->addWidget(side);
  layout->addLayout(buttons);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  auto item = [this](const char* name, const char* caption) {
    QAction* action = PopupMenu1->addAction(QLatin1String(caption));
    action->setObjectName(QLatin1String(name));
    return action;
  };
  Redigerbrukernavn1 = item("Redigerbrukernavn1", "Edit User Name");
  ChangePassword1 = item("ChangePassword1", "Change Password");
  ReadPassword1 = item("ReadPassword1", "Read Password");
  Colums1 = item("Colums1", "Colums");
  connect(Redigerbrukernavn1, &QAction::triggered, this, &TIdentification::Redigerbrukernavn1Click);
  connect(ChangePassword1, &QAction::triggered, this, &TIdentification::ChangePassword1Click);
  connect(ReadPassword1, &QAction::triggered, this, &TIdentification::ReadPassword1Click);
  connect(Colums1, &QAction::triggered, this, &TIdentification::Colums1Click);

  connect(Lagre, &QPushButton::clicked, this, &TIdentification::LagreClick);
  connect(Lukke, &QPushButton::clicked, this, &TIdentification::LukkeClick);
  connect(AntallBrukere, &QSpinBox::valueChanged, this, &TIdentification::Grid1Click);
  connect(AdmNummer, &QSpinBox::valueChanged, this, &TIdentification::Grid1Click);
  connect(SMSWarning, &QLineEdit::textChanged, this, &TIdentification::Grid1Click);
  connect(SystemNumber, &QSpinBox::valueChanged, this, &TIdentification::SystemNumberChange);
  // Any left click counts as a possible edit and turns Lagre on.
  Grid1->OnMouseUp = [this](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
    if (button == Qt::LeftButton) Grid1Click();
  };
  // PopupMenu1Popup runs before the menu opens, so popupColumn_ and the visible items already
  // match the clicked cell.
  Grid1->OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
    if (button != Qt::RightButton) return;
    PopupMenu1Popup(x, y);
    PopupMenu1->popup(Grid1->mapToGlobal(QPoint(x, y)));
  };
  Grid1->OnMouseMove = [this](Qt::KeyboardModifiers, int x, int y) {
    int col = -1, row = -1;
    Grid1->MouseToCell(QPoint(x, y), col, row);
    FormMouseMove(col, row);
  };
  Identification = this;
}

TIdentification::~TIdentification() {
  if (Identification == this) Identification = nullptr;
}

// Runs on every show, so edits that were never saved are replaced by the stored values.
void TIdentification::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  FormShow();
}

void TIdentification::closeEvent(QCloseEvent* event) {
  StoreColumnWidths();
  TBasisForm::closeEvent(event);
}

void TIdentification::FormShow() {
  // Stays true until the end so the setValue calls below do not open SystemNumberChange's
  // question.
  loading_ = true;
  // 1
  PlantShape plant;
  plant.tanks = ReadVarFilInt(kEditorProgram, QStringLiteral("NumberOfTanks"), 0);
  plant.micro = ReadVarFilInt(kEditorProgram, QStringLiteral("ZovMicro"), 0) > 0;
  plant.dayTanks = ReadVarFilInt(kEditorProgram, QStringLiteral("NumberOfDayTanks"), 0);
  // Stops at the first tunnel with RedosingActive; one such tunnel is enough to show row 46.
  for (int n = 1; n <= NumberOfTunnels && !plant.redosing; ++n)
    plant.redosing = ReadVarFilBool(QStringLiteral("Tunnel") + QString::number(n), QStringLiteral("RedosingActive"), false);
  ReadPassword1->setVisible(ConstructorAccess);
  SystemNumber->setVisible(AdminAccess);
  SystemNumber->setReadOnly(!ConstructorAccess);
  // The file's value is kept apart from what the spin box shows, because setValue clamps to 0..4:
  // a stored 7 is shown as 4.
  storedSystemNumber_ = ReadVarFilInt(kEditorCounter, QStringLiteral("SystemNumber"), 0);
  SystemNumber->setValue(storedSystemNumber_);

  // 2
  Grid1->SetRowCount(kRightRows + 1);
  Grid1->SetFixedRows(1);
  Grid1->SetFixedCols(1);
  setWindowTitle(QStringLiteral("[") + objectName() + QStringLiteral("] ") +
                 ReadVarFil(kEditorProgram, QStringLiteral("Projectname"), QString()));

  // 3
  const int users = StoredUserCount();
  AntallBrukere->setValue(users);
  Grid1->SetColCount(users + 1);
  Grid1->SetCells(0, 0, TranslateFormText(this, 201, QStringLiteral("Active Menus")));
  for (int i = 1; i <= users; ++i)
    Grid1->SetCells(i, 0, ReadVarFil(kEditorUser, UserKey("UserName", i), QStringLiteral("????")));
  // Every column is reset to the default width, and then the layout file's Grid1Colwidth entries
  // override the ones it holds.
  for (int c = 0; c < Grid1->ColCount(); ++c) Grid1->SetColWidths(c, kEditorColumnWidth);
  LoadGridColumnWidths(QLatin1String(kLayoutIniFile), kEditorProgram, ColumnWidthPrefix(*Grid1), *Grid1);

  // 4, 7: every row a row of check boxes; rows a user of this plant has no use for are
  // hidden but keep their values.
  for (int r = 1; r <= kRightRows; ++r) {
    const RightRow& row = kRows[r - 1];
    QString caption = QLatin1String(row.prefix);
    if (row.text > 0) caption += TranslateFormText(this, row.text, QLatin1String(row.english)) + QLatin1String(row.suffix);
    Grid1->SetCells(0, r, caption);
    Grid1->SetObjects(0, r, kCheckBoxMarker);
    if (row.hint > 0) Grid1->Structs().GetCell(0, r)->Hint = TranslateFormText(this, row.hint, QLatin1String(row.hintText));
    Grid1->SetRowHeights(r, RowHidden(row.hidden, plant) ? 0 : Grid1->DefaultRowHeight());
  }
  if (plant.micro) {
    for (const MicroCaption& micro : kMicroCaptions) {
      QString caption = QLatin1String(micro.prefix);
      if (micro.text > 0) caption += TranslateFormText(this, micro.text, QLatin1String(micro.english));
      Grid1->SetCells(0, micro.row, caption);
    }
  }

  // 5
  for (int i = 1; i <= users; ++i) {
    // Field r - 1 of the list fills row r, and missing fields leave the row empty. The saved form
    // ends in ";", so "1;0;" splits into "1", "0" and an empty last field that no row reads.
    const QStringList fields = ReadVarFil(kEditorUser, QString::number(i), QString()).split(QLatin1Char(';'));
    for (int r = 1; r <= kRightRows; ++r) Grid1->SetCells(i, r, r <= fields.size() ? fields[r - 1] : QString());
  }

  // 6
  storedAdm_ = ReadVarFilInt(kEditorUser, QStringLiteral("Adm"), AdmNummer->value());
  AdmNummer->setValue(storedAdm_);
  shownAdm_ = AdmNummer->value();
  SMSWarning->setText(ReadVarFil(kEditorUser, QStringLiteral("SMSWarning"), QString()));
  SMSWarning->setReadOnly(!AdminAccess);

  // 8
  Lagre->setEnabled(false);
  // The setValue and setText calls above fire Grid1Click and turn Lagre on, so step 8 switches it
  // off again. The shown values recorded here are what LagreClick and SystemNumberChange compare
  // against.
  shownSystemNumber_ = SystemNumber->value();
  shownOnce_ = true;
  loading_ = false;
}

// Lowering the user count drops columns at once, and LagreClick walks the grid's columns, so only
// the users still shown get a rights row written.
void TIdentification::Grid1Click() {
  Lagre->setEnabled(true);
  Grid1->SetColCount(AntallBrukere->value() + 1);
}

void TIdentification::LagreClick() {
  // The users' keys in one rewrite of the file.
  std::vector<std::pair<QString, QString>> user;
  // Guards against a grid with fewer rows than kRows, so no missing row is read.
  const int lastRow = std::min(kRightRows, Grid1->RowCount() - 1);
  for (int i = 1; i < Grid1->ColCount(); ++i) {
    QString row;
    // Each field is followed by ";", so three rights 1, 0, 1 are stored as "1;0;1;".
    for (int r = 1; r <= lastRow; ++r) row += Grid1->Cells(i, r) + QLatin1Char(';');
    user.emplace_back(QString::number(i), row);
  }
  // A level number or group stored outside what the fields can show is kept unless the
  // user changed the field.
  if (AdmNummer->value() != shownAdm_ || shownAdm_ == storedAdm_)
    user.emplace_back(QStringLiteral("Adm"), QString::number(AdmNummer->value()));
  // Names are limited by both the user count and the grid's columns, so a count raised without a
  // grid resize writes no missing names.
  for (int i = 1; i <= AntallBrukere->value() && i < Grid1->ColCount(); ++i)
    user.emplace_back(UserKey("UserName", i), Grid1->Cells(i, 0));
  user.emplace_back(QStringLiteral("NumberOfUsers"), QString::number(AntallBrukere->value()));
  user.emplace_back(QStringLiteral("SMSWarning"), SMSWarning->text());
  WriteVarFilKeys(kEditorUser, user);
  // Same rule as Adm, written to the Counter section apart from the users' keys.
  if (SystemNumber->value() != shownSystemNumber_ || shownSystemNumber_ == storedSystemNumber_)
    WriteVarFil(kEditorCounter, QStringLiteral("SystemNumber"), QString::number(SystemNumber->value()));
  Lagre->setEnabled(false);
}

void TIdentification::StoreColumnWidths() {
  SaveGridColumnWidths(QLatin1String(kLayoutIniFile), kEditorProgram, ColumnWidthPrefix(*Grid1), *Grid1);
}

void TIdentification::LukkeClick() { close(); }

// Remembers the clicked column for the actions that follow. Name and password changes are offered
// only when the click was on the name row.
void TIdentification::PopupMenu1Popup(int x, int y) {
  int row = -1;
  Grid1->MouseToCell(QPoint(x, y), popupColumn_, row);
  Redigerbrukernavn1->setVisible(row == 0);
  ChangePassword1->setVisible(row == 0);
}

// Column 0 holds the captions and has no user, so it is rejected along with any column outside the
// grid.
bool TIdentification::UserColumnChosen() {
  if (popupColumn_ >= 1 && popupColumn_ < Grid1->ColCount()) return true;
  ShowErrorBox(TranslateText(QStringLiteral("Sorry, selection error")) + QStringLiteral(" !!"),
               TranslateText(QStringLiteral("Please reselect the user label")));
  return false;
}

// The new name is written to the file at once, without waiting for Lagre. Without AskForm, nothing
// happens.
void TIdentification::Redigerbrukernavn1Click() {
  if (!UserColumnChosen()) return;
  const int user = popupColumn_;
  QString name = Grid1->Cells(user, 0);
  bool ok = false;
  if (!AskForm) return;
  AskForm->Ask(Redigerbrukernavn1->text(), TranslateText(QStringLiteral("New user name")), name, ok, true);
  if (!ok) return;
  Grid1->SetCells(user, 0, name);
  WriteVarFil(kEditorUser, UserKey("UserName", user), name);
}

void TIdentification::ChangePassword1Click() {
  if (!UserColumnChosen()) return;
  const int user = popupColumn_;
  const QString name = Grid1->Cells(user, 0);
  // "*" asks for a password: the entry starts empty and masked, never with the old one.
  QString password = QStringLiteral("*");
  bool ok = false;
  if (!AskForm) return;
  AskForm->Ask(ChangePassword1->text(), TranslateText(QStringLiteral("Password")) + QStringLiteral("  ") + name,
               password, ok, true);
  if (!ok) return;
  // The password is written at once, in the form ScramblePassword makes, under "Password<n>" for
  // the chosen column.
  WriteVarFil(kEditorUser, UserKey("Password", user), ScramblePassword(password));
  ShowErrorBox(QStringLiteral("Change Password"), TranslateText(QStringLiteral("Password")) + QStringLiteral(": ") +
                                                      name + QStringLiteral(", ") +
                                                      TranslateText(QStringLiteral("is now updated")));
}

void TIdentification::ReadPassword1Click() {
  // Only the constructor reads passwords back; a hidden item is no guard on its own.
  if (!ConstructorAccess) return;
  if (!UserColumnChosen()) return;
  ShowMessageBox(QStringLiteral("Password"),
                 QStringLiteral("Password value:") +
                     UnscramblePassword(ReadVarFil(kEditorUser, UserKey("Password", popupColumn_), QString())));
}

// This Yes writes the widths under the grid's own name with prefix "Col". closeEvent still writes
// them under Program with prefix "Grid1Colwidth", which is the set FormShow loads.
void TIdentification::Colums1Click() {
  if (!ColWidthForm || !ColWidthForm->EditColumnWidths(Grid1, 0)) return;
  zov::MessageBoxRequest box;
  box.caption = QStringLiteral("Colwidths");
  box.text = QStringLiteral("Save?");
  box.icon = zov::BoxIcon::Question;
  box.buttons = zov::BoxButtons::YesNo;
  if (zov::ShowBox(box) == zov::IdYes)
    SaveGridColumnWidths(QLatin1String(kLayoutIniFile), Grid1->objectName(), QStringLiteral("Col"), *Grid1);
}

// Ignored while loading, before the first show, and when the value is back at the shown one. Yes
// turns Lagre on. No puts the shown value back with loading_ set, so the reset does not ask again.
void TIdentification::SystemNumberChange() {
  if (loading_ || !shownOnce_ || SystemNumber->value() == shownSystemNumber_) return;
  zov::MessageBoxRequest box;
  box.caption = QStringLiteral("User handling");
  box.text = QStringLiteral("Do you realy whant to modify master password Group ??");
  box.icon = zov::BoxIcon::Warning;
  box.buttons = zov::BoxButtons::YesNo;
  if (zov::ShowBox(box) == zov::IdYes) {
    Lagre->setEnabled(true);
    return;
  }
  loading_ = true;
  SystemNumber->setValue(shownSystemNumber_);
  loading_ = false;
}

// Reacts only over user columns (the name row included), for example "Row:3. Col:2 (<name>).".
void TIdentification::FormMouseMove(int col, int row) {
  if (col < 1 || col >= Grid1->ColCount() || row < 0) return;
  CellLabel->setText(TranslateText(QStringLiteral("Row")) + QStringLiteral(":") + QString::number(row) +
                     QStringLiteral(". ") + TranslateText(QStringLiteral("Col")) + QStringLiteral(":") +
                     QString::number(col) + QStringLiteral(" (") + Grid1->Cells(col, 0) + QStringLiteral(")."));
}
