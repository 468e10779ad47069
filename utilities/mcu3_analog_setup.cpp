/*
 * Holds two setup windows for an MCU card. TMCU3AnalogSetup shows four TMenuFrame rows for the
 * analogue channel picked in AnalogNr and fills them from the card. It writes the ticked rows back
 * to the card and saves the row labels and values to the card's MCU<address> section. TSetupForm
 * shows ten TMenu2Frame rows, one per output, whose procedure settings load from and save to that
 * same section. Each row's RunActive is written as soon as it is clicked. Both forms take the card
 * number from Address; ShowForCard sets it for the setup dialog, which also keeps its size in the
 * layout file.
 */
#include "utilities/mcu3_analog_setup.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <climits>

#include "core/ask_form.h"
#include "core/col_width_form.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "core/translation.h"
#include "mcu/mcu3_commands.h"

// Each global points at the live form of its type and is cleared in that form's destructor only
// while it still points there.
TMCU3AnalogSetup* MCU3AnalogSetup = nullptr;
TSetupForm* SetupForm = nullptr;

namespace {

const QString kAnalogSetupTag = QStringLiteral("MCU3AnalogSetup");
// Writes under this file id are followed by the copy to the second sync folder.
const QString kMirroredVarFil = QStringLiteral("varfil");
// Row captions; LagreClick also uses the full row text, such as "A1 : Treshold-Low.", as the key
// in the file.
const char* const kRowLabels[4] = {"Treshold-Low.", "Treshold-High.", "Volume Low-Units.", "Volume High-Units."};

// Address 3 gives the section MCU3.
QString CardSection(int address) { return QStringLiteral("MCU") + QString::number(address); }

}  // namespace

TMenuFrame::TMenuFrame(QWidget* parent) : QFrame(parent) {
  resize(330, 26);
  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(0, 0, 230, 26);
  MenuText = new QLabel(Panel1);
  MenuText->setObjectName(QStringLiteral("MenuText"));
  MenuText->setGeometry(4, 2, 190, 22);
  // A press on the caption opens the text editor instead of reaching the label.
  MenuText->installEventFilter(this);
  OppDater = new QCheckBox(Panel1);
  OppDater->setObjectName(QStringLiteral("OppDater"));
  OppDater->setToolTip(QStringLiteral("Set to on for writing to the MCU"));
  OppDater->setGeometry(206, 4, 20, 18);
  Verdi = new QSpinBox(this);
  Verdi->setObjectName(QStringLiteral("Verdi"));
  // Values stay within 0 to 9999, inside the 16-bit range used by the card read and write.
  Verdi->setRange(0, 9999);
  Verdi->setGeometry(234, 1, 90, 24);
}

bool TMenuFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == MenuText && event->type() == QEvent::MouseButtonPress) {
    MenuTextClick();
    return true;
  }
  return QFrame::eventFilter(watched, event);
}

void TMenuFrame::MenuTextClick() {
  // Without the shared ask dialog the click does nothing.
  if (!AskForm) return;
  QString answer = MenuText->text();
  bool ok = false;
  AskForm->Ask(TranslateText(QStringLiteral("Text Edit")) + QStringLiteral(", ") + QStringLiteral("MenuText0"),
               TranslateText(QStringLiteral("Insert new, or editer current text:")), answer, ok, false);
  if (!ok) return;
  MenuText->setText(answer);
  // Every row stores its edited text under the same key, MenuText0 in [HeatExchanger].
  WriteIni(kMirroredVarFil, QStringLiteral("HeatExchanger"), QStringLiteral("MenuText0"), answer);
}

