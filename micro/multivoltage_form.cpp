/*
 * Builds the multivoltage setup window and its small coloured notice dialog on top of setup_, the
 * TMultivoltageSetup that holds the edited fields, the button states and the work behind each
 * button. The form only copies values both ways. FromControls writes the controls into the fields
 * returned by F(), the setup acts on them, and ToControls redraws every control from those fields.
 * ToControls sets filling_ while it works, so the change signals it fires are ignored.
 * ApplyTypeRules shows and hides controls by program type, and ApplyRights enables them by the
 * logged-on rights. OpenMultivoltageSetup runs one shared form modally for a machine and returns
 * what was saved.
 */
#include "micro/multivoltage_form.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/ask_form.h"
#include "core/rights.h"
#include "micro/flash_image.h"
#include "micro/flash_update.h"
#include "micro/micro_texts.h"
#include "micro/process_frames_common.h"
#include "platform/message_box.h"

namespace {

// Period of the analogue read timer while reading is on: one read every 5 s.
constexpr int kReadMs = 5000;
// Widths that ApplyRights resizes to: the wider one is for constructor access, which also shows
// AdminSave and the calibration log.
constexpr int kConstructorWidth = 815;
constexpr int kWidth = 626;
// The form being shown. It is set in showEvent and cleared after the modal run or on destruction,
// and MultivoltageFormShown returns it.
TMultivoltageForm* shownForm = nullptr;

QSpinBox* NewSpin(QWidget* parent, const char* name, int low, int high) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(QString::fromLatin1(name));
  spin->setRange(low, high);
  return spin;
}

// Each row gets an unchecked check box. Rows are read and set by index, so the item order is the
// order of the matching field array.
QListWidget* CheckList(QWidget* parent, const QStringList& items) {
  auto* list = new QListWidget(parent);
  for (const QString& text : items) {
    auto* item = new QListWidgetItem(text, list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  return list;
}

// Both use the row's item without a check, so the row must be inside the list.
bool Checked(const QListWidget* list, int row) { return list->item(row)->checkState() == Qt::Checked; }
void SetChecked(QListWidget* list, int row, bool on) { list->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked); }

}  // namespace

// --- TMultivoltageErrorForm ------------------------------------------------------------

