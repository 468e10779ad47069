// The text window on real files: what a file is made of survives an edit and a save,
// the save replaces the file whole, and nothing the user typed is lost when the file
// cannot take it.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <thread>

#include <unistd.h>

#include "core/directories.h"
#include "core/ini_access.h"
#include "core/text_window.h"
#include "tests/support/modal_dialogs.h"
#include "tests/support/temp_tree.h"

using namespace zov::test;

namespace {

class TextWindowTest : public ::testing::Test {
 protected:
  // Puts `text` at the end of the window's text, as a user's paste would.
  static void TypeAtEnd(TTextWindow& window, const QString& text) {
    window.Editor()->moveCursor(QTextCursor::End);
    window.Editor()->insertPlainText(text);
  }
  static void Enter(TTextWindow& window) { QTest::keyClick(window.Editor(), Qt::Key_Return); }

  TempTree tree;
};

struct KeepCase {
  const char* name;
  QByteArray before;
  QString typed;  // typed at the end, then Enter
  QByteArray after;
  zov::TextEncoding encoding;
  bool crLf;
};

TEST_F(TextWindowTest, AnEditKeepsTheFilesEncodingAndLineEnds) {
  const KeepCase cases[] = {
      {"utf8.ini", "[Program]\r\nNavn=Bjørn\r\n", QStringLiteral("Sted=Tromsø"),
       "[Program]\r\nNavn=Bjørn\r\nSted=Tromsø\r\n", zov::TextEncoding::Utf8, true},
      {"bom.ini", "\xEF\xBB\xBF[Program]\r\n", QStringLiteral("A=å"), "\xEF\xBB\xBF[Program]\r\nA=å\r\n",
       zov::TextEncoding::Utf8Bom, true},
      {"old.ini", "[Program]\r\nNavn=Bj\xF8rn\r\n", QStringLiteral("Pris=5€"),
       "[Program]\r\nNavn=Bj\xF8rn\r\nPris=5\x80\r\n", zov::TextEncoding::Windows1252, true},
      {"unix.txt", "one\ntwo\n", QStringLiteral("three"), "one\ntwo\nthree\n", zov::TextEncoding::Utf8, false},
      {"nbsp.txt", "a\xC2\xA0" "b\tc\r\n", QStringLiteral("d"), "a\xC2\xA0" "b\tc\r\nd\r\n", zov::TextEncoding::Utf8, true},
      {"missing.txt", QByteArray(), QStringLiteral("first"), "first\r\n", zov::TextEncoding::Utf8, true},
  };
  for (const KeepCase& c : cases) {
    const QString relative = QStringLiteral("files/") + QLatin1String(c.name);
    if (!c.before.isNull()) tree.WriteFile(relative, c.before);
    QDir().mkpath(tree.Path(QStringLiteral("files")));
    TTextWindow window;
    ASSERT_TRUE(window.Open(tree.Path(relative))) << c.name;
    EXPECT_EQ(window.Encoding(), c.encoding) << c.name;
    EXPECT_EQ(window.CrLf(), c.crLf) << c.name;
    EXPECT_FALSE(window.Modified());
    TypeAtEnd(window, c.typed);
    Enter(window);
    EXPECT_TRUE(window.Modified());
    QString error;
    ASSERT_TRUE(window.Save(&error)) << c.name << ": " << error.toStdString();
    EXPECT_EQ(tree.ReadFile(relative), c.after) << c.name;
    EXPECT_FALSE(window.Modified());
  }
  EXPECT_EQ(QDir(tree.Path(QStringLiteral("files"))).entryList({QStringLiteral("*.Tmp")}, QDir::Files), QStringList())
      << "no temporary file stays";
}

TEST_F(TextWindowTest, TheSaveReplacesTheFileWholeUnderTheNameItHas) {
  // A name given in another case opens and saves the file that exists.
  tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Program]\r\nA=1\r\n");
  // A second name of the same file keeps the old text once the save put a new file in place.
  ASSERT_EQ(::link(tree.Path(QStringLiteral("Data/VarFil.ini")).toLocal8Bit().constData(),
                   tree.Path(QStringLiteral("Data/before.ini")).toLocal8Bit().constData()),
            0);
  TTextWindow window;
  ASSERT_TRUE(window.Open(tree.Path(QStringLiteral("Data/varfil.ini"))));
  EXPECT_EQ(window.FileName(), tree.Path(QStringLiteral("Data/VarFil.ini")));
  EXPECT_EQ(window.Text(), QStringLiteral("[Program]\nA=1\n"));
  TypeAtEnd(window, QStringLiteral("B=2"));
  window.SaveButton()->click();
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Data/VarFil.ini")), "[Program]\r\nA=1\r\nB=2");
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Data/before.ini")), "[Program]\r\nA=1\r\n");
  EXPECT_FALSE(tree.Exists(QStringLiteral("Data/varfil.ini")));
}