TMCU3AnalogSetup::TMCU3AnalogSetup(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("MCU3AnalogSetup"));
  MCU3AnalogSetup = this;
  resize(350, 240);
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(8, 8, 220, 24);
  AnalogNr = new QComboBox(this);
  AnalogNr->setObjectName(QStringLiteral("AnalogNr"));
  AnalogNr->addItems({"A1", "A2", "A3", "A4", "A5"});
  AnalogNr->setGeometry(240, 6, 90, 24);
  Panel2 = new QLabel(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setGeometry(8, 146, 330, 24);
  SaveTOMCU = new QPushButton(QStringLiteral("SaveTOMCU"), this);
  SaveTOMCU->setObjectName(QStringLiteral("SaveTOMCU"));
  SaveTOMCU->setGeometry(8, 176, 100, 28);
  // Lagre is enabled only after a successful read, and SaveTOMCU only after a row is ticked by an
  // admin.
  SaveTOMCU->setEnabled(false);
  Lagre = new QPushButton(QStringLiteral("Save"), this);
  Lagre->setObjectName(QStringLiteral("Lagre"));
  Lagre->setGeometry(116, 176, 100, 28);
  Lagre->setEnabled(false);
  // activated fires only on a user choice, so picking a channel rebuilds the rows and rereads the
  // card.
  connect(AnalogNr, &QComboBox::activated, this, [this] { GetFromMCUClick(); });
  connect(SaveTOMCU, &QPushButton::clicked, this, [this] { SaveTOMCUClick(); });
  connect(Lagre, &QPushButton::clicked, this, [this] { LagreClick(); });
}

TMCU3AnalogSetup::~TMCU3AnalogSetup() {
  if (MCU3AnalogSetup == this) MCU3AnalogSetup = nullptr;
}

void TMCU3AnalogSetup::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  FormShow();
}

void TMCU3AnalogSetup::FormShow() {
  setWindowTitle(QStringLiteral("MCU:") + QString::number(Address));
  AnalogNr->setCurrentIndex(0);
  // Each showing starts at channel 1 and rereads the card.
  LagSide(1);
}

void TMCU3AnalogSetup::LagSide(int channel) {
  Label1->setText(QStringLiteral("Setups for Analogue Ch:") + QString::number(channel));
  for (int r = 0; r < 4; ++r) {
    // Rows are rebuilt on every channel change, each previous row deleted first; only admins can
    // edit them.
    delete Rows[r];
    auto* row = new TMenuFrame(this);
    row->setObjectName(QStringLiteral("A%1").arg(r + 1));
    row->move(8, 36 + r * 27);
    row->MenuText->setText(QStringLiteral("A%1 : ").arg(channel) + QString::fromLatin1(kRowLabels[r]));
    row->setEnabled(AdminAccess);
    // Ticking a row's box offers SaveTOMCU to admins.
    connect(row->OppDater, &QCheckBox::clicked, this, [this] { VisKnapp(); });
    row->show();
    Rows[r] = row;
  }
  ReadFromMCU(channel);
}

void TMCU3AnalogSetup::ReadFromMCU(int channel) {
  std::array<std::uint16_t, 6> values{};
  bool ok = false;
  // Six words come back; the rows take the first four, in the order of kRowLabels.
  MCU3EkstraData1Read(kAnalogSetupTag, McuComPort, Address, static_cast<std::uint8_t>(channel), values, ok);
  if (!ok) {
    Panel2->setText(QStringLiteral("Read error from MCU:") + QString::number(Address));
    // On failure the new rows keep their starting value of 0, and Lagre is not enabled here.
    return;
  }
  for (int r = 0; r < 4; ++r) Rows[r]->Verdi->setValue(values[r]);
  Panel2->setText(QStringLiteral("Read data from MCU:") + QString::number(Address));
  Lagre->setEnabled(true);
}

void TMCU3AnalogSetup::GetFromMCUClick() { LagSide(AnalogNr->currentIndex() + 1); }

void TMCU3AnalogSetup::VisKnapp() { SaveTOMCU->setEnabled(AdminAccess); }

