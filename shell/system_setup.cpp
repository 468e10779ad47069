/*
 * Builds a tabbed setup dialog from a table of setting keys. For each row it creates a widget of
 * the row's kind, places it on its page's form or in a group box made on first use, and connects
 * the row's handler. FormShow loads the store, shows every loaded row in its field (COM rows after
 * the port labels they depend on), fills the two tables, applies visibility, then reads the fields
 * back and marks the result as loaded. LagreClick reads the fields into the store and saves them.
 * The maps fields_, pages_ and forms_ let every method reach a widget by its component name.
 */
#include "shell/system_setup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <climits>

#include "core/colour_settings.h"
#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/grid_draw.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/rights.h"
#include "core/settings_rows.h"
#include "platform/clock.h"
#include "platform/file_paths.h"
#include "platform/message_box.h"
#include "shell/neighbour_services.h"

// Set by the constructor. The destructor clears it only while it still points at that same
// instance, so a newer form is never unset by an older one.
TSystemSetup* SystemSetup = nullptr;

namespace {

// Section of the settings file that FormShow reads the ExtraFile, AllUsersOut and RS422CheckTime
// keys from.
const QString kSetupProgram = QStringLiteral("Program");

// Items of every baud-rate combo. The combo is editable, so a rate not in this list can still be
// typed.
const char* const kBaudRates[] = {"300", "600", "1200", "2400", "4800", "9600", "19200", "38400", "115200"};

// The caption of a group box by its component name.
QString SetupGroupCaption(const QString& name) {
  // Group names missing from this map get an empty caption, the same as FtpPanel and Panel8, which
  // are listed with an empty one.
  static const std::map<QString, QString> captions = {
      {QStringLiteral("GroupBox11"), QStringLiteral("Service Com setups")},
      {QStringLiteral("GroupBox10"), QStringLiteral("MCU Com setups")},
      {QStringLiteral("MicroBox"), QStringLiteral("Com setup for Zov-Micro")},
      {QStringLiteral("GroupBox1"), QStringLiteral("Com setup for Primus or DMis protocol")},
      {QStringLiteral("DataExchangeGroup"), QStringLiteral("Data Exchange setups")},
      {QStringLiteral("HygieneGroup"), QStringLiteral("Chemical hygine product")},
      {QStringLiteral("KlorGroup"), QStringLiteral("Kloring")},
      {QStringLiteral("GroupBox9"), QStringLiteral("Mail setups and test")},
      {QStringLiteral("GroupBox13"), QStringLiteral("SMS setup and test")},
      {QStringLiteral("FtpPanel"), QString()},
      {QStringLiteral("Panel8"), QString()},
  };
  const auto it = captions.find(name);
  return it == captions.end() ? QString() : it->second;
}

// Rows of these kinds are shown only after RefreshComPortLabels has run. The group box made for
// such a row also gets a "Com" port label.
bool IsComKind(SetupKind kind) {
  return kind == SetupKind::ComBaud || kind == SetupKind::ComBit || kind == SetupKind::ComParity ||
         kind == SetupKind::ComStopBits;
}

}  // namespace

// BuildPages must run first: it creates PageControl1 and the fields_ map that the layout below and
// the event-filter loop use.
TSystemSetup::TSystemSetup(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("SystemSetup"));
  setWindowTitle(QStringLiteral("[SystemSetup]"));
  resize(760, 620);
  BuildPages();
  BuildToolPages();

  Lukke = new QPushButton(QStringLiteral("Close"), this);
  Lukke->setObjectName(QStringLiteral("Lukke"));
  Button3 = new QPushButton(QStringLiteral("Stop Zov-Control"), this);
  Button3->setObjectName(QStringLiteral("Button3"));
  Lagre = new QPushButton(QStringLiteral("Save"), this);
  Lagre->setObjectName(QStringLiteral("Lagre"));
  // With auto-default off, a focused button does not become the dialog's default, so Enter in a
  // field clicks none of these buttons.
  for (QPushButton* b : {Lukke, Button3, Lagre}) b->setAutoDefault(false);
  auto* bar = new QHBoxLayout;
  bar->addWidget(Lukke);
  bar->addStretch(1);
  bar->addWidget(Button3);
  bar->addWidget(Lagre);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl1, 1);
  layout->addLayout(bar);

  connect(Lukke, &QPushButton::clicked, this, &TSystemSetup::LukkeClick);
  connect(Button3, &QPushButton::clicked, this, &TSystemSetup::Button3Click);
  connect(Lagre, &QPushButton::clicked, this, &TSystemSetup::LagreClick);
  // Both start disabled. FormShow disables them again on every showing, after the fields have been
  // loaded.
  Lagre->setEnabled(false);
  Button3->setEnabled(false);
  // Field returns nullptr for a name the key table lacks, so both controls must exist as rows
  // before this line runs.
  for (const char* name : {"StoppTid1", "SyncClockMail"}) Field(QLatin1String(name))->installEventFilter(this);
  SystemSetup = this;
}

