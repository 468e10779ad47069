/*
 * A Qt widget that shows one washer's operator values (kilo, classification, dosing group,
 * customer), the names looked up for them, a status panel, calculated and used time, three message
 * lines and a production panel. Setup must run first: it sets washer_ and section_, and every
 * later ini read and write uses them, while the saving paths return early as long as section_ is
 * empty. SetClassification and SetCustomer set edit text with signals blocked and then look up the
 * name themselves; typing reaches the same lookups through textChanged. The event filter sends
 * double-clicks, left clicks and focus loss to the handlers, and the buttons pass washer_ to the
 * hooks in FrameHooks.
 */
#include "washer/maskin_frame.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>

#include "core/ask_form.h"
#include "core/colour_settings.h"
#include "core/form_translation.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/rights.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "mcu/event_line_writer.h"
#include "platform/message_box.h"
#include "shell/main_window.h"
#include "washer/dosing_queue.h"
#include "washer/setup_tables.h"

// A function-local static, so every frame shares one hook set, created on the first call; the
// button handlers skip any hook left unset.
MaskinFrameHooks& FrameHooks() {
  static MaskinFrameHooks hooks;
  return hooks;
}

// Indexed by washer number; the loop in MaskinBoksDblClick reads slots 1 to kMaxWashers and clears
// a slot once its restart is accepted.
bool WasherRestartMark[kMaxWashers + 1] = {};

namespace {

// Sizes in pixels; the four edits share one top row, and Setup moves them sideways.
constexpr int kFrameWidth = 175;
constexpr int kFrameHeight = 232;
constexpr int kFrameEditTop = 20;
constexpr int kFrameEditWidth = 34;
constexpr int kFrameEditHeight = 21;
// Passed to ColourFromValue for the ok-status background and for the colour of used time once it
// runs past the calculated time.
constexpr int kFrameLime = 0xFF00;
constexpr int kFrameRed = 255;

// The ini table that ShowClassificationName looks classification numbers up in before reaching the
// dosing file.
const QString kFrameProgramTable = QStringLiteral("MachineSetups");

QLabel* FrameLabel(QWidget* parent, const char* name, const QRect& place) {
  auto* label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  label->setGeometry(place);
  return label;
}

QLabel* FramePanel(QWidget* parent, const char* name, const QRect& place) {
  QLabel* panel = FrameLabel(parent, name, place);
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Raised);
  panel->setAlignment(Qt::AlignCenter);
  panel->setAutoFillBackground(true);
  return panel;
}

QLineEdit* FrameEdit(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QLatin1String(name));
  edit->setGeometry(8, kFrameEditTop, kFrameEditWidth, kFrameEditHeight);
  return edit;
}

// Every button sits on row 184 with a size of 38 x 20; only the left edge differs.
QPushButton* FrameButton(QWidget* parent, const char* name, const QString& caption, int left) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QLatin1String(name));
  button->setGeometry(left, 184, 38, 20);
  return button;
}

void PaintFrameRole(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
  QPalette palette = widget->palette();
  // Leaves the widget alone when the role already has this colour, so repeated ticks don't call
  // setPalette again.
  if (palette.color(role) == colour) return;
  palette.setColor(role, colour);
  widget->setPalette(palette);
}

// Sets an edit's text without its change handler: the caller shows the name itself.
void SetFrameEditQuietly(QLineEdit* edit, const QString& text) {
  // The blocker restores the edit's earlier blocked state when it leaves scope.
  const QSignalBlocker quiet(edit);
  edit->setText(text);
}

// An edit's text as a number; -1 when it is none.
int FrameEditNumber(const QLineEdit* edit) {
  int value = 0;
  // An edit that really holds -1 can't be told apart from one whose text TextToInt rejects.
  return TextToInt(edit->text(), &value) ? value : -1;
}

// The part of a wash information field after its first ':', at most `count` characters.
QString FrameWashInformationValue(const QString& field, int count) {
  // Example: field "Rest:120" with count 6 gives "120"; a field with no colon, or a count of zero
  // or less, gives an empty string.
  const int colon = field.indexOf(QLatin1Char(':'));
  if (colon < 0 || count <= 0) return QString();
  return field.mid(colon + 1, count);
}

}  // namespace

