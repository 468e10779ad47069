/*
 * Shows one panel per day tank and lets operators and admins act on it. TDagTankForm reads the
 * tank count and alarm settings, builds one TDagTankFrame per tank with its names, font sizes and
 * settings from VarFil, and keeps Frames indexed by tank number. UpdateTank switches the visible
 * level and pump pictures and refreshes the timer texts. Each frame routes left clicks through
 * eventFilter: pump pictures switch the pump through the MCU, stop and service signs are cleared,
 * and timer texts and level pictures open the setup form. Admins edit the other texts. Edited
 * settings go both into the shared DayTankSettings entry and into the tank's VarFil section.
 */
#include "utilities/dag_tank_form.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollArea>

#include "core/application.h"
#include "core/ask_form.h"
#include "core/col_width_form.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/rights.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "mcu/mcu12_commands.h"
#include "utilities/dag_tank_setups.h"

TDagTankForm* DagTankForm = nullptr;

namespace {

const QString kDayTankProgram = QStringLiteral("Program");
const QString kDagTankTag = QStringLiteral("DagTank");
// Fill timer values above this are capped when they are edited.
constexpr int kFillTimerMax = 255;
// The two sizes that the top and bottom texts toggle between; they are also the defaults when no
// size is stored.
constexpr int kTopFontSize = 10;
constexpr int kBottomFontSize = 8;

// The VarFil section of tank n, for example DayTank3.
QString TankSection(int tank) { return QStringLiteral("DayTank") + QString::number(tank); }

QLabel* FrameText(QWidget* parent, const char* name, const QString& caption, int x, int y, int w, int h) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(x, y, w, h);
  return label;
}

QLabel* FramePicture(QWidget* parent, const char* name, int x, int y, int w, int h) {
  QLabel* picture = FrameText(parent, name, QString(), x, y, w, h);
  // Pictures scale to their label's box and start hidden; the update calls decide which one shows.
  picture->setScaledContents(true);
  picture->hide();
  return picture;
}

QCheckBox* FrameBox(QWidget* parent, const char* name, int x, int y) {
  auto* box = new QCheckBox(QString::fromLatin1(name), parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setGeometry(x, y, 60, 18);
  return box;
}

void SetFontSize(QLabel* label, int size) {
  QFont font = label->font();
  font.setPointSize(size);
  label->setFont(font);
}

// Exactly the picture of `state` (1-based) visible; any other state hides them all.
template <size_t N>
void ShowOnly(const std::array<QLabel*, N>& pictures, int state) {
  // For the level pictures (OK, HL, HHL, TimeOut, LL), state 2 shows only ImageHL, while state 0
  // or 6 hides all five.
  for (size_t k = 0; k < N; ++k) pictures[k]->setVisible(static_cast<int>(k) + 1 == state);
}

}  // namespace

int ReadDayTankInt(const QString& section, const QString& key, int defaultValue) {
  int value = 0;
  // Both a missing key and text that does not parse as an integer give defaultValue.
  const QString text = CutAtColon(ReadVarFil(section, key, QString::number(defaultValue))).trimmed();
  return TextToInt(text, &value) ? value : defaultValue;
}

// ---------------------------------------------------------------------------------------