TSystemSetup::~TSystemSetup() {
  if (SystemSetup == this) SystemSetup = nullptr;
}

// addPage wraps each page in a frameless scroll area holding a form layout. It records the page in
// pages_ and the form in forms_ under the page's name, where FormOf and the key loop look them up.
void TSystemSetup::BuildPages() {
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  auto addPage = [this](QTabWidget* tabs, const QString& name, const QString& caption) {
    auto* page = new QWidget;
    page->setObjectName(name);
    auto* outer = new QVBoxLayout(page);
    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget(scroll);
    auto* form = new QFormLayout(inner);
    scroll->setWidget(inner);
    outer->addWidget(scroll);
    tabs->addTab(page, caption);
    pages_[name] = page;
    forms_[name] = form;
    return page;
  };
  for (const SetupPage& p : SystemSetupPages())
    addPage(PageControl1, QLatin1String(p.name), QLatin1String(p.caption));

  // Created without a parent. It gets one when it is added as a row of the Customer page's form
  // after the key loop.
  PageControl2 = new QTabWidget;
  PageControl2->setObjectName(QStringLiteral("PageControl2"));
  addPage(PageControl2, QStringLiteral("CustomerPage1"), QStringLiteral("Trolley washer"));
  addPage(PageControl2, QStringLiteral("CustomerPage2"), QStringLiteral("Water filling"));
  addPage(PageControl2, QStringLiteral("CustomerPage3"), QStringLiteral("Chlorine dosing"));

  // Rows go to their forms in table order, so a form's rows appear in the order the table lists
  // them.
  for (const SetupKey& row : SystemSetupKeys()) {
    const QString control = QLatin1String(row.control);
    if (fields_.count(control)) continue;  // a key written twice has one field
    QFormLayout* form = FormOf(row);
    QWidget* field = BuildField(row, form->parentWidget());
    fields_[control] = field;
    // Check boxes carry their caption on the box itself and the lost-comm table spans the form, so
    // these take a full row and get no separate label.
    const bool box = row.kind == SetupKind::Bool || row.kind == SetupKind::DemoFlag || row.kind == SetupKind::ComParity;
    if (box || row.kind == SetupKind::LostCommTable) {
      form->addRow(field);
    } else {
      auto* label = new QLabel(QLatin1String(row.caption), form->parentWidget());
      label->setObjectName(QStringLiteral("Label") + control);
      form->addRow(label, field);
      // Kept so that RefreshKlorTellerLabel can change the caption of this row later.
      if (control == QLatin1String("KlorTeller")) KlorTellerLabel = label;
    }
    // The handler is connected only after the field is in its form. Nothing has been loaded at
    // this point.
    BindHandler(row, field);
    // What stands beside some fields.
    if (control == QLatin1String("Spraak")) {
      Button1 = new QPushButton(QStringLiteral("..."), form->parentWidget());
      Button1->setObjectName(QStringLiteral("Button1"));
      Button1->setAutoDefault(false);
      form->addRow(QString(), Button1);
      connect(Button1, &QPushButton::clicked, this, &TSystemSetup::Button1Click);
    } else if (control == QLatin1String("HygieneProdukt")) {
      ProductName = new QLabel(QStringLiteral("Not in use"), form->parentWidget());
      ProductName->setObjectName(QStringLiteral("ProductName"));
      form->addRow(QString(), ProductName);
    } else if (control == QLatin1String("Edit2")) {
      Button14 = new QPushButton(QStringLiteral("Show file"), form->parentWidget());
      Button14->setObjectName(QStringLiteral("Button14"));
      Button14->setAutoDefault(false);
      form->addRow(QString(), Button14);
      connect(Button14, &QPushButton::clicked, this, &TSystemSetup::Button14Click);
    }
  }

  // The Customer page holds its routines' pages.
  forms_[QStringLiteral("Customer")]->addRow(PageControl2);

  // The MCU version table and the communication trace of "MCU Setups".
  QFormLayout* mcu = forms_[QStringLiteral("TabSheet2")];
  // Two columns: the MCU address and the version that FillVersionTable reads from the settings
  // file on each showing.
  Grid1 = new TStringGridDraw(mcu->parentWidget());
  Grid1->setObjectName(QStringLiteral("Grid1"));
  Grid1->SetColCount(2);
  Grid1->SetFixedCols(0);
  Grid1->setMinimumHeight(120);
  auto* versionLabel = new QLabel(QStringLiteral("MCU Version table"), mcu->parentWidget());
  versionLabel->setObjectName(QStringLiteral("LabelGrid1"));
  mcu->addRow(versionLabel, Grid1);
  auto* trace = new QWidget(mcu->parentWidget());
  trace->setObjectName(QStringLiteral("TraceRow"));
  auto* traceLayout = new QHBoxLayout(trace);
  traceLayout->setContentsMargins(0, 0, 0, 0);
  // Only the time part is displayed. FormShow sets the whole date-time from RS422CheckTime.
  LoggeTid1 = new QDateTimeEdit(trace);
  LoggeTid1->setObjectName(QStringLiteral("LoggeTid1"));
  LoggeTid1->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  Start = new QPushButton(QStringLiteral("Start"), trace);
  Start->setObjectName(QStringLiteral("Start"));
  Start->setAutoDefault(false);
  Start->hide();
  traceLayout->addWidget(LoggeTid1);
  traceLayout->addWidget(Start);
  auto* traceLabel = new QLabel(QStringLiteral("MCU communication logging"), mcu->parentWidget());
  traceLabel->setObjectName(QStringLiteral("LabelLoggeTid1"));
  mcu->addRow(traceLabel, trace);
  connect(LoggeTid1, &QDateTimeEdit::dateTimeChanged, this, &TSystemSetup::LoggeTid1Change);
  connect(Start, &QPushButton::clicked, this, &TSystemSetup::StartClick);

  // The MCU/Machine table's pop-up.
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  SelectMCU1 = PopupMenu1->addAction(QStringLiteral("Select MCU"));
  SelectMCU1->setObjectName(QStringLiteral("SelectMCU1"));
  connect(SelectMCU1, &QAction::triggered, this, &TSystemSetup::SelectMCU1Click);
  // Grid is assigned only when BuildField meets the LostCommTable row, so the key table must
  // contain that row. The click point comes in viewport coordinates and is mapped to the screen
  // for the menu.
  Grid->OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
    if (button != Qt::RightButton) return;
    PopupMenu1Popup();
    PopupMenu1->popup(Grid->viewport()->mapToGlobal(QPoint(x, y)));
  };

  // Fields that start hidden until their box is ticked.
  for (const char* name : {"Edit2"}) SetShown(Field(QLatin1String(name)), false);
  // Button14 exists only if the key table has an Edit2 row. ApplyVisibility shows it again when
  // queue checking is ticked.
  Button14->hide();
  // Both groups start hidden. ApplyVisibility shows each one when its check box, ErrordosingUnit
  // or FellesDataSignaler, is ticked.
  if (QWidget* group = findChild<QGroupBox*>(QStringLiteral("ErrorDosingGroup"))) group->hide();
  if (QWidget* group = findChild<QGroupBox*>(QStringLiteral("DataExchangeGroup"))) group->hide();
  Grid->hide();
}