// The constructor builds every child on the group box. The group box, Kilo, Sortering, the message
// lines and Panel1 report to eventFilter; only Sortering and Kunde are wired to textChanged.
TMaskinFrame::TMaskinFrame(QWidget* owner) : QWidget(owner) {
  setProperty(kFrameProperty, true);
  resize(kFrameWidth, kFrameHeight);

  MaskinBoks = new QGroupBox(this);
  MaskinBoks->setObjectName(QStringLiteral("MaskinBoks"));
  MaskinBoks->setGeometry(0, 0, kFrameWidth, kFrameHeight);
  MaskinBoks->installEventFilter(this);

  Kilo = FrameEdit(MaskinBoks, "Kilo");
  Sortering = FrameEdit(MaskinBoks, "Sortering");
  Steg = FrameEdit(MaskinBoks, "Steg");
  Kunde = FrameEdit(MaskinBoks, "Kunde");
  Kilo->installEventFilter(this);
  Sortering->installEventFilter(this);
  // These run on every keystroke, and each one repeats the ini lookup for the name.
  connect(Sortering, &QLineEdit::textChanged, this, [this] { SorteringChange(); });
  connect(Kunde, &QLineEdit::textChanged, this, [this] { KundeChange(); });

  SorteringsNavn = FrameLabel(MaskinBoks, "SorteringsNavn", QRect(8, 44, 160, 16));
  StegNavn = FrameLabel(MaskinBoks, "StegNavn", QRect(8, 62, 160, 16));
  KundeNavn = FrameLabel(MaskinBoks, "KundeNavn", QRect(8, 80, 160, 16));
  KalkTid = FrameLabel(MaskinBoks, "KalkTid", QRect(8, 98, 70, 16));
  BruktTid = FrameLabel(MaskinBoks, "BruktTid", QRect(90, 98, 70, 16));
  FeilMelding = FramePanel(MaskinBoks, "FeilMelding", QRect(4, 118, kFrameWidth - 8, 20));
  Melding1 = FrameLabel(MaskinBoks, "Melding1", QRect(8, 140, 160, 14));
  Melding2 = FrameLabel(MaskinBoks, "Melding2", QRect(8, 154, 160, 14));
  Melding3 = FrameLabel(MaskinBoks, "Melding3", QRect(8, 168, 160, 14));
  for (QLabel* line : {Melding1, Melding2, Melding3}) {
    line->installEventFilter(this);
    // The message lines stay hidden until Setup shows them for washer types 13 and 14.
    line->hide();
  }

  Button1 = FrameButton(MaskinBoks, "Button1", QStringLiteral("Rec"), 8);
  Button2 = FrameButton(MaskinBoks, "Button2", QStringLiteral("I/O"), 48);
  Button4 = FrameButton(MaskinBoks, "Button4", QStringLiteral("Prg"), 88);
  Button5 = FrameButton(MaskinBoks, "Button5", QStringLiteral("MVC"), 128);
  Button5->setToolTip(QStringLiteral("Open Multivoltage  card"));
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
  connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
  // Nobody is logged on when the frames are made.
  for (QPushButton* button : {Button1, Button2, Button4, Button5}) button->hide();

  Panel1 = FramePanel(MaskinBoks, "Panel1", QRect(4, 208, kFrameWidth - 8, 20));
  Panel1->setToolTip(QStringLiteral("ftpkl"));
  Panel1->installEventFilter(this);
  // Panel1 is hidden until Setup finds a day target.
  Panel1->hide();
}

TMaskinFrame::~TMaskinFrame() = default;

// Handled clicks return true so the watched widget never sees them. Focus loss still goes on to
// QWidget::eventFilter, so the edit finishes losing focus normally.
bool TMaskinFrame::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonDblClick:
      if (watched == MaskinBoks) {
        MaskinBoksDblClick();
        return true;
      }
      break;
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) break;
      if (watched == Melding1 || watched == Melding2 || watched == Melding3) {
        Melding3Click();
        return true;
      }
      if (watched == Panel1) {
        Panel1Click();
        return true;
      }
      break;
    case QEvent::FocusOut:
      // Focus loss clamps the value to the washer's limits.
      if (watched == Kilo) KiloExit();
      if (watched == Sortering) SorteringExit();
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------- set-up

