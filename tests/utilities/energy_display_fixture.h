#pragma once
// An energy system's display beside its thread on the MCU line's pty, with a plain
// picture for every name the display may show in the tree's picture folder.
#include <QColorDialog>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include <memory>
#include <string>

#include "core/ask_form.h"
#include "core/directories.h"
#include "core/rights.h"
#include "tests/support/modal_dialogs.h"
#include "tests/utilities/energy_fixture.h"
#include "tests/utilities/heater_pictures.h"
#include "utilities/heat_exchanger_form.h"

namespace zov::test {

// A mouse press on w, as the user's click.
inline void Press(QWidget* w, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), button, button, modifiers);
  QCoreApplication::sendEvent(w, &press);
}

// Answers the next question with `text` and OK.
inline void AnswerNext(const QString& text) {
  WhenModal<TAskForm>([text](TAskForm* ask) {
    ask->Answer->setText(text);
    ask->OK->click();
  });
}

// Chooses `colour` in the next colour dialog.
inline void ChooseNextColour(const QColor& colour) {
  WhenModal<QColorDialog>([colour](QColorDialog* dialog) {
    dialog->setCurrentColor(colour);
    dialog->accept();
  });
}

// A control of the display by its name; a frame's control as "Tank1.Pr" or "Pit.lr".
inline QLabel* ControlOf(THeatExchangerForm& f, const std::string& name) {
  if (name == "Tank1.Vaskesymbol") return f.TankFrame1->Vaskesymbol;
  if (name == "Tank2.Vaskesymbol") return f.TankFrame2->Vaskesymbol;
  if (name == "Tank1.TankCleaning") return f.TankFrame1->TankCleaning;
  if (name == "Tank2.TankCleaning") return f.TankFrame2->TankCleaning;
  if (name == "Tank2.waterfilling") return f.TankFrame2->waterfilling;
  if (name == "Tank3.waterfilling") return f.TankFrame3->waterfilling;
  if (name == "Tank1.TankTopFilling") return f.TankFrame1->TankTopFilling;
  if (name == "Tank1.WashTime") return f.TankFrame1->WashTime;
  if (name == "Tank2.WashTime") return f.TankFrame2->WashTime;
  if (name == "Tank1.Pr") return f.TankFrame1->Pr;
  if (name == "Tank2.lr") return f.TankFrame2->lr;
  if (name == "Tank3.lr") return f.TankFrame3->lr;
  if (name == "Pit.lr") return f.PitFrame1->lr;
  if (name == "Pit.PitPump") return f.PitFrame1->PitPump;
  if (name == "Pit.filterUnit") return f.PitFrame1->filterUnit;
  if (name == "Pit.FilterMotor") return f.PitFrame1->FilterMotor;
  return f.findChild<QLabel*>(QString::fromStdString(name));
}

class EnergyDisplayTest : public EnergyPlantTest {
 protected:
  explicit EnergyDisplayTest(const QByteArray& plantKeys = QByteArray(), const QByteArray& sections = QByteArray())
      : EnergyPlantTest(plantKeys, QByteArray(), sections) {
    EXPECT_TRUE(WriteHeaterPictures(4));
  }
  ~EnergyDisplayTest() override {
    form_.reset();
    AdminAccess = false;
    RightActivateOutputs = false;
    RightCalibratePumps = false;
    ConstructorAccess = false;
  }
  THeatExchangerForm& Form() {
    if (!form_) form_ = std::make_unique<THeatExchangerForm>(nullptr, 1);
    return *form_;
  }
  std::unique_ptr<THeatExchangerForm> form_;
};

}  // namespace zov::test
