#pragma once
// Number parsing with the program's own rules: ',' or '.' as decimal separator, a
// comment after ':' ignored where the caller says so, 0 when the text is no number.
#include <QString>

double ParseFloatText(const QString& text);
double ParseDecimalPart(const QString& text, int from, int count, int& decimals);
double ParseDecimal(const QString& text, int from, int count);
double FieldToFloat(const QString& text);
int TextDigitsToInt(const QString& text);
// The digits of a text, in order, everything else dropped ("M-07a" gives "07").
QString DigitsOnly(const QString& text);
// The number the first `maxDigits` (at most 18) of those digits spell; 0 without digits.
long long DigitsNumber(const QString& text, int maxDigits);
// A whole text as a decimal integer (optional sign); false when it is not one.
bool TextToInt(const QString& text, int* value);

#include <cstdint>
#include <optional>

QString ReplaceAll(const QString& text, const QString& pattern, const QString& replacement);
inline int MaxOf(int a, int b) { return a > b ? a : b; }
inline int MinOf(int a, int b) { return a < b ? a : b; }
QString IntText(long long n);
QString IntToTextRight(long long n, int width);  // blanks in front
QString IntToTextZero(long long n, int width);   // zeros after a '-': -7, 4 gives -007
QString ZeroPadInt(long long n, int width);      // at least width digits: -7, 4 gives -0007
QString PadText(const QString& text, int width, bool left);
QString BoolToText(bool b);  // "True" / "False"
// Fixed-point text (15 significant digits, '.' as separator, ties to even), blanks in front
// up to width.
QString FormatFixed(double x, int width, int decimals);
// The same padded with '0' after a '-', with ',' as the decimal separator.
QString FormatFixedComma(double x, int width, int decimals);
// At most `decimals` decimals and none that end in 0 ("0.#", "0.##"): 1.25 with one
// decimal gives "1.2", 40.0 gives "40"; '.' as separator, ties to even.
QString FormatUpToDecimals(double x, int decimals);

// The integer of count characters from `from` (1-based); nothing when they are not one.
std::optional<int> CopyToInt(const QString& text, int from, int count);
int BinaryTextToInt(const QString& text);
QString TextAfterColon(const QString& text);
// For names such as "Cotton#1,5" with the '#' at `position` (1-based): head is the text
// before it, value is multiplied by the number after it.
void TakeHashFactor(const QString& text, int position, double& value, QString& head);
QString MakeSafeFileName(const QString& text);

QChar HexDigit(int value);  // 0..15, upper case
QString ByteToHex(std::uint8_t value);
int BcdToInt(std::uint16_t value);
void SplitNibbles(std::uint8_t value, std::uint8_t& high, std::uint8_t& low);
// a := b := 0, then the one chosen by `first` gets bit n - 1.
void BitToByteMask(int n, bool first, std::uint8_t& a, std::uint8_t& b);
bool IsBitSet(int n, std::uint32_t mask);   // n counted from 1
void ClearBit(int n, std::uint32_t& set);  // n counted from 0
int NthSetBitMask(int n, int value);        // among bits 0..3; -1 when fewer are set
int ByteToPercent(std::uint8_t code);       // 201..255 give 300..354
int FahrenheitToCelsius(std::uint8_t fahrenheit);

// JSON string content: control characters and everything outside printable ASCII escaped.
QString JsonEscape(const QString& text);
