#pragma once
// The master card's 16 inputs on the process picture: a check-list whose item n is
// checked while input n is on, named by what the set-up wires to it.
#include <QGroupBox>

#include <cstdint>

class QListWidget;

class TInputFrame : public QGroupBox {
  Q_OBJECT
 public:
  explicit TInputFrame(QWidget* parent = nullptr);

  // Items "1".."16", then the names of the inputs the flash image wires, then the names
  // users gave ([ZovMicro] "Input" + n).
  void LoadInputNames();
  // Item i checked exactly when bit i is set.
  void ShowInputs(std::uint16_t bits);
  // Renames item `index` (0..15) with the common prompt; administrators and users with
  // the right to rename I/O only.
  void InnClick(int index);

  QListWidget* Inn;
};
