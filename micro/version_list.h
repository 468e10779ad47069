#pragma once
// The card version list of the "MCU Control" sheet: every card of the Micro system with
// its firmware type and its firmware date, as page 0 of the flash image holds them after
// the card wrote its cards' answers there.
#include <QList>
#include <QString>
#include <QStringList>

class TMultiGrid;

// The rows after the heading row: "Cardtype", "Firmvare Type", "Firmvare Version". The
// master and the pump-control card always; a terminal slave card per checked card strip
// (bit i - 1 of `boxMask`); then multivoltage cards 1..min(5 x strips, 12), "Not
// activated" unless their bit of `cardMask` is set.
QList<QStringList> MicroVersionRows(unsigned boxMask, unsigned cardMask);
// The grid rebuilt from the image's page 0.
void FillMicroVersionGrid(TMultiGrid& grid);
