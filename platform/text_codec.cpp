/*
 * Converts between bytes and text in UTF-8, UTF-8 with a byte-order mark, and Windows-1252.
 * DecodeText picks the first of these that fits the bytes and reports which one it chose.
 * EncodeText writes a text back in the encoding it is given, so a file that is read and then
 * rewritten keeps its form.
 */
#include "platform/text_codec.h"

namespace zov {
namespace {

// 0x80..0x9F of Windows-1252; the five unassigned bytes map to the C1 controls,
// as the Windows conversion does, so every byte round-trips.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

// Accepts only shortest forms. Lead bytes C0, C1 and F5..FF are refused outright. The decoded
// value is then checked against the lowest value for its length, against the surrogate range and
// against U+10FFFF.
bool IsValidUtf8(const QByteArray& bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
  const qsizetype n = bytes.size();
  qsizetype i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    int extra;
    char32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // The last continuation byte sits at i + extra, which must still lie inside the array; a
    // two-byte lead as the final byte fails here.
    if (i + extra >= n) return false;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char cc = p[i + k];
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
      return false;
    i += extra + 1;
  }
  return true;
}

QString DecodeWindows1252(const QByteArray& bytes) {
  QString out;
  out.resize(bytes.size());
  QChar* d = out.data();
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    d[i] = (c >= 0x80 && c <= 0x9F) ? QChar(kCp1252High[c - 0x80]) : QChar(c);
  }
  return out;
}

QString DecodeUtf8(QByteArrayView bytes) {
  QString marks;
  while (bytes.startsWith("\xEF\xBB\xBF")) {
    marks += QChar(0xFEFF);
    bytes = bytes.sliced(3);
  }
  return marks + QString::fromUtf8(bytes);
}

QByteArray EncodeWindows1252(const QString& text) {
  QByteArray out;
  out.reserve(text.size());
  for (const QChar ch : text) {
    const char16_t u = ch.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
      out.append(static_cast<char>(u));
      continue;
    }
    char mapped = '?';
    for (int k = 0; k < 32; ++k) {
      if (kCp1252High[k] == u) {
        mapped = static_cast<char>(0x80 + k);
        break;
      }
    }
    out.append(mapped);
  }
  return out;
}

QString DecodeText(const QByteArray& bytes, TextEncoding* detected) {
  TextEncoding enc;
  QString text;
  if (bytes.startsWith("\xEF\xBB\xBF") && IsValidUtf8(bytes.mid(3))) {
    enc = TextEncoding::Utf8Bom;
    text = DecodeUtf8(QByteArrayView(bytes).sliced(3));
  } else if (IsValidUtf8(bytes)) {
    enc = TextEncoding::Utf8;
    text = DecodeUtf8(bytes);
  } else {
    enc = TextEncoding::Windows1252;
    text = DecodeWindows1252(bytes);
  }
  if (detected) *detected = enc;
  return text;
}

QByteArray EncodeText(const QString& text, TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf8Bom:
      return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case TextEncoding::Windows1252:
      return EncodeWindows1252(text);
    case TextEncoding::Utf8:
      // Example: U+FEFF followed by "abc" becomes a mark, the encoded U+FEFF, then "abc".
      // DecodeText takes the first mark as the file's and keeps the second as the character.
      // Without the extra mark, that character would be read as the file's mark and lost.
      if (text.startsWith(QChar(0xFEFF))) return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
      break;
  }
  return text.toUtf8();
}

}  // namespace zov
