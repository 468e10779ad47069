/*
 * Builds the display frames of an energy system: tank and pit frames that share a level gauge, a
 * drain-channel frame with pH and temperature labels, and a pressure dial. Each frame is built in
 * its constructor and filled from its system's or channel's VarFil section by Init; after that the
 * owner feeds it values through ShowLevel, SetRotor or ShowState. Mouse presses on the labels
 * arrive through event filters. With admin access they edit captions, colours and volumes and
 * write them back to VarFil. Pictures go through ShowHeaterPicture, which remembers each label's
 * loaded and failed files, so repeated or alternating pictures read no file.
 */
#include "utilities/energy_frames.h"

#include <QColorDialog>
#include <QDate>
#include <QGridLayout>
#include <QHash>
#include <QSet>
#include <QMouseEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <numbers>

#include "core/ask_form.h"
#include "core/colour_settings.h"
#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "platform/clock.h"
#include "supervision/supervision_state.h"
#include "utilities/energy_display_ops.h"
#include "utilities/energy_files.h"
#include "utilities/energy_window_hooks.h"

namespace {

// The object name also serves as the VarFil key of the drain captions.
QLabel* NewLabel(QWidget* parent, const QString& name, const QString& text = QString()) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  return label;
}


// What a picture label of the display has shown: the name now, every picture it has
// loaded and every name it found no picture for. A picture swaps between a few files (the
// rotor every second, the valves and pumps with the plant), so a swap back reads no file,
// and a missing or broken file is looked for, and its read error logged, once.
class HeaterPictureMemory : public QObject {
 public:
  // Parented to the label, so the memory is deleted with it and can be found again as the label's
  // direct child.
  explicit HeaterPictureMemory(QLabel* label) : QObject(label) {}
  QString shown;
  QHash<QString, QPixmap> loaded;
  QSet<QString> failed;
};

// Searches direct children only; the result is null until the label is first given a picture.
HeaterPictureMemory* MemoryOf(const QLabel* label) {
  return label->findChild<HeaterPictureMemory*>(QString(), Qt::FindDirectChildrenOnly);
}

}  // namespace

// The int minimum marks an absent or unreadable value, and only then does the default apply; any
// stored number, 0 included, gives its own colour.
QColor StoredColour(const IniSectionValues& v, const QString& key, const QColor& defaultColour) {
  constexpr int kNoColour = std::numeric_limits<int>::min();
  const int value = ColourValueFromText(v.Text(key, QString()).trimmed(), kNoColour);
  return value == kNoColour ? defaultColour : ColourFromValue(value);
}

// Checks the label's memory in turn: the name shown now or a known failure returns at once, a
// cached picture is set from memory, and any other name is read once through LoadControlBitmap.
void ShowHeaterPicture(QLabel* label, const QString& name) {
  if (!label) return;
  HeaterPictureMemory* memory = MemoryOf(label);
  // The first call for a label creates its memory.
  if (!memory) memory = new HeaterPictureMemory(label);
  // Most passes repeat the pictures already shown.
  if (memory->shown == name || memory->failed.contains(name)) return;
  // A name not in the cache comes back as a null pixmap, which sends it to the file read.
  QPixmap picture = memory->loaded.value(name);
  if (picture.isNull()) {
    // A missing or unreadable file leaves the label, and the name it shows, as they were.
    const qint64 before = label->pixmap().cacheKey();
    LoadControlBitmap(label, name);
    // LoadControlBitmap reports no result, so success is judged by the label's pixmap getting a
    // new cache key.
    if (label->pixmap().cacheKey() == before) {
      memory->failed.insert(name);
      return;
    }
    picture = label->pixmap();
    // Kept for later swaps back, so the rotor's two alternating pictures are each read only once.
    memory->loaded.insert(name, picture);
  } else {
    label->setPixmap(picture);
  }
  memory->shown = name;
  // The label keeps the size of its picture, so a swap between pictures of one size does
  // not lay the window out again.
  if (label->minimumSize() != picture.size() || label->maximumSize() != picture.size())
    label->setFixedSize(picture.size());
}

