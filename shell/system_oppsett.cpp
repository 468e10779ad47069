/*
 * Administrator settings window with five tab pages. Most of its controls are bound through
 * AdminBindings records to keys of the settings file. FormShow loads every control from the file,
 * and any edit enables Save. LagreClick gathers all values into groups keyed by file identifier
 * and section, then writes the plain groups before the mirrored ones. A few flags live in
 * directory settings instead of the file. A hidden grid collects software errors through
 * AddSoftwareError, and the window's size, position and column widths are kept in the layout file.
 */
#include "shell/system_oppsett.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <utility>
#include <vector>

#include "core/basis_form.h"
#include "core/col_width_form.h"
#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/file_dialogs.h"
#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/service_address.h"
#include "core/system_services.h"
#include "core/text_window.h"
#include "core/translation.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/file_paths.h"
#include "platform/message_box.h"

// Set by the constructor and cleared by the destructor only while it still points at this window.
TSystemOppsett* SystemOppsett = nullptr;

namespace {

// The settings file as most keys are written (no mirror), and as the few mirrored keys
// are written (copied to the second sync folder after the write).
const QString kAdminVarFil = QStringLiteral("VarFil");
// The two identifiers are told apart by address, not text: LagreClick compares pointers, so a
// binding to this one always lands in a mirrored write.
const QString kAdminMirroredVarFil = QStringLiteral("varfil");
// Section of the layout file holding this window's size, position and grid column widths.
const QString kAdminLayoutSection = QStringLiteral("SystemOppsett");

// The invoice upload account has no built-in host, account or password.
const QString kFakturaHostDefault;
const QString kFakturaUserDefault;
const QString kFakturaPasswordDefault;

// Item i is stored as Priority i-1, so "Not in use" is -1 and "tpNormal" is 2.
constexpr const char* kPriorityItems[] = {"Not in use", "tpLowest",  "tpLower",       "tpNormal",
                                          "tpHigher",   "tpHighest", "tpTimeCritical"};
// The country is stored by its text, not its index.
constexpr const char* kCountryItems[] = {"Belgium", "DivFinland", "DivNetherland",        "Finland",  "France",
                                         "Italy",   "Lithuania",  "Netherland",           "Norway",   "France (distributor)",
                                         "Portugal", "Sweden",    "Germany",              "Uk"};
// The item index is stored as CustomerSoftware.
constexpr const char* kCustomerItems[] = {"Not in use",      "Trolley washer", "Water filling",
                                          "Chlorine dosing", "Chlorine dosing (channels)",
                                          "Dosering av klor med overvåking", "Logge med MVCard"};
// The index of a day is the number in its SimulerDay key, so SimulerDay0 is Sunday.
constexpr const char* kSimulationDays[] = {"Sunday", "Monday", "Tuesday ", "Wedesnday", "Thursday ", "Friday", "Saturday"};

}  // namespace

// What the window's controls are bound to, filled as the pages are built.
struct TSystemOppsett::AdminBindings {
  // A check box bound to a key; it is written as "True" or "False".
  struct Bool {
    QCheckBox* box;
    const QString* file;
    const char* section;
    const char* key;
    bool load;  // false: opens unchecked at every showing
  };

  // A spin box bound to an integer key; shown is the value used when the key is missing.
  struct Int {
    QSpinBox* spin;
    const QString* file;
    const char* section;
    const char* key;
    int shown;
  };

  // A line edit bound to a text key; it has no file field and always goes through the plain
  // identifier.
  struct Text {
    QLineEdit* edit;
    const char* section;
    const char* key;
    QString shown;
  };

  // Filled by the Build pages in creation order, which is also the order of the keys within each
  // written section.
  std::vector<Bool> bools;
  std::vector<Int> ints;
  std::vector<Text> texts;
};

namespace {

QCheckBox* AdminCheck(QWidget* parent, const char* name, const QString& caption) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(QLatin1String(name));
  return box;
}

QSpinBox* AdminSpin(QWidget* parent, const char* name, int minimum, int maximum, int step = 1) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(QLatin1String(name));
  spin->setRange(minimum, maximum);
  spin->setSingleStep(step);
  return spin;
}

QLineEdit* AdminEdit(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QLatin1String(name));
  return edit;
}

// N is taken from the array, so the items keep their array positions as combo indexes.
template <std::size_t N>
QComboBox* AdminCombo(QWidget* parent, const char* name, const char* const (&items)[N]) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QLatin1String(name));
  for (const char* item : items) combo->addItem(QString::fromUtf8(item));
  return combo;
}

// A time of day as the simulation keys hold it: "H:mm" or "H:mm:ss".
QTime AdminTimeOf(const QString& text, const QTime& shown) {
  // Tries the form with seconds first: "7:30:15" parses at once, "7:30" only on the second try,
  // and text that fits neither keeps the given default.
  for (const char* format : {"H:mm:ss", "H:mm"}) {
    const QTime time = QTime::fromString(text.trimmed(), QLatin1String(format));
    if (time.isValid()) return time;
  }
  return shown;
}

