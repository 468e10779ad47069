/*
 * Parses and formats numbers under the program's text rules. Integers go through TextToInt;
 * decimals through ParseDecimalPart, which first tries the quick ReadPlainDecimal and only then
 * the general parser behind ToFinite, with ParseDecimal, FieldToFloat and TakeHashFactor built on
 * it. Fixed-point output comes from FixedText, which FormatFixed pads, FormatFixedComma fills with
 * zeros and gives a ',' and FormatUpToDecimals trims. The remaining helpers convert bits, BCD, hex
 * digits and JSON escapes, and no function keeps state between calls.
 */
#include "core/text_conversions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

bool ToFinite(const QString& text, double* value) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

// A plain "-123.45" (',' or '.' as the point) read without the general number parser,
// which costs much per cell of a long log; the double is the same correctly rounded
// value. False for any other form, which the general parser then reads.
bool ReadPlainDecimal(QStringView text, double* value) {
  constexpr qsizetype kMaxLength = 24;
  // Longer texts go to the general parser; the buffer needs no terminator, since from_chars is
  // given an end pointer.
  if (text.isEmpty() || text.size() > kMaxLength) return false;
  char buffer[kMaxLength];
  qsizetype before = 0, after = 0;
  bool point = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c >= u'0' && c <= u'9')
      ++(point ? after : before);
    else if (c == u'-' && i == 0)
      ;
    else if ((c == u'.' || c == u',') && !point && before > 0)
      point = true;
    else
      return false;
    // from_chars knows only '.', so ',' is written as '.': "-12,5" is read as "-12.5".
    buffer[i] = c == u',' ? '.' : static_cast<char>(c);
  }
  // A lone "-", "5." and ".5" are left to the general parser.
  if (before == 0 || (point && after == 0)) return false;
  const char* end = buffer + text.size();
  const std::from_chars_result read = std::from_chars(buffer, end, *value);
  // Succeeds only when the whole buffer was used.
  return read.ec == std::errc() && read.ptr == end;
}

}  // namespace

bool TextToInt(const QString& text, int* value) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return false;
  for (qsizetype i = 0; i < t.size(); ++i) {
    const char16_t c = t[i].unicode();
    if (c >= u'0' && c <= u'9') continue;
    // A sign is allowed only in front of at least one digit, so "+" or "-" alone is false.
    if (i == 0 && (c == u'-' || c == u'+') && t.size() > 1) continue;
    return false;
  }
  bool ok = false;
  // toInt fails on overflow: "3000000000" gives false and leaves *value untouched.
  const int v = t.toInt(&ok);
  if (ok) *value = v;
  return ok;
}

double ParseFloatText(const QString& text) {
  QString t = text;
  const int comma = t.indexOf(QLatin1Char(','));
  // Only the first ',' becomes '.': "1,234,5" turns into "1.234,5", which is no number and gives
  // 0.
  if (comma >= 0) t[comma] = QLatin1Char('.');
  double v = 0;
  return ToFinite(t, &v) ? v : 0.0;
}

double ParseDecimalPart(const QString& text, int from, int count, int& decimals) {
  decimals = 0;
  if (from < 1 || count <= 0) return 0.0;
  // `from` counts from 1: "A12,50" with from 2 and count 5 reads "12,50", giving 12.5 with 2
  // decimals.
  const QStringView part = QStringView(text).mid(from - 1, count).trimmed();
  qsizetype sep = -1;
  for (qsizetype i = 0; i < part.size() && sep < 0; ++i)
    if (part[i] == QLatin1Char(',') || part[i] == QLatin1Char('.')) sep = i;
  double v = 0;
  if (!ReadPlainDecimal(part, &v)) {
    QString dotted = part.toString();
    if (sep >= 0) dotted[sep] = QLatin1Char('.');
    if (!ToFinite(dotted, &v)) return 0.0;
  }
  // The count of characters after the first separator of the trimmed part, so trailing zeros
  // count: "12,50" gives 2.
  if (sep >= 0) decimals = static_cast<int>(part.size() - sep - 1);
  return v;
}

double ParseDecimal(const QString& text, int from, int count) {
  int decimals = 0;
  return ParseDecimalPart(text, from, count, decimals);
}

double FieldToFloat(const QString& text) {
  const int colon = text.indexOf(QLatin1Char(':'));
  // A ':' in the first place keeps the whole text, which then reads as 0.
  const QString head = colon > 0 ? text.left(colon) : text;
  return ParseDecimal(head, 1, head.size());
}

int TextDigitsToInt(const QString& text) {
  QString kept;
  for (const QChar c : text)
    if (c == QLatin1Char('-') || (c.unicode() >= u'0' && c.unicode() <= u'9')) kept += c;
  int v = 0;
  return TextToInt(kept, &v) ? v : 0;
}

