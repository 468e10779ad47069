#pragma once
// The frame every card on a serial line speaks: STX, the payload as upper-case hex text,
// ETX. Payload: address, command, data, and a check byte that makes the XOR of the whole
// payload 0. The PC is the only master; each exchange is one request and one reply under
// the line lock. Command 255 asks the other side to send its last frame again.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>

inline constexpr std::uint8_t kStx = 0x02;
inline constexpr std::uint8_t kEtx = 0x03;
inline constexpr std::uint8_t kRepeatCommand = 255;
// A request's text holds at most 255 characters: STX, ETX and 2 per payload byte
// (address, command, data, check).
inline constexpr int kMaxMcuDataBytes = 123;

// Per card address: whether its last reply was read correctly. Address 80 has no flag.
inline constexpr int kAnsweredFlagCount = 80;
extern std::atomic<bool> McuAnswered[kAnsweredFlagCount];
// The flags as at program start: a card counts as answering until its first failed
// exchange (addresses 1..39); the computer card and the MV/MVC cards do not.
void ResetMcuAnswered();

char EncodeHexDigit(int nibble);
QByteArray EncodeHexByte(std::uint8_t value);
std::uint8_t ComputeXorCheck(const QByteArray& bytes);

// Sends one frame and keeps it as the line's last frame (the repeat request too). More
// data than a frame can carry is refused without sending.
void SendMcuFrame(int port, std::uint8_t address, std::uint8_t command, bool& ok, const QByteArray& data = {});
// Reads one frame: STX (or 0x82, 0x83) within 49 reads, then the body up to ETX within
// 254 reads, bit 7 of body bytes removed; then the hex text is decoded.
void ReceiveMcuFrame(int port, std::uint8_t address, QByteArray& payload, bool& ok, bool& hexOk,
                     bool& stxSearchExhausted, bool& anyByte);
// Receives the reply to the request just sent to `address`, with one repeat request for
// a garbled reply or one resend of the request for a missing one, and books the result
// in McuAnswered.
void ReadMcuReply(int port, std::uint8_t address, QByteArray& payload, bool& ok);
// Reads up to 50 bytes, stopping at the first read time-out.
void DrainMcuLine(int port);

// Decoders over payload positions counted from 1 (1 = address, 2 = command). Bytes
// beyond the payload read as 0.
std::uint32_t DecodeBigEndian(const QByteArray& payload, int from, int count);
std::uint32_t DecodeLittleEndian(const QByteArray& payload, int from, int count);
// Tenths with a sign flag: ((hi AND 0x0F) * 256 + lo) / 10, negative when hi >= 16.
double DecodeMcu3Value(std::uint8_t hi, std::uint8_t lo);
QString ReverseString(const QString& text);
