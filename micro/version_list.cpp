/*
 * Builds the rows of the card version grid from the flash image's card info. Each row holds a card
 * label, the firmware type name read from one byte at that card's info offset, and the card's
 * date. The master and pump-control cards come first, then one terminal slave row per set box bit,
 * then the multivoltage cards.
 */
#include "micro/version_list.h"

#include <algorithm>

#include "core/grid_multi.h"
#include "micro/flash_image.h"

namespace {

// A card without an info offset keeps its label, with two empty cells.
QStringList VersionRow(const QString& label, MicroCard kind, int n) {
  const auto at = MicroCardInfoOffset(kind, n);
  if (!at) return {label, QString(), QString()};
  return {label, MicroFirmwareTypeName(static_cast<std::uint8_t>(ReadMicroNumber(*at, 1))),
          MicroCardDate(kind, n, false)};
}

}  // namespace

QList<QStringList> MicroVersionRows(unsigned boxMask, unsigned cardMask) {
  QList<QStringList> rows;
  rows << VersionRow(QStringLiteral("MCU-TerminalMasterCard"), MicroCard::TerminalMaster, 1);
  rows << VersionRow(QStringLiteral("MCU-PumpControlCard"), MicroCard::PumpControl, 1);
  int strips = 0;
  for (int i = 1; i <= 3; ++i) {
    // Slave labels use the box bit's own number i, so boxMask 0b100 gives one row ":3" and one
    // counted strip.
    if (!(boxMask >> (i - 1) & 1)) continue;
    ++strips;
    rows << VersionRow(QStringLiteral("MCU-TerminalSlaveCard :") + QString::number(i), MicroCard::TerminalSlave, i);
  }
  // Five cards per counted strip, capped at twelve: boxMask 0b101 gives 10 cards, and all three
  // strips give 12, not 15.
  const int cards = std::min(5 * strips, 12);
  for (int k = 1; k <= cards; ++k) {
    // Labels follow the counting order, not the box bits: k = 7 gives "2 / 2" and k = 11 gives "3
    // / 1".
    const QString label = QStringLiteral("MCU-MultiVoltageCard :") + QString::number((k - 1) / 5 + 1) +
                          QStringLiteral(" / ") + QString::number((k - 1) % 5 + 1);
    if (cardMask >> (k - 1) & 1) rows << VersionRow(label, MicroCard::Multivoltage, k);
    else rows << QStringList{label, QStringLiteral("Not activated"), QString()};
  }
  return rows;
}

void FillMicroVersionGrid(TMultiGrid& grid) {
  QList<QStringList> rows{{QStringLiteral("Cardtype"), QStringLiteral("Firmvare Type"), QStringLiteral("Firmvare Version")}};
  rows << MicroVersionRows(static_cast<unsigned>(MicroValue("MultiVoltageBox")),
                           static_cast<unsigned>(MicroValue("MultiVoltageCards")));
  grid.SetColCount(3);
  grid.SetRowCount(static_cast<int>(rows.size()));
  grid.SetRowsCells(0, rows);
  grid.SetFixedRows(1);
}
