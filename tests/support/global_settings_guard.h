#pragma once
// The plant settings every thread reads (core/global_settings.h) and the log-on's rights,
// taken as one value: a fixture that changes any of them puts back what it found, and the
// test entry names the test that did not.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace zov::test {

class GlobalSettingsState {
 public:
  static GlobalSettingsState Take();
  void Restore() const;
  // The names ("NumberOfWashers", "McuActive[3]") of the values that differ from `other`.
  QStringList Differences(const GlobalSettingsState& other) const;

 private:
  std::vector<std::int64_t> values_;
  std::vector<QByteArray> cards_;  // the MV/MVC card records, byte for byte
  QString logonName_;
};

// Takes the settings when made and puts them back when it goes. Declared as a fixture's
// first member, it outlives the fixture's threads and windows.
class GlobalSettingsGuard {
 public:
  GlobalSettingsGuard() : saved_(GlobalSettingsState::Take()) {}
  ~GlobalSettingsGuard() { saved_.Restore(); }
  GlobalSettingsGuard(const GlobalSettingsGuard&) = delete;
  GlobalSettingsGuard& operator=(const GlobalSettingsGuard&) = delete;

 private:
  GlobalSettingsState saved_;
};

// Makes every test that leaves the settings other than it found them fail, naming them,
// and puts them back, so the tests after it (in any order) start as they would alone.
void CheckSettingsAfterEachTest();

}  // namespace zov::test
