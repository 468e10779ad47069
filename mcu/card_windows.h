#pragma once
// What the card service windows share: the hook through which the MCU I/O monitor opens
// the analog page of an MCU1 card, and the window position kept in the per-PC layout
// file under [Program] <window name>Top / Left (and Height / Width where a window keeps
// its size).
#include <QString>

#include <functional>

class QWidget;

struct McuCardWindowServices {
  // Shows the analog page of MCU card `address` (not modally). Empty: nothing opens.
  std::function<void(int address)> ShowMcu1Analog;
};
McuCardWindowServices& McuCardWindows();

// Moves the window to its stored position; a missing key keeps the designed one.
void LoadWindowPosition(QWidget& window);
void SaveWindowPosition(const QWidget& window);
// The same with the size: Height and Width (defaults as given).
void LoadWindowGeometry(QWidget& window, int defaultHeight, int defaultWidth);
void SaveWindowGeometry(const QWidget& window);