long long DigitsNumber(const QString& text, int maxDigits) {
  // Eighteen digits always fit in a long long; text without digits gives 0.
  return DigitsOnly(text).left(std::clamp(maxDigits, 0, 18)).toLongLong();
}

QString DigitsOnly(const QString& text) {
  QString digits;
  for (const QChar c : text)
    if (c.isDigit()) digits += c;
  return digits;
}

QString ReplaceAll(const QString& text, const QString& pattern, const QString& replacement) {
  // An empty pattern returns the text unchanged.
  if (pattern.isEmpty()) return text;
  QString out = text;
  return out.replace(pattern, replacement, Qt::CaseSensitive);
}

QString IntText(long long n) { return QString::number(n); }

QString IntToTextRight(long long n, int width) { return QString::number(n).rightJustified(width, QLatin1Char(' ')); }

namespace {

// Zeros go between the sign and the digits.
QString ZerosAfterSign(const QString& text, int width) {
  const bool negative = text.startsWith(QLatin1Char('-'));
  const QString body = negative ? text.mid(1) : text;
  // The sign counts toward the width, and a text already longer than the width is not cut.
  const int digits = negative ? width - 1 : width;
  return (negative ? QStringLiteral("-") : QString()) + body.rightJustified(digits, QLatin1Char('0'));
}

}  // namespace

QString IntToTextZero(long long n, int width) { return ZerosAfterSign(QString::number(n), width); }

QString ZeroPadInt(long long n, int width) {
  // The magnitude is taken as unsigned, so the smallest long long can be negated as well.
  const QString digits = QString::number(n < 0 ? -static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n));
  return (n < 0 ? QStringLiteral("-") : QString()) + digits.rightJustified(width, QLatin1Char('0'));
}

QString PadText(const QString& text, int width, bool left) {
  return left ? text.rightJustified(width, QLatin1Char(' ')) : text.leftJustified(width, QLatin1Char(' '));
}

QString BoolToText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

namespace {

// The value with `decimals` places, as the printf family gives it: exact decimal rounding
// of the binary value, ties to even. Places beyond the fifteenth significant digit are 0.
QString FixedText(double x, int decimals) {
  if (!std::isfinite(x)) return QString::number(x);
  decimals = std::clamp(decimals, 0, 18);
  const double magnitude = std::fabs(x);
  // The count of digits before the point: 123.4 gives 3, anything below 1 gives 0.
  const int intDigits = magnitude >= 1.0 ? static_cast<int>(std::floor(std::log10(magnitude))) + 1 : 0;
  char buffer[400];
  // More than 15 integer digits switch to exponent form with 15 significant digits and ignore
  // `decimals`: 1e16 gives "1.00000000000000E+16".
  if (intDigits > 15) {
    std::snprintf(buffer, sizeof buffer, "%.14E", x);
    return QString::fromLatin1(buffer);
  }
  // 12345.678 with 15 decimals has 5 integer digits, so it is printed with 10 decimals and padded
  // with 5 zeros.
  const int shown = intDigits > 0 ? std::min(decimals, 15 - intDigits) : decimals;
  // Exact decimal rounding as the C library's printf gives it (an exact tie to even; Qt's
  // own formatting would not), without printf's cost per cell of long logs.
  const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, shown);
  QString text = QString::fromLatin1(buffer, written.ptr - buffer);
  if (shown < decimals) {
    // With 15 integer digits nothing is printed after the point, so the point is added before the
    // zeros.
    if (shown == 0) text += QLatin1Char('.');
    text += QString(decimals - shown, QLatin1Char('0'));
  }
  // A value that rounds to nothing has no sign.
  if (text.startsWith(QLatin1Char('-')) && text.count(QLatin1Char('0')) + text.count(QLatin1Char('.')) == text.size() - 1)
    text.remove(0, 1);
  return text;
}

}  // namespace

QString FormatFixed(double x, int width, int decimals) {
  return FixedText(x, decimals).rightJustified(width, QLatin1Char(' '));
}

QString FormatFixedComma(double x, int width, int decimals) {
  // -1.5 with width 6 and 2 decimals gives "-1.50", then "-01.50", then "-01,50".
  QString text = ZerosAfterSign(FixedText(x, decimals), width);
  const int point = text.indexOf(QLatin1Char('.'));
  if (point >= 0) text[point] = QLatin1Char(',');
  return text;
}

QString FormatUpToDecimals(double x, int decimals) {
  QString text = FixedText(x, decimals);
  if (text.contains(QLatin1Char('.'))) {
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  }
  if (text == QLatin1String("-0")) text = QStringLiteral("0");
  return text;
}

