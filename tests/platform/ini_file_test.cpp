/*
 * Checks the settings-file engine and the helpers under it. Each test writes raw bytes into a
 * temporary tree, calls the static IniFile functions or the codec and copy functions on those
 * paths, and compares what they return and what lands on disk. Reads are driven by a parameter
 * table of file texts. Writes are checked for CRLF output, kept encodings, names and keys that
 * ignore case, and a byte-order mark or no-break space inside the file. Threads check that
 * concurrent writes lose no key and that a reader of the raw file never sees a partial one, while
 * inode comparisons show when a write or copy leaves the file untouched.
 */
#include "platform/atomic_file.h"
#include "platform/ini_file.h"
#include "platform/text_codec.h"
#include "tests/support/temp_tree.h"
#include "tests/support/file_rights.h"

#include <QDir>
#include <QFile>

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

using zov::IniFile;
using zov::test::TempTree;

namespace {

// One read case: name becomes the test name, file is the raw file text, and expected is what Read
// must return with the default DEF, so DEF marks a key that was not found.
struct ReadCase {
  const char* name;
  const char* file;
  const char* section;
  const char* key;
  const char* expected;
};

class IniReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniReadTest, ReadsAsTheProfileFunctionsDid) {
  TempTree tree;
  const ReadCase& c = GetParam();
  tree.WriteFile(QStringLiteral("t.ini"), QByteArray(c.file));
  EXPECT_EQ(IniFile::Read(tree.Path(QStringLiteral("t.ini")), QString::fromUtf8(c.section),
                          QString::fromUtf8(c.key), QStringLiteral("DEF")),
            QString::fromUtf8(c.expected));
}

// In the first-section case the later [a] matches A whatever its case, yet only the first [A] is
// searched, so k is not found; the double-quote case strips just one pair.
const ReadCase kReadCases[] = {
    {"plain", "[A]\r\nk=v\r\n", "A", "k", "v"},
    {"section and key ignore case", "[Program]\r\nLanguage=nb\r\n", "PROGRAM", "language", "nb"},
    {"value trimmed", "[A]\r\n  k  =   some value  \r\n", "A", "k", "some value"},
    {"one pair of double quotes removed", "[A]\r\nk=\"\"quoted\"\"\r\n", "A", "k", "\"quoted\""},
    {"single quotes removed", "[A]\r\nk='x y'\r\n", "A", "k", "x y"},
    {"unmatched quote kept", "[A]\r\nk=\"x\r\n", "A", "k", "\"x"},
    {"first key wins", "[A]\r\nk=1\r\nK=2\r\n", "A", "k", "1"},
    {"first section wins", "[A]\r\nx=0\r\n[a]\r\nk=2\r\n", "A", "k", "DEF"},
    {"missing key gives default", "[A]\r\nj=1\r\n", "A", "k", "DEF"},
    {"missing section gives default", "[B]\r\nk=1\r\n", "A", "k", "DEF"},
    {"empty value is not the default", "[A]\r\nk=\r\n", "A", "k", ""},
    {"LF line ends read", "[A]\nk=lf\n", "A", "k", "lf"},
    {"comment line is no key", "[A]\r\n;k=c\r\nk=real\r\n", "A", "k", "real"},
    {"key of another section not seen", "[A]\r\n[B]\r\nk=b\r\n", "A", "k", "DEF"},
    {"value with '=' kept", "[A]\r\nk=a=b\r\n", "A", "k", "a=b"},
};

