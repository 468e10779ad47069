#pragma once
// The commands of the plant's main I/O cards: MCU cards (addresses 1..16) and MCU2 cards
// (17..32). They switch the dosing outputs and pumps, read counters and analog inputs,
// drive calibration runs, read the washers' program protocol and pass text to RS-485
// devices behind an MCU2 card. The input read is in input_cache.h.
//
// Every command takes (tag, port, address, its own arguments, ok) and runs the command
// skeleton (mcu_command.h) with CheckMcuAddress; results are written only when ok unless
// a command says otherwise. Several request and reply formats changed over the cards'
// firmware life; the date read by LesVersjon chooses them, and a card whose date was
// never read gets the newest format. Multi-byte numbers travel most significant first.
#include <QByteArray>
#include <QDate>
#include <QString>

#include <array>
#include <cstdint>

// Command 0. The start values below are set before any check, so a caller that ignores
// ok sees a card in order.
struct McuStatus {
  bool EmergencyStop = false;      // status bit 0 clear
  bool Missing24Vac = false;       // status bit 1 clear: no 24 VAC for the output relays
  bool ResetOutputsSignal = false; // status bit 2: the card asks for all outputs off
  bool NoRxError = true;           // status bit 3 clear
  bool StatusBit4Clear = true;
  bool StackOk = true;
  bool Restarted = false;          // status bit 5 (cards from 20040119)
  bool CounterConfigOk = true;     // bit 2 of reply byte 8 clear
  std::uint8_t Scsr = 0;           // the card's serial status register
  std::uint8_t ResetCause = 0;     // see GetResetCauseText
  std::uint8_t StatusByte11 = 0;
};
void LesStatus(const QString& tag, int port, int address, std::uint8_t selector, McuStatus& status, bool& ok);
// "<cause>:<name>", e.g. "3:Watchdog fail".
QString GetResetCauseText(std::uint8_t cause);

// Command 2: analog input 1..8; 8 or 16 bits as the card answers.
void LesAnalog(const QString& tag, int port, int address, int channel, std::uint16_t& value, bool& ok);
// Command 3: output on (1) or off (0). A card whose last exchange failed gets no output
// command until another command to it succeeded. Logged to the output log when enabled.
void SettUtgang(const QString& tag, int port, int address, int output, std::uint8_t state, bool& ok);
// Command 4: a pump run on an output with its pump counter and two limits.
void KjoerPumpe(const QString& tag, int port, int address, int output, int pump, std::uint16_t amount1,
                std::uint16_t amount2, std::uint8_t mode, std::uint8_t extra, bool& ok);
// Command 5: pulses counted (and from late 2003 the run time in tenths) of a pump run.
// pumpActive and pumpState2 are cleared when the exchange begins.
void LesPumpeStatus(const QString& tag, int port, int address, int pump, std::uint16_t& count, std::uint16_t& time,
                    bool& pumpActive, bool& pumpState2, bool& ok);
// Command 6: an output on for a time; below 0.05 s nothing is sent and ok is false.
void SettUtgangTid(const QString& tag, int port, int address, int output, double seconds, bool& ok);
// Command 7: starts a pump calibration run; the calibration window passes the output as
// b1 and the run time in seconds as b3.
void StartKalibrering(const QString& tag, int port, int address, std::uint8_t b1, std::uint8_t counter,
                      std::uint8_t b3, bool& ok);
// Command 8: the pulses per second of a calibration run so far. count, pumpActive and
// pumpState2 are cleared when the exchange begins.
void LesKalibrerStatus(const QString& tag, int port, int address, std::uint8_t selector, std::uint8_t& count,
                       QByteArray& values, bool& pumpActive, bool& pumpState2, bool& ok);
