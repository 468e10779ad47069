/*
 * Builds the two service windows and sets their global pointers. In the outputs window, each of
 * the two sides has a box with a 24-row check list and two step buttons, and its card comes from
 * the settings file. A one-second timer reads each card's outputs into the ticks, the step buttons
 * move a side's card and store it, and a click by an administrator sends one output's new state.
 * The EEPROM window lists the MCU1 and MCU2 cards when it is shown, writes the fixed test text
 * into block 1 of the chosen card and shows what block 1 holds.
 */
#include "mcu/multi_mcu_form.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <cstring>

#include "core/global_settings.h"
#include "core/hourglass_cursor.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/rights.h"
#include "mcu/card_windows.h"
#include "mcu/io_check_list.h"
#include "mcu/mcu12_commands.h"

// Each constructor sets its pointer, and each destructor clears it only while it still points at
// that object, so a newer window is not forgotten.
TMultiMCUForm* MultiMCUForm = nullptr;
TEEprom* EEprom = nullptr;

namespace {

const QString kMultiTag = QStringLiteral("MCUOut");
const QString kMultiProgram = QStringLiteral("Program");
constexpr int kMultiHeight = 443;
constexpr int kMultiWidth = 290;

// The settings key of one side: side 2 gives MultippleMCU2 in section Program.
QString MultiKey(int side) { return QStringLiteral("MultippleMCU") + QString::number(side); }

}  // namespace

TMultiMCUForm::TMultiMCUForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("MultiMCUForm"));
  MultiMCUForm = this;
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowTitle(QStringLiteral("[Multipple MCU menu]"));
  resize(kMultiWidth, kMultiHeight);
  // s counts 0 and 1, while the handlers get side s + 1, the 1-based side that StepClick,
  // UtClickCheck and Card take; side 2 sits 142 pixels right of side 1.
  for (int s = 0; s < 2; ++s) {
    const QString n = QString::number(s + 1);
    UtBox[s] = new QGroupBox(this);
    UtBox[s]->setObjectName(QStringLiteral("UtBox") + n);
    UtBox[s]->setGeometry(4 + 142 * s, 4, 138, TIoCheckList::HeightFor(kOutputs) + 28);
    Ut[s] = new TIoCheckList(UtBox[s]);
    Ut[s]->setObjectName(QStringLiteral("Ut") + n);
    Ut[s]->setGeometry(4, 20, 130, TIoCheckList::HeightFor(kOutputs));
    Ut[s]->SetItemCount(kOutputs);
    Ut[s]->ClickToggles = true;
    Prev[s] = new QPushButton(QStringLiteral("<-"), this);
    Prev[s]->setObjectName(QStringLiteral("Prev") + n);
    Prev[s]->setProperty("Tag", s + 1);
    Prev[s]->setGeometry(8 + 142 * s, TIoCheckList::HeightFor(kOutputs) + 38, 60, 28);
    Next[s] = new QPushButton(QStringLiteral("->"), this);
    Next[s]->setObjectName(QStringLiteral("Next") + n);
    Next[s]->setProperty("Tag", s + 1);
    Next[s]->setGeometry(76 + 142 * s, TIoCheckList::HeightFor(kOutputs) + 38, 60, 28);
    connect(Prev[s], &QPushButton::clicked, this, [this, s] { StepClick(s + 1, -1); });
    connect(Next[s], &QPushButton::clicked, this, [this, s] { StepClick(s + 1, +1); });
    connect(Ut[s], &TIoCheckList::ClickCheck, this, [this, s](int row) { UtClickCheck(s + 1, row); });
  }
  LabelOn = new QLabel(QStringLiteral("Signal ON (+24V)"), this);
  LabelOn->setObjectName(QStringLiteral("LabelOn"));
  LabelOn->setGeometry(8, TIoCheckList::HeightFor(kOutputs) + 72, 130, 20);
  LabelOff = new QLabel(QStringLiteral("Signal OFF (0V)"), this);
  LabelOff->setObjectName(QStringLiteral("LabelOff"));
  LabelOff->setGeometry(150, TIoCheckList::HeightFor(kOutputs) + 72, 130, 20);
  QPalette on = LabelOn->palette();
  on.setColor(QPalette::WindowText, QColor(0, 128, 0));
  LabelOn->setPalette(on);
  // The ticks take the legend labels' colours: green for on, and the off label's default text
  // colour for off.
  for (TIoCheckList* list : Ut) {
    list->OnColour = LabelOn->palette().color(QPalette::WindowText);
    list->OffColour = LabelOff->palette().color(QPalette::WindowText);
  }
  Timer = new QTimer(this);
  Timer->setInterval(1000);
  connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });

  // Read once, when the window is created.
  cards_ = {ReadVarFilInt(kMultiProgram, MultiKey(1), 1), ReadVarFilInt(kMultiProgram, MultiKey(2), 1)};
  // The last card and the port are fixed here; later changes of NumberOfMCU1 or McuComPort reach
  // only a window made afterwards.
  lastCard_ = NumberOfMCU1;
  line_ = McuComPort;
  // The hook's second function closes the window when it is showing; the destructor empties the
  // hook only while this form is the registered one.
  RightsWindowHook(RightsWindow::McuOutputs) = {{}, [this] {
                                                  if (isVisible()) close();
                                                }};
}