// Hands back whatever ReadDirectorySetting puts into a string that starts out empty.
QString RegistryText(bool forced, const char* name) {
  QString value;
  ReadDirectorySetting(forced, QLatin1String(name), value);
  return value;
}

// Each quote inside becomes '\'' (close, escaped quote, reopen), so a'b turns into 'a'\''b' and
// the shell reads it as one word.
QString ShellSingleQuoted(const QString& text) {
  QString quoted = text;
  quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
  return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

}  // namespace

QString RenameComputerCommand(const QString& newName) {
  return QStringLiteral("hostnamectl set-hostname ") + ShellSingleQuoted(newName);
}

// The pages must be built before WatchChanges, and before the Button connections below, because
// the Build methods create those widgets and fill the bindings.
TSystemOppsett::TSystemOppsett(QWidget* parent) : TBasisForm(parent), bindings_(std::make_unique<AdminBindings>()) {
  setObjectName(QStringLiteral("SystemOppsett"));
  setWindowTitle(QStringLiteral("Administrator settings"));
  setModal(false);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  const char* const pages[] = {"General", "Codes", "Simuler", "Special settings", "Special"};
  QWidget* pageWidgets[5];
  // The tab widgets are named TabSheet1 to TabSheet5 in page order.
  for (int i = 0; i < 5; ++i) {
    pageWidgets[i] = new QWidget(PageControl1);
    pageWidgets[i]->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
    PageControl1->addTab(pageWidgets[i], QLatin1String(pages[i]));
  }
  BuildGeneralPage(pageWidgets[0]);
  BuildCodesPage(pageWidgets[1]);
  BuildSimulerPage(pageWidgets[2]);
  BuildSpecialSettingsPage(pageWidgets[3]);
  BuildSpecialPage(pageWidgets[4]);

  // One header row of four columns; the grid stays hidden until AddSoftwareError adds a first
  // message.
  Grid = new TMultiGrid(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->SetColCount(4);
  Grid->SetRowCount(2);
  Grid->SetFixedCols(0);
  Grid->SetFixedRows(1);
  Grid->setVisible(false);
  Grid->setContextMenuPolicy(Qt::CustomContextMenu);
  GridMenu = new QMenu(this);
  GridMenu->setObjectName(QStringLiteral("GridMenu"));
  KolBredde = GridMenu->addAction(QStringLiteral("Column "));
  KolBredde->setObjectName(QStringLiteral("KolBredde"));
  // The point arrives in viewport coordinates, so it is mapped from the viewport rather than from
  // the grid.
  connect(Grid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { GridMenu->popup(Grid->viewport()->mapToGlobal(at)); });
  connect(KolBredde, &QAction::triggered, this, &TSystemOppsett::KolBreddeClick);

  Lagre = PlainButton(this, "Lagre", "Save");
  Lukke = PlainButton(this, "Lukke", "Close");
  WarningPanel = new QLabel(QStringLiteral("Warning ! The page is only for authorized administrators."), this);
  WarningPanel->setObjectName(QStringLiteral("Panel1"));
  WarningPanel->setAlignment(Qt::AlignCenter);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Lagre);
  buttons->addWidget(Lukke);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl1);
  layout->addLayout(buttons);
  layout->addWidget(Grid, 1);
  layout->addWidget(WarningPanel);
  connect(Lagre, &QPushButton::clicked, this, &TSystemOppsett::LagreClick);
  connect(Lukke, &QPushButton::clicked, this, &TSystemOppsett::LukkeClick);
  connect(Button1, &QPushButton::clicked, this, &TSystemOppsett::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TSystemOppsett::Button2Click);
  connect(Button4, &QPushButton::clicked, this, &TSystemOppsett::Button4Click);
  connect(Button3, &QPushButton::clicked, this, &TSystemOppsett::Button3Click);
  connect(Button5, &QPushButton::clicked, this, &TSystemOppsett::Button5Click);
  WatchChanges();
  // The program keeps its windows until it ends and then ends without destroying them:
  // the layout is stored when the program ends, as when the window is destroyed.
  if (QCoreApplication::instance())
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &TSystemOppsett::FormDestroy);
  // These sizes and the current position are the defaults FormCreate uses when the layout file has
  // no entry.
  resize(720, 560);
  SystemOppsett = this;
  FormCreate();
}

// The layout is written here as well as on aboutToQuit, so a window destroyed before the program
// ends still saves it.
TSystemOppsett::~TSystemOppsett() {
  FormDestroy();
  if (SystemOppsett == this) SystemOppsett = nullptr;
}

