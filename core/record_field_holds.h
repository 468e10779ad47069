#pragma once
// The fixed-width number fields of the binary records cannot hold every value a plant can
// produce (500 kg at 150 g/kg is 75,000 g): a value that does not fit is held at the
// field's limit rather than wrapping into a small, plausible-looking number, and the
// holds of one record are reported together on one run-time error line.
#include <QString>
#include <QStringList>

#include <cmath>
#include <limits>

#include "core/text_logs.h"

class RecordFieldHolds {
 public:
  // The value rounded (halves to even) and held at the limits of `Field`.
  template <typename Field>
  Field Hold(double value, const QString& what) {
    const double low = std::numeric_limits<Field>::min();
    const double high = std::numeric_limits<Field>::max();
    const double rounded = std::nearbyint(value);
    if (rounded >= low && rounded <= high) return static_cast<Field>(rounded);
    // Not a number counts as too low: nothing of it fits.
    const double held = rounded > high ? high : low;
    notes_ << what + QStringLiteral(" ") + QString::number(rounded, 'f', 0) + QStringLiteral(" held at ") +
                  QString::number(held, 'f', 0);
    return static_cast<Field>(held);
  }

  bool Empty() const { return notes_.isEmpty(); }

  // "<record> values out of range: <what> <value> held at <limit>, ..."; nothing when
  // every value fitted.
  void Report(const QString& module, const QString& record) const {
    if (notes_.isEmpty()) return;
    AppendRuntimeErrorLine(module,
                           record + QStringLiteral(" values out of range: ") + notes_.join(QStringLiteral(", ")));
  }

 private:
  QStringList notes_;
};
