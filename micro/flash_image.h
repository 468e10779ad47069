#pragma once
// Typed fields of the Micro flash image (MicroFlashImage). Every field is one row of a
// single layout table; the accessors, the card thread's reports, the set-up export and
// the tests all address the image through that table, so an offset is written down once.
//
// Numbers are little-endian and unaligned; reals are 8-byte IEEE little-endian. Texts
// are fixed arrays in the program's 8-bit code page: read up to the first NUL or the
// array's end with trailing blanks trimmed, written cut to the array length - 1,
// blank-padded, with a NUL in the last byte. An index outside a field's range reads 0
// (or an empty text) and writes nothing, so it never reaches another page. Bytes that no
// field names are never touched.
#include <QByteArray>
#include <QColor>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "mcu/micro_flash_image.h"

int MicroFlashPageCount();

enum class MicroFieldKind { U8, U16, U32, F64, Bit, Text };

// One field. Indexed fields: index i of [first, last] lies at page + (i - first) / perPage
// (perPage 0: all on one page) and offset + stride * ((i - first) % perPage). A second
// index j of [first2, last2] adds stride2 * (j - first2). For kind Bit the field is a
// `width`-byte bit set and the (first) index picks bit i - first.
struct MicroFieldLayout {
  std::string_view name;
  int page;
  int offset;
  int width;  // bytes; the array length for a text
  MicroFieldKind kind;
  int first = 0, last = 0, stride = 0, perPage = 0;
  int first2 = 0, last2 = 0, stride2 = 0;
};

// The whole table, and one row by its name (nullptr when unknown).
std::span<const MicroFieldLayout> MicroFieldTable();
const MicroFieldLayout* FindMicroField(std::string_view name);

// The image offset (page * 512 + offset) of a field's element, or nothing when an index
// is out of range or the element would run past the image.
std::optional<int> MicroFieldOffset(const MicroFieldLayout& field, int index = 0, int index2 = 0);

// Numbers (U8, U16, U32, Bit as 0/1). Unknown names and bad indexes read 0, write nothing.
std::uint32_t MicroValue(std::string_view name, int index = 0, int index2 = 0);
bool SetMicroValue(std::string_view name, std::uint32_t value, int index = 0, int index2 = 0);
// The image is of a ZADAV system (system type 2).
bool MicroIsZadav();
QString MicroText(std::string_view name, int index = 0);
bool SetMicroText(std::string_view name, const QString& text, int index = 0);
// Energy factor k (1..4) of multivoltage card n: 1.0 when it does not fit in the image.
double MicroEnergyFactor(int card, int k);
bool SetMicroEnergyFactor(int card, int k, double value);

// The raw helpers the named ones use, by page and offset.
std::uint32_t ReadMicroNumber(int imageOffset, int width);
bool WriteMicroNumber(int imageOffset, int width, std::uint32_t value);
QString ReadMicroTextAt(int imageOffset, int length);
bool WriteMicroTextAt(int imageOffset, int length, const QString& text);
// A text array's bytes as the readers take them (also for project files read aside).
QString MicroTextFromBytes(QByteArray bytes);

// The machine's current recipe (page 43 offset 100 + m), kept by the card thread.
int MicroCurrentRecipe(int machine);
void SetMicroCurrentRecipe(int machine, int recipe);

// Names and values the screens use most.
inline constexpr int kMicroProducts = 14;
int MicroMachineCount();                   // page 0's machine count
QString MicroMachineName(int machine);     // 1..25
QString MicroProductName(int product);     // 1..14
QString MicroRecipeName(int recipe);       // 1..100
int MicroRecipeValue(int recipe, int column);     // tenths, column 0..23
int MicroProgramRecipe(int machine, int program); // 1..25, 1..99

// Card info: firmware type name and the packed date of a 4-byte card-info block.
enum class MicroCard { Multivoltage, TerminalSlave, TerminalMaster, PumpControl };
// Image offset of the card-info block of card n (1-based; one each for the master and
// the pump control card), or nothing when out of range.
std::optional<int> MicroCardInfoOffset(MicroCard kind, int n = 1);
QString MicroFirmwareTypeName(std::uint8_t type);
// "YYMMDD" (compact) or "DD:MM:YY" of the card's firmware date.
QString MicroCardDate(MicroCard kind, int n, bool compact);

// The colour of a column colour index (pages 2 and 43): 1..12 the picker's colours,
// anything else white.
QColor MicroPaletteColour(int index);

// Bar of a raw A3 (or, `compressedAir`, A4) value with the page-0 calibration.
double RawToBar(int raw, bool compressedAir);
// One decimal, a blank and the translated "Bar".
QString BarText(double bar);

// Card n's system type name for the caption: "MICRO", "ZADAV", "MICRO+", "MICRO-", else empty.
QString MicroSystemTypeName(int type);
