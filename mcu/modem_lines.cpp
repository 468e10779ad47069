#include "mcu/modem_lines.h"

#include <sys/ioctl.h>

#include <atomic>

namespace zov {
namespace {

int ModemBit(ModemLine line) {
  switch (line) {
    case ModemLine::Rts: return TIOCM_RTS;
    case ModemLine::Dtr: return TIOCM_DTR;
    case ModemLine::Cts: return TIOCM_CTS;
    case ModemLine::Dsr: return TIOCM_DSR;
  }
  // Reached only for a value outside the four lines; the mask is then 0.
  return 0;
}

class DeviceModemLines : public ModemLines {
 public:
  bool Set(int, int fd, ModemLine line, bool on) override {
    int bits = ModemBit(line);
    return ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bits) == 0;
  }
  bool Get(int, int fd, ModemLine line, bool& on) override {
    int status = 0;
    if (ioctl(fd, TIOCMGET, &status) != 0) return false;
    on = (status & ModemBit(line)) != 0;
    return true;
  }
};

DeviceModemLines gDeviceModemLines;
std::atomic<ModemLines*> gModemLines{&gDeviceModemLines};

}  // namespace

ModemLines& CurrentModemLines() { return *gModemLines.load(std::memory_order_acquire); }

void SetModemLines(ModemLines* lines) {
  // The release store pairs with the acquire load in CurrentModemLines.
  gModemLines.store(lines ? lines : &gDeviceModemLines, std::memory_order_release);
}

}  // namespace zov
