#pragma once
// The Micro card, the central card of the liquid dosing system, behind a SimCard. Written
// from the card's side, apart from the program's decoding:
//  - its data flash of 512 pages of 512 bytes: 83 answers the 32 bytes at (offset, page),
//    85 stores 32 bytes at once, 90 erases a page (every byte 0xFF);
//  - its clock (98): the reply echoes the mode byte and carries the clock, which a switch
//    makes invalid (32 February); every selector asked is kept;
//  - 91 (slave status), 93 (events) and 97 (status) answer as a quiet card: every field 0,
//    no events; every other code answers the data the test set for it (zeros of the
//    reply's length until then), the card's own echoes put in;
//  - 96 (multivoltage card) answers the data set for its sub-command (byte 2) before
//    the data set for the code; a settings frame (sub-command 16, type not 254) makes
//    the machine's card take the type code, which every later reply echoes at 33. The
//    card can be told to drop that echo (a wrong byte at 33, the type not taken) for
//    its next n replies;
//  - every request's data is kept per code;
//  - chosen codes, pages, 32-byte blocks or outputs (95) fail whenever they are asked, silent or with
//    any SimFaultKind; a failed request changes nothing on the card. The PC's repeat
//    request after a garbled reply gets the card's last reply unspoiled, as on a line
//    with one bad moment; queue faults on the SimCard for a reply that stays garbled.
#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "tests/support/sim_mv_card_base.h"

namespace zov::test {

inline constexpr int kSimMicroPages = 512;
inline constexpr int kSimMicroPageSize = 512;
inline constexpr int kSimMicroBlockSize = 32;

struct SimMicroState {
  QByteArray flash = QByteArray(kSimMicroPages * kSimMicroPageSize, '\0');
  // The clock as the card sends it: hour, minute, second, day, month, year - 2000.
  std::array<std::uint8_t, 6> clock = {10, 15, 2, 31, 1, 24};
  bool invalidClock = false;  // answers 32 February instead
  std::vector<std::uint8_t> clockSelectors;
  // The rest of the clock reply: W10, B12, B13, W14, W16, W18, W20.
  std::uint16_t analogue = 0;
  std::uint8_t b12 = 0, b13 = 0;
  std::array<std::uint16_t, 4> clockWords{};
  // Reply data after the echoes (from position 3 on, without the check byte) per code.
  std::map<std::uint8_t, QByteArray> answers;
  // Every request's data per code, in order.
  std::map<std::uint8_t, std::vector<QByteArray>> requests;
  // Every request in the order it came: code and data.
  std::vector<std::pair<std::uint8_t, QByteArray>> frames;
  std::map<std::uint8_t, QByteArray> mvcAnswers;  // 96, per sub-command
  std::map<int, std::uint8_t> mvcTypes;             // 96, the type code per machine
  int mvcEchoDrops = 0;                              // 96, replies left with a wrong echo
  std::map<std::uint8_t, SimFault> failingCodes;
  std::map<int, SimFault> failingPages;                   // 83, 85, 90 on the page
  std::map<std::pair<int, int>, SimFault> failingBlocks;  // 83, 85 at (page, offset)
  std::map<int, SimFault> failingOutputs;                 // 95 on the output (the valve tests)
  // 93 and 102 answer as below unless the test set their reply data.
  // 93: the wash events the card holds, oldest first. 93 answers the first four, padded
  // with empty records; 97 with b = 4 drops them; while events wait, 91 sets bit 1 of
  // its data byte 8.
  std::vector<std::array<std::uint8_t, 9>> events;
  int refusedConfirms = 0;  // 97 with b = 4: the next n requests (the line's repeats too) stay silent
  // 102: a selector above 0 prepares that counter; selector 0 answers the prepared one,
  // its number at 3 and its value at 4. `counterEchoes` false: the echo stays 0.
  std::map<int, std::uint32_t> counters;
  int preparedCounter = 0;
  bool counterEchoes = true;
};

class SimMicroCard : public SimStatefulCard<SimMicroState> {
 public:
  explicit SimMicroCard(SimCard& sim);

  // Flash bytes from `firstPage` on, as a project file holds them page after page.
  void SeedFlash(const QByteArray& bytes, int firstPage = 0);
  // A project file's bytes; false when it cannot be read.
  bool SeedFlashFromFile(const QString& path);
  QByteArray Page(int page) const;

  void Answer(std::uint8_t code, const QByteArray& data);
  // 93: wash events to hand out; 97 with b = 4: the next n confirms go unanswered.
  void QueueEvents(const std::vector<std::array<std::uint8_t, 9>>& events);
  void RefuseConfirms(int n);
  std::size_t EventsLeft() const;
  void FailCode(std::uint8_t code, SimFault fault);
  // 96: the reply data for one sub-command, and the next `n` replies with a wrong echo.
  void AnswerMvc(std::uint8_t subCommand, const QByteArray& data);
  void DropMvcEchoes(int n);
  // 96: the type code the card of a machine took; -1 when none yet.
  int MvcType(int machine) const;
  void FailPage(int page, SimFault fault);
  void FailBlock(int page, int offset, SimFault fault);
  void ClearFailures();
  std::vector<QByteArray> RequestsOf(std::uint8_t code) const;
  std::vector<std::pair<std::uint8_t, QByteArray>> Frames() const;

  // The reply data length of a code (reply length without address, command and check).
  static int AnswerLength(std::uint8_t code);
};

}  // namespace zov::test