// Command 9: the output states, 16 or 24 bits.
void LesUtganger(const QString& tag, int port, int address, std::uint32_t& outputs, bool& ok);
// Command 10: every output of the card off.
void ResetUtganger(const QString& tag, int port, int address, bool& ok);
// Command 12: starts a counter (or, with mode not 0, a timer on an MCU2 card) at value.
void StartTeller(const QString& tag, int port, int address, int counter, std::uint8_t mode, int value, bool& ok);
// Command 13.
void LesTeller(const QString& tag, int port, int address, int counter, std::uint32_t& value, bool& ok);
// Command 14: counters 1..6 as counters[0..5].
void LesTellere(const QString& tag, int port, int address, std::array<std::uint32_t, 6>& counters, bool& ok);
// Command 15: the firmware date. It is kept for the card (McuFirmwareDate) whenever the
// card answered, even when it is no calendar date; then ok is false and date unchanged.
void LesVersjon(const QString& tag, int port, int address, QDate& date, bool& ok);

// The washer's program protocol as the card received it on one of its protocol inputs.
// Each clears its bit count, text and complete flag first. LesProtokoll1 succeeds only
// when some value is above 0; from firmware 20080230 both older forms are read through
// LesProtokoll3.
void LesProtokoll1(const QString& tag, int port, int address, std::uint8_t selector, int tunnel, int& customer,
                   int& kilo, int& program, int& bitCount, QString& text, bool& ok);
// BCD form; cards after 20050213 only.
void LesProtokoll2(const QString& tag, int port, int address, int tunnel, int& customer, int& kilo, int& program,
                   QString& text, bool& complete, bool& ok);
// Selector 0: the text is ASCII, its fields placed by VarFil [Tunnel<tunnel>]; otherwise
// a bit string. Cards from 20080229 only.
void LesProtokoll3(const QString& tag, int port, int address, std::uint8_t selector, int tunnel, int& customer,
                   int& kilo, int& program, int& extra, std::uint8_t& count, QString& text, bool& complete,
                   bool& ok);
// Command 17: the kinds of the card's four protocol inputs.
void ProtokollInit(const QString& tag, int port, int address, int kind1, int kind2, int kind3, int kind4,
                   std::uint8_t extra, bool& ok);

// Command 19: up to 20 bytes out of the card's RS-485 port. The card stays reserved for
// the caller (its MCU2 lock) for waitMs after the exchange while the line serves others.
void Skriv485(const QString& tag, int port, int address, int waitMs, const QByteArray& text, bool& ok);
// Commands 19 and 20 on an MCU2 card: text out of its RS-485 port, waitMs, then the
// device's answer, with the card reserved from the request until the answer is fetched.
void SkrivOgLes485(const QString& tag, int port, int address, int waitMs, const QByteArray& text,
                   QByteArray& answer, bool& ok);

// Command 21: value is set to the value the card took.
void SettAnalogUtgang(const QString& tag, int port, int address, int channel, std::uint8_t& value, bool& ok);
// Command 22.
void LesAnalogUtgang(const QString& tag, int port, int address, int channel, std::uint8_t& value, bool& ok);
// Command 26: the digital temperature sensors.
void GetDigTemperatures(const QString& tag, int port, int address, std::uint16_t& t1, std::uint16_t& t2,
                        std::uint16_t& t3, bool& ok);

// Flash memory in blocks of 32 bytes.
using McuFlashBlock = std::array<std::uint8_t, 32>;
// Command 30: succeeds when the card echoes the block number and every data byte.
void SkrivFlashData(const QString& tag, int port, int address, std::uint16_t block, const McuFlashBlock& data,
                    bool& ok);
// Command 31: data takes whatever data bytes a reply held, also a reply that failed;
// only meaningful when ok.
void LesFlashData(const QString& tag, int port, int address, std::uint16_t block, McuFlashBlock& data, bool& ok);

// Command 94: a pump run with a speed for an analog-driven pump.
void KjoerPumpeAnalogSpeed(const QString& tag, int port, int address, int output, std::uint8_t output2,
                           std::uint8_t pump, std::uint8_t speed, std::uint8_t speedByte1, std::uint8_t speedByte2,
                           std::uint16_t amount1, std::uint16_t amount2, bool& ok);

// Switches on the fixed output of every MCU card (VarFil [MCU<n>] "FixedOutput" above 0),
// up to 5 tries per card; false when any card's output could not be switched on.
bool SettFasteUtganger();
