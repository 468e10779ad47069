/*
 * Simulates the Micro card's replies. Each code in the reply length table gets one OnFull handler,
 * which logs the request and checks the state's failure maps to see whether the reply is to be
 * spoiled or silent. It then builds the reply data through Serve. A spoiled reply is served from a
 * copy of the state, so a failed request leaves the flash, events, counters and types as they
 * were. The public methods change or read that same state through Edit and State, each under the
 * base class lock.
 */
#include "tests/support/sim_micro_card.h"

#include <QFile>

#include <algorithm>
#include <optional>

namespace zov::test {
namespace {

// Reply lengths on the wire, address, command and check byte included; 91 answers with
// every field it has.
const std::map<std::uint8_t, int> kMicroReplyLengths = {
    {80, 19},  {83, 35},  {85, 3},   {90, 3},   {91, 65},  {92, 4},  {93, 39},  {94, 11},
    {95, 5},   {96, 34},  {97, 7},   {98, 22},  {99, 12},  {100, 4}, {101, 4},  {102, 12},
    {103, 4},  {104, 11}, {105, 45}, {106, 9},  {107, 67},
};

// Byte offset of a flash address, or none outside the flash.
std::optional<int> FlashAt(int page, int offset) {
  // Page and offset are checked apart, so offset 512 never spills into the next page. The last
  // byte, (511, 511), is at 511 * 512 + 511 = 262143.
  if (page < 0 || page >= kSimMicroPages || offset < 0 || offset >= kSimMicroPageSize) return std::nullopt;
  return page * kSimMicroPageSize + offset;
}

std::optional<SimFault> FailureFor(const SimMicroState& s, const SimRequest& r) {
  // A failing code wins over any output, page or block failure set for the same request.
  if (auto code = s.failingCodes.find(r.command); code != s.failingCodes.end()) return code->second;
  if (r.command == 95)
    if (auto output = s.failingOutputs.find(SimDataByte(r, 1)); output != s.failingOutputs.end()) return output->second;
  const bool flash = r.command == 83 || r.command == 85 || r.command == 90;
  if (!flash) return std::nullopt;
  // 90 names its page first, the block commands second.
  const int page = r.command == 90 ? SimDataWord(r, 0) : SimDataWord(r, 2);
  // A page failure is checked before a block failure. An erase (90) can only fail by page.
  if (auto p = s.failingPages.find(page); p != s.failingPages.end()) return p->second;
  if (r.command == 90) return std::nullopt;
  // The block key is the exact (page, offset) sent. A read at offset 40 does not hit a failure set
  // with FailBlock(page, 32).
  if (auto b = s.failingBlocks.find({page, SimDataWord(r, 0)}); b != s.failingBlocks.end()) return b->second;
  return std::nullopt;
}

QByteArray ReadBlock(const SimMicroState& s, int page, int offset) {
  // Bytes outside the flash read as 0. A block at page 511, offset 500 gives 12 flash bytes and
  // then 20 zeros.
  QByteArray out(kSimMicroBlockSize, '\0');
  for (int k = 0; k < kSimMicroBlockSize; ++k)
    if (const auto at = FlashAt(page, offset + k)) out[k] = s.flash[*at];
  return out;
}

// The multivoltage card's type code at reply position 33 (data index 30).
void ServeMvcEcho(SimMicroState& s, const SimRequest& r, QByteArray& out) {
  // Data index 30 is reply position 33, since reply data starts at position 3.
  constexpr int kEchoAt = 33 - 3;
  // A reply too short to reach position 33 gets no echo at all.
  if (out.size() <= kEchoAt) return;
  const int machine = SimDataByte(r, 0);
  // A settings frame has sub-command 16 in byte 1 and a type other than 254 in byte 2.
  const bool settings = SimDataByte(r, 1) == 16 && SimDataByte(r, 2) != 254;
  // While drops remain, the reply carries the type it would have echoed plus one, and a settings
  // frame does not store its type.
  if (s.mvcEchoDrops > 0) {
    --s.mvcEchoDrops;
    const int wrong = settings ? SimDataByte(r, 2) : s.mvcTypes.count(machine) ? s.mvcTypes[machine] : 0;
    out[kEchoAt] = static_cast<char>(wrong + 1);
    return;
  }
  if (settings) s.mvcTypes[machine] = SimDataByte(r, 2);
  // A machine with no stored type leaves position 33 as the set answer or the zero fill has it.
  if (auto type = s.mvcTypes.find(machine); type != s.mvcTypes.end()) out[kEchoAt] = static_cast<char>(type->second);
}

// The card's answer to a request that did not fail; changes the card as the request asks.
QByteArray Serve(SimMicroState& s, const SimRequest& r) {
  // Codes 83, 85, 90 and 98 return here. The 93 and 102 cases return here only when no answer was
  // set. A break goes on to the set answer or a zero fill.
  switch (r.command) {
    case 83: return ReadBlock(s, SimDataWord(r, 2), SimDataWord(r, 0));
    case 85:
      for (int k = 0; k < kSimMicroBlockSize; ++k)
        if (const auto at = FlashAt(SimDataWord(r, 2), SimDataWord(r, 0) + k)) s.flash[*at] = r.data.at(4 + k);
      return {};
    case 90:
      // A page outside 0..511 erases nothing.
      if (const auto at = FlashAt(SimDataWord(r, 0), 0)) s.flash.replace(*at, kSimMicroPageSize, QByteArray(kSimMicroPageSize, '\xFF'));
      return {};
    case 98: {
      QByteArray out;
      SimPutByte(out, SimDataByte(r, 1));
      std::array<std::uint8_t, 6> clock = s.clock;
      // Clock index 3 is the day and index 4 is the month, so the card sends 32 February.
      if (s.invalidClock) {
        clock[3] = 32;
        clock[4] = 2;
      }
      for (std::uint8_t b : clock) SimPutByte(out, b);
      SimPutWord(out, s.analogue);
      SimPutByte(out, s.b12);
      SimPutByte(out, s.b13);
      for (std::uint16_t w : s.clockWords) SimPutWord(out, w);
      return out;
    }
    case 93: {
      // A reply set with Answer replaces the event list. The break leads to the set-answer path.
      if (s.answers.count(93)) break;  // a reply the test set stands
      QByteArray out;
      for (std::size_t k = 0; k < 4; ++k)
        for (int i = 0; i < 9; ++i) SimPutByte(out, k < s.events.size() ? s.events[k][i] : 0);
      return out;
    }
    case 102: {
      if (s.answers.count(102)) break;
      const int selector = SimDataByte(r, 0);
      // Selector 0 keeps the counter prepared before. The value is then looked up by the echo, so
      // with echoes off, counter 0's value is sent.
      if (selector > 0) s.preparedCounter = selector;
      const int echo = s.counterEchoes ? s.preparedCounter : 0;
      QByteArray out;
      SimPutByte(out, static_cast<std::uint8_t>(echo));
      const auto value = s.counters.count(echo) ? s.counters[echo] : 0u;
      // The 32-bit value goes high word first. For example, 70000 is sent as 0x0001, 0x1170.
      SimPutWord(out, static_cast<std::uint16_t>(value >> 16));
      SimPutWord(out, static_cast<std::uint16_t>(value & 0xFFFF));
      SimPutWord(out, 0);
      SimPutWord(out, 0);
      return out;
    }
    case 97:
      // A confirm with byte 0 = 4 drops the four oldest events, which are the ones 93 hands out,
      // or all of them when fewer are held. It then answers like any other code.
      if (SimDataByte(r, 0) == 4) s.events.erase(s.events.begin(), s.events.begin() + std::min<std::size_t>(4, s.events.size()));
      break;
    default: break;
  }
  // The zero fill has the code's data length, for example 62 bytes for 91.
  QByteArray out = s.answers.count(r.command) ? s.answers[r.command]
                                              : QByteArray(SimMicroCard::AnswerLength(r.command), '\0');
  // For 96, an answer set for the sub-command in byte 1 replaces the one set for the code.
  if (r.command == 96)
    if (auto sub = s.mvcAnswers.find(SimDataByte(r, 1)); sub != s.mvcAnswers.end()) out = sub->second;
  // The card names the slave, output or multivoltage card it answers for.
  const int echoes = r.command == 94 || r.command == 96 ? 1 : r.command == 95 ? 2 : 0;
  for (int k = 0; k < echoes && k < out.size(); ++k) out[k] = static_cast<char>(SimDataByte(r, k));
  if (r.command == 96) ServeMvcEcho(s, r, out);
  // While events wait, bit 1 of data byte 8 is set on top of whatever the reply holds there.
  if (r.command == 91 && !s.events.empty() && out.size() > 8) out[8] = static_cast<char>(out[8] | 0x02);
  return out;
}

}  // namespace

// Each request is logged before its failure is decided, so failed and silent requests show up in
// RequestsOf and Frames too.
SimMicroCard::SimMicroCard(SimCard& sim) {
  for (const auto& [code, length] : kMicroReplyLengths) {
    OnFull(sim, code, [](SimMicroState& s, const SimRequest& r) {
      s.requests[r.command].push_back(r.data);
      s.frames.emplace_back(r.command, r.data);
      if (r.command == 98) s.clockSelectors.push_back(SimDataByte(r, 0));
      std::optional<SimFault> failure = FailureFor(s, r);
      // A refusal is used up only when no other failure applies. A confirm that fails by its code
      // leaves the count as it was.
      if (!failure && r.command == 97 && SimDataByte(r, 0) == 4 && s.refusedConfirms > 0) {
        --s.refusedConfirms;
        failure = SimFault{SimFaultKind::Silence};
      }
      SimReply reply;
      if (failure) {
        reply.fault = failure;
        // Answers as the request would be answered, so a spoiled length stays the length.
        SimMicroState untouched = s;
        reply.data = Serve(untouched, r);
      } else {
        reply.data = Serve(s, r);
      }
      return reply;
    });
  }
}

void SimMicroCard::QueueEvents(const std::vector<std::array<std::uint8_t, 9>>& events) {
  // New events go after any still waiting, so the oldest are handed out first.
  Edit([&](SimMicroState& s) { s.events.insert(s.events.end(), events.begin(), events.end()); });
}

void SimMicroCard::RefuseConfirms(int n) {
  Edit([n](SimMicroState& s) { s.refusedConfirms = n; });
}

std::size_t SimMicroCard::EventsLeft() const {
  return State().events.size();
}

int SimMicroCard::AnswerLength(std::uint8_t code) {
  const auto found = kMicroReplyLengths.find(code);
  // Three bytes come off for address, command and check byte, so 91 gives 65 - 3 = 62. A code not
  // in the table gives 0.
  return found == kMicroReplyLengths.end() ? 0 : found->second - 3;
}

void SimMicroCard::SeedFlash(const QByteArray& bytes, int firstPage) {
  Edit([&](SimMicroState& s) {
    // Seeding starts at firstPage * 512. A start outside the flash does nothing, and bytes past
    // the flash end are cut off, so 1000 bytes from page 511 store only 512.
    const qsizetype from = qsizetype{firstPage} * kSimMicroPageSize;
    if (from < 0 || from >= s.flash.size()) return;
    s.flash.replace(from, std::min(bytes.size(), s.flash.size() - from), bytes.left(s.flash.size() - from));
  });
}

bool SimMicroCard::SeedFlashFromFile(const QString& path) {
  QFile file(path);
  // Only a failed open returns false. An empty file seeds nothing and still returns true.
  if (!file.open(QIODevice::ReadOnly)) return false;
  SeedFlash(file.readAll());
  return true;
}

QByteArray SimMicroCard::Page(int page) const {
  const auto at = FlashAt(page, 0);
  // A page outside 0..511 gives an empty array.
  return at ? State().flash.mid(*at, kSimMicroPageSize) : QByteArray();
}

void SimMicroCard::Answer(std::uint8_t code, const QByteArray& data) {
  Edit([&](SimMicroState& s) { s.answers[code] = data; });
}

void SimMicroCard::FailCode(std::uint8_t code, SimFault fault) {
  Edit([&](SimMicroState& s) { s.failingCodes[code] = std::move(fault); });
}

std::vector<std::pair<std::uint8_t, QByteArray>> SimMicroCard::Frames() const { return State().frames; }

void SimMicroCard::AnswerMvc(std::uint8_t subCommand, const QByteArray& data) {
  Edit([&](SimMicroState& s) { s.mvcAnswers[subCommand] = data; });
}

void SimMicroCard::DropMvcEchoes(int n) {
  Edit([n](SimMicroState& s) { s.mvcEchoDrops = n; });
}

int SimMicroCard::MvcType(int machine) const {
  const auto& types = State().mvcTypes;
  const auto found = types.find(machine);
  return found == types.end() ? -1 : found->second;
}

void SimMicroCard::FailPage(int page, SimFault fault) {
  Edit([&](SimMicroState& s) { s.failingPages[page] = std::move(fault); });
}

void SimMicroCard::FailBlock(int page, int offset, SimFault fault) {
  Edit([&](SimMicroState& s) { s.failingBlocks[{page, offset}] = std::move(fault); });
}

void SimMicroCard::ClearFailures() {
  // Failing outputs and refused confirms are left as set.
  Edit([](SimMicroState& s) {
    s.failingCodes.clear();
    s.failingPages.clear();
    s.failingBlocks.clear();
  });
}

std::vector<QByteArray> SimMicroCard::RequestsOf(std::uint8_t code) const {
  // The whole state is copied under the lock before the code's list is looked up.
  const SimMicroState s = State();
  const auto found = s.requests.find(code);
  return found == s.requests.end() ? std::vector<QByteArray>{} : found->second;
}

}  // namespace zov::test
