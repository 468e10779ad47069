/*
 * Draws one washer's column in the Micro process picture: machine, status and signal images, five
 * IO lamps, a step label and a dosing tooltip. Init1 sets the column up once, and later calls to
 * SettFarge, SettStepFarge, SettIOFarge and SettDosingHint swap its images and texts. A click on
 * the machine image opens the machine set-up through the frame hooks and marks the pages that must
 * be sent again.
 */
#include <QStringList>

#include "core/ini_access.h"
#include "core/text_conversions.h"
#include "micro/flash_image.h"
#include "micro/process_frames.h"
#include "micro/process_frames_common.h"

// Seventeen short step names, then the same seventeen long names, each followed by ';'.
// SettStepFarge reads a step's short name at index step-1 and its long name 17 places later.
const char* const kMicroStepNames =
    "PW;MW;G3;BL;G5;G6;G7;RI;G9;G10;G11;G12;G13;G14;G15;RE;NP;Prewash;MainWash;G3;Bleach;Disinfection;G6;G7;Rinse;G9;"
    "G10;G11;G12;G13;G14;G15;ResetEnd;New Program Transfer;";

TMicroMaskin::TMicroMaskin(QWidget* parent) : QWidget(parent) {
  Machine = new TMicroImage(this, QStringLiteral("Image1"));
  Status = new TMicroImage(this, QStringLiteral("Image2"));
  Signal = new TMicroImage(this, QStringLiteral("Image3"));
  for (int i = 0; i < 5; ++i) Lamps[i] = new TMicroImage(this, QStringLiteral("IO%1").arg(i + 1));
  const auto text = [this](const char* name) {
    auto* label = new QLabel(this);
    label->setObjectName(QLatin1String(name));
    return label;
  };
  StaticText1 = text("StaticText1");
  StaticText2 = text("StaticText2");
  Temperatur = text("Temperatur");
  Temperatur->hide();
  MNr = text("MNr");
  // The names are kept on the label as a property, and SettStepFarge splits them again on every
  // call.
  StaticText2->setProperty("helpKeyword", QString::fromLatin1(kMicroStepNames));
  connect(Machine, &TMicroImage::Pressed, this, [this](Qt::MouseButton) { MachineClick(); });
}

void TMicroMaskin::Init1(bool exists, bool showTemperature, int machine) {
  machine_ = machine;
  StepCounter = 1;
  setFixedWidth(32);
  if (exists) {
    Temperatur->setVisible(showTemperature);
    Machine->Load(QStringLiteral("micromachine0"));
    Status->Load(QStringLiteral("micromachineStatus0"));
    Signal->Load(QStringLiteral("microsignal0"));
    for (auto* lamp : Lamps) {
      lamp->Load(QStringLiteral("microsignal2"));
      lamp->Tag = 0;
    }
    Machine->Tag = Status->Tag = Signal->Tag = 0;
  } else {
    StaticText1->hide();
    StaticText2->hide();
    Status->hide();
  }
}

void TMicroMaskin::SettFarge(int n) { Machine->Load(QStringLiteral("micromachine") + QString::number(n)); }

void TMicroMaskin::SettStepFarge(int step) {
  Status->Load(QStringLiteral("micromachineStatus") + QString::number(step));
  const QStringList names = StaticText2->property("helpKeyword").toString().split(';');
  if (step <= 0) {
    StaticText2->setText(QStringLiteral("??"));
    StaticText2->setToolTip(QStringLiteral("Unknow step value"));
    return;
  }
  // Steps above 17 show the last entry. For example, step 8 shows "RI" with the tooltip "Rinse",
  // and step 20 shows "NP" with "New Program Transfer".
  const int field = std::min(step, 17);
  StaticText2->setText(names.value(field - 1));
  StaticText2->setToolTip(names.value(field - 1 + 17));
}

void TMicroMaskin::SettIOFarge(int flags) {
  // Bit i of flags picks lamp i+1's image. For example, flags 5 (binary 101) loads "microsignal1"
  // into the first and third lamps and "microsignal2" into the rest.
  for (int i = 0; i < 5; ++i)
    Lamps[i]->Load((flags & (1 << i)) != 0 ? QStringLiteral("microsignal1") : QStringLiteral("microsignal2"));
}

void TMicroMaskin::SettDosingHint() {
  const int m = machine_;
  // The program the machine last ran, as the card thread noted it; the card keeps the
  // recipe it runs on page 43.
  const int program = ReadVarFilInt(QStringLiteral("ZovMicro"), QStringLiteral("LastMProgram") + QString::number(m), 0);
  const int recipe = MicroCurrentRecipe(m);
  // Only recipes 1..100 get a name and dosing lines; any other value still shows in the header.
  const bool known = recipe >= 1 && recipe <= 100;
  QString hint = QStringLiteral("Machine :") + QString::number(m) + '\r' + QStringLiteral("Machine program ") +
                 QString::number(program) + QStringLiteral(" / ") + QString::number(recipe) + '\r' +
                 (known ? MicroRecipeName(recipe) : QString()) + '\r' + QStringLiteral("Kilo=") +
                 QString::number(MicroValue("MachineKilo", m)) + '\r' + '\r';
  if (known) {
    for (int c = 0; c < 24; ++c) {
      // A column whose width entry, two places further on, is zero is left out of the hint.
      if (MicroValue("DosingColWidth", c + 2) == 0) continue;
      int group = static_cast<int>(MicroValue("DosingColGroup", c));
      // Groups of 128 and above lose 128, so 130 lists as group 2.
      if (group >= 128) group -= 128;
      const QString name = MicroProductName(static_cast<int>(MicroValue("DosingColProdNo", c)));
      // Amounts are stored in tenths, so 125 shows as "12.5".
      const QString amount = QString::number(MicroRecipeValue(recipe, c) * 0.1, 'f', 1);
      const auto result = static_cast<std::uint8_t>(MicroValue("ColumnResult", m, c));
      const QString resultText =
          result != 0 ? QStringLiteral(" (") + QString::number(ByteToPercent(result)) + QStringLiteral("%)") : QString();
      hint += '(' + QString::number(group) + QStringLiteral(") ") + name + QStringLiteral(" = ") + amount + resultText +
              '\r';
    }
  }
  Machine->setToolTip(hint);
  Status->setToolTip(hint);
}

void TMicroMaskin::MachineClick() {
  if (!MicroFrameHooks().MachineSetup) return;
  const auto result = MicroFrameHooks().MachineSetup(machine_);
  // The set-up window reports the name and the settings separately, so page 1 and page 48 are each
  // marked only when their part changed.
  if (result.nameChanged) MarkMicroPageAfterEdit(1);
  if (result.settingsChanged) MarkMicroPageAfterEdit(48);
}
