#pragma once
// Colours in the settings files are platform colour values: a number (decimal, or hex
// after '$' or "0x") laid out 0x00BBGGRR, a system colour 0xFF0000nn, or a colour name
// such as "clOlive".
#include <QColor>
#include <QString>

// The colour value of a setting's text; `defaultValue` when the text is none of the forms.
int ColourValueFromText(const QString& text, int defaultValue);
// A colour value as a colour to paint with; system colours take the palette's.
QColor ColourFromValue(int value);
// The way back: the colour value (0x00BBGGRR) of a colour, as the settings store it in
// decimal ("16711680" is blue).
int ColourValueOf(const QColor& colour);
