// The log-on of the main window against VarFil.ini and secrets.ini as the plant PC holds
// them: what is typed decides the level, the user and the rights, and those decide the
// flags, the user panel, the menus, the log of log-ons and the administrator warning.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QFileInfo>

#include <set>

#include "core/ini_access.h"
#include "core/outbox_queue.h"
#include "platform/ini_file.h"
#include "shell/logon_rights.h"
#include "tests/shell/logon_fixture.h"

using namespace zov::test;

namespace {

// A marker that cannot be a field number, since fields are counted from 1. As the only entry in
// granted, it means every field.
constexpr int kAll = -1;

// One log-on: the files the plant holds, the text typed at the prompt, and the flags, panel text,
// rights, log line and menu states expected afterwards.
struct LogonCase {
  const char* name;
  const char* typed;
  QByteArray user;         // [User]
  QByteArray secrets;      // [Logon] of secrets.ini; empty: no file
  QByteArray counter;      // [Counter]
  QByteArray program;      // [Program] lines after the plant's
  bool admin;
  bool constructor;
  const char* panel;
  std::vector<int> granted;  // {kAll}: every field
  const char* logResult;     // the log line after its date and time
  const char* warning;       // the queued "Masterpass used:" text, or nullptr
  // Names of menu items or controls that must be enabled, or disabled, after the log-on.
  std::vector<const char*> enabled;
  std::vector<const char*> disabled;
};

// Recipients for the warning. Only cases that also reach the administrator level by a level
// password expect a queued warning.
const QByteArray kWarned = "SMSWarning=+4790000001;service@laundry.example\r\n";

// Three users; user 2 holds some rights.
QByteArray ThreeUsers() {
  // The three passwords are written scrambled. Only user 2 has a name and a rights row, with ten
  // fields granted; users 1 and 3 have neither.
  return "NumberOfUsers=3\r\n" + ScrambledLine(1, QStringLiteral("1111")) + ScrambledLine(2, QStringLiteral("4711")) +
         ScrambledLine(3, QStringLiteral("3333")) + "UserName2=Kari\r\n2=" +
         RightsRow({1, 2, 3, 6, 7, 11, 17, 26, 27, 38}) + "\r\n";
}

// Worked examples: SystemNumber=1 picks LevelPasswords1 and Adm=2 picks its second entry, so
// "bbbbb2" gives the administrator level while "aaaaa1" gives an anonymous log-on. In the row
// "yes;1;01;;1 ;", then 32 zeros, then "2", only field 2 (exactly "1") and field 38 (above zero)
// grant. If two users share a password, the lower number wins.
const LogonCase kLogonCases[] = {
    {"ConstructorCodeBuiltIn", "plomvek", ThreeUsers() + kWarned, "", "", "", true, true, "Construction", {kAll},
     "Construction;On;True", nullptr,
     {"ConstructorOnly1", "SetupUsers1", "File1", "WashExtractors1", "FileTunnels1", "Tunnels1", "Util1", "Tools1",
      "TroubleSetup"},
     {}},
    {"ConstructorCodeOfThePc", "zq8mekt", ThreeUsers() + kWarned, "ConstructorCode=zq8mekt\r\n", "", "", true, true,
     "Construction", {kAll}, "Construction;On;True", nullptr, {"ConstructorOnly1"}, {}},
    {"BuiltInCodeReplacedByThePcs", "plomvek", ThreeUsers(), "ConstructorCode=zq8mekt\r\n", "", "", false, false,
     "Anonymous", {}, "Anonymous;On;False", nullptr, {}, {"File1", "ConstructorOnly1", "SetupUsers1"}},
    {"EmptyConstructorCodeMatchesNothing", "", "NumberOfUsers=1\r\n" + ScrambledLine(1, QStringLiteral("1111")),
     "ConstructorCode=\r\n", "", "", false, false, "Anonymous", {}, "Anonymous;On;False", nullptr, {}, {"File1"}},
    {"LevelPasswordOfGroupAndLevel", "bbbbb2", ThreeUsers() + kWarned + "Adm=2\r\n",
     "LevelPasswords1=aaaaa1;bbbbb2;ccccc3\r\n", "SystemNumber=1\r\n", "", true, false, "Administrator", {kAll},
     "Administrator;On;True", "Masterpass used:2", {"SetupUsers1", "File1", "Util1", "TroubleSetup"},
     {"ConstructorOnly1"}},
    {"LevelPasswordWithoutWarningRecipients", "bbbbb2", ThreeUsers() + "Adm=2\r\n",
     "LevelPasswords1=aaaaa1;bbbbb2;ccccc3\r\n", "SystemNumber=1\r\n", "", true, false, "Administrator", {kAll},
     "Administrator;On;True", nullptr, {"SetupUsers1"}, {}},
    {"LevelPasswordOfAnotherLevel", "aaaaa1", ThreeUsers() + kWarned + "Adm=2\r\n",
     "LevelPasswords1=aaaaa1;bbbbb2;ccccc3\r\n", "SystemNumber=1\r\n", "", false, false, "Anonymous", {},
     "Anonymous;On;False", nullptr, {}, {"File1", "SetupUsers1"}},
    {"SystemNumberAboveTheGroups", "aaaaa1", ThreeUsers() + kWarned, "LevelPasswords5=aaaaa1\r\n",
     "SystemNumber=5\r\n", "", false, false, "Anonymous", {}, "Anonymous;On;False", nullptr, {}, {"File1"}},
    {"SystemNumberBelowTheGroups", "aaaaa1", ThreeUsers() + kWarned, "LevelPasswords-1=aaaaa1\r\n",
     "SystemNumber=-1\r\n", "", false, false, "Anonymous", {}, "Anonymous;On;False", nullptr, {}, {"File1"}},
    {"AdmAboveTheLevels", "k11111", ThreeUsers() + "Adm=11\r\n",
     "LevelPasswords0=a11111;b11111;c11111;d11111;e11111;f11111;g11111;h11111;i11111;j11111;k11111\r\n", "", "",
     false, false, "Anonymous", {}, "Anonymous;On;False", nullptr, {}, {"File1"}},
    {"ShortLevelRowGivesNoPasswordForTheMissingLevels", "", ThreeUsers() + "Adm=5\r\n",
     "LevelPasswords0=aaaaa1;bbbbb2\r\n", "", "", false, false, "Anonymous", {}, "Anonymous;On;False", nullptr, {},
     {"File1"}},
    {"NoLevelPasswordsSetEmptyEntryIsNoAdministrator", "", ThreeUsers() + kWarned, "", "", "", false, false,
     "Anonymous", {}, "Anonymous;On;False", nullptr, {}, {"File1", "SetupUsers1"}},
    {"EmptyStoredPasswordMatchesAnEmptyEntry", "", "", "", "", "", false, false, "User-A", {}, "User-A;On;False",
     nullptr, {}, {"File1"}},
    {"UserWithRights", "4711", ThreeUsers() + kWarned, "", "", "SystemCheckListe=True\r\n", false, false, "Kari",
     {1, 2, 3, 6, 7, 11, 17, 26, 27, 38}, "Kari;On;True", nullptr,
     {"File1", "Webdata1", "WashExtractors1", "WasherRecipes1", "FileTunnels1", "Tunnels1", "TunnelRecipes1",
      "UtilService1", "MCU1IO1", "Util1", "Setup1"},
     {"WasherDosingSetups1", "TunnelDosingSetups1", "Terminals1", "SetupUsers1", "Tools1", "MCU2IO1", "MCU3IO1",
      "TroubleSetup", "ConstructorOnly1", "Service1"}},
    {"RenamingOpensTheMcu3WindowWithTheMcu2Right", "4711",
     "NumberOfUsers=2\r\n" + ScrambledLine(2, QStringLiteral("4711")) + "2=" + RightsRow({1, 18, 21}) + "\r\n", "", "",
     "NumberOfMCU3=1\r\n", false, false, "User-B", {1, 18, 21}, "User-B;On;True", nullptr, {"MCU2IO1", "MCU3IO1"},
     {"MCU1IO1"}},
    {"Mcu3WindowNotWithoutRenaming", "4711",
     "NumberOfUsers=2\r\n" + ScrambledLine(2, QStringLiteral("4711")) + "2=" + RightsRow({1, 18}) + "\r\n", "", "",
     "NumberOfMCU3=1\r\n", false, false, "User-B", {1, 18}, "User-B;On;True", nullptr, {"MCU2IO1"}, {"MCU3IO1"}},
    {"UserWithoutNameGetsTheLetterOfTheNumber", "3333", ThreeUsers() + "3=" + RightsRow({1}) + "\r\n", "", "", "",
     false, false, "User-C", {1}, "User-C;On;True", nullptr, {"File1"}, {"Util1"}},
    {"TwoUsersWithOnePasswordTheLowerNumberWins", "2222",
     "NumberOfUsers=3\r\n" + ScrambledLine(1, QStringLiteral("2222")) + ScrambledLine(3, QStringLiteral("2222")) +
         "UserName1=Ola\r\nUserName3=Per\r\n1=" + RightsRow({1}) + "\r\n3=" + RightsRow({1, 26}) + "\r\n",
     "", "", "", false, false, "Ola", {1}, "Ola;On;True", nullptr, {"File1"}, {"Util1"}},
    {"WasherRightWithoutWashers", "4711", ThreeUsers(), "", "", "WashExtractors=0\r\n", false, false, "Kari",
     {1, 2, 3, 6, 7, 11, 17, 26, 27, 38}, "Kari;On;True", nullptr, {"File1", "FileTunnels1"}, {"WashExtractors1"}},
    {"TunnelRightWithoutTunnels", "4711", ThreeUsers(), "", "", "NumberOfTunnels=0\r\n", false, false, "Kari",
     {1, 2, 3, 6, 7, 11, 17, 26, 27, 38}, "Kari;On;True", nullptr, {"WashExtractors1"}, {"FileTunnels1", "Tunnels1"}},
    {"FieldsOtherThanOneDenyButWashProcessCountsAboveZero", "4711",
     "NumberOfUsers=2\r\n" + ScrambledLine(2, QStringLiteral("4711")) + "UserName2=Kari\r\n2=yes;1;01;;1 ;" +
         QByteArray("0;").repeated(32) + "2;0;0;0;0;0;0;0;0;\r\n",
     "", "", "", false, false, "Kari", {2, 38}, "Kari;On;False", nullptr, {}, {"File1", "WasherRecipes1"}},
    {"ShortRowGrantsOnlyItsFields", "4711", "NumberOfUsers=2\r\n" + ScrambledLine(2, QStringLiteral("4711")) + "2=1;1\r\n",
     "", "", "", false, false, "User-B", {1, 2}, "User-B;On;True", nullptr, {"File1", "WashExtractors1"},
     {"WasherRecipes1"}},
    {"NoMatchingPassword", "9999", ThreeUsers() + kWarned, "", "", "", false, false, "Anonymous", {},
     "Anonymous;On;False", nullptr, {}, {"File1", "SetupUsers1", "Util1"}},
};

// Lets the test framework print only the case name instead of the struct's bytes.
void PrintTo(const LogonCase& c, std::ostream* out) { *out << c.name; }

class LogonCaseTest : public LogonWindowTest, public ::testing::WithParamInterface<LogonCase> {};

TEST_P(LogonCaseTest, TypedTextDecidesLevelUserAndRights) {
  const LogonCase& c = GetParam();
  // The case's lines go before the plant's, and the washer and tunnel cases expect their repeated
  // key, such as WashExtractors=0, to be the one read.
  VarFil(c.program + kLogonPlant, "[User]\r\n" + c.user + "[Counter]\r\n" + c.counter);
  // With no secrets in the case, no secrets.ini is written at all, which is not the same as an
  // empty [Logon] section.
  if (!c.secrets.isEmpty()) SecretsFile(c.secrets);
  Create();
  Identify(QString::fromLatin1(c.typed));
  // Exactly one prompt was consumed, so the log-on asked once.
  ASSERT_EQ(prompts.seen.size(), 1u);

  EXPECT_EQ(AdminAccess, c.admin);
  EXPECT_EQ(ConstructorAccess, c.constructor);
  // The typed text is stored as the logon name even when nothing matched.
  EXPECT_EQ(LogonName, QString::fromLatin1(c.typed));
  EXPECT_EQ(window->UserPanelText(), QLatin1String(c.panel));
  EXPECT_EQ(ReadVarFil(QStringLiteral("Program"), QStringLiteral("ActiveUser"), QString()), QLatin1String(c.panel));

  // The kAll marker stands for every field; otherwise only the listed fields must be granted and
  // all others denied.
  const bool all = c.granted.size() == 1 && c.granted[0] == kAll;
  const std::set<int> granted(c.granted.begin(), c.granted.end());
  for (int field = 1; field <= kRightFieldCount; ++field)
    EXPECT_EQ(RightGranted(field), all || granted.count(field) > 0) << "field " << field;
  // The named flags must mirror fields 11, 38 and 46, and the "Setup" right must mirror field 27.
  EXPECT_EQ(RightCalibratePumps, all || granted.count(11) > 0);
  EXPECT_EQ(RightChangeWashProcess, all || granted.count(38) > 0);
  EXPECT_EQ(RightRedosingControl, all || granted.count(46) > 0);
  EXPECT_EQ(RightGranted(u"Setup"), all || granted.count(27) > 0);

  for (const char* name : c.enabled) EXPECT_TRUE(Enabled(name)) << name;
  for (const char* name : c.disabled) EXPECT_FALSE(Enabled(name)) << name;

  const QStringList lines = UserLogLines();
  // The header and at least two entries are required; only the last entry, this log-on, is
  // compared.
  ASSERT_GE(lines.size(), 3);
  EXPECT_EQ(lines[0], QStringLiteral("DateTime;User;Result"));
  // The date and time come from the fixture's fixed clock.
  EXPECT_EQ(lines.last(), QStringLiteral("14.03.2025 09:00:00;") + QLatin1String(c.logResult));

  const QString outbox = OutboxFilePath();
  if (c.warning) {
    EXPECT_EQ(zov::IniFile::Read(outbox, QStringLiteral("Melding1"), QStringLiteral("Message"), QString()),
              QLatin1String(c.warning));
    EXPECT_EQ(zov::IniFile::Read(outbox, QStringLiteral("Melding1"), QStringLiteral("Phone"), QString()),
              QStringLiteral("+4790000001;service@laundry.example"));
    // An empty second message section proves that exactly one warning was queued.
    EXPECT_TRUE(zov::IniFile::SectionKeys(outbox, QStringLiteral("Melding2")).isEmpty()) << "one warning";
  } else {
    // Without a warning, no outbox file is created at all.
    EXPECT_FALSE(QFileInfo::exists(outbox)) << "no warning queued";
  }
  // Nothing typed reaches the log.
  if (*c.typed) {
    EXPECT_FALSE(tree.ReadFile(QStringLiteral("Prod/UserLogOn2025.txt")).contains(c.typed));
  }
}

// Each instance is named after its case name, so every name in the table must be a valid test
// name.
INSTANTIATE_TEST_SUITE_P(Cases, LogonCaseTest, ::testing::ValuesIn(kLogonCases),
                         [](const ::testing::TestParamInfo<LogonCase>& info) { return std::string(info.param.name); });

}  // namespace
