/*
 * Checks the program's helper functions against tables of expected results: number and text
 * formatting with ties-to-even rounding, text, number and bit parsing, JSON members, date texts
 * and time spans, and lookups that read settings, chart, language and picture files. The TEST_F
 * cases use the ClockedTree fixture, named Utilities here. Its tree member writes the files the
 * helpers read, and its clock member is moved by hand, so no test waits on real time. Most tables
 * stream the row's input or expected text into the failure message, so a failing row names itself.
 */
#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/text_conversions.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "tests/core/clocked_tree.h"

#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Utilities = zov::test::ClockedTree;

TEST(TextConversions, PaddingAndFixedPointWithTiesToEven) {
  // Each pair holds the result, computed when the array is built, and the text it must equal.
  const std::pair<QString, const char*> cases[] = {
      {IntToTextZero(-7, 4), "-007"},
      {IntToTextZero(42, 4), "0042"},
      {IntToTextZero(12345, 3), "12345"},
      {IntToTextRight(42, 5), "   42"},
      {ZeroPadInt(-7, 4), "-0007"},
      {ZeroPadInt(5, 3), "005"},
      {PadText(QStringLiteral("ab"), 4, true), "  ab"},
      {PadText(QStringLiteral("ab"), 4, false), "ab  "},
      {BoolToText(true), "True"},
      {FormatFixed(2.5, 0, 0), "2"},
      {FormatFixed(3.5, 0, 0), "4"},
      {FormatFixed(-2.5, 0, 0), "-2"},
      {FormatFixed(0.125, 0, 2), "0.12"},
      {FormatFixed(0.375, 0, 2), "0.38"},
      {FormatFixed(-0.4, 0, 0), "0"},
      {FormatFixed(12.345, 8, 1), "    12.3"},
      {FormatFixed(1234.5, 3, 2), "1234.50"},
      {FormatFixed(1.0 / 3.0, 0, 17), "0.33333333333333331"},
      {FormatFixed(123456789012.2571, 0, 6), "123456789012.257000"},
      {FormatFixedComma(-3.5, 6, 1), "-003,5"},
      {FormatFixedComma(2.25, 6, 1), "0002,2"},
      {FormatFixedComma(7, 3, 0), "007"},
      {FormatUpToDecimals(40, 1), "40"},
      {FormatUpToDecimals(12.5, 1), "12.5"},
      {FormatUpToDecimals(1.25, 1), "1.2"},
      {FormatUpToDecimals(1.25, 2), "1.25"},
      {FormatUpToDecimals(2.5, 2), "2.5"},
      {FormatUpToDecimals(0.001, 2), "0"},
      {FormatUpToDecimals(-0.001, 2), "0"},
      {FormatUpToDecimals(-7.10, 2), "-7.1"},
  };
  for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, QLatin1String(expected)) << expected;
}

TEST(TextConversions, DigitsOnlyKeepsTheDigitsInOrder) {
  // DigitsOnly drops every non-digit and keeps leading zeros, so M-07a gives 07.
  const std::pair<const char*, const char*> rows[] = {{"M-07a", "07"}, {"12-345", "12345"}, {"????", ""}, {"", ""}, {"4711", "4711"}};
  for (const auto& [text, digits] : rows) EXPECT_EQ(DigitsOnly(QLatin1String(text)), QLatin1String(digits)) << text;
  // DigitsNumber reads at most the given count of digits: 12345678901 with 9 keeps the first nine,
  // and a text without digits gives 0.
  EXPECT_EQ(DigitsNumber(QStringLiteral("pc-0471a1"), 9), 4711);
  EXPECT_EQ(DigitsNumber(QStringLiteral("12345678901"), 9), 123456789);
  EXPECT_EQ(DigitsNumber(QStringLiteral("none"), 9), 0);
}

