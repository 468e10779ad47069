/*
 * Shows one frame per configured tank system inside a scroll area, and a one-second timer polls
 * every frame and writes the tank record every 30 ticks. The constructor reads the window layout
 * and view options and calls FormShow at once, so the frames exist and are polled before the
 * window is first shown. Closing only slows the timer to six seconds. FormShow rebuilds the frames
 * only when the tank count, the saved-settings flag or a forced rebuild calls for it. The context
 * menu sets window heights of 320, 65 or 45 pixels and switches between small and large symbols.
 */
#include "utilities/plant_form.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollArea>
#include <QTimer>

#include "core/ask_form.h"
#include "core/col_width_form.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "utilities/dag_tank_form.h"
#include "utilities/meter_status.h"
#include "utilities/tank_frames.h"
#include "utilities/tank_state.h"

// Set by the constructor; the destructor clears it only while it still points to this form.
TPlantForm* PlantForm = nullptr;

namespace {

const QString kPlantProgram = QStringLiteral("Program");
// Periods in milliseconds: 30 ticks last 30 seconds while the window is shown and 180 seconds
// after FormClose sets the closed interval.
constexpr int kShownInterval = 1000;
constexpr int kClosedInterval = 6000;
constexpr int kTankRecTicks = 30;

}  // namespace

TPlantForm::TPlantForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("PlantForm"));
  PlantForm = this;
  Timer = new QTimer(this);
  connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
  Bakgrunn = new QScrollArea(this);
  Bakgrunn->setObjectName(QStringLiteral("Bakgrunn"));
  Bakgrunn->setWidget(new QWidget);
  Bakgrunn->setWidgetResizable(false);

  Popup = new QMenu(this);
  const auto item = [this](const char* name, const char* caption) {
    QAction* action = Popup->addAction(QString::fromLatin1(caption));
    action->setObjectName(QString::fromLatin1(name));
    return action;
  };
  ShowAll = item("ShowAll", "Show all");
  OnlyProducts = item("OnlyProducts", "Only Products");
  Hide = item("Hide", "Hide");
  Hide->setCheckable(true);
  SmallSymbolsItem = item("SmallSymbols", "Small symbols");
  SmallSymbolsItem->setCheckable(true);
  ColumnsItem = item("Columns", "Columns");
  CloseItem = item("Close", "Close");
  connect(ShowAll, &QAction::triggered, this, [this] { ShowAllClick(); });
  connect(OnlyProducts, &QAction::triggered, this, [this] { OnlyProductsClick(); });
  connect(Hide, &QAction::triggered, this, [this] { HideClick(); });
  connect(SmallSymbolsItem, &QAction::triggered, this, [this] { SmallSymbolsClick(); });
  connect(ColumnsItem, &QAction::triggered, this, [this] { ColumnsClick(); });
  connect(CloseItem, &QAction::triggered, this, [this] { close(); });

  // Layout keys carry the object name as prefix, so the left edge is read from "PlantFormLeft" in
  // the Program section; the defaults are 50, 50, 600 and 320.
  const QString layout = QLatin1String(kLayoutIniFile);
  setGeometry(ReadIniInt(layout, kPlantProgram, LayoutKey("Left"), 50),
              ReadIniInt(layout, kPlantProgram, LayoutKey("Top"), 50),
              ReadIniInt(layout, kPlantProgram, LayoutKey("Width"), 600),
              ReadIniInt(layout, kPlantProgram, LayoutKey("Height"), 320));
  setWindowTitle(ReadVarFil(kPlantProgram, QStringLiteral("Projectname"), QString()));
  // A hidden border gives a frameless strip 45 pixels high. OnlyProducts is offered only when
  // TankHide is set and the border is shown, and ShowAll only when neither holds.
  const bool hidden = ReadVarFilBool(kPlantProgram, QStringLiteral("TankBorderStyle"), false);
  Hide->setChecked(hidden);
  if (hidden) {
    setWindowFlag(Qt::FramelessWindowHint, true);
    resize(width(), 45);
  }
  OnlyProducts->setVisible(ReadVarFilBool(kPlantProgram, QStringLiteral("TankHide"), false) && !hidden);
  ShowAll->setVisible(!hidden && !OnlyProducts->isVisible());
  TankColumns = ReadDayTankInt(kPlantProgram, QStringLiteral("TankCol"), 25);
  // Called here, not only on show, so the timer runs and the frames are built even if the window
  // is never shown.
  FormShow();
}