// Test names allow only letters, digits and underscores, so every other character becomes '_':
// "value with '=' kept" becomes value_with_____kept.
INSTANTIATE_TEST_SUITE_P(Cases, IniReadTest, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST(IniFile, MissingFileGivesDefaultAndCreatesNothing) {
  TempTree tree;
  const QString path = tree.Path(QStringLiteral("none.ini"));
  EXPECT_EQ(IniFile::Read(path, QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
  EXPECT_FALSE(tree.Exists(QStringLiteral("none.ini")));
}

// 500 characters in the file come back as 349.
TEST(IniFile, ReadsAreCutAt349Characters) {
  TempTree tree;
  tree.WriteFile(QStringLiteral("t.ini"), "[A]\r\nk=" + QByteArray(500, 'x') + "\r\n");
  EXPECT_EQ(IniFile::Read(tree.Path(QStringLiteral("t.ini")), QStringLiteral("A"), QStringLiteral("k"), {}).size(),
            349);
}

// The input ends its lines in LF only, so the expected bytes show the rewrite turning every line
// end into CRLF.
TEST(IniFile, WriteKeepsEveryOtherLineAndUsesCrLf) {
  TempTree tree;
  tree.WriteFile(QStringLiteral("t.ini"),
                 "; head comment\n[A]\nk=old\n; note\nother = 5\n\n[B]\nz=1\n");
  const QString path = tree.Path(QStringLiteral("t.ini"));
  // Section "a" and key "K" match [A] and k whatever their case; the file keeps its own spelling
  // of both.
  ASSERT_TRUE(IniFile::Write(path, QStringLiteral("a"), QStringLiteral("K"), QStringLiteral("new")));
  // A new key goes after the last key of its section, other = 5, ahead of the blank line; the
  // comment and the spaced line stay as they were.
  ASSERT_TRUE(IniFile::Write(path, QStringLiteral("A"), QStringLiteral("added"), QStringLiteral("x")));
  // A new section is added at the end after a blank line.
  ASSERT_TRUE(IniFile::Write(path, QStringLiteral("C"), QStringLiteral("c"), QStringLiteral("3")));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("t.ini")),
            QByteArray("; head comment\r\n[A]\r\nk=new\r\n; note\r\nother = 5\r\nadded=x\r\n\r\n[B]\r\nz=1\r\n"
                       "\r\n[C]\r\nc=3\r\n"));
}

// Two files joined into one leave a byte-order mark inside the file: it is a character of
// the key or value it stands in front of, for the reader and the writer alike, so a
// write to "k" lands where a read of "k" looks.
TEST(IniFile, AByteOrderMarkInsideTheFileBelongsToTheKeyOrValue) {
  TempTree tree;
  tree.WriteFile(QStringLiteral("t.ini"), "[A]\r\nx=1\r\n\xEF\xBB\xBFk=joined\r\nv=\xEF\xBB\xBFtext\r\n");
  const QString path = tree.Path(QStringLiteral("t.ini"));
  // The key on that line is the mark plus k, so a plain k is not found.
  EXPECT_EQ(IniFile::Read(path, QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("DEF")), QStringLiteral("DEF"));
  EXPECT_EQ(IniFile::Read(path, QStringLiteral("A"), QStringLiteral(u"\uFEFFk"), {}), QStringLiteral("joined"));
  EXPECT_EQ(IniFile::Read(path, QStringLiteral("A"), QStringLiteral("v"), {}), QStringLiteral(u"\uFEFFtext"));
  ASSERT_TRUE(IniFile::Write(path, QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("2")));
  EXPECT_EQ(IniFile::Read(path, QStringLiteral("A"), QStringLiteral("k"), {}), QStringLiteral("2"));
  const auto values = IniFile::SectionValues(path, QStringLiteral("A"));
  // Four entries: x, the mark-prefixed key, v, and the plain k the write above added, since k
  // matched no existing key.
  ASSERT_EQ(values.size(), 4u);
  EXPECT_EQ(values[1].first, QStringLiteral(u"\uFEFFk"));
  EXPECT_EQ(values[1].second, QStringLiteral("joined"));
}

// A no-break space is a blank around keys, values and section names, in a Windows-1252
// file as in a UTF-8 one, for the fast reader as for the section reader and the writer.
TEST(IniFile, NoBreakSpacesAroundNamesAndValuesAreTrimmed) {
  TempTree tree;
  const QString path = tree.Path(QStringLiteral("t.ini"));
  // The same no-break space as one Windows-1252 byte and as its two-byte UTF-8 form.
  for (const QByteArray& nbsp : {QByteArray("\xA0"), QByteArray("\xC2\xA0")}) {
    tree.WriteFile(QStringLiteral("t.ini"),
                   nbsp + "[A]" + nbsp + "\r\nk" + nbsp + "=" + nbsp + "value" + nbsp + "\r\n");
    EXPECT_EQ(IniFile::Read(path, QStringLiteral("A"), QStringLiteral("k"), {}), QStringLiteral("value"));
    const auto values = IniFile::SectionValues(path, QStringLiteral("A"));
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].first, QStringLiteral("k"));
    EXPECT_EQ(values[0].second, QStringLiteral("value"));
    ASSERT_TRUE(IniFile::Write(path, QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("new")));
    EXPECT_EQ(IniFile::Read(path, QStringLiteral("A"), QStringLiteral("k"), {}), QStringLiteral("new"));
    // Still one entry: the write replaced k instead of adding a second key.
    EXPECT_EQ(IniFile::SectionValues(path, QStringLiteral("A")).size(), 1u);
  }
}

