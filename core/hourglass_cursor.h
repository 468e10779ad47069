#pragma once
// The hourglass while a window waits for a card: an application override cursor that is
// restored however the scope is left, a return or an exception included.
#include <QApplication>
#include <QCursor>

class HourglassCursor {
 public:
  HourglassCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~HourglassCursor() { QApplication::restoreOverrideCursor(); }
  HourglassCursor(const HourglassCursor&) = delete;
  HourglassCursor& operator=(const HourglassCursor&) = delete;
};