// A row with no group goes to its page's form. The first row naming a group creates the box inside
// that row's page, and later rows of the group reuse its form from forms_. The Com port label is
// added only when that first row is of a COM kind, and it is stored under the row's comGroup
// index.
QFormLayout* TSystemSetup::FormOf(const SetupKey& row) {
  const QString page = QLatin1String(row.page);
  if (!row.group) return forms_.at(page);
  const QString group = QLatin1String(row.group);
  auto it = forms_.find(group);
  if (it != forms_.end()) return it->second;
  QFormLayout* pageForm = forms_.at(page);
  auto* box = new QGroupBox(SetupGroupCaption(group), pageForm->parentWidget());
  box->setObjectName(group);
  auto* form = new QFormLayout(box);
  pageForm->addRow(box);
  forms_[group] = form;
  if (IsComKind(row.kind)) {
    auto* port = new QLabel(QStringLiteral("?"), box);
    port->setObjectName(group + QStringLiteral("Port"));
    form->addRow(QStringLiteral("Com"), port);
    ComPortLabels[static_cast<std::size_t>(row.comGroup)] = port;
    ComGroups[static_cast<std::size_t>(row.comGroup)] = box;
  }
  return form;
}

// The switch covers every SetupKind, so field is never left null for a known kind. Each field's
// object name is the row's control name, which findChild and Field lookups depend on.
QWidget* TSystemSetup::BuildField(const SetupKey& row, QWidget* owner) {
  const QString control = QLatin1String(row.control);
  QWidget* field = nullptr;
  switch (row.kind) {
    case SetupKind::Int:
    case SetupKind::ComBit:
    case SetupKind::ComStopBits: {
      auto* spin = new QSpinBox(owner);
      // With NoLimit the spin box accepts almost the full int range instead of the row's min and
      // max.
      if (row.Has(SetupFlag::NoLimit))
        spin->setRange(INT_MIN + 1, INT_MAX);
      else
        spin->setRange(row.min, row.max);
      field = spin;
      break;
    }
    case SetupKind::Bool:
    case SetupKind::DemoFlag:
    case SetupKind::ComParity:
      field = new QCheckBox(QLatin1String(row.caption), owner);
      break;
    case SetupKind::ComBaud: {
      auto* combo = new QComboBox(owner);
      combo->setEditable(true);
      for (const char* rate : kBaudRates) combo->addItem(QLatin1String(rate));
      field = combo;
      break;
    }
    case SetupKind::Colour: {
      auto* panel = new QPushButton(owner);
      panel->setAutoDefault(false);
      panel->setFlat(true);
      panel->setAutoFillBackground(true);
      panel->setMinimumSize(80, 24);
      // Panel11 points at the button of the colour row built last. ShowMessageColour and
      // Panel11Click use that pointer.
      Panel11 = panel;
      connect(panel, &QPushButton::clicked, this, &TSystemSetup::Panel11Click);
      field = panel;
      break;
    }
    case SetupKind::LostCommTable: {
      Grid = new TStringGridDraw(owner);
      Grid->SetColCount(2);
      Grid->SetOptions(Grid->Options() | goEditing);
      Grid->setMinimumHeight(140);
      field = Grid;
      break;
    }
    case SetupKind::Display:
      field = new QLabel(owner);
      break;
    case SetupKind::Text:
    case SetupKind::Registry:
    case SetupKind::MailPassword:
    case SetupKind::FtpPassword: {
      auto* edit = new QLineEdit(owner);
      // An FtpPassword field is always masked. Other text kinds are masked only when they carry
      // the Password flag.
      if (row.Has(SetupFlag::Password) || row.kind == SetupKind::FtpPassword) edit->setEchoMode(QLineEdit::Password);
      if (row.kind == SetupKind::Text && !row.Has(SetupFlag::NoLimit)) LimitTextOnLeave(edit, row.min, row.max);
      field = edit;
      break;
    }
  }
  field->setObjectName(control);
  return field;
}

