/*
 * Edits the settings of one tank system, stored in the settings section "TankSystem" plus its
 * number, and holds the modal recipient list editor used by its recipients field. ShowTank fills
 * every control from that section with loading_ set, so the change handlers keep quiet and Save
 * stays disabled until the user edits something. After that, any edit runs StartNivaaChange, which
 * redraws the dependent panels and enables Save. LagreClick writes every key back in one call, and
 * the arrows step through the tanks counted under Program/NumberOfTanks.
 */
#include "utilities/meter_status.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include "core/ini_access.h"
#include "core/rights.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"
#include "core/translation.h"
#include "supervision/trobbel_setups_dialogs.h"

// Set by the constructor and cleared by the destructor only while it still points at the same
// object; tlfform follows the same rule.
TMeterStatus* MeterStatus = nullptr;
Ttlfform* tlfform = nullptr;

namespace {

// Both bounds of the scale and colour spin boxes, so they take any value from -99999 to 99999.
constexpr int kWide = 99999;
// No recipient until a site names one: nothing is sent to a number nobody chose.
const QString kDefaultRecipient;

QString MeterSection(int n) { return QStringLiteral("TankSystem") + QString::number(n); }

// Reads a key as an integer using only the text before any ':'. Stored combo texts such as
// "3:Level" therefore read back as 3, and text that is not a number gives the default.
int MeterInt(const IniSectionValues& v, const char* key, int defaultValue) {
  int value = 0;
  const QString text = CutAtColon(v.Text(QString::fromLatin1(key), QString::number(defaultValue))).trimmed();
  return TextToInt(text, &value) ? value : defaultValue;
}

// Every row helper places its row at y = 18 + row * 24 inside its parent, so row 0 sits at 18 and
// row 5 at 138.
QSpinBox* MeterSpin(QWidget* parent, const char* name, const char* caption, int row, int low, int high,
                    QLabel** label = nullptr) {
  auto* text = new QLabel(QString::fromLatin1(caption), parent);
  text->setGeometry(8, 18 + row * 24, 170, 20);
  if (label) *label = text;
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(QString::fromLatin1(name));
  spin->setRange(low, high);
  spin->setGeometry(180, 18 + row * 24, 80, 20);
  return spin;
}

QLineEdit* MeterEdit(QWidget* parent, const char* name, int row) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setGeometry(8, 18 + row * 24, 252, 20);
  return edit;
}

QCheckBox* MeterBox(QWidget* parent, const char* name, const char* caption, int row) {
  auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setGeometry(8, 18 + row * 24, 250, 20);
  return box;
}

QComboBox* MeterList(QWidget* parent, const char* name, const char* caption, int row) {
  auto* text = new QLabel(QString::fromLatin1(caption), parent);
  text->setGeometry(8, 18 + row * 24, 80, 20);
  auto* list = new QComboBox(parent);
  list->setObjectName(QString::fromLatin1(name));
  list->setGeometry(90, 18 + row * 24, 170, 20);
  return list;
}

QGroupBox* MeterGroup(QWidget* parent, const char* caption, int x, int y, int rows) {
  auto* group = new QGroupBox(QString::fromLatin1(caption), parent);
  group->setGeometry(x, y, 270, 26 + rows * 24);
  return group;
}

QPushButton* MeterButton(QWidget* parent, const char* name, const char* caption, int x, int y) {
  auto* button = PlainButton(parent, name, caption);
  button->setGeometry(x, y, 70, 26);
  return button;
}

// The combo rows are built so that row i holds signal number i, with row 0 being "0:Not in use".
// The stored number is therefore the row index, and a number outside the list clears the selection
// to -1.
void SelectStored(QComboBox* list, int number) { list->setCurrentIndex(number >= 0 && number < list->count() ? number : -1); }

}  // namespace

int SignalNumber(const QString& itemText) {
  int value = 0;
  return TextToInt(CutAtColon(itemText).trimmed(), &value) ? value : 0;
}

