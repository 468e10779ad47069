#pragma once
// An energy system's display beside its thread on the MCU line's pty, with a plain
// picture for every name the display may show in the tree's picture folder.
#include <memory>

#include "core/directories.h"
#include "core/rights.h"
#include "tests/utilities/energy_fixture.h"
#include "tests/utilities/heater_pictures.h"
#include "utilities/heat_exchanger_form.h"

namespace zov::test {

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