// Example with min 1 and max 99: typing "250" leaves "99", " 5 " becomes "5", and "abc" becomes
// "1". Clearing the modified flag afterwards stops a second clamp on the next focus loss.
void TSystemSetup::LimitTextOnLeave(QLineEdit* edit, int min, int max) {
  // A text field keeps the stored text as it is; only an edit by the user is limited to
  // the range, when the user leaves the field (a text that is no number gives the minimum).
  connect(edit, &QLineEdit::editingFinished, this, [edit, min, max] {
    // ShowRow clears the modified flag after setting loaded text, so a stored value outside the
    // range is never changed here.
    if (!edit->isModified()) return;
    bool ok = false;
    int value = edit->text().trimmed().toInt(&ok);
    if (!ok) value = min;
    value = std::clamp(value, min, max);
    edit->setText(QString::number(value));
    edit->setModified(false);
  });
}

// Picks the change signal by widget type, testing in this order. Fields that are none of these
// types get no handler even if their row names one. The grid uses its own OnSetEditText callback.
void TSystemSetup::BindHandler(const SetupKey& row, QWidget* field) {
  const SetupHandler handler = row.handler;
  if (handler == SetupHandler::None) return;
  auto run = [this, handler] { RunHandler(handler); };
  if (auto* spin = qobject_cast<QSpinBox*>(field))
    connect(spin, &QSpinBox::valueChanged, this, run);
  else if (auto* box = qobject_cast<QCheckBox*>(field))
    connect(box, &QCheckBox::toggled, this, run);
  else if (auto* combo = qobject_cast<QComboBox*>(field))
    connect(combo, &QComboBox::currentTextChanged, this, run);
  else if (auto* edit = qobject_cast<QLineEdit*>(field))
    connect(edit, &QLineEdit::textChanged, this, run);
  else if (field == Grid)
    Grid->OnSetEditText = [run](int, int, const QString&) { run(); };
}

// Every handler runs through this switch. The last three are forwarded together to RunPageHandler.
void TSystemSetup::RunHandler(SetupHandler handler) {
  switch (handler) {
    case SetupHandler::None: break;
    case SetupHandler::MCUPortChange: MCUPortChange(); break;
    case SetupHandler::AntallTankChange: AntallTankChange(); break;
    case SetupHandler::VisLagre: VisLagre(); break;
    case SetupHandler::UtGangsLoggingClick: UtGangsLoggingClick(); break;
    case SetupHandler::AlleUtClick: AlleUtClick(); break;
    case SetupHandler::EkstraFilClick: EkstraFilClick(); break;
    case SetupHandler::FellesDataSignalerClick: FellesDataSignalerClick(); break;
    case SetupHandler::ErrordosingUnitClick: ErrordosingUnitClick(); break;
    case SetupHandler::StoppVedMistetComClick: StoppVedMistetComClick(); break;
    case SetupHandler::DataExchangeLoggingClick: DataExchangeLoggingClick(); break;
    case SetupHandler::HygieneProduktChange: HygieneProduktChange(); break;
    case SetupHandler::AutoResetTimerSpinChange: AutoResetTimerSpinChange(); break;
    case SetupHandler::VaktHundClick: VaktHundClick(); break;
    case SetupHandler::VaktNrChange: VaktNrChange(); break;
    case SetupHandler::mailserver1Change:
    case SetupHandler::FtpClick:
    case SetupHandler::MonthReportClick: RunPageHandler(handler); break;
  }
}

