// The order and the rules in which the start opens the serial lines: which lines are
// opened, which are given up and what a failure takes with it.
#include "shell/startup_lines.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "tests/support/qt_print.h"

namespace {

// One case: the configured ports, the ports whose open fails, the ports expected to be opened in
// order, the value left in each field afterwards and the three expected flags.
struct LinesCase {
  const char* name;
  StartupLines in;
  std::set<int> failing;
  std::vector<int> opened;  // in order
  int mcu, alarm, dmis, term, micro;
  bool lineOk;
  bool microPortOpen;
  bool dmisError;
};

// A port of 0 means the line is not configured, as the cases without MCU or Micro show.
StartupLines Lines(int mcu, int alarm, int dmis, int term, int micro) {
  StartupLines l;
  l.mcu = mcu;
  l.alarm = alarm;
  l.dmis = dmis;
  l.term = term;
  l.micro = micro;
  return l;
}

class StartupLinesTest : public ::testing::TestWithParam<LinesCase> {};

TEST_P(StartupLinesTest, OpensInOrder) {
  const LinesCase& c = GetParam();
  StartupLines lines = c.in;
  std::vector<int> opened;
  // The opener records each port it is asked to open and fails only those listed in failing.
  OpenStartupLines(lines, [&](int port) {
    opened.push_back(port);
    return !c.failing.count(port);
  });
  EXPECT_EQ(opened, c.opened) << c.name;
  EXPECT_EQ((std::vector<int>{lines.mcu, lines.alarm, lines.dmis, lines.term, lines.micro}),
            (std::vector<int>{c.mcu, c.alarm, c.dmis, c.term, c.micro}))
      << c.name;
  EXPECT_EQ(lines.lineOk, c.lineOk) << c.name;
  EXPECT_EQ(lines.microPortOpen, c.microPortOpen) << c.name;
  // Any error line counts as a DMIS error. The first must end with the init-error text and the
  // configured DMIS port.
  EXPECT_EQ(!lines.errorLines.isEmpty(), c.dmisError) << c.name;
  if (c.dmisError) {
    EXPECT_TRUE(lines.errorLines[0].endsWith(QStringLiteral(";0: Init Error for Com port: (") +
                                             QString::number(c.in.dmis) + QLatin1Char(')')));
  }
}

// The first case shows the opening order alarm, DMIS, terminal, MCU, Micro: ports 1 to 5 give 2,
// 3, 4, 1, 5. The other cases show that a port shared with the MCU line is opened once, and that a
// failed port zeroes every field using it.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartupLinesTest,
    ::testing::Values(
        LinesCase{"all lines in order", Lines(1, 2, 3, 4, 5), {}, {2, 3, 4, 1, 5}, 1, 2, 3, 4, 5, true, true, false},
        LinesCase{"no MCU or Micro line: nothing opens", Lines(0, 2, 3, 0, 0), {}, {3}, 0, 0, 3, 0, 0, false, false,
                  false},
        LinesCase{"DMIS on the MCU line is not opened twice", Lines(1, 0, 1, 1, 0), {}, {1}, 1, 0, 1, 1, 0, true,
                  false, false},
        LinesCase{"a failed DMIS line is reported and dropped", Lines(1, 0, 3, 0, 0), {3}, {3, 1}, 1, 0, 0, 0, 0, true,
                  false, true},
        LinesCase{"a failed alarm line takes the terminal on it along", Lines(1, 2, 0, 2, 0), {2}, {2, 1}, 1, 0, 0, 0, 0,
                  true, false, false},
        LinesCase{"a failed MCU line takes the lines shared with it", Lines(1, 1, 0, 1, 0), {1}, {1}, 0, 0, 0, 0, 0,
                  false, false, false},
        LinesCase{"the Micro line alone makes the line usable", Lines(0, 0, 0, 0, 6), {}, {6}, 0, 0, 0, 0, 6, true, true,
                  false},
        LinesCase{"a failed Micro line is not open and not configured", Lines(0, 0, 0, 0, 6), {6}, {6}, 0, 0, 0, 0, 0,
                  false, false, false},
        LinesCase{"the Micro line on the MCU line is the MCU line", Lines(1, 0, 0, 0, 1), {}, {1}, 1, 0, 0, 0, 1, true,
                  false, false}),
    [](const ::testing::TestParamInfo<LinesCase>& info) { return "case" + std::to_string(info.index); });

}  // namespace