TMultivoltageErrorForm::TMultivoltageErrorForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("MultivoltageErrorForm"));
  setWindowTitle(QStringLiteral("MultivoltageErrorMenu"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  auto* layout = new QVBoxLayout(this);
  Panel = new QLabel(this);
  Panel->setWordWrap(true);
  Panel->setAutoFillBackground(true);
  layout->addWidget(Panel);
  auto* buttons = new QHBoxLayout;
  Ok = PlainButton(this, "Ok", "Ok");
  No = PlainButton(this, "No", "No");
  Yes = PlainButton(this, "Yes", "Yes");
  for (QPushButton* b : {Ok, No, Yes}) buttons->addWidget(b);
  layout->addLayout(buttons);
  // Ok and No both reject, so only Yes makes Answer true. yes_ is set before accept, so it is in
  // place when exec returns.
  connect(Ok, &QPushButton::clicked, this, &QDialog::reject);
  connect(No, &QPushButton::clicked, this, &QDialog::reject);
  connect(Yes, &QPushButton::clicked, this, [this] {
    yes_ = true;
    accept();
  });
}

void TMultivoltageErrorForm::Fill(bool question, const QString& text, int colour) {
  // Reset on each fill, so a reused dialog does not keep an earlier Yes.
  yes_ = false;
  Panel->setText(zov::ShownLineBreaks(text));
  // The colour is the program's BGR value: 255 red, 65280 green.
  const QColor c(colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF);
  // For 65280 (0xFF00) red is 0, green 255 and blue 0, so the background is #00ff00.
  Panel->setStyleSheet(QStringLiteral("background-color: %1").arg(c.name()));
  // A notice shows only Ok; a question shows only No and Yes.
  Ok->setVisible(!question);
  No->setVisible(question);
  Yes->setVisible(question);
  // Centred on the primary screen using the size the dialog has before exec; without a screen it
  // stays where it is.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - QPoint(width() / 2, height() / 2));
}

// --- TMultivoltageForm -----------------------------------------------------------------

TMultivoltageForm::TMultivoltageForm(QWidget* parent)
    : TBasisForm(parent), setup_([this](bool q, const QString& t, int c) { return ShowNotice(q, t, c); }) {
  // Notices and questions from setup_ come back through the callback given above to ShowNotice,
  // whose return value is the Yes answer.
  setObjectName(QStringLiteral("MultivoltageForm"));
  setWindowTitle(QStringLiteral("MultivoltageMenu"));
  auto* grid = new QGridLayout(this);
  // The width is the window's, by who is logged on; the constructor's columns are cut off
  // for everybody else.
  grid->setSizeConstraint(QLayout::SetNoConstraint);
  TypeList = new QComboBox(this);
  // Each type's code is stored as item data, so the type is found by code with findData and not by
  // position.
  for (const MvcTypeEntry& e : MvcTypeEntries()) TypeList->addItem(QString::fromLatin1(e.text), e.code);
  BleachDelay = NewSpin(this, "BleachDelay", 0, 255);
  DesDelay = NewSpin(this, "DesDelay", 0, 255);
  StarchDelay = NewSpin(this, "StarchDelay", 0, 255);
  HoldType = NewSpin(this, "HoldType", 0, 50);
  HoldType->setToolTip(QStringLiteral("Machine holdType"));
  SignalCount = NewSpin(this, "SignalCount", 0, 255);
  StepList = CheckList(this, {"Prewash", "MainWash", "Bleatch", "Rinse"});
  InverseSignal = new QCheckBox(QStringLiteral("Invers Signal type"), this);
  InverseSignal->setToolTip(QStringLiteral("Checked the inputs is NO"));
  InverseRange = new QCheckBox(QStringLiteral("Inverse analogue range"), this);
  AnalogueActive = new QCheckBox(QStringLiteral("Analogue Active"), this);
  // These ranges bound what can be typed. Edits to MinKilo, MaxKilo and MaxProgram also pass
  // through the setup's setters.
  MinKilo = NewSpin(this, "MinKilo", 6, 255);
  MaxKilo = NewSpin(this, "MaxKilo", 5, 0xFFFF);
  MaxProgram = NewSpin(this, "MaxProgram", 1, 99);
  for (int k = 0; k < kMvcCounters; ++k) {
    CounterModes[k] = new QComboBox(this);
    CounterModes[k]->addItems({"Off", "Pulse mode", "Time mode"});
    CounterNames[k] = new QLineEdit(this);
  }
  DisplayList = CheckList(this, {"Blue top 1 line", "Blue top 2 line", "Green line", "Counters line", "Red line",
                                 "Button Program", "Button Kilo", "Button Start", "Button A", "Button B", "Button C"});
  // Row 0 is left as a header. Favourites fill rows 1 to kMvcFavourites, with the row number in
  // column 0 and the text in column 1.
  FavouriteGrid = new QTableWidget(kMvcFavourites + 1, 2, this);
  FavouriteGrid->verticalHeader()->hide();
  UnitLow = new QLineEdit(this);
  UnitHigh = new QLineEdit(this);
  RawLow = new QLineEdit(this);
  RawHigh = new QLineEdit(this);
  RawLow->setToolTip(QStringLiteral("This value is the analogue value from MCU (low analogue)\nTeoretical analog value for 4mA = 193"));
  RawHigh->setToolTip(QStringLiteral("This value is the analogue value from MCU (high analogue)\nTeoretical analog value for 20mA = 966"));
  FourTo20 = new QCheckBox(QStringLiteral("4-20mA selected"), this);
  FourTo20->setChecked(true);
  Message = new QLineEdit(this);
  Message->setPlaceholderText(QStringLiteral("Red Box Msg"));
  UpdateMvc = PlainButton(this, "UpdateMvc", "Update MVC");
  UpdateTerminal = PlainButton(this, "UpdateTerminal", "Update terminal");
  Send = PlainButton(this, "Send", "Send");
  Calibrate = PlainButton(this, "Calibrate", "Calibrate");
  StartRead = PlainButton(this, "StartRead", "StartRead");
  SaveNames = PlainButton(this, "SaveNames", "Save Cnt names");
  AdminSave = PlainButton(this, "AdminSave", "AdminSave");
  auto* prev = PlainButton(this, "Prev", "<");
  auto* next = PlainButton(this, "Next", ">");
  CopyLow = PlainButton(this, "CopyLow", "<--");
  CopyHigh = PlainButton(this, "CopyHigh", "<--");
  CalibrationLog = new QListWidget(this);
  Progress = new QProgressBar(this);
  // The bar runs from 0 to 5, and ToControls sets it from setup_.progress.
  Progress->setRange(0, 5);
  ReadPanel = new QLabel(this);
  ReadTimer = new QTimer(this);
  ReadTimer->setInterval(kReadMs);

  int row = 0;
  // Puts a caption and its widget on the next row and returns the caption, so callers can make it
  // clickable or relabel it later.
  auto put = [&](const char* label, QWidget* w) {
    auto* caption = new QLabel(QString::fromLatin1(label), this);
    grid->addWidget(caption, row, 0);
    grid->addWidget(w, row++, 1);
    return caption;
  };
  // A delay's caption sets it to 255, which the card takes as "Disabled".
  auto delay = [&](const char* label, QSpinBox* spin, QLabel*& disabled) {
    QLabel* caption = put(label, spin);
    disabled = new QLabel(QStringLiteral("Disabled"), this);
    grid->addWidget(disabled, row - 1, 2);
    OnMicroTextClick(caption, [this, spin] { spin->setValue(kMvcDelayDisabled); });
  };
  put("Program type", TypeList);
  delay("BleachDelayTime (x 10 sec)", BleachDelay, BleachDisabled);
  delay("DesDelayTime", DesDelay, DesDisabled);
  delay("StarchDelayTime", StarchDelay, StarchDisabled);
  put("Machine holdType", HoldType);
  // The caption is kept so ApplyTypeRules can rename it by type. StepNote shares this row in
  // column 2.
  SignalCountCaption = put("Signal count", SignalCount);
  StepNote = new QLabel(this);
  grid->addWidget(StepNote, row - 1, 2);
  put("Min Kilo", MinKilo);
  put("Max Kilo", MaxKilo);
  put("Max Program", MaxProgram);
  for (int k = 0; k < kMvcCounters; ++k) {
    auto* label = new QLabel(QStringLiteral("Counter %1").arg(k + 1), this);
    // Clicking a counter caption asks for that counter's energy factor; counters are numbered from
    // 1 there.
    OnMicroTextClick(label, [this, k] { CounterLabelClick(k + 1); });
    grid->addWidget(label, row, 0);
    grid->addWidget(CounterModes[k], row, 1);
    grid->addWidget(CounterNames[k], row++, 2);
  }
  put("Low U-Value", UnitLow);
  put("High U-Value", UnitHigh);
  put("Low A-Value", RawLow);
  grid->addWidget(CopyLow, row - 1, 2);
  put("High A-Value", RawHigh);
  grid->addWidget(CopyHigh, row - 1, 2);
  // The Calibration row is a label, not an input. Clicking it shows the setup's analogue help as a
  // green notice.
  OnMicroTextClick(put("Calibration", new QLabel(QStringLiteral("4-20 mA / pt-100"), this)),
                   [this] { ShowNotice(false, setup_.AnalogueInfo(), kMvcNoticeGreen); });
  put("Message", Message);
  // The step list, display list, favourite grid and calibration log take columns 3 to 5 beside the
  // captioned rows.
  grid->addWidget(StepList, 0, 3, 4, 1);
  grid->addWidget(DisplayList, 4, 3, 6, 1);
  grid->addWidget(FavouriteGrid, 0, 4, 10, 1);
  grid->addWidget(CalibrationLog, 0, 5, 10, 1);
  int col = 0;
  for (QWidget* w : std::initializer_list<QWidget*>{InverseSignal, InverseRange, AnalogueActive, FourTo20})
    grid->addWidget(w, row, col++);
  ++row;
  col = 0;
  for (QWidget* w : std::initializer_list<QWidget*>{prev, next, UpdateMvc, UpdateTerminal, Send, Calibrate, StartRead,
                                                    SaveNames, AdminSave})
    grid->addWidget(w, row + col / 5, col % 5), ++col;
  // The buttons fill rows row and row + 1, so the progress bar and read text go on row + 2.
  grid->addWidget(Progress, row + 2, 0, 1, 3);
  grid->addWidget(ReadPanel, row + 2, 3, 1, 2);

  // These only signal an edit; Edited picks up their values through FromControls.
  for (QSpinBox* s : {BleachDelay, DesDelay, StarchDelay, HoldType, SignalCount})
    connect(s, &QSpinBox::valueChanged, this, &TMultivoltageForm::Edited);
  // The comma puts both the setter and Edited under the if, so neither runs while filling_ is set.
  // Edited then redraws the spin from the stored value, which the setter holds to what the card
  // takes.
  connect(MinKilo, &QSpinBox::valueChanged, this, [this](int v) { if (!filling_) setup_.SetMinKilo(v), Edited(); });
  connect(MaxKilo, &QSpinBox::valueChanged, this, [this](int v) { if (!filling_) setup_.SetMaxKilo(v), Edited(); });
  connect(MaxProgram, &QSpinBox::valueChanged, this, [this](int v) { if (!filling_) setup_.SetMaxProgram(v), Edited(); });
  connect(TypeList, &QComboBox::currentIndexChanged, this, &TMultivoltageForm::Edited);
  for (QCheckBox* b : {InverseSignal, InverseRange, AnalogueActive}) connect(b, &QCheckBox::toggled, this, &TMultivoltageForm::Edited);
  connect(StepList, &QListWidget::itemChanged, this, &TMultivoltageForm::Edited);
  // When unchecked, the text switches to pt-100, and the range and active boxes are disabled.
  connect(FourTo20, &QCheckBox::toggled, this, [this](bool on) {
    FourTo20->setText(on ? QStringLiteral("4-20mA selected") : QStringLiteral("pt-100 selected"));
    InverseRange->setEnabled(on);
    AnalogueActive->setEnabled(on);
  });
  for (int k = 0; k < kMvcCounters; ++k) {
    // A mode change first copies all controls, so the setup sees every pending edit. The setup
    // reacts, and then the whole form is redrawn.
    connect(CounterModes[k], &QComboBox::currentIndexChanged, this, [this, k](int mode) {
      if (filling_) return;
      FromControls();
      setup_.CounterModeChanged(k + 1, mode);
      ToControls();
    });
    // Name edits go straight to the setup without FromControls. textEdited is not fired by
    // setText, so the redraw does not loop back here.
    connect(CounterNames[k], &QLineEdit::textEdited, this, [this, k](const QString& name) {
      setup_.CounterNameEdited(k + 1, name);
      ToControls();
    });
  }
  // Row 0 is the header and is not passed on as a favourite. Any click, even on row 0, enables
  // Update terminal.
  connect(FavouriteGrid, &QTableWidget::cellClicked, this, [this](int r, int) {
    if (r >= 1) setup_.FavouriteClicked(r - 1);
    UpdateTerminal->setEnabled(true);
  });
  connect(DisplayList, &QListWidget::itemClicked, this, [this] { UpdateTerminal->setEnabled(true); });
  connect(Message, &QLineEdit::textEdited, this, [this] { Send->setEnabled(true); });
  connect(RawLow, &QLineEdit::textEdited, this, [this] { Calibrate->setEnabled(true); });
  connect(RawHigh, &QLineEdit::textEdited, this, [this] { Calibrate->setEnabled(true); });
  // The copy goes through the setup, and only RawLow is refreshed from the fields. Other unsaved
  // edits stay in the controls as they are.
  connect(CopyLow, &QPushButton::clicked, this, [this] {
    setup_.CopyReadToLow();
    RawLow->setText(F().rawLow);
    Calibrate->setEnabled(true);
  });
  connect(CopyHigh, &QPushButton::clicked, this, [this] {
    setup_.CopyReadToHigh();
    RawHigh->setText(F().rawHigh);
    Calibrate->setEnabled(true);
  });
  connect(UpdateMvc, &QPushButton::clicked, this, &TMultivoltageForm::UpdateMvcClick);
  connect(UpdateTerminal, &QPushButton::clicked, this, &TMultivoltageForm::UpdateTerminalClick);
  connect(Calibrate, &QPushButton::clicked, this, &TMultivoltageForm::CalibrateClick);
  connect(SaveNames, &QPushButton::clicked, this, &TMultivoltageForm::SaveNamesClick);
  connect(StartRead, &QPushButton::clicked, this, &TMultivoltageForm::ReadClick);
  // After sending, the button's state follows the setup's sendEnabled.
  connect(Send, &QPushButton::clicked, this, [this] {
    FromControls();
    setup_.SendTestMessage();
    Send->setEnabled(setup_.sendEnabled);
  });
  connect(AdminSave, &QPushButton::clicked, this, [this] {
    FromControls();
    setup_.LagreTilFlash();
  });
  connect(prev, &QPushButton::clicked, this, &TMultivoltageForm::PrevClick);
  connect(next, &QPushButton::clicked, this, &TMultivoltageForm::NextClick);
  // Each tick reads once, and a failed read leaves the controls untouched. The four analogue edits
  // are then editable only with admin access.
  connect(ReadTimer, &QTimer::timeout, this, [this] {
    if (!setup_.ReadAnalogue()) return;
    ToControls();
    for (QLineEdit* e : {UnitLow, UnitHigh, RawLow, RawHigh}) e->setEnabled(AdminAccess);
  });
  // Lets the setup ask whether the flash update window is open; the answer is false when there is
  // no such window.
  setup_.flashUpdateVisible = [] { return FlashUpdate && FlashUpdate->isVisible(); };
}

TMultivoltageForm::~TMultivoltageForm() {
  // Clears the pointer only if it still points at this form.
  if (shownForm == this) shownForm = nullptr;
}

// Modal; returns true only when Yes was pressed.
bool TMultivoltageForm::ShowNotice(bool question, const QString& text, int colour) {
  TMultivoltageErrorForm notice(this);
  notice.Fill(question, text, colour);
  notice.exec();
  return notice.Answer();
}

void TMultivoltageForm::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  shownForm = this;
  // The setup takes the machine set before the form was shown. The favourite numbers are written
  // here and their texts by ToControls.
  setup_.machine = Machine;
  // Writes the numbers 1 to kMvcFavourites into column 0; a row past the grid's end is skipped by
  // the check.
  for (int r = 1; r <= kMvcFavourites + 1; ++r)
    if (r < FavouriteGrid->rowCount()) FavouriteGrid->setItem(r, 0, new QTableWidgetItem(QString::number(r)));
  LoadMachine();
  // Both update buttons start disabled on every showing, overriding what the redraw in LoadMachine
  // set.
  UpdateMvc->setEnabled(false);
  UpdateTerminal->setEnabled(false);
  CalibrationLog->clear();
}