// Returns nullptr for a control name that no row of the key table created.
QWidget* TSystemSetup::Field(const QString& control) const {
  const auto it = fields_.find(control);
  return it == fields_.end() ? nullptr : it->second;
}
// Each typed lookup returns nullptr both for an unknown name and for a field of another widget
// type.
QSpinBox* TSystemSetup::SpinField(const QString& control) const { return qobject_cast<QSpinBox*>(Field(control)); }
QLineEdit* TSystemSetup::TextField(const QString& control) const { return qobject_cast<QLineEdit*>(Field(control)); }
QCheckBox* TSystemSetup::BoxField(const QString& control) const { return qobject_cast<QCheckBox*>(Field(control)); }
QComboBox* TSystemSetup::ComboField(const QString& control) const { return qobject_cast<QComboBox*>(Field(control)); }

QWidget* TSystemSetup::Page(const QString& name) const {
  const auto it = pages_.find(name);
  return it == pages_.end() ? nullptr : it->second;
}

// Looks for the page in both tab widgets. It returns false for an unknown name and for a widget
// that is a tab of neither.
bool TSystemSetup::PageShown(const QString& name) const {
  QWidget* page = Page(name);
  if (!page) return false;
  for (QTabWidget* tabs : {PageControl1, PageControl2}) {
    const int index = tabs->indexOf(page);
    if (index >= 0) return tabs->isTabVisible(index);
  }
  return false;
}

// An unknown name gives a null page, which neither tab widget finds, so nothing changes.
void TSystemSetup::SetPageShown(const QString& name, bool shown) {
  QWidget* page = Page(name);
  for (QTabWidget* tabs : {PageControl1, PageControl2}) {
    const int index = tabs->indexOf(page);
    if (index >= 0) tabs->setTabVisible(index, shown);
  }
}

// When the field sits directly in its parent's form layout, the whole form row is hidden or shown.
// That hides its label too and lets the form close the gap. Anything else only has its own
// visibility set.
void TSystemSetup::SetShown(QWidget* field, bool shown) {
  if (!field) return;
  // A field of a form row goes together with its label.
  if (auto* form = qobject_cast<QFormLayout*>(field->parentWidget() ? field->parentWidget()->layout() : nullptr)) {
    int row = -1;
    QFormLayout::ItemRole role;
    form->getWidgetPosition(field, &row, &role);
    if (row >= 0) {
      form->setRowVisible(row, shown);
      return;
    }
  }
  field->setVisible(shown);
}

// The group index selects the port field: 0 AlarmPort, 1 MCUPort, 2 MicroPort, 3 DMis. It must lie
// below kComGroupCount. Port 3 gives "Com3", and text that is not a number gives "Com0".
QString TSystemSetup::ComSection(int group) const {
  static const char* const ports[kComGroupCount] = {"AlarmPort", "MCUPort", "MicroPort", "DMis"};
  QWidget* field = Field(QLatin1String(ports[group]));
  int port = 0;
  if (auto* spin = qobject_cast<QSpinBox*>(field))
    port = spin->value();
  else if (auto* edit = qobject_cast<QLineEdit*>(field))
    port = edit->text().trimmed().toInt();
  return QStringLiteral("Com") + QString::number(port);
}

// mid(3) drops the "Com" prefix, so a label reads "3" for "Com3". Groups without a port label are
// skipped.
void TSystemSetup::RefreshComPortLabels() {
  for (int g = 0; g < kComGroupCount; ++g)
    if (QLabel* label = ComPortLabels[static_cast<std::size_t>(g)]) label->setText(ComSection(g).mid(3));
}

// Each kind turns the stored string into its widget. A check box is ticked only for exactly
// "True". A spin box gets toInt, which is 0 for non-numeric text and is then clamped by the box's
// range.
void TSystemSetup::ShowRow(const SetupKey& row) {
  const QString value = store_.Value(QLatin1String(row.control));
  QWidget* field = Field(QLatin1String(row.control));
  switch (row.kind) {
    case SetupKind::Int:
    case SetupKind::ComBit:
    case SetupKind::ComStopBits:
      static_cast<QSpinBox*>(field)->setValue(value.toInt());
      break;
    case SetupKind::Text:
    case SetupKind::Registry:
    case SetupKind::FtpPassword:
    case SetupKind::MailPassword: {
      auto* edit = static_cast<QLineEdit*>(field);
      edit->setText(value);
      // Marks the loaded text as unedited, so LimitTextOnLeave leaves it alone until the user
      // types.
      edit->setModified(false);
      break;
    }
    case SetupKind::Bool:
    case SetupKind::DemoFlag:
    case SetupKind::ComParity:
      static_cast<QCheckBox*>(field)->setChecked(value == QLatin1String("True"));
      break;
    case SetupKind::Colour:
      ShowMessageColour(value.toInt());
      break;
    case SetupKind::ComBaud:
      static_cast<QComboBox*>(field)->setCurrentText(value);
      break;
    case SetupKind::LostCommTable:
      BuildLostCommTable();
      break;
    case SetupKind::Display:
      break;
  }
}

