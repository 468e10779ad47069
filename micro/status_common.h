#pragma once
// Small helpers the status display's files share: the alarm latch of page 0, the
// "system_errors" year log and the screen's flash-light time.
#include <QString>

#include <cstdint>

#include "core/ini_access.h"
#include "core/text_logs.h"
#include "micro/flash_image.h"
#include "micro/hygiene_stop.h"

namespace micro_status {

// The signs of the process picture.
inline const QString kSignWaterPressure = QStringLiteral("WaterPressureError");
inline const QString kSignPump = QStringLiteral("PumpError");
inline const QString kSignWaterInit = QStringLiteral("WaterInitError");
inline const QString kSignEmergency = QStringLiteral("Full_stop_skilt_stor");
inline const QString kSignHighLine = QStringLiteral("high_line_pressure");

// The bubble check counter: slave 17, function 4 of command 94.
inline constexpr std::uint8_t kBubbleCheckSlave = 17;
inline constexpr std::uint8_t kBubbleCheckFunction = 4;

inline QString ZovMicro() { return QStringLiteral("ZovMicro"); }

inline std::uint32_t Latch() { return MicroValue("AlarmLatch"); }
inline void ClearLatchBit(std::uint32_t bit) { SetMicroValue("AlarmLatch", Latch() & ~bit); }

inline void SystemErrorLine(const QString& text) {
  AppendYearLog(text, kMicroYearLogHeader, QStringLiteral("system_errors"));
}

// One decimal of the A3 pressure in bar.
inline QString Bar1(int raw) { return QString::number(RawToBar(raw, false), 'f', 1); }

// The screen's flash-light spin edit, kept in VarFil.
inline int FlashLightSeconds() { return ReadVarFilInt(ZovMicro(), QStringLiteral("FlashLightTimer"), 10); }

inline void SetLastMessage(int number, const QString& detail) {
  WriteVarFil(ZovMicro(), QStringLiteral("LastMessage"), QString::number(number) + QLatin1Char(';') + detail);
}

}  // namespace micro_status

// Command 98 to the master card with `selector` (4 restarts the card, 0 asks nothing)
// and the date-time, output and values left at their lowest. The output value of the
// reply (the compressed air with selector 0), 0 when the card did not answer.
std::uint16_t MicroCardClockCommand(std::uint8_t selector);