TMeterStatus::TMeterStatus(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("MeterStatus"));
  // Each group is 26 + rows * 24 high; Control setups with 6 rows is 170 high, which ends at y 178
  // just above Labels at 190.
  ControlSetups = MeterGroup(this, "Control setups", 8, 8, 6);
  StartNivaa = MeterSpin(ControlSetups, "StartNivaa", "Bottom level", 0, -kWide, kWide);
  TopNivaa = MeterSpin(ControlSetups, "TopNivaa", "Top level", 1, -kWide, kWide);
  TopNivaa->setSingleStep(10);
  // The Bars label is kept so that ShowTank can hide it together with its spin box.
  Markorer = MeterSpin(ControlSetups, "Markorer", "Bars", 2, -kWide, kWide, &MarkorerLabel);
  RodNivaa = MeterSpin(ControlSetups, "RodNivaa", "Start of Red Color", 3, -kWide, kWide);
  GulNivaa1 = MeterSpin(ControlSetups, "GulNivaa1", "Start of Yellow Color", 4, -kWide, kWide);
  LevelFontSize = MeterSpin(ControlSetups, "LevelFontSize", "FontSize ", 5, 5, 20, &LevelFontSizeLabel);
  Labels = MeterGroup(this, "Labels", 8, 190, 3);
  Edit1 = MeterEdit(Labels, "Edit1", 0);
  Edit2 = MeterEdit(Labels, "Edit2", 1);
  Label1FontSize = MeterSpin(Labels, "Label1FontSize", "", 2, 5, 20);
  IoSetups = MeterGroup(this, "I/O Setups", 8, 296, 5);
  MeterMCU = MeterSpin(IoSetups, "MeterMCU", "MCU Number", 0, 1, 32);
  Analog = MeterBox(IoSetups, "Analog", "Analoge meter", 1);
  ChBox = MeterList(IoSetups, "ChBox", "Signal-1", 2);
  GulBox = MeterList(IoSetups, "GulBox", "Signal-2", 3);
  Invers = MeterBox(IoSetups, "Invers", "Invert", 4);
  StorageTanks = MeterGroup(this, "Storage Tanks", 286, 8, 7);
  NesteAlarmDag = MeterSpin(StorageTanks, "NesteAlarmDag", "Audible alarm yellow level", 0, 0, 14);
  NesteAlarm = MeterSpin(StorageTanks, "NesteAlarm", "Audible alarm red level", 1, 0, 999);
  AlarmAvTid = MeterSpin(StorageTanks, "AlarmAvTid", "Audible alarm off timer", 2, 0, 999);
  MinToNextYellow = MeterBox(StorageTanks, "MinToNextYellow", "MinToNextYellow", 3);
  // The relay panel starts at y 96, so its own row 0 (96 + 18 = 114) and row 1 (138) line up with
  // rows 4 and 5 of Storage Tanks. ApplyVisibility hides both rows together.
  RelayPanel = new QWidget(StorageTanks);
  RelayPanel->setObjectName(QStringLiteral("RelayPanel"));
  RelayPanel->setGeometry(0, 18 + 4 * 24 - 18, 270, 2 * 24 + 4);
  AlarmMCU1 = MeterSpin(RelayPanel, "AlarmMCU1", "Audible alarm MCU", 0, 1, 32);
  AlarmRele = MeterSpin(RelayPanel, "AlarmRele", "Audible alarm relay", 1, 1, 24);
  SpinEdit1 = MeterSpin(StorageTanks, "SpinEdit1", "Next Msg to errorbase (Min)", 6, 1, 999);
  MessageSystem = MeterGroup(this, "Message System", 286, 210, 3);
  MailSMS = MeterBox(MessageSystem, "MailSMS", "Message active", 0);
  MessagePanel = new QWidget(MessageSystem);
  MessagePanel->setObjectName(QStringLiteral("MessagePanel"));
  // Placed at y 24, so the message and phone rows fall on rows 1 and 2 of the group (42 and 66),
  // under the Message active box.
  MessagePanel->setGeometry(0, 18 + 24 - 18, 270, 2 * 24 + 4);
  Msg1 = MeterEdit(MessagePanel, "Msg1", 0);
  Phone1 = MeterEdit(MessagePanel, "Phone1", 1);
  Forrige = MeterButton(this, "Forrige", "<", 286, 330);
  Neste = MeterButton(this, "Neste", ">", 360, 330);
  Lagre = MeterButton(this, "Lagre", "Save", 286, 370);
  Lukk = MeterButton(this, "Lukk", "Close", 360, 370);
  resize(566, 440);

  // Every editor change goes through StartNivaaChange, which does nothing while loading_ is set.
  for (QSpinBox* spin : {StartNivaa, TopNivaa, Markorer, RodNivaa, GulNivaa1, LevelFontSize, Label1FontSize, MeterMCU,
                         NesteAlarmDag, NesteAlarm, AlarmAvTid, AlarmMCU1, AlarmRele, SpinEdit1})
    connect(spin, &QSpinBox::valueChanged, this, [this] { StartNivaaChange(); });
  for (QLineEdit* edit : {Edit1, Edit2, Msg1, Phone1})
    connect(edit, &QLineEdit::textChanged, this, [this] { StartNivaaChange(); });
  for (QCheckBox* box : {Analog, Invers, MinToNextYellow})
    connect(box, &QCheckBox::toggled, this, [this] { StartNivaaChange(); });
  for (QComboBox* list : {ChBox, GulBox})
    connect(list, &QComboBox::currentIndexChanged, this, [this] { StartNivaaChange(); });
  // The message box has its own handler because it must show or hide the message panel even while
  // a tank is loading. Only a user toggle enables Save.
  connect(MailSMS, &QCheckBox::toggled, this, [this](bool on) {
    MessagePanel->setVisible(on);
    if (!loading_) Lagre->setEnabled(true);
  });
  connect(Lagre, &QPushButton::clicked, this, [this] { LagreClick(); });
  connect(Neste, &QPushButton::clicked, this, [this] { NesteClick(); });
  connect(Forrige, &QPushButton::clicked, this, [this] { ForrigeClick(); });
  connect(Lukk, &QPushButton::clicked, this, [this] { close(); });
  // The filter gives both fields a tooltip with their full text and opens the editors on a double
  // click.
  Msg1->installEventFilter(this);
  Phone1->installEventFilter(this);
  MeterStatus = this;
}