void TMaskinFrame::Setup(int washer) {
  // 1
  washer_ = washer;
  // For washer 3 the section is "Extractor3"; it is the key for all of this frame's ini access.
  section_ = QStringLiteral("Extractor") + QString::number(washer);
  Kilo->setToolTip(TranslateText(QStringLiteral("Dosing Kilo")));
  Sortering->setToolTip(TranslateText(QStringLiteral("Classification number")));
  Steg->setToolTip(TranslateText(QStringLiteral("Dosing Group number")));
  Kunde->setToolTip(TranslateText(QStringLiteral("Customer number")));
  const IniSectionValues settings = IniSectionValues::VarFil(section_);
  // 2
  const QString name = settings.Text(QStringLiteral("Name"), section_);
  // Without OnlyMachineNames the title reads like "[M3] Name"; ShowGroupAndProduction drops
  // everything up to the ']' to get the name back.
  if (ReadVarFilBool(QStringLiteral("Program"), QStringLiteral("OnlyMachineNames"), false))
    MaskinBoks->setTitle(name);
  else
    MaskinBoks->setTitle(QStringLiteral("[M") + QString::number(washer) + QStringLiteral("] ") + name);
  // 3
  QString kilo = settings.Text(QStringLiteral("Kilo"), QStringLiteral("50"));
  int kiloNumber = 0;
  // Kilo is raised to the table minimum only on an MCU interface below 40, and only when the text
  // parses. For example, "20" with a minimum of 30 becomes "30".
  if (settings.Int(QStringLiteral("MCUInterFaceNr"), 1) < 40 && TextToInt(kilo, &kiloNumber)) {
    const int minimum = ReadWasherProgramLimits(washer).minKilo;
    if (kiloNumber < minimum) kilo = QString::number(minimum);
  }
  Kilo->setText(kilo);
  // 4
  SetClassification(settings.Text(QStringLiteral("ProgNr"), QStringLiteral("1")));
  SetDosingGroup(settings.Text(QStringLiteral("DosingGroup"), QStringLiteral("0")));
  SetCustomer(settings.Text(QStringLiteral("CustomerNu"), QStringLiteral("1")));
  // The customer edit appears only when the program-wide Customer flag, this washer's
  // CustomerInUse and Enabled are all true.
  CustomerInUse = ReadVarFilBool(QStringLiteral("Program"), QStringLiteral("Customer"), true);
  usesCustomers_ = settings.Bool(QStringLiteral("CustomerInUse"), false);
  // 5
  FeilMelding->setText(QString());
  Kilo->move(8, kFrameEditTop);
  // With customers the edits sit at 8, 48, 88 and 124; without them the three remaining edits
  // spread out to 8, 72 and 130.
  Sortering->move(usesCustomers_ ? 48 : 72, kFrameEditTop);
  Steg->move(usesCustomers_ ? 88 : 130, kFrameEditTop);
  Kunde->move(124, kFrameEditTop);
  EnableEdits(false);
  // 6
  const bool enabled = settings.Bool(QStringLiteral("Enabled"), true);
  // The customer widgets, message lines and buttons are left out here, because they have their own
  // rules below.
  for (QWidget* w : std::initializer_list<QWidget*>{Kilo, Sortering, Steg, SorteringsNavn, StegNavn, FeilMelding,
                                                    KalkTid, BruktTid})
    w->setVisible(enabled);
  const bool customerShown = enabled && CustomerInUse && usesCustomers_;
  Kunde->setVisible(customerShown);
  KundeNavn->setVisible(customerShown);
  // 7
  calculatedTime_ = 0;
  usedTime_ = 0;
  KalkTid->setText(QString());
  BruktTid->setText(QString());
  // 8
  const int washerType = settings.Int(QStringLiteral("WasherType"), 1);
  const bool messageLines = washerType == 13 || washerType == 14;
  for (QLabel* line : {Melding1, Melding2, Melding3}) line->setVisible(messageLines);
  // The MVC button is shown exactly when OnMcuInterface would be false.
  Button5->setVisible(settings.Int(QStringLiteral("MCUInterFaceNr"), 0) >= 40);
  // 9
  Panel1->setVisible(settings.Text(QStringLiteral("MachineDayTargetKilo"), QStringLiteral("0")) > QLatin1String("0"));
  // This replaces the text SetDosingGroup drew above with the saved result, which stays until the
  // next refresh.
  Panel1->setText(settings.Text(QStringLiteral("ProductionResult"), QString()));
}