// Gives an empty name for a null label or for one never given a picture.
QString ShownPicture(const QLabel* label) {
  const HeaterPictureMemory* memory = label ? MemoryOf(label) : nullptr;
  return memory ? memory->shown : QString();
}

// Returns whether the dialog was accepted; without AskForm it returns false without asking.
bool AskTextEdit(QString& text) {
  if (!AskForm) return false;
  bool ok = false;
  AskForm->Ask(TranslateText(QStringLiteral("Text Edit")), TranslateText(QStringLiteral("Insert new, or editer current text:")),
               text, ok, false);
  return ok;
}

// A cancelled dialog gives an invalid colour, which leaves colour unchanged and returns false.
bool ChooseColour(QWidget* parent, QColor& colour) {
  const QColor chosen = QColorDialog::getColor(colour, parent);
  if (!chosen.isValid()) return false;
  colour = chosen;
  return true;
}

// Stores the chosen colour as the number ColourValueOf gives, which StoredColour reads back;
// nothing is written on cancel.
bool ChooseStoredColour(QWidget* parent, const QString& section, const QString& key, QColor& colour) {
  if (!ChooseColour(parent, colour)) return false;
  WriteVarFil(section, key, QString::number(ColourValueOf(colour)));
  return true;
}

// Sets the palette only when the colour differs.
void SetTextColour(QLabel* label, const QColor& colour) {
  if (TextColour(label) == colour) return;
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
}

QColor TextColour(const QLabel* label) { return label->palette().color(QPalette::WindowText); }

// Repaints only when the percent or the colour changed.
void TankFill::SetFill(int percent, const QColor& colour) {
  if (percent == percent_ && colour == colour_) return;
  percent_ = percent;
  colour_ = colour;
  update();
}

void TankFill::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The fill rises from the bottom: at height 80 and 25%, top is round(0.75 × 80) = 60, so rows
  // 60..79 are filled. The percent is clamped, so 150% fills everything and -10% fills nothing.
  const int top = static_cast<int>(std::lround((1.0 - std::clamp(percent_, 0, 100) / 100.0) * height()));
  painter.fillRect(QRect(0, top, width(), height() - top), colour_);
  painter.setPen(Qt::black);
  // Shrunk by one pixel so the right and bottom edges of the border fall inside the widget.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// Must run before a subclass adds widgets, since it creates the layout that layout() later
// returns; the three text labels send their presses to eventFilter.
void TLevelFrame::BuildLevel() {
  auto* layout = new QVBoxLayout(this);
  TankText = NewLabel(this, QStringLiteral("TankText"));
  Pr = NewLabel(this, QStringLiteral("Pr"), QStringLiteral("0%"));
  lr = NewLabel(this, QStringLiteral("lr"), QStringLiteral("0"));
  PaintBox = new TankFill(this);
  PaintBox->setObjectName(QStringLiteral("PaintBox"));
  PaintBox->setMinimumSize(60, 80);
  layout->addWidget(TankText);
  layout->addWidget(PaintBox);
  layout->addWidget(Pr);
  layout->addWidget(lr);
  for (QLabel* text : {TankText, Pr, lr}) text->installEventFilter(this);
}

void TLevelFrame::ShowLevel(int level) {
  level_ = level;
  // Percent of the volume, or 0 for a level or volume at or below 0; 500 of 2000 gives 25%. A
  // level above the volume shows a percent over 100, while the drawing clamps to full.
  const int percent = level > 0 && volume_ > 0 ? static_cast<int>(std::lround(100.0 * level / volume_)) : 0;
  Pr->setText(QString::number(percent) + QLatin1Char('%'));
  lr->setText(QString::number(level));
  PaintBox->SetFill(percent, colour_);
}

