/*
 * Builds the four tank frames on one shared base. TankSettings are read from [TankSystem<n>], and
 * each frame places itself by its tank-system number. On every tenth tick of the view's timer, a
 * frame reads its card and passes the reading to ShowMeterLevel or ShowTrafficCode, which colour
 * the label, update TankState and TankLevel, set or clear the tank message, raise the warning or
 * alarm and store the web string. Each Init must set the tank system before LoadSettings, and each
 * derived LoadSettings runs the base one first so S is filled before geometry and drawing use it.
 */
#include "utilities/tank_frames.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "core/ask_form.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "mcu/analog_channels.h"
#include "mcu/input_cache.h"
#include "mcu/mcu_exchange.h"
#include "utilities/meter_status.h"
#include "utilities/tank_state.h"

namespace {

const QColor kTankRedColour(0xFF, 0, 0);
const QColor kTankYellowColour(0xFF, 0xFF, 0);
const QColor kTankLimeColour(0, 0xFF, 0);

QString TankSystemSection(int n) { return QStringLiteral("TankSystem") + QString::number(n); }

// Reads the key as text, with the default spelled out, and keeps what CutAtColon leaves, trimmed;
// text that TextToInt rejects also falls back to the default.
int TankInt(const IniSectionValues& v, const char* key, int defaultValue) {
  int value = 0;
  const QString text = CutAtColon(v.Text(QString::fromLatin1(key), QString::number(defaultValue))).trimmed();
  return TextToInt(text, &value) ? value : defaultValue;
}

// std::lround rounds halves away from zero: 12.5 gives 13, -12.5 gives -13.
int RoundedLevel(double x) { return static_cast<int>(std::lround(x)); }

// Large frames side by side, TankCol to a row.
QRect LargePlace(int n, int columns, bool largeTanks) {
  const int w = largeTanks ? 84 : 54;
  const int h = largeTanks ? 215 : 135;
  // A zero or negative column count would make the modulo and division below divide by zero, so it
  // counts as one.
  columns = std::max(columns, 1);
  // Tank systems count from 1: with 5 columns and large tanks, tank 7 sits in row 1, column 1, at
  // (85, 218), 84 by 215.
  return QRect(((n - 1) % columns) * w + 1, ((n - 1) / columns) * h + 3, w, h);
}

// Small frames stack in one column 32 pixels apart: tank 1 at y 8, tank 2 at y 40, each 30 high.
QRect SmallPlace(int n) { return QRect(8, n * 32 - 24, 146, 30); }

// The scale drawn beside the large meter's pointer.
class MeterScale : public QWidget {
 public:
  // Settings and LevelToY are read at each paint, so an update after a reload redraws the scale to
  // the new settings.
  MeterScale(QWidget* parent, TMeterFrame& frame) : QWidget(parent), frame_(frame) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(QPen(Qt::black, 1));
    const TankSettings& s = frame_.S;
    const int w = frame_.LargeTanks ? 18 : 10;
    const int half = w / 2;
    const int yYellow = frame_.LevelToY(s.yellowLevel);
    const int yRed = frame_.LevelToY(s.redLevel);
    const int yBottom = frame_.LevelToY(s.startPoint);
    // Bands run down from y 4: green to the yellow level, yellow to the red level, red to the
    // start point; a higher level has a smaller y.
    p.fillRect(QRect(QPoint(3, 4), QPoint(3 + half, yYellow)), QColor(0, 0x80, 0));
    p.fillRect(QRect(QPoint(3, yYellow), QPoint(3 + half, yRed)), kTankYellowColour);
    p.fillRect(QRect(QPoint(3, yRed), QPoint(3 + half, yBottom)), kTankRedColour);
    p.drawLine(3, 4, 3, yBottom);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(std::max(s.levelFontSize, 1));
    p.setFont(font);
    const int bars = std::max(s.bars, 1);
    // The bars + 1 ticks share the range evenly, each value rounded: start 0, top 100 and bars 3
    // give 0, 33, 67 and 100; the start tick gets no number.
    for (int i = 0; i <= bars; ++i) {
      const int v = RoundedLevel(static_cast<double>(s.topPoint - s.startPoint) / bars * i + s.startPoint);
      const int y = frame_.LevelToY(v);
      p.drawLine(3, y, 3 + w, y);
      // Offsetting the baseline by the ascent puts the text's top 5 pixels above the tick, just
      // right of its end.
      if (i > 0) p.drawText(3 + w - 2, y - 5 + p.fontMetrics().ascent(), QString::number(v));
    }
  }

