#pragma once
// Text on disk is UTF-8, but files carried over from an existing installation are
// Windows-1252. Readers detect which one a file is; writers keep what it was.
#include <QByteArray>
#include <QString>

namespace zov {

enum class TextEncoding { Utf8, Utf8Bom, Windows1252 };

bool IsValidUtf8(const QByteArray& bytes);

QString DecodeWindows1252(const QByteArray& bytes);
// UTF-8 with every byte-order mark kept as the character U+FEFF: the platform's decoder
// drops one at the start of what it is given, which would change a text that holds one
// (two files joined into one) depending on where it was cut.
QString DecodeUtf8(QByteArrayView bytes);
// Characters that Windows-1252 cannot hold become '?', as the ANSI profile functions did.
QByteArray EncodeWindows1252(const QString& text);

// Detects the encoding (a UTF-8 byte-order mark, valid UTF-8, else Windows-1252); only
// the mark that begins the file is taken as one.
QString DecodeText(const QByteArray& bytes, TextEncoding* detected = nullptr);
// A text that itself begins with U+FEFF gets a byte-order mark in front in UTF-8, so that
// reading it back keeps that character.
QByteArray EncodeText(const QString& text, TextEncoding encoding);

}  // namespace zov
