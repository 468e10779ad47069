// Zip archives read back as they are, not as their headers say: an entry that claims more
// than it holds gives an error that names it, and reading it costs no more memory than
// what it really holds.
#include "core/zip_archive.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>

#include <sys/resource.h>
#include <unistd.h>

#include "tests/support/temp_tree.h"

using zov::test::TempTree;

namespace {

// An archive whose one entry "big.txt" holds `text` but whose headers (the entry's own
// and the central directory's, alike, so the archive is consistent) claim `claimed` bytes.
QByteArray ZipClaiming(TempTree& tree, const QByteArray& text, quint32 claimed) {
  tree.WriteFile(QStringLiteral("in/big.txt"), text);
  const QString archive = tree.Path(QStringLiteral("honest.zip"));
  AddFilesToZip(archive, tree.Path(QStringLiteral("in")), {tree.Path(QStringLiteral("in/big.txt"))});
  QByteArray bytes = tree.ReadFile(QStringLiteral("honest.zip"));
  auto patch = [&bytes, claimed](const QByteArray& signature, int sizeOffset) {
    const qsizetype at = bytes.indexOf(signature);
    EXPECT_GE(at, 0);
    for (int i = 0; i < 4; ++i) bytes[at + sizeOffset + i] = static_cast<char>((claimed >> (8 * i)) & 0xFF);
  };
  patch(QByteArray("PK\x03\x04", 4), 22);  // local header: uncompressed size
  patch(QByteArray("PK\x01\x02", 4), 24);  // central directory: uncompressed size
  return bytes;
}

TEST(ZipArchive, AnEntryClaimingMoreThanItHoldsIsAnErrorThatNamesIt) {
  TempTree tree;
  const QByteArray text(100000, 'z');
  const struct {
    const char* name;
    quint32 claimed;
  } cases[] = {{"huge", 0xFFFFFF00u}, {"bigger", 100001u}, {"smaller", 99999u}};
  for (const auto& c : cases) {
    tree.WriteFile(QStringLiteral("hostile.zip"), ZipClaiming(tree, text, c.claimed));
    const QString archive = tree.Path(QStringLiteral("hostile.zip"));
    try {
      ReadZipEntries(archive);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const ZipArchiveError& e) {
      EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(archive + QStringLiteral(": big.txt: "))) << e.what();
    }
  }
  // The same archive with its true size reads back whole.
  tree.WriteFile(QStringLiteral("true.zip"), ZipClaiming(tree, text, 100000u));
  const auto entries = ReadZipEntries(tree.Path(QStringLiteral("true.zip")));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, QStringLiteral("big.txt"));
  EXPECT_EQ(entries[0].data, text);

  // Not an archive at all: the error names the file.
  tree.WriteFile(QStringLiteral("plain.zip"), "not a zip archive");
  try {
    ReadZipEntries(tree.Path(QStringLiteral("plain.zip")));
    ADD_FAILURE() << "no error";
  } catch (const ZipArchiveError& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(tree.Path(QStringLiteral("plain.zip")) + QStringLiteral(": ")));
  }
}

// With the address space held to a little more than the program already has, the
// claimed four gigabytes are never asked for: the read ends in the archive error.
TEST(ZipArchiveDeathTest, AClaimedSizeIsNeverAllocated) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempTree tree;
  tree.WriteFile(QStringLiteral("hostile.zip"), ZipClaiming(tree, QByteArray(1000, 'z'), 0xFFFFFF00u));
  const QString archive = tree.Path(QStringLiteral("hostile.zip"));
  // The child ends without running destructors: it takes its own copy of the tree away
  // itself, or every run would leave one behind.
  const auto exitRemovingTree = [&tree](int code) {
    QDir(tree.Root()).removeRecursively();
    ::_exit(code);
  };
  auto readBounded = [&archive, &exitRemovingTree] {
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) +
                         (rlim_t{512} << 20);
    const rlimit bound{limit, limit};
    if (pages <= 0 || ::setrlimit(RLIMIT_AS, &bound) != 0) exitRemovingTree(3);
    int code = 2;
    try {
      ReadZipEntries(archive);
      code = 1;
    } catch (const ZipArchiveError&) {
      code = 0;
    } catch (...) {
    }
    exitRemovingTree(code);
  };
  EXPECT_EXIT(readBounded(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
