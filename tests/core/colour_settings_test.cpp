// Colours as the settings files keep them: the platform's value 0x00BBGGRR in decimal.
#include <QColor>

#include <gtest/gtest.h>

#include "core/colour_settings.h"

namespace {

TEST(ColourSettings, AColourChosenIsStoredAsTheValueTheReaderTakesBack) {
  struct Case {
    QColor colour;
    int value;
  };
  const Case cases[] = {
      {QColor(255, 0, 0), 255},         {QColor(0, 0, 255), 16711680}, {QColor(0, 128, 128), 0x808000},
      {QColor(18, 52, 86), 0x563412},   {QColor(0, 0, 0), 0},          {QColor(255, 255, 255), 0xFFFFFF},
      {QColor::fromHsv(120, 255, 255), 0x00FF00},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColourValueOf(c.colour), c.value) << c.colour.name().toStdString();
    EXPECT_EQ(ColourValueFromText(QString::number(ColourValueOf(c.colour)), -1), c.value);
    EXPECT_EQ(ColourFromValue(ColourValueOf(c.colour)), c.colour.toRgb());
  }
  // The names and hex forms older files hold give the same values back.
  EXPECT_EQ(ColourValueOf(ColourFromValue(ColourValueFromText(QStringLiteral("clOlive"), -1))), 0x008080);
  EXPECT_EQ(ColourValueOf(ColourFromValue(ColourValueFromText(QStringLiteral("$0000FF00"), -1))), 0x00FF00);
}

}  // namespace
