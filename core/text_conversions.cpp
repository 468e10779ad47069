#include "core/text_conversions.h"

#include <QRegularExpression>

#include <cmath>

namespace {

bool ToFinite(const QString& text, double* value) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

}  // namespace

bool TextToInt(const QString& text, int* value) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return false;
  for (qsizetype i = 0; i < t.size(); ++i) {
    const char16_t c = t[i].unicode();
    if (c >= u'0' && c <= u'9') continue;
    if (i == 0 && (c == u'-' || c == u'+') && t.size() > 1) continue;
    return false;
  }
  bool ok = false;
  const int v = t.toInt(&ok);
  if (ok) *value = v;
  return ok;
}

double ParseFloatText(const QString& text) {
  QString t = text;
  const int comma = t.indexOf(QLatin1Char(','));
  if (comma >= 0) t[comma] = QLatin1Char('.');
  double v = 0;
  return ToFinite(t, &v) ? v : 0.0;
}

double ParseDecimalPart(const QString& text, int from, int count, int& decimals) {
  decimals = 0;
  if (from < 1 || count <= 0) return 0.0;
  QString part = text.mid(from - 1, count).trimmed();
  const int sep = part.indexOf(QRegularExpression(QStringLiteral("[,.]")));
  if (sep >= 0) {
    decimals = part.size() - sep - 1;
    part[sep] = QLatin1Char('.');
  }
  double v = 0;
  if (!ToFinite(part, &v)) {
    decimals = 0;
    return 0.0;
  }
  return v;
}

double ParseDecimal(const QString& text, int from, int count) {
  int decimals = 0;
  return ParseDecimalPart(text, from, count, decimals);
}

double FieldToFloat(const QString& text) {
  const int colon = text.indexOf(QLatin1Char(':'));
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