// Plain numbers and the other forms the general number reader takes give the same
// values and decimal counts.
TEST(TextConversions, DecimalPartsInEveryForm) {
  struct Case {
    const char* text;
    double value;
    int decimals;
  };
  // The separator may be a comma or a point, and decimals counts the characters after it, so 1.5e1
  // reports 3 while 1e3 reports 0. Two separators, trailing letters, an empty text, a lone sign
  // and an overflowing exponent all give 0 with 0 decimals.
  const Case cases[] = {
      {"12,5", 12.5, 1},   {" -3.25 ", -3.25, 2}, {"007", 7.0, 0},         {"0.1", 0.1, 1},
      {"1e3", 1000.0, 0},  {"+4", 4.0, 0},        {"1.5e1", 15.0, 3},      {"1,2.3", 0.0, 0},
      {"12a", 0.0, 0},     {"", 0.0, 0},          {"-", 0.0, 0},           {"1e999", 0.0, 0},
      {"123456789012345678901234", 123456789012345678901234.0, 0},  // past the plain reader's length
      {"2.675", 2.675, 3},
  };
  for (const Case& c : cases) {
    // decimals starts at -1, so a row passes only if the call writes it.
    int decimals = -1;
    EXPECT_DOUBLE_EQ(ParseDecimalPart(QString::fromLatin1(c.text), 1, 40, decimals), c.value) << c.text;
    EXPECT_EQ(decimals, c.decimals) << c.text;
  }
  int decimals = 0;
  // The start is 1-based and the length counts characters: five characters from position 3 of
  // ab17,25cd are 17,25.
  EXPECT_DOUBLE_EQ(ParseDecimalPart(QStringLiteral("ab17,25cd"), 3, 5, decimals), 17.25);
  EXPECT_EQ(decimals, 2);
}

TEST(TextConversions, ParsingAndNamesOfTheProgramsOwnRules) {
  EXPECT_DOUBLE_EQ(ParseFloatText(QStringLiteral("3,25")), 3.25);
  EXPECT_DOUBLE_EQ(ParseFloatText(QString()), 0.0);
  // FieldToFloat reads only the text before the first colon, so with nothing before it, as in :5,
  // the result is 0.
  EXPECT_DOUBLE_EQ(FieldToFloat(QStringLiteral("12,5:litres")), 12.5);
  EXPECT_DOUBLE_EQ(FieldToFloat(QStringLiteral(":5")), 0.0);
  // CopyToInt takes a 1-based start and a length. ab123cd from 3 for 3 is 123, while ab12x yields
  // 12x, which is no number, so there is no value.
  EXPECT_EQ(CopyToInt(QStringLiteral("ab123cd"), 3, 3), 123);
  EXPECT_EQ(CopyToInt(QStringLiteral("ab12x"), 3, 3), std::nullopt);
  EXPECT_EQ(BinaryTextToInt(QStringLiteral("00101")), 5);
  // A character other than 1 counts as a zero bit, so 1x1 reads as 101, which is 5.
  EXPECT_EQ(BinaryTextToInt(QStringLiteral("1x1")), 5);
  EXPECT_EQ(TextAfterColon(QStringLiteral("Water:litres:x")), QStringLiteral("litres:x"));
  EXPECT_EQ(TextAfterColon(QStringLiteral("Water")), QStringLiteral("Water"));
  // Replacement is case-sensitive: both lower-case a's change and the A stays.
  EXPECT_EQ(ReplaceAll(QStringLiteral("a.b.A"), QStringLiteral("a"), QStringLiteral("x")), QStringLiteral("x.b.A"));
  double kilo = 10;
  QString head;
  // The text before the hash becomes head, and the comma number after it multiplies kilo: 10 x 1,5
  // = 15.
  TakeHashFactor(QStringLiteral("Cotton#1,5"), 7, kilo, head);
  EXPECT_EQ(head, QStringLiteral("Cotton"));
  EXPECT_DOUBLE_EQ(kilo, 15.0);
  // Slash and star become underscores, and an empty name becomes one underscore. Colon, point,
  // space, hyphen and underscore are kept, and a non-ASCII letter given as UTF-8 bytes becomes a
  // single underscore.
  const std::pair<const char*, const char*> names[] = {
      {"A/B*C", "A_B_C"}, {"", "_"}, {"x:1.txt", "x:1.txt"}, {"\xC3\x98l", "_l"}, {"a b-c_d", "a b-c_d"}};
  for (const auto& [text, expected] : names)
    EXPECT_EQ(MakeSafeFileName(QString::fromUtf8(text)), QString::fromUtf8(expected)) << text;
}