TMeterStatus::~TMeterStatus() {
  if (MeterStatus == this) MeterStatus = nullptr;
}

// Rebuilds both signal lists from the "MCU" section of the chosen card, using keys Analog1..8 for
// an analog meter or InPut1..32 otherwise. Each item is "number:name", after the leading "0:"
// entry.
void TMeterStatus::FillSignalLists(int mcu, bool analog) {
  const QString cardSection = QStringLiteral("MCU") + QString::number(mcu);
  const IniSectionValues names = IniSectionValues::VarFil(cardSection);
  const QString notInUse = QStringLiteral("0:") + TranslateFormText(this, 200, QStringLiteral("Not in use"));
  ChBox->clear();
  GulBox->clear();
  ChBox->addItem(notInUse);
  const int count = analog ? 8 : 32;
  const QString key = analog ? QStringLiteral("Analog") : QStringLiteral("InPut");
  for (int i = 1; i <= count; ++i)
    ChBox->addItem(QString::number(i) + QLatin1Char(':') + names.Text(key + QString::number(i), QString()));
  // An analog meter uses only the first list, so GulBox stays empty; ApplyVisibility also hides
  // it.
  if (analog) return;  // the second signal stays empty
  // A digital meter offers the same inputs for both signals.
  for (int i = 0; i < ChBox->count(); ++i) GulBox->addItem(ChBox->itemText(i));
}

// Loads tank n into the form and shows it; withScale decides whether the Bars spin box, its label
// and the font size label are visible.
void TMeterStatus::ShowTank(int n, bool withScale) {
  // Stops the change handlers from running ApplyVisibility and enabling Save while the values are
  // set one by one.
  loading_ = true;
  TankNumber = n;
  const IniSectionValues v = IniSectionValues::VarFil(MeterSection(n));
  StartNivaa->setValue(MeterInt(v, "StartPoint", 0));
  TopNivaa->setValue(MeterInt(v, "TopPoint", 100));
  Markorer->setValue(MeterInt(v, "Bars", 10));
  RodNivaa->setValue(MeterInt(v, "RedLevel", 10));
  GulNivaa1->setValue(MeterInt(v, "YellowLevel", 20));
  LevelFontSize->setValue(MeterInt(v, "LevelFontSize", 12));
  Edit1->setText(v.Text(QStringLiteral("FirstLabel"), QString()));
  Edit2->setText(v.Text(QStringLiteral("SecondLabel"), QString()));
  Label1FontSize->setValue(MeterInt(v, "Label1FontSize", 12));
  MeterMCU->setValue(MeterInt(v, "MCU", 1));
  const bool analog = v.Bool(QStringLiteral("Analog"), false);
  Analog->setChecked(analog);
  // The lists have to be rebuilt before SelectStored, because the stored numbers are row indexes
  // into them.
  FillSignalLists(MeterMCU->value(), analog);
  // Both signal keys are saved as combo texts, so MeterInt cuts them back to their row number.
  SelectStored(ChBox, analog ? MeterInt(v, "AnalogCh", 1) : MeterInt(v, "YellowInput", 0));
  SelectStored(GulBox, MeterInt(v, "RedInput", 0));
  Invers->setChecked(v.Bool(QStringLiteral("InvertSignals"), false));
  NesteAlarmDag->setValue(MeterInt(v, "NextAlarmDay", 0));
  NesteAlarm->setValue(MeterInt(v, "NextAlarm", 0));
  AlarmAvTid->setValue(MeterInt(v, "AlarmOffTim", 0));
  MinToNextYellow->setChecked(v.Bool(QStringLiteral("MinToNextYellow"), false));
  AlarmMCU1->setValue(MeterInt(v, "AlarmMCU", 1));
  // The maximum is raised to 24 before the stored relay is set, so that a limit of 12 left over
  // from the previous tank cannot clamp it. ApplyVisibility then sets the maximum to match the
  // alarm card.
  AlarmRele->setMaximum(24);
  AlarmRele->setValue(MeterInt(v, "AlarmRelay", 22));
  SpinEdit1->setValue(MeterInt(v, "NextErrorMessageToEvents", 30));
  MailSMS->setChecked(v.Bool(QStringLiteral("SMS"), false));
  Msg1->setText(v.Text(QStringLiteral("Message"), QStringLiteral("Message from bulktank")));
  Phone1->setText(v.Text(QStringLiteral("pHone"), kDefaultRecipient));
  setWindowTitle(QStringLiteral("[MeterStatus] ") + QString::number(n));
  Markorer->setVisible(withScale);
  MarkorerLabel->setVisible(withScale);
  LevelFontSizeLabel->setVisible(withScale);
  // Users without admin rights see the settings but cannot change any group; the arrow and Close
  // buttons stay usable.
  const bool admin = AdminAccess.load();
  for (QWidget* group : {ControlSetups, Labels, IoSetups, StorageTanks, MessageSystem}) group->setEnabled(admin);
  MessagePanel->setVisible(true);
  ApplyVisibility();
  // Loading set nothing dirty, so the form opens with Save disabled.
  Lagre->setEnabled(false);
  loading_ = false;
  show();
}