void TMultivoltageForm::LoadMachine() {
  setup_.LoadMachine();
  ToControls();
  StepNote->setText(setup_.LoadedStepNote());
  // ApplyRights runs last because it disables controls and buttons that ToControls may just have
  // enabled.
  ApplyRights();
}

void TMultivoltageForm::ToControls() {
  // filling_ stays set to the end, so the change signals fired by these setters call neither
  // Edited nor the setup's setters.
  filling_ = true;
  const MvcFields& f = F();
  // A code missing from the list leaves the previous type selected.
  const int index = TypeList->findData(f.typeCode);
  if (index >= 0) TypeList->setCurrentIndex(index);
  BleachDelay->setValue(f.bleachDelay);
  DesDelay->setValue(f.desDelay);
  StarchDelay->setValue(f.starchDelay);
  HoldType->setValue(f.holdType);
  SignalCount->setValue(f.signalCount);
  for (int b = 0; b < kMvcStepCount; ++b) SetChecked(StepList, b, f.steps[b]);
  InverseSignal->setChecked(f.inverseSignal);
  InverseRange->setChecked(f.inverseRange);
  AnalogueActive->setChecked(f.analogueActive);
  MinKilo->setValue(f.minKilo);
  MaxKilo->setValue(f.maxKilo);
  MaxProgram->setValue(f.maxProgram);
  for (int k = 0; k < kMvcCounters; ++k) {
    CounterModes[k]->setCurrentIndex(f.counterModes[k]);
    CounterNames[k]->setText(f.counterNames[k]);
    // A name shows only for a counter whose mode is not Off (0).
    CounterNames[k]->setVisible(f.counterModes[k] != 0);
    CounterModes[k]->setToolTip(setup_.counterHints[k]);
  }
  for (int i = 0; i < kMvcDisplayItems; ++i) SetChecked(DisplayList, i, f.display[i]);
  for (int r = 0; r < kMvcFavourites; ++r) FavouriteGrid->setItem(r + 1, 1, new QTableWidgetItem(f.favourites[r]));
  UnitLow->setText(f.unitLow);
  UnitHigh->setText(f.unitHigh);
  RawLow->setText(f.rawLow);
  RawHigh->setText(f.rawHigh);
  setWindowTitle(setup_.caption);
  UpdateMvc->setEnabled(setup_.updateMvcEnabled);
  UpdateTerminal->setEnabled(setup_.updateTerminalEnabled);
  // Calibrate is enabled whenever the analogue input is off, whatever the setup says.
  Calibrate->setEnabled(setup_.calibrateEnabled || !f.analogueActive);
  SaveNames->setVisible(setup_.saveNamesVisible);
  Progress->setValue(setup_.progress);
  ReadPanel->setText(setup_.readText);
  CalibrationLog->clear();
  CalibrationLog->addItems(setup_.calibrationLog);
  // Runs after every field is set, because it reads the type, AnalogueActive and the delay values
  // from the controls.
  ApplyTypeRules();
  filling_ = false;
}