TEST(TextConversions, BitsBytesAndUnits) {
  // Each hex digit of a BCD value is one decimal digit, so 0x2519 reads 2519.
  EXPECT_EQ(BcdToInt(0x2519), 2519);
  EXPECT_EQ(ByteToHex(0xAF), QStringLiteral("AF"));
  EXPECT_EQ(HexDigit(11), QLatin1Char('B'));
  std::uint8_t high = 0, low = 0;
  SplitNibbles(0x9C, high, low);
  EXPECT_EQ(high, 9);
  EXPECT_EQ(low, 12);
  std::uint8_t a = 7, b = 7;
  // The bit number counts from 1 here: bit 3 gives the byte mask 4 = 1 << (3 - 1) in b, and a is
  // set to 0.
  BitToByteMask(3, false, a, b);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 4);
  EXPECT_TRUE(IsBitSet(1, 1));
  EXPECT_FALSE(IsBitSet(2, 1));
  std::uint32_t set = 0b1111;
  // ClearBit counts from 0: bit 3 of 0b1111 is the 8, which leaves 0b0111.
  ClearBit(3, set);
  EXPECT_EQ(set, 0b0111u);
  // NthSetBitMask returns the mask of the nth set bit. In 0b1010 the second set bit is 8, and
  // asking for a third gives -1.
  EXPECT_EQ(NthSetBitMask(2, 0b1010), 8);
  EXPECT_EQ(NthSetBitMask(3, 0b1010), -1);
  EXPECT_EQ(NthSetBitMask(1, 0b110000), -1);  // only bits 0..3 count
  // Codes up to 200 are the percent itself. Above 200 the percent is the code plus 99, so 201
  // gives 300 and 255 gives 354.
  const std::pair<int, int> percents[] = {{200, 200}, {201, 300}, {255, 354}, {0, 0}};
  for (const auto& [code, percent] : percents) EXPECT_EQ(ByteToPercent(code), percent) << code;
  // Results are rounded, not cut: 33 degrees F is 0.56 degrees C and reads 1, and 0 degrees F
  // reads 0 rather than a negative value.
  const std::pair<int, int> celsius[] = {{212, 100}, {32, 0}, {33, 1}, {0, 0}, {50, 10}, {41, 5}};
  for (const auto& [f, c] : celsius) EXPECT_EQ(FahrenheitToCelsius(f), c) << f;
}

TEST(TextConversions, JsonMembers) {
  EXPECT_EQ(JsonEscape(QString::fromUtf8("a\"b/c\\\n\t\xC3\xA9\x01~")),
            QStringLiteral("a\\\"b\\/c\\\\\\n\\t\\u00E9\\u0001~"));
  // Each Add call appends to list, with ", " between members and no braces around them. An empty
  // string value is written as null.
  QString list;
  JsonAddString(QStringLiteral("name"), QString(), list);
  JsonAddString(QStringLiteral("text"), QStringLiteral("x\"y"), list);
  JsonAddInt(QStringLiteral("kilo"), -12, list);
  JsonAddBool(QStringLiteral("on"), true, list);
  EXPECT_EQ(list, QStringLiteral("\"name\": null, \"text\": \"x\\\"y\", \"kilo\": -12, \"on\": true"));
}