QString TLevelFrame::Section() const { return EnergySystemSection(n_); }

// An unparsable volume falls back to the key set's default; the caption and text colour keep the
// label's current ones when their keys are absent.
void TLevelFrame::LoadLevelSettings(const IniSectionValues& v) {
  const LevelKeys keys = Keys();
  int volume = keys.defaultVolume;
  volume_ = TextToInt(v.Text(keys.volume, QString::number(keys.defaultVolume)).trimmed(), &volume) ? volume
                                                                                                    : keys.defaultVolume;
  colour_ = StoredColour(v, keys.colour, QColor(128, 255, 255));
  TankText->setText(v.Text(keys.text, TankText->text()));
  SetTextColour(TankText, StoredColour(v, keys.textColour, TextColour(TankText)));
}

// Admin only. An answer that is not a number stores the default volume; the settings are then read
// back from VarFil and the last level is redrawn against the new volume.
void TLevelFrame::lrClick() {
  if (!AdminAccess || !AskForm) return;
  const LevelKeys keys = Keys();
  QString answer = QString::number(volume_);
  bool ok = false;
  AskForm->Ask(QStringLiteral("Volum Edit"), keys.volumePrompt, answer, ok, false);
  if (!ok) return;
  int volume = 0;
  if (!TextToInt(answer.trimmed(), &volume)) volume = keys.defaultVolume;
  WriteVarFil(Section(), keys.volume, QString::number(volume));
  LoadLevelSettings(IniSectionValues::VarFil(Section()));
  ShowLevel(level_);
}

// The colour is saved under the key set's colour key and the level is redrawn in it; cancel
// changes nothing.
void TLevelFrame::PrClick() {
  if (!AdminAccess) return;
  QColor colour = colour_;
  if (!ChooseStoredColour(this, Section(), Keys().colour, colour)) return;
  colour_ = colour;
  ShowLevel(level_);
}

// Ctrl with any button edits the caption, and a right press without Ctrl picks its colour; a plain
// left press does nothing.
void TLevelFrame::TankTextMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  if (!AdminAccess) return;
  const LevelKeys keys = Keys();
  if (modifiers & Qt::ControlModifier) {
    QString caption = TankText->text();
    if (!AskTextEdit(caption)) return;
    TankText->setText(caption);
    WriteVarFil(Section(), keys.text, caption);
  } else if (button == Qt::RightButton) {
    QColor colour = TextColour(TankText);
    if (ChooseStoredColour(this, Section(), keys.textColour, colour)) SetTextColour(TankText, colour);
  }
}

// Every press on the caption is consumed; on lr and Pr only left presses are taken, and other
// presses and all non-press events go on to QFrame.
bool TLevelFrame::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseButtonPress) return QFrame::eventFilter(watched, event);
  const auto* mouse = static_cast<QMouseEvent*>(event);
  if (watched == TankText) {
    TankTextMouseDown(mouse->button(), mouse->modifiers());
    return true;
  }
  if (mouse->button() != Qt::LeftButton) return QFrame::eventFilter(watched, event);
  if (watched == lr) {
    lrClick();
    return true;
  }
  if (watched == Pr) {
    PrClick();
    return true;
  }
  return QFrame::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------- tanks

TTankFrame::TTankFrame(QWidget* parent, const QString& name) : TLevelFrame(parent) {
  // BuildLevel must come first, because the widgets below are added to the layout it creates.
  setObjectName(name);
  BuildLevel();
  Vaskesymbol = NewLabel(this, QStringLiteral("Vaskesymbol"));
  TankCleaning = NewLabel(this, QStringLiteral("TankCleaning"));
  waterfilling = NewLabel(this, QStringLiteral("waterfilling"));
  TankTopFilling = NewLabel(this, QStringLiteral("TankTopFilling"));
  WashTime = NewLabel(this, QStringLiteral("WashTime"));
  Panel2 = NewLabel(this, QStringLiteral("Panel2"), TranslateText(QStringLiteral("Washing")));
  TankCleaning->setProperty("keyword", QStringLiteral("TankCleaning"));
  waterfilling->setProperty("keyword", QStringLiteral("waterfilling"));
  WashTime->hide();
  WashTime->installEventFilter(this);
  for (QWidget* w : {static_cast<QWidget*>(Vaskesymbol), static_cast<QWidget*>(TankCleaning),
                     static_cast<QWidget*>(waterfilling), static_cast<QWidget*>(TankTopFilling),
                     static_cast<QWidget*>(WashTime), static_cast<QWidget*>(Panel2)})
    layout()->addWidget(w);
}