void TMCU3AnalogSetup::SaveTOMCUClick() {
  // The low bits carry the channel number 1 to 5, and each ticked row r adds 16 << r: channel A2
  // with rows 0 and 2 ticked gives 2 + 16 + 64 = 82.
  int control = AnalogNr->currentIndex() + 1;
  for (int r = 0; r < 4; ++r)
    if (Rows[r]->OppDater->isChecked()) control += 16 << r;
  const auto value = [this](int r) { return static_cast<std::uint16_t>(Rows[r]->Verdi->value()); };
  bool ok = false;
  // All four values go out whatever is ticked; the flags in the control byte record which rows are
  // ticked.
  MCU3EkstraData1Write(kAnalogSetupTag, McuComPort, Address, static_cast<std::uint8_t>(control), value(0), value(1),
                       value(2), value(3), ok);
  if (!ok) {
    Panel2->setText(QStringLiteral("Saving to MCU Error!"));
    return;
  }
  // Ticks are cleared only after a successful write, so a failed write can be retried with the
  // same selection.
  for (TMenuFrame* row : Rows) row->OppDater->setChecked(false);
  SaveTOMCU->setEnabled(false);
}

void TMCU3AnalogSetup::LagreClick() {
  std::vector<std::pair<QString, QString>> entries;
  // Keys are the row captions, so each channel's rows land under their own keys in the same
  // section.
  for (TMenuFrame* row : Rows) entries.emplace_back(row->MenuText->text(), QString::number(row->Verdi->value()));
  WriteIniKeys(kMirroredVarFil, CardSection(Address), entries);
  Panel2->setText(QStringLiteral("Saving data to file!"));
  Lagre->setEnabled(false);
}

TMenu2Frame::TMenu2Frame(QWidget* parent, int address, int row, QLabel* help)
    : QFrame(parent), Address(address), Row(row), help_(help) {
  resize(620, 30);
  Panel4 = new QFrame(this);
  Panel4->setObjectName(QStringLiteral("Panel4"));
  Panel4->setGeometry(0, 0, 110, 30);
  // Rows 1 to 8 are labelled Out:1 to Out:8, and rows 9 and 10 are labelled Vout:1 and Vout:2.
  Panel2 = new QLabel(row <= 8 ? QStringLiteral("Out:%1").arg(row) : QStringLiteral("Vout:%1").arg(row - 8), Panel4);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setToolTip(QStringLiteral("Output number"));
  Panel2->setGeometry(2, 4, 70, 22);
  Panel2->installEventFilter(this);
  RunActive = new QCheckBox(Panel4);
  RunActive->setObjectName(QStringLiteral("RunActive"));
  RunActive->setGeometry(80, 6, 20, 18);
  RunActive->setProperty("helpContext", row);
  Panel3 = new QFrame(this);
  Panel3->setObjectName(QStringLiteral("Panel3"));
  Panel3->setGeometry(112, 0, 330, 30);
  const auto combo = [this](QWidget* owner, const char* name, const QStringList& items, const char* hint, int x) {
    auto* box = new QComboBox(owner);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    box->setToolTip(QString::fromLatin1(hint));
    box->setGeometry(x, 3, 80, 24);
    box->installEventFilter(this);
    return box;
  };
  const auto spin = [this](QWidget* owner, const char* name, int value, const char* hint, int x) {
    auto* edit = new QSpinBox(owner);
    edit->setObjectName(QString::fromLatin1(name));
    // The spin boxes accept the whole int range, so any stored value loads unchanged.
    edit->setRange(INT_MIN, INT_MAX);
    edit->setValue(value);
    edit->setToolTip(QString::fromLatin1(hint));
    edit->setGeometry(x, 3, 80, 24);
    edit->installEventFilter(this);
    return edit;
  };
  RunA1 = combo(Panel3, "RunA1", {"A-1", "A-2", "A-3", "A-4", "A-5", "Dig-T1", "Dig-T2"},
                "Analogue input to activate the procedure", 0);
  RunMax = spin(Panel3, "RunMax", 1000, "Maxlevel from analogue sencor", 82);
  RunMin = spin(Panel3, "RunMin", 100, "Minlevel from analogue sencor", 164);
  RunA2 = combo(Panel3, "RunA2", {"Off", "A-1", "A-2", "A-3", "A-4", "A-5", "DT-1", "DT-2"},
                "Analogue control input sencor", 246);
  Panel5 = new QFrame(this);
  Panel5->setObjectName(QStringLiteral("Panel5"));
  Panel5->setGeometry(444, 0, 170, 30);
  RunControlvalue = spin(Panel5, "RunControlvalue", 1000, "Control level", 0);
  RunControlType = combo(Panel5, "RunControlType", {"Below", "Above", "Below or Above"}, "Control type", 84);
  connect(RunActive, &QCheckBox::clicked, this, [this] { RunActiveClick(); });
  connect(RunA2, &QComboBox::activated, this, [this] { RunA2Select(); });
  ShowPanels();
}

