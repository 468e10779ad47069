// Which MvcCards record serves an MV/MVC card address, and back, in a plant with washers
// (the washer on that interface) and without (climate cards at n + 39).
#include "core/mvc_card_records.h"

#include "core/global_settings.h"
#include "tests/core/clocked_tree.h"

#include <gtest/gtest.h>

namespace {

// Each test sets the global NumberOfWashers, and TearDown puts it back to 0 so the next test does
// not inherit a washer plant.
class MvcCardRecords : public zov::test::ClockedTree {
 protected:
  void TearDown() override {
    NumberOfWashers = 0;
    ClockedTree::TearDown();
  }
};

TEST_F(MvcCardRecords, AWasherPlantServesEachCardFromTheRecordOfTheWasherOnItsInterface) {
  tree.WriteFile(QStringLiteral("Data/VarFil.ini"),
                 "[Extractor1]\r\nMCUInterFaceNr=41\r\n[Extractor2]\r\nMCUInterFaceNr=3\r\n"
                 "[Extractor3]\r\nMCUInterFaceNr=80\r\n[Extractor4]\r\nMCUInterFaceNr=41\r\n");
  NumberOfWashers = 4;
  // Address 41 gives record 1 because Extractor1 is the first washer on interface 41, even though
  // Extractor4 shares it. Extractor2's interface 3 is outside the served range of 40 to 80, so it
  // gives 0, as do 39 and 81.
  const std::pair<int, int> byAddress[] = {{41, 1}, {40, 0}, {80, 3}, {42, 0}, {3, 0}, {39, 0}, {81, 0}};
  for (const auto& [address, record] : byAddress) EXPECT_EQ(MvcRecordOfAddress(address), record) << address;
  // Going back, each record gives its own washer's interface, so record 4 still gives 41. Record 2
  // (interface 3), records past the four washers, and record 0 all give 0.
  const std::pair<int, int> byRecord[] = {{1, 41}, {2, 0}, {3, 80}, {4, 41}, {5, 0}, {0, 0}};
  for (const auto& [record, address] : byRecord) EXPECT_EQ(MvcAddressOfRecord(record), address) << record;
}

TEST_F(MvcCardRecords, WithoutWashersCardNIsRecordNAtNPlusThirtyNine) {
  tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Extractor1]\r\nMCUInterFaceNr=41\r\n");
  NumberOfWashers = 0;
  // Without washers, the VarFil.ini entry is ignored and the record is the address minus 39. For
  // example, 80 - 39 = 41.
  const std::pair<int, int> byAddress[] = {{40, 1}, {41, 2}, {80, 41}, {39, 0}, {81, 0}};
  for (const auto& [address, record] : byAddress) EXPECT_EQ(MvcRecordOfAddress(address), record) << address;
  // Record 42 would be address 81, which is past the range, so it gives 0 like record 0 does.
  const std::pair<int, int> byRecord[] = {{1, 40}, {41, 80}, {42, 0}, {0, 0}};
  for (const auto& [record, address] : byRecord) EXPECT_EQ(MvcAddressOfRecord(record), address) << record;
}

}  // namespace