// Every key ends in the tank type: type 2 reads Volume2, Color2, TankText2 and TextColor2, with
// 2000 as the default volume and the current caption in the prompt.
TLevelFrame::LevelKeys TTankFrame::Keys() const {
  const QString t = QString::number(type_);
  return {QStringLiteral("Volume") + t, QStringLiteral("Color") + t, QStringLiteral("TankText") + t,
          QStringLiteral("TextColor") + t, QStringLiteral("Tank volume of the : ") + TankText->text(), 2000};
}

// The caption's tooltip shows the loaded volume, e.g. "2000 liter".
void TTankFrame::LoadLevelSettings(const IniSectionValues& v) {
  TLevelFrame::LoadLevelSettings(v);
  TankText->setToolTip(QString::number(volume_) + QStringLiteral(" liter"));
}

void TTankFrame::Init(int type, int n) {
  type_ = type;
  n_ = n;
  const IniSectionValues v = IniSectionValues::VarFil(EnergySystemSection(n));
  const QString t = QString::number(type);
  // The type number serves as the caption until a TankText<type> key replaces it in
  // LoadLevelSettings.
  TankText->setText(t);
  LoadLevelSettings(v);
  ShowHeaterPicture(TankCleaning, QStringLiteral("heater\\TankCleaning0"));
  ShowHeaterPicture(Vaskesymbol, QStringLiteral("heater\\cleaning"));
  ShowHeaterPicture(waterfilling, QStringLiteral("heater\\waterfilling0"));
  ShowHeaterPicture(TankTopFilling, QStringLiteral("heater\\TankTopFilling0"));
  // Each symbol shows only when its VarFil flag or output is set; a missing
  // TankCleaning<type>OutPut counts as 5, so cleaning shows by default.
  TankTopFilling->setVisible(v.Bool(QStringLiteral("PitToppFilling") + t, false));
  const bool cleaning = v.Int(QStringLiteral("TankCleaning%1OutPut").arg(type), 5) > 0;
  TankCleaning->setVisible(cleaning);
  Vaskesymbol->setVisible(cleaning);
  // The default filling-valve output is 0 for type 1, so that symbol stays hidden unless set; it
  // is 4 for type 2 and 3 for any other type.
  const int fillingDefault = type == 1 ? 0 : (type == 2 ? 4 : 3);
  waterfilling->setVisible(v.Int(QStringLiteral("tankfillingvalve%1OutPut").arg(type), fillingDefault) > 0);
  // The tank starts empty until the first level arrives.
  ShowLevel(0);
}

// ---------------------------------------------------------------------------- pit

