#pragma once
// An energy system's display beside its thread on the MCU line's pty, with a plain
// picture for every name the display may show in the tree's picture folder.
#include <QColor>
#include <QImage>

#include <memory>

#include "core/directories.h"
#include "core/rights.h"
#include "tests/utilities/energy_fixture.h"
#include "utilities/heat_exchanger_form.h"

namespace zov::test {

inline const char* const kHeaterPictures[] = {
    "heatexchangercold", "heatexchangerhot", "heatexchangerOff", "flushvalve0", "flushvalve1", "flushvalve2", "flow",
    "flow1", "pit_pump0", "main_pump0", "main_pump1", "Water_pump0", "water_pump1", "GreyWater_pump0",
    "greywater_pump1", "Off", "off", "on", "man", "cleaning", "Cleaning1", "Cleaning0", "OutLetValve0",
    "outletvalve1", "greyhotwaterpipe0", "greyhotwaterpipe1", "pit-pump0", "pit-pump1", "filterUnit0", "filterUnit1",
    "FilterPipe0", "FilterPipe1", "filter_flow_cleaning", "filter_flow_cleaning_error", "filtermotor0", "filtermotor1",
    "filter1", "filter2", "TankTopFilling0", "TankTopFilling1", "TankCleaning0", "tankcleaning1", "waterfilling0",
    "filterservice"};

class EnergyDisplayTest : public EnergyPlantTest {
 protected:
  explicit EnergyDisplayTest(const QByteArray& plantKeys = QByteArray(), const QByteArray& sections = QByteArray())
      : EnergyPlantTest(plantKeys, QByteArray(), sections) {
    int shade = 0;
    for (const char* name : kHeaterPictures) {
      QImage picture(4, 4, QImage::Format_RGB32);
      picture.fill(QColor(shade % 256, 40, 80));
      shade += 5;
      tree_.WriteFile(QStringLiteral("Bmp/heater/") + QLatin1String(name) + QStringLiteral(".bmp"), QByteArray());
      picture.save(BmpDir + QStringLiteral("heater/") + QLatin1String(name) + QStringLiteral(".bmp"), "BMP");
    }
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