TPlantForm::~TPlantForm() {
  Timer->stop();
  if (PlantForm == this) PlantForm = nullptr;
}

QString TPlantForm::LayoutKey(const char* key) const { return objectName() + QString::fromLatin1(key); }

void TPlantForm::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  FormShow();
}

void TPlantForm::closeEvent(QCloseEvent* event) {
  FormClose();
  TBasisForm::closeEvent(event);
}

void TPlantForm::TimerTimer() {
  Tick += 1;
  // Each frame gets the same tick count, which runs from 1 to 30 and then restarts at zero.
  for (TTankSystemFrame* frame : Frames) frame->Poll(Tick);
  if (Tick >= kTankRecTicks) {
    Tick = 0;
    // One that cannot be written now is tried again 30 ticks later.
    WriteTankRec();
  }
}

void TPlantForm::FormShow() {
  // Restores the one-second period after FormClose has set the slower one.
  Timer->start(kShownInterval);
  SmallSymbols = ReadVarFilBool(kPlantProgram, QStringLiteral("TankSystem"), true);
  SmallSymbolsItem->setChecked(SmallSymbols);
  // Only the large frames take the column count, so its menu item is offered only for them.
  ColumnsItem->setVisible(!SmallSymbols);
  int count = ReadDayTankInt(kPlantProgram, QStringLiteral("NumberOfTanks"), 0);
  if (count > kMaxTankSystems) {
    // The error is logged only while the frame count differs from the limit, so later shows after
    // the first clamped build do not log it again.
    if (static_cast<int>(Frames.size()) != kMaxTankSystems)
      AppendRuntimeErrorLine(QStringLiteral("TPlantForm"),
                             QStringLiteral("[Program] NumberOfTanks=%1: only %2 tank systems are shown")
                                 .arg(count)
                                 .arg(kMaxTankSystems));
    count = kMaxTankSystems;
  }
  // A negative count from the file gives no frames.
  count = std::max(count, 0);
  // With the same count and neither flag set, the existing frames are kept, so showing the window
  // again does not rebuild them. Both flags are cleared afterwards.
  if (count != static_cast<int>(Frames.size()) || TMeterStatus::SettingsSaved || rebuild_) BuildFrames(count);
  TMeterStatus::SettingsSaved = false;
  rebuild_ = false;
  // Restarting at zero puts the next record write 30 ticks after this show.
  Tick = 0;
  ApplyUserRights();
}

void TPlantForm::BuildFrames(int count) {
  for (TTankSystemFrame* frame : Frames) delete frame;
  Frames.clear();
  QWidget* inside = Bakgrunn->widget();
  const bool largeTanks = ReadVarFilBool(kPlantProgram, QStringLiteral("LargeTanks"), false);
  QRect bounds;
  for (int n = 1; n <= count; ++n) {
    // Each system's own section, such as TankSystem3, picks the analog or traffic-light style,
    // analog by default. SmallSymbols picks the large or small variant, and only the large ones
    // take the column count and the large-tank option.
    const bool analog = ReadVarFilBool(QStringLiteral("TankSystem") + QString::number(n), QStringLiteral("Analog"), true);
    TTankSystemFrame* frame = nullptr;
    if (analog && !SmallSymbols) {
      auto* meter = new TMeterFrame(inside, largeTanks);
      meter->Init(n, TankColumns);
      frame = meter;
    } else if (!SmallSymbols) {
      auto* light = new TTrafikkFrame(inside, largeTanks);
      light->Init(n, TankColumns);
      frame = light;
    } else if (analog) {
      auto* meter = new TMeterLitenFrame(inside);
      meter->Init(n);
      frame = meter;
    } else {
      auto* light = new TTrafikkLitenFrame(inside);
      light->Init(n);
      frame = light;
    }
    frame->show();
    bounds = bounds.united(frame->geometry());
    Frames.push_back(frame);
  }
  // The inner widget takes the frames' united bounds plus two pixels. With no frames, the empty
  // rectangle's right and bottom are -1, which gives a 1 by 1 widget.
  inside->resize(std::max(bounds.right() + 2, 1), std::max(bounds.bottom() + 2, 1));
  Bakgrunn->setGeometry(0, 0, width(), height());
}