// The reverse of ShowRow for every row of the table, whether or not it was loaded. The spin text
// written is cleanText, which has no prefix or suffix.
void TSystemSetup::TakeFields() {
  for (const SetupKey& row : SystemSetupKeys()) {
    const QString control = QLatin1String(row.control);
    QWidget* field = Field(control);
    switch (row.kind) {
      case SetupKind::Int:
      case SetupKind::ComBit:
      case SetupKind::ComStopBits:
        store_.SetValue(control, static_cast<QSpinBox*>(field)->cleanText());
        break;
      case SetupKind::Text:
      case SetupKind::Registry:
      case SetupKind::FtpPassword:
      case SetupKind::MailPassword:
        store_.SetValue(control, static_cast<QLineEdit*>(field)->text());
        break;
      case SetupKind::Bool:
      case SetupKind::DemoFlag:
      case SetupKind::ComParity:
        store_.SetValue(control, static_cast<QCheckBox*>(field)->isChecked() ? QStringLiteral("True")
                                                                            : QStringLiteral("False"));
        break;
      case SetupKind::Colour:
        store_.SetValue(control, QString::number(messageColour_));
        break;
      case SetupKind::ComBaud:
        store_.SetValue(control, static_cast<QComboBox*>(field)->currentText());
        break;
      case SetupKind::LostCommTable:
        // Only the machine rows go back, 1 to washers plus tunnels, from column 1. The header row
        // 0 is never written.
        for (int n = 1; n <= store_.TableWashers() + store_.TableTunnels(); ++n) store_.SetTableCell(n, Grid->Cells(1, n));
        break;
      case SetupKind::Display:
        break;
    }
  }
}

// With 3 washers and 2 tunnels there are 6 rows: row 0 is the header, rows 1 to 3 read Machine:1
// to Machine:3, and rows 4 and 5 read Tunnel:1 and Tunnel:2. With no machines the grid still keeps
// one empty body row.
void TSystemSetup::BuildLostCommTable() {
  const int washers = store_.TableWashers(), tunnels = store_.TableTunnels();
  Grid->SetRowCount(std::max(2, 1 + washers + tunnels));
  Grid->SetFixedRows(1);
  Grid->SetColWidths(0, 70);
  Grid->SetColWidths(1, 100);
  Grid->SetCells(0, 0, QStringLiteral("Machine"));
  Grid->SetCells(1, 0, QStringLiteral("MCU Control"));
  for (int r = 1; r < Grid->RowCount(); ++r) {
    Grid->SetCells(0, r, QString());
    Grid->SetCells(1, r, QString());
  }
  for (int n = 1; n <= washers + tunnels; ++n) {
    Grid->SetCells(0, n, n <= washers ? QStringLiteral("Machine:") + QString::number(n)
                                      : QStringLiteral("Tunnel:") + QString::number(n - washers));
    Grid->SetCells(1, n, store_.TableCell(n));
  }
}

// Every body cell is cleared first. Rows are then filled in order: MCU1 at addresses 1 to mcu1,
// and MCU2 from address 17. With mcu1 2 and mcu2 1 the rows read MCU1:1, MCU1:2 and MCU2:17. A
// version missing from the MCUVersion section shows as empty.
void TSystemSetup::FillVersionTable() {
  // The running counts, not the fields: the table shows what the cards answered at start.
  const int mcu1 = NumberOfMCU1.load(), mcu2 = NumberOfMCU2.load(), mcu3 = NumberOfMCU3.load();
  Grid1->SetRowCount(std::max(2, 1 + mcu1 + mcu2 + mcu3));
  Grid1->SetFixedRows(1);
  Grid1->SetColWidths(0, 70);
  Grid1->SetColWidths(1, 100);
  for (int r = 0; r < Grid1->RowCount(); ++r) {
    Grid1->SetCells(0, r, QString());
    Grid1->SetCells(1, r, QString());
  }
  Grid1->SetCells(0, 0, QStringLiteral("MCU (Ch)"));
  Grid1->SetCells(1, 0, QStringLiteral("MCU Version"));
  int r = 1;
  auto add = [this, &r](const QString& family, int address) {
    Grid1->SetCells(0, r, family + QString::number(address));
    Grid1->SetCells(1, r, ReadVarFil(QStringLiteral("MCUVersion"), QString::number(address), QString()));
    ++r;
  };
  for (int n = 1; n <= mcu1; ++n) add(QStringLiteral("MCU1:"), n);
  for (int n = 17; n <= 16 + mcu2; ++n) add(QStringLiteral("MCU2:"), n);
}