TEST_F(Utilities, DateTextsAndSpans) {
  const QDateTime fallback(QDate(2000, 1, 1), QTime(0, 0));
  // The point and slash forms put the day first, day and month may lack a leading zero, and a date
  // alone gives midnight. Any text the reader cannot take, an impossible month included, returns
  // the fallback unchanged.
  const std::pair<const char*, QDateTime> parsed[] = {
      {"05.03.2024", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
      {"2024-03-05 10:15:30", QDateTime(QDate(2024, 3, 5), QTime(10, 15, 30))},
      {"05.03.2024 23:59:58", QDateTime(QDate(2024, 3, 5), QTime(23, 59, 58))},
      {"5/3/2024", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
      {"5.3.2024 7:05:00", QDateTime(QDate(2024, 3, 5), QTime(7, 5))},
      {"2024-13-01", fallback},
      {"garbage", fallback},
      {"", fallback},
  };
  for (const auto& [text, expected] : parsed)
    EXPECT_EQ(ParseDateTimeText(QLatin1String(text), fallback), expected) << text;

  const QDateTime t(QDate(2024, 3, 5), QTime(10, 15, 30));
  EXPECT_EQ(FormatDateTimeIso(t), QStringLiteral("2024-03-05 10:15:30"));
  EXPECT_EQ(DateTimeText(t), QStringLiteral("05.03.2024 10:15:30"));
  // The count is in tenths, so 15 adds 1.5 seconds.
  EXPECT_EQ(AddTenthsOfSecond(15, t), t.addMSecs(1500));
  // 1.5 s becomes 2 and -1.5 s becomes -2, so the sign does not change how a span rounds.
  EXPECT_EQ(RoundSecondsBetween(t, t.addMSecs(1500)), 2);
  EXPECT_EQ(RoundSecondsBetween(t, t.addMSecs(2500)), 2);  // ties to even
  EXPECT_EQ(RoundSecondsBetween(t, t.addMSecs(-1500)), -2);
  EXPECT_EQ(DateTimeToSeconds(SecondsToDateTime(90)), 90);
  // A day is 86400 seconds, so 43200 is half a day.
  EXPECT_DOUBLE_EQ(SecondsToDays(43200), 0.5);

  // Day 1 is Sunday. A number outside the week, and month 0, give fixed unknown texts.
  EXPECT_EQ(DayName(1), QStringLiteral("Sunday"));
  EXPECT_EQ(DayName(4), QStringLiteral("Wedensday"));
  EXPECT_EQ(DayName(8), QStringLiteral("Unknown day"));
  EXPECT_EQ(MonthName(12), QStringLiteral("December "));
  EXPECT_EQ(MonthName(0), QStringLiteral("Unknown"));
}

TEST_F(Utilities, TickElapsedOnTheClockSeam) {
  EXPECT_TRUE(TickElapsed(0, 0));
  // The start comes from the tick source the fixture's clock drives, so Advance moves time without
  // waiting.
  const std::int64_t start = zov::TickMs();
  EXPECT_FALSE(TickElapsed(start, 1.5));
  // The period is in seconds as a double, so 1.5 is 1500 ms: not yet elapsed after 1499 ms,
  // elapsed at exactly 1500.
  clock.Advance(1499);
  EXPECT_FALSE(TickElapsed(start, 1.5));
  clock.Advance(1);
  EXPECT_TRUE(TickElapsed(start, 1.5));
  EXPECT_TRUE(TickElapsed(zov::TickMs() + 10'000, 1));  // a start ahead counts as 0
}

TEST_F(Utilities, ChartPulsesCountThePartUnitWithTiesToEven) {
  // The chart is written with CRLF lines. ChartPulsesForVolume looks up the row by its number
  // under the named section.
  tree.WriteFile(QStringLiteral("Data/HzChart.ini"),
                 "[Pump]\r\n1=X;10;12;0;15\r\n2=X;10;12\r\n3=X;10;8\r\n4=X;10;4\r\n5=X\r\n6=X;;;;;;;;;;;;-8\r\n");
  const struct {
    int row;
    double volume;
    int pulses, error;
  } cases[] = {
      {1, 2.5, 28, 0},   // 10 + 12 + 0.5 x (12 + 12) x 0.5
      {1, 4.0, 49, 0},   // the 0 repeats 12
      {2, 1.5, 16, 0},   // 10 + 5.5 -> 6
      {3, 1.5, 14, 0},   // 10 + 4.5 -> 4
      {4, 1.5, 14, 0},   // 10 + 3.5 -> 4
      {5, 2.0, 5, 0},    // nothing: a small volume gives 5
      {6, 11.5, 300, -4},
      {9, 12.0, 300, 0},  // no row
  };
  for (const auto& c : cases) {
    // error starts at 99, so each row checks that the call writes it, including the 0 for a
    // missing row.
    int error = 99;
    EXPECT_EQ(ChartPulsesForVolume(QStringLiteral("Pump"), c.row, error, c.volume), c.pulses) << c.row;
    EXPECT_EQ(error, c.error) << c.row;
  }
}

TEST_F(Utilities, WasherStatesAndDosingSteps) {
  // Known states have fixed texts, and any other state shows its number in brackets.
  EXPECT_EQ(WasherStateName(9), QStringLiteral("End of Program."));
  EXPECT_EQ(WasherStateName(14), QStringLiteral("UnKnown (14)"));
  // translated picks between two name sets. Step 1 differs between them, steps out of range give
  // Invalid step either way, and untranslated step 11 names its BCD signal.
  const struct {
    int step;
    bool translated;
    const char* name;
  } steps[] = {{1, true, "Pre Wash"},          {1, false, "Pre-Wash"},        {16, true, "Reset"},
               {20, false, "Program transfer"}, {31, true, "Program transfer"}, {40, true, "Invalid step"},
               {0, false, "Invalid step"},      {11, false, "Signal BCD11"}};
  for (const auto& s : steps) EXPECT_EQ(DosingStepName(s.step, s.translated), QLatin1String(s.name)) << s.step;

  // VarFil chooses the language, and its texts come from the matching file under Language.
  // LoadLanguageFile must run after both files are written for the lookup to see them.
  tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Program]\r\nLanguage=Norsk\r\n");
  tree.WriteFile(QStringLiteral("Language/Norsk.ini"), "[Text]\r\nInvalid step=Ugyldig steg\r\n");
  LoadLanguageFile();
  // Only the translated form goes through the loaded texts, and the untranslated form keeps the
  // English text.
  EXPECT_EQ(DosingStepName(40, true), QStringLiteral("Ugyldig steg"));
  EXPECT_EQ(DosingStepName(40, false), QStringLiteral("Invalid step"));
}

TEST_F(Utilities, SizesAndLineCounts) {
  tree.WriteFile(QStringLiteral("Data/big.bin"), QByteArray(2999, 'x'));
  // 2999 bytes give 2, so the size rounds down, and the file is found though the path spells it
  // BIG.bin. A missing file gives -1.
  EXPECT_EQ(FileSizeKB(tree.Path(QStringLiteral("Data/BIG.bin"))), 2);
  EXPECT_EQ(FileSizeKB(tree.Path(QStringLiteral("Data/none.bin"))), -1);
  // The first line is a header and is not counted. A last line without a line end counts, a bare
  // LF also ends a line, and the trailing empty line of the last body counts too.
  const std::pair<QByteArray, int> counts[] = {
      {"h\r\na\r\nb\r\n", 2}, {"h\r\na", 1}, {"h", 0}, {"", 0}, {"h\na\n\n", 2}};
  for (const auto& [body, lines] : counts) {
    tree.WriteFile(QStringLiteral("Data/c.txt"), body);
    EXPECT_EQ(CountLinesAfterHeader(tree.Path(QStringLiteral("Data/c.txt"))), lines) << body.constData();
  }
  // A missing file counts 0, not the -1 that FileSizeKB gives.
  EXPECT_EQ(CountLinesAfterHeader(tree.Path(QStringLiteral("Data/none.txt"))), 0);
}

TEST_F(Utilities, SettingsLookups) {
  tree.WriteFile(QStringLiteral("Data/VarFil.ini"),
                 "[Program]\r\nActiveUser=Ola\r\n[ZovMail]\r\nRemoveString=a;b;c;d;e;f;g;h;i;j;k\r\n"
                 "[Extractor2]\r\nRedosing36=1;2\r\n");
  EXPECT_EQ(ReadActiveUser(), QStringLiteral("Ola"));
  EXPECT_TRUE(IsRemovedFromReport(QStringLiteral("j")));
  EXPECT_FALSE(IsRemovedFromReport(QStringLiteral("k")));  // the eleventh field
  // Matching is case-sensitive.
  EXPECT_FALSE(IsRemovedFromReport(QStringLiteral("J")));
  // WriteVarFil writes the file the lookups read, and the next call sees the change without a
  // reload.
  WriteVarFil(QStringLiteral("ZovMail"), QStringLiteral("RemoveString"), QStringLiteral("21;23"));
  EXPECT_TRUE(IsRemovedFromReport(QStringLiteral("23")));
  EXPECT_FALSE(IsRemovedFromReport(QString()));  // the eight fields the list leaves empty
  // Redosing36 under [Extractor2] holds a value, so extractor 2 has a redosing setup, while
  // extractor 1 has no section at all.
  EXPECT_TRUE(HasRedosingSetup(2));
  EXPECT_FALSE(HasRedosingSetup(1));
  // Without UseDifferentMsgColor the colour is 255, and setting it to True switches the result.
  EXPECT_EQ(ReadMessageColor(), 255);
  WriteVarFil(QStringLiteral("Program"), QStringLiteral("UseDifferentMsgColor"), QStringLiteral("True"));
  EXPECT_EQ(ReadMessageColor(), 16711680);
  // Colours are stored under "Error" and "Event"; the plural list names read them too.
  tree.WriteFile(QStringLiteral("Data/MsgColour.ini"), "[Error]\r\n29=65280\r\n[Event]\r\n56=16711935\r\n");
  // The given default, 255 here, comes back for a number in neither section, for a number from the
  // other section and for a list name that is not one of the four.
  const struct {
    const char* list;
    int number;
    int expected;
  } colours[] = {
      {"Errors", 29, 65280}, {"Error", 29, 65280},    {"Errors", 30, 255},  {"Events", 56, 16711935},
      {"Event", 56, 16711935}, {"Events", 29, 255}, {"Kalibrer", 29, 255},
  };
  for (const auto& c : colours)
    EXPECT_EQ(ReadMsgColour(QString::fromLatin1(c.list), c.number, 255), c.expected) << c.list << " " << c.number;
}

TEST_F(Utilities, PicturesOfWindowsAndTheirReadErrors) {
  // A 4 x 3 picture saved as Pump.bmp and a file that starts like a BMP but holds no picture give
  // one good load and one failing load.
  QImage picture(4, 3, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(BmpDir + QStringLiteral("Pump.bmp"), "BMP"));
  tree.WriteFile(QStringLiteral("Bmp/Broken.bmp"), "BM not a picture");
  QLabel label;
  // The name is found despite its different case, and the label takes the picture's size.
  LoadControlBitmap(&label, QStringLiteral("pump"));
  EXPECT_EQ(label.pixmap().size(), QSize(4, 3));
  // A missing file leaves the label as it was and writes no error line. Only a file that exists
  // but cannot be read is logged.
  LoadControlBitmap(&label, QStringLiteral("Missing"));
  EXPECT_FALSE(tree.Exists(QStringLiteral("Error/bmpReadErrors.txt")));
  LoadControlBitmap(&label, QStringLiteral("Broken"));
  // The failed read keeps the earlier pixmap.
  EXPECT_EQ(label.pixmap().size(), QSize(4, 3));
  const QByteArray log = tree.ReadFile(QStringLiteral("Error/bmpReadErrors.txt"));
  // The log line starts with the time in the same form DateTimeText gave above, then the error
  // text, and it ends with the file's path and CRLF.
  EXPECT_TRUE(log.startsWith("05.03.2024 10:15:30;File read error:")) << log.constData();
  EXPECT_TRUE(log.endsWith("Bmp/Broken.bmp\r\n")) << log.constData();
}

}  // namespace