TPitFrame::TPitFrame(QWidget* parent, const QString& name) : TLevelFrame(parent) {
  setObjectName(name);
  BuildLevel();
  filterUnit = NewLabel(this, QStringLiteral("filterUnit"));
  FilterMotor = NewLabel(this, QStringLiteral("FilterMotor"));
  filter = NewLabel(this, QStringLiteral("filter"));
  FilterPipe = NewLabel(this, QStringLiteral("FilterPipe"));
  PitPump = NewLabel(this, QStringLiteral("PitPump"));
  PitGauge = new QProgressBar(this);
  PitGauge->setObjectName(QStringLiteral("PitGauge"));
  PitGauge->setRange(0, 100);
  PitGauge->setValue(0);
  filterservice = NewLabel(this, QStringLiteral("filterservice"));
  filterservice->hide();
  FilterMotor->setProperty("keyword", QStringLiteral("FilterMotor"));
  for (QWidget* w : {static_cast<QWidget*>(filterUnit), static_cast<QWidget*>(FilterMotor), static_cast<QWidget*>(filter),
                     static_cast<QWidget*>(FilterPipe), static_cast<QWidget*>(PitPump), static_cast<QWidget*>(PitGauge),
                     static_cast<QWidget*>(filterservice)})
    layout()->addWidget(w);
  // Each second the rotor flips between filter1 and filter2; once both are cached, a swap reads no
  // file.
  Timer1.setInterval(1000);
  QObject::connect(&Timer1, &QTimer::timeout, this, [this] {
    rotorPhase_ = !rotorPhase_;
    ShowHeaterPicture(filter, rotorPhase_ ? QStringLiteral("heater\\filter2") : QStringLiteral("heater\\filter1"));
  });
}

// Fixed keys with no type suffix; the default volume is 100.
TLevelFrame::LevelKeys TPitFrame::Keys() const {
  return {QStringLiteral("PitTankVolume"), QStringLiteral("PitTankColor"), QStringLiteral("PitTankText"),
          QStringLiteral("PitTextColor"), QStringLiteral("Pit-Tank volume"), 100};
}

void TPitFrame::Init(int n) {
  n_ = n;
  const IniSectionValues v = IniSectionValues::VarFil(EnergySystemSection(n));
  LoadLevelSettings(v);
  filterType_ = v.Int(QStringLiteral("FilterType"), 0);
  PitPump->setVisible(!v.Bool(QStringLiteral("RemovePitPump"), false));
  // isVisibleTo follows the pump's own setting even while the frame is not yet shown, where
  // isVisible would return false.
  PitGauge->setVisible(PitPump->isVisibleTo(this));
  // Removing the pit tank hides the fill and both numbers but keeps the caption, which has its own
  // flag.
  const bool tank = !v.Bool(QStringLiteral("RemovePitTank"), false);
  PaintBox->setVisible(tank);
  Pr->setVisible(tank);
  lr->setVisible(tank);
  TankText->setVisible(!v.Bool(QStringLiteral("RemovePitText"), false));
  // Type 0 shows unit, motor, rotor and pump pictures, and any other type only the pipe; the pump
  // picture is loaded only for type 0.
  if (filterType_ == 0) {
    ShowHeaterPicture(filterUnit, QStringLiteral("heater\\filterUnit0"));
    ShowHeaterPicture(FilterMotor, QStringLiteral("heater\\filtermotor0"));
    ShowHeaterPicture(filter, QStringLiteral("heater\\filter1"));
    ShowHeaterPicture(PitPump, QStringLiteral("heater\\pit-pump0"));
  } else {
    ShowHeaterPicture(FilterPipe, QStringLiteral("heater\\FilterPipe0"));
  }
  filterUnit->setVisible(filterType_ == 0);
  FilterMotor->setVisible(filterType_ == 0);
  filter->setVisible(filterType_ == 0);
  FilterPipe->setVisible(filterType_ != 0);
  ShowLevel(0);
}

void TPitFrame::SetRotor(bool on) {
  // Every pass repeats the rotor's state; a running rotor keeps its beat.
  if (on && !Timer1.isActive()) Timer1.start();
  else if (!on) Timer1.stop();
}

