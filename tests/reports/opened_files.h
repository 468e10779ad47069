#pragma once
// What the reports open on the desktop, recorded: a stand-in "xdg-open" first on PATH
// writes the file it was given into a record in the tree. PATH is set back at the end.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "tests/support/command_scripts.h"
#include "tests/support/temp_tree.h"

namespace zov::test {

class OpenedFiles {
 public:
  explicit OpenedFiles(const TempTree& tree)
      : record_(tree.Path(QStringLiteral("opened.txt"))), savedPath_(qgetenv("PATH")) {
    WriteRecordingScript(tree, QStringLiteral("viewer/xdg-open"), record_, {.append = true});
    qputenv("PATH", tree.Path(QStringLiteral("viewer")).toLocal8Bit() + ':' + savedPath_);
  }
  ~OpenedFiles() { qputenv("PATH", savedPath_); }
  OpenedFiles(const OpenedFiles&) = delete;
  OpenedFiles& operator=(const OpenedFiles&) = delete;

  // The files opened so far; the opener runs on its own, so the caller may wait for them.
  QStringList Files() const { return RecordedLines(record_); }

 private:
  QString record_;
  QByteArray savedPath_;
};

}  // namespace zov::test
