/*
 * Builds the valve tile for one washer on the washer process picture and reacts to clicks on its
 * parts. The constructor creates the labels and ties each left click to a handler, Init loads the
 * pictures and the machine number, and Arrange stacks the optional rows under the fixed name and
 * picture rows, so every change of display options or of the valve flag ends by calling it. The
 * hand-switching handlers send the card command through SwitchValve and only change the pictures
 * and the manual-output count when the card accepted it.
 */
#include "washer/ventil_frame.h"

#include <QLabel>

#include "core/ask_form.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "mcu/card_families.h"
#include "mcu/mcu12_commands.h"
#include "mcu/mv_commands.h"
#include "washer/click_filter.h"
#include "washer/prosess_bilde_m.h"
#include "washer/setup_tables.h"

namespace {

// Side of the square washer and valve pictures, in pixels; Arrange puts both at the same top.
constexpr int kValveImageSize = 44;
constexpr int kValveTextHeight = 16;


}  // namespace

TVentilFrame::TVentilFrame(QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::Box);
  MaskinNavn = PictureText(this, "MaskinNavn", QStringLiteral("Name of the washer"));
  MaskNr = PictureText(this, "MaskNr", QStringLiteral("Machine number"));
  ImageMaskin = PictureImage(this, "ImageMaskin", ProcessImage::Washer);
  ImageMaskin->show();
  ImageAv = PictureImage(this, "ImageAv", ProcessImage::ValveOff);
  ImageDoser = PictureImage(this, "ImageDoser", ProcessImage::ValveDosing);
  ImageNeste = PictureImage(this, "ImageNeste", ProcessImage::ValveNext);
  ImageMan = PictureImage(this, "ImageMan", ProcessImage::ValveMan);
  ImageIngenAv = PictureImage(this, "ImageIngenAv", ProcessImage::NoValveOff);
  ImageIngenPaa = PictureImage(this, "ImageIngenPaa", ProcessImage::NoValveOn);
  AktStengTid = PictureText(this, "AktStengTid", QStringLiteral("Actual valve close timer"));
  StengTid = PictureText(this, "StengTid", QStringLiteral("Valve close timer"));
  // Both timer texts start at zero until a caller writes values into them.
  AktStengTid->setText(QStringLiteral("0"));
  StengTid->setText(QStringLiteral("0"));
  Panel4 = new QFrame(this);
  Panel4->setObjectName(QStringLiteral("Panel4"));
  Panel4->setFrameShape(QFrame::Panel);
  Panel4->setFrameShadow(QFrame::Sunken);
  MCUCh = PictureText(this, "MCUCh", QStringLiteral("MCU number"));
  IONr = PictureText(this, "IONr", QStringLiteral("Output number"));
  // The output name is a child of Panel4, so its geometry in Arrange is relative to the panel.
  IONavn = PictureText(Panel4, "IONavn", QStringLiteral("Name of the output"));

  OnLeftClick(ImageAv, [this] { ImageAvClick(); });
  // Each of the three by-hand pictures switches the output off again.
  for (QLabel* off : {ImageMan, ImageIngenAv, ImageIngenPaa}) OnLeftClick(off, [this] { ImageManClick(); });
  OnLeftClick(ImageMaskin, [this] { ImageMaskinClick(); });
  // The card number and both timer texts share one handler, which clears the dosing and next
  // pictures.
  for (QLabel* text : {MCUCh, AktStengTid, StengTid}) OnLeftClick(text, [this] { MCUChClick(); });
  OnLeftClick(IONavn, [this] { IONavnClick(); });
  OnLeftClick(MaskNr, [this] { MaskNrClick(); });
  OnLeftClick(MaskinNavn, [this] { MaskinNavnClick(); });
  // Arrange needs every label created above, and it also fixes the frame's size.
  Arrange();
}

void TVentilFrame::Init(int washer) {
  LoadControlBitmap(ImageMaskin, QStringLiteral("UnimacProsess"));
  LoadControlBitmap(ImageAv, QStringLiteral("treveismaskinav"));
  LoadControlBitmap(ImageDoser, QStringLiteral("treveismaskindoser"));
  LoadControlBitmap(ImageIngenAv, QStringLiteral("treveismaskinuventilav"));
  LoadControlBitmap(ImageIngenPaa, QStringLiteral("treveismaskinuventilpaa"));
  LoadControlBitmap(ImageMan, QStringLiteral("treveismaskinman"));
  LoadControlBitmap(ImageNeste, QStringLiteral("treveismaskinneste"));
  // When VarFil has no Numbername for this washer, the washer's number is shown.
  washer_ = washer;
  MaskNr->setText(ReadVarFil(WasherSection(washer), QStringLiteral("Numbername"), QString::number(washer)));
}

void TVentilFrame::SetDisplayOptions(bool timers, bool io, bool names) {
  showTimers_ = timers;
  showIo_ = io;
  showNames_ = names;
  Arrange();
}

void TVentilFrame::ShowValve(bool hasValve) {
  hasValve_ = hasValve;
  ImageIngenAv->setVisible(!hasValve);
  ImageAv->setVisible(hasValve);
  Arrange();
}