// Needs the right to activate outputs. Logs the service with the next due date (today plus
// FilterServiceIntervall days, 30 when unset), clears FilterMessage and flags the system so its
// thread takes the new settings over.
void TPitFrame::filterserviceClick() {
  if (!RightActivateOutputs) return;
  filterservice->hide();
  filterservice->setToolTip(TranslateText(QStringLiteral("The Zurazodizizu need service")));
  const QString section = EnergySystemSection(n_);
  const int interval = ReadVarFilInt(section, QStringLiteral("FilterServiceIntervall"), 30);
  const QDateTime now = zov::Now();
  const QString next = DateText(now.date().addDays(interval));
  AppendLogLine(FilterServiceFile(n_), kFilterServiceHeader,
                DateTimeText(now) + QLatin1Char(';') + next + QLatin1Char(';') + ReadActiveUser());
  WriteVarFilKeys(section, {{QStringLiteral("NextFilterService"), next},
                            {QStringLiteral("FilterMessage"), BoolToText(false)}});
  // Numbers outside 1..kMaxEnergyPlants have no flag and are skipped.
  if (n_ >= 1 && n_ <= kMaxEnergyPlants) EnergySettingsChanged[n_] = true;
}

// ---------------------------------------------------------------------------- drain channel

TpHSystem::TpHSystem(QWidget* parent, const QString& name) : QFrame(parent) {
  // Rows from top to bottom: first caption, first pH and temperature, second caption, the second
  // pair inside Panel2, and the Info1 line.
  setObjectName(name);
  setFrameShape(QFrame::Box);
  auto* grid = new QGridLayout(this);
  Info1 = NewLabel(this, QStringLiteral("Info1"));
  Info2 = NewLabel(this, QStringLiteral("Info2"), QStringLiteral("pH/Temp wastewater tank"));
  Info3 = NewLabel(this, QStringLiteral("Info3"), QStringLiteral("pH/Temp wastewater tank"));
  pH1 = NewLabel(this, QStringLiteral("pH1"));
  Temp1 = NewLabel(this, QStringLiteral("Temp1"));
  Panel2 = new QFrame(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  auto* second = new QHBoxLayout(Panel2);
  pH2 = NewLabel(Panel2, QStringLiteral("pH2"));
  Temp2 = NewLabel(Panel2, QStringLiteral("Temp2"));
  second->addWidget(pH2);
  second->addWidget(Temp2);
  grid->addWidget(Info2, 0, 0, 1, 2);
  grid->addWidget(pH1, 1, 0);
  grid->addWidget(Temp1, 1, 1);
  grid->addWidget(Info3, 2, 0, 1, 2);
  grid->addWidget(Panel2, 3, 0, 1, 2);
  grid->addWidget(Info1, 4, 0, 1, 2);
  setFixedHeight(120);
  for (QWidget* w : {static_cast<QWidget*>(Info1), static_cast<QWidget*>(Info2), static_cast<QWidget*>(Info3),
                     static_cast<QWidget*>(pH1), static_cast<QWidget*>(Temp1), static_cast<QWidget*>(Panel2)})
    w->installEventFilter(this);
}

// Caption presses are all consumed. Without admin access nothing happens. Ctrl edits Info2 or
// Info3 and saves the text under the label's object name, a right press picks a colour that is not
// saved, and any other press opens the drain set-up. Presses on the other labels are consumed too,
// and only a plain left press opens the channel's chart.
bool TpHSystem::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseButtonPress) return QFrame::eventFilter(watched, event);
  const auto* mouse = static_cast<QMouseEvent*>(event);
  const bool ctrl = mouse->modifiers() & Qt::ControlModifier;
  const bool plain = mouse->button() == Qt::LeftButton && !ctrl;
  if (watched == Info1 || watched == Info2 || watched == Info3) {
    if (!AdminAccess) return true;
    auto* info = static_cast<QLabel*>(watched);
    if (ctrl) {
      // Info1 tells the time of the last values; only the two captions are kept.
      QString caption = info->text();
      if (info != Info1 && AskTextEdit(caption)) {
        info->setText(caption);
        WriteVarFil(DrainChannelSection(n_, m_), info->objectName(), caption);
      }
    } else if (mouse->button() == Qt::RightButton) {
      QColor colour = TextColour(info);
      if (ChooseColour(this, colour)) SetTextColour(info, colour);
    } else if (const auto& open = EnergyWindows().openDrainSetup) {
      open(n_, m_);
    }
    return true;
  }
  if (plain)
    if (const auto& open = EnergyWindows().openPhTempChart) open(n_, m_);
  return true;
}

