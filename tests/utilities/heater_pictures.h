#pragma once
// A plain picture for every name of the "heater\" set that the energy display may show,
// written into BmpDir's heater folder: the display then runs with a full picture set, as
// on a plant.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>

#include "core/directories.h"

namespace zov::test {

inline const char* const kHeaterPictures[] = {
    "heatexchangercold", "heatexchangerhot", "heatexchangerOff", "flushvalve0", "flushvalve1", "flushvalve2", "flow",
    "flow1", "pit_pump0", "main_pump0", "main_pump1", "Water_pump0", "water_pump1", "GreyWater_pump0",
    "greywater_pump1", "Off", "off", "on", "man", "cleaning", "Cleaning1", "Cleaning0", "OutLetValve0",
    "outletvalve1", "greyhotwaterpipe0", "greyhotwaterpipe1", "pit-pump0", "pit-pump1", "filterUnit0", "filterUnit1",
    "FilterPipe0", "FilterPipe1", "filter_flow_cleaning", "filter_flow_cleaning_error", "filtermotor0", "filtermotor1",
    "filter1", "filter2", "TankTopFilling0", "TankTopFilling1", "TankCleaning0", "tankcleaning1", "waterfilling0",
    "filterservice"};

// Each picture `side` pixels square, each in a shade of its own; false when one was not written.
inline bool WriteHeaterPictures(int side) {
  const QString folder = BmpDir + QStringLiteral("heater/");
  if (!QDir().mkpath(folder)) return false;
  int shade = 0;
  for (const char* name : kHeaterPictures) {
    QImage picture(side, side, QImage::Format_RGB32);
    picture.fill(QColor(shade % 256, 40, 80));
    shade += 5;
    if (!picture.save(folder + QLatin1String(name) + QStringLiteral(".bmp"), "BMP")) return false;
  }
  return true;
}

}  // namespace zov::test
