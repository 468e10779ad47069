#include "washer/cycle_records.h"

WasherCycleRecords::WasherCycleRecords(TMCU& thread, const WasherRecordSettings& settings, WasherBatch& batch)
    : thread_(thread), settings_(settings), batch_(batch) {}

// The writers are filled in with the records themselves.
void WasherCycleRecords::WriteCycleStartRecord() {}
void WasherCycleRecords::EndCycle() {}
void WasherCycleRecords::WriteCycleEndRecords() {}
