/*
 * Draws and runs the pump frame of the process pictures and keeps, per picture, the count of
 * outputs switched on by hand. Each frame is built with all of its images hidden, stacks its
 * labels and panels top to bottom according to its display options, and takes its fixed size from
 * that stack. A left click on an off image switches the frame's output on through SettUtgang and
 * raises the picture's count; a click on a hand image or the warning switches it off and lowers
 * the count. The card and output numbers come back from the MCUCh and IONr texts, so whoever fills
 * the frame sets those first. The built-in images are painted here from shapes and colours.
 */
#include "washer/prosess_bilde_m.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>

#include "core/ask_form.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "mcu/mcu12_commands.h"
#include "platform/message_box.h"
#include "washer/click_filter.h"

// Both counts start at 0; CountManualOutput and ResetManualOutputCount change them.
int ManualPumpOutputCount = 0;
int ManualTunnelOutputCount = 0;

// The washer picture uses the pump count, the tunnel picture its own.
int& ManualOutputCount(ProcessPicture picture) {
  return picture == ProcessPicture::Tunnel ? ManualTunnelOutputCount : ManualPumpOutputCount;
}

void CountManualOutput(ProcessPicture picture, int delta) {
  int& count = ManualOutputCount(picture);
  // The clamp keeps a count at 0: count 0 with delta -1 gives max(0, -1) = 0.
  count = std::max(0, count + delta);
}

// The box is shown first, then the count for this picture alone is set to 0.
void ResetManualOutputCount(ProcessPicture picture) {
  zov::MessageBoxRequest box;
  box.caption = TranslateText(QStringLiteral("Be carefull"));
  box.text = TranslateText(QStringLiteral("I/O locking  set to off"));
  box.icon = zov::BoxIcon::Information;
  zov::ShowBox(box);
  ManualOutputCount(picture) = 0;
}

bool ManualOutputsAllowClose(ProcessPicture picture) {
  // A count of 0 allows closing without any box.
  if (ManualOutputCount(picture) == 0) return true;
  zov::MessageBoxRequest box;
  box.caption = TranslateText(QStringLiteral("Be carefull"));
  // Two carriage returns set the picture-specific reset hint apart from the warning.
  box.text = TranslateText(QStringLiteral("Please set all manuell trigged Pumps/Valves (outputs) to off")) +
             QStringLiteral("\r\r") +
             (picture == ProcessPicture::Tunnel
                  ? TranslateText(QStringLiteral(
                        "also a mouse click on the \"Dosing group number\" will reset this locking"))
                  : TranslateText(QStringLiteral("this reset can be done by using the right click menu")));
  box.icon = zov::BoxIcon::Information;
  zov::ShowBox(box);
  return false;
}

