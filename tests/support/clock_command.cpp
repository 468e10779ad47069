#include "tests/support/clock_command.h"

#include "platform/registry.h"
#include "tests/support/command_scripts.h"
#include "tests/support/temp_tree.h"

namespace zov::test {

ClockCommand::ClockCommand(const TempTree& tree)
    : recorder_(tree.Path(QStringLiteral("bin/set-clock"))),
      refuser_(tree.Path(QStringLiteral("bin/refuse-clock"))),
      record_(tree.Path(QStringLiteral("clock-arguments.txt"))) {
  WriteRecordingScript(tree, QStringLiteral("bin/set-clock"), record_, {.append = true});
  WriteScript(tree, QStringLiteral("bin/refuse-clock"), "echo '" + RefusalText().toLocal8Bit() + "' >&2\nexit 1\n");
}

void ClockCommand::Record(const QString& extraArguments) const {
  // The recorder's path is quoted so that a tree path with spaces stays one word; any extra
  // arguments follow it unquoted, before the time the program adds.
  QString command = QLatin1Char('"') + recorder_ + QLatin1Char('"');
  if (!extraArguments.isEmpty()) command += QLatin1Char(' ') + extraArguments;
  Registry::WriteValue(QStringLiteral("SetTimeCommand"), command);
}

void ClockCommand::Refuse() const { Registry::WriteValue(QStringLiteral("SetTimeCommand"), refuser_); }

QStringList ClockCommand::RecordedArguments() const { return RecordedLines(record_); }

}  // namespace zov::test