std::optional<int> CopyToInt(const QString& text, int from, int count) {
  int v = 0;
  // A negative count would make mid take the rest of the text, so it is rejected.
  if (from < 1 || count < 0 || !TextToInt(text.mid(from - 1, count), &v)) return std::nullopt;
  return v;
}

int BinaryTextToInt(const QString& text) {
  int value = 0;
  // Any character other than '1' counts as a 0 bit: "1x1" gives 5.
  for (const QChar c : text) value = value * 2 + (c == QLatin1Char('1') ? 1 : 0);
  return value;
}

QString TextAfterColon(const QString& text) {
  const int colon = text.indexOf(QLatin1Char(':'));
  return colon < 0 ? text : text.mid(colon + 1);
}

void TakeHashFactor(const QString& text, int position, double& value, QString& head) {
  // For "Cotton#1,5" with position 7, head is "Cotton" and value is multiplied by 1.5.
  head = text.left(std::max(position - 1, 0));
  value *= FieldToFloat(text.mid(std::max(position, 0), std::max(position + 4, 0)));
}

QString MakeSafeFileName(const QString& text) {
  if (text.isEmpty()) return QStringLiteral("_");
  QString out = text;
  for (QChar& c : out) {
    const char16_t u = c.unicode();
    const bool keep = u == u' ' || u == u'-' || u == u'.' || u == u':' || u == u'_' || (u >= u'0' && u <= u'9') ||
                      (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
    // Each character outside the kept set becomes '_', so the length stays the same: "a/b?.txt"
    // gives "a_b_.txt".
    if (!keep) c = QLatin1Char('_');
  }
  return out;
}

// Only the low four bits are used: 26 gives 'A'.
QChar HexDigit(int value) { return QLatin1Char("0123456789ABCDEF"[value & 15]); }

QString ByteToHex(std::uint8_t value) { return QString(HexDigit(value >> 4)) + HexDigit(value); }

int BcdToInt(std::uint16_t value) {
  // Each nibble is weighted by its decimal place: 0x1234 gives 1234.
  return ((value >> 12) & 15) * 1000 + ((value >> 8) & 15) * 100 + ((value >> 4) & 15) * 10 + (value & 15);
}

void SplitNibbles(std::uint8_t value, std::uint8_t& high, std::uint8_t& low) {
  high = value >> 4;
  low = value & 15;
}

void BitToByteMask(int n, bool first, std::uint8_t& a, std::uint8_t& b) {
  a = b = 0;
  // An n outside 1..8 leaves both bytes 0.
  if (n < 1 || n > 8) return;
  (first ? a : b) = static_cast<std::uint8_t>(1u << (n - 1));
}

// The range check keeps the shift below 32: n = 0 or 33 gives false.
bool IsBitSet(int n, std::uint32_t mask) { return n >= 1 && n <= 32 && (mask >> (n - 1)) & 1u; }

void ClearBit(int n, std::uint32_t& set) {
  // An n outside 0..31 leaves the set unchanged.
  if (n >= 0 && n < 32) set &= ~(1u << n);
}

int NthSetBitMask(int n, int value) {
  int seen = 0;
  for (int bit = 0; bit < 4; ++bit) {
    // For value 0b1010, n = 1 gives 2 and n = 2 gives 8; n = 0 never matches and gives -1.
    if ((value >> bit) & 1 && ++seen == n) return 1 << bit;
  }
  return -1;
}

int ByteToPercent(std::uint8_t code) { return code <= 200 ? code : code + 99; }

int FahrenheitToCelsius(std::uint8_t fahrenheit) {
  // 33 °F is 0.56 °C and gives 1; anything at or below 32 °F gives 0.
  const int celsius = static_cast<int>(std::nearbyint((fahrenheit - 32) * 5.0 / 9.0));
  return celsius > 0 ? celsius : 0;
}

QString JsonEscape(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar ch : text) {
    const char16_t c = ch.unicode();
    switch (c) {
      case u'\b': out += QLatin1String("\\b"); continue;
      case u'\t': out += QLatin1String("\\t"); continue;
      case u'\n': out += QLatin1String("\\n"); continue;
      case u'\f': out += QLatin1String("\\f"); continue;
      case u'\r': out += QLatin1String("\\r"); continue;
      case u'"': out += QLatin1String("\\\""); continue;
      // '/' is escaped too.
      case u'/': out += QLatin1String("\\/"); continue;
      case u'\\': out += QLatin1String("\\\\"); continue;
      default: break;
    }
    if (c < 32 || c > 126)
      out += QStringLiteral("\\u") + QStringLiteral("%1").arg(static_cast<unsigned>(c), 4, 16, QLatin1Char('0')).toUpper();
    else
      out += ch;
  }
  return out;
}