TDagTankFrame::TDagTankFrame(QWidget* parent) : QFrame(parent) {
  resize(kPanelWidth, kPanelHeight);
  setFrameShape(QFrame::Panel);
  Name2 = FrameText(this, "Name2", QStringLiteral("Product1"), 2, 2, kPanelWidth - 4, 18);
  Name4 = FrameText(this, "Name4", QStringLiteral("--"), 2, 22, kPanelWidth - 4, 20);
  // The seven pump and sign pictures share one box and are stacked on top of each other.
  ImagePumpeAv = FramePicture(this, "ImagePumpeAv", 6, 50, 52, 52);
  ImagePumpePaa = FramePicture(this, "ImagePumpePaa", 6, 50, 52, 52);
  ImagePumpeMan = FramePicture(this, "ImagePumpeMan", 6, 50, 52, 52);
  ImageFare = FramePicture(this, "ImageFare", 6, 50, 52, 52);
  ImageStop = FramePicture(this, "ImageStop", 6, 50, 52, 52);
  ImageService = FramePicture(this, "ImageService", 6, 50, 52, 52);
  ImagePumpeLL = FramePicture(this, "ImagePumpeLL", 6, 50, 52, 52);
  // The five level pictures share one taller box to the right of the pump pictures.
  ImageOK = FramePicture(this, "ImageOK", 66, 50, 56, 120);
  ImageHL = FramePicture(this, "ImageHL", 66, 50, 56, 120);
  ImageHHL = FramePicture(this, "ImageHHL", 66, 50, 56, 120);
  ImageTimeOut = FramePicture(this, "ImageTimeOut", 66, 50, 56, 120);
  ImageLL = FramePicture(this, "ImageLL", 66, 50, 56, 120);
  Name1 = FrameText(this, "Name1", QStringLiteral("0,0"), 4, 176, kPanelWidth - 8, 18);
  Name1->setToolTip(QStringLiteral("Refilling timer"));
  Name3 = FrameText(this, "Name3", QStringLiteral("0,0"), 4, 196, kPanelWidth - 8, 18);
  Name3->setToolTip(QStringLiteral("Timeout timer"));
  const char* const settingNames[] = {"HHL", "HL", "LL", "LLAlarm", "LevelMCU", "FillTimer", "TimeOut", "Pump", "PumpMCU"};
  QLabel** settings[] = {&HHL, &HL, &LL, &LLAlarm, &LevelMCU, &FillTimer, &TimeOut, &Pump, &PumpMCU};
  for (int k = 0; k < 9; ++k) {
    *settings[k] = FrameText(this, settingNames[k], QStringLiteral("0"), 4 + (k % 2) * 62, 218 + (k / 2) * 18, 58, 16);
    (*settings[k])->setToolTip(QString::fromLatin1(settingNames[k]));
    (*settings[k])->hide();
  }
  LLNC = FrameBox(this, "LLNC", 4, 310);
  HLNC = FrameBox(this, "HLNC", 66, 310);
  HHLNC = FrameBox(this, "HHLNC", 4, 330);
  for (QCheckBox* box : {LLNC, HLNC, HHLNC}) {
    box->hide();
    connect(box, &QCheckBox::clicked, this, [this, box] { LLNCClick(box); });
  }
  // ImagePumpePaa, ImagePumpeMan and ImagePumpeLL get no filter, so clicks on them are not handled
  // here.
  for (QLabel* label : {Name1, Name2, Name3, Name4, HHL, HL, LL, LLAlarm, LevelMCU, FillTimer, TimeOut, Pump, PumpMCU,
                        ImagePumpeAv, ImageFare, ImageStop, ImageService, ImageOK, ImageHL, ImageHHL, ImageTimeOut,
                        ImageLL})
    label->installEventFilter(this);

  Popup = new QMenu(this);
  Setups = Popup->addAction(QStringLiteral("Setups"));
  Setups->setObjectName(QStringLiteral("Setups"));
  Setups->setCheckable(true);
  FontSizeTop = Popup->addAction(QStringLiteral("Font Size Top"));
  FontSizeTop->setObjectName(QStringLiteral("FontSizeTop"));
  FontSizeBottom = Popup->addAction(QStringLiteral("Font Size Bottom"));
  FontSizeBottom->setObjectName(QStringLiteral("FontSizeBottom"));
  // Setups is checkable, and toggling it shows or hides the setting texts and the three boxes
  // together.
  connect(Setups, &QAction::toggled, this, [this](bool checked) { ShowSettingTexts(checked); });
  // 2 selects the top text Name4 and 3 selects the bottom text Name2.
  connect(FontSizeTop, &QAction::triggered, this, [this] { FontSizeClick(2); });
  connect(FontSizeBottom, &QAction::triggered, this, [this] { FontSizeClick(3); });
}

