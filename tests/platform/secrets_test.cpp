/*
 * Checks the secrets store. Its file sits at etc/secrets.ini in the temporary tree, and an absent
 * key gives back the caller's default. Section and key names match whatever their case. Every
 * write leaves the file at mode 0600, even under a umask of 0 or after someone widened it to 0644,
 * and earlier keys and long values survive later writes.
 */
#include "platform/secrets.h"
#include "tests/support/temp_tree.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

using zov::Secrets;
using zov::test::TempTree;

namespace {

// Keeps only the permission bits, so 0100600 compares as 0600; a failed stat gives 0, which fails
// every mode check instead of passing by chance.
mode_t ModeOf(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

TEST(SecretsTest, LiveBesideTheRegistryFileOwnerOnly) {
  TempTree tree;
  EXPECT_EQ(Secrets::FilePath(), tree.Path(QStringLiteral("etc/secrets.ini")));
  EXPECT_EQ(Secrets::Read(QStringLiteral("Logon"), QStringLiteral("ConstructorCode"), QStringLiteral("x")),
            QStringLiteral("x"));
  EXPECT_FALSE(Secrets::Contains(QStringLiteral("Logon"), QStringLiteral("ConstructorCode")));

  const mode_t old = ::umask(0);  // a lax umask must not widen the file
  ASSERT_TRUE(Secrets::Write(QStringLiteral("Logon"), QStringLiteral("ConstructorCode"), QStringLiteral("abc")));
  ::umask(old);
  EXPECT_EQ(ModeOf(Secrets::FilePath()), 0600u);
  // The lower-case names find the key written as Logon and ConstructorCode.
  EXPECT_TRUE(Secrets::Contains(QStringLiteral("logon"), QStringLiteral("constructorcode")));
  EXPECT_EQ(Secrets::Read(QStringLiteral("Logon"), QStringLiteral("ConstructorCode")), QStringLiteral("abc"));

  // A file someone opened up is put back to owner-only at the next write.
  ::chmod(QFile::encodeName(Secrets::FilePath()).constData(), 0644);
  ASSERT_TRUE(Secrets::Write(QStringLiteral("Logon"), QStringLiteral("LevelPasswords0"), QStringLiteral("123456")));
  EXPECT_EQ(ModeOf(Secrets::FilePath()), 0600u);
  // The second write under the same section must keep the first key.
  EXPECT_EQ(Secrets::Read(QStringLiteral("Logon"), QStringLiteral("ConstructorCode")), QStringLiteral("abc"));
}

TEST(SecretsTest, ALongValueIsNotCut) {
  TempTree tree;
  // Five hundred sevens, a value far longer than any key written above, must read back whole.
  const QString value(500, QLatin1Char('7'));
  ASSERT_TRUE(Secrets::Write(QStringLiteral("A"), QStringLiteral("B"), value));
  EXPECT_EQ(Secrets::Read(QStringLiteral("A"), QStringLiteral("B")), value);
}

}  // namespace