 private:
  TMeterFrame& frame_;
};

}  // namespace

TankSettings ReadTankSettings(int n, int labelFontDefault) {
  const IniSectionValues v = IniSectionValues::VarFil(TankSystemSection(n));
  TankSettings s;
  s.analog = v.Bool(QStringLiteral("Analog"), true);
  s.mcu = TankInt(v, "MCU", 1);
  s.analogCh = TankInt(v, "AnalogCh", 1);
  s.yellowInput = TankInt(v, "YellowInput", 1);
  // With no key, the red input is the one after the yellow input.
  s.redInput = TankInt(v, "RedInput", s.yellowInput + 1);
  s.invertSignals = v.Bool(QStringLiteral("InvertSignals"), false);
  s.startPoint = TankInt(v, "StartPoint", 0);
  s.topPoint = TankInt(v, "TopPoint", 100);
  // Fewer than one division would divide by zero when the scale is drawn.
  s.bars = std::max(TankInt(v, "Bars", 10), 1);
  s.redLevel = TankInt(v, "RedLevel", 10);
  s.yellowLevel = TankInt(v, "YellowLevel", 20);
  s.levelFontSize = TankInt(v, "LevelFontSize", 6);
  s.label1FontSize = TankInt(v, "Label1FontSize", labelFontDefault);
  s.firstLabel = v.Text(QStringLiteral("FirstLabel"), QString());
  s.secondLabel = v.Text(QStringLiteral("SecondLabel"), QString());
  return s;
}

// ---------------------------------------------------------------------------------------

TTankSystemFrame::TTankSystemFrame(QWidget* parent, bool large) : TProsessFrame(parent), Large(large) {
  TopLabel = new QLabel(FramePanel);
  TopLabel->setObjectName(QStringLiteral("TopLabel"));
  // The filled background comes from the palette's Window colour, which is how SetLabelColour
  // shows a tank's colour and LabelColour reads it back.
  TopLabel->setAutoFillBackground(true);
  TopLabel->setAlignment(Qt::AlignCenter);
  // Clicks on the label reach eventFilter, for the rename on large frames and for setup on small
  // ones.
  TopLabel->installEventFilter(this);
}

void TTankSystemFrame::LoadSettings() {
  TProsessFrame::LoadSettings();
  // Large frames default to a 5-point label, small ones to 12.
  S = ReadTankSettings(TankSystem, Large ? 5 : 12);
  TopLabel->setText(S.firstLabel);
  QFont font = TopLabel->font();
  // QFont takes only positive point sizes, so a zero or negative setting becomes 1.
  font.setPointSize(std::max(S.label1FontSize, 1));
  TopLabel->setFont(font);
}

// The label's colour doubles as state: the large traffic light's green branch and the small
// meter's blinking both test it.
QColor TTankSystemFrame::LabelColour() const { return TopLabel->palette().color(QPalette::Window); }

void TTankSystemFrame::SetLabelColour(const QColor& colour) {
  QPalette palette = TopLabel->palette();
  palette.setColor(QPalette::Window, colour);
  TopLabel->setPalette(palette);
}

int TTankSystemFrame::TrafficCode(std::uint32_t inputs, int yellowInput, int redInput, bool invert) {
  const auto bit = [inputs](int k) { return ((inputs >> ((k - 1) & 31)) & 1u) != 0; };
  // Example: inputs 0b10, yellow input 1, red input 2: the red bit is set and the yellow clear, so
  // the code is 2; with inversion it is 1.
  return 2 * ((bit(redInput) != invert) ? 1 : 0) + ((bit(yellowInput) != invert) ? 1 : 0);
}

void TTankSystemFrame::ClearMessageLatches() {
  const QString section = TankSystemSection(TankSystem);
  // Written only when set: the file is not rewritten on every green reading.
  if (ReadVarFilBool(section, QStringLiteral("MailYellow"), false) ||
      ReadVarFilBool(section, QStringLiteral("MailRed"), false))
    WriteVarFilKeys(section, {{QStringLiteral("MailYellow"), QStringLiteral("False")},
                              {QStringLiteral("MailRed"), QStringLiteral("False")}});
}