// This order must match the field and value arrays in HHLClick and LoadTankSettings, which pair
// labels with values by index.
std::array<QLabel*, 9> TDagTankFrame::SettingTexts() const {
  return {HHL, HL, LL, LLAlarm, LevelMCU, FillTimer, TimeOut, Pump, PumpMCU};
}
// The order sets the pump state numbers used by ShowPumpPicture: state 1 shows ImagePumpeAv and
// state 7 shows ImagePumpeLL.
std::array<QLabel*, 7> TDagTankFrame::PumpPictures() const {
  return {ImagePumpeAv, ImagePumpePaa, ImagePumpeMan, ImageFare, ImageStop, ImageService, ImagePumpeLL};
}
// In the same way, level state 1 shows ImageOK and state 5 shows ImageLL.
std::array<QLabel*, 5> TDagTankFrame::LevelPictures() const { return {ImageOK, ImageHL, ImageHHL, ImageTimeOut, ImageLL}; }

QString TDagTankFrame::Section() const { return TankSection(TankNumber); }

void TDagTankFrame::LoadPictures() {
  const std::pair<QLabel*, const char*> pictures[] = {
      {ImageHHL, "dagtankHHL"},       {ImageHL, "dagtankHL"},          {ImageLL, "dagtankLL"},
      {ImageOK, "dagtankok"},         {ImageTimeOut, "dagtankTimeout"}, {ImageStop, "Full_stop_skilt"},
      {ImageFare, "advarsel_skilt"},  {ImagePumpeAv, "pumpeAv"},       {ImagePumpeLL, "pumpeAvLL"},
      {ImagePumpeMan, "pumpePaa2"},   {ImagePumpePaa, "pumpePaa"}};
  for (const auto& [label, name] : pictures) LoadControlBitmap(label, QString::fromLatin1(name));
  // The service state has no picture of its own: it shows the warning sign.
  LoadControlBitmap(ImageService, QStringLiteral("advarsel_skilt"));
}

bool TDagTankFrame::SwitchPump(bool on) {
  bool ok = false;
  ::SettUtgang(kDagTankTag, McuComPort.load(), PumpMCU->text().trimmed().toInt(), Pump->text().trimmed().toInt(),
               on ? 1 : 0, ok);
  return ok;
}

void TDagTankFrame::ImagePumpeAvClick() {
  // Needs the pump right, and does nothing while the LL pump picture is showing.
  if (!RightDayTankPump.load() || !ImagePumpeLL->isHidden()) return;
  // The pictures change only when the switch command reported success.
  if (SwitchPump(true)) {
    ImagePumpeAv->hide();
    ImageFare->show();
  }
  DayTankManualPump[static_cast<size_t>(TankNumber - 1)] = true;
}

void TDagTankFrame::ImageFareClick() {
  if (!RightDayTankPump.load()) return;
  if (SwitchPump(false)) {
    ImageFare->hide();
    ImagePumpeAv->show();
  }
  DayTankManualPump[static_cast<size_t>(TankNumber - 1)] = false;
}

// Clears the stop flag both in memory and in VarFil, where the form constructor reads it back.
void TDagTankFrame::ImageStopClick() {
  DayTankStopped[static_cast<size_t>(TankNumber - 1)] = false;
  WriteVarFil(Section(), QStringLiteral("Stop"), BoolToText(false));
  // The stop sign lies over the pump picture: it goes, so that the pump shows at once.
  ImageStop->hide();
  ImagePumpeAv->show();
  ImageFare->hide();
}

void TDagTankFrame::ImageServiceClick() {
  ImageService->hide();
  ImagePumpeAv->show();
}

