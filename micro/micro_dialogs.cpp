/*
 * Builds the Micro screen's small dialogs: a colour picker, a product picker, a group picker, a
 * pump-capacity keypad, the MCU restart prompt and a product combo form. Each window stores itself
 * in its global pointer when that pointer is empty and clears it on destruction, so the screen
 * reaches the first window of each kind. The pickers leave their choice in a public field (Result,
 * Tag or Value) and close, and the caller reads that field afterwards. The restart form refuses
 * while a machine is dosing or the flash update window is visible. Otherwise it waits and then
 * sends MCU4SetDateTimeVOut to the master card up to five times.
 */
#include "micro/micro_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/translation.h"
#include "mcu/mcu4_commands.h"
#include "micro/flash_image.h"
#include "micro/flash_update.h"
#include "micro/hygiene_stop.h"
#include "micro/micro_shared.h"
#include "platform/clock.h"

// Each pointer holds the first window of its kind that was built, or nullptr once that window is
// destroyed.
TFontValg* FontValg = nullptr;
TMicroPValgForm* MicroPValgForm = nullptr;
TGruppeValgForm* GruppeValgForm = nullptr;
TKeyPadForm* KeyPadForm = nullptr;
TRestartForm* RestartForm = nullptr;
TMicroGruppeForm* MicroGruppeForm = nullptr;

const QString kRestartDefaultText = QStringLiteral("To activate modifyed settings the system need to restart TMC");

namespace {

// The first window of a kind is the one the screen uses.
template <typename T>
void Register(T*& global, T* window) {
  // A later window of the same kind leaves the global pointing at the first one.
  if (global == nullptr) global = window;
}
template <typename T>
void Unregister(T*& global, T* window) {
  if (global == window) global = nullptr;
}

// The colour is kept both as the style sheet and as the "colour" property.
void Paint(QWidget* w, const QColor& colour) {
  w->setStyleSheet(QStringLiteral("background-color: %1").arg(colour.name()));
  w->setProperty("colour", colour);
}

// A restart waits 5 s first, then tries up to 5 times with 1 s between tries. MicroPollPause is
// set to 15 beforehand.
constexpr int kRebootTries = 5;
constexpr std::int64_t kRebootWaitMs = 5000;
constexpr std::int64_t kRebootRetryMs = 1000;
constexpr int kPollsPausedForRestart = 15;

// Index g holds the caption of group g+1. Button1Click maps the checked index back to a 1-based
// group number.
const char* const kGroupNames[14] = {
    "Group-1. Prewash",     "Group-2. MainWash",     "Group-3. Extra",  "Group-4. Bleach", "Group-5. Desinfection",
    "Group-6. Auto Starch", "Group-7. Auto Bleach ", "Group-8. Rinse",  "Group-9. Extra",  "Group-10. Extra",
    "Group-11. Extra",      "Group-12. Extra",       "Group-13. Extra", "Group-14. Extra"};

}  // namespace

// --- colour

TFontValg::TFontValg(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("FontValg"));
  setWindowTitle(QStringLiteral("Colour"));
  auto* grid = new QGridLayout(this);
  // Swatches 1..12 are laid out four per row; swatch 5 goes to row 1, column 0. Index 0 of
  // Swatches is not set here.
  for (int i = 1; i <= 12; ++i) {
    auto* swatch = new QPushButton(this);
    swatch->setObjectName(QStringLiteral("StaticText") + QString::number(i));
    swatch->setProperty("helpContext", i);
    swatch->setFixedSize(40, 24);
    Paint(swatch, MicroPaletteColour(i));
    connect(swatch, &QPushButton::clicked, this, [this, i] { StaticText23Click(i); });
    grid->addWidget(swatch, (i - 1) / 4, (i - 1) % 4);
    Swatches[static_cast<std::size_t>(i)] = swatch;
  }
  Panel2 = new QPushButton(QStringLiteral("Select"), this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  connect(Panel2, &QPushButton::clicked, this, [this] { Panel2Click(); });
  grid->addWidget(Panel2, 3, 0, 1, 4);
  Register(FontValg, this);
}