TEST(IniFile, FirstWriteCreatesFileAndFolders) {
  TempTree tree;
  const QString path = tree.Path(QStringLiteral("new/dir/t.INI"));
  ASSERT_TRUE(IniFile::Write(path, QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v")));
  // Both folders are made, and the one line ends in CRLF like every write.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("new/dir/t.INI")), QByteArray("[S]\r\nk=v\r\n"));
}

TEST(IniFile, NameCaseIsResolvedAgainstTheDisk) {
  TempTree tree;
  tree.WriteFile(QStringLiteral("VarFil.INI"), "[A]\r\nk=1\r\n");
  EXPECT_EQ(IniFile::Read(tree.Path(QStringLiteral("varfil.ini")), QStringLiteral("A"), QStringLiteral("k"), {}),
            QStringLiteral("1"));
  ASSERT_TRUE(IniFile::Write(tree.Path(QStringLiteral("VARFIL.ini")), QStringLiteral("A"), QStringLiteral("k"),
                             QStringLiteral("2")));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("VarFil.INI")), QByteArray("[A]\r\nk=2\r\n"));
  // The write went to the file already on disk, not to a new one under the asked spelling.
  EXPECT_FALSE(tree.Exists(QStringLiteral("VARFIL.ini")));
}

TEST(IniFile, Windows1252FileStaysWindows1252) {
  TempTree tree;
  // The lone byte E4 is not valid UTF-8; the file reads as Windows-1252, and the write below
  // encodes ü as FC and € as 80 in that code page.
  tree.WriteFile(QStringLiteral("t.ini"), "[A]\r\nname=W\xE4scherei\r\n");
  const QString path = tree.Path(QStringLiteral("t.ini"));
  EXPECT_EQ(IniFile::Read(path, QStringLiteral("A"), QStringLiteral("name"), {}), QStringLiteral(u"Wäscherei"));
  ASSERT_TRUE(IniFile::Write(path, QStringLiteral("A"), QStringLiteral("other"), QStringLiteral(u"Bügel €")));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("t.ini")), QByteArray("[A]\r\nname=W\xE4scherei\r\nother=B\xFCgel \x80\r\n"));
}

TEST(IniFile, Utf8FileStaysUtf8) {
  TempTree tree;
  tree.WriteFile(QStringLiteral("t.ini"), QStringLiteral(u"[A]\r\nname=Wäscherei\r\n").toUtf8());
  const QString path = tree.Path(QStringLiteral("t.ini"));
  // The new value is written as UTF-8 bytes, and no mark is added to a file that had none.
  ASSERT_TRUE(IniFile::Write(path, QStringLiteral("A"), QStringLiteral("x"), QStringLiteral(u"ø")));
  EXPECT_EQ(QString::fromUtf8(tree.ReadFile(QStringLiteral("t.ini"))), QStringLiteral(u"[A]\r\nname=Wäscherei\r\nx=ø\r\n"));
}