void TDagTankFrame::HHLClick(QLabel* text) {
  // Only admins can edit, and only when the ask dialog exists.
  if (!AdminAccess.load() || !AskForm) return;
  const QPalette oldPalette = text->palette();
  const bool oldAutoFill = text->autoFillBackground();
  QPalette lime = oldPalette;
  lime.setColor(QPalette::Window, QColor(0x00, 0xFF, 0x00));
  // The label turns lime while the dialog is open; its palette and auto-fill are restored at the
  // end whatever the answer was.
  text->setAutoFillBackground(true);
  text->setPalette(lime);
  QString answer = text->text();
  bool ok = false;
  AskForm->Ask(TranslateText(QStringLiteral("Text Edit")) + QStringLiteral(", ") + text->objectName(),
               TranslateText(QStringLiteral("Insert new, or editer current text:")), answer, ok, false);
  // Name2 and Name4 are free text, while every other label routed here is a numeric setting.
  const bool isSetting = text != Name2 && text != Name4;
  if (ok && isSetting) {
    int value = 0;
    if (!TextToInt(answer.trimmed(), &value)) {
      HandleAppException(this, QLatin1Char('\'') + answer + QStringLiteral("' is not a valid integer value"));
      ok = false;
    } else if (text == FillTimer && value > kFillTimerMax) {
      value = kFillTimerMax;
      answer = QString::number(kFillTimerMax);
      MessageBoxError(this, TranslateText(QStringLiteral("To high timer value")) + QStringLiteral(" !!!"),
                      TranslateText(QStringLiteral("Max filling timer in sec")) + QStringLiteral(": 255."));
    }
    if (ok) {
      // The value goes into the atomic field that has the same index as the label in SettingTexts.
      DayTankEntry& e = DayTankSettings(TankNumber);
      std::atomic<int>* fields[] = {&e.HHL, &e.HL, &e.LL, &e.LLAlarm, &e.LevelMCU, &e.FillTimer, &e.TimeOut, &e.Pump,
                                    &e.PumpMCU};
      const auto texts = SettingTexts();
      for (size_t k = 0; k < texts.size(); ++k)
        if (texts[k] == text) *fields[k] = value;
    }
  }
  if (ok) {
    text->setText(answer);
    // The label's object name is the VarFil key, which is how LoadTankSettings and the constructor
    // find the text again.
    WriteVarFil(Section(), text->objectName(), answer);
  }
  text->setPalette(oldPalette);
  text->setAutoFillBackground(oldAutoFill);
}

void TDagTankFrame::LLNCClick(QCheckBox* box) {
  // Only the clicked box is written to VarFil, but all three are copied into the shared entry.
  WriteVarFil(Section(), box->objectName(), BoolToText(box->isChecked()));
  DayTankEntry& e = DayTankSettings(TankNumber);
  e.LLNC = LLNC->isChecked();
  e.HLNC = HLNC->isChecked();
  e.HHLNC = HHLNC->isChecked();
}

void TDagTankFrame::Name1Click() {
  if (!DagTankSetupForm) return;
  // The setup form opens on this tank.
  DagTankSetupForm->StartTank = TankNumber;
  DagTankSetupForm->exec();
}

void TDagTankFrame::SetupsClick() { Setups->toggle(); }

void TDagTankFrame::ShowSettingTexts(bool shown) {
  for (QLabel* text : SettingTexts()) text->setVisible(shown);
  for (QCheckBox* box : {LLNC, HLNC, HHLNC}) box->setVisible(shown);
}

void TDagTankFrame::FontSizeClick(int which) {
  QLabel* text = which == 2 ? Name4 : Name2;
  // Toggles between the two sizes: 10 becomes 8, and any other size becomes 10.
  const int size = text->font().pointSize() == kTopFontSize ? kBottomFontSize : kTopFontSize;
  SetFontSize(text, size);
  // Name4 is stored as TextSize1 and Name2 as TextSize2, and the form constructor reads them back.
  WriteVarFil(Section(), which == 2 ? QStringLiteral("TextSize1") : QStringLiteral("TextSize2"), QString::number(size));
}

void TDagTankFrame::PreparePopup() {
  const bool admin = AdminAccess.load();
  // Non-admins get all three entries hidden, and contextMenuEvent does not open the menu for them
  // in any case.
  for (QAction* item : {Setups, FontSizeTop, FontSizeBottom}) item->setVisible(admin);
}

