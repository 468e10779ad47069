/*
 * Converts colour settings between their stored text, the platform's integer colour value and
 * QColor. ColourValueFromText tries a colour name from the table first, then hex after '$' or
 * "0x", then decimal. ColourFromValue turns a value into a paintable colour and maps system
 * colours onto the application palette. ColourValueOf packs a QColor back into the 0x00BBGGRR
 * layout.
 */
#include "core/colour_settings.h"

#include <QApplication>
#include <QPalette>

#include <cstdint>

namespace {

// The top byte marks a system colour, and the low byte then selects the system entry, as the names
// in the table pair them.
constexpr std::uint32_t kSystemColour = 0xFF000000u;

struct NamedColour {
  const char* name;
  std::uint32_t value;
};

constexpr NamedColour kNamedColours[] = {
    {"clBlack", 0x000000},      {"clMaroon", 0x000080},     {"clGreen", 0x008000},
    {"clOlive", 0x008080},      {"clNavy", 0x800000},       {"clPurple", 0x800080},
    {"clTeal", 0x808000},       {"clGray", 0x808080},       {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},        {"clLime", 0x00FF00},       {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},       {"clFuchsia", 0xFF00FF},    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},      {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},      {"clMedGray", 0xA4A0A0},    {"clScrollBar", kSystemColour | 0},
    {"clBackground", kSystemColour | 1},        {"clActiveCaption", kSystemColour | 2},
    {"clInactiveCaption", kSystemColour | 3},   {"clMenu", kSystemColour | 4},
    {"clWindow", kSystemColour | 5},            {"clWindowFrame", kSystemColour | 6},
    {"clMenuText", kSystemColour | 7},          {"clWindowText", kSystemColour | 8},
    {"clCaptionText", kSystemColour | 9},       {"clHighlight", kSystemColour | 13},
    {"clHighlightText", kSystemColour | 14},    {"clBtnFace", kSystemColour | 15},
    {"clBtnShadow", kSystemColour | 16},        {"clGrayText", kSystemColour | 17},
    {"clBtnText", kSystemColour | 18},          {"clInactiveCaptionText", kSystemColour | 19},
    {"clBtnHighlight", kSystemColour | 20},     {"clInfoText", kSystemColour | 23},
    {"clInfoBk", kSystemColour | 24},
};

}  // namespace

int ColourValueFromText(const QString& text, int defaultValue) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return defaultValue;
  // Names match without regard to case and are tried before any number parsing. "clRed" gives
  // 0x0000FF, with red in the low byte.
  for (const NamedColour& c : kNamedColours)
    if (t.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) return static_cast<int>(c.value);
  bool ok = false;
  qint64 value = 0;
  if (t.startsWith(QLatin1Char('$')))
    value = t.mid(1).toLongLong(&ok, 16);
  else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
    value = t.mid(2).toLongLong(&ok, 16);
  else
    value = t.toLongLong(&ok, 10);
  // Accepts anything that fits either a signed or an unsigned 32-bit value, and the cast then
  // wraps. "$FF000005" (4278190085) comes back as the int -16777211, which ColourFromValue reads
  // as a system colour.
  if (!ok || value < INT32_MIN || value > UINT32_MAX) return defaultValue;
  return static_cast<int>(static_cast<std::uint32_t>(value));
}

QColor ColourFromValue(int value) {
  const auto v = static_cast<std::uint32_t>(value);
  if ((v & 0xFF000000u) == kSystemColour) {
    const QPalette palette = QApplication::palette();
    // Only some system indices have a palette role here. Every other index, such as 1
    // (clBackground) or an index not in the table, falls back to the window colour.
    switch (v & 0xFFu) {
      case 2:
      case 13: return palette.color(QPalette::Highlight);
      case 5: return palette.color(QPalette::Base);
      case 8: return palette.color(QPalette::WindowText);
      case 9:
      case 14: return palette.color(QPalette::HighlightedText);
      case 15: return palette.color(QPalette::Button);
      case 18: return palette.color(QPalette::ButtonText);
      case 24: return palette.color(QPalette::ToolTipBase);
      default: return palette.color(QPalette::Window);
    }
  }
  // Red is the low byte, so 0x0000FF gives QColor(255, 0, 0). The top byte of a value that is not
  // a system colour is ignored.
  return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

int ColourValueOf(const QColor& colour) {
  const QColor rgb = colour.toRgb();
  // Alpha is dropped and the result never carries the system marker, so a palette colour comes
  // back as its plain RGB value.
  return rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16);
}