TEST(IniFile, SectionListsAndErase) {
  TempTree tree;
  // K1 repeats k1 whatever the case and is not listed again, the comment ;c is no key, and the
  // quotes round 2 are removed.
  tree.WriteFile(QStringLiteral("t.ini"), "[A]\r\nk1=1\r\n;c\r\nk2=\"2\"\r\nK1=3\r\n[B]\r\nx=1\r\n");
  const QString path = tree.Path(QStringLiteral("t.ini"));
  EXPECT_EQ(IniFile::SectionKeys(path, QStringLiteral("a")), (QStringList{QStringLiteral("k1"), QStringLiteral("k2")}));
  const auto values = IniFile::SectionValues(path, QStringLiteral("A"));
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[1].second, QStringLiteral("2"));
  EXPECT_EQ(IniFile::Sections(path), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
  ASSERT_TRUE(IniFile::EraseSection(path, QStringLiteral("A")));
  // Erasing A takes its header and every line under it, leaving B first.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("t.ini")), QByteArray("[B]\r\nx=1\r\n"));
  // Key X matches x whatever the case; the header stays though the section is now empty.
  ASSERT_TRUE(IniFile::DeleteKey(path, QStringLiteral("B"), QStringLiteral("X")));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("t.ini")), QByteArray("[B]\r\n"));
}

TEST(IniFile, TwoThreadsWritingDifferentKeysLoseNothing) {
  TempTree tree;
  const QString path = tree.Path(QStringLiteral("t.ini"));
  auto writer = [&](const QString& prefix) {
    for (int i = 0; i < 100; ++i)
      IniFile::Write(path, QStringLiteral("S"), prefix + QString::number(i), QString::number(i));
  };
  std::thread a(writer, QStringLiteral("a"));
  std::thread b(writer, QStringLiteral("b"));
  a.join();
  b.join();
  const auto values = IniFile::SectionValues(path, QStringLiteral("S"));
  // Each write reads, changes and rewrites the whole file, so an overlap between the threads would
  // drop keys below 200.
  EXPECT_EQ(values.size(), 200u);
}

TEST(IniFile, ReadersNeverSeeAHalfWrittenFile) {
  TempTree tree;
  const QString path = tree.Path(QStringLiteral("t.ini"));
  // The file is filled before the reader starts, since a missing or empty file would fail the
  // check and count as torn.
  for (int i = 0; i < 50; ++i) IniFile::Write(path, QStringLiteral("S"), QString::number(i), QStringLiteral("x"));
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!stop) {
      // Reads through the file system directly, not through the engine's lock.
      const QByteArray bytes = tree.ReadFile(QStringLiteral("t.ini"));
      if (!bytes.endsWith("\r\n") || !bytes.startsWith("[S]")) ++torn;
    }
  });
  // Each value differs from what the key held, so every write really rewrites the file while the
  // reader runs.
  for (int i = 0; i < 200; ++i) IniFile::Write(path, QStringLiteral("S"), QString::number(i % 50), QString::number(i));
  stop = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0);
}

TEST(TextCodec, Windows1252RoundTripsEveryByte) {
  QByteArray all;
  for (int i = 0; i < 256; ++i) all.append(static_cast<char>(i));
  // All 256 bytes survive decoding and encoding again, so no byte is lost to an unmapped code
  // point.
  EXPECT_EQ(zov::EncodeWindows1252(zov::DecodeWindows1252(all)), all);
  // C3 starts a two-byte sequence with nothing after it; ED A0 80 encodes a surrogate, which UTF-8
  // forbids.
  EXPECT_FALSE(zov::IsValidUtf8(QByteArray("\xC3")));
  EXPECT_FALSE(zov::IsValidUtf8(QByteArray("\xED\xA0\x80")));  // a surrogate
  EXPECT_TRUE(zov::IsValidUtf8(QStringLiteral(u"Grüße €").toUtf8()));
}