TMultiMCUForm::~TMultiMCUForm() {
  if (MultiMCUForm == this) {
    MultiMCUForm = nullptr;
    RightsWindowHook(RightsWindow::McuOutputs) = {};
  }
}

void TMultiMCUForm::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  // Only a show the program asks for runs FormShow; a spontaneous one from the window system
  // leaves the geometry, rights and timer as they are.
  if (!event->spontaneous()) FormShow();
}

void TMultiMCUForm::FormShow() {
  LoadWindowGeometry(*this, kMultiHeight, kMultiWidth);
  setWindowTitle(QStringLiteral("[Multipple MCU menu]"));
  // Without the admin right the lists are disabled, and UtClickCheck checks the right again.
  for (TIoCheckList* list : Ut) list->setEnabled(AdminAccess);
  Refresh();
  // One read at once, so the ticks are current before the first timer tick a second later.
  TimerTimer();
  Timer->start();
}

void TMultiMCUForm::Refresh() {
  for (int s = 0; s < 2; ++s) {
    const int card = cards_[s];
    // At card 1 the back button is off; at lastCard_ the forward one is off.
    Prev[s]->setEnabled(card > 1);
    Next[s]->setEnabled(card < lastCard_);
    UtBox[s]->setTitle(QStringLiteral("MCU1 (Ch:") + QString::number(card) + QLatin1Char(')'));
    // Row texts come from section MCU<card>, key Output<i>; when the key is missing, row 3 reads
    // "3: 3".
    const IniSectionValues names = IniSectionValues::VarFil(QStringLiteral("MCU") + QString::number(card));
    for (int i = 1; i <= kOutputs; ++i)
      Ut[s]->item(i - 1)->setText(QString::number(i) + QStringLiteral(": ") +
                                  names.Text(QStringLiteral("Output") + QString::number(i), QString::number(i)));
  }
}

void TMultiMCUForm::TimerTimer() {
  for (int s = 0; s < 2; ++s) {
    std::uint32_t outputs = 0;
    bool ok = false;
    LesUtganger(kMultiTag, line_, cards_[s], outputs, ok);
    // A failed read shows every output off instead of the last known state.
    if (!ok) outputs = 0;
    // Bit i of the word ticks row i: outputs 0x5 ticks rows 0 and 2.
    for (int i = 0; i < kOutputs; ++i) Ut[s]->SetTicked(i, outputs >> i & 1u);
    Ut[s]->viewport()->update();
  }
}

void TMultiMCUForm::StepClick(int side, int delta) {
  if (side < 1 || side > 2) return;
  {
    HourglassCursor hourglass;
    int& card = cards_[side - 1];
    // Keeps the card in 1..lastCard_, so card 1 stepped back stays 1. The upper bound is at least
    // 1 even when no MCU1 card is configured. The new card is stored at once.
    card = std::clamp(card + delta, 1, std::max(1, lastCard_));
    WriteVarFil(kMultiProgram, MultiKey(side), QString::number(card));
  }
  Refresh();
  TimerTimer();
}

void TMultiMCUForm::UtClickCheck(int side, int index) {
  if (side < 1 || side > 2) return;
  TIoCheckList* list = Ut[side - 1];
  // Read as the state the click asked for; without the admin right it is flipped back and nothing
  // is sent.
  const bool on = list->Ticked(index);
  if (!AdminAccess) {
    list->SetTicked(index, !on);
    return;
  }
  HourglassCursor hourglass;
  bool ok = false;
  // Outputs are numbered from 1 on the card, so row 0 is output 1. The ok flag is not looked at;
  // the next timer read shows what the card holds.
  SettUtgang(kMultiTag, line_, cards_[side - 1], index + 1, on ? 1 : 0, ok);
}