void TMultivoltageForm::FromControls() {
  MvcFields& f = F();
  f.typeCode = TypeList->currentData().toInt();
  f.bleachDelay = BleachDelay->value();
  f.desDelay = DesDelay->value();
  f.starchDelay = StarchDelay->value();
  f.holdType = HoldType->value();
  f.signalCount = SignalCount->value();
  for (int b = 0; b < kMvcStepCount; ++b) f.steps[b] = Checked(StepList, b);
  f.inverseSignal = InverseSignal->isChecked();
  f.inverseRange = InverseRange->isChecked();
  f.analogueActive = AnalogueActive->isChecked();
  // The kilo and program limits go in through their setters, which hold them to what the
  // card takes; a stored maximum above that stays as it is until it is edited.
  for (int k = 0; k < kMvcCounters; ++k) {
    f.counterModes[k] = CounterModes[k]->currentIndex();
    f.counterNames[k] = CounterNames[k]->text();
  }
  for (int i = 0; i < kMvcDisplayItems; ++i) f.display[i] = Checked(DisplayList, i);
  // A favourite cell never filled gives an empty text.
  for (int r = 0; r < kMvcFavourites; ++r)
    f.favourites[r] = FavouriteGrid->item(r + 1, 1) ? FavouriteGrid->item(r + 1, 1)->text() : QString();
  f.unitLow = UnitLow->text();
  f.unitHigh = UnitHigh->text();
  f.rawLow = RawLow->text();
  f.rawHigh = RawHigh->text();
  // fourTo20 and message are written here, but ToControls does not set them back.
  f.fourTo20 = FourTo20->isChecked();
  f.message = Message->text();
}