// Only the mark that begins a file is a byte-order mark; one more behind it is a character
// of the text, and a text that begins with that character reads back whole, whatever
// encoding it is written in.
TEST(TextCodec, OnlyTheFirstByteOrderMarkIsTakenOff) {
  zov::TextEncoding detected;
  // Two marks in front: the first is taken off and reported as Utf8Bom, the second stays as
  // U+FEFF.
  EXPECT_EQ(zov::DecodeText(QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFM5;"), &detected), QStringLiteral(u"\uFEFFM5;"));
  EXPECT_EQ(detected, zov::TextEncoding::Utf8Bom);
  EXPECT_EQ(zov::DecodeUtf8(QByteArrayView("a\xEF\xBB\xBF")), QStringLiteral(u"a\uFEFF"));
  const QString text = QStringLiteral(u"\uFEFF\uFEFFM5;0;;;\r\n");
  for (zov::TextEncoding encoding : {zov::TextEncoding::Utf8, zov::TextEncoding::Utf8Bom})
    EXPECT_EQ(zov::DecodeText(zov::EncodeText(text, encoding)), text);
  // Plain UTF-8 adds no mark.
  EXPECT_EQ(zov::EncodeText(QStringLiteral("plain"), zov::TextEncoding::Utf8), QByteArray("plain"));
}

}  // namespace

namespace {

// A settings file that exists but cannot be read must not be replaced by the one entry
// being written: that would throw away every other setting in it.
TEST(IniFile, FileThatCannotBeReadIsNeverReplaced) {
  TempTree tree;
  const QByteArray original = "[A]\r\nk=1\r\nother=2\r\n[B]\r\nz=3\r\n";
  tree.WriteFile(QStringLiteral("t.ini"), original);
  const QString path = tree.Path(QStringLiteral("t.ini"));
  const QByteArray name = QFile::encodeName(path);
  // Mode 0 takes away every right to the file.
  ASSERT_EQ(::chmod(name.constData(), 0), 0);
  {
    zov::test::WithoutFileRightsOverride unprivileged;
    // Proves the setup: if the file could still be opened, the checks below would show nothing.
    ASSERT_LT(::open(name.constData(), O_RDONLY), 0) << "the file is still readable";
    // Each change to a file that cannot be read fails, whether it targets an existing section, a
    // new one, a key delete, an erase or a whole section.
    EXPECT_FALSE(IniFile::Write(path, QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("9")));
    EXPECT_FALSE(IniFile::Write(path, QStringLiteral("C"), QStringLiteral("n"), QStringLiteral("9")));
    EXPECT_FALSE(IniFile::DeleteKey(path, QStringLiteral("A"), QStringLiteral("k")));
    EXPECT_FALSE(IniFile::EraseSection(path, QStringLiteral("B")));
    EXPECT_FALSE(IniFile::WriteSection(path, QStringLiteral("A"), {{QStringLiteral("k"), QStringLiteral("9")}}));
  }
  // Rights are restored so the file can be read back and compared byte for byte.
  ASSERT_EQ(::chmod(name.constData(), 0644), 0);
  EXPECT_EQ(tree.ReadFile(QStringLiteral("t.ini")), original);
}

// Two threads creating the same new file under two spellings of its name make one file
// that holds both entries, as the old case-blind file system did.
TEST(IniFile, NewFileWrittenUnderTwoSpellingsAtOnceIsOneFile) {
  TempTree tree;
  // Twenty rounds, each with new names, give the race several chances.
  for (int round = 0; round < 20; ++round) {
    const QString base = QStringLiteral("new%1").arg(round);
    std::atomic<int> ready{0};
    auto writer = [&](const QString& name, const QString& key) {
      // Each thread counts itself and spins until both are ready, so the two writes start as close
      // together as possible.
      ++ready;
      while (ready < 2) std::this_thread::yield();
      IniFile::Write(tree.Path(name), QStringLiteral("S"), key, QStringLiteral("1"));
    };
    // The two names differ only in case, as new0.INI against NEW0.ini.
    std::thread a(writer, base + QStringLiteral(".INI"), QStringLiteral("a"));
    std::thread b(writer, base.toUpper() + QStringLiteral(".ini"), QStringLiteral("b"));
    a.join();
    b.join();
    const QStringList files =
        QDir(tree.Root()).entryList({base + QStringLiteral(".ini")}, QDir::Files);  // name filters ignore case
    ASSERT_EQ(files.size(), 1) << files.join(QLatin1Char(' ')).toStdString();
    // Both keys, a and b, are in the one file.
    EXPECT_EQ(IniFile::SectionKeys(tree.Path(files[0]), QStringLiteral("S")).size(), 2) << round;
  }
}


TEST(IniFile, AFileBehindALinkIsRewrittenWhereTheLinkPoints) {
  TempTree tree;
  tree.WriteFile(QStringLiteral("shared/VarFil.ini"), "[A]\r\nk=1\r\n");
  ASSERT_TRUE(QFile::link(tree.Path(QStringLiteral("shared/VarFil.ini")), tree.Path(QStringLiteral("VarFil.ini"))));
  ASSERT_TRUE(IniFile::Write(tree.Path(QStringLiteral("VarFil.ini")), QStringLiteral("A"), QStringLiteral("k"),
                             QStringLiteral("2")));
  // The link itself stays a link; the write reaches the file it points to.
  EXPECT_TRUE(QFileInfo(tree.Path(QStringLiteral("VarFil.ini"))).isSymLink());
  EXPECT_EQ(tree.ReadFile(QStringLiteral("shared/VarFil.ini")), QByteArray("[A]\r\nk=2\r\n"));
}


// Most settings writes at start store what the file already holds; only a write whose
// result differs from the file's bytes may rewrite it.
TEST(IniFile, AWriteThatChangesNoByteLeavesTheFileAlone) {
  const struct {
    const char* name;
    QByteArray before;
    std::function<bool(const QString&)> write;
    QByteArray after;  // empty: the file must be left as it was
  } cases[] = {
      {"same value", "[A]\r\nk=1\r\n", [](const QString& f) { return IniFile::Write(f, "A", "k", "1"); }, {}},
      {"same value, key in other case", "[a]\r\nK=1\r\n",
       [](const QString& f) { return IniFile::Write(f, "A", "k", "1"); }, {}},
      {"same section", "[A]\r\nk=1\r\nm=2\r\n\r\n[B]\r\n",
       [](const QString& f) { return IniFile::WriteSection(f, "A", {{"k", "1"}, {"m", "2"}}); }, {}},
      {"Windows-1252, same value", "[A]\r\nk=W\xe4sche\r\n",
       [](const QString& f) { return IniFile::Write(f, "A", "k", QString::fromUtf8("W\xc3\xa4sche")); }, {}},
      {"missing key deleted", "[A]\r\nk=1\r\n", [](const QString& f) { return IniFile::DeleteKey(f, "A", "x"); },
       {}},
      {"other value", "[A]\r\nk=1\r\n", [](const QString& f) { return IniFile::Write(f, "A", "k", "2"); },
       "[A]\r\nk=2\r\n"},
      {"spaces round the '=' go", "[A]\r\nk = 1\r\n", [](const QString& f) { return IniFile::Write(f, "A", "k", "1"); },
       "[A]\r\nk=1\r\n"},
      {"same value, LF line ends", "[A]\nk=1\n", [](const QString& f) { return IniFile::Write(f, "A", "k", "1"); },
       {}},
      {"other value, LF line ends become CR LF", "[A]\nk=1\n",
       [](const QString& f) { return IniFile::Write(f, "A", "k", "2"); }, "[A]\r\nk=2\r\n"},
      {"several keys, the same values", "[A]\r\nk=1\r\nm=2\r\n",
       [](const QString& f) { return IniFile::WriteKeys(f, "A", {{"m", "2"}, {"K", "1"}}); }, {}},
      // As the writes one by one: a changed key in place, a new one after the last key,
      // the section's other keys and the next section kept.
      {"several keys at once", "[A]\r\nk=1\r\nx=9\r\n\r\n[B]\r\nk=5\r\n",
       [](const QString& f) { return IniFile::WriteKeys(f, "A", {{"k", "2"}, {"n", "3"}}); },
       "[A]\r\nk=2\r\nx=9\r\nn=3\r\n\r\n[B]\r\nk=5\r\n"},
      {"several keys of a new section", "[B]\r\nk=5\r\n",
       [](const QString& f) { return IniFile::WriteKeys(f, "A", {{"k", "2"}, {"n", "3"}}); },
       "[B]\r\nk=5\r\n\r\n[A]\r\nk=2\r\nn=3\r\n"},
      // Several sections in one rewrite: the bytes the section writes one by one would give.
      {"several sections, the same values", "[A]\r\nk=1\r\n\r\n[B]\r\nk=5\r\n",
       [](const QString& f) { return IniFile::WriteSectionsKeys(f, {{"b", {{"K", "5"}}}, {"A", {{"k", "1"}}}}); },
       {}},
      {"several sections, one changed and one new", "[A]\r\nk=1\r\nx=9\r\n",
       [](const QString& f) {
         // A's k changes in place with x kept, then C is added at the end with its keys in the
         // given order.
         return IniFile::WriteSectionsKeys(f, {{"A", {{"k", "2"}}}, {"C", {{"n", "3"}, {"m", "4"}}}});
       },
       "[A]\r\nk=2\r\nx=9\r\n\r\n[C]\r\nn=3\r\nm=4\r\n"},
  };
  TempTree tree;
  const QString file = tree.Path(QStringLiteral("Settings.ini"));
  // A rewrite that replaces the file gets a new inode, so an unchanged inode shows the file was
  // left alone.
  const auto inode = [&] {
    struct stat st {};
    ::stat(QFile::encodeName(file).constData(), &st);
    return st.st_ino;
  };
  for (const auto& c : cases) {
    tree.WriteFile(QStringLiteral("Settings.ini"), c.before);
    const auto before = inode();
    ASSERT_TRUE(c.write(file)) << c.name;
    if (c.after.isEmpty()) {
      EXPECT_EQ(inode(), before) << c.name << ": rewritten";
      EXPECT_EQ(tree.ReadFile(QStringLiteral("Settings.ini")), c.before) << c.name;
    } else {
      // A differing result must replace the file, seen as a new inode.
      EXPECT_NE(inode(), before) << c.name << ": not rewritten";
      EXPECT_EQ(tree.ReadFile(QStringLiteral("Settings.ini")), c.after) << c.name;
      // Once the file holds the result, the same write changes nothing.
      const auto rewritten = inode();
      // The second, identical write must leave the rewritten file as it is.
      ASSERT_TRUE(c.write(file)) << c.name;
      EXPECT_EQ(inode(), rewritten) << c.name << ": rewritten again";
    }
  }
}

// The copy compares content as well as size: a source of the same length but other bytes still
// replaces the target.
TEST(AtomicFile, CopyLeavesATargetWithTheSameBytesAlone) {
  TempTree tree;
  tree.WriteFile(QStringLiteral("src.ini"), "[A]\r\nk=1\r\n");
  const QString target = tree.Path(QStringLiteral("mirror/src.ini"));
  // The first copy also makes the missing folder mirror.
  ASSERT_TRUE(zov::CopyFileAtomic(tree.Path(QStringLiteral("src.ini")), target));
  const auto inode = [&] {
    struct stat st {};
    ::stat(QFile::encodeName(target).constData(), &st);
    return st.st_ino;
  };
  const auto first = inode();
  ASSERT_TRUE(zov::CopyFileAtomic(tree.Path(QStringLiteral("src.ini")), target));
  EXPECT_EQ(inode(), first) << "the same bytes: not rewritten";
  tree.WriteFile(QStringLiteral("src.ini"), "[A]\r\nk=2\r\n");  // same size, other bytes
  ASSERT_TRUE(zov::CopyFileAtomic(tree.Path(QStringLiteral("src.ini")), target));
  EXPECT_NE(inode(), first);
  EXPECT_EQ(tree.ReadFile(QStringLiteral("mirror/src.ini")), QByteArray("[A]\r\nk=2\r\n"));
}

}  // namespace
