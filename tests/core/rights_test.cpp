// The logon secrets as the PC's secrets file holds them, and the rights by field and name.
#include "core/rights.h"

#include <gtest/gtest.h>

#include "tests/support/temp_tree.h"

using zov::test::TempTree;

namespace {

// The destructor clears every right, so flags granted in one test never reach the next. Secrets
// writes the [Logon] section of the tree's secrets file with CR LF line ends.
class RightsTest : public ::testing::Test {
 protected:
  ~RightsTest() override { ClearAllRights(); }
  void Secrets(const QByteArray& logon) { tree.WriteFile(QStringLiteral("etc/secrets.ini"), "[Logon]\r\n" + logon); }
  TempTree tree;
};

// Until the secrets file sets a code, only the built-in default matches, and it matches with exact
// case. An empty code in the file matches neither the empty string nor the default.
TEST_F(RightsTest, TheConstructorCodeComesFromThePcWithTheOldCodeAsDefault) {
  EXPECT_TRUE(IsConstructorCode(QStringLiteral("plomvek")));
  EXPECT_FALSE(IsConstructorCode(QStringLiteral("Plomvek")));
  EXPECT_FALSE(IsConstructorCode(QString()));
  Secrets("ConstructorCode=zq8mekt\r\n");
  EXPECT_TRUE(IsConstructorCode(QStringLiteral("zq8mekt")));
  EXPECT_FALSE(IsConstructorCode(QStringLiteral("plomvek")));
  Secrets("ConstructorCode=\r\n");
  EXPECT_FALSE(IsConstructorCode(QString())) << "an empty code matches nothing";
  EXPECT_FALSE(IsConstructorCode(QStringLiteral("plomvek")));
}

// One lookup of a password group (systemNumber) and a level (adm), with the password expected for
// them; an empty text means none.
struct LevelCase {
  int systemNumber;
  int adm;
  const char* expected;
};

// Levels 1 to 10 pick the fields of a group's list in order; 0 and 11 fall outside and give
// nothing. " b40002 " comes back trimmed, an empty field gives nothing, and so does a level past
// the list's end (4/5). A group with no key (1) gives nothing, as do -1 and group 5, even though
// the file has a key for group 5.
TEST_F(RightsTest, LevelPasswordsByGroupAndLevel) {
  Secrets("LevelPasswords0=a00001;a00002;a00003;a00004;a00005;a00006;a00007;a00008;a00009;a00010\r\n"
          "LevelPasswords4=b40001; b40002 ;;b40004\r\nLevelPasswords5=c50001\r\n");
  const LevelCase cases[] = {
      {0, 1, "a00001"}, {0, 10, "a00010"}, {0, 0, ""},       {0, 11, ""}, {4, 2, "b40002"},
      {4, 3, ""},       {4, 5, ""},        {1, 1, ""},       {5, 1, ""},  {-1, 1, ""},
  };
  for (const LevelCase& c : cases)
    EXPECT_EQ(LevelPassword(c.systemNumber, c.adm), QLatin1String(c.expected)) << c.systemNumber << "/" << c.adm;
  tree.WriteFile(QStringLiteral("etc/secrets.ini"), QByteArray());
  EXPECT_EQ(LevelPassword(0, 1), QString()) << "none set: no level log-on";
}

// Editor names map to right fields regardless of case, as the two spellings of pH regulation show;
// an unknown name gives field 0.
TEST_F(RightsTest, RightsByFieldAndByTheEditorsNames) {
  const std::pair<const char*, int> names[] = {
      {"Util", 26},          {"Setup", 27},           {"Terminals", 28},
      {"Directory", 29},     {"Language file", 30},   {"Customers", 31},
      {"TagEdit", 32},       {"Backup to USB drive", 33}, {"Modify logg validation", 34},
      {"Product Specific gravity", 35}, {"Read database from disk", 36}, {"Change wash process", 38},
      {"Powder in manuel mode", 39}, {"Set MCU1 Activ", 40}, {"Set MCU2 Activ", 41},
      {"pH regulation", 42}, {"ph REGULATION", 42},    {"Nothing", 0},
  };
  for (const auto& [name, field] : names) EXPECT_EQ(RightFieldByName(QString::fromLatin1(name)), field) << name;

  // The array is indexed by field number from 1, so entry 0 is never a field: granting it does not
  // make RightGranted(0) true.
  std::array<bool, kRightFieldCount + 1> granted{};
  granted[0] = true;  // not a field
  granted[27] = granted[46] = granted[11] = true;
  SetGrantedRights(granted);
  // The named flags follow their fields once rights are set: field 11 sets RightCalibratePumps and
  // field 46 sets RightRedosingControl.
  EXPECT_TRUE(RightCalibratePumps) << "the flag of field 11";
  EXPECT_TRUE(RightRedosingControl) << "the flag of field 46";
  EXPECT_FALSE(RightSaveActive);
  EXPECT_TRUE(RightGranted(27));
  EXPECT_TRUE(RightGranted(u"Setup"));
  EXPECT_TRUE(RightGranted(46));
  EXPECT_FALSE(RightGranted(26));
  EXPECT_FALSE(RightGranted(0));
  // 47 lies past the last field used here and reads as not granted.
  EXPECT_FALSE(RightGranted(47));
  EXPECT_FALSE(RightGranted(u"Nothing"));
  // Clearing resets both the field table and the named flags.
  ClearAllRights();
  EXPECT_FALSE(RightGranted(27));
  EXPECT_FALSE(RightCalibratePumps);
}

}  // namespace
