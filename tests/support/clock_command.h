#pragma once
// Stand-ins for the command that sets the PC's clock, put in place through the program
// key's "SetTimeCommand": one that records each argument it gets on a line of its own,
// and one that refuses the way the clock service does without the right to set the time.
#include <QString>
#include <QStringList>

namespace zov::test {

class TempTree;

class ClockCommand {
 public:
  explicit ClockCommand(const TempTree& tree);

  // The recorder, with `extraArguments` in the setting before the time.
  void Record(const QString& extraArguments = QString()) const;
  void Refuse() const;
  // The arguments of every run of the recorder, one run after the other.
  QStringList RecordedArguments() const;
  QString RecorderPath() const { return recorder_; }
  // The refusal the failing command writes to its error output.
  static QString RefusalText() { return QStringLiteral("Failed to set time: Access denied"); }

 private:
  QString recorder_;
  QString refuser_;
  QString record_;
};

}  // namespace zov::test