// The value is kept in messageColour_, which TakeFields writes back. Both palette roles are set so
// that the flat, self-filling button shows the colour.
void TSystemSetup::ShowMessageColour(int value) {
  messageColour_ = value;
  QPalette palette = Panel11->palette();
  palette.setColor(QPalette::Button, ColourFromValue(value));
  palette.setColor(QPalette::Window, ColourFromValue(value));
  Panel11->setPalette(palette);
  Panel11->setText(QStringLiteral("Message colour"));
}

// Only a show requested by the program reloads the form. A spontaneous show from the window
// system, such as restoring it from minimized, keeps any unsaved edits.
void TSystemSetup::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TSystemSetup::FormShow() {
  // Stays set from before the first field is loaded until the loaded state has been taken.
  loading_ = true;
  setWindowTitle(QStringLiteral("[") + objectName() + QStringLiteral("]"));
  // 1. The report page's lists, the first page, what only a constructor sees.
  PreparePages();
  PageControl1->setCurrentIndex(0);
  // These three pages and the two fields below depend only on ConstructorAccess, checked again on
  // each showing.
  for (const char* page : {"TabSheet12", "TabSheet11", "TabSheet3"}) SetPageShown(QLatin1String(page), ConstructorAccess);
  SetShown(Field(QStringLiteral("EkstraFil")), ConstructorAccess);
  SetShown(findChild<QWidget*>(QStringLiteral("TraceRow")), ConstructorAccess);
  SpinField(QStringLiteral("HygieneProdukt"))->setReadOnly(!ConstructorAccess);

  // 2.-4. The Micro system, the customer routine and every key, each shown in its field in
  // the table's order; the COM groups after the port fields that name their sections.
  store_.Load();
  micro_ = store_.Micro();
  customerRoutine_ = store_.CustomerRoutine();
  for (const SetupKey& row : SystemSetupKeys())
    if (!IsComKind(row.kind) && store_.Loads(row)) ShowRow(row);
  RefreshComPortLabels();
  for (const SetupKey& row : SystemSetupKeys())
    if (IsComKind(row.kind) && store_.Loads(row)) ShowRow(row);
  ExtraFileLog = ReadVarFilBool(kSetupProgram, QStringLiteral("ExtraFile"), false);
  AutoLogoffEnabled = ReadVarFilBool(kSetupProgram, QStringLiteral("AllUsersOut"), false);
  LostComMCU = ReadVarFilInt(QStringLiteral("program"), QStringLiteral("LostComMCU"), 17);
  LostComRelay = ReadVarFilInt(QStringLiteral("program"), QStringLiteral("LostComRelay"), 0);
  WaterFlushCheckLimit = ReadVarFilInt(QStringLiteral("program"), QStringLiteral("WaterflushCheck"), 20);
  // RS422CheckTime is stored as text. The current time is passed along for a missing or unreadable
  // value.
  LoggeTid1->setDateTime(ParseDateTimeText(ReadVarFil(kSetupProgram, QStringLiteral("RS422CheckTime"), QString()),
                                           zov::Now()));
  FillVersionTable();
  LoadPageExtras();
  // Runs after every field is loaded, because several choices read ticked boxes and port values.
  ApplyVisibility();

  // 5. The logging page.
  SetPageShown(QStringLiteral("TabSheet4"),
               SpinField(QStringLiteral("AntMCU1"))->value() + SpinField(QStringLiteral("AntMCU2"))->value() > 0);
  // 6.
  Lagre->setEnabled(false);
  Button3->setEnabled(false);
  MaskPagePasswords();
  // What the fields show now is what a save compares with: only a later change is written.
  TakeFields();
  // Taking the fields before marking them as loaded means that a spin box's clamp of an
  // out-of-range stored value, for example 500 shown as 99 with max 99, does not count as a later
  // change.
  store_.KeepAsLoaded();
  loading_ = false;
}

