#include "core/translation.h"

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/text_tables.h"
#include "platform/clock.h"

#include <QObject>

#include <mutex>

QString LanguageFile;
bool TemporaryLanguage = false;

namespace {

// Guards LanguageFile against a change while a worker thread copies it.
std::mutex& LanguageFileLock() {
  static std::mutex lock;
  return lock;
}

bool HasLineBreak(const QString& text) {
  return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// A translation as read from the language file, which trims its values, with the blanks
// that stand around the English text put around it again: "December " gives "Desember ",
// and "December " again while untranslated, at the text's first use as at every later one.
QString WithBlanksOf(const QString& english, const QString& translation) {
  qsizetype lead = 0;
  while (lead < english.size() && english[lead].isSpace()) ++lead;
  if (lead == english.size()) return translation;
  qsizetype trail = 0;
  while (english[english.size() - 1 - trail].isSpace()) ++trail;
  return english.left(lead) + translation + english.right(trail);
}

template <std::size_t N>
QString TableEntry(const char* const (&table)[N], const char* section, int number) {
  if (number < 0 || number >= static_cast<int>(N)) return QString();
  return TranslateSectionText(QLatin1String(section), number, QString::fromUtf8(table[number]));
}

}  // namespace

void LoadLanguageFile() {
  const QString name = ReadVarFil(QStringLiteral("Program"), QStringLiteral("Language"), QString());
  SetLanguageFile(LanguageFileNamed(name));
}

QString LanguageFileNamed(const QString& name) {
  // The name comes from a settings file that other PCs sync: it must stay a plain name
  // inside the language folder.
  const bool plain = !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
                     name != QLatin1String("..") && name != QLatin1String(".");
  return plain ? LanguageDir + name : QString();
}

void SetLanguageFile(const QString& file) {
  std::lock_guard<std::mutex> guard(LanguageFileLock());
  LanguageFile = file;
}

QString CurrentLanguageFile() {
  std::lock_guard<std::mutex> guard(LanguageFileLock());
  return LanguageFile;
}

bool LanguageKeyIsStorable(const QString& key) {
  return !key.contains(QLatin1Char('=')) && !HasLineBreak(key) && !key.startsWith(QLatin1Char(';')) &&
         !key.startsWith(QLatin1Char('['));
}

QString TranslateText(const QString& text) {
  QString key = text;
  bool colon = false;
  if (!key.isEmpty() && key.indexOf(QLatin1Char(':')) == key.size() - 1) {
    key.chop(1);
    colon = true;
  }
  QString result = key;
  // The profile format trims keys, so a key is looked up as it would be read back.
  const QString stored = key.trimmed();
  const QString languageFile = CurrentLanguageFile();
  if (!stored.isEmpty() && !languageFile.isEmpty() && LanguageKeyIsStorable(stored)) {
    const QString value = ReadIni(languageFile, QStringLiteral("Text"), stored, QString());
    if (value.isEmpty())
      WriteIniFile(languageFile, QStringLiteral("Text"), stored, stored);
    else
      result = WithBlanksOf(key, value);
  }
  if (colon) result += QLatin1Char(':');
  return result;
}

QString TranslateSectionText(const QString& section, int number, const QString& defaultText) {
  if (number <= 0) return defaultText;
  const QString languageFile = CurrentLanguageFile();
  if (languageFile.isEmpty()) return defaultText;
  const QString key = QString::number(number);
  const QString value = ReadIni(languageFile, section, key, QString());
  if (!value.isEmpty()) return WithBlanksOf(defaultText, value);
  if (!HasLineBreak(defaultText)) WriteIniFile(languageFile, section, key, defaultText);
  return defaultText;
}

QString TranslateFormText(const QObject* form, int number, const QString& currentText) {
  if (!form) return currentText;
  return TranslateSectionText(form->objectName(), number, currentText);
}

QString TranslatedEventText(int number) { return TableEntry(EventTexts, "Events", number); }
QString TranslatedErrorText(int number) { return TableEntry(ErrorTexts, "Errors", number); }
QString TranslatedStatusText(int number) { return TableEntry(StatusTexts, "Texts", number); }
QString TranslatedCalibrationText(int number) { return TableEntry(CalibrationTexts, "Kalibrer", number); }

QString EventLinePrefix(int machine, int colour) {
  return QLatin1Char('M') + QString::number(machine) + QLatin1Char(';') + QString::number(colour) +
         QLatin1Char(';') + TimeText(zov::Now().time()) + QLatin1Char(';');
}