void TSystemOppsett::BuildGeneralPage(QWidget* page) {
  auto* form = new QFormLayout(page);
  ComboBox1 = AdminCombo(page, "ComboBox1", kPriorityItems);
  form->addRow(QStringLiteral("CPU priority"), ComboBox1);
  LoggeDato = new QDateEdit(page);
  LoggeDato->setObjectName(QStringLiteral("LoggeDato"));
  LoggeDato->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  LoggeDato->setCalendarPopup(true);
  form->addRow(QStringLiteral("End date of RS422 logging"), LoggeDato);
  VisErrors = AdminCheck(page, "VisErrors", "Show all MCU errors in databases");
  form->addRow(VisErrors);
  SystemNr = AdminEdit(page, "SystemNr");
  form->addRow(QStringLiteral("System number"), SystemNr);
  ServiceMeny = AdminCheck(page, "ServiceMeny", "Activate servicemenu");
  SjekkStoppBryter = AdminCheck(page, "SjekkStoppBryter", "Main Stop swicth log");
  Messe = AdminCheck(page, "Messe", "Activate exhibition menu");
  Restore = AdminCheck(page, "Restore", "Disable Restore Menu");
  FtpDos = AdminCheck(page, "FtpDos", "Change of dosing by remote computer");
  for (QCheckBox* box : {ServiceMeny, SjekkStoppBryter, Messe, Restore, FtpDos}) form->addRow(box);
  ExchangeMessageInfo = AdminEdit(page, "ExchangeMessageInfo");
  form->addRow(ExchangeMessageInfo);
  Country = AdminCombo(page, "Country", kCountryItems);
  // A country stored by another version shows and is kept as it is.
  Country->setEditable(true);
  form->addRow(QStringLiteral("Country"), Country);
  KoeLogging = AdminCheck(page, "KoeLogging", QStringLiteral("K\u00f8 logging"));
  Change = AdminCheck(page, "Change", "Events base on top");
  form->addRow(KoeLogging);
  form->addRow(Change);
  Button1 = PlainButton(page, "Button1", "MCU-Status");
  Button2 = PlainButton(page, "Button2", "Stop errors");
  Button4 = PlainButton(page, "Button4", "Openfile");
  Button3 = PlainButton(page, "Button3", "Reset-Cnt");
  auto* row = new QHBoxLayout;
  for (QPushButton* button : {Button1, Button2, Button4, Button3}) row->addWidget(button);
  form->addRow(row);

  // VisErrors is bound with load false: it is saved, but FormShow always opens it unchecked.
  AdminBindings& b = *bindings_;
  b.bools.push_back({VisErrors, &kAdminVarFil, "Program", "RS422ErrorsInfo", false});
  b.bools.push_back({ServiceMeny, &kAdminVarFil, "Program", "ServiceMenu", true});
  b.bools.push_back({SjekkStoppBryter, &kAdminVarFil, "Program", "CheckStopSwitch", true});
  b.bools.push_back({KoeLogging, &kAdminVarFil, "Program", "KoeLogging", true});
  b.bools.push_back({Change, &kAdminVarFil, "Program", "Change", true});
  b.texts.push_back({ExchangeMessageInfo, "Ftp", "ExchangeMessageInfo", QLatin1String(kMakerServiceMailAddress)});
}

void TSystemOppsett::BuildCodesPage(QWidget* page) {
  auto* form = new QFormLayout(page);
  RFID = AdminCheck(page, "RFID", "RFID tunnel system");
  form->addRow(RFID);
  ZovBrundoSystems = AdminSpin(page, "ZovBrundoSystems", 0, 3);
  form->addRow(QStringLiteral("Number fo Brundo Systems"), ZovBrundoSystems);
  ZovMicro = AdminEdit(page, "ZovMicro");
  form->addRow(QStringLiteral("Zov-Micro"), ZovMicro);
  VuzoD = AdminCheck(page, "VuzoD", "VuzoD Powder Mixer");
  SMSActiv = AdminCheck(page, "SMSActiv", "SMSActive");
  form->addRow(VuzoD);
  form->addRow(SMSActiv);
  SMSBatch = AdminSpin(page, "SMSBatch", 0, 1000000, 100);
  SMSBatchLabel = new QLabel(QStringLiteral("SMS Batch"), page);
  SMSBatchLabel->setObjectName(QStringLiteral("SMSBatchLabel"));
  form->addRow(SMSBatchLabel, SMSBatch);
  TestButtonVisibe = AdminCheck(page, "TestButtonVisibe", "Test button visible");
  JSon1 = AdminCheck(page, "JSon1", "JSon");
  CheckBox1 = AdminCheck(page, "CheckBox1", "Show ZADAV Testmenu");
  DisableChk = AdminCheck(page, "DisableChk", "Disable file Check");
  DevelopComputer1 = AdminCheck(page, "DevelopComputer1", "Develop Computer");
  DontStartSmtpMail = AdminCheck(page, "DontStartSmtpMail", "Do not start up Smtp mail system");
  for (QCheckBox* box : {TestButtonVisibe, JSon1, CheckBox1, DisableChk, DevelopComputer1, DontStartSmtpMail})
    form->addRow(box);

  AdminBindings& b = *bindings_;
  b.bools.push_back({RFID, &kAdminVarFil, "Program", "RFID", true});
  b.bools.push_back({VuzoD, &kAdminVarFil, "Program", "VuzoD", true});
  // The SMS Active flag and ZovBrundoSystems use the mirrored identifier, while SMSBatch in the
  // same section is a plain write.
  b.bools.push_back({SMSActiv, &kAdminMirroredVarFil, "SMS", "Active", true});
  b.bools.push_back({TestButtonVisibe, &kAdminVarFil, "ZovMicro", "TestButton", true});
  b.bools.push_back({JSon1, &kAdminVarFil, "Program", "JSon", true});
  b.bools.push_back({CheckBox1, &kAdminVarFil, "ZovMicro", "ReadyForTest", true});
  b.bools.push_back({DisableChk, &kAdminVarFil, "Program", "DisableChk", true});
  b.ints.push_back({ZovBrundoSystems, &kAdminMirroredVarFil, "Program", "ZovBrundoSystems", 0});
  b.ints.push_back({SMSBatch, &kAdminVarFil, "SMS", "SMSBatch", 500});
  b.texts.push_back({ZovMicro, "Program", "ZovMicro", QStringLiteral("0")});
}