void TMultiMCUForm::closeEvent(QCloseEvent* event) {
  // Stopped before the window closes so that no reads run while it is hidden; FormShow starts it
  // again.
  Timer->stop();
  SaveWindowGeometry(*this);
  TBasisForm::closeEvent(event);
}

// --- the EEPROM check

const char TEEprom::kTestText[] = "ZovControl EEprom ok.";
// Ties the text's length to the 21 bytes that SetValueClick copies without the terminating zero.
static_assert(sizeof TEEprom::kTestText - 1 == 21, "the test text has 21 characters");

TEEprom::TEEprom(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("EEprom"));
  EEprom = this;
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowTitle(QStringLiteral("EEprom"));
  resize(300, 170);
  MCUValgBox = new QComboBox(this);
  MCUValgBox->setObjectName(QStringLiteral("MCUValgBox"));
  MCUValgBox->setGeometry(8, 8, 140, 26);
  auto* label = new QLabel(QStringLiteral("Value number"), this);
  label->setGeometry(156, 8, 90, 26);
  Variabel = new QSpinBox(this);
  Variabel->setObjectName(QStringLiteral("Variabel"));
  Variabel->setGeometry(240, 8, 52, 26);
  for (int i = 0; i < 4; ++i) {
    V[i] = new QSpinBox(this);
    V[i]->setObjectName(QStringLiteral("V%1").arg(i + 1));
    V[i]->setGeometry(8 + 70 * i, 44, 62, 26);
  }
  SetValue = new QPushButton(QStringLiteral("Set Value"), this);
  SetValue->setObjectName(QStringLiteral("SetValue"));
  SetValue->setGeometry(8, 84, 90, 28);
  ReadValue = new QPushButton(QStringLiteral("Read Value"), this);
  ReadValue->setObjectName(QStringLiteral("ReadValue"));
  ReadValue->setGeometry(104, 84, 90, 28);
  Close = new QPushButton(QStringLiteral("Close"), this);
  Close->setObjectName(QStringLiteral("Close"));
  Close->setGeometry(200, 84, 90, 28);
  connect(SetValue, &QPushButton::clicked, this, [this] { SetValueClick(); });
  connect(ReadValue, &QPushButton::clicked, this, [this] { ReadValueClick(); });
  connect(Close, &QPushButton::clicked, this, [this] { close(); });
}

TEEprom::~TEEprom() {
  if (EEprom == this) EEprom = nullptr;
}

void TEEprom::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TEEprom::FormShow() {
  MCUValgBox->clear();
  // Each item's data is the card's address: MCU1 cards count from 1 and MCU2 cards from 17, so two
  // MCU2 cards give 17 and 18.
  for (int n = 1; n <= NumberOfMCU1; ++n) MCUValgBox->addItem(QStringLiteral("MCU1 (%1)").arg(n), n);
  for (int n = 17; n <= 16 + NumberOfMCU2; ++n) MCUValgBox->addItem(QStringLiteral("MCU2 (%1)").arg(n), n);
  MCUValgBox->setCurrentIndex(MCUValgBox->count() > 0 ? 0 : -1);
}

// Gives 0 when nothing is chosen, which both buttons treat as nothing to do.
int TEEprom::SelectedCard() const { return MCUValgBox->currentIndex() < 0 ? 0 : MCUValgBox->currentData().toInt(); }

void TEEprom::SetValueClick() {
  const int card = SelectedCard();
  if (card <= 0) return;
  McuFlashBlock block{};
  // The block starts all zero, so the 21 characters are followed by zeros up to the block's end.
  std::memcpy(block.data(), kTestText, sizeof kTestText - 1);
  bool ok = false;
  SkrivFlashData(objectName(), McuComPort, card, 1, block, ok);
  if (!ok)
    MessageBoxError(this, QStringLiteral("Advarsel!"),
                    QStringLiteral("Feil med skriving til EEprom. MCU Nr:") + QString::number(card));
}

void TEEprom::ReadValueClick() {
  const int card = SelectedCard();
  if (card <= 0) return;
  McuFlashBlock block{};
  bool ok = false;
  LesFlashData(objectName(), McuComPort, card, 1, block, ok);
  if (!ok) {
    MessageBoxError(this, QStringLiteral("Advarsel!"),
                    QStringLiteral("Feil med lesing fra EEprom.  MCU Nr:") + QString::number(card));
    return;
  }
  // The text ends at the first zero byte, or at the block's end if there is none.
  const auto end = std::find(block.begin(), block.end(), std::uint8_t{0});
  MessageBoxPlain(this, QString(),
                  QString::fromLatin1(reinterpret_cast<const char*>(block.data()), static_cast<int>(end - block.begin())));
}
