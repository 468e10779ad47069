#pragma once
// The modem lines of a serial port (RTS and DTR out, CTS and DSR in) sit behind this
// seam: a pseudo-terminal has none, so tests put a stand-in here, and the RS-485
// turn-around and the relay lines driven through RTS/DTR can still be observed.
#include <cstdint>

namespace zov {

enum class ModemLine { Rts, Dtr, Cts, Dsr };

class ModemLines {
 public:
  virtual ~ModemLines() = default;
  // Raises (on) or lowers an output line (RTS, DTR) of the open port `fd`.
  virtual bool Set(int port, int fd, ModemLine line, bool on) = 0;
  // Reads an input line (CTS, DSR); false when the status cannot be read.
  virtual bool Get(int port, int fd, ModemLine line, bool& on) = 0;
};

ModemLines& CurrentModemLines();
// Installs a stand-in (nullptr restores the device's own lines). The caller keeps ownership.
void SetModemLines(ModemLines* lines);

}  // namespace zov