void TSystemOppsett::BuildSimulerPage(QWidget* page) {
  auto* form = new QFormLayout(page);
  SimulerMCUCh = AdminSpin(page, "SimulerMCUCh", 0, 32);
  form->addRow(QStringLiteral("Tunnel signal Simuler MCU ch"), SimulerMCUCh);
  SimulerRelay = AdminSpin(page, "SimulerRelay", 0, 32);
  form->addRow(QStringLiteral("Tunnel signal Simuler relay"), SimulerRelay);
  SimulerStartTime = new QTimeEdit(page);
  SimulerStartTime->setObjectName(QStringLiteral("SimulerStartTime"));
  SimulerStopTime = new QTimeEdit(page);
  SimulerStopTime->setObjectName(QStringLiteral("SimulerStopTime"));
  // Shown and saved as HH:mm; when loading, AdminTimeOf also accepts stored seconds.
  for (QTimeEdit* edit : {SimulerStartTime, SimulerStopTime}) edit->setDisplayFormat(QStringLiteral("HH:mm"));
  form->addRow(QStringLiteral("Simuler start time"), SimulerStartTime);
  form->addRow(QStringLiteral("Simuler stop time"), SimulerStopTime);
  SimulerDay = new QListWidget(page);
  SimulerDay->setObjectName(QStringLiteral("SimulerDay"));
  for (const char* day : kSimulationDays) {
    auto* item = new QListWidgetItem(QLatin1String(day), SimulerDay);
    // Checkable items; a tick fires itemChanged, which WatchChanges turns into an enabled Save.
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  form->addRow(SimulerDay);
  // Cycle time is held between 60 and 9999 seconds; the key's default is 160.
  SimulerCycleTim = AdminSpin(page, "SimulerCycleTim", 60, 9999);
  form->addRow(QStringLiteral("Cycle timer (Sec.)"), SimulerCycleTim);
  MSimMCUChEdit = AdminSpin(page, "MSimMCUChEdit", 0, 32);
  form->addRow(QStringLiteral("Machine signal Simuler MCU ch"), MSimMCUChEdit);
  M2SimMCUChEdit = AdminSpin(page, "M2SimMCUChEdit", 0, 32);
  form->addRow(QString(), M2SimMCUChEdit);
  EnergiSimMCUCh = AdminSpin(page, "EnergiSimMCUCh", 0, 255);
  form->addRow(QStringLiteral("EnergySim MCU"), EnergiSimMCUCh);
  KlorMCU = AdminSpin(page, "KlorMCU", 0, 255);
  KlorMCU->setToolTip(QStringLiteral("KLOR MCU ch"));
  form->addRow(QStringLiteral("Klor MCU for test"), KlorMCU);
  KlorTimer = AdminSpin(page, "KlorTimer", 0, 9999);
  KlorTimer->setToolTip(QStringLiteral("KLOR timer in hours"));
  form->addRow(QString(), KlorTimer);
  TestTid = AdminSpin(page, "TestTid", 0, 99999);
  TestTid->setToolTip(QStringLiteral("P\u00e5tid for ventil test"));
  VenteTid = AdminSpin(page, "VenteTid", 0, 99999);
  VenteTid->setToolTip(QStringLiteral("Ventetid til neste vetil test"));
  TestShuttleValveTid = AdminSpin(page, "TestShuttleValveTid", 0, 99999);
  TestShuttleValveTid->setToolTip(QStringLiteral("Test av Shutlevalves med vanntrykk"));
  for (QSpinBox* spin : {TestTid, VenteTid, TestShuttleValveTid}) form->addRow(QString(), spin);

  AdminBindings& b = *bindings_;
  b.ints.push_back({SimulerMCUCh, &kAdminMirroredVarFil, "Simulator", "SimulerMCUCh", 0});
  b.ints.push_back({SimulerRelay, &kAdminMirroredVarFil, "Simulator", "SimulerRelay", 0});
  b.ints.push_back({SimulerCycleTim, &kAdminVarFil, "Simulator", "SimulerCycleTim", 160});
  b.ints.push_back({MSimMCUChEdit, &kAdminMirroredVarFil, "MaskSimulator", "SimulerMCUCh", 0});
  b.ints.push_back({M2SimMCUChEdit, &kAdminMirroredVarFil, "MaskSimulator", "2SimulerMCUCh", 0});
  b.ints.push_back({EnergiSimMCUCh, &kAdminMirroredVarFil, "Simulator", "EnergiSimMCUCh", 0});
  b.ints.push_back({KlorMCU, &kAdminMirroredVarFil, "Simulator", "KlorMCU", 0});
  b.ints.push_back({KlorTimer, &kAdminMirroredVarFil, "Simulator", "KlorTimer", 6});
  b.ints.push_back({TestTid, &kAdminVarFil, "Program", "TestNewValvesTim", 0});
  b.ints.push_back({VenteTid, &kAdminVarFil, "Program", "TestNewValvesWaitTim", 10});
  b.ints.push_back({TestShuttleValveTid, &kAdminVarFil, "Program", "TestShuttleValveTid", 0});
}

void TSystemOppsett::BuildSpecialSettingsPage(QWidget* page) {
  auto* form = new QFormLayout(page);
  // Counts in steps of 10 seconds: 6 saves every 60 s, and the default 60 every 600 s.
  EventSaveCounter = AdminSpin(page, "EventSaveCounter", 1, 60);
  form->addRow(QStringLiteral("Save events by intervall (X*10 sec)"), EventSaveCounter);
  NOTPumpCopyExtractors = AdminCheck(page, "NOTPumpCopyExtractors", "No pump copy to extractors");
  FakturaFil = AdminCheck(page, "FakturaFil", "FakturaFil");
  form->addRow(NOTPumpCopyExtractors);
  form->addRow(FakturaFil);
  FakturaSetup = new QGroupBox(QStringLiteral("Faktura setup"), page);
  FakturaSetup->setObjectName(QStringLiteral("FakturaSetup"));
  auto* faktura = new QFormLayout(FakturaSetup);
  FakturaHost = AdminEdit(FakturaSetup, "FakturaHost");
  FakturaHost->setToolTip(QStringLiteral("ftp server name"));
  FakturaUserName = AdminEdit(FakturaSetup, "FakturaUserName");
  FakturaUserName->setToolTip(QStringLiteral("ftp user name"));
  FakturaPassword = AdminEdit(FakturaSetup, "FakturaPassword");
  FakturaPassword->setToolTip(QStringLiteral("ftp password"));
  FakturaPassword->setEchoMode(QLineEdit::Password);
  faktura->addRow(QStringLiteral("Host"), FakturaHost);
  faktura->addRow(QStringLiteral("User"), FakturaUserName);
  faktura->addRow(QStringLiteral("Password"), FakturaPassword);
  form->addRow(FakturaSetup);

  AdminBindings& b = *bindings_;
  b.ints.push_back({EventSaveCounter, &kAdminVarFil, "Program", "EventSaveCounter", 60});
  b.bools.push_back({NOTPumpCopyExtractors, &kAdminVarFil, "Program", "NOTPumpCopyExtractors", true});
  b.bools.push_back({FakturaFil, &kAdminVarFil, "Program", "FakturaFil", true});
  b.texts.push_back({FakturaHost, "Program", "FakturaFtp", kFakturaHostDefault});
  b.texts.push_back({FakturaUserName, "Program", "FakturaUser", kFakturaUserDefault});
  b.texts.push_back({FakturaPassword, "Program", "FakturaPass", kFakturaPasswordDefault});
}

void TSystemOppsett::BuildSpecialPage(QWidget* page) {
  auto* form = new QFormLayout(page);
  // KundeStyring has no binding: FormShow and LagreClick handle it by index through
  // CustomerSoftware.
  KundeStyring = AdminCombo(page, "KundeStyring", kCustomerItems);
  KundeStyring->setToolTip(QStringLiteral("Washextractor type"));
  form->addRow(KundeStyring);
  Edit1 = AdminEdit(page, "Edit1");
  // Read-only; Button5 fills it with the current computer name.
  Edit1->setReadOnly(true);
  ComputerName = AdminEdit(page, "ComputerName");
  Button5 = PlainButton(page, "Button5", "Rename computer");
  form->addRow(QStringLiteral("Computer name"), Edit1);
  form->addRow(QStringLiteral("New computer name"), ComputerName);
  form->addRow(Button5);
}

// Every control FormShow loads feeds the same handler, which enables Save. SMSActiv is also in the
// bindings, so it gets both this handler and SMSActivClick.
void TSystemOppsett::WatchChanges() {
  const AdminBindings& b = *bindings_;
  auto changed = [this] { RS422LoggClick(); };
  for (const AdminBindings::Bool& s : b.bools) connect(s.box, &QCheckBox::toggled, this, changed);
  for (const AdminBindings::Int& s : b.ints) connect(s.spin, &QSpinBox::valueChanged, this, changed);
  for (const AdminBindings::Text& s : b.texts) connect(s.edit, &QLineEdit::textChanged, this, changed);
  for (QCheckBox* box : {Messe, Restore, FtpDos, DevelopComputer1, DontStartSmtpMail})
    connect(box, &QCheckBox::toggled, this, changed);
  connect(SystemNr, &QLineEdit::textChanged, this, changed);
  for (QComboBox* combo : {ComboBox1, KundeStyring})
    connect(combo, &QComboBox::currentIndexChanged, this, changed);
  connect(Country, &QComboBox::currentTextChanged, this, changed);
  connect(LoggeDato, &QDateEdit::dateChanged, this, changed);
  for (QTimeEdit* edit : {SimulerStartTime, SimulerStopTime}) connect(edit, &QTimeEdit::timeChanged, this, changed);
  connect(SimulerDay, &QListWidget::itemChanged, this, changed);
  connect(SMSActiv, &QCheckBox::toggled, this, &TSystemOppsett::SMSActivClick);
}

// A spontaneous show comes from the window system (for example, restoring a minimized window); it
// does not reload, so unsaved edits survive it.
void TSystemOppsett::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TSystemOppsett::FormCreate() {
  PageControl1->setCurrentIndex(0);
  const QString layoutFile = QLatin1String(kLayoutIniFile);
  // Each value falls back to the window's current size or position when the layout file lacks it.
  const int height = ReadIniInt(layoutFile, kAdminLayoutSection, QStringLiteral("Height"), this->height());
  const int width = ReadIniInt(layoutFile, kAdminLayoutSection, QStringLiteral("Width"), this->width());
  const int top = ReadIniInt(layoutFile, kAdminLayoutSection, QStringLiteral("Top"), y());
  const int left = ReadIniInt(layoutFile, kAdminLayoutSection, QStringLiteral("Left"), x());
  // A stored size that is zero or negative keeps the current size, but the position is applied
  // anyway.
  if (width > 0 && height > 0) resize(width, height);
  move(left, top);
  const char* const headers[] = {"Time", "Message", "Value", "Count"};
  for (int col = 0; col < 4; ++col) Grid->SetCells(col, 0, TranslateText(QLatin1String(headers[col])));
  LoadGridColumnWidths(layoutFile, kAdminLayoutSection, QStringLiteral("Col"), *Grid);
}

void TSystemOppsett::FormDestroy() {
  WriteIniKeys(QLatin1String(kLayoutIniFile), kAdminLayoutSection,
               {{QStringLiteral("Height"), QString::number(height())},
                {QStringLiteral("Width"), QString::number(width())},
                {QStringLiteral("Top"), QString::number(y())},
                {QStringLiteral("Left"), QString::number(x())}});
}

// Named from the current week number, so it changes each week; Button4 shows only when this week's
// file exists.
QString TSystemOppsett::WeekStatusFile() {
  return ErrorDir + WeekNumberText(zov::Now().date()) + QStringLiteral("MStatus.Txt");
}

void TSystemOppsett::FormShow() {
  setWindowTitle(QStringLiteral("Administrator settings"));
  const AdminBindings& b = *bindings_;
  for (const AdminBindings::Bool& s : b.bools)
    s.box->setChecked(s.load && ReadIniBool(kAdminVarFil, QLatin1String(s.section), QLatin1String(s.key), false));
  // Reads go through the plain identifier for every binding; the file identifier only chooses how
  // LagreClick writes.
  for (const AdminBindings::Int& s : b.ints)
    s.spin->setValue(ReadIniInt(kAdminVarFil, QLatin1String(s.section), QLatin1String(s.key), s.shown));
  for (const AdminBindings::Text& s : b.texts)
    s.edit->setText(ReadIni(kAdminVarFil, QLatin1String(s.section), QLatin1String(s.key), s.shown));

  // A stored priority that is no whole number, or none of the items, shows "Not in use".
  const int priority = ReadIniInt(kAdminVarFil, QStringLiteral("Program"), QStringLiteral("Priority"), -1);
  // Stored -1..5 maps to items 0..6: stored 2 selects "tpNormal". Anything outside, including the
  // default -1, selects "Not in use".
  ComboBox1->setCurrentIndex(priority >= -1 && priority <= 5 ? priority + 1 : 0);
  const QDate yesterday = zov::Now().date().addDays(-1);
  const QString traceEnd = ReadIni(kAdminVarFil, QStringLiteral("Program"), QStringLiteral("RS422Check"), QString());
  // A missing or unreadable RS422Check date falls back to yesterday; an invalid result is also
  // replaced by yesterday.
  const QDate end = ParseDateTimeText(traceEnd, QDateTime(yesterday, QTime(0, 0))).date();
  LoggeDato->setDate(end.isValid() ? end : yesterday);
  SystemNr->setText(ReadIni(kAdminVarFil, QStringLiteral("Program"), QStringLiteral("SystemNumber"),
                            QStringLiteral("XXX_") + DateText(zov::Now().date())));
  Country->setCurrentText(ReadIni(kAdminVarFil, QStringLiteral("Program"), QStringLiteral("Country"), QStringLiteral("Norway")));
  const int customer = ReadIniInt(kAdminVarFil, QStringLiteral("Program"), QStringLiteral("CustomerSoftware"), 0);
  // A stored number outside the item range selects item 0.
  KundeStyring->setCurrentIndex(customer >= 0 && customer < KundeStyring->count() ? customer : 0);
  SimulerStartTime->setTime(AdminTimeOf(
      ReadIni(kAdminVarFil, QStringLiteral("Simulator"), QStringLiteral("SimulerStartTime"), QString()), QTime(7, 0)));
  SimulerStopTime->setTime(AdminTimeOf(
      ReadIni(kAdminVarFil, QStringLiteral("Simulator"), QStringLiteral("SimulerStopTime"), QString()), QTime(16, 0)));
  for (int day = 0; day < SimulerDay->count(); ++day) {
    const bool on = ReadIniBool(kAdminVarFil, QStringLiteral("Simulator"), QStringLiteral("SimulerDay%1").arg(day), false);
    SimulerDay->item(day)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }

  // Exhibition is read with the forced flag, the others without; "1" means on, and YES is compared
  // after upper-casing.
  Messe->setChecked(RegistryText(true, "Exhibition") == QLatin1String("1"));
  Restore->setChecked(RegistryText(false, "Restore") == QLatin1String("1"));
  FtpDos->setChecked(RegistryText(false, "RemoteChange") == QLatin1String("1"));
  DevelopComputer1->setChecked(RegistryText(false, "DevelopComputer").toUpper() == QLatin1String("YES"));
  DontStartSmtpMail->setChecked(RegistryText(false, "DontStartSmtpMail").toUpper() == QLatin1String("YES"));

  // setChecked with an unchanged value emits no toggled signal, so the visibility of the SMS batch
  // and the dependent fields is set here explicitly.
  SMSActivClick();
  FollowCheckBoxes();
  Button4->setVisible(zov::FileExists(WeekStatusFile()));
  // The loads above fire the change signals that enable Save, so it is turned off last; only an
  // edit after showing enables it again.
  Lagre->setEnabled(false);
}

void TSystemOppsett::LagreClick() {
  const AdminBindings& b = *bindings_;
  // Keys by file identifier and section, in the order they come.
  std::vector<std::pair<std::pair<const QString*, QString>, std::vector<std::pair<QString, QString>>>> writes;
  // Groups by file pointer, and by section without regard to case. The bools' Program keys join
  // the group Priority opened, while a Program key on the mirrored identifier starts a group of
  // its own.
  auto put = [&writes](const QString* file, const QString& section, const QString& key, const QString& value) {
    for (auto& [where, keys] : writes) {
      if (where.first == file && where.second.compare(section, Qt::CaseInsensitive) == 0) {
        keys.emplace_back(key, value);
        return;
      }
    }
    writes.push_back({{file, section}, {{key, value}}});
  };
  // Booleans are written as "True" or "False".
  auto boolText = [](bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); };
  const QString program = QStringLiteral("Program");
  // The inverse of the FormShow mapping: item 3 writes 2.
  put(&kAdminVarFil, program, QStringLiteral("Priority"), QString::number(ComboBox1->currentIndex() - 1));
  put(&kAdminVarFil, program, QStringLiteral("RS422Check"), DateText(LoggeDato->date()));
  put(&kAdminVarFil, program, QStringLiteral("SystemNumber"), SystemNr->text());
  put(&kAdminVarFil, program, QStringLiteral("Country"), Country->currentText());
  put(&kAdminVarFil, program, QStringLiteral("CustomerSoftware"), QString::number(KundeStyring->currentIndex()));
  for (const AdminBindings::Bool& s : b.bools)
    put(s.file, QLatin1String(s.section), QLatin1String(s.key), boolText(s.box->isChecked()));
  for (const AdminBindings::Int& s : b.ints)
    put(s.file, QLatin1String(s.section), QLatin1String(s.key), QString::number(s.spin->value()));
  // Text keys always go to the plain identifier.
  for (const AdminBindings::Text& s : b.texts)
    put(&kAdminVarFil, QLatin1String(s.section), QLatin1String(s.key), s.edit->text());
  const QString simulator = QStringLiteral("Simulator");
  // Saved without seconds.
  put(&kAdminVarFil, simulator, QStringLiteral("SimulerStartTime"), SimulerStartTime->time().toString(QStringLiteral("HH:mm")));
  put(&kAdminVarFil, simulator, QStringLiteral("SimulerStopTime"), SimulerStopTime->time().toString(QStringLiteral("HH:mm")));
  for (int day = 0; day < SimulerDay->count(); ++day)
    put(&kAdminVarFil, simulator, QStringLiteral("SimulerDay%1").arg(day),
        boolText(SimulerDay->item(day)->checkState() == Qt::Checked));
  // The plain writes first: the mirrored ones then copy the whole file as it now stands.
  for (const bool mirrored : {false, true}) {
    // Each group is one WriteIniKeys call, in the order the groups were first created.
    for (const auto& [where, keys] : writes)
      if ((where.first == &kAdminMirroredVarFil) == mirrored) WriteIniKeys(*where.first, where.second, keys);
  }

  // The exhibition-type flags are stored as "1"/"0", the computer flags as "YES"/"NO", as FormShow
  // reads them back.
  auto flag = [](QCheckBox* box) { return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); };
  auto yes = [](QCheckBox* box) { return box->isChecked() ? QStringLiteral("YES") : QStringLiteral("NO"); };
  WriteDirectorySetting(true, QStringLiteral("Exhibition"), flag(Messe));
  WriteDirectorySetting(true, QStringLiteral("Restore"), flag(Restore));
  WriteDirectorySetting(true, QStringLiteral("RemoteChange"), flag(FtpDos));
  WriteDirectorySetting(false, QStringLiteral("DevelopComputer"), yes(DevelopComputer1));
  WriteDirectorySetting(false, QStringLiteral("DontStartSmtpMail"), yes(DontStartSmtpMail));
  // Stays disabled until the next edit.
  Lagre->setEnabled(false);
}