void TDagTankFrame::contextMenuEvent(QContextMenuEvent* event) {
  PreparePopup();
  if (AdminAccess.load()) Popup->popup(event->globalPos());
}

bool TDagTankFrame::eventFilter(QObject* watched, QEvent* event) {
  // Only left presses are handled here; everything else goes to QFrame.
  if (event->type() != QEvent::MouseButtonPress || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
    return QFrame::eventFilter(watched, event);
  auto* label = qobject_cast<QLabel*>(watched);
  // A watched object that is not a label is reported as not handled.
  if (!label) return false;
  if (label == ImagePumpeAv)
    ImagePumpeAvClick();
  else if (label == ImageFare)
    ImageFareClick();
  else if (label == ImageStop)
    ImageStopClick();
  else if (label == ImageService)
    ImageServiceClick();
  else if (label == Name1 || label == Name3 || label == ImageOK || label == ImageHL || label == ImageHHL ||
           label == ImageTimeOut || label == ImageLL)
    Name1Click();
  else
    HHLClick(label);
  // Every routed press is consumed, even when the handler returned early for lack of rights.
  return true;
}

// ---------------------------------------------------------------------------------------

TDagTankForm::TDagTankForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("DagTankForm"));
  setWindowTitle(QStringLiteral("DayTanks"));
  // The form registers itself both as the global form and as the window returned by DayTankWindow.
  DagTankForm = this;
  DayTankWindow() = this;
  auto* menu = new QMenuBar(this);
  QAction* setup = menu->addAction(QStringLiteral("Setup"));
  setup->setObjectName(QStringLiteral("Setup"));
  connect(setup, &QAction::triggered, this, [this] { SetupClick(); });
  const int menuHeight = menu->sizeHint().height();

  // The tank count comes from Program: a count above kMaxDayTanks is logged and cut to that limit,
  // and a negative count becomes zero.
  int count = ReadDayTankInt(kDayTankProgram, QStringLiteral("NumberOfDayTanks"), 0);
  if (count > kMaxDayTanks) {
    AppendRuntimeErrorLine(QStringLiteral("TDagTankForm"),
                           QStringLiteral("[Program] NumberOfDayTanks=%1: only %2 day tanks are run")
                               .arg(count)
                               .arg(kMaxDayTanks));
    count = kMaxDayTanks;
  }
  count = std::max(count, 0);
  const QString layout = QLatin1String(kLayoutIniFile);
  move(ReadIniInt(layout, objectName(), QStringLiteral("Left"), 100),
       ReadIniInt(layout, objectName(), QStringLiteral("Top"), 100));

  // The alarm relay and timers fall back to these defaults when their keys are missing or are not
  // integers.
  DayTankAlarmRelay = ReadDayTankInt(kDayTankProgram, QStringLiteral("DayTankAlarmRelay"), 22);
  DayTankAlarmMCU = ReadDayTankInt(kDayTankProgram, QStringLiteral("DayTankAlarmMCU"), 1);
  DayTankAlarmOffTimer = ReadDayTankInt(kDayTankProgram, QStringLiteral("DayTankAlarmOffTimer"), 0);
  HLDelayTimer = ReadDayTankInt(kDayTankProgram, QStringLiteral("HLDelayTimer"), 0);

  Bakgrunn = new QScrollArea(this);
  Bakgrunn->setObjectName(QStringLiteral("Bakgrunn"));
  Bakgrunn->setFrameShape(QFrame::NoFrame);
  auto* inside = new QWidget;
  // Slot 0 stays empty so that Frames[n] is tank n.
  Frames.assign(1, nullptr);
  int rightEdge = 0;
  for (int n = 1; n <= count; ++n) {
    auto* frame = new TDagTankFrame(inside);
    frame->setObjectName(QStringLiteral("DagTank") + QString::number(n));
    frame->setFont(QFont(QStringLiteral("Arial")));
    frame->LoadPictures();
    frame->TankNumber = n;
    // Frames sit side by side, with tank n starting at (n - 1) * kPanelWidth + 1; rightEdge ends
    // as the x just past the last frame.
    frame->setGeometry((n - 1) * TDagTankFrame::kPanelWidth + 1, 1, TDagTankFrame::kPanelWidth + 3,
                       TDagTankFrame::kPanelHeight);
    rightEdge = frame->geometry().right() + 1;
    // The frame is pushed before LoadTankSettings(n) runs, because that call looks it up through
    // Frame(n) to fill its texts.
    Frames.push_back(frame);
    const QString section = TankSection(n);
    SetFontSize(frame->Name4, ReadDayTankInt(section, QStringLiteral("TextSize1"), kTopFontSize));
    SetFontSize(frame->Name2, ReadDayTankInt(section, QStringLiteral("TextSize2"), kBottomFontSize));
    LoadTankSettings(n);
    frame->Name2->setText(ReadVarFil(section, QStringLiteral("Name2"), QStringLiteral("-")));
    const QString name4 = ReadVarFil(section, QStringLiteral("Name4"), QStringLiteral("Prod") + QString::number(n));
    frame->Name4->setText(name4);
    frame->Name1->setToolTip(TranslateText(QStringLiteral("Refilling timer for product")) + QLatin1Char(':') + name4 +
                             QLatin1Char(' ') + name4 + QLatin1Char(' '));
    frame->Name3->setToolTip(TranslateText(QStringLiteral("Refilling timeout for product")) + QLatin1Char(':') +
                             name4 + QLatin1Char(' ') + name4 + QLatin1Char(' '));
    // Each tank's stop state is restored from VarFil, at index tank number minus 1.
    DayTankStopped[static_cast<size_t>(n - 1)] = ReadVarFilBool(section, QStringLiteral("Stop"), false);
  }
  // With no tanks the inner widget still gets a width of 1.
  inside->resize(std::max(rightEdge, 1), TDagTankFrame::kPanelHeight + 2);
  Bakgrunn->setWidget(inside);
  // The stored size wins. Otherwise the width is the frames' total width, at least 160, and the
  // height is the panel height plus 59.
  const int width = ReadIniInt(layout, objectName(), QStringLiteral("Width"), std::max(rightEdge, 160));
  const int height = ReadIniInt(layout, objectName(), QStringLiteral("Height"), TDagTankFrame::kPanelHeight + 59);
  resize(width, height);
  // The scroll area fills the window below the menu bar.
  Bakgrunn->setGeometry(0, menuHeight, width, height - menuHeight);
}

