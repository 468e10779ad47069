/*
 * A modal dialog for one tunnel's drop, rail and bag-data set-up, kept in the VarFil [Tunnel<n>]
 * section. Vis calls Prepare and then exec. Prepare clamps the tunnel and fills the combo lists.
 * It loads every key control from the section and shows only the rows that the rail system needs.
 * Controls are enabled only for an administrator. Edits go through Changed, which enables Save,
 * offers the restart button for the keys the tunnel thread reads at its start, and redoes the
 * visibility. The loading_ flag keeps Changed silent while controls are filled. Save writes every
 * control in one TunnelKeyWriter commit. Update Tunnel-data saves, closes and posts a restart
 * request.
 */
#include "tunnel/drop_setups_form.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "core/col_width_form.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "core/translation.h"
#include "tunnel/cbw_tables.h"
#include "tunnel/tunnel_keys.h"
#include "tunnel/tunnel_setup_support.h"

// The pointer to the live dialog is set at the end of the constructor. The destructor clears it
// only while it still points at this instance.
TDropSetups* DropSetups = nullptr;

namespace {

// Keys that only this window reads, with the values it shows when they are missing.
struct DropWindowKey {
  const char* key;
  const char* value;
};
// These defaults are looked up before the shared tunnel key defaults. Advanced and IPLogging hold
// text, which becomes a bool when the check boxes load.
constexpr DropWindowKey kDropWindowKeys[] = {
    {"ProgStart", "1"},     {"ProgLength", "2"},     {"KiloStart", "9"},   {"KiloLength", "3"},
    {"CustomerStart", "3"}, {"CustomerLength", "6"}, {"Advanced", "false"}, {"IPLogging", "false"},
};

// Searches the eight entries in order; any other key falls through to TunnelReaderDefault. For
// example, KiloStart gives "9" and needs no shared default.
QString DropKeyDefault(const QString& key) {
  for (const DropWindowKey& entry : kDropWindowKeys)
    if (key == QLatin1String(entry.key)) return QLatin1String(entry.value);
  return TunnelReaderDefault(key);
}

}  // namespace

TDropSetups::TDropSetups(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("DropSetups"));
  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  // The tabs are added in the order Standard, ProtocolExtra, Terminal. The Terminal tab may be
  // hidden later when the window opens.
  Standard = AddTunnelSetupTab(PageControl, "Standard", QStringLiteral("Standard"));
  ProtocolExtra = AddTunnelSetupTab(PageControl, "ProtocolExtra", QStringLiteral("Protocol extra"));
  Terminal = AddTunnelSetupTab(PageControl, "Terminal", QStringLiteral("Terminal"));
  BuildStandardPage();
  BuildProtocolPage();
  BuildTerminalPage();

  Button1 = PlainButton(this, "Button1", "Close");
  Button2 = PlainButton(this, "Button2", "Save");
  Button2->setToolTip(QStringLiteral("Save datasetups"));
  Button3 = PlainButton(this, "Button3", "Update Tunnel-data");
  Button3->setToolTip(QStringLiteral("Save datasetups and Restart the Tunnel"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Button3);
  buttons->addWidget(Button2);
  buttons->addWidget(Button1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl, 1);
  layout->addLayout(buttons);
  connect(Button1, &QPushButton::clicked, this, &TDropSetups::Button1Click);
  // Button2Click returns a bool, so a lambda wraps it for the clicked signal. Button3Click calls
  // it and checks the result.
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(Button3, &QPushButton::clicked, this, &TDropSetups::Button3Click);

  // The drop count, the rail system and the bag-data controls change what the tunnel
  // thread reads at its start: they offer the restart. Every other control only Save.
  const QList<QWidget*> bagData = BagData->findChildren<QWidget*>();
  // The first function selects the controls whose edits call Changed(true). Every other key
  // control calls Changed(false).
  ConnectTunnelKeyEdits(
      this, [&](QWidget* w) { return w == AntIDropp || w == RailType || bagData.contains(w); },
      [this](bool restart) { Changed(restart); });
  // These reach the running tunnel at the click.
  connect(VisProtoKol32feil, &QCheckBox::clicked, this, [this](bool on) { TunnelShowProtocol32Errors[tunnel_] = on; });
  connect(RemoveKiloWhenPro_0, &QCheckBox::clicked, this, [this](bool on) { TunnelRemoveKiloWhenProg0[tunnel_] = on; });
  connect(ProtKomma61, &QCheckBox::clicked, this, [this](bool on) { TunnelProtDesimalPoint[tunnel_] = on; });
  connect(ProtKomma31, &QCheckBox::clicked, this, [this](bool on) { TunnelProt31DesimalPoint[tunnel_] = on; });
  resize(250, 560);
  // The global is published only once every control exists.
  DropSetups = this;
}