// The FTP message field shows only with FtpDos, and the invoice account only with FakturaFil.
void TSystemOppsett::FollowCheckBoxes() {
  ExchangeMessageInfo->setVisible(FtpDos->isChecked());
  FakturaSetup->setVisible(FakturaFil->isChecked());
}

// Called for every change, not only the RS422 date, through the WatchChanges connections.
void TSystemOppsett::RS422LoggClick() {
  Lagre->setEnabled(true);
  FollowCheckBoxes();
}

void TSystemOppsett::SMSActivClick() {
  SMSBatch->setVisible(SMSActiv->isChecked());
  SMSBatchLabel->setVisible(SMSActiv->isChecked());
}

void TSystemOppsett::LukkeClick() { close(); }

// The filter shows the pattern as its own label. A cancelled dialog gives an empty name, and
// nothing opens.
void TSystemOppsett::OpenErrorFolderFile(const QString& pattern) {
  const QString file = ChooseOpenFile(this, TranslateText(QStringLiteral("Open")), ErrorDir,
                                      pattern + QStringLiteral(" (") + pattern + QLatin1Char(')'));
  if (!file.isEmpty()) OpenTextWindow(file);
}

// The status watch names its weekly files "<yyyy>_<ww>MCUStatus.Txt".
void TSystemOppsett::Button1Click() { OpenErrorFolderFile(QStringLiteral("*MCUStatus*.txt")); }

