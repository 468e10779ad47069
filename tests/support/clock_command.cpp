#include "tests/support/clock_command.h"

#include <QFile>

#include "platform/registry.h"
#include "tests/support/temp_tree.h"

namespace zov::test {

namespace {

void WriteScript(const TempTree& tree, const QString& relative, const QByteArray& body) {
  tree.WriteFile(relative, "#!/bin/sh\n" + body);
  QFile::setPermissions(tree.Path(relative), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace

ClockCommand::ClockCommand(const TempTree& tree)
    : tree_(tree),
      recorder_(tree.Path(QStringLiteral("bin/set-clock"))),
      refuser_(tree.Path(QStringLiteral("bin/refuse-clock"))),
      record_(tree.Path(QStringLiteral("clock-arguments.txt"))) {
  WriteScript(tree, QStringLiteral("bin/set-clock"),
              "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + record_.toLocal8Bit() + "'; done\n");
  WriteScript(tree, QStringLiteral("bin/refuse-clock"),
              "echo '" + RefusalText().toLocal8Bit() + "' >&2\nexit 1\n");
}

void ClockCommand::Record(const QString& extraArguments) const {
  QString command = QLatin1Char('"') + recorder_ + QLatin1Char('"');
  if (!extraArguments.isEmpty()) command += QLatin1Char(' ') + extraArguments;
  Registry::WriteValue(QStringLiteral("SetTimeCommand"), command);
}

void ClockCommand::Refuse() const { Registry::WriteValue(QStringLiteral("SetTimeCommand"), refuser_); }

QStringList ClockCommand::RecordedArguments() const {
  QFile f(record_);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

}  // namespace zov::test