// Panel1's text is saved as ProductionResult, and Setup reads it back. Nothing is written before
// Setup.
void TMaskinFrame::SaveValues() {
  if (section_.isEmpty()) return;
  WriteVarFilKeys(section_, {{QStringLiteral("Kilo"), Kilo->text()},
                             {QStringLiteral("ProgNr"), Sortering->text()},
                             {QStringLiteral("DosingGroup"), Steg->text()},
                             {QStringLiteral("CustomerNu"), Kunde->text()},
                             {QStringLiteral("ProductionResult"), Panel1->text()}});
}

void TMaskinFrame::EnableEdits(bool on) {
  for (QLineEdit* edit : {Kilo, Sortering, Steg, Kunde}) edit->setEnabled(on);
}

// Button5 is left alone; its visibility depends only on the interface number in Setup.
void TMaskinFrame::ShowUserControls() {
  const bool admin = AdminAccess;
  for (QPushButton* button : {Button1, Button2, Button4}) button->setVisible(admin);
}

void TMaskinFrame::RefreshProduction() { SetDosingGroup(); }

// ---------------------------------------------------------------------------- names

void TMaskinFrame::SetClassification(const QString& text) {
  SetFrameEditQuietly(Sortering, text);
  ShowClassificationName();
}

void TMaskinFrame::SetClassification() { ShowClassificationName(); }

// The classification number is first looked up in MachineSetups, keeping the part before ':'. That
// part is then used as a recipe number into this washer's MachineDosing file, whose first field is
// shown. Example: "4" stored as "12:..." looks up recipe 12; with no entry, recipe 4 is used, and
// an entry missing from the dosing file shows the looked-up text.
void TMaskinFrame::ShowClassificationName() {
  const QString text = Sortering->text();
  QString t = ReadIni(kFrameProgramTable, section_, text, text);
  const int colon = t.indexOf(QLatin1Char(':'));
  if (colon >= 0) t = t.left(colon);
  int recipe = 1;
  // The reset keeps recipe at 1 whatever TextToInt leaves in it on failure.
  if (!TextToInt(t, &recipe)) recipe = 1;
  const QString name =
      FirstField(ReadIni(MachineDosingIniName(washer_), QStringLiteral("MachineDosing"), QString::number(recipe), t));
  SorteringsNavn->setText(name);
  SorteringsNavn->setToolTip(name);
}

void TMaskinFrame::SorteringChange() { ShowClassificationName(); }

// Steg has no textChanged connection, so the name is refreshed only by this explicit call.
void TMaskinFrame::SetDosingGroup(const QString& text) {
  Steg->setText(text);
  ShowGroupAndProduction();
}

void TMaskinFrame::SetDosingGroup() { ShowGroupAndProduction(); }

