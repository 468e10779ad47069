/*
 * Checks the chat note window, whose memo starts with a time stamp from the clock taken when the
 * window is made. The save button appends the whole memo to Error/chat<year>.txt, with line ends
 * turned into CRLF and a final CRLF added. The year is the one the clock shows at the moment of
 * saving. A failed write is reported in a message box and leaves the note and the button as they
 * were.
 */
#include "reports/chat_note.h"

#include "core/directories.h"
#include "platform/message_box.h"
#include "tests/reports/reports_fixture.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using zov::test::ReportsTest;

class ChatNoteTest : public ReportsTest {
 protected:
  // Moves to the end first so the typing follows the time stamp line, as a user's would.
  void Type(TZovChat& chat, const QString& text) {
    chat.Memo1->moveCursor(QTextCursor::End);
    chat.Memo1->insertPlainText(text);
  }
  zov::test::RecordedBoxes recorded;
  // Each recorded box reads "caption|text".
  QStringList& boxes = recorded.boxes;
};

TEST_F(ChatNoteTest, EachSaveAppendsTheWholeNoteToTheYearsFile) {
  clock.SetNow(QDateTime(QDate(2024, 12, 31), QTime(23, 58, 10)));
  TZovChat chat;
  chat.show();
  EXPECT_EQ(chat.windowTitle(), QStringLiteral("ZOV-Chat"));
  EXPECT_EQ(chat.Memo1->toPlainText(), QStringLiteral("31.12.2024 23:58:10\n"));
  EXPECT_FALSE(chat.Button1->isEnabled());
  Type(chat, QStringLiteral("Pump 3 changed"));
  EXPECT_TRUE(chat.Button1->isEnabled());
  chat.Button1->click();
  EXPECT_FALSE(chat.Button1->isEnabled());
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/chat2024.txt")), "31.12.2024 23:58:10\r\nPump 3 changed\r\n");

  // More typing after midnight: the whole note again, into the new year's file.
  clock.SetNow(QDateTime(QDate(2025, 1, 1), QTime(0, 0, 5)));
  // The note keeps the stamp from when it was opened; only the save time picks the file.
  Type(chat, QStringLiteral("\nhose checked"));
  chat.Button1->click();
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/chat2025.txt")),
            "31.12.2024 23:58:10\r\nPump 3 changed\r\nhose checked\r\n");
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/chat2024.txt")), "31.12.2024 23:58:10\r\nPump 3 changed\r\n");
  Type(chat, QStringLiteral("!"));
  chat.Button1->click();
  // A save does not track what was written before: the file gets the full note a second time.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/chat2025.txt")),
            "31.12.2024 23:58:10\r\nPump 3 changed\r\nhose checked\r\n"
            "31.12.2024 23:58:10\r\nPump 3 changed\r\nhose checked!\r\n");
  EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(ChatNoteTest, ANoteThatCannotBeWrittenIsReportedAndSaveStaysEnabled) {
  // A folder where the year's file should be.
  QDir().mkpath(tree.Path(QStringLiteral("Error/chat2024.txt")));
  TZovChat chat;
  chat.show();
  Type(chat, QStringLiteral("note"));
  chat.Button1->click();
  ASSERT_EQ(boxes.size(), 1);
  // The box text is the file path, a colon and the system's error text.
  EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("ZOV-Chat|") + ErrorDir + QStringLiteral("chat2024.txt: ")))
      << boxes[0].toStdString();
  EXPECT_TRUE(chat.Button1->isEnabled());
  // 10:15:30 on 5 March 2024 is the fixture's clock when the window was made.
  EXPECT_EQ(chat.Memo1->toPlainText(), QStringLiteral("05.03.2024 10:15:30\nnote"));
}

}  // namespace
