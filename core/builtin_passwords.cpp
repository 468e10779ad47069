/*
 * Looks up each built-in password in a table of secret names and built-in defaults. The value is
 * taken from the secrets file first, then from a value still left in the program key, and then
 * from the built-in default. Stored values are scrambled and pass through UnscramblePassword
 * before use. MoveBuiltinPasswordsToSecrets copies any value still in the program key into the
 * Passwords section of the secrets file and deletes it from the key; when either step fails it
 * logs only the name.
 */
#include "core/builtin_passwords.h"

#include "core/directories.h"
#include "core/text_logs.h"
#include "platform/registry.h"
#include "platform/secrets.h"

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
    {BuiltinPassword::FtpTest, "FtpTestPassword", "Wkp508_3e"},
    {BuiltinPassword::FtpThread, "FtpThreadPassword", "mev47q"},
};

// Searches the table in order. A value that is not listed falls back to the first entry, so
// callers always get an entry and never a null.
const Entry& EntryOf(BuiltinPassword which) {
  for (const Entry& e : kPasswords)
    if (e.which == which) return e;
  return kPasswords[0];
}

QString StoredInProgramKey(const Entry& e) {
  QString stored;
  zov::Registry::ReadValue(QLatin1String(e.setting), &stored);
  return stored;
}

}  // namespace

QString BuiltinPasswordSetting(BuiltinPassword which) { return QString::fromLatin1(EntryOf(which).setting); }

QString BuiltinPasswordSection() { return QStringLiteral("Passwords"); }

QString ReadBuiltinPassword(BuiltinPassword which) {
  const Entry& e = EntryOf(which);
  QString stored = zov::Secrets::Read(BuiltinPasswordSection(), QLatin1String(e.setting));
  // A value the move could not take yet (secrets file not writable) still counts.
  if (stored.isEmpty()) stored = StoredInProgramKey(e);
  // An empty stored text skips unscrambling. An unscrambled result that comes out empty also gives
  // the built-in default on the next line.
  const QString value = stored.isEmpty() ? QString() : UnscramblePassword(stored);
  return value.isEmpty() ? QString::fromLatin1(e.defaultValue) : value;
}

void MoveBuiltinPasswordsToSecrets() {
  for (const Entry& e : kPasswords) {
    const QString name = QLatin1String(e.setting);
    const QString old = StoredInProgramKey(e);
    if (old.isEmpty()) continue;
    // Contains is checked first, so a secret already held is kept and never overwritten by the
    // older key value; Write runs only when the secret is missing. The key's value is deleted only
    // once the secret is held.
    const bool held = zov::Secrets::Contains(BuiltinPasswordSection(), name) ||
                      zov::Secrets::Write(BuiltinPasswordSection(), name, old);
    // The name of the value only: never the value.
    if (!held || !zov::Registry::DeleteValue(name))
      AppendRuntimeErrorLine(QStringLiteral("Secrets"),
                             QStringLiteral("Could not move ") + name + QStringLiteral(" to ") +
                                 zov::Secrets::FilePath());
  }
}