bool TMenu2Frame::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress)
    if (auto* control = qobject_cast<QWidget*>(watched)) ShowHint(control);
  return QFrame::eventFilter(watched, event);
}

void TMenu2Frame::ShowHint(QWidget* control) {
  if (help_) help_->setText(control->toolTip());
}

void TMenu2Frame::ShowPanels() {
  Panel3->setVisible(RunActive->isChecked());
  // The control panel appears only for an active row whose RunA2 is not Off, index 0.
  Panel5->setVisible(RunActive->isChecked() && RunA2->currentIndex() > 0);
}

void TMenu2Frame::RunActiveClick() {
  ShowPanels();
  // RunActive is saved at once under RunActive<Row>, apart from the Save button.
  WriteIniBool(kMirroredVarFil, CardSection(Address), QStringLiteral("RunActive") + QString::number(Row),
               RunActive->isChecked());
  ShowHint(RunActive);
}

void TMenu2Frame::RunA2Select() { ShowPanels(); }

TSetupForm::TSetupForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SetupForm"));
  SetupForm = this;
  // Ten rows of 31 pixels plus 90 for the help label and buttons give a height of 400; this is
  // also the default when the layout file has no size.
  designSize_ = QSize(630, 10 * 31 + 90);
  resize(designSize_);
  hjelp = new QLabel(this);
  hjelp->setObjectName(QStringLiteral("hjelp"));
  hjelp->setGeometry(8, 10 * 31 + 8, 400, 24);
  Lagre = new QPushButton(QStringLiteral("Save to File"), this);
  Lagre->setObjectName(QStringLiteral("Lagre"));
  Lagre->setGeometry(8, 10 * 31 + 40, 110, 28);
  Lagre->setEnabled(false);
  LesFraFil = new QPushButton(QStringLiteral("Read from file"), this);
  LesFraFil->setObjectName(QStringLiteral("LesFraFil"));
  LesFraFil->setGeometry(126, 10 * 31 + 40, 110, 28);
  connect(Lagre, &QPushButton::clicked, this, [this] { LagreClick(); });
  connect(LesFraFil, &QPushButton::clicked, this, [this] { LesFraFilClick(); });
}

TSetupForm::~TSetupForm() {
  if (SetupForm == this) SetupForm = nullptr;
}

QString TSetupForm::Section() const { return CardSection(Address); }