void TTankSystemFrame::StoreWebString(const QString& picture, const QString& level) {
  // Fields: tank label, second label, picture name, level (empty for a traffic light).
  const QString text = TopLabel->text() + QLatin1Char(';') + S.secondLabel + QLatin1Char(';') + picture +
                       QLatin1Char(';') + level;
  // The file is read only until the frame knows what it holds: the string is the same
  // reading after reading, and the view must not parse the settings file every tick.
  if (text == webString_) return;
  // webString_ starts empty while the text always holds three semicolons, so the first reading
  // always reaches the file; a file already holding the string is not rewritten.
  const QString section = TankSystemSection(TankSystem);
  if (ReadVarFil(section, QStringLiteral("JSonString"), QString()) != text)
    WriteVarFil(section, QStringLiteral("JSonString"), text);
  webString_ = text;
}

void TTankSystemFrame::ShowMeterLevel(double x) {
  // The state is taken before this reading changes it, so the green branch can tell a return from
  // yellow or red.
  const int previous = TankState[static_cast<size_t>(TankSystem)];
  const QString level = QString::number(RoundedLevel(x));
  // The level is recorded whatever the colour turns out to be.
  TankLevel[static_cast<size_t>(TankSystem)] = RoundedLevel(x);
  // With red 10 and yellow 20: 9.6 and 10 are red, 10.4 is yellow though stored as 10, 20 is
  // yellow and 20.1 green.
  if (x <= S.redLevel) {
    QString message = TranslateText(QStringLiteral("Product Empty")) + QLatin1Char(' ') + TopLabel->text();
    if (Large) message += QLatin1Char(' ') + TopLabel->toolTip();
    // A red tank keeps its message until a yellow or green reading clears it below.
    SetTankMessage(TankSystem, message);
    SetLabelColour(kTankRedColour);
    if (Large) TopLabel->setToolTip(TranslateText(QStringLiteral("Product Empty")));
    TankState[static_cast<size_t>(TankSystem)] = kTankRed;
    RedAlarm(x);
    StoreWebString(QStringLiteral("red.png"), level);
    // Returning here leaves TankRedAlarmCount alone; only a green reading resets it.
    return;
  }
  SetTankMessage(TankSystem, QString());
  if (x <= S.yellowLevel) {
    SetLabelColour(kTankYellowColour);
    if (Large) TopLabel->setToolTip(TranslateText(QStringLiteral("Order level")));
    TankState[static_cast<size_t>(TankSystem)] = kTankYellow;
    YellowWarning(x);
    StoreWebString(QStringLiteral("yellow.png"), level);
    return;
  }
  SetLabelColour(kTankLimeColour);
  TankRedAlarmCount(TankSystem) = 0;
  if (Large) TopLabel->setToolTip(S.secondLabel);
  if (previous == kTankYellow || previous == kTankRed) ClearMessageLatches();
  TankState[static_cast<size_t>(TankSystem)] = kTankGreen;
  StoreWebString(QStringLiteral("green.png"), level);
}

void TTankSystemFrame::ShowTrafficCode(int code) {
  const int previous = TankState[static_cast<size_t>(TankSystem)];
  const QColor buttonFace = palette().color(QPalette::Button);
  // Codes 2 and 3 both carry the red bit; 1 is yellow and every other code, 0 included, falls to
  // green, as ShowLight also shows them.
  if (code == 2 || code == 3) {
    QString message = TranslateText(QStringLiteral("Product Empty")) + QLatin1Char(' ') + TopLabel->text();
    if (Large) message += QStringLiteral("  ") + TopLabel->toolTip();
    SetTankMessage(TankSystem, message);
    SetLabelColour(kTankRedColour);
    if (Large) TopLabel->setToolTip(TranslateText(QStringLiteral("Product Empty")));
    TankState[static_cast<size_t>(TankSystem)] = kTankRed;
    RedAlarm(code);
    StoreWebString(QStringLiteral("red.png"), QString());
    return;
  }
  SetTankMessage(TankSystem, QString());
  if (code == 1) {
    if (Large) {
      SetLabelColour(kTankYellowColour);
      TopLabel->setToolTip(TranslateText(QStringLiteral("Order level")));
    } else {
      // A small light's label keeps the button colour; its coloured square shows yellow or green
      // instead.
      SetLabelColour(buttonFace);
    }
    TankState[static_cast<size_t>(TankSystem)] = kTankYellow;
    YellowWarning(code);
    StoreWebString(QStringLiteral("yellow.png"), QString());
    return;
  }
  TankRedAlarmCount(TankSystem) = 0;
  if (Large) {
    // The large frame tests the label's colour, not the previous state: a label not already lime
    // clears the latches.
    if (LabelColour() != kTankLimeColour) ClearMessageLatches();
    SetLabelColour(kTankLimeColour);
    TopLabel->setToolTip(S.secondLabel);
  } else {
    if (previous == kTankYellow || previous == kTankRed) ClearMessageLatches();
    SetLabelColour(buttonFace);
  }
  TankState[static_cast<size_t>(TankSystem)] = kTankGreen;
  StoreWebString(QStringLiteral("green.png"), QString());
}

