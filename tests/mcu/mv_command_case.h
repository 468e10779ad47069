#pragma once
// One card command against a simulated card on the pty, as a table row: the request it
// must put on the wire and a run that checks its results. Every row goes through the same
// replies: a good one (results decoded), one a byte short, one a byte long and one with
// a wrong command echo (results untouched, failure booked under the command's name).
#include "mcu/load_statistics.h"
#include "tests/mcu/mcu_line_fixture.h"

#include <functional>
#include <string>

namespace zov::test {

inline const QString kCaseTag = QStringLiteral("Case");

template <typename Fixture>
struct CommandCase {
  std::string name;
  int address;
  std::uint8_t code;
  QByteArray request;  // the data between the command and the check byte
  const char* booked;  // the name failures are booked under
  // Runs the command on kCaseTag with its results preset to markers; with `decoded` the
  // results must be what the card answered, else they must still hold the markers.
  // Returns ok.
  std::function<bool(Fixture& card, bool decoded)> run;
  bool longerAccepted = false;  // a longer reply passes the length test
};

template <typename Fixture>
void CheckCommandCase(Fixture& fixture, SimCard& sim, const CommandCase<Fixture>& c) {
  EXPECT_TRUE(c.run(fixture, true));
  const std::vector<SimRequest> requests = sim.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].address, c.address);
  EXPECT_EQ(requests[0].command, c.code);
  EXPECT_EQ(requests[0].data, c.request);
  EXPECT_EQ(CopyLoadStatistics().ErrorCount, 0);

  sim.QueueFault(SimFaultKind::ShorterReply);
  EXPECT_FALSE(c.run(fixture, false)) << "short reply";
  sim.QueueFault(SimFaultKind::LongerReply);
  EXPECT_EQ(c.run(fixture, c.longerAccepted), c.longerAccepted) << "long reply";
  sim.QueueFault(SimFaultKind::OtherCommand);
  EXPECT_FALSE(c.run(fixture, false)) << "other command echo";

  const LoadRec stats = CopyLoadStatistics();
  EXPECT_EQ(stats.ErrorCount, c.longerAccepted ? 2 : 3);
  EXPECT_EQ(stats.ErrorList, QString::number(c.address) + QLatin1Char(':') + kCaseTag + QLatin1Char('.') +
                                 QLatin1String(c.booked));
}

template <typename Fixture>
std::string CommandCaseName(const ::testing::TestParamInfo<CommandCase<Fixture>>& info) {
  return info.param.name;
}

}  // namespace zov::test