TDropSetups::~TDropSetups() {
  // The check keeps a newer instance registered if another dialog has replaced this one.
  if (DropSetups == this) DropSetups = nullptr;
}

void TDropSetups::BuildStandardPage() {
  QVBoxLayout* l = TunnelSetupPage(Standard);
  // The spin allows 1 to 8 drops. A value above 1 shows the conveyor alarm, ReadD1 and delay rows.
  AntIDropp = new TunnelKeySpin(Standard, "AntIDropp", "NumberOfDrop", 1, 8);
  TunnelSetupRow(l, QStringLiteral("Number of drop"), AntIDropp);
  RailType = new TunnelKeyCombo(Standard, "RailType", "RailSystem", TunnelKeyCombo::Stored::ItemText);
  TunnelSetupRow(l, QStringLiteral("Rail System"), RailType);
  // ProtPos and DataStartInngang share the DataBagStartInput key. Rail 3 picks an input pair
  // through ProtPos, and the other rails use the spin. This is why ProtPos is loaded and saved by
  // hand.
  ProtPos = new TunnelKeyCombo(Standard, "ProtPos", "DataBagStartInput", TunnelKeyCombo::Stored::ItemIndex);
  // Each item is numbered by the count before it is added, giving "1: Input 21/22" through "4:
  // Input 27/28".
  for (const char* pair : {": Input 21/22", ": Input 23/24", ": Input 25/26", ": Input 27/28"})
    ProtPos->addItem(QString::number(ProtPos->count() + 1) + QLatin1String(pair));
  l->addWidget(ProtPos);

  BagData = new QGroupBox(Standard);
  BagData->setObjectName(QStringLiteral("BagData"));
  auto* b = new QVBoxLayout(BagData);
  DataStartInngang = new TunnelKeySpin(BagData, "DataStartInngang", "DataBagStartInput", 1, 26);
  TunnelSetupRow(b, QStringLiteral("Bag-Data. Start input"), DataStartInngang);
  AntallSekkBit = new TunnelKeySpin(BagData, "AntallSekkBit", "NumberOfBagBit", -99999, 99999);
  TunnelSetupRow(b, QStringLiteral("Bag-Data. Number of Bit"), AntallSekkBit);
  SekkVerdi = new TunnelKeyCombo(BagData, "SekkVerdi", "BagValue", TunnelKeyCombo::Stored::ItemText);
  TunnelSetupRow(b, QStringLiteral("Bag value"), SekkVerdi);
  kode0 = new TunnelKeyCheck(BagData, "kode0", "CodeZero", QStringLiteral("On. Do not remove bag from drop."));
  b->addWidget(kode0);
  VektType = new TunnelKeyCombo(BagData, "VektType", "ScaleType", TunnelKeyCombo::Stored::ItemText);
  TunnelSetupRow(b, QStringLiteral("Scale type"), VektType);
  AnalogKg = new TunnelKeyCombo(BagData, "AnalogKg", "KiloCh", TunnelKeyCombo::Stored::ItemText);
  TunnelSetupRow(b, QStringLiteral("Scale Analog-Ch"), AnalogKg);
  VektVerdi = new TunnelKeyCombo(BagData, "VektVerdi", "ScaleValue", TunnelKeyCombo::Stored::ItemText);
  TunnelSetupRow(b, QStringLiteral("Scale Bit value"), VektVerdi);
  StartVektBit = new TunnelKeySpin(BagData, "StartVektBit", "ScaleStartInput", -99999, 99999);
  TunnelSetupRow(b, QStringLiteral("Scale start input number"), StartVektBit);
  AntallVektBit = new TunnelKeySpin(BagData, "AntallVektBit", "NumberOfScaleBit", -99999, 99999);
  TunnelSetupRow(b, QStringLiteral("Number Of Scale Bit"), AntallVektBit);
  StartKundeBit = new TunnelKeySpin(BagData, "StartKundeBit", "CustomerStartInput", -99999, 99999);
  TunnelSetupRow(b, QStringLiteral("Customer Start input number"), StartKundeBit);
  AntKundeBit = new TunnelKeySpin(BagData, "AntKundeBit", "NumberOfCustomerBit", -99999, 99999);
  TunnelSetupRow(b, QStringLiteral("Number of Customer Bit"), AntKundeBit);
  KundeVerdi = new TunnelKeyCombo(BagData, "KundeVerdi", "CustomerBagValue", TunnelKeyCombo::Stored::ItemText);
  TunnelSetupRow(b, QStringLiteral("Cust. Bit value"), KundeVerdi);
  LeseSignal = new TunnelKeySpin(BagData, "LeseSignal", "DataSignalInput", 0, 36);
  TunnelSetupRow(b, QStringLiteral("Only read bag data on signal"), LeseSignal);
  l->addWidget(BagData);

  VisProtoKol32feil = new TunnelKeyCheck(Standard, "VisProtoKol32feil", "ShowProtocol32Errors",
                                         QStringLiteral("Show protocol data transfer"));
  l->addWidget(VisProtoKol32feil);
  SpinEdit1 = new TunnelKeySpin(Standard, "SpinEdit1", "UseProgamNumber", 0, 127);
  TunnelSetupRow(l, QStringLiteral("Program if empty protocol occur"), SpinEdit1);
  ConveyAlarm = new TunnelKeyCheck(Standard, "ConveyAlarm", "ConveyerAlarm", QStringLiteral("ConveyerMsg"));
  l->addWidget(ConveyAlarm);
  ReadD1 = new TunnelKeyCheck(Standard, "ReadD1", "ReadD1", QStringLiteral("ReadD1"));
  l->addWidget(ReadD1);
  SleepDelay = new TunnelKeySpin(Standard, "SleepDelay", "SleepDelay", -99999, 99999);
  TunnelSetupRow(l, QStringLiteral("Delay (ms)"), SleepDelay);
  KiloTabel = new TunnelKeyCheck(Standard, "KiloTabel", "Prot31KiloFromTable", QStringLiteral("Protocol table kilo "));
  KiloTabel->setToolTip(QStringLiteral("Read kilo from tunnel table"));
  l->addWidget(KiloTabel);
  ProtKomma61 = new TunnelKeyCheck(Standard, "ProtKomma61", "ProtDesimalPoint",
                                   QStringLiteral("Weight given in 0,1 kg (protocol 2,5)"));
  ProtKomma61->setToolTip(QStringLiteral("Set to ON: Kilo from protocol is divided by 10"));
  l->addWidget(ProtKomma61);
  ProtKomma31 = new TunnelKeyCheck(Standard, "ProtKomma31", "Prot31DesimalPoint",
                                   QStringLiteral("Weight given in 0,1 kg (protocol 3)"));
  ProtKomma31->setToolTip(ProtKomma61->toolTip());
  l->addWidget(ProtKomma31);
  l->addStretch(1);
}