TDagTankForm::~TDagTankForm() {
  // A form destroyed while it is visible still saves its layout.
  if (isVisible()) FormClose();
  if (DayTankWindow() == this) DayTankWindow() = nullptr;
  if (DagTankForm == this) DagTankForm = nullptr;
}

TDagTankFrame* TDagTankForm::Frame(int tank) const {
  // Tank numbers outside 1 to FrameCount give null, and index 0 never holds a frame.
  return tank >= 1 && tank <= FrameCount() ? Frames[static_cast<size_t>(tank)] : nullptr;
}

void TDagTankForm::LoadTankSettings(int tank) {
  // Numbers that are not valid day tanks are ignored.
  if (!IsDayTankNumber(tank)) return;
  const QString section = TankSection(tank);
  DayTankEntry& e = DayTankSettings(tank);
  // Defaults when keys are missing: LL 3, HL 1, HHL 2, both MCUs 1, fill timer 10, timeout 50,
  // pump 0 and LL alarm 0.
  e.LL = ReadDayTankInt(section, QStringLiteral("LL"), 3);
  e.HL = ReadDayTankInt(section, QStringLiteral("HL"), 1);
  e.HHL = ReadDayTankInt(section, QStringLiteral("HHL"), 2);
  e.LevelMCU = ReadDayTankInt(section, QStringLiteral("LevelMCU"), 1);
  e.FillTimer = ReadDayTankInt(section, QStringLiteral("FillTimer"), 10);
  e.TimeOut = ReadDayTankInt(section, QStringLiteral("TimeOut"), 50);
  e.Pump = ReadDayTankInt(section, QStringLiteral("Pump"), 0);
  e.PumpMCU = ReadDayTankInt(section, QStringLiteral("PumpMCU"), 1);
  e.LLAlarm = ReadDayTankInt(section, QStringLiteral("LLAlarm"), 0);
  e.LLNC = ReadVarFilBool(section, QStringLiteral("LLNC"), false);
  e.HLNC = ReadVarFilBool(section, QStringLiteral("HLNC"), false);
  e.HHLNC = ReadVarFilBool(section, QStringLiteral("HHLNC"), false);
  TDagTankFrame* frame = Frame(tank);
  // When the frame does not exist yet, only the settings entry is filled.
  if (!frame) return;
  // The values are in SettingTexts order so that each one lands in its own label.
  const int values[] = {e.HHL, e.HL, e.LL, e.LLAlarm, e.LevelMCU, e.FillTimer, e.TimeOut, e.Pump, e.PumpMCU};
  const auto texts = frame->SettingTexts();
  for (size_t k = 0; k < texts.size(); ++k) texts[k]->setText(QString::number(values[k]));
  frame->LLNC->setChecked(e.LLNC);
  frame->HLNC->setChecked(e.HLNC);
  frame->HHLNC->setChecked(e.HHLNC);
}