TEST_F(TextWindowTest, ATextTheFilesEncodingCannotHoldIsNotSavedAndStays) {
  BoxRecorder boxes;
  tree.WriteFile(QStringLiteral("old.ini"), "Navn=Bj\xF8rn\r\n");
  TTextWindow window;
  ASSERT_TRUE(window.Open(tree.Path(QStringLiteral("old.ini"))));
  ASSERT_EQ(window.Encoding(), zov::TextEncoding::Windows1252);
  TypeAtEnd(window, QStringLiteral("Ω"));
  QString error;
  EXPECT_FALSE(window.Save(&error));
  EXPECT_TRUE(error.contains(QStringLiteral("Windows-1252"))) << error.toStdString();
  EXPECT_EQ(tree.ReadFile(QStringLiteral("old.ini")), "Navn=Bj\xF8rn\r\n");
  EXPECT_TRUE(window.Modified());
  EXPECT_TRUE(window.Text().endsWith(QStringLiteral("Ω")));
  // The button says so in a box.
  window.SaveButton()->click();
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, error);

  // A folder where the file would go that does not exist: nothing is written either.
  TTextWindow lost;
  ASSERT_TRUE(lost.Open(tree.Path(QStringLiteral("gone/new.txt"))));
  TypeAtEnd(lost, QStringLiteral("x"));
  EXPECT_FALSE(lost.Save(&error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(tree.Exists(QStringLiteral("gone")));
}

TEST_F(TextWindowTest, AFileThatCannotBeReadOpensNoWindow) {
  BoxRecorder boxes;
  QDir().mkpath(tree.Path(QStringLiteral("Data/folder.ini")));
  TTextWindow window;
  QString error;
  EXPECT_FALSE(window.Open(tree.Path(QStringLiteral("Data/folder.ini")), &error));
  EXPECT_TRUE(error.contains(QStringLiteral("folder.ini")));
  EXPECT_EQ(OpenTextWindow(tree.Path(QStringLiteral("Data/folder.ini"))), nullptr);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, error);
}

TEST_F(TextWindowTest, ClosingWithChangesAsksWhetherToSave) {
  struct CloseCase {
    int answer;
    bool closed;
    QByteArray file;
  };
  const CloseCase cases[] = {
      {zov::IdNo, true, "old\r\n"},
      {zov::IdCancel, false, "old\r\n"},
      {zov::IdYes, true, "old\r\nnew"},
  };
  for (const CloseCase& c : cases) {
    BoxRecorder boxes(c.answer);
    tree.WriteFile(QStringLiteral("log.txt"), "old\r\n");
    TTextWindow* window = OpenTextWindow(tree.Path(QStringLiteral("log.txt")));
    ASSERT_NE(window, nullptr);
    QPointer<TTextWindow> alive(window);
    TypeAtEnd(*window, QStringLiteral("new"));
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(alive.isNull(), c.closed) << c.answer;
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].buttons, zov::BoxButtons::YesNoCancel);
    EXPECT_EQ(tree.ReadFile(QStringLiteral("log.txt")), c.file) << c.answer;
    if (alive) {
      alive->Editor()->document()->setModified(false);
      alive->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
}

