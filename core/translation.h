#pragma once
// Translation of the program's English texts from the language file chosen per PC.
// A text the language file does not hold yet is added with its English wording at its
// first use, so the file grows into a complete list for a translator. A text the file
// format cannot hold is used in English and never written, so the file stays sound.
#include <QString>

class QObject;

// LanguageDir + [Program] "Language", without extension; empty: nothing is translated.
// Set in the main thread only, through SetLanguageFile; the main thread reads it freely.
// Worker threads translate too: they take it through CurrentLanguageFile.
extern QString LanguageFile;
extern bool TemporaryLanguage;

// Changes the language file while threads may be translating (the main menu's choice).
void SetLanguageFile(const QString& file);
QString CurrentLanguageFile();

// Sets LanguageFile from VarFil.ini [Program] "Language". A name that would lead out of
// the language folder is refused (nothing is translated).
void LoadLanguageFile();
// LanguageDir + name; empty for no name or one that would lead out of the language folder.
QString LanguageFileNamed(const QString& name);

// Free text through [Text]; a single trailing ':' is kept out of the key.
QString TranslateText(const QString& text);
// Entry `number` of `section`; number <= 0 gives the default unchanged.
QString TranslateSectionText(const QString& section, int number, const QString& defaultText);
// The same in the section named after the form (its objectName).
QString TranslateFormText(const QObject* form, int number, const QString& currentText);

// The message tables' entries, translated through [Events], [Errors], [Texts], [Kalibrer];
// a number outside the table gives an empty text.
QString TranslatedEventText(int number);
QString TranslatedErrorText(int number);
QString TranslatedStatusText(int number);
QString TranslatedCalibrationText(int number);

// Whether a text can stand as a key of the language file: no '=', no line break, and not
// beginning with ';' or '[' (a comment or a section header).
bool LanguageKeyIsStorable(const QString& key);

// "M" + machine + ";" + colour + ";" + the current time + ";": the start of every line of
// the event and error lists.
QString EventLinePrefix(int machine, int colour);
