#pragma once
// Pieces of the washer status window's live side that stand on their own.

class TTextWindow;

// Today's temperature log of washer n, the file the washer thread appends to, in the text
// window. A log not written yet today gives the "File not found:" box and no window.
TTextWindow* OpenWasherTempLog(int washer);