// Stop-error files from the error folder.
void TSystemOppsett::Button2Click() { OpenErrorFolderFile(QStringLiteral("StopError*.txt")); }

// Opens this week's file straight away, without a dialog.
void TSystemOppsett::Button4Click() { OpenTextWindow(WeekStatusFile()); }

// Written at once, apart from Save, and without enabling it.
void TSystemOppsett::Button3Click() {
  WriteIniKeys(kAdminVarFil, QStringLiteral("Program"),
               {{QStringLiteral("TestOfValve"), QStringLiteral("0")}, {QStringLiteral("TestOfValve2"), QStringLiteral("0")}});
}

void TSystemOppsett::Button5Click() {
  // The name before the rename, for comparison.
  Edit1->setText(GetComputerNameText());
  // Prepared for the administrator to run by hand ("sh name.bat"); a failed write is not
  // reported. The shell takes a CR before the line end as part of the last word, which
  // would end up in the new name, so the line ends in LF alone.
  const QByteArray line = (RenameComputerCommand(ComputerName->text()) + QLatin1Char('\n')).toUtf8();
  // The text goes to a temporary file first and then replaces the old one, so a half-written
  // command file is not left behind.
  zov::WriteFileAtomic(DataDir + QLatin1String(kRenameCommandFile), line, false);
  ShowMessageBox(QString(), QStringLiteral("For test, kjor fila name.bat"));
}