TFontValg::~TFontValg() { Unregister(FontValg, this); }

// Swatch numbers outside 1..12 are ignored. The choice waits in Panel2HelpContext until Select
// copies it into Result.
void TFontValg::StaticText23Click(int swatch) {
  if (swatch < 1 || swatch > 12) return;
  Paint(Panel2, MicroPaletteColour(swatch));
  Panel2HelpContext = swatch;
}

void TFontValg::Panel2Click() {
  Result = Panel2HelpContext;
  close();
}

// --- product

TMicroPValgForm::TMicroPValgForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("MicroPValgForm"));
  setWindowTitle(QStringLiteral("Product selections"));
  Products = new QGroupBox(QStringLiteral("Products"), this);
  Products->setObjectName(QStringLiteral("Products"));
  new QVBoxLayout(Products);
  ProductButtons = new QButtonGroup(this);
  connect(ProductButtons, &QButtonGroup::idClicked, this, [this](int id) { ProduktClick(id); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Products);
  Register(MicroPValgForm, this);
}

TMicroPValgForm::~TMicroPValgForm() { Unregister(MicroPValgForm, this); }

void TMicroPValgForm::showEvent(QShowEvent* event) {
  FormShow();
  TBasisForm::showEvent(event);
}

void TMicroPValgForm::FormShow() {
  // Each show rebuilds the list and deletes the earlier buttons, so ids start again from 0.
  for (QAbstractButton* b : ProductButtons->buttons()) {
    ProductButtons->removeButton(b);
    delete b;
  }
  // Item 0 is "Not selected", and a product appears only when its grid column width is above 0.
  // Button ids therefore need not equal product numbers, and Preselect picks by id.
  QStringList items{QStringLiteral("0:Not selected")};
  for (int n = 1; n <= 14; ++n)
    if (MicroValue("ProductGridColWidth", n) > 0)
      items << QString::number(n) + QStringLiteral(";Product :") + MicroProductName(n);
  for (int i = 0; i < items.size(); ++i) {
    auto* item = new QRadioButton(items[i], Products);
    Products->layout()->addWidget(item);
    ProductButtons->addButton(item, i);
    if (i == Preselect) item->setChecked(true);
  }
}

// Tag is the leading digits of the button text: a product line starting "7;" gives 7, and "0:Not
// selected" gives 0.
void TMicroPValgForm::ProduktClick(int index) {
  QAbstractButton* item = ProductButtons->button(index);
  if (item == nullptr) return;
  QString digits;
  for (const QChar c : item->text()) {
    if (!c.isDigit()) break;
    digits += c;
  }
  Tag = digits.toInt();
  close();
}

// --- group

TGruppeValgForm::TGruppeValgForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("GruppeValgForm"));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  GroupSelection = new QGroupBox(QStringLiteral("Group selection"), this);
  GroupSelection->setObjectName(QStringLiteral("GroupSelection"));
  auto* groups = new QVBoxLayout(GroupSelection);
  for (int g = 0; g < 14; ++g) {
    Groups[static_cast<std::size_t>(g)] = new QRadioButton(QString::fromLatin1(kGroupNames[g]), GroupSelection);
    groups->addWidget(Groups[static_cast<std::size_t>(g)]);
  }
  LastInGroup = new QCheckBox(QStringLiteral("Last product in group"), this);
  LastInGroup->setObjectName(QStringLiteral("CheckBox1"));
  Button1 = PlainButton(this, "Button1", "Select");
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(GroupSelection);
  layout->addWidget(LastInGroup);
  layout->addWidget(Button1);
  Register(GruppeValgForm, this);
}

TGruppeValgForm::~TGruppeValgForm() { Unregister(GruppeValgForm, this); }