namespace {

// Pixel sizes of the frame: 44-pixel images, a 16-pixel warning, 16-pixel text rows, an image band
// 56 high starting 17 down, 35-pixel panels and an 18-pixel name row.
constexpr int kImageSize = 44;
constexpr int kWarningSize = 16;
constexpr int kTextHeight = 16;
constexpr int kImageTop = 17;
constexpr int kImageAreaHeight = 56;
constexpr int kPanelHeight = 35;
constexpr int kNameHeight = 18;

// Paints one image into a transparent square pixmap, 16 pixels for the warning and 44 for all
// others, so the label shows only the drawn shape.
QPixmap DrawProcessImage(ProcessImage image) {
  const bool warning = image == ProcessImage::Warning;
  const int size = warning ? kWarningSize : kImageSize;
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1));
  // Colour by state: the on and dosing kinds green, the hand kinds orange, PumpOn2 yellow, water
  // and air on blue, and every off kind falls through to grey.
  auto fillOf = [](ProcessImage kind) -> QColor {
    switch (kind) {
      case ProcessImage::PumpOn: case ProcessImage::ValveDosing: case ProcessImage::NoValveOn: return QColor(0, 200, 0);
      case ProcessImage::PumpOn2: return QColor(230, 230, 0);
      case ProcessImage::PumpMan: case ProcessImage::WaterMan: case ProcessImage::AirMan: case ProcessImage::ValveMan:
        return QColor(255, 140, 0);
      case ProcessImage::WaterOn: return QColor(0, 90, 255);
      case ProcessImage::AirOn: return QColor(120, 220, 255);
      case ProcessImage::ValveNext: return QColor(255, 255, 120);
      case ProcessImage::Washer: return QColor(210, 210, 220);
      default: return QColor(170, 170, 170);
    }
  };
  switch (image) {
    case ProcessImage::Warning: {
      QPainterPath triangle;
      // A yellow triangle with its apex at the top centre, inset by one pixel.
      triangle.moveTo(size / 2.0, 1);
      triangle.lineTo(size - 1, size - 1);
      triangle.lineTo(1, size - 1);
      triangle.closeSubpath();
      p.fillPath(triangle, QColor(255, 220, 0));
      p.drawPath(triangle);
      p.drawText(QRect(0, 3, size, size - 3), Qt::AlignCenter, QStringLiteral("!"));
      break;
    }
    case ProcessImage::WaterOff: case ProcessImage::WaterOn: case ProcessImage::WaterMan:
    case ProcessImage::AirOff: case ProcessImage::AirOn: case ProcessImage::AirMan:
      // A line with its valve.
      p.fillRect(QRect(2, size / 2 - 4, size - 4, 8), fillOf(image));
      p.drawRect(QRect(2, size / 2 - 4, size - 4, 8));
      p.setBrush(fillOf(image));
      // Four corners 20 pixels apart, joined crosswise, form a bow tie over the line's centre.
      p.drawPolygon(QPolygon({QPoint(size / 2 - 10, size / 2 - 10), QPoint(size / 2 + 10, size / 2 + 10),
                              QPoint(size / 2 + 10, size / 2 - 10), QPoint(size / 2 - 10, size / 2 + 10)}));
      break;
    case ProcessImage::Washer:
      p.setBrush(fillOf(image));
      p.drawRect(QRect(2, 2, size - 4, size - 4));
      p.setBrush(Qt::white);
      p.drawEllipse(QPoint(size / 2, size / 2), size / 4, size / 4);
      break;
    case ProcessImage::ValveOff: case ProcessImage::ValveDosing: case ProcessImage::ValveNext:
    case ProcessImage::ValveMan: case ProcessImage::NoValveOff: case ProcessImage::NoValveOn:
      p.setBrush(fillOf(image));
      // Two triangles meet in the centre from left and right; the NoValve kinds leave out the
      // third triangle from the bottom.
      p.drawPolygon(QPolygon({QPoint(4, 8), QPoint(size / 2, size / 2), QPoint(4, size - 8)}));
      p.drawPolygon(QPolygon({QPoint(size - 4, 8), QPoint(size / 2, size / 2), QPoint(size - 4, size - 8)}));
      if (image != ProcessImage::NoValveOff && image != ProcessImage::NoValveOn)
        p.drawPolygon(QPolygon({QPoint(8, size - 4), QPoint(size / 2, size / 2), QPoint(size - 8, size - 4)}));
      break;
    // Every pump kind, and any kind not listed above, is drawn as a pump.
    default:
      // A pump.
      p.setBrush(fillOf(image));
      p.drawEllipse(QRect(4, 4, size - 8, size - 8));
      p.drawLine(size / 2, 8, size - 8, size / 2);
      p.drawLine(size - 8, size / 2, size / 2, size - 8);
      break;
  }
  return pixmap;
}

}  // namespace

// Sunken unless the caller asks for another shadow.
QFrame* PicturePanel(QWidget* parent, const char* name, QFrame::Shadow shadow) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(QLatin1String(name));
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(shadow);
  return panel;
}

// A new pixmap is drawn on each call; nothing is cached.
void SetProcessImage(QLabel* label, ProcessImage image) { label->setPixmap(DrawProcessImage(image)); }