void TMultivoltageForm::ApplyTypeRules() {
  const int t = TypeList->currentData().toInt();
  const MvcVisibility v = MvcVisibilityFor(t);
  const MvcSignalCountShape shape = MvcSignalCountFor(t);
  SignalCountCaption->setText(shape.caption.isEmpty() ? QStringLiteral("Signal count") : shape.caption);
  SignalCountCaption->setVisible(v.signalCount);
  SignalCount->setToolTip(zov::ShownLineBreaks(shape.hint));
  {
    // Signals are blocked so that clamping the current value to the new range does not call
    // Edited.
    const QSignalBlocker quiet(SignalCount);
    SignalCount->setRange(shape.low, shape.high);
  }
  StepNote->setVisible(t == 2);
  BleachDelay->setVisible(v.bleachDelay);
  StepList->setVisible(v.stepList);
  StarchDelay->setVisible(v.starchDelay);
  // InverseSignal follows the starch delay's visibility.
  InverseSignal->setVisible(v.starchDelay);
  DesDelay->setVisible(v.desDelay);
  SignalCount->setVisible(v.signalCount);
  MaxProgram->setVisible(v.maxProgram);
  // These all follow the type's single kilos flag.
  for (QWidget* w : std::initializer_list<QWidget*>{MinKilo, MaxKilo, DisplayList, FavouriteGrid, HoldType, UnitLow,
                                                    UnitHigh, RawLow, RawHigh})
    w->setVisible(v.kilos);
  // Counters 1 and 2 share one enable flag, and counter 4's mode box is hidden by type.
  CounterModes[0]->setEnabled(v.counters12Enabled);
  CounterModes[1]->setEnabled(v.counters12Enabled);
  CounterModes[3]->setVisible(v.counter4);
  StartRead->setVisible(AnalogueActive->isChecked());
  BleachDisabled->setVisible(v.bleachDelay && BleachDelay->value() == kMvcDelayDisabled);
  // Type 8 never shows the Disabled mark for the des delay, even at 255.
  DesDisabled->setVisible(v.desDelay && t != 8 && DesDelay->value() == kMvcDelayDisabled);
  StarchDisabled->setVisible(v.starchDelay && StarchDelay->value() == kMvcDelayDisabled);
  InverseRange->setVisible(AnalogueActive->isChecked());
  // For type 2, the Bleach step can be ticked only while the bleach delay is 255. For example, a
  // delay of 30 unticks and greys it out. The untick fires itemChanged, which Edited ignores while
  // filling_ is set.
  if (t == 2) {
    auto* bleach = StepList->item(kMvcBleachStep);
    const bool allowed = BleachDelay->value() == kMvcDelayDisabled;
    if (!allowed) bleach->setCheckState(Qt::Unchecked);
    bleach->setFlags(allowed ? bleach->flags() | Qt::ItemIsEnabled : bleach->flags() & ~Qt::ItemIsEnabled);
  }
}

