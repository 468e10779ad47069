#pragma once
// What every fuzz target runs in: the program's folders in a temporary tree of their own
// (in memory where /dev/shm is there), a registry file, boxes answered at once, and a
// manual clock, so that every sleep and time-out of the program passes at once.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace zov::fuzz {

// Sets everything up on first use; the same for the whole process.
void UseFuzzEnvironment();
// A file path in the tree.
QString FuzzPath(const QString& relative);
// Writes the bytes as a whole file (replacing it); false on a file error.
bool PutFile(const QString& path, const QByteArray& bytes);
QByteArray FileBytes(const QString& path);
// Removes the year's runtime-error file, so that a long run does not grow it.
void ForgetRuntimeErrors();
// Whether any runtime-error line was written since the last ForgetRuntimeErrors.
bool RuntimeErrorWritten();

// A serial line whose card side is the other end of a socket pair: the given bytes are
// what the card sends (then it falls silent for good), and what the program sends is
// collected. The line is open for the command layer while this lives.
class FuzzLine {
 public:
  FuzzLine(int port, const QByteArray& fromCard);
  ~FuzzLine();
  FuzzLine(const FuzzLine&) = delete;
  FuzzLine& operator=(const FuzzLine&) = delete;

  // The card's bytes the program has not read.
  int Unread() const;
  // What the program sent so far.
  QByteArray Sent();

 private:
  int port_;
  int program_ = -1;
  int card_ = -1;
  QByteArray sent_;
};

}  // namespace zov::fuzz
