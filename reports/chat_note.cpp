/*
 * Shows a notes window for the installation's people. Each show starts a note with the current
 * date and time, typing enables Save, and Save appends the note to this year's file. When the
 * append fails, the note and Save stay as they are.
 */
#include "reports/chat_note.h"

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/message_boxes.h"
#include "platform/clock.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TZovChat::TZovChat(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("ZovChat"));
  setWindowTitle(QStringLiteral("ZOV-Chat"));
  auto* layout = new QVBoxLayout(this);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Button1 = new QPushButton(QStringLiteral("Save"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button2 = new QPushButton(QStringLiteral("Close"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  layout->addWidget(Memo1, 1);
  layout->addLayout(buttons);
  connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { Memo1Change(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, &QWidget::close);
}

void TZovChat::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FormShow();
}

void TZovChat::FormShow() {
  Memo1->setPlainText(DateTimeText(zov::Now()) + QLatin1Char('\n'));
  Memo1->moveCursor(QTextCursor::End);
  // Save is disabled only after the text is set, because setPlainText fires textChanged, which
  // enables it.
  Button1->setEnabled(false);
}

void TZovChat::Memo1Change() { Button1->setEnabled(true); }

QString TZovChat::NoteFile() {
  // The year is taken at save time, so a note saved after New Year goes to the new year's file.
  return ErrorDir + QStringLiteral("chat") + QString::number(zov::Now().date().year()) + QStringLiteral(".txt");
}

bool TZovChat::AppendNote(const QString& file, QString* error) {
  QFile out(file);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Append)) {
    *error = out.errorString();
    return false;
  }
  QByteArray bytes;
  // Splitting on '\n' and adding "\r\n" to each part writes CRLF line ends, with one after the
  // last line too. A note ending in '\n' therefore adds an empty line.
  for (const QString& line : Memo1->toPlainText().split(QLatin1Char('\n'))) bytes += line.toUtf8() + "\r\n";
  // A short write or a failed flush counts as failure, so a partly written note is reported.
  if (out.write(bytes) != bytes.size() || !out.flush()) {
    *error = out.errorString();
    return false;
  }
  out.close();
  // Closing can still fail after a good flush, so its error is checked as well.
  if (out.error() != QFile::NoError) {
    *error = out.errorString();
    return false;
  }
  return true;
}

void TZovChat::Button1Click() {
  const QString file = NoteFile();
  QString error;
  if (!AppendNote(file, &error)) {
    // The note stays, and so does Save: the user can try again.
    MessageBoxError(this, QStringLiteral("ZOV-Chat"), file + QStringLiteral(": ") + error);
    return;
  }
  Button1->setEnabled(false);
}