void TMultivoltageForm::ApplyRights() {
  const bool admin = AdminAccess;
  for (QWidget* w : std::initializer_list<QWidget*>{TypeList, BleachDelay, DesDelay, StarchDelay, HoldType, SignalCount,
                                                    MinKilo, MaxKilo, MaxProgram, InverseSignal, FavouriteGrid,
                                                    DisplayList, UnitLow, UnitHigh, RawLow, RawHigh, Message, StepList})
    w->setEnabled(admin);
  // A counter box stays enabled only with admin rights and if the type rules already enabled it,
  // so this must follow ApplyTypeRules.
  for (QComboBox* c : CounterModes) c->setEnabled(admin && c->isEnabled());
  if (!admin) {
    UpdateMvc->setEnabled(false);
    UpdateTerminal->setEnabled(false);
  }
  Send->setVisible(admin);
  AdminSave->setVisible(ConstructorAccess);
  CalibrationLog->setVisible(ConstructorAccess);
  // The minimum is dropped so resize can shrink the window to the narrower width.
  setMinimumWidth(0);
  resize(ConstructorAccess ? kConstructorWidth : kWidth, height());
}

// Update MVC is enabled before the redraw, so ToControls shows it. The step note is then refreshed
// from the edited state.
void TMultivoltageForm::Edited() {
  if (filling_) return;
  FromControls();
  setup_.updateMvcEnabled = true;
  ToControls();
  StepNote->setText(setup_.StepNote());
}