// Lays out from top to bottom: name row, picture row, then the timer, card/output and name-panel
// rows only when shown, with y collecting the height. With all rows shown: 18 + 44 + 2 = 64,
// timers to 81, card/output to 98, panel adds 21 to 119, so the frame is fixed at 100 by 121.
void TVentilFrame::Arrange() {
  const int w = kWidth;
  MaskNr->setGeometry(1, 1, 20, kValveTextHeight);
  MaskinNavn->setGeometry(22, 1, w - 23, kValveTextHeight);
  const int imageTop = kValveTextHeight + 2;
  ImageMaskin->setGeometry(2, imageTop, kValveImageSize, kValveImageSize);
  // All six valve pictures share one place at the right edge; which one is visible is decided by
  // ShowValve and the click handlers.
  for (QLabel* image : {ImageAv, ImageDoser, ImageNeste, ImageMan, ImageIngenAv, ImageIngenPaa})
    image->setGeometry(w - kValveImageSize - 4, imageTop, kValveImageSize, kValveImageSize);
  int y = imageTop + kValveImageSize + 2;
  AktStengTid->setVisible(showTimers_);
  StengTid->setVisible(showTimers_);
  if (showTimers_) {
    AktStengTid->setGeometry(2, y, w / 2 - 3, kValveTextHeight);
    StengTid->setGeometry(w / 2, y, w / 2 - 3, kValveTextHeight);
    y += kValveTextHeight + 1;
  }
  // Card and output texts only show for a washer with a valve of its own.
  const bool io = showIo_ && hasValve_;
  MCUCh->setVisible(io);
  IONr->setVisible(io);
  if (io) {
    MCUCh->setGeometry(2, y, w / 2 - 3, kValveTextHeight);
    IONr->setGeometry(w / 2, y, w / 2 - 3, kValveTextHeight);
    y += kValveTextHeight + 1;
  }
  Panel4->setVisible(showNames_);
  // The output name follows the valve flag, independently of whether its panel is shown.
  IONavn->setVisible(hasValve_);
  if (showNames_) {
    Panel4->setGeometry(1, y, w - 2, kValveTextHeight + 4);
    IONavn->setGeometry(2, 2, w - 6, kValveTextHeight);
    y += kValveTextHeight + 5;
  }
  setFixedSize(w, y + 2);
}

namespace {

// The valve's output by hand: MCU cards by their output command, MV/MVC cards by the timed
// output held on (0xFFFF) or off (0).
bool SwitchValve(const QString& tag, int card, int output, bool on) {
  bool ok = false;
  // Card numbers below kFirstMvAddress are sent the MCU output command; all others take the timed
  // output.
  if (card < kFirstMvAddress) {
    SettUtgang(QStringLiteral("Ventil"), McuComPort, card, output, on ? 1 : 0, ok);
  } else {
    auto out = static_cast<std::uint8_t>(output);
    std::uint16_t time = on ? 0xFFFF : 0;
    TMCUtTid(tag, McuComPort, card, out, time, ok);
  }
  return ok;
}

}  // namespace

void TVentilFrame::ImageAvClick() {
  // Without the right to activate outputs the click does nothing.
  if (!RightActivateOutputs) return;
  // Card and output are read back from the texts shown, so a text that is not a number gives 0;
  // when the command fails, pictures and count stay as they were.
  if (!SwitchValve(objectName(), MCUCh->text().toInt(), IONr->text().toInt(), true)) return;
  ImageAv->hide();
  ImageMan->show();
  // Adds one to the washer picture's manual-output count; ImageManClick takes it away again.
  CountManualOutput(ProcessPicture::Washer, 1);
}

void TVentilFrame::ImageManClick() {
  if (!RightActivateOutputs) return;
  if (!SwitchValve(objectName(), MCUCh->text().toInt(), IONr->text().toInt(), false)) return;
  ImageMan->hide();
  // A washer without a valve keeps its no-valve picture instead of showing the off picture.
  if (hasValve_) ImageAv->show();
  CountManualOutput(ProcessPicture::Washer, -1);
}

// Only changes the pictures; no card command is sent.
void TVentilFrame::ImageMaskinClick() {
  if (!hasValve_) return;
  ImageAv->hide();
  ImageDoser->show();
}

void TVentilFrame::MCUChClick() {
  ImageDoser->hide();
  ImageNeste->hide();
  if (hasValve_) ImageAv->show();
}

void TVentilFrame::IONavnClick() { RenamePictureOutput(IONavn, MCUCh->text().toInt(), IONr->text().toInt()); }

void TVentilFrame::MaskNrClick() {
  // Only an administrator renames; a cancelled question leaves the text and VarFil untouched.
  if (!AdminAccess) return;
  QString number;
  if (!AskPictureText(MaskNr, QColor(166, 202, 240), number)) return;
  MaskNr->setText(number);
  // Written to the key Init reads, so the number is shown again on the next Init.
  WriteVarFil(WasherSection(washer_), QStringLiteral("Numbername"), number);
}

void TVentilFrame::MaskinNavnClick() {
  if (!AdminAccess) return;
  QString name;
  if (!AskPictureText(MaskinNavn, QColor(166, 202, 240), name)) return;
  MaskinNavn->setText(name);
  // Stored under Name in the washer's VarFil section.
  WriteVarFil(WasherSection(washer_), QStringLiteral("Name"), name);
}