QLabel* PictureImage(QWidget* parent, const char* name, ProcessImage image) {
  auto* label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  SetProcessImage(label, image);
  label->setAlignment(Qt::AlignCenter);
  // The pointing cursor marks the image as clickable; it stays hidden until a state shows it.
  label->setCursor(Qt::PointingHandCursor);
  label->hide();
  return label;
}

QLabel* PictureText(QWidget* parent, const char* name, const QString& hint) {
  auto* label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  label->setToolTip(hint);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

TProsessBildeM::TProsessBildeM(ProcessPicture picture, QWidget* parent) : QFrame(parent), picture_(picture) {
  // The background box is made first; Arrange later lowers it behind every other child.
  Bilde1 = new QFrame(this);
  Bilde1->setObjectName(QStringLiteral("Bilde1"));
  Bilde1->setFrameShape(QFrame::Box);
  ProduktNavn = PictureText(this, "ProduktNavn", QStringLiteral("Name of the product"));
  IONavn = PictureText(this, "IONavn", QStringLiteral("Name of the output"));
  ImagePumpeAv = PictureImage(this, "ImagePumpeAv", ProcessImage::PumpOff);
  ImagePumpePaa = PictureImage(this, "ImagePumpePaa", ProcessImage::PumpOn);
  ImagePumpePaa2 = PictureImage(this, "ImagePumpePaa2", ProcessImage::PumpOn2);
  ImagePumpeMan = PictureImage(this, "ImagePumpeMan", ProcessImage::PumpMan);
  ImageVannAv = PictureImage(this, "ImageVannAv", ProcessImage::WaterOff);
  ImageVannPaa = PictureImage(this, "ImageVannPaa", ProcessImage::WaterOn);
  ImageVannMan = PictureImage(this, "ImageVannMan", ProcessImage::WaterMan);
  ImageLuftAv = PictureImage(this, "ImageLuftAv", ProcessImage::AirOff);
  ImageLuftPaa = PictureImage(this, "ImageLuftPaa", ProcessImage::AirOn);
  ImageLuftMan = PictureImage(this, "ImageLuftMan", ProcessImage::AirMan);
  ImageFare = PictureImage(this, "ImageFare", ProcessImage::Warning);
  IOPanel = PicturePanel(this, "IOPanel");
  // Children of IOPanel, so Arrange places them relative to the panel rather than the frame.
  MCUCh = PictureText(IOPanel, "MCUCh", QStringLiteral("MCU number"));
  IONr = PictureText(IOPanel, "IONr", QStringLiteral("Output number"));
  Gruppe = PictureText(IOPanel, "Gruppe", QStringLiteral("Dosing group number"));
  CntNr = PictureText(IOPanel, "CntNr", QStringLiteral("Counter number"));
  CntPanel = PicturePanel(this, "CntPanel");
  KalkulertPulser = PictureText(CntPanel, "KalkulertPulser", QStringLiteral("Number of pulses calculated"));
  AktuellePulser = PictureText(CntPanel, "AktuellePulser", QStringLiteral("Actual number of pulses"));
  TimPanel = PicturePanel(this, "TimPanel");
  Timer = PictureText(TimPanel, "Timer", QStringLiteral("Dosing timer in 1/10 sec"));
  TimeOut = PictureText(TimPanel, "TimeOut", QStringLiteral("Dosing time out timer in 1/10 sec"));
  // Every number text starts as "0", so toInt in the click handlers reads 0 until the frame is
  // filled.
  for (QLabel* text : {MCUCh, IONr, Gruppe, CntNr, KalkulertPulser, AktuellePulser, Timer, TimeOut})
    text->setText(QStringLiteral("0"));
  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
  ResetIOBlocking = PopupMenu->addAction(QStringLiteral("Reset I/O Blocking"));
  ResetIOBlocking->setObjectName(QStringLiteral("ResetIOBlocking"));
  // The entry only resets; its visibility is set in contextMenuEvent.
  connect(ResetIOBlocking, &QAction::triggered, this, [this] { ResetIOBlockingClick(); });

  // The off images switch the output on.
  for (QLabel* on : {ImagePumpeAv, ImageVannAv, ImageLuftAv}) OnLeftClick(on, [this] { SwitchOnClick(); });
  // The hand images and the warning switch it off.
  for (QLabel* off : {ImagePumpeMan, ImageVannMan, ImageLuftMan, ImageFare}) OnLeftClick(off, [this] { SwitchOffClick(); });
  OnLeftClick(IONavn, [this] { IONavnClick(); });
  OnLeftClick(ProduktNavn, [this] { ProduktNavnClick(); });
  // The warning's corner overlaps the pump images (x 54 to 58 against 14 to 58), so it is lifted
  // above them.
  ImageFare->raise();
  // With the default options only the output name row shows: the frame is 72 by 93.
  Arrange();
}

void TProsessBildeM::SetDisplayOptions(bool io, bool counters, bool timers, bool ioNames) {
  showIo_ = io;
  showCounters_ = counters;
  showTimers_ = timers;
  showIoNames_ = ioNames;
  // The layout and the frame's fixed height are rebuilt at once.
  Arrange();
}

void TProsessBildeM::Arrange() {
  const int w = kWidth;
  ProduktNavn->setGeometry(1, 1, w - 2, kTextHeight);
  for (QLabel* image : {ImagePumpeAv, ImagePumpePaa, ImagePumpePaa2, ImagePumpeMan, ImageVannAv, ImageVannPaa,
                        ImageVannMan, ImageLuftAv, ImageLuftPaa, ImageLuftMan})
    image->setGeometry((w - kImageSize) / 2, kImageTop + (kImageAreaHeight - kImageSize) / 2, kImageSize, kImageSize);
  // The warning sits at the top right of the image band.
  ImageFare->setGeometry(w - kWarningSize - 2, kImageTop, kWarningSize, kWarningSize);
  int y = kImageTop + kImageAreaHeight;
  IONavn->setVisible(showIoNames_);
  if (showIoNames_) {
    IONavn->setGeometry(1, y, w - 2, kNameHeight);
    y += kNameHeight;
  }
  // Each shown panel is stacked below the previous one, with its texts in two rows of two 15-pixel
  // cells; on a 72-pixel frame half is 35.
  auto place = [&](QFrame* panel, bool shown, QLabel* a, QLabel* b, QLabel* c, QLabel* d) {
    panel->setVisible(shown);
    if (!shown) return;
    panel->setGeometry(1, y, w - 2, kPanelHeight);
    const int half = (w - 2) / 2;
    a->setGeometry(2, 2, half - 2, 15);
    b->setGeometry(half, 2, half - 2, 15);
    if (c) c->setGeometry(2, 18, half - 2, 15);
    if (d) d->setGeometry(half, 18, half - 2, 15);
    y += kPanelHeight;
  };
  place(IOPanel, showIo_, MCUCh, IONr, Gruppe, CntNr);
  place(CntPanel, showCounters_, KalkulertPulser, AktuellePulser, nullptr, nullptr);
  place(TimPanel, showTimers_, Timer, TimeOut, nullptr, nullptr);
  // Height is the stacked total plus a 2-pixel margin: with all options on, 73 + 18 + 3 × 35 =
  // 196, so 198.
  setFixedSize(w, y + 2);
  Bilde1->setGeometry(0, 0, w, y + 2);
  Bilde1->lower();
}

void TProsessBildeM::SwitchOnClick() {
  if (!RightActivateOutputs) return;
  const int card = MCUCh->text().toInt();
  const int output = IONr->text().toInt();
  // Bit n - 1 of the card's mask blocks output n; the override right skips the mask. A mask of 5
  // blocks outputs 1 and 3.
  const int mask = RightOverrideOutputRestriction
                       ? 0
                       : ReadVarFilInt(QStringLiteral("MCU") + QString::number(card), QStringLiteral("OutPutRestriction"), 0);
  // Outputs outside 1 to 32 are never blocked by the mask.
  if (output >= 1 && output <= 32 && (static_cast<unsigned>(mask) >> (output - 1) & 1u) != 0) {
    zov::MessageBoxRequest box;
    box.caption = TranslateText(QStringLiteral("Caution!"));
    box.text = ReadActiveUser() + QLatin1Char('\r') +
               TranslateText(QStringLiteral("Do not have permission to activate this output")) + QLatin1Char('\r') +
               ReadVarFil(QStringLiteral("MCU") + QString::number(card), QStringLiteral("Output") + QString::number(output),
                          QString::number(output)) +
               QStringLiteral(" (") + QString::number(output) + QStringLiteral(").");
    box.icon = zov::BoxIcon::Error;
    zov::ShowBox(box);
    return;
  }
  bool ok = false;
  SettUtgang(QStringLiteral("PumpeProsess"), McuComPort, card, output, 1, ok);
  // On a failed write neither the warning nor the count changes.
  if (!ok) return;
  ImageFare->show();
  CountManualOutput(picture_, 1);
}

void TProsessBildeM::SwitchOffClick() {
  if (!RightActivateOutputs) return;
  bool ok = false;
  // The count is lowered even for an output not switched on here; the clamp in CountManualOutput
  // keeps it at 0.
  SettUtgang(QStringLiteral("PumpeProsess"), McuComPort, MCUCh->text().toInt(), IONr->text().toInt(), 0, ok);
  if (!ok) return;
  ImageFare->hide();
  CountManualOutput(picture_, -1);
}

bool AskPictureText(QLabel* text, const QColor& highlight, QString& answer) {
  // Without an AskForm the prompt gives false and leaves `answer` untouched.
  if (!AskForm) return false;
  const QString style = text->styleSheet();
  text->setStyleSheet(QStringLiteral("background-color: %1;").arg(highlight.name()));
  answer = text->text();
  bool ok = false;
  AskForm->Ask(TranslateText(QStringLiteral("Text Edit")), TranslateText(QStringLiteral("Insert new, or editer current text:")),
               answer, ok, true);
  // The old style is restored whatever the prompt's outcome.
  text->setStyleSheet(style);
  return ok;
}

void RenamePictureOutput(QLabel* name, int card, int output) {
  // Only administrators may rename.
  if (!AdminAccess) return;
  QString text;
  if (!AskPictureText(name, QColor(128, 128, 0), text)) return;
  name->setText(text);
  WriteVarFil(QStringLiteral("MCU") + QString::number(card), QStringLiteral("OutPut") + QString::number(output), text);
}

void TProsessBildeM::IONavnClick() { RenamePictureOutput(IONavn, MCUCh->text().toInt(), IONr->text().toInt()); }

void TProsessBildeM::ProduktNavnClick() {
  // Only the washer picture's water and air line frames take a new product name, and only from an
  // administrator.
  if (!AdminAccess || (helpContext_ != kWaterLineFrame && helpContext_ != kAirLineFrame)) return;
  QString name;
  if (!AskPictureText(ProduktNavn, QColor(0, 0, 255), name)) return;
  ProduktNavn->setText(name);
  const QString languageFile = CurrentLanguageFile();
  // Without a language file the new name is shown but not stored; the key written depends on which
  // line frame this is.
  if (!languageFile.isEmpty())
    WriteIniFile(languageFile, QStringLiteral("Texts"), helpContext_ == kWaterLineFrame ? QStringLiteral("75") : QStringLiteral("76"),
                 name);
}

void TProsessBildeM::ResetIOBlockingClick() {
  // Nothing happens without the right or with the count already at 0.
  if (!RightActivateOutputs || ManualOutputCount(picture_) == 0) return;
  ResetManualOutputCount(picture_);
}

void TProsessBildeM::contextMenuEvent(QContextMenuEvent* event) {
  // The menu opens on every right click; its reset entry shows only while the picture's count is
  // above 0.
  ResetIOBlocking->setVisible(ManualOutputCount(picture_) > 0);
  PopupMenu->exec(event->globalPos());
}