void TMultivoltageForm::ShowSendButtons(bool visible) {
  for (QPushButton* b : {UpdateMvc, UpdateTerminal, Send, Calibrate}) b->setVisible(visible);
  // Hiding also hides StartRead, but showing does not bring it back; ApplyTypeRules decides that.
  if (!visible) StartRead->hide();
}

void TMultivoltageForm::UpdateMvcClick() {
  FromControls();
  setup_.UpdateMvc();
  ToControls();
}

void TMultivoltageForm::UpdateTerminalClick() {
  FromControls();
  setup_.UpdateTerminal();
  ToControls();
}

void TMultivoltageForm::CalibrateClick() {
  FromControls();
  const bool before = setup_.reading;
  setup_.Calibrate();
  ToControls();
  // If Calibrate flipped reading, the flag is restored and ReadClick toggles the timer. For
  // example, with reading off, Calibrate sets it true; it goes back to false, and ReadClick starts
  // the timer and sets it true again.
  if (setup_.reading != before) {
    setup_.reading = before;
    ReadClick();
  }
}

void TMultivoltageForm::SaveNamesClick() {
  FromControls();
  setup_.SaveCounterNames();
  ToControls();
}

void TMultivoltageForm::ReadClick() {
  // Toggles: a running timer is stopped and the analogue edits locked. Otherwise one read is done
  // at once, then one every 5 s.
  if (ReadTimer->isActive()) {
    ReadTimer->stop();
    setup_.reading = false;
    for (QLineEdit* e : {UnitLow, UnitHigh, RawLow, RawHigh}) e->setEnabled(false);
    StartRead->setText(QStringLiteral("Start"));
    setWindowTitle(QStringLiteral("MultivoltageMenu"));
    return;
  }
  setup_.reading = true;
  if (setup_.ReadAnalogue()) {
    ToControls();
    for (QLineEdit* e : {UnitLow, UnitHigh, RawLow, RawHigh}) e->setEnabled(AdminAccess);
  }
  ReadTimer->start();
  StartRead->setText(QStringLiteral("Stop"));
}

