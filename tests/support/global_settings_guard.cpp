/*
 * Takes a snapshot of every global setting as one flat vector of 64-bit numbers, with the granted
 * rights first. It also keeps a byte copy of each MVC card record and the log-on name. One list,
 * WalkSettings, visits the settings in a fixed order, and SettingsWalk appends, restores or names
 * them, so Take, Restore and Differences line up position by position. GlobalSettingsState serves
 * both the guard and a gtest listener that compares each test's end state with its start and
 * restores on any difference.
 */
#include "tests/support/global_settings_guard.h"

#include "core/global_settings.h"
#include "core/rights.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstring>
#include <mutex>
#include <type_traits>

namespace zov::test {
namespace {

// Cards are taken and written back as raw bytes, which is valid only for a trivially copyable
// type.
static_assert(std::is_trivially_copyable_v<TMvcCard>);

// Every value as a number, walked in one fixed order: taking appends, putting back reads
// them in the same order, naming lists what each position is.
class SettingsWalk {
 public:
  enum Mode { kTake, kRestore, kName };
  SettingsWalk(Mode mode, std::vector<std::int64_t>& values, QStringList* names = nullptr)
      : mode_(mode), values_(values), names_(names) {}

  template <typename T>
  void operator()(const char* name, std::atomic<T>& one) {
    Entry(name, QString(), one);
  }
  template <typename T, std::size_t N>
  void operator()(const char* name, std::atomic<T> (&many)[N]) {
    // Array elements each take their own position, with the index added to the name, e.g.
    // "McuActive[3]"; 2D arrays run row by row.
    for (std::size_t i = 0; i < N; ++i) Entry(name, QStringLiteral("[%1]").arg(i), many[i]);
  }
  template <typename T, std::size_t N, std::size_t M>
  void operator()(const char* name, std::atomic<T> (&many)[N][M]) {
    for (std::size_t i = 0; i < N; ++i)
      for (std::size_t j = 0; j < M; ++j) Entry(name, QStringLiteral("[%1][%2]").arg(i).arg(j), many[i][j]);
  }
  void operator()(const char* name, AtomicDateTime& when) {
    if (mode_ == kTake) values_.push_back(when.EpochMs());
    // The time is stored only when it differs from the taken value, so an unchanged time is left
    // as it is.
    if (mode_ == kRestore && when.EpochMs() != values_[at_]) when.store(QDateTime::fromMSecsSinceEpoch(values_[at_]));
    if (mode_ == kName) names_->push_back(QString::fromLatin1(name));
    ++at_;
  }

 private:
  template <typename T>
  void Entry(const char* name, const QString& index, std::atomic<T>& value) {
    if (mode_ == kTake) values_.push_back(ToNumber(value.load()));
    if (mode_ == kRestore) value.store(FromNumber<T>(values_[at_]));
    if (mode_ == kName) names_->push_back(QString::fromLatin1(name) + index);
    ++at_;
  }
  template <typename T>
  static std::int64_t ToNumber(T v) {
    // A double is kept by its bits, so the round trip is exact, even for NaN and -0.0; integers,
    // bools and enums are cast to and from int64.
    if constexpr (std::is_same_v<T, double>) return std::bit_cast<std::int64_t>(v);
    else return static_cast<std::int64_t>(v);
  }
  template <typename T>
  static T FromNumber(std::int64_t v) {
    if constexpr (std::is_same_v<T, double>) return std::bit_cast<double>(v);
    else return static_cast<T>(v);
  }

