#pragma once
// Helpers of the Micro tests: a screen whose controls do nothing, for tests that watch
// only the messages, the messages as the list gets them, and the dosing-queue command.
#include "micro/message_intake.h"

namespace zov::test {

class QuietMicroScreen : public TMicroScreenOps {
 public:
  void SetComErrorVisible(bool) override {}
  void SetComErrorCaption(const QString&) override {}
  int ComErrorHelpContext() const override { return 0; }
  void SetComErrorHelpContext(int) override {}
  void SetCardControlsOn(bool) override {}
  void SetIndicator(Indicator, const QString&, const QString&) override {}
  void SetCheckingText(const QString&) override {}
  void ResetProcessPicture(int) override {}
  void SetCaption(const QString&) override {}
};

}  // namespace zov::test

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <ostream>
#include <vector>

#include "tests/support/sim_micro_card.h"

namespace zov::test {

// One message the intake handed to the list.
struct MicroLine {
  bool isError;
  int machine;
  QString detail;
  int number;
  bool operator==(const MicroLine&) const = default;
};
inline void PrintTo(const MicroLine& l, std::ostream* os) {
  *os << l.isError << ' ' << l.machine << ' ' << l.detail.toStdString() << ' ' << l.number;
}

// A list writer that keeps the messages in `lines`.
inline TMicroMessageIntake::LineSink MicroLineRecorder(std::vector<MicroLine>& lines) {
  return [&lines](bool isError, int machine, const QDateTime&, const QString& detail, const QString&, int number, int) {
    lines.push_back({isError, machine, detail, number});
  };
}

// The card's answer to the dosing-queue command: `n` washers.
inline void AnswerQueuedWashers(SimMicroCard& card, int n) {
  QByteArray data(SimMicroCard::AnswerLength(99), '\0');
  data[0] = static_cast<char>(n);
  card.Answer(99, data);
}
// The data byte of every dosing-queue request: 0 count, 1 remove.
inline std::vector<int> QueueSelectors(const SimMicroCard& card) {
  std::vector<int> out;
  for (const QByteArray& r : card.RequestsOf(99)) out.push_back(static_cast<std::uint8_t>(r[0]));
  return out;
}

}  // namespace zov::test
