#pragma once
// Shell scripts standing in for the programs the program starts: any script, and one
// that records how it was run, with what reads the record back.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zov::test {

class TempTree;

// Writes `body` as an executable shell script at `relative` in the tree; gives its path.
QString WriteScript(const TempTree& tree, const QString& relative, const QByteArray& body);

struct RecordingOptions {
  bool append = false;     // each run adds its lines to the record; else a run's record replaces the last
  bool ownPath = false;    // the script's own path ("$0") comes first
  bool bracketed = false;  // each argument in brackets, so that empty and spaced ones show
  bool whole = false;      // the record appears whole: written aside, then renamed
  int status = 0;          // the script's exit status
};

// A script at `relative` in the tree that writes each argument of a run on a line of its
// own into `record` (a path); gives its path.
QString WriteRecordingScript(const TempTree& tree, const QString& relative, const QString& record,
                             const RecordingOptions& options = {});

// The lines of a record, none when there is none.
QStringList RecordedLines(const QString& record);

}  // namespace zov::test