// A value above 128 marks the last product in a group: 131 checks the box and selects group 3.
// When next differs from previous all groups stay enabled; when they are equal, only group next
// does.
void TGruppeValgForm::Prepare(int value, int next, int previous) {
  setWindowTitle(QStringLiteral("Group number :") + QString::number(value));
  const bool last = value > 128;
  LastInGroup->setChecked(last);
  const int group = last ? value - 128 : value;
  for (int g = 1; g <= 14; ++g) {
    QRadioButton* item = Groups[static_cast<std::size_t>(g - 1)];
    // Unchecking a button of an exclusive set needs the set released for the moment.
    item->setAutoExclusive(false);
    item->setChecked(g == group);
    item->setAutoExclusive(true);
    item->setEnabled(next != previous || g == next);
  }
}

void TGruppeValgForm::Button1Click() {
  int selected = -1;
  for (int g = 0; g < 14; ++g)
    if (Groups[static_cast<std::size_t>(g)]->isChecked()) selected = g;
  // With no group checked, selected stays -1, giving Value 0, or 128 with the box checked. All
  // groups are enabled again before closing.
  Value = selected + 1 + (LastInGroup->isChecked() ? 128 : 0);
  for (QRadioButton* item : Groups) item->setEnabled(true);
  close();
}

// --- keypad

TKeyPadForm::TKeyPadForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("KeyPadForm"));
  setWindowTitle(QStringLiteral("PumpCapacity"));
  auto* grid = new QGridLayout(this);
  Edit2 = new QLineEdit(this);
  Edit2->setObjectName(QStringLiteral("Edit2"));
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  grid->addWidget(Edit2, 0, 0, 1, 3);
  grid->addWidget(Edit1, 1, 0, 1, 3);
  for (int key = 0; key <= 11; ++key) {
    const QString caption = key <= 9    ? QString::number(key)
                            : key == 10 ? QStringLiteral("Clear")
                                        : QStringLiteral("Activate");
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QStringLiteral("Key") + QString::number(key));
    button->setProperty("helpContext", key);
    connect(button, &QPushButton::clicked, this, [this, key] { Panel7Click(key); });
    // Keys 1..9 fill places 0..8, three per row, then Clear takes 9, 0 takes 10 and Activate takes
    // 11. For example, key 0 lands at row 5, column 1.
    const int place = key == 0 ? 10 : key <= 9 ? key - 1 : key == 10 ? 9 : 11;
    grid->addWidget(button, 2 + place / 3, place % 3);
    Keys[static_cast<std::size_t>(key)] = button;
  }
  Register(KeyPadForm, this);
}

TKeyPadForm::~TKeyPadForm() { Unregister(KeyPadForm, this); }

void TKeyPadForm::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  FormShow();
}

void TKeyPadForm::FormShow() {
  move(550, 200);
  setWindowTitle(TranslateText(QStringLiteral("PumpCapacity")));
  Edit2->setToolTip(TranslateText(QStringLiteral("Old pumpcapacity in gram")));
  Edit1->setToolTip(TranslateText(QStringLiteral("Enter messured pumpcapacity (ml) in this field")));
}

// Digits append to Edit1, 10 clears it and 11 closes. The typed text stays in Edit1 for the
// caller.
void TKeyPadForm::Panel7Click(int helpContext) {
  if (helpContext < 10) {
    Edit1->setText(Edit1->text() + QString::number(helpContext));
  } else if (helpContext == 10) {
    Edit1->clear();
  } else if (helpContext == 11) {
    close();
  }
}

// --- restart