// VarFil.ini open in the window while the program's threads write their keys into it: a
// save does not take those keys away again. It says so and offers to load the file anew;
// a save of the file as it is then mirrors it to the second sync folder at once.
TEST_F(TextWindowTest, ASaveDoesNotUndoWhatTheProgramWroteMeanwhile) {
  tree.UseStandardDirectories();
  tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Program]\r\nA=1\r\n");
  TTextWindow* window = OpenTextWindow(DataDir + QStringLiteral("varfil.ini"));
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  TypeAtEnd(*window, QStringLiteral("B=2"));
  // A thread stores a key meanwhile.
  std::thread writer([] { WriteIni(QStringLiteral("varfil"), QStringLiteral("Ftp"), QStringLiteral("Sent"), QStringLiteral("7")); });
  writer.join();
  const QByteArray written = tree.ReadFile(QStringLiteral("Data/VarFil.ini"));
  ASSERT_TRUE(written.contains("Sent=7"));

  // "No": nothing is written, the text stays in the window.
  BoxRecorder boxes(zov::IdNo);
  window->SaveButton()->click();
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].buttons, zov::BoxButtons::YesNo);
  EXPECT_EQ(boxes.Boxes()[0].defaultResult, zov::IdNo);
  EXPECT_TRUE(boxes.Boxes()[0].text.contains(QStringLiteral("changed since it was opened"))) << boxes.Boxes()[0].text.toStdString();
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Data/VarFil.ini")), written);
  EXPECT_TRUE(window->Modified());
  EXPECT_TRUE(window->Text().endsWith(QStringLiteral("B=2")));

  // "Yes": the window shows the file as it is now; the edit made again saves beside the
  // thread's key, and the mirror holds the same bytes at once.
  boxes.Clear();
  boxes.SetAnswer(zov::IdYes);
  window->SaveButton()->click();
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_FALSE(window->Modified());
  EXPECT_EQ(window->Text().toUtf8(), QByteArray(written).replace("\r\n", "\n"));
  TypeAtEnd(*window, QStringLiteral("B=2"));
  boxes.Clear();
  window->SaveButton()->click();
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Data/VarFil.ini")), written + "B=2");
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Log/sync2/varfil.ini")), written + "B=2");
  // A later save of its own text needs no question either.
  TypeAtEnd(*window, QStringLiteral("\nC=3"));
  EXPECT_TRUE(window->Save());
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Log/sync2/varfil.ini")), written + "B=2\r\nC=3");
  window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // A file that was missing when opened and appeared meanwhile counts as changed; a file
  // outside the mirrored set gets no copy.
  TTextWindow fresh;
  ASSERT_TRUE(fresh.Open(DataDir + QStringLiteral("MachineIO.ini")));
  TypeAtEnd(fresh, QStringLiteral("[1]"));
  WriteIni(QStringLiteral("MachineIO"), QStringLiteral("2"), QStringLiteral("Row"), QStringLiteral("x;"));
  boxes.SetAnswer(zov::IdNo);
  QString error = QStringLiteral("x");
  EXPECT_FALSE(fresh.Save(&error));
  EXPECT_TRUE(error.isEmpty());
  EXPECT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Data/MachineIO.INI")), QByteArray("[2]\r\nRow=x;\r\n"));
  TTextWindow other;
  ASSERT_TRUE(other.Open(DataDir + QStringLiteral("Notes.ini")));
  TypeAtEnd(other, QStringLiteral("n"));
  ASSERT_TRUE(other.Save());
  EXPECT_FALSE(tree.Exists(QStringLiteral("Log/sync2/Notes.ini")));
}

TEST_F(TextWindowTest, AnUntitledTextIsNamedAtItsFirstSave) {
  TTextWindow window;
  ASSERT_TRUE(window.Open(QString()));
  TypeAtEnd(window, QStringLiteral("note"));
  // Cancelled: nothing written, and no error to show.
  WhenModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
  QString error = QStringLiteral("x");
  EXPECT_FALSE(window.Save(&error));
  EXPECT_TRUE(error.isEmpty());
  tree.UseStandardDirectories();
  const QString target = tree.Path(QStringLiteral("Data/note.txt"));
  WhenModal<QFileDialog>([](QFileDialog* dialog) {
    EXPECT_EQ(dialog->directory().absolutePath() + QLatin1Char('/'), DataDir) << "the data folder first";
    ChooseInFileDialog(dialog, QStringLiteral("note.txt"));
  });
  ASSERT_TRUE(window.Save(&error)) << error.toStdString();
  EXPECT_EQ(window.FileName(), target);
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Data/note.txt")), "note");
}

}  // namespace
