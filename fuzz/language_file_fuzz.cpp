// A language file of any bytes: every text comes back translated or in English, never
// empty for a text that is not; a text the file lacks is written back and found at the
// next look-up; the translator's other entries stay as they were.
//
// Input: byte 1 picks the message numbers looked up, the rest is the language file.
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/text_tables.h"
#include "core/translation.h"
#include "fuzz/fuzz_environment.h"
#include "fuzz/fuzz_target.h"
#include "platform/ini_file.h"

#include <QFile>

namespace {

// Free texts as the program passes them: a plain one, one with its ':' kept out of the
// key, one whose earlier ':' makes it a key of its own, padded ones, and texts the file
// format cannot hold.
const char* const kLanguageFuzzTexts[] = {"Counter:",   "Closing Comport", "Error: file", " Temp directory ",
                                          "a=b",        ";comment",        "[Text]",      "two\nlines",
                                          "Wäscherei",  ":"};

}  // namespace

ZOV_FUZZ_TARGET(LanguageFile) {
  zov::fuzz::UseFuzzEnvironment();
  if (size < 1) return;
  const QString file = LanguageDir + QStringLiteral("Fuzz");
  const QString path = file + QStringLiteral(".ini");
  const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
  if (!zov::fuzz::PutFile(path, bytes)) return;
  LanguageFile = file;

  const auto before = zov::IniFile::SectionValues(path, QStringLiteral("Errors"));
  for (const char* english : kLanguageFuzzTexts) {
    const QString text = QString::fromUtf8(english);
    const QString translated = TranslateText(text);
    ZOV_FUZZ_CHECK(!translated.isEmpty());
    // Looked up again, the same text (written back when it was missing).
    ZOV_FUZZ_CHECK(TranslateText(text) == translated);
  }
  const int n = data[0];
  const QString error = TranslatedErrorText(n % 80);
  const QString event = TranslatedEventText(n % 78);
  const QString status = TranslatedStatusText(n % 86);
  const QString calibration = TranslatedCalibrationText(n % 54);
  ZOV_FUZZ_CHECK(TranslatedErrorText(n % 80) == error);
  ZOV_FUZZ_CHECK(TranslatedEventText(n % 78) == event);
  ZOV_FUZZ_CHECK(TranslatedStatusText(n % 86) == status);
  ZOV_FUZZ_CHECK(TranslatedCalibrationText(n % 54) == calibration);
  ZOV_FUZZ_CHECK(TranslateSectionText(QStringLiteral("AskForm"), 1 + n % 7, QStringLiteral("Yes")) ==
                 TranslateSectionText(QStringLiteral("AskForm"), 1 + n % 7, QStringLiteral("Yes")));
  // The translator's entries of [Errors] are still there, as they were; an empty one
  // counts as missing and gets the English text.
  for (const auto& [key, value] : before) {
    if (key.isEmpty() || value.isEmpty()) continue;
    ZOV_FUZZ_CHECK(zov::IniFile::Read(path, QStringLiteral("Errors"), key, QStringLiteral("\x01missing")) == value);
  }
  LanguageFile.clear();
}
