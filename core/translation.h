#pragma once
// Translation of the program's English texts from the language file chosen per PC.
// A text the language file does not hold yet is added with its English wording at its
// first use, so the file grows into a complete list for a translator.
#include <QString>

// LanguageDir + [Program] "Language", without extension; empty: nothing is translated.
extern QString LanguageFile;
extern bool TemporaryLanguage;

// Sets LanguageFile from VarFil.ini [Program] "Language". A name that would lead out of
// the language folder is refused (nothing is translated).
void LoadLanguageFile();

QString TranslateText(const QString& text);
QString TranslateSectionText(const QString& section, int number, const QString& defaultText);

// StatusTexts entry `number`, translated through [Texts].
QString TranslatedStatusText(int number);