// Nothing happens without a column-width form or when its editor returns false; widths are saved
// only when the user agrees.
void TSystemOppsett::KolBreddeClick() {
  if (!ColWidthForm || !ColWidthForm->EditColumnWidths(Grid, 0)) return;
  if (AskSaveColumnWidths())
    SaveGridColumnWidths(QLatin1String(kLayoutIniFile), kAdminLayoutSection, QStringLiteral("Col"), *Grid);
}

// Finds the message in column 1 (row 0 is the header); a message seen before reuses its row.
void TSystemOppsett::AddSoftwareError(const QString& message, const QString& value) {
  int row = -1;
  for (int r = 1; r < Grid->RowCount() && row < 0; ++r)
    if (Grid->Cells(1, r) == message) row = r;
  if (row < 0) {
    row = Grid->RowCount();
    // A new message takes the first empty message cell, or else the row after the last; on the
    // first call the grid's two rows give row 1.
    for (int r = 1; r < Grid->RowCount(); ++r) {
      if (Grid->Cells(1, r).isEmpty()) {
        row = r;
        break;
      }
    }
    // One empty row stays below the last message.
    Grid->SetRowCount(row + 2);
    Grid->SetCells(1, row, message);
    Grid->SetFixedRows(1);
    Grid->setVisible(true);
  }
  // Each call refreshes the time and value and adds one to the count. An empty count reads as 0,
  // so the first report shows 1 and a repeat shows 2.
  const QDateTime now = zov::Now();
  Grid->SetCells(0, row, DateText(now.date()) + QLatin1Char(' ') + TimeText(now.time()));
  Grid->SetCells(2, row, value);
  Grid->SetCells(3, row, QString::number(Grid->Cells(3, row).toInt() + 1));
}