// The relay rows appear only with an off timer above 0, and the scale settings only for an analog
// meter. The relay limit is 24 for alarm cards up to 16 and 12 above that: with card 20 and relay
// 22, the spin box clamps the relay to 12.
void TMeterStatus::ApplyVisibility() {
  RelayPanel->setVisible(AlarmAvTid->value() > 0);
  ControlSetups->setVisible(Analog->isChecked());
  GulBox->setVisible(!Analog->isChecked());
  AlarmRele->setMaximum(AlarmMCU1->value() <= 16 ? 24 : 12);
}

void TMeterStatus::StartNivaaChange() {
  if (loading_) return;
  ApplyVisibility();
  Lagre->setEnabled(true);
}

// Collects all keys and writes them to the current tank's section in one call. The two signals are
// saved as their displayed "number:name" text.
void TMeterStatus::LagreClick() {
  const bool analog = Analog->isChecked();
  const auto number = [](const QSpinBox* spin) { return QString::number(spin->value()); };
  std::vector<std::pair<QString, QString>> e = {
      {QStringLiteral("StartPoint"), number(StartNivaa)},       {QStringLiteral("TopPoint"), number(TopNivaa)},
      {QStringLiteral("Bars"), number(Markorer)},               {QStringLiteral("RedLevel"), number(RodNivaa)},
      {QStringLiteral("YellowLevel"), number(GulNivaa1)},       {QStringLiteral("LevelFontSize"), number(LevelFontSize)},
      {QStringLiteral("Label1FontSize"), number(Label1FontSize)}, {QStringLiteral("FirstLabel"), Edit1->text()},
      {QStringLiteral("SecondLabel"), Edit2->text()},           {QStringLiteral("MCU"), number(MeterMCU)}};
  // An analog meter stores its channel as AnalogCh and writes neither YellowInput nor
  // InvertSignals; a digital meter stores both.
  if (analog) {
    e.emplace_back(QStringLiteral("AnalogCh"), ChBox->currentText());
  } else {
    e.emplace_back(QStringLiteral("YellowInput"), ChBox->currentText());
    e.emplace_back(QStringLiteral("InvertSignals"), BoolToText(Invers->isChecked()));
  }
  e.insert(e.end(), {{QStringLiteral("Analog"), BoolToText(analog)},
                     {QStringLiteral("RedInput"), GulBox->currentText()},
                     {QStringLiteral("NextAlarmDay"), number(NesteAlarmDag)},
                     {QStringLiteral("NextAlarm"), number(NesteAlarm)},
                     {QStringLiteral("MinToNextYellow"), BoolToText(MinToNextYellow->isChecked())},
                     {QStringLiteral("AlarmOffTim"), number(AlarmAvTid)},
                     {QStringLiteral("AlarmMCU"), number(AlarmMCU1)},
                     {QStringLiteral("AlarmRelay"), number(AlarmRele)},
                     {QStringLiteral("pHone"), Phone1->text()},
                     {QStringLiteral("Message"), Msg1->text()},
                     {QStringLiteral("SMS"), BoolToText(MailSMS->isChecked())},
                     {QStringLiteral("NextErrorMessageToEvents"), number(SpinEdit1)}});
  WriteVarFilKeys(MeterSection(TankNumber), e);
  // Per its declaration, this tells the plant view to rebuild its frames at its next show.
  SettingsSaved = true;
  Lagre->setEnabled(false);
}