bool TTankSystemFrame::ReadLevel(bool askContact, double& value) {
  const QString tag = QStringLiteral("Meter");
  // When Kontakt fails, no reading is made and the frame keeps its last state, since Poll then
  // skips ShowState.
  if (askContact && !Kontakt(tag, McuComPort.load(), S.mcu)) return false;
  bool ok = false;
  // value is only meaningful when ok is true; callers ignore it otherwise.
  ReadAnalogSmoothed(tag, S.mcu, S.analogCh, value, ok);
  return ok;
}

bool TTankSystemFrame::ReadCode(bool askContact, int& code) {
  const QString tag = QStringLiteral("Trafikk");
  if (askContact && !Kontakt(tag, McuComPort.load(), S.mcu)) return false;
  std::uint32_t inputs = 0;
  bool ok = false;
  LesInnganger(tag, McuComPort.load(), S.mcu, 0, inputs, ok);
  // On a failed read, code is left untouched.
  if (ok) code = TrafficCode(inputs, S.yellowInput, S.redInput, S.invertSignals);
  return ok;
}

void TTankSystemFrame::OpenSetupOnClick(std::initializer_list<QWidget*> widgets) {
  for (QWidget* widget : widgets) {
    setupClicks_.append(widget);
    widget->installEventFilter(this);
  }
}

void TTankSystemFrame::OpenSetup() {
  // MeterStatus may be null; the settings are reread once ShowTank returns, so the frame shows the
  // settings file as it then stands.
  if (MeterStatus) MeterStatus->ShowTank(TankSystem, Large);
  LoadSettings();
}

bool TTankSystemFrame::eventFilter(QObject* watched, QEvent* event) {
  const bool click =
      event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
  // Renaming is checked first and only for large frames, so a click on a small frame's label falls
  // through to the setup check, for which both small frames register their label.
  if (click && watched == TopLabel && Large) {
    EditLabel();
    return true;
  }
  // qobject_cast gives null for a non-widget, which never matches a registered widget.
  if (click && setupClicks_.contains(qobject_cast<QWidget*>(watched))) {
    OpenSetup();
    return true;
  }
  return TProsessFrame::eventFilter(watched, event);
}

void TTankSystemFrame::EditLabel() {
  // Without administrator access or an AskForm, the click is still consumed but changes nothing.
  if (!AdminAccess.load() || !AskForm) return;
  QString text = TopLabel->text();
  bool ok = false;
  AskForm->Ask(TranslateText(QStringLiteral("Text Edit")), TranslateText(QStringLiteral("Insert new, or editer current text:")),
               text, ok, false);
  if (!ok) return;
  // The name is written to the settings file, so the next LoadSettings keeps it; the next web
  // string carries it too, since its text now differs.
  WriteVarFil(TankSystemSection(TankSystem), QStringLiteral("FirstLabel"), text);
  TopLabel->setText(text);
}

// ---------------------------------------------------------------------------------------

TMeterFrame::TMeterFrame(QWidget* parent, bool largeTanks) : TTankSystemFrame(parent, true), LargeTanks(largeTanks) {
  // LoadSettings later replaces this with LargePlace's rectangle of the same size; to the base
  // both sizes are large frames.
  resize(largeTanks ? 84 : 54, largeTanks ? 215 : 135);
  BarPanel = new QWidget(FramePanel);
  BarPanel->setObjectName(QStringLiteral("BarPanel"));
  PaintBox = new MeterScale(BarPanel, *this);
  PaintBox->setObjectName(QStringLiteral("PaintBox"));
  Position = new QLabel(BarPanel);
  Position->setObjectName(QStringLiteral("Position"));
  LoadControlBitmap(Position, QStringLiteral("position"));
  Position->resize(12, 10);
  Position->setScaledContents(true);
  OpenSetupOnClick({FramePanel, PaintBox});
}

void TMeterFrame::Init(int tankSystem, int columns) {
  // InitTankSystem must come first, because LoadSettings reads settings and places the frame by
  // TankSystem, and LargePlace also needs Columns.
  InitTankSystem(tankSystem);
  Columns = columns;
  LoadSettings();
}