void TMaskinFrame::ShowGroupAndProduction() {
  // 1
  int group = 0;
  // Text that fails to parse shows group 0's name.
  if (!TextToInt(Steg->text(), &group)) group = 0;
  const QString groupName = DosingStepName(group, true);
  StegNavn->setText(groupName);
  StegNavn->setToolTip(groupName);
  // 2
  dayTarget_ = ReadVarFilInt(section_, QStringLiteral("MachineDayTargetKilo"), 0);
  // A washer number outside 1..kMaxWashers, as before Setup, reads no shared counter and shows
  // zeros.
  const bool known = washer_ >= 1 && washer_ <= kMaxWashers;
  const double kilos = known ? WasherTotalKilo[washer_].load() : 0.0;
  const int cycles = known ? WasherCycles[washer_].load() : 0;
  // Example: 450 kg against a target of 600 gives 0.75, shown as "(75%)"; a zero target or zero
  // kilos shows no share.
  const double share = kilos > 0 && dayTarget_ > 0 ? kilos / dayTarget_ : 0.0;
  const QString shareText =
      share > 0 ? QStringLiteral("(") + QString::number(std::nearbyint(share * 100), 'f', 0) + QStringLiteral("%)")
                : QString();
  // 3
  const QString kilosText = QString::number(kilos, 'g', 15);
  const QString kg = TranslateText(QStringLiteral("kg"));
  // The panel reads like "7 / 450 kg (75%)": cycles, kilos, then the share.
  Panel1->setText(QString::number(cycles) + QStringLiteral(" / ") + kilosText + QLatin1Char(' ') + kg +
                  QLatin1Char(' ') + shareText);
  // 4
  QString name = MaskinBoks->title().trimmed();
  const int bracket = name.indexOf(QLatin1Char(']'));
  if (bracket >= 0) name = name.mid(bracket + 1).trimmed();
  // isHidden checks only the label's own flag, so the customer is written even while the frame
  // itself is off screen.
  const QString customerPart =
      !KundeNavn->isHidden()
          ? TranslateText(QStringLiteral("Customer")) + QStringLiteral(": ") + KundeNavn->text()
          : TranslateText(QStringLiteral("Day target")) + QStringLiteral(": ") + QString::number(dayTarget_) +
                QLatin1Char(' ') + QStringLiteral("kg");
  // 5
  if (section_.isEmpty()) return;
  // Seven ';'-separated fields: kilos, cycles, classification name with kilo, customer or day
  // target, step, machine name, share.
  WriteVarFil(section_, QStringLiteral("Production"),
              kilosText + QLatin1Char(';') + QString::number(cycles) + QLatin1Char(';') + SorteringsNavn->text() +
                  QLatin1Char(' ') + Kilo->text() + QLatin1Char(' ') + kg + QLatin1Char(';') + customerPart +
                  QLatin1Char(';') + TranslateText(QStringLiteral("Step")) + QStringLiteral(": ") + groupName +
                  QLatin1Char(';') + name + QLatin1Char(';') + shareText);
}

void TMaskinFrame::SetCustomer(const QString& text) {
  SetFrameEditQuietly(Kunde, text);
  ShowCustomerName();
}

void TMaskinFrame::SetCustomer() { ShowCustomerName(); }

void TMaskinFrame::ShowCustomerName() {
  const QString text = Kunde->text();
  // A customer with no entry in CustomerData shows its number as its name.
  const QString name = ReadIni(QStringLiteral("CustomerData"), QStringLiteral("Kunder"), text, text);
  KundeNavn->setText(name);
  KundeNavn->setToolTip(name);
}

void TMaskinFrame::KundeChange() { ShowCustomerName(); }

// ---------------------------------------------------------------------------- edit checks

bool TMaskinFrame::OnMcuInterface() const {
  // A missing MCUInterFaceNr counts as 1, so it is treated as on the MCU interface.
  return ReadVarFilInt(section_, QStringLiteral("MCUInterFaceNr"), 1) < 40;
}

// The number is clamped to the program limits, with 100 as the upper bound when the table has no
// maximum. For example, "abc" becomes the minimum, and "250" becomes 100. The text is rewritten
// only when it differs, so "007" becomes "7" and its name is refreshed.
void TMaskinFrame::SorteringExit() {
  const WasherProgramLimits limits = ReadWasherProgramLimits(washer_);
  int number = 0;
  if (!TextToInt(Sortering->text(), &number)) number = 0;
  number = std::max(number, limits.minProgram);
  number = std::min(number, limits.maxProgram <= 0 ? 100 : limits.maxProgram);
  const QString result = QString::number(number);
  if (result != Sortering->text()) SetClassification(result);
}

void TMaskinFrame::KiloExit() {
  // Off the MCU interface, kilo is left exactly as typed.
  if (!OnMcuInterface()) return;
  const WasherProgramLimits limits = ReadWasherProgramLimits(washer_);
  int number = 0;
  if (!TextToInt(Kilo->text(), &number)) number = 0;
  // Example: minKilo 10 and maxKilo 0 turn "5" into "10" and leave "500" as it is.
  number = std::max(number, limits.minKilo);
  // A table without a maximum kilo sets no upper limit.
  if (limits.maxKilo > 0) number = std::min(number, limits.maxKilo);
  const QString result = QString::number(number);
  if (result != Kilo->text()) Kilo->setText(result);
}

