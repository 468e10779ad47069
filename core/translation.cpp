#include "core/translation.h"

#include "core/directories.h"
#include "core/ini_access.h"
#include "core/text_tables.h"

QString LanguageFile;
bool TemporaryLanguage = false;

void LoadLanguageFile() {
  const QString name = ReadVarFil(QStringLiteral("Program"), QStringLiteral("Language"), QString());
  // The name comes from a settings file that other PCs sync: it must stay a plain name
  // inside the language folder.
  const bool plain = !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
                     name != QLatin1String("..") && name != QLatin1String(".");
  LanguageFile = (name.isEmpty() || !plain) ? QString() : LanguageDir + name;
}

QString TranslateText(const QString& text) {
  QString key = text;
  bool colon = false;
  if (!key.isEmpty() && key.indexOf(QLatin1Char(':')) == key.size() - 1) {
    key.chop(1);
    colon = true;
  }
  QString result = key;
  if (!key.isEmpty() && !LanguageFile.isEmpty()) {
    const QString value = ReadIni(LanguageFile, QStringLiteral("Text"), key, QString());
    if (value.isEmpty())
      WriteIniFile(LanguageFile, QStringLiteral("Text"), key, key);
    else
      result = value;
  }
  if (colon) result += QLatin1Char(':');
  return result;
}

QString TranslateSectionText(const QString& section, int number, const QString& defaultText) {
  if (number <= 0 || LanguageFile.isEmpty()) return defaultText;
  const QString key = QString::number(number);
  const QString value = ReadIni(LanguageFile, section, key, QString());
  if (!value.isEmpty()) return value;
  WriteIniFile(LanguageFile, section, key, defaultText);
  return defaultText;
}

QString TranslatedStatusText(int number) {
  if (number < 0 || number > kStatusTextCount) return QString();
  return TranslateSectionText(QStringLiteral("Texts"), number, QString::fromUtf8(StatusTexts[number]));
}