// Most choices hang on micro_: the listed fields, the service COM group and pages 5 and 9 are for
// the non-Micro system, while the Micro COM group, MicroPort, ShowZovSync and AutoRestart are for
// Micro. Admin rights add page 6, page 7 and CheckBox3.
void TSystemSetup::ApplyVisibility() {
  const bool admin = AdminAccess;
  for (const char* name : {"Edit1", "AntRor", "KunderAktiv", "AntallTank", "DagTanker1", "AlarmAvTid", "ErrordosingUnit",
                           "DMis", "AnalogTimer", "UseDifferentMsgColor", "Panel11", "VannRest", "Large"})
    SetShown(Field(QLatin1String(name)), !micro_);
  // AutoNReset is hidden in every case.
  SetShown(Field(QStringLiteral("AutoNReset")), false);
  SetShown(Grid1, !micro_);
  SetShown(findChild<QGroupBox*>(QStringLiteral("HygieneGroup")), !micro_);
  SetShown(ComGroups[kComService], !micro_);
  SetShown(ComGroups[kComMicro], micro_);
  // The DMis group and the stop-bit tooltip both depend on a DMis port above zero.
  SetShown(ComGroups[kComDmis], SpinField(QStringLiteral("DMis"))->value() > 0);
  for (const char* name : {"MicroPort", "ShowZovSync", "AutoRestart"}) SetShown(Field(QLatin1String(name)), micro_);
  for (const char* page : {"TabSheet5", "TabSheet9"}) SetPageShown(QLatin1String(page), !micro_);
  SetPageShown(QStringLiteral("TabSheet6"), micro_ || admin);
  SetPageShown(QStringLiteral("TabSheet7"), !micro_ && admin);
  SetShown(Field(QStringLiteral("CheckBox3")), admin);
  SetShown(findChild<QGroupBox*>(QStringLiteral("ErrorDosingGroup")), BoxField(QStringLiteral("ErrordosingUnit"))->isChecked());
  SetShown(findChild<QGroupBox*>(QStringLiteral("DataExchangeGroup")),
           BoxField(QStringLiteral("FellesDataSignaler"))->isChecked());
  SetShown(Grid, BoxField(QStringLiteral("StoppVedMistetCom"))->isChecked());
  const bool queueCheck = BoxField(QStringLiteral("KoeSjekkingBox"))->isChecked();
  SetShown(Field(QStringLiteral("Edit2")), queueCheck);
  // The button shows only while queue checking is ticked and KoeFeil.Txt exists in the error
  // folder.
  SetShown(Button14, queueCheck && QFileInfo::exists(zov::ResolvePath(ErrorDir + QStringLiteral("KoeFeil.Txt"))));
  if (QWidget* stopBits = findChild<QWidget*>(QStringLiteral("LabelMCUStoppBit")))
    stopBits->setToolTip(SpinField(QStringLiteral("DMis"))->value() > 0
                             ? QStringLiteral("DMis setup:\rBaud=300, Bit=8, Paritet=N, StopBit=2\rPrimus setup:\r"
                                              "Baud=9600, Bit=8, Paritet=Y, StopBit=2")
                             : QString());
  // The customer page and its routine.
  SetPageShown(QStringLiteral("Customer"), customerRoutine_ > 0);
  // At most one customer page is shown. With routine 2 only page 2 shows; with routine 4 page 3
  // shows, titled Kloring, together with KlorGroup; with routine 5 or higher none shows, though
  // the Customer tab stays; with routine 0 the Customer tab itself is hidden.
  for (int page = 1; page <= 3; ++page) {
    const bool shown = page == std::min(customerRoutine_, 3) && customerRoutine_ <= 4;
    SetPageShown(QStringLiteral("CustomerPage") + QString::number(page), shown);
    if (shown) PageControl2->setCurrentWidget(Page(QStringLiteral("CustomerPage") + QString::number(page)));
  }
  // Index 2 is CustomerPage3, the third tab added in BuildPages.
  PageControl2->setTabText(2, customerRoutine_ == 4 ? QStringLiteral("Kloring") : QStringLiteral("Chlorine dosing"));
  SetShown(findChild<QGroupBox*>(QStringLiteral("KlorGroup")), customerRoutine_ == 4);
  // Runs after the routine is settled, since the Kloring routine also shows KlorGroup.
  RefreshKlorTellerLabel();
  // The page shown first.
  PageControl1->setCurrentIndex(micro_ ? 1 : 0);
}

// Reads every field into the store before saving, so table cells and the colour are saved as well.
// Customer routines 3 and 4 also raise the global CustomerSettingsChanged flag.
void TSystemSetup::LagreClick() {
  TakeFields();
  store_.Save();
  if (customerRoutine_ == 3 || customerRoutine_ == 4) CustomerSettingsChanged = true;
  Lagre->setEnabled(false);
}

// Saves exactly as Save does, then closes the dialog with an accepted result.
void TSystemSetup::Button3Click() {
  LagreClick();
  accept();
}

// Closes with a rejected result and writes nothing. Unsaved edits are dropped, and the next
// showing reloads from the store.
void TSystemSetup::LukkeClick() { reject(); }

// The folder is dropped and the name is cut at its first dot: "English.lng" gives "English",
// "a.b.c" gives "a", and a name without a dot gives an empty string.
QString TSystemSetup::LanguageNameOfFile(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  const int dot = name.indexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : name.left(dot);
}

// Passes the text to SingleLineValue unchanged.
QString TSystemSetup::SingleLine(const QString& text) { return SingleLineValue(text); }

// The text passes through zov::ShownLineBreaks before any box shows it.
QString TSystemSetup::BoxText(const QString& text) { return zov::ShownLineBreaks(text); }

// Both boxes pass their text through BoxText first. They differ only in showing a plain box or an
// error box.
void TSystemSetup::ShowSetupBox(const QString& caption, const QString& text) { ShowMessageBox(caption, BoxText(text)); }
void TSystemSetup::ShowSetupErrorBox(const QString& caption, const QString& text) { ShowErrorBox(caption, BoxText(text)); }
