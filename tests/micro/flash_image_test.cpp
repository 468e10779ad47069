/*
 * Tests the shared MicroFlashImage, 57 pages of 512 bytes, read and written through named fields.
 * FindMicroField looks a field up by name and MicroFieldOffset turns it and its one or two indexes
 * into an absolute offset, which the value, text, recipe and energy-factor accessors rely on; Put
 * writes raw bytes so reads can be checked against known bytes. Because the image is one global,
 * the fixture clears it before and after each test, and the width tests first fill it with a
 * pattern so that any byte written outside a field shows as a change.
 */
#include "micro/flash_image.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "tests/support/qt_print.h"

namespace {

class FlashImageTest : public ::testing::Test {
 protected:
  void SetUp() override { MicroFlashImage.Clear(); }
  void TearDown() override { MicroFlashImage.Clear(); }

  // Reads the whole image in one ReadRange; the EXPECT records a failed read without stopping the
  // calling test.
  static std::vector<std::uint8_t> Image() {
    std::vector<std::uint8_t> bytes(TFlash::kImageSize);
    EXPECT_TRUE(MicroFlashImage.ReadRange(0, bytes));
    return bytes;
  }
  // Every byte of the image set to a pattern, so a write that strays shows.
  static void FillPattern() {
    std::vector<std::uint8_t> bytes(TFlash::kImageSize);
    // Each byte is 0xA5 XOR (i * 7) cut to 8 bits, e.g. byte 1 is 0xA2 and byte 2 is 0xAB, so
    // neighbouring bytes differ.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(0xA5 ^ (i * 7));
    ASSERT_TRUE(MicroFlashImage.WriteRange(0, bytes));
  }
  // The ASSERT in a void helper returns from the helper only; the test body goes on after a failed
  // write.
  static void Put(int imageOffset, std::vector<std::uint8_t> bytes) {
    ASSERT_TRUE(MicroFlashImage.WriteRange(imageOffset, bytes));
  }
};

// 57 pages of 512 bytes give 29184, and a cleared image reads all zero.
TEST_F(FlashImageTest, ImageIsFiftySevenZeroPages) {
  EXPECT_EQ(MicroFlashPageCount(), 57);
  EXPECT_EQ(TFlash::kImageSize, 29184);
  for (auto b : Image()) ASSERT_EQ(b, 0);
}

// One expected placement: field name, its first and second index, and the absolute offset, page *
// 512 + offset in the page.
struct OffsetRow {
  const char* field;
  int index, index2;
  int imageOffset;
};

TEST_F(FlashImageTest, FieldsLieWhereThePlantsCardKeepsThem) {
  // The rows fix the strides: RecipeValue index2 23 lies 46 bytes in, so values take two bytes;
  // Favourite 0 and 11 lie at 402 and 413, one byte each; EnergyFactor 17, 4 ends exactly at the
  // image's end, 8 bytes per factor.
  const OffsetRow rows[] = {
      {"WaterTimer", 3, 0, 512 + 402},          // machine 3's water timer: byte 402 of page 1
      {"MaxKilo", 3, 0, 48 * 512 + 129},        // its maximum load: page 48 offset 129
      {"RecipeName", 21, 0, 4 * 512},           // recipe 21's name: page 4 offset 0
      {"RecipeValue", 21, 0, 10 * 512},         // its values: page 10 offset 0
      {"RecipeValue", 21, 23, 10 * 512 + 46},
      {"ProgramRecipe", 1, 1, 18 * 512},
      {"ProgramRecipe", 25, 99, 42 * 512 + 98},
      {"Favourite", 2, 0, 19 * 512 + 402},
      {"Favourite", 2, 11, 19 * 512 + 413},
      {"ColumnResult", 2, 0, 19 * 512 + 414},
      {"CurrentRecipe", 5, 0, 43 * 512 + 105},
      {"EnergyFactor", 1, 1, 55 * 512 + 480},
      {"EnergyFactor", 17, 4, 29184 - 8},
      {"Sted", 0, 0, 28},
      {"MultiVoltageIO", 1, 0, 60},             // machine m's option word at 58 + 2m
      {"MultiVoltageIO", 25, 0, 108},
  };
  for (const auto& row : rows) {
    // SCOPED_TRACE names the row in any failure, and ASSERT_NE stops before a missing field is
    // dereferenced.
    SCOPED_TRACE(row.field);
    const auto* field = FindMicroField(row.field);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(MicroFieldOffset(*field, row.index, row.index2), row.imageOffset);
  }
}

TEST_F(FlashImageTest, GoldenValuesReadFromByteFixtures) {
  // Numbers are little-endian: 0x2C, 0x01 reads as 0x012C = 300 and 0x39, 0x30 as 0x3039 = 12345;
  // the name's trailing spaces before the NUL are trimmed.
  Put(512 + 402, {30});
  Put(48 * 512 + 129, {0x2C, 0x01});
  Put(4 * 512, {'C', 'o', 'l', 'o', 'u', 'r', 'e', 'd', ' ', ' ', 0});
  Put(10 * 512, {0x39, 0x30});
  Put(294 + 2, {0x34, 0x5B});
  EXPECT_EQ(MicroValue("WaterTimer", 3), 30u);
  EXPECT_EQ(MicroValue("MaxKilo", 3), 300u);
  EXPECT_EQ(MicroRecipeName(21), "Coloured");
  EXPECT_EQ(MicroRecipeValue(21, 0), 12345);
  // The same stored bytes give the date in two layouts, the flag choosing the six-digit form or
  // the colon form with its parts in reverse order.
  EXPECT_EQ(MicroCardDate(MicroCard::TerminalMaster, 1, true), "130227");
  EXPECT_EQ(MicroCardDate(MicroCard::TerminalMaster, 1, false), "27:02:13");
}

TEST_F(FlashImageTest, TextsReadWholeArrayOrToNulTrimmedAndWriteWithNul) {
  std::vector<std::uint8_t> location(31, 'x');
  location[30] = 'z';
  Put(28, location);
  // With no NUL in the 31-byte field, all 31 characters come back.
  EXPECT_EQ(MicroText("Sted"), QString(30, 'x') + 'z');

  // Machine names sit in 11-byte slots on page 1, machine 2 at 11 and machine 3 at 22; the stored
  // text keeps its spaces, slot byte 10 is 0, and reading trims the spaces.
  ASSERT_TRUE(SetMicroText("MachineName", "Washer  ", 2));
  EXPECT_EQ(MicroMachineName(2), "Washer");
  const auto page1 = MicroFlashImage.ReadPage(1);
  EXPECT_EQ(page1[11 + 6], ' ');
  EXPECT_EQ(page1[11 + 10], 0);
  EXPECT_EQ(page1[22], 0);  // machine 3 untouched

  // Text longer than 10 characters is cut to 10.
  ASSERT_TRUE(SetMicroText("MachineName", "ABCDEFGHIJKLMN", 1));
  EXPECT_EQ(MicroMachineName(1), "ABCDEFGHIJ");

  // Bytes outside the code page's ASCII half go through the 8-bit code page both ways.
  ASSERT_TRUE(SetMicroText("ProductName", QString::fromUtf8("Blå €"), 1));
  // å is stored as 0xE5 and € as 0x80 at page 2 offsets 2 and 4, and reading maps both back.
  EXPECT_EQ(MicroFlashImage.Byte(2, 2), 0xE5);
  EXPECT_EQ(MicroFlashImage.Byte(2, 4), 0x80);
  EXPECT_EQ(MicroProductName(1), QString::fromUtf8("Blå €"));
}

struct WidthRow {
  const char* field;
  int index, index2;
  std::uint32_t value;
};

TEST_F(FlashImageTest, EachWidthWritesOnlyItsOwnBytes) {
  // Each row writes one field over the pattern; every byte outside offset to offset + width must
  // be unchanged.
  const WidthRow rows[] = {
      {"PumpOutPutSpin", 0, 0, 0xFE},
      {"MaxKilo", 7, 0, 0xBEEF},
      {"MultiVoltageCards", 0, 0, 0xDEADBEEF},
      {"HighViscosity", 9, 0, 1},
      {"HighViscosity", 9, 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.field);
    FillPattern();
    const auto before = Image();
    const auto* field = FindMicroField(row.field);
    ASSERT_TRUE(SetMicroValue(row.field, row.value, row.index, row.index2));
    EXPECT_EQ(MicroValue(row.field, row.index, row.index2), row.value);
    const auto after = Image();
    const int at = *MicroFieldOffset(*field, row.index, row.index2);
    for (int i = 0; i < TFlash::kImageSize; ++i) {
      if (i >= at && i < at + field->width) continue;
      ASSERT_EQ(after[static_cast<std::size_t>(i)], before[static_cast<std::size_t>(i)]) << i;
    }
    // Bit fields share a 16-bit little-endian word in which bit index - field->first is the only
    // one allowed to differ; setting then clearing HighViscosity 9 checks both directions.
    if (field->kind == MicroFieldKind::Bit) {
      // Only the one bit changes.
      const auto mask = 1u << (row.index - field->first);
      const auto word = [&](const std::vector<std::uint8_t>& image) {
        return image[static_cast<std::size_t>(at)] | (image[static_cast<std::size_t>(at) + 1] << 8);
      };
      EXPECT_EQ(word(after) & ~mask, word(before) & ~mask);
    }
  }
  FillPattern();
  const auto before = Image();
  ASSERT_TRUE(SetMicroEnergyFactor(3, 2, 0.25));
  EXPECT_DOUBLE_EQ(MicroEnergyFactor(3, 2), 0.25);
  const auto after = Image();
  // Factor 3, 2 lies (3 - 1) * 32 + (2 - 1) * 8 = 72 bytes past the table start at 55 * 512 + 480,
  // and only its 8 bytes may change.
  const int at = 55 * 512 + 480 + 64 + 8;
  for (int i = 0; i < TFlash::kImageSize; ++i) {
    if (i < at || i >= at + 8) {
      ASSERT_EQ(after[static_cast<std::size_t>(i)], before[static_cast<std::size_t>(i)]) << i;
    }
  }
  FillPattern();
  // The earlier before still matches this refill because FillPattern always writes the same bytes;
  // ProjectName must leave byte 21 alone.
  ASSERT_TRUE(SetMicroText("ProjectName", "Plant"));
  EXPECT_EQ(Image()[21], before[21]);
}

TEST_F(FlashImageTest, IndexesOutOfRangeAreRefused) {
  // Writes with an index out of range, or to an unknown name, return false and leave the image
  // unchanged: WaterTimer takes 1 to 25, RecipeValue's second index stops at 23, energy factors at
  // 17 and 4.
  FillPattern();
  const auto before = Image();
  EXPECT_FALSE(SetMicroValue("WaterTimer", 9, 26));
  EXPECT_FALSE(SetMicroValue("WaterTimer", 9, 0));
  EXPECT_FALSE(SetMicroText("ProductName", "x", 15));
  EXPECT_FALSE(SetMicroText("RecipeName", "x", 101));
  EXPECT_FALSE(SetMicroValue("RecipeValue", 1, 0, 0));
  EXPECT_FALSE(SetMicroValue("RecipeValue", 1, 1, 24));
  EXPECT_FALSE(SetMicroEnergyFactor(18, 1, 2.0));
  EXPECT_FALSE(SetMicroValue("NoSuchField", 1));
  EXPECT_EQ(Image(), before);
  // Reads out of range give 0, an empty name and 1.0 for an energy factor.
  EXPECT_EQ(MicroValue("WaterTimer", 26), 0u);
  EXPECT_EQ(MicroRecipeName(0), "");
  EXPECT_EQ(MicroEnergyFactor(18, 1), 1.0);
  EXPECT_EQ(MicroEnergyFactor(17, 5), 1.0);
}

TEST_F(FlashImageTest, CurrentRecipeIsPageFortyThreeOffsetHundredPlusMachine) {
  // Machine m's current recipe is byte 100 + m of page 43, so machine 4 uses byte 104; machine 26
  // is refused and byte 126 stays 0.
  SetMicroCurrentRecipe(4, 57);
  EXPECT_EQ(MicroFlashImage.Byte(43, 104), 57);
  EXPECT_EQ(MicroCurrentRecipe(4), 57);
  SetMicroCurrentRecipe(26, 1);
  EXPECT_EQ(MicroFlashImage.Byte(43, 126), 0);
}

struct BarRow {
  int analogMin, analogMax, maxBar;
  int raw;
  bool air;
  double bar;
};

TEST_F(FlashImageTest, RawValuesBecomeBar) {
  // Raws under AnalogMin give 0, as do limits where (AnalogMax - AnalogMin) / MaxBar is zero or
  // negative; the air flag selects a different conversion.
  const BarRow rows[] = {
      {100, 500, 40, 99, false, 0.0},   // below AnalogMin
      {100, 500, 40, 300, false, 2.0},  // f = 10, 200 / 10 * 0.1
      {500, 500, 40, 600, false, 0.0},  // f = 0
      {600, 500, 40, 700, false, 0.0},  // f below 0
      {100, 500, 40, 1000, true, 6.064},
      {100, 500, 40, 99, true, 0.0},    // A4 below AnalogMin
  };
  for (const auto& row : rows) {
    SetMicroValue("AnalogMin", static_cast<std::uint32_t>(row.analogMin));
    SetMicroValue("AnalogMax", static_cast<std::uint32_t>(row.analogMax));
    SetMicroValue("MaxBar", static_cast<std::uint32_t>(row.maxBar));
    // RawToBar takes only the raw value and the flag, so the limits come from the fields written
    // just before.
    EXPECT_NEAR(RawToBar(row.raw, row.air), row.bar, 1e-9) << row.raw;
  }
  // BarText shows one decimal and appends " Bar".
  EXPECT_EQ(BarText(2.04), "2.0 Bar");
}

TEST_F(FlashImageTest, PaletteHasOneColourPerIndex) {
  // Indexes 0, 1 and 13 all give white.
  const std::pair<int, QColor> rows[] = {
      {0, QColor(Qt::white)}, {1, QColor(Qt::white)}, {2, QColor(Qt::red)}, {12, QColor(Qt::cyan)}, {13, QColor(Qt::white)},
  };
  for (const auto& [index, colour] : rows) EXPECT_EQ(MicroPaletteColour(index), colour) << index;
}

TEST_F(FlashImageTest, FirmwareTypeNames) {
  // The name is returned as spelled; an unknown type gives a text with its number in brackets.
  EXPECT_EQ(MicroFirmwareTypeName(4), "Teminal-Master");
  EXPECT_EQ(MicroFirmwareTypeName(9), "Unknown Firmware (9)");
}

}  // namespace