  Mode mode_;
  std::vector<std::int64_t>& values_;
  QStringList* names_;
  std::size_t at_ = 0;
};

// The stringized variable name becomes the walk's label, so the names Differences reports are the
// variables' own.
#define ZOV_SETTING(x) walk(#x, x)

template <typename Walk>
void WalkSettings(Walk& walk) {
  ZOV_SETTING(NumberOfWashers);
  ZOV_SETTING(NumberOfTunnels);
  ZOV_SETTING(NumberOfTerminals);
  ZOV_SETTING(McuComPort);
  ZOV_SETTING(AlarmComPort);
  ZOV_SETTING(DmisComPort);
  ZOV_SETTING(MicroComPort);
  ZOV_SETTING(TermComPort);
  ZOV_SETTING(CustomerInUse);
  ZOV_SETTING(NumberOfMCU1);
  ZOV_SETTING(NumberOfMCU2);
  ZOV_SETTING(NumberOfMCU3);
  ZOV_SETTING(TunnelLogCount);
  ZOV_SETTING(ExtraFileLog);
  ZOV_SETTING(NumberOfMVC);
  ZOV_SETTING(TroubleOutEnabled);
  ZOV_SETTING(OutputLogEnabled);
  ZOV_SETTING(ComLoadLogging);
  ZOV_SETTING(CalibrateMenuOpen);
  ZOV_SETTING(McuLoadPercent);
  ZOV_SETTING(McuWaitPercent);
  ZOV_SETTING(ComTraceUntil);
  ZOV_SETTING(EnergyLogInterval);
  ZOV_SETTING(LostComMCU);
  ZOV_SETTING(LostComRelay);
  ZOV_SETTING(UseMachineGroupUnits);
  ZOV_SETTING(WaterFlushCheckLimit);
  ZOV_SETTING(CbwIoLogging);
  ZOV_SETTING(AutoEmergencyReset);
  ZOV_SETTING(WashersDataExchangeLogging);
  ZOV_SETTING(McuActive);
  ZOV_SETTING(TunnelModuleCount);
  ZOV_SETTING(TunnelDropCount);
  ZOV_SETTING(TunnelMaxpHLogg);
  ZOV_SETTING(TunnelMinpHLogg);
  ZOV_SETTING(TunnelTimerpHLogg);
  ZOV_SETTING(TunnelAlarmpHLogg);
  ZOV_SETTING(TunnelMsgpHLogg);
  ZOV_SETTING(TunnelpHMaxValue);
  ZOV_SETTING(TunnelpHLogging);
  ZOV_SETTING(TunnelpHMaxRep);
  ZOV_SETTING(TunnelpHExtra);
  ZOV_SETTING(TunnelpHWaitTimer);
  ZOV_SETTING(TunnelpHAlarm);
  ZOV_SETTING(TunnelShowProtocol32Errors);
  ZOV_SETTING(TunnelRemoveKiloWhenProg0);
  ZOV_SETTING(TunnelProtDesimalPoint);
  ZOV_SETTING(TunnelProt31DesimalPoint);
  ZOV_SETTING(TunnelHygieneTimer);
  ZOV_SETTING(TunnelEmptyModuleFlag);
  ZOV_SETTING(TunnelIoMoveFlag);
  ZOV_SETTING(TunnelIoLastModule);
  ZOV_SETTING(TunnelModuleEntries);
  ZOV_SETTING(WasherDmisKiloLog);
  ZOV_SETTING(TunnelRestartRequest);
  ZOV_SETTING(TunnelSettingsChanged);
  ZOV_SETTING(EmergencyStopChoice);
  ZOV_SETTING(WasherDosingActive);
  ZOV_SETTING(TunnelDosingActive);
  ZOV_SETTING(WasherResendState);
  ZOV_SETTING(TunnelResendState);
  ZOV_SETTING(TunnelGroupCalibrate);
  ZOV_SETTING(TunnelGroupReload);
  // The log-on: the flags after the rights row, since setting the row sets them too.
  ZOV_SETTING(AdminAccess);
  ZOV_SETTING(ConstructorAccess);
  ZOV_SETTING(RightSaveActive);
  ZOV_SETTING(RightCalibratePumps);
  ZOV_SETTING(RightColumnTest);
  ZOV_SETTING(RightCalibrate);
  ZOV_SETTING(RightActivateOutputs);
  ZOV_SETTING(RightRenameIO);
  ZOV_SETTING(RightAdjustTime);
  ZOV_SETTING(RightReadDatabase);
  ZOV_SETTING(RightChangeWashProcess);
  ZOV_SETTING(RightSetMcu1Active);
  ZOV_SETTING(RightSetMcu2Active);
  ZOV_SETTING(RightPhRegulation);
  ZOV_SETTING(RightDayTankPump);
  ZOV_SETTING(RightOverrideOutputRestriction);
  ZOV_SETTING(RightRedosingControl);
}

#undef ZOV_SETTING

using GrantedRights = std::array<bool, kRightFieldCount + 1>;

// Index 0 stays unused; fields run from 1 to kRightFieldCount, as RightGranted numbers them.
GrantedRights TakeGranted() {
  GrantedRights granted{};
  for (int field = 1; field <= kRightFieldCount; ++field) granted[field] = RightGranted(field);
  return granted;
}

class SettingsLeakCheck : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override { before_ = GlobalSettingsState::Take(); }
  void OnTestEnd(const ::testing::TestInfo&) override {
    // Only the first 12 names are listed: with 15 changed settings the message names 12 and adds "
    // and more".
    const QStringList changed = before_.Differences(GlobalSettingsState::Take());
    if (changed.isEmpty()) return;
    ADD_FAILURE() << "the test left these global settings changed: "
                  << changed.mid(0, 12).join(QStringLiteral(", ")).toStdString()
                  << (changed.size() > 12 ? " and more" : "");
    // Restoring here keeps one test's leak from failing or changing the tests after it.
    before_.Restore();
  }