void TDagTankForm::UpdateTank(int tank, int element, int state, int refillSeconds, int timeOutLimit,
                              int fillSeconds) {
  TDagTankFrame* frame = Frame(tank);
  if (!frame) return;
  // Element 1 selects a level picture and element 0 a pump picture; the timer texts update for any
  // element.
  if (element == 1) ShowLevelPicture(tank, state);
  if (element == 0) ShowPumpPicture(tank, state);
  // Shows the elapsed fill seconds and the configured fill timer, so 4 and 10 give 4,10.
  frame->Name1->setText(QString::number(fillSeconds) + QLatin1Char(',') +
                        QString::number(DayTankSettings(tank).FillTimer.load()));
  // Shows the refill seconds and the time-out limit in the same form.
  frame->Name3->setText(QString::number(refillSeconds) + QLatin1Char(',') + QString::number(timeOutLimit));
}

void TDagTankForm::ShowDayTankWindow() {
  if (!isVisible()) show();
}

void TDagTankForm::ShowLevelPicture(int tank, int state) {
  if (TDagTankFrame* frame = Frame(tank)) ShowOnly(frame->LevelPictures(), state);
}

void TDagTankForm::ShowPumpPicture(int tank, int state) {
  if (TDagTankFrame* frame = Frame(tank)) ShowOnly(frame->PumpPictures(), state);
}

void TDagTankForm::SetupClick() {
  // Does nothing when there is no setups dialog.
  if (DayTankSetups) DayTankSetups->exec();
}

void TDagTankForm::closeEvent(QCloseEvent* event) {
  // The layout is saved before the base class handles the close.
  FormClose();
  TBasisForm::closeEvent(event);
}

void TDagTankForm::FormClose() {
  WriteIniKeys(QLatin1String(kLayoutIniFile), objectName(),
               {{QStringLiteral("Top"), QString::number(y())},
                {QStringLiteral("Left"), QString::number(x())},
                {QStringLiteral("Width"), QString::number(width())},
                {QStringLiteral("Height"), QString::number(height())}});
  std::vector<zov::IniFile::SectionEntries> unused;
  // Tank numbers above the shown count, up to kMaxDayTanks, get DayTankPump=0 in their sections;
  // when every tank is shown, nothing is written.
  for (int n = FrameCount() + 1; n <= kMaxDayTanks; ++n)
    unused.push_back({TankSection(n), {{QStringLiteral("DayTankPump"), QStringLiteral("0")}}});
  if (!unused.empty()) WriteIniSectionsKeys(QStringLiteral("VarFil"), unused);
}
