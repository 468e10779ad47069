/*
 * Writes executable /bin/sh scripts into a temporary tree. The recording variant builds a shell
 * body from RecordingOptions that prints the arguments one per line into a record file, and
 * RecordedLines turns that file back into a list.
 */
#include "tests/support/command_scripts.h"

#include <QFile>

#include "tests/support/temp_tree.h"

namespace zov::test {

namespace {

// A path as one word of a shell script.
QByteArray ShellQuoted(const QString& path) {
  // Each single quote inside becomes '\'' (close, escaped quote, reopen), so a path it's becomes
  // 'it'\''s'.
  return '\'' + path.toLocal8Bit().replace('\'', "'\\''") + '\'';
}

}  // namespace

QString WriteScript(const TempTree& tree, const QString& relative, const QByteArray& body) {
  tree.WriteFile(relative, "#!/bin/sh\n" + body);
  QFile::setPermissions(tree.Path(relative), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return tree.Path(relative);
}

QString WriteRecordingScript(const TempTree& tree, const QString& relative, const QString& record,
                             const RecordingOptions& options) {
  QByteArray body = "{ ";
  if (options.ownPath) body += "printf '%s\\n' \"$0\"; ";
  body += options.bracketed ? "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; }"
                            : "for a in \"$@\"; do printf '%s\\n' \"$a\"; done; }";
  // With `whole`, the lines go to record.tmp and are renamed over the record only if that write
  // succeeded, so a reader sees either the previous record or the complete new one.
  if (options.whole)
    body += " > " + ShellQuoted(record + QStringLiteral(".tmp")) + " && mv " +
            ShellQuoted(record + QStringLiteral(".tmp")) + ' ' + ShellQuoted(record);
  else
    body += (options.append ? " >> " : " > ") + ShellQuoted(record);
  body += "\nexit " + QByteArray::number(options.status) + '\n';
  return WriteScript(tree, relative, body);
}

QStringList RecordedLines(const QString& record) {
  QFile f(record);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
  // The last printf ends in a newline, which split turns into one empty trailing entry; dropping
  // it turns "a\nb\n" into two lines and an empty file into no lines.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

}  // namespace zov::test