void TMeterFrame::LoadSettings() {
  TTankSystemFrame::LoadSettings();
  setGeometry(LargePlace(TankSystem, Columns, LargeTanks));
  setObjectName(QStringLiteral("Meter") + QString::number(TankSystem));
  FramePanel->setGeometry(0, 0, width(), height());
  TopLabel->setGeometry(2, 2, width() - 4, 16);
  TopLabel->setWhatsThis(S.secondLabel);
  // A large 84×215 frame gives a 68×180 bar panel and a 56×180 scale, beside the 12-wide pointer.
  BarPanel->setGeometry(8, 22, width() - 16, height() - 35);
  PaintBox->setGeometry(0, 0, BarPanel->width() - Position->width(), BarPanel->height());
  // Out of sight below the scale until the first reading.
  Position->move(PaintBox->width(), BarPanel->height());
  PaintBox->update();
}

int TMeterFrame::LevelToY(double level) const {
  const int h = BarPanel->height() - 10;
  // A scale without height puts every level at the top.
  if (S.topPoint == S.startPoint) return 4;
  // Large frame: h is 170, so start 0, top 100 and level 25 give 127.5, rounded to 128, plus 4 =
  // 132; the top maps to 4, the start to 174.
  return RoundedLevel((S.topPoint - level) / (S.topPoint - S.startPoint) * h) + 4;
}

void TMeterFrame::ShowState(double value) {
  // The pointer's middle sits on the level; readings below 1 park it at the top edge instead.
  if (value >= 1)
    Position->move(PaintBox->width(), LevelToY(value) - Position->height() / 2);
  else
    Position->move(PaintBox->width(), 0);
  PaintBox->setToolTip(QString::number(RoundedLevel(value)));
  ShowMeterLevel(value);
}

void TMeterFrame::Poll(int tick) {
  // Only ticks 1, 11, 21 and so on read the card: one read in ten ticks.
  if (tick % 10 != 1) return;
  double value = 0;
  if (ReadLevel(true, value)) ShowState(value);
}

// ---------------------------------------------------------------------------------------

namespace {

QLabel* LightPicture(QWidget* parent, const char* name) {
  auto* picture = new QLabel(parent);
  picture->setObjectName(QString::fromLatin1(name));
  picture->setScaledContents(true);
  // The filled background lets a small frame's picture show a plain palette colour without a
  // bitmap.
  picture->setAutoFillBackground(true);
  // Hidden until the first ShowLight picks one.
  picture->hide();
  return picture;
}

void ShowLight(QLabel* red, QLabel* yellow, QLabel* green, int code) {
  red->setVisible(code == 2 || code == 3);
  yellow->setVisible(code == 1);
  // Exactly one picture is visible for any code, and codes other than 1, 2 and 3 show green.
  green->setVisible(code != 1 && code != 2 && code != 3);
}

}  // namespace

TTrafikkFrame::TTrafikkFrame(QWidget* parent, bool largeTanks) : TTankSystemFrame(parent, true), LargeTanks(largeTanks) {
  resize(largeTanks ? 84 : 54, largeTanks ? 215 : 135);
  RedImage = LightPicture(FramePanel, "RedImage");
  YellowImage = LightPicture(FramePanel, "YellowImage");
  GreenImage = LightPicture(FramePanel, "GreenImage");
  const QString size = largeTanks ? QStringLiteral("1") : QStringLiteral("0");
  LoadControlBitmap(YellowImage, QStringLiteral("trafikk_gul") + size);
  LoadControlBitmap(RedImage, QStringLiteral("trafikk_rod") + size);
  LoadControlBitmap(GreenImage, QStringLiteral("trafikk_gronn") + size);
  OpenSetupOnClick({FramePanel, RedImage, YellowImage, GreenImage});
}

void TTrafikkFrame::Init(int tankSystem, int columns) {
  InitTankSystem(tankSystem);
  Columns = columns;
  LoadSettings();
}

void TTrafikkFrame::LoadSettings() {
  TTankSystemFrame::LoadSettings();
  setGeometry(LargePlace(TankSystem, Columns, LargeTanks));
  setObjectName(QStringLiteral("Trafikk") + QString::number(TankSystem));
  FramePanel->setGeometry(0, 0, width(), height());
  TopLabel->setGeometry(2, 2, width() - 4, 16);
  TopLabel->setToolTip(S.secondLabel);
  // The three pictures share one rectangle; ShowLight leaves only one visible.
  for (QLabel* picture : {RedImage, YellowImage, GreenImage}) picture->setGeometry(6, 22, width() - 12, height() - 30);
}