void TMultivoltageForm::PrevClick() {
  FromControls();
  // The controls are saved first. Machine changes only when GoTo accepts the new number, and the
  // form is redrawn either way.
  if (setup_.GoTo(setup_.machine - 1)) Machine = setup_.machine;
  ToControls();
  ApplyRights();
}

void TMultivoltageForm::NextClick() {
  FromControls();
  if (setup_.GoTo(setup_.machine + 1)) Machine = setup_.machine;
  ToControls();
  ApplyRights();
}

void TMultivoltageForm::CounterLabelClick(int k) {
  // k is 1-based, and nothing happens without the ask dialog. The current factor is offered with
  // four decimals, for example 1.5 as 1.5000. The tooltip is refreshed only when the setup takes
  // the answer.
  if (k < 1 || k > kMvcCounters || !AskForm) return;
  QString answer = QString::number(MicroEnergyFactor(setup_.machine, k), 'f', 4);
  bool ok = false;
  AskForm->Ask(setup_.EnergyFactorCaption(k), MicroTr("Counter Energy factor"), answer, ok, false);
  if (ok && setup_.EnergyFactorEntered(k, answer)) CounterModes[k - 1]->setToolTip(setup_.counterHints[k - 1]);
}

void TMultivoltageForm::closeEvent(QCloseEvent* event) {
  ReadTimer->stop();
  // Reading pauses while the setup decides. If it refuses, the close is ignored and the timer
  // starts again.
  if (!setup_.MayClose()) {
    event->ignore();
    ReadTimer->start();
    return;
  }
  TBasisForm::closeEvent(event);
}

MvcSetupMarks OpenMultivoltageSetup(int machine) {
  MvcSetupMarks marks;
  // A machine out of range returns default marks without showing anything.
  if (!TMultivoltageSetup::MachineInRange(machine)) return marks;
  // One form is created on first use and kept for the rest of the run; each call shows it modally.
  static TMultivoltageForm* form = nullptr;
  if (!form) form = new TMultivoltageForm;
  form->Machine = machine;
  form->exec();
  // The form outlives exec, so the shown pointer is cleared here and not by the destructor.
  shownForm = nullptr;
  TMultivoltageSetup& s = form->Setup();
  marks = {s.settingsSaved, s.namesSaved};
  // The marks are cleared after reading, so the next call reports only its own saves.
  s.settingsSaved = s.namesSaved = false;
  return marks;
}

// Null when no multivoltage form is showing.
TMultivoltageForm* MultivoltageFormShown() { return shownForm; }