void TDropSetups::BuildProtocolPage() {
  QVBoxLayout* l = TunnelSetupPage(ProtocolExtra);
  RemoveKiloWhenPro_0 = new TunnelKeyCheck(ProtocolExtra, "RemoveKiloWhenPro_0", "RemoveKiloWhenPro_0",
                                           QStringLiteral("Remove kilo if program is 0"));
  RemoveKiloWhenPro_0->setToolTip(QStringLiteral("Set to ON, will remove kilo from protocol if program is 0"));
  l->addWidget(RemoveKiloWhenPro_0);
  Advanced = new TunnelKeyCheck(ProtocolExtra, "Advanced", "Advanced", QStringLiteral("Advanced Setups"));
  l->addWidget(Advanced);
  // Each position spin uses its object name as its key and a range of 1..31. The hint text serves
  // as both the tooltip and the row label.
  const auto position = [&](TunnelKeySpin*& spin, const char* name, const char* hint) {
    spin = new TunnelKeySpin(ProtocolExtra, name, name, 1, 31);
    spin->setToolTip(QLatin1String(hint));
    TunnelSetupRow(l, QLatin1String(hint), spin);
  };
  position(ProgStart, "ProgStart", "Position for Program Start");
  position(ProgLength, "ProgLength", "Length of Program Data");
  position(KiloStart, "KiloStart", "Position for Kilo Start");
  position(KiloLength, "KiloLength", "Length of Kilo Data");
  position(CustomerStart, "CustomerStart", "Position for Customer Start");
  position(CustomerLength, "CustomerLength", "Length of Customer Data");
  l->addStretch(1);
}