// ---------------------------------------------------------------------------- the state

void TMaskinFrame::SetStatusText(const QString& text) { FeilMelding->setText(text); }

QString TMaskinFrame::MasterSlaveCaption() const {
  // Outside master/slave mode this is empty, so the caption never overrides the status text.
  return MasterSlaveMode ? ReadVarFil(QStringLiteral("Program"), QStringLiteral("ReadyLabelCaption"), QString())
                         : QString();
}

// A negative value means the field is left unchanged. A dosing group must be above zero, so 0
// never overwrites it. The Set calls refresh the names too.
void TMaskinFrame::ShowMachineState(int kilo, int classification, int dosingGroup, int customer, int calculatedTime,
                                    int okFlag, const QString& statusText, const QString& messageLines) {
  // 1
  if (kilo >= 0) Kilo->setText(QString::number(kilo));
  if (classification >= 0) SetClassification(QString::number(classification));
  if (dosingGroup > 0) SetDosingGroup(QString::number(dosingGroup));
  if (customer >= 0) SetCustomer(QString::number(customer));
  // 2
  if (calculatedTime >= 0) {
    usedTime_ = 0;
    calculatedTime_ = calculatedTime;
    KalkTid->setText(QString::number(calculatedTime));
    KalkTid->setVisible(calculatedTime > 0);
    BruktTid->setVisible(calculatedTime > 0);
  }
  // 3
  FeilMelding->setText(statusText);
  // Without a positive okFlag, the background is set to the label's own Button colour.
  PaintFrameRole(FeilMelding, QPalette::Window,
            okFlag > 0 ? ColourFromValue(kFrameLime) : FeilMelding->palette().color(QPalette::Button));
  // 4
  if (messageLines.contains(QLatin1Char(';'))) {
    const QStringList fields = messageLines.split(QLatin1Char(';'));
    Melding1->setText(fields.value(0));
    Melding2->setText(fields.value(1));
    Melding3->setText(fields.value(2));
  }
  // 5
  const QString slave = MasterSlaveCaption();
  if (slave == QLatin1String("Pending"))
    FeilMelding->setText(QStringLiteral("Start slave procedure"));
  else if (slave == QLatin1String("Slave"))
    FeilMelding->setText(QStringLiteral("Set to slave"));
}

void TMaskinFrame::TickUsedTime() {
  // In slave state the count is reset and the labels are hidden, but counting still goes on below
  // while a calculated time exists.
  if (MasterSlaveCaption() == QLatin1String("Slave")) {
    usedTime_ = 0;
    KalkTid->hide();
    BruktTid->hide();
    FeilMelding->setText(QStringLiteral("Set to slave"));
  }
  if (calculatedTime_ < 1) {
    if (!BruktTid->text().isEmpty()) BruktTid->setText(QString());
    return;
  }
  ++usedTime_;
  BruktTid->setText(QString::number(usedTime_));
  // With a calculated time of 30, the 31st call turns the count red.
  PaintFrameRole(BruktTid, QPalette::WindowText, usedTime_ > calculatedTime_ ? ColourFromValue(kFrameRed) : QColor(Qt::black));
}

// Kilo and classification are clamped before reading; a field whose text fails to parse comes back
// as -1, and group and customer are never clamped.
void TMaskinFrame::ReadOperatorValues(int& kilo, int& classification, int& dosingGroup, int& customer) {
  KiloExit();
  SorteringExit();
  kilo = FrameEditNumber(Kilo);
  classification = FrameEditNumber(Sortering);
  dosingGroup = FrameEditNumber(Steg);
  customer = FrameEditNumber(Kunde);
}

// ---------------------------------------------------------------------------- handlers

