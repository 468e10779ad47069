#pragma once
// Number parsing with the program's own rules: ',' or '.' as decimal separator, a
// comment after ':' ignored where the caller says so, 0 when the text is no number.
#include <QString>

double ParseFloatText(const QString& text);
double ParseDecimalPart(const QString& text, int from, int count, int& decimals);
double ParseDecimal(const QString& text, int from, int count);
double FieldToFloat(const QString& text);
int TextDigitsToInt(const QString& text);
// A whole text as a decimal integer (optional sign); false when it is not one.
bool TextToInt(const QString& text, int* value);
