#include "core/builtin_passwords.h"

#include "core/directories.h"

namespace {

struct Entry {
  BuiltinPassword which;
  const char* setting;
  const char* defaultValue;
};

constexpr Entry kPasswords[] = {
    {BuiltinPassword::FtpDefault, "FtpDefaultPassword", "Rqb847_5"},
    {BuiltinPassword::FtpUpgrade, "FtpUpgradePassword", "mev47q"},
    {BuiltinPassword::ChecklistFtp, "ChecklistFtpPassword", "5809cd"},
    {BuiltinPassword::MailDefault, "MailDefaultPassword", "9841"},
};

const Entry& EntryOf(BuiltinPassword which) {
  for (const Entry& e : kPasswords)
    if (e.which == which) return e;
  return kPasswords[0];
}

}  // namespace

QString BuiltinPasswordSetting(BuiltinPassword which) { return QString::fromLatin1(EntryOf(which).setting); }

QString ReadBuiltinPassword(BuiltinPassword which) {
  const Entry& e = EntryOf(which);
  QString stored;
  ReadDirectorySetting(true, QLatin1String(e.setting), stored);
  const QString value = stored.isEmpty() ? QString() : UnscramblePassword(stored);
  return value.isEmpty() ? QString::fromLatin1(e.defaultValue) : value;
}