// Each value label shows only when its Active key is set, and all are off by default; the captions
// keep their current text when their keys are absent.
void TpHSystem::Init(int n, int m) {
  n_ = n;
  m_ = m;
  const IniSectionValues v = IniSectionValues::VarFil(DrainChannelSection(n, m));
  pH1->setVisible(v.Bool(QStringLiteral("pH1Active"), false));
  Temp1->setVisible(v.Bool(QStringLiteral("Temp1Active"), false));
  pH2->setVisible(v.Bool(QStringLiteral("pH2Active"), false));
  Temp2->setVisible(v.Bool(QStringLiteral("Temp2Active"), false));
  Info2->setText(v.Text(QStringLiteral("Info2"), Info2->text()));
  Info3->setText(v.Text(QStringLiteral("Info3"), Info3->text()));
  // isVisibleTo reads the settings just applied even while the frame itself is hidden, so the
  // second caption and Panel2 appear only with a second pH or temperature.
  const bool second = pH2->isVisibleTo(this) || Temp2->isVisibleTo(this);
  Panel2->setVisible(second);
  Info3->setVisible(second);
}

// ---------------------------------------------------------------------------- pressure

namespace {

class NeedleBox : public QWidget {
 public:
  NeedleBox(QWidget* parent, const TTrykkFrame& frame) : QWidget(parent), frame_(frame) {}

 protected:
  // Reads the frame's value at each paint, so ShowState only has to request an update.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto points = TTrykkFrame::Needle(frame_.Value(), width(), height());
    painter.setPen(Qt::black);
    painter.setBrush(Qt::yellow);
    painter.drawPolygon(points.data(), 3);
  }

 private:
  const TTrykkFrame& frame_;
};

}  // namespace

TTrykkFrame::TTrykkFrame(QWidget* parent) : TProsessFrame(parent) {
  setObjectName(QStringLiteral("TrykkFrame1"));
  // The layout goes on FramePanel, inherited from TProsessFrame, rather than on the frame itself.
  auto* layout = new QVBoxLayout(FramePanel);
  Lerret = new NeedleBox(FramePanel, *this);
  Lerret->setObjectName(QStringLiteral("Lerret"));
  Lerret->setMinimumSize(80, 50);
  SignalNavn = new QLabel(FramePanel);
  SignalNavn->setObjectName(QStringLiteral("SignalNavn"));
  layout->addWidget(Lerret);
  layout->addWidget(SignalNavn);
}

void TTrykkFrame::ShowState(double value) {
  value_ = value;
  // Schedules a repaint of the needle; the label shows the value rounded, e.g. 42.6 as 43.
  Lerret->update();
  SignalNavn->setText(QString::number(std::lround(value)));
}

// The needle turns 1.2° per unit, from 150° at value 0 to 0° (pointing right) at 125, and starts
// at the bottom centre with a length of 0.75 of the height. At width 80, height 50 and value 0 the
// tip lies at (40 − 32.5, 50 − 18.75) = (7.5, 31.25).
std::array<QPointF, 3> TTrykkFrame::Needle(double value, double width, double height) {
  const double a = (150.0 - 1.2 * value) * std::numbers::pi / 180.0;
  const double r = height * 0.75;
  const QPointF base(width / 2, height);
  // Screen y grows downwards, so the sine is subtracted to point the needle up.
  const QPointF tip(base.x() + std::cos(a) * r, height - std::sin(a) * r);
  // Across the needle: perpendicular to its direction.
  const QPointF across(std::sin(a) * 6, std::cos(a) * 6);
  // The triangle is 12 px wide at its base, 6 px to each side of the base point.
  return {tip, base + across, base - across};
}