void TPlantForm::FormClose() {
  // The timer keeps running after close at the slower period, so the frames stay polled and the
  // record keeps being written.
  Timer->setInterval(kClosedInterval);
  // Stored under the same prefixed keys that the constructor reads.
  WriteIniKeys(QLatin1String(kLayoutIniFile), kPlantProgram,
               {{LayoutKey("Height"), QString::number(height())},
                {LayoutKey("Width"), QString::number(width())},
                {LayoutKey("Top"), QString::number(y())},
                {LayoutKey("Left"), QString::number(x())}});
  WriteVarFilKeys(kPlantProgram, {{QStringLiteral("TankBorderStyle"), BoolToText(Hide->isChecked())},
                                  {QStringLiteral("TankHide"), BoolToText(OnlyProducts->isVisible())}});
}

void TPlantForm::PreparePopup() {
  // The three view actions are offered only with large symbols.
  for (QAction* action : {ShowAll, OnlyProducts, Hide}) action->setVisible(!SmallSymbols);
  Hide->setEnabled(!OnlyProducts->isVisible());
  // Only users with admin access may switch the symbol size.
  SmallSymbolsItem->setVisible(AdminAccess.load());
}

void TPlantForm::contextMenuEvent(QContextMenuEvent* event) {
  PreparePopup();
  Popup->popup(event->globalPos());
}

void TPlantForm::OnlyProductsClick() {
  OnlyProducts->setVisible(false);
  ShowAll->setVisible(true);
  resize(width(), 65);
  setWindowFlag(Qt::FramelessWindowHint, false);
}

void TPlantForm::ShowAllClick() {
  OnlyProducts->setVisible(true);
  ShowAll->setVisible(false);
  resize(width(), 320);
  setWindowFlag(Qt::FramelessWindowHint, false);
}

void TPlantForm::HideClick() {
  if (Hide->isChecked()) {
    setWindowFlag(Qt::FramelessWindowHint, true);
    OnlyProducts->setVisible(false);
    ShowAll->setVisible(false);
    resize(width(), 45);
  } else {
    resize(width(), 65);
    setWindowFlag(Qt::FramelessWindowHint, false);
    ShowAll->setVisible(true);
  }
}

void TPlantForm::SmallSymbolsClick() {
  // Written before FormShow because FormShow reads SmallSymbols back from the file.
  WriteVarFil(kPlantProgram, QStringLiteral("TankSystem"), BoolToText(SmallSymbolsItem->isChecked()));
  ForceRebuild();
  FormShow();
}

void TPlantForm::ColumnsClick() {
  if (!AskForm) return;
  QString answer = QString::number(TankColumns);
  bool ok = false;
  AskForm->Ask(QStringLiteral("Columns"), QStringLiteral("Nummber of Columns"), answer, ok, false);
  if (!ok) return;
  int value = TankColumns;
  // Text that is not a whole number keeps the old value, and zero or less becomes one, so "0"
  // gives a single column. The value is then stored and the frames are rebuilt.
  if (!TextToInt(answer.trimmed(), &value)) value = TankColumns;
  if (value <= 0) value = 1;
  TankColumns = value;
  WriteVarFil(kPlantProgram, QStringLiteral("TankCol"), QString::number(value));
  ForceRebuild();
  FormShow();
}
