/*
 * Reads a settings file once into an IniFileImage and gives out sections that read from it. Each
 * TIniSection shares ownership of the image, so it stays usable after its snapshot is gone. A
 * default-constructed section has no image and returns the defaults.
 */
#include "reports/ini_snapshot.h"

#include "core/directories.h"
#include "core/ini_access.h"
#include "core/text_conversions.h"
#include "platform/ini_file_sections.h"

QString TIniSection::Text(const QString& key, const QString& defaultValue) const {
  return image_ ? image_->Read(section_, key, defaultValue) : defaultValue;
}

std::vector<std::pair<QString, QString>> TIniSection::Entries() const {
  return image_ ? image_->Entries(section_) : std::vector<std::pair<QString, QString>>{};
}

// A missing key reads back the default's own text, and text TextToInt rejects also gives the
// default.
int TIniSection::Int(const QString& key, int defaultValue) const {
  QString text = Text(key, QString::number(defaultValue));
  // As the typed reader: "12:x" is 12.
  const int colon = text.indexOf(QLatin1Char(':'));
  if (colon >= 0) text.truncate(colon);
  int value = defaultValue;
  return TextToInt(text, &value) ? value : defaultValue;
}

// The test ignores case. Any value other than TRUE, ON or 1, for example "yes", is false even when
// the default is true.
bool TIniSection::Bool(const QString& key, bool defaultValue) const {
  const QString text = Text(key, defaultValue ? QStringLiteral("True") : QStringLiteral("False")).toUpper();
  return text == QLatin1String("TRUE") || text == QLatin1String("ON") || text == QLatin1String("1");
}

TIniSnapshot::TIniSnapshot(const QString& file)
    : image_(std::make_shared<const zov::IniFileImage>(IniFilePath(file, QStringLiteral(".ini")))) {}

TIniSnapshot TIniSnapshot::VarFil() { return TIniSnapshot(DataDir + QStringLiteral("varfil")); }

// Find's result goes through unchecked. A missing section leaves reads to fall back to their
// defaults.
TIniSection TIniSnapshot::Section(const QString& section) const { return TIniSection(image_, image_->Find(section)); }
