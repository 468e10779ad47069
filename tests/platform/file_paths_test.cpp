#include "platform/file_paths.h"
#include "tests/support/temp_tree.h"

#include <QFile>

#include <gtest/gtest.h>

using zov::test::TempTree;

namespace {

// Names from the plant's old platform reach files whatever their case; a name that
// matches nothing keeps the caller's spelling, so a new file gets it.
TEST(FilePaths, ResolvePathFindsTheFileWhateverTheCase) {
  TempTree tree;
  tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "x");
  tree.WriteFile(QStringLiteral("Data/Sub/Module1.Rec"), "x");
  tree.WriteFile(QStringLiteral("Twice/abc.txt"), "x");
  tree.WriteFile(QStringLiteral("Twice/ABC.txt"), "x");
  const struct {
    const char* asked;
    const char* found;
  } cases[] = {
      {"Data/VarFil.ini", "Data/VarFil.ini"},
      {"Data/varfil.ini", "Data/VarFil.ini"},
      {"Data/VARFIL.INI", "Data/VarFil.ini"},
      {"data/varfil.ini", "Data/VarFil.ini"},
      {"DATA/sub/MODULE1.rec", "Data/Sub/Module1.Rec"},
      {"Data\\Sub\\module1.rec", "Data/Sub/Module1.Rec"},
      {"Data/./varfil.ini", "Data/./VarFil.ini"},
      {"Twice/Abc.TXT", "Twice/ABC.txt"},  // the first in name order
      {"Data/missing.ini", "Data/missing.ini"},
      {"data/missing/varfil.ini", "Data/missing/varfil.ini"},
      {"nowhere/VarFil.ini", "nowhere/VarFil.ini"},
      {"DATA/", "Data/"},
      {"data/varfil.in", "Data/varfil.in"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(zov::ResolvePath(tree.Path(QLatin1String(c.asked))), tree.Path(QLatin1String(c.found))) << c.asked;
}

// A file renamed or removed since the last look is looked for again.
TEST(FilePaths, ResolvePathFollowsARenamedOrRemovedFile) {
  TempTree tree;
  tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "x");
  const QString asked = tree.Path(QStringLiteral("Data/varfil.ini"));
  EXPECT_EQ(zov::ResolvePath(asked), tree.Path(QStringLiteral("Data/VarFil.ini")));
  ASSERT_TRUE(QFile::rename(tree.Path(QStringLiteral("Data/VarFil.ini")), tree.Path(QStringLiteral("Data/VARFIL.INI"))));
  EXPECT_EQ(zov::ResolvePath(asked), tree.Path(QStringLiteral("Data/VARFIL.INI")));
  ASSERT_TRUE(QFile::remove(tree.Path(QStringLiteral("Data/VARFIL.INI"))));
  EXPECT_EQ(zov::ResolvePath(asked), asked);
  tree.WriteFile(QStringLiteral("Data/Varfil.Ini"), "x");
  EXPECT_EQ(zov::ResolvePath(asked), tree.Path(QStringLiteral("Data/Varfil.Ini")));
}

}  // namespace