void TDropSetups::BuildTerminalPage() {
  QVBoxLayout* l = TunnelSetupPage(Terminal);
  ProgTerm = new TunnelKeyCheck(Terminal, "ProgTerm", "ProgTerm", QStringLiteral("Terminal for program"));
  l->addWidget(ProgTerm);
  KundeTerm = new TunnelKeyCheck(Terminal, "KundeTerm", "CustomerTerm", QStringLiteral("Terminal for customer"));
  l->addWidget(KundeTerm);
  KiloTerm = new TunnelKeyCheck(Terminal, "KiloTerm", "KiloTerm", QStringLiteral("Terminal for kilo"));
  l->addWidget(KiloTerm);
  MinKunde = new TunnelKeySpin(Terminal, "MinKunde", "MinCust", 1, 9999);
  TunnelSetupRow(l, QStringLiteral("Min legal customer"), MinKunde);
  MaxKunde = new TunnelKeySpin(Terminal, "MaxKunde", "MaxCust", 1, 9999);
  TunnelSetupRow(l, QStringLiteral("Max legal customer"), MaxKunde);
  IPLogging = new TunnelKeyCheck(Terminal, "IPLogging", "IPLogging", QStringLiteral("IPLogging"));
  l->addWidget(IPLogging);
  l->addStretch(1);
}

int TDropSetups::RailSystem() const { return RailType->Number(); }

void TDropSetups::Vis(const QString& text, int tunnel, int drop) {
  Prepare(text, tunnel, drop);
  exec();
}

// The drop argument is unused. A tunnel outside 1..kMaxTunnels is clamped, so 0 becomes 1, and the
// title shows the clamped number.
void TDropSetups::Prepare(const QString& text, int tunnel, int) {
  tunnel_ = std::clamp(tunnel, 1, kMaxTunnels);
  LoadControls();
  ApplyVisibility(true);
  setWindowTitle(QLatin1Char('[') + objectName() + QStringLiteral("] ") + text + QLatin1Char(' ') + QString::number(tunnel_));
  const bool admin = AdminAccess.load();
  // Every key control follows the administrator flag read once here. Non-administrators see values
  // they cannot change.
  EnableTunnelKeyControls(this, [admin](QWidget*) { return admin; });
  // Save starts disabled and the restart button hidden. Only a later edit through Changed enables
  // or shows them.
  Button2->setEnabled(false);
  Button3->hide();
}

