#include "core/builtin_passwords.h"
#include "core/directories.h"
#include "platform/registry.h"
#include "platform/secrets.h"
#include "tests/core/clocked_tree.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using zov::Registry;
using zov::Secrets;

class BuiltinPasswords : public zov::test::ClockedTree {
 protected:
  QString InProgramKey(BuiltinPassword which) {
    QString value;
    Registry::ReadValue(BuiltinPasswordSetting(which), &value);
    return value;
  }
};

// Earlier versions kept the site's values in the program key; the first start moves
// them to the owner-only secrets file and takes them out of the key.
TEST_F(BuiltinPasswords, ValuesInTheProgramKeyMoveToTheSecretsFile) {
  const struct {
    BuiltinPassword which;
    const char* siteValue;  // empty: never set on this PC
    const char* expected;
  } cases[] = {{BuiltinPassword::FtpDefault, "site-ftp", "site-ftp"},
               {BuiltinPassword::FtpUpgrade, "", "mev47q"},
               {BuiltinPassword::ChecklistFtp, "check-1", "check-1"},
               {BuiltinPassword::MailDefault, "", "9841"}};
  Registry::WriteValue(QStringLiteral("DataDir"), tree.Path(QStringLiteral("Data")));
  for (const auto& c : cases)
    if (*c.siteValue) Registry::WriteValue(BuiltinPasswordSetting(c.which), ScramblePassword(QLatin1String(c.siteValue)));

  MoveBuiltinPasswordsToSecrets();

  const QByteArray registry = tree.ReadFile(QStringLiteral("etc/registry.ini"));
  for (const auto& c : cases) {
    const QString name = BuiltinPasswordSetting(c.which);
    EXPECT_EQ(ReadBuiltinPassword(c.which), QLatin1String(c.expected)) << c.expected;
    EXPECT_FALSE(registry.contains(name.toLatin1())) << c.expected;
    EXPECT_EQ(Secrets::Read(BuiltinPasswordSection(), name),
              *c.siteValue ? ScramblePassword(QLatin1String(c.siteValue)) : QString())
        << c.expected;
  }
  EXPECT_TRUE(registry.contains("DataDir="));  // the rest of the key stays
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(Secrets::FilePath()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_TRUE(tree.RuntimeErrors(2024).isEmpty());

  // The next start finds nothing to move and changes nothing.
  const QByteArray secrets = tree.ReadFile(QStringLiteral("etc/secrets.ini"));
  MoveBuiltinPasswordsToSecrets();
  EXPECT_EQ(tree.ReadFile(QStringLiteral("etc/secrets.ini")), secrets);
  EXPECT_EQ(tree.ReadFile(QStringLiteral("etc/registry.ini")), registry);
}

// A value the secrets file already holds was set there on purpose; an old copy left in
// the key (a restored registry file) only goes away.
TEST_F(BuiltinPasswords, TheSecretsFileWinsOverALeftoverInTheKey) {
  ASSERT_TRUE(Secrets::Write(BuiltinPasswordSection(), BuiltinPasswordSetting(BuiltinPassword::MailDefault),
                             ScramblePassword(QStringLiteral("new"))));
  Registry::WriteValue(BuiltinPasswordSetting(BuiltinPassword::MailDefault), ScramblePassword(QStringLiteral("old")));
  MoveBuiltinPasswordsToSecrets();
  EXPECT_EQ(ReadBuiltinPassword(BuiltinPassword::MailDefault), QStringLiteral("new"));
  EXPECT_TRUE(InProgramKey(BuiltinPassword::MailDefault).isEmpty());
}

// A secrets file that cannot be written loses nothing: the value stays where it was and
// still counts; the runtime-error line names the setting, never its value.
TEST_F(BuiltinPasswords, AnUnwritableSecretsFileKeepsTheValueInTheKey) {
  QDir().mkpath(Secrets::FilePath());  // a folder where the file should be
  const QString scrambled = ScramblePassword(QStringLiteral("site-ftp"));
  Registry::WriteValue(BuiltinPasswordSetting(BuiltinPassword::FtpDefault), scrambled);
  MoveBuiltinPasswordsToSecrets();
  EXPECT_EQ(InProgramKey(BuiltinPassword::FtpDefault), scrambled);
  EXPECT_EQ(ReadBuiltinPassword(BuiltinPassword::FtpDefault), QStringLiteral("site-ftp"));
  const QByteArray errors = tree.RuntimeErrors(2024);
  EXPECT_TRUE(errors.contains("FtpDefaultPassword")) << errors.constData();
  EXPECT_FALSE(errors.contains("site-ftp"));
  EXPECT_FALSE(errors.contains(scrambled.toLatin1()));
}

}  // namespace