TRestartForm::TRestartForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("RestartForm"));
  setWindowTitle(QStringLiteral("Information"));
  setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
  Panel1 = new QLabel(kRestartDefaultText, this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setProperty("helpKeyword", kRestartDefaultText);
  Panel1->setWordWrap(true);
  Panel2 = new QLabel(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Button1 = PlainButton(this, "Button1", "ReBoot");
  Button2 = PlainButton(this, "Button2", "Postpone");
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Panel1);
  layout->addWidget(Panel2);
  layout->addWidget(Button1);
  layout->addWidget(Button2);
  Register(RestartForm, this);
}

TRestartForm::~TRestartForm() { Unregister(RestartForm, this); }

void TRestartForm::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  FormShow();
}

void TRestartForm::FormShow() {
  move(550, 100);
  // Address is re-read on every show, so Button1Click sends to the master card address current at
  // that time.
  Address = MicroMasterCardAddress();
  setWindowTitle(TranslateText(QStringLiteral("Information")));
}

void TRestartForm::Button2Click() { close(); }

void TRestartForm::Button1Click() {
  Button1->setEnabled(false);
  // Reboot is refused while MicroDosingMachine names a machine. Panel1 says which one, and the
  // button is enabled again.
  if (const int machine = MicroDosingMachine; machine > 0) {
    Panel1->setText(TranslateText(QStringLiteral("Please wait.. Machine")) + QStringLiteral(" :") +
                    QString::number(machine) + QLatin1Char(' ') +
                    TranslateText(QStringLiteral("still receive products")));
    Button1->setEnabled(true);
    return;
  }
  if (FlashUpdate != nullptr && FlashUpdate->isVisible()) {
    Panel1->setText(TranslateText(QStringLiteral("Please wait until the data is downloaded to MCU flash")));
    Button1->setEnabled(true);
    return;
  }
  // The poll pause is set before the first wait and before any try.
  MicroPollPause = kPollsPausedForRestart;
  zov::SleepMs(kRebootWaitMs);
  bool ok = false;
  // Each try shows its number in Panel2 and sends the clock time taken at that try. The loop stops
  // as soon as the call sets ok.
  for (int attempt = 1; attempt <= kRebootTries && !ok; ++attempt) {
    if (attempt > 1) zov::SleepMs(kRebootRetryMs);
    Panel2->setText(QString::number(attempt));
    // The byte and word arguments start at zero and are passed by reference to the call.
    std::uint8_t mode = 0, B13 = 0, B12 = 0;
    QDateTime dateTime = zov::Now();
    std::uint16_t outputValue = 0, W14 = 0, W16 = 0, W18 = 0, W20 = 0;
    MCU4SetDateTimeVOut(kMicroScreenTag, MicroComPort, Address, 4, mode, B13, B12, dateTime, outputValue, W14, W16, W18,
                        W20, ok);
  }
  // Only on success is MCURestart cleared under [ZovMicro] and the window closed. After five
  // failures the window stays open with Button1 enabled.
  if (ok) {
    WriteIniBool(QStringLiteral("VarFil"), QStringLiteral("ZovMicro"), QStringLiteral("MCURestart"), false);
    Panel1->setText(kRestartDefaultText);
    close();
  }
  Button1->setEnabled(true);
}

// --- the unused product picker

TMicroGruppeForm::TMicroGruppeForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("MicroGruppeForm"));
  Products = new QComboBox(this);
  Products->setObjectName(QStringLiteral("ComboBox1"));
  // Item 0 is "0;Empty" and items 1..14 are the product names, so a combo index equals its product
  // number.
  Products->addItem(QStringLiteral("0;Empty"));
  for (int n = 1; n <= 14; ++n) Products->addItem(MicroProductName(n));
  Number = new QLabel(this);
  Number->setObjectName(QStringLiteral("Panel1"));
  Select = PlainButton(this, "Button1", "Select");
  connect(Select, &QPushButton::clicked, this, &QWidget::close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Products);
  layout->addWidget(Number);
  layout->addWidget(Select);
  Register(MicroGruppeForm, this);
}

TMicroGruppeForm::~TMicroGruppeForm() { Unregister(MicroGruppeForm, this); }