void TDropSetups::LoadControls() {
  // loading_ stays true across every fill and load below, so the value-change signals those loads
  // raise are ignored by Changed.
  loading_ = true;
  const IniSectionValues v = IniSectionValues::VarFil(TunnelSection(tunnel_));
  const auto fill = [](TunnelKeyCombo* box, const QStringList& items) { box->SetItems(items); };
  fill(RailType, {QStringLiteral("0: ") + TranslateFormText(this, 200, QStringLiteral("Terminal")),
                  QStringLiteral("1:Digital inputs"), QStringLiteral("2:Futurail protocol"),
                  QStringLiteral("3:Protocol 31"), QStringLiteral("4:Data-Christeyns-Jensen (TCP-IP)"),
                  QStringLiteral("5:Kannegiesser Data Protocol")});
  const QStringList bitValues = {QStringLiteral("1: (1,2,4,8,16,32,64)"), QStringLiteral("2: (1,2,4,8,10,20,40,80)")};
  fill(SekkVerdi, QStringList{QStringLiteral("0: ") + TranslateFormText(this, 201, QStringLiteral("Not in use"))} + bitValues);
  fill(KundeVerdi, QStringList{QStringLiteral("0: ") + TranslateFormText(this, 201, QStringLiteral("Not in use"))} + bitValues);
  fill(VektType, {QStringLiteral("0:") + TranslateFormText(this, 203, QStringLiteral("Not in use")),
                  QStringLiteral("1:(Analog 4-20mA)"), QStringLiteral("2:(Digital. Up to 8 Bit)"),
                  QStringLiteral("3:(By Move type 16)")});
  fill(VektVerdi, {QStringLiteral("0:") + TranslateFormText(this, 204, QStringLiteral("Not in use")),
                   QStringLiteral("1:(1,2,4,8,16,32,64)"), QStringLiteral("2:(1,2,4,8,10,20,40,80)"),
                   QStringLiteral("3:(As 1 div by 10)"), QStringLiteral("4:(Special))")});
  // MCUInterface falls back to the shared tunnel key default. It selects which [MCU<n>] card
  // supplies the analog channel names.
  const int mcu = v.Int(QStringLiteral("MCUInterface"), QLatin1String(FindTunnelKey(QStringLiteral("MCUInterface"))->tunnelDefault).toInt());
  const IniSectionValues card = IniSectionValues::VarFil(QStringLiteral("MCU") + QString::number(mcu));
  QStringList analog{QStringLiteral("0:") + TranslateFormText(this, 202, QStringLiteral("Not in use"))};
  // A missing AnalogK name shows the channel number, so channel 3 reads "3:3".
  for (int k = 1; k <= 8; ++k)
    analog << QString::number(k) + QLatin1Char(':') + card.Text(QStringLiteral("Analog") + QString::number(k), QString::number(k));
  fill(AnalogKg, analog);

  for (auto* spin : findChildren<TunnelKeySpin*>()) spin->Load(v, DropKeyDefault(spin->Key()));
  for (auto* box : findChildren<TunnelKeyCheck*>())
    box->Load(v, DropKeyDefault(box->Key()).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
  // IPLogging is loaded again from [Program], which overrides whatever the tunnel section gave it
  // in the loop above.
  IPLogging->LoadValue(ReadVarFilBool(QStringLiteral("Program"), QStringLiteral("IPLogging"), false));
  for (auto* combo : findChildren<TunnelKeyCombo*>())
    if (combo != ProtPos) combo->Load(v, DropKeyDefault(combo->Key()));
  const int start = ChoiceNumber(v.Text(QStringLiteral("DataBagStartInput"), DropKeyDefault(QStringLiteral("DataBagStartInput"))), 1);
  // ProtPos holds a 0-based index, while the key holds 1..4, so a stored 3 loads index 2, the
  // "Input 25/26" pair.
  ProtPos->LoadText(QString::number(start - 1));
  // With rail 2, the spin shows start input 1 whatever value is stored.
  if (RailSystem() == 2) DataStartInngang->LoadValue(1);
  loading_ = false;
}

void TDropSetups::ApplyVisibility(bool opening) {
  const int rail = RailSystem();
  const bool digital = rail == 1;
  // Rails 2, 3 and 5 are the protocol rails, which show the protocol 32 error check and the
  // table-kilo check.
  const bool protocol = rail == 2 || rail == 3 || rail == 5;
  const int scale = VektType->Number();
  const bool customers = ReadVarFilBool(QStringLiteral("Program"), QStringLiteral("Customer"), false);
  // On opening, BagData also shows for rail 3. After an edit it shows only for rail 1, the
  // digital-input rail.
  BagData->setVisible(opening ? rail == 1 || rail == 3 : digital);
  ShowTunnelSetupRow(DataStartInngang, digital);
  ProtPos->setVisible(rail == 3);
  for (QWidget* w : {static_cast<QWidget*>(AntallSekkBit), static_cast<QWidget*>(SekkVerdi),
                     static_cast<QWidget*>(kode0), static_cast<QWidget*>(VektType), static_cast<QWidget*>(LeseSignal)})
    ShowTunnelSetupRow(w, digital);
  // Scale type 1 is the analog scale and type 2 the digital-bit scale. Each shows only its own
  // rows.
  ShowTunnelSetupRow(AnalogKg, digital && scale == 1);
  for (QWidget* w : {static_cast<QWidget*>(VektVerdi), static_cast<QWidget*>(StartVektBit), static_cast<QWidget*>(AntallVektBit)})
    ShowTunnelSetupRow(w, digital && scale == 2);
  for (QWidget* w : {static_cast<QWidget*>(StartKundeBit), static_cast<QWidget*>(AntKundeBit), static_cast<QWidget*>(KundeVerdi)})
    ShowTunnelSetupRow(w, digital && customers);
  VisProtoKol32feil->setVisible(protocol);
  ShowTunnelSetupRow(SpinEdit1, rail == 3);
  const bool drops = AntIDropp->value() > 1;
  ConveyAlarm->setVisible(drops);
  ReadD1->setVisible(drops);
  ShowTunnelSetupRow(SleepDelay, drops);
  // IPLogging is never shown, yet it is still loaded and saved.
  IPLogging->setVisible(false);
  KiloTabel->setVisible(protocol);
  // Both kilo divisor checks hide while kilo is read from the tunnel table.
  ProtKomma61->setVisible((rail == 2 || rail == 5) && !KiloTabel->isChecked());
  ProtKomma31->setVisible((rail == 2 || rail == 3) && !KiloTabel->isChecked());
  Advanced->setVisible(rail == 2 || rail == 5);
  for (TunnelKeySpin* w : {ProgStart, ProgLength, KiloStart, KiloLength, CustomerStart, CustomerLength})
    ShowTunnelSetupRow(w, !Advanced->isHidden() && Advanced->isChecked());
  // The Terminal tab is decided only on opening; it appears only for rail 0.
  if (opening) PageControl->setTabVisible(PageControl->indexOf(Terminal), rail == 0);
  for (TunnelKeySpin* w : {MinKunde, MaxKunde}) ShowTunnelSetupRow(w, KundeTerm->isChecked());
}

void TDropSetups::Changed(bool restart) {
  if (loading_) return;
  Button2->setEnabled(true);
  // Once shown, the restart button stays visible until the next Prepare, even if the edit is
  // undone.
  if (restart) Button3->show();
  ApplyVisibility(false);
}

bool TDropSetups::Button2Click() {
  TunnelKeyWriter w(TunnelSection(tunnel_));
  const int rail = RailSystem();
  int start = DataStartInngang->value();
  if (rail == 3) {
    if (ProtPos->currentIndex() >= 0) start = ProtPos->currentIndex() + 1;
    // On rail 3 the start input comes from ProtPos: index 2 gives 3. With no selection the spin's
    // value is used, and any value above 4 falls back to 1. For example, spin 21 with no selection
    // gives 1.
    if (start > 4) start = 1;
  }
  const auto spin = [&w](const TunnelKeySpin* s) { w.Add(s); };
  const auto box = [&w](const TunnelKeyCheck* b) { w.Add(b); };
  const auto list = [&w](const TunnelKeyCombo* c) { w.Add(c); };
  spin(AntIDropp);
  list(RailType);
  // The shared key is added once, with the value chosen above, and not through either control.
  w.Add(QStringLiteral("DataBagStartInput"), QString::number(start));
  spin(AntallSekkBit);
  list(SekkVerdi);
  box(kode0);
  list(VektType);
  list(AnalogKg);
  list(VektVerdi);
  spin(StartVektBit);
  spin(AntallVektBit);
  spin(StartKundeBit);
  spin(AntKundeBit);
  list(KundeVerdi);
  spin(LeseSignal);
  box(VisProtoKol32feil);
  spin(SpinEdit1);
  box(ConveyAlarm);
  box(ReadD1);
  spin(SleepDelay);
  // The bracket prefix points at the [Program] key that LoadControls reads IPLogging from.
  w.Add(QStringLiteral("[Program]IPLogging"), IPLogging->isChecked());
  box(KiloTabel);
  box(ProtKomma61);
  box(ProtKomma31);
  box(RemoveKiloWhenPro_0);
  box(Advanced);
  // The six position spins are added only while Advanced is shown (rails 2 and 5).
  if (!Advanced->isHidden())
    for (const TunnelKeySpin* s : {ProgStart, ProgLength, KiloStart, KiloLength, CustomerStart, CustomerLength}) spin(s);
  box(ProgTerm);
  box(KundeTerm);
  box(KiloTerm);
  spin(MinKunde);
  spin(MaxKunde);
  // If the commit fails, the runtime arrays are not updated and Save stays enabled.
  if (!w.Commit()) return false;
  TunnelProtDesimalPoint[tunnel_] = ProtKomma61->isChecked();
  TunnelProt31DesimalPoint[tunnel_] = ProtKomma31->isChecked();
  Button2->setEnabled(false);
  return true;
}

void TDropSetups::Button3Click() {
  // The restart is requested only after a successful save, and only after the dialog has closed.
  if (!Button2Click()) return;
  close();
  TunnelRestartRequest = tunnel_;
}

void TDropSetups::Button1Click() { close(); }

void TDropSetups::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  // Events from the window system skip the width reset and the tab reset. Only shows started by
  // the program reapply them.
  if (event->spontaneous()) return;
  // The stored width, but never so narrow that the controls are cut.
  const int stored = ReadIniInt(QLatin1String(kLayoutIniFile), QStringLiteral("Program"), objectName() + QStringLiteral("Width"), 250);
  resize(std::max(stored, minimumSizeHint().width()), height());
  // Every show started by the program opens on the Standard tab.
  PageControl->setCurrentWidget(Standard);
}

void TDropSetups::closeEvent(QCloseEvent* event) {
  // The current width is stored on each close and is read back by the next show.
  WriteIni(QLatin1String(kLayoutIniFile), QStringLiteral("Program"), objectName() + QStringLiteral("Width"),
           QString::number(width()));
  TBasisForm::closeEvent(event);
}