void TMaskinFrame::MaskinBoksDblClick() {
  if (section_.isEmpty()) return;
  // Edits are saved before the settings hook opens, so it sees current values; ProductionResult is
  // left out here.
  WriteVarFilKeys(section_, {{QStringLiteral("Kilo"), Kilo->text()},
                             {QStringLiteral("ProgNr"), Sortering->text()},
                             {QStringLiteral("DosingGroup"), Steg->text()},
                             {QStringLiteral("CustomerNu"), Kunde->text()}});
  // The loop runs after the hook returns, so marks set while it was open are offered in the same
  // double-click.
  if (const auto& open = FrameHooks().openSettings) open(washer_);
  const int washers = std::min<int>(NumberOfWashers, kMaxWashers);
  for (int i = 1; i <= washers; ++i) {
    if (!WasherRestartMark[i]) continue;
    zov::MessageBoxRequest box;
    box.caption = TranslateText(QStringLiteral("Restart of machine"));
    box.text = TranslateText(QStringLiteral("Your setups need restart of machine:")) + QString::number(i) +
               QStringLiteral("\r\r") + TranslateText(QStringLiteral("Do you want to restart now ?"));
    box.icon = zov::BoxIcon::Error;
    box.buttons = zov::BoxButtons::YesNo;
    // Answering No keeps the mark, so the question comes back on the next double-click.
    if (zov::ShowBox(box) != zov::IdYes) continue;
    // Without ZovMCUControl the threads are not restarted, yet the mark is still cleared and the
    // dosing turn released.
    if (ZovMCUControl) ZovMCUControl->Threads().RestartThreads(1, i);
    WasherRestartMark[i] = false;
    ReleaseDosingTurn(i);
  }
}

void TMaskinFrame::Melding3Click() {
  // Any of the three message lines lands here, but the values come from FeilMelding's text;
  // missing fields show empty values.
  const QStringList fields = FeilMelding->text().split(QLatin1Char(';'));
  const QString first = fields.value(0);
  const QString second = fields.value(1);
  const QString third = fields.value(2);
  const QString text = TranslateText(QStringLiteral("Rest timer in sec")) + QStringLiteral(" :") +
                       FrameWashInformationValue(first, first.size() - 2) + QLatin1Char('\r') +
                       TranslateText(QStringLiteral("Current temperature")) + QStringLiteral(" :") +
                       FrameWashInformationValue(second, second.size() - 2) + QLatin1Char('\r') +
                       TranslateText(QStringLiteral("Required Temperature")) + QStringLiteral(" :") +
                       FrameWashInformationValue(third, third.size() - 1);
  ShowMessageBox(TranslateText(QStringLiteral("Wash information for")) + QStringLiteral(" :") + MaskinBoks->title(),
                 text);
}

void TMaskinFrame::Panel1Click() {
  // Only admins may set the day target, and only after Setup.
  if (!AdminAccess || section_.isEmpty()) return;
  QString answer = ReadVarFil(section_, QStringLiteral("MachineDayTargetKilo"), QStringLiteral("0"));
  bool ok = false;
  const QString title = TranslateText(QStringLiteral("Adjust kilo for washer :")) + QString::number(washer_);
  std::unique_ptr<TAskForm> own;
  TAskForm* ask = AskForm;
  // When no shared AskForm exists, a temporary one is made and destroyed on return.
  if (!ask) {
    own = std::make_unique<TAskForm>();
    ask = own.get();
  }
  ask->Ask(title, TranslateText(QStringLiteral("Day capacity in kilo")), answer, ok, true);
  if (!ok) return;
  int target = 0;
  // Negative or unparsable answers are refused. A 0 is accepted and removes the share, but Panel1
  // stays visible until the next Setup.
  if (!TextToInt(answer, &target) || target < 0) {
    MessageBoxError(this, title, TranslateText(QStringLiteral("Not a number")) + QStringLiteral(": ") + answer);
    return;
  }
  WriteVarFil(section_, QStringLiteral("MachineDayTargetKilo"), QString::number(target));
  // Redraws the panel and the Production key with the new target.
  SetDosingGroup();
}

void TMaskinFrame::Button1Click() {
  // Buttons 1, 2, 4 and 5 each pass washer_ to their own hook.
  if (const auto& open = FrameHooks().openRecipeTable) open(washer_);
}

void TMaskinFrame::Button2Click() {
  if (const auto& open = FrameHooks().openIoTable) open(washer_);
}

void TMaskinFrame::Button4Click() {
  if (const auto& open = FrameHooks().openProgramTable) open(washer_);
}

void TMaskinFrame::Button5Click() {
  if (const auto& open = FrameHooks().openMvcCard) open(washer_);
}