// Moves to the next tank, or disables Neste when there is none. With 3 tanks and tank 3 shown, 3 <
// 4 disables the button; an unreadable count reads as 0 and also disables it.
void TMeterStatus::NesteClick() {
  Forrige->setEnabled(true);
  int count = 0;
  if (!TextToInt(CutAtColon(ReadVarFil(QStringLiteral("Program"), QStringLiteral("NumberOfTanks"), QStringLiteral("0"))).trimmed(),
                 &count))
    count = 0;
  if (count < TankNumber + 1)
    Neste->setEnabled(false);
  else
    ShowTank(TankNumber + 1, false);
}

// Tank 1 is the lowest, so from there the click only disables Forrige.
void TMeterStatus::ForrigeClick() {
  Neste->setEnabled(true);
  if (TankNumber >= 2)
    ShowTank(TankNumber - 1, false);
  else
    Forrige->setEnabled(false);
}

// The recipients are passed to the modal editor as one ';'-separated text and come back the same
// way, only when the editor is accepted.
void TMeterStatus::EditRecipients() {
  if (!tlfform) return;
  tlfform->ListText = Phone1->text();
  if (tlfform->exec() == QDialog::Accepted) Phone1->setText(tlfform->ListText);
}

void TMeterStatus::EditMessage() {
  if (!SMSMessage) return;
  Msg1->setText(SMSMessage->EditText(windowTitle(), Msg1->text(), 0));
}

bool TMeterStatus::eventFilter(QObject* watched, QEvent* event) {
  auto* edit = qobject_cast<QLineEdit*>(watched);
  // The tooltip shows the full text, which may be wider than the field.
  if (edit && event->type() == QEvent::Enter) edit->setToolTip(edit->text());
  if (edit && event->type() == QEvent::MouseButtonDblClick) {
    if (edit == Phone1) EditRecipients();
    if (edit == Msg1) EditMessage();
    // The double click is consumed, so the line edit does not also handle it.
    return true;
  }
  return TBasisForm::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------

Ttlfform::Ttlfform(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("tlfform"));
  setWindowTitle(QStringLiteral("Recipients "));
  // Modal, so that EditRecipients can use exec and wait for the result.
  setModal(true);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setGeometry(8, 8, 260, 220);
  Lagre = PlainButton(this, "Lagre", "Save");
  Lagre->setGeometry(8, 236, 80, 26);
  resize(276, 270);
  connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
    if (!loading_) Lagre->setEnabled(true);
  });
  connect(Lagre, &QPushButton::clicked, this, [this] { LagreClick(); });
  tlfform = this;
}

Ttlfform::~Ttlfform() {
  if (tlfform == this) tlfform = nullptr;
}

// The memo is refilled from ListText on every show, so each exec starts from the text the caller
// has just set.
void Ttlfform::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  FormShow();
}

// Splits ListText at ';' into one memo line per field.
void Ttlfform::FormShow() {
  loading_ = true;
  QStringList lines;
  QString rest = ListText;
  if (!rest.isEmpty()) {
    for (;;) {
      // The ';' check comes before each take, so the field taken once no ';' is left is the last
      // one and the loop ends there.
      const bool more = rest.contains(QLatin1Char(';'));
      QString field;
      TakeField(rest, field);
      lines << field;
      if (!more) break;
    }
  }
  Memo1->setPlainText(lines.join(QLatin1Char('\n')));
  loading_ = false;
  // Save is disabled after loading_ is cleared, because setPlainText has already fired
  // textChanged.
  Lagre->setEnabled(false);
}

// Joins the memo lines back into ListText with a ';' after each, so lines "a" and "b" become
// "a;b;". An empty memo gives an empty text, and the dialog closes as accepted.
void Ttlfform::LagreClick() {
  QString text;
  const QString memo = Memo1->toPlainText();
  if (!memo.isEmpty())
    for (const QString& line : memo.split(QLatin1Char('\n'))) text += line + QLatin1Char(';');
  ListText = text;
  accept();
}