void TTrafikkFrame::ShowState(double value) {
  // Poll passes a whole code, so rounding gives it back unchanged.
  const int code = RoundedLevel(value);
  ShowLight(RedImage, YellowImage, GreenImage, code);
  ShowTrafficCode(code);
}

void TTrafikkFrame::Poll(int tick) {
  if (tick % 10 != 1) return;
  int code = 0;
  if (ReadCode(true, code)) ShowState(code);
}

// ---------------------------------------------------------------------------------------

TMeterLitenFrame::TMeterLitenFrame(QWidget* parent) : TTankSystemFrame(parent, false) {
  resize(146, 30);
  Nivaa = new QLabel(FramePanel);
  Nivaa->setObjectName(QStringLiteral("Nivaa"));
  // Clicks on the panel and the label open setup; a small frame never renames its label.
  OpenSetupOnClick({FramePanel, TopLabel});
}

void TMeterLitenFrame::Init(int tankSystem) {
  InitTankSystem(tankSystem);
  LoadSettings();
}

void TMeterLitenFrame::LoadSettings() {
  TTankSystemFrame::LoadSettings();
  setGeometry(SmallPlace(TankSystem));
  setObjectName(QStringLiteral("MeterLiten") + QString::number(TankSystem));
  FramePanel->setGeometry(0, 0, width(), height());
  TopLabel->setGeometry(2, 2, 100, 26);
  TopLabel->setWhatsThis(S.secondLabel);
  // The level text sits right of the 100-wide label.
  Nivaa->setGeometry(106, 2, 38, 26);
}

void TMeterLitenFrame::ShowState(double value) {
  Nivaa->setText(QString::number(RoundedLevel(value)));
  ShowMeterLevel(value);
}

void TMeterLitenFrame::Poll(int tick) {
  // A yellow or red tank's label blinks once a second.
  TopLabel->setVisible(LabelColour() == QColor(0, 0xFF, 0) || tick % 2 == 1);
  if (tick % 10 != 1) return;
  double value = 0;
  // Small meters read without the Kontakt check.
  if (ReadLevel(false, value)) ShowState(value);
}

// ---------------------------------------------------------------------------------------

TTrafikkLitenFrame::TTrafikkLitenFrame(QWidget* parent) : TTankSystemFrame(parent, false) {
  resize(146, 30);
  RedImage = LightPicture(FramePanel, "RedImage");
  YellowImage = LightPicture(FramePanel, "YellowImage");
  GreenImage = LightPicture(FramePanel, "GreenImage");
  // Small lights are plain coloured squares: no bitmap is loaded, and the filled background shows
  // these palette colours.
  const std::pair<QLabel*, QColor> colours[] = {
      {RedImage, QColor(0xFF, 0, 0)}, {YellowImage, QColor(0xFF, 0xFF, 0)}, {GreenImage, QColor(0, 0xFF, 0)}};
  for (const auto& [picture, colour] : colours) {
    QPalette palette = picture->palette();
    palette.setColor(QPalette::Window, colour);
    picture->setPalette(palette);
  }
  // Only the label opens setup here.
  OpenSetupOnClick({TopLabel});
}

void TTrafikkLitenFrame::Init(int tankSystem) {
  InitTankSystem(tankSystem);
  LoadSettings();
}

void TTrafikkLitenFrame::LoadSettings() {
  TTankSystemFrame::LoadSettings();
  setGeometry(SmallPlace(TankSystem));
  setObjectName(QStringLiteral("TrafikkLiten") + QString::number(TankSystem));
  FramePanel->setGeometry(0, 0, width(), height());
  TopLabel->setGeometry(2, 2, 100, 26);
  TopLabel->setWhatsThis(S.secondLabel);
  // All three squares overlap at (112, 5), right of the label.
  for (QLabel* picture : {RedImage, YellowImage, GreenImage}) picture->setGeometry(112, 5, 20, 20);
}

void TTrafikkLitenFrame::ShowState(double value) {
  const int code = RoundedLevel(value);
  ShowLight(RedImage, YellowImage, GreenImage, code);
  ShowTrafficCode(code);
}

void TTrafikkLitenFrame::Poll(int tick) {
  if (tick % 10 != 1) return;
  int code = 0;
  if (ReadCode(false, code)) ShowState(code);
}