// Address is set first because each new row and Section use it.
void TSetupForm::ShowForCard(int address) {
  Address = address;
  for (int n = 1; n <= 10; ++n) {
    delete Rows[n - 1];
    auto* row = new TMenu2Frame(this, address, n, hjelp);
    row->setObjectName(QStringLiteral("Control%1").arg(n));
    row->move(0, (n - 1) * 31);
    // RunActive comes from the file here; LesFraFilClick loads only the other six settings.
    row->RunActive->setChecked(ReadVarFilBool(Section(), QStringLiteral("RunActive") + QString::number(n), false));
    row->ShowPanels();
    // The loading_ guard keeps loads from the file from enabling Save.
    const auto changed = [this, row] {
      if (!row->loading_) Vislagre();
    };
    for (QComboBox* box : {row->RunA1, row->RunA2, row->RunControlType})
      connect(box, &QComboBox::currentIndexChanged, this, changed);
    for (QSpinBox* edit : {row->RunMax, row->RunMin, row->RunControlvalue})
      connect(edit, &QSpinBox::valueChanged, this, changed);
    row->setEnabled(AdminAccess);
    row->show();
    Rows[n - 1] = row;
  }
  // Loads the six settings into the new rows before showing; showing then applies the stored size.
  LesFraFilClick();
  show();
}

void TSetupForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TSetupForm::FormShow() {
  const QString layout = QString::fromLatin1(kLayoutIniFile);
  resize(ReadIniInt(layout, QStringLiteral("Program"), QStringLiteral("SetupFormWidth"), designSize_.width()),
         ReadIniInt(layout, QStringLiteral("Program"), QStringLiteral("SetupFormHeight"), designSize_.height()));
  setWindowTitle(QString::number(Address));
}

void TSetupForm::LesFraFilClick() {
  // The section is read once, and each missing key falls back to 0: the first list item or a zero
  // value.
  const IniSectionValues values = IniSectionValues::VarFil(Section());
  for (TMenu2Frame* row : Rows) {
    if (!row) continue;
    const QString n = QString::number(row->Row);
    // Set around the loads so the change signals connected in ShowForCard do not enable Save.
    row->loading_ = true;
    row->RunA1->setCurrentIndex(values.Int(QStringLiteral("RunA1") + n, 0));
    row->RunMax->setValue(values.Int(QStringLiteral("RunMax") + n, 0));
    row->RunMin->setValue(values.Int(QStringLiteral("RunMin") + n, 0));
    row->RunA2->setCurrentIndex(values.Int(QStringLiteral("RunA2") + n, 0));
    row->RunControlvalue->setValue(values.Int(QStringLiteral("RunControlvalue") + n, 0));
    row->RunControlType->setCurrentIndex(values.Int(QStringLiteral("RunControlType") + n, 0));
    row->loading_ = false;
    row->ShowPanels();
  }
}

void TSetupForm::LagreClick() {
  std::vector<std::pair<QString, QString>> entries;
  for (TMenu2Frame* row : Rows) {
    if (!row) continue;
    const QString n = QString::number(row->Row);
    entries.emplace_back(QStringLiteral("RunA1") + n, QString::number(row->RunA1->currentIndex()));
    entries.emplace_back(QStringLiteral("RunMax") + n, QString::number(row->RunMax->value()));
    entries.emplace_back(QStringLiteral("RunMin") + n, QString::number(row->RunMin->value()));
    entries.emplace_back(QStringLiteral("RunA2") + n, QString::number(row->RunA2->currentIndex()));
    entries.emplace_back(QStringLiteral("RunControlvalue") + n, QString::number(row->RunControlvalue->value()));
    entries.emplace_back(QStringLiteral("RunControlType") + n, QString::number(row->RunControlType->currentIndex()));
  }
  // Six keys per row, sixty for ten rows, go out in one write; RunActive is not among them.
  WriteIniKeys(kMirroredVarFil, Section(), entries);
  Lagre->setEnabled(false);
}

void TSetupForm::Vislagre() { Lagre->setEnabled(true); }

void TSetupForm::closeEvent(QCloseEvent* event) {
  FormClose();
  QDialog::closeEvent(event);
}

void TSetupForm::FormClose() {
  // Stores the size that FormShow applies the next time the dialog is shown.
  WriteIniKeys(QString::fromLatin1(kLayoutIniFile), QStringLiteral("Program"),
               {{QStringLiteral("SetupFormHeight"), QString::number(height())},
                {QStringLiteral("SetupFormWidth"), QString::number(width())}});
}