 private:
  GlobalSettingsState before_;
};

}  // namespace

// The listener list takes ownership of the listener; each call adds another check.
void CheckSettingsAfterEachTest() {
  // After the result printer: end-of-test listeners run last-added first, so the failure
  // is counted before the test's result line is printed.
  ::testing::UnitTest::GetInstance()->listeners().Append(new SettingsLeakCheck);
}

GlobalSettingsState GlobalSettingsState::Take() {
  GlobalSettingsState state;
  const GrantedRights granted = TakeGranted();
  // The rights take the first kRightFieldCount positions as 0 or 1; Restore and Differences depend
  // on this offset.
  state.values_.assign(granted.begin() + 1, granted.end());
  SettingsWalk walk(SettingsWalk::kTake, state.values_);
  WalkSettings(walk);
  // There are kMaxMvcCards + 1 records, indices 0 to kMaxMvcCards; each card's lock is held while
  // its bytes are copied.
  for (int n = 0; n <= kMaxMvcCards; ++n) {
    std::lock_guard lock(MvcCardLocks[n]);
    state.cards_.emplace_back(reinterpret_cast<const char*>(&MvcCards[n]), static_cast<qsizetype>(sizeof(TMvcCard)));
  }
  state.logonName_ = LogonName;
  return state;
}

void GlobalSettingsState::Restore() const {
  GrantedRights granted{};
  for (int field = 1; field <= kRightFieldCount; ++field) granted[field] = values_[field - 1] != 0;
  // Rights are set before the walk, so the walk then puts back the saved AdminAccess and Right*
  // flags over whatever SetGrantedRights changed.
  if (granted != TakeGranted()) SetGrantedRights(granted);
  // Drops the rights prefix so that the walk reads its values from position 0.
  std::vector<std::int64_t> values(values_.begin() + kRightFieldCount, values_.end());
  SettingsWalk walk(SettingsWalk::kRestore, values);
  WalkSettings(walk);
  for (int n = 0; n <= kMaxMvcCards; ++n) {
    std::lock_guard lock(MvcCardLocks[n]);
    std::memcpy(static_cast<void*>(&MvcCards[n]), cards_[n].constData(), sizeof(TMvcCard));
  }
  LogonName = logonName_;
}

QStringList GlobalSettingsState::Differences(const GlobalSettingsState& other) const {
  QStringList differ;
  if (values_ != other.values_) {
    // Named only here: every test end compares, few find a difference.
    QStringList names;
    // The names follow the order of values_: rights first, then the walk's order, so names[i]
    // labels values_[i].
    for (int field = 1; field <= kRightFieldCount; ++field) names << QStringLiteral("RightGranted(%1)").arg(field);
    std::vector<std::int64_t> unused;
    SettingsWalk walk(SettingsWalk::kName, unused, &names);
    WalkSettings(walk);
    for (std::size_t i = 0; i < values_.size(); ++i)
      if (values_[i] != other.values_[i]) differ << names[static_cast<qsizetype>(i)];
  }
  for (int n = 0; n <= kMaxMvcCards; ++n)
    if (cards_[n] != other.cards_[n]) differ << QStringLiteral("MvcCards[%1]").arg(n);
  if (logonName_ != other.logonName_) differ << QStringLiteral("LogonName");
  return differ;
}

}  // namespace zov::test
