#pragma once
// The page record types of the Micro flash. The PC reads and writes their fields through
// the layout table (flash_image.h); these types only fix the record sizes, which must be
// whole pages for a record to go to the card and to a project file as it is.
#include <array>
#include <cstdint>

#include "mcu/micro_flash_image.h"

template <int Pages>
struct MicroRecord {
  std::array<std::uint8_t, Pages * TFlash::kPageSize> bytes;
};

struct TCommonVariabler : MicroRecord<1> {};
struct TMachineVariabler : MicroRecord<1> {};
struct TProductVariabler : MicroRecord<1> {};
struct TDosName : MicroRecord<1> {};
struct TDosRow : MicroRecord<1> {};
struct TMaskRow : MicroRecord<1> {};
struct TColSetups : MicroRecord<1> {};
struct TCntData : MicroRecord<1> {};
struct TFlashRecord : MicroRecord<TFlash::kPageCount> {};
struct TChartGramHigh : MicroRecord<1> {};
struct TEkstraData : MicroRecord<1> {};
struct TChartHighTemp : MicroRecord<1> {};
struct TMachineVariabler2 : MicroRecord<1> {};
struct TChartGramLow : MicroRecord<1> {};
struct TPPage50 : MicroRecord<1> {};
struct TChartLow : MicroRecord<1> {};
struct TChartLowTemp : MicroRecord<1> {};
struct TChartCustLow : MicroRecord<1> {};
struct TChartCustHigh : MicroRecord<1> {};
struct TCntNames : MicroRecord<1> {};

#define ZOV_MICRO_WHOLE_PAGES(T) static_assert(sizeof(T) % TFlash::kPageSize == 0, #T " is not whole pages")
ZOV_MICRO_WHOLE_PAGES(TCommonVariabler);
ZOV_MICRO_WHOLE_PAGES(TMachineVariabler);
ZOV_MICRO_WHOLE_PAGES(TProductVariabler);
ZOV_MICRO_WHOLE_PAGES(TDosName);
ZOV_MICRO_WHOLE_PAGES(TDosRow);
ZOV_MICRO_WHOLE_PAGES(TMaskRow);
ZOV_MICRO_WHOLE_PAGES(TColSetups);
ZOV_MICRO_WHOLE_PAGES(TCntData);
ZOV_MICRO_WHOLE_PAGES(TFlashRecord);
ZOV_MICRO_WHOLE_PAGES(TChartGramHigh);
ZOV_MICRO_WHOLE_PAGES(TEkstraData);
ZOV_MICRO_WHOLE_PAGES(TChartHighTemp);
ZOV_MICRO_WHOLE_PAGES(TMachineVariabler2);
ZOV_MICRO_WHOLE_PAGES(TChartGramLow);
ZOV_MICRO_WHOLE_PAGES(TPPage50);
ZOV_MICRO_WHOLE_PAGES(TChartLow);
ZOV_MICRO_WHOLE_PAGES(TChartLowTemp);
ZOV_MICRO_WHOLE_PAGES(TChartCustLow);
ZOV_MICRO_WHOLE_PAGES(TChartCustHigh);
ZOV_MICRO_WHOLE_PAGES(TCntNames);
static_assert(sizeof(TFlashRecord) == 29184);
#undef ZOV_MICRO_WHOLE_PAGES
