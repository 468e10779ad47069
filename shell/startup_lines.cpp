/*
 * Opens the serial lines at start and checks MCU firmware. OpenStartupLines takes port numbers and
 * an opener, so the order and sharing rules run apart from the hardware. OpenConfiguredLines feeds
 * it the global port settings and the serial layer's opener, then writes the surviving numbers
 * back to the globals. CheckMcuSoftware asks each configured channel for its firmware date and
 * collects error-list lines.
 */
#include "shell/startup_lines.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <vector>

#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/date_time_utils.h"
#include "core/translation.h"
#include "mcu/card_families.h"
#include "mcu/mcu12_commands.h"
#include "mcu/serial_line.h"

void OpenStartupLines(StartupLines& lines, const std::function<bool(int port)>& open) {
  // With neither an MCU nor a Micro line there is nothing to raise alarms for, so the alarm line
  // is not opened at all.
  if (lines.mcu + lines.micro == 0) lines.alarm = 0;

  // An alarm line that shares the MCU or Micro port is not opened here, because that port is
  // opened later. When the alarm line fails, a terminal line on the same port goes too, since it
  // would otherwise count as open.
  if (lines.alarm > 0 && lines.alarm != lines.mcu && lines.alarm != lines.micro && !open(lines.alarm)) {
    if (lines.term == lines.alarm) lines.term = 0;
    lines.alarm = 0;
  }

  // Sharing the MCU, alarm or Micro port skips the open, as that port is or will be open already;
  // this is the one failure that adds an error line.
  if (lines.dmis > 0 && lines.dmis != lines.mcu && lines.dmis != lines.alarm && lines.dmis != lines.micro &&
      !open(lines.dmis)) {
    lines.errorLines << EventLinePrefix(0, 255) + QStringLiteral("0: Init Error for Com port: (") +
                            QString::number(lines.dmis) + QLatin1Char(')');
    lines.dmis = 0;
  }

  if (lines.term > 0 && lines.term != lines.mcu && lines.term != lines.alarm && lines.term != lines.micro &&
      !open(lines.term))
    lines.term = 0;

  lines.lineOk = false;
  // The MCU line is opened after the others, and when it fails, any alarm or terminal line that
  // shared its port is cleared with it.
  if (lines.mcu < 1) {
    lines.hideTroubleSetup = true;
  } else if (open(lines.mcu)) {
    lines.lineOk = true;
  } else {
    if (lines.alarm == lines.mcu) lines.alarm = 0;
    if (lines.term == lines.mcu) lines.term = 0;
    lines.mcu = 0;
  }

  // When Micro shares the MCU port, no separate open happens and microPortOpen stays false, so the
  // end does not close that port twice. lineOk falls back to the Micro line only when the MCU line
  // failed.
  if (lines.micro > 0 && lines.micro != lines.mcu) {
    const bool opened = open(lines.micro);
    lines.microPortOpen = opened;
    if (!lines.lineOk) lines.lineOk = opened;
    if (!opened) lines.micro = 0;
  }
}

StartupLines OpenConfiguredLines() {
  StartupLines lines;
  lines.mcu = McuComPort;
  lines.alarm = AlarmComPort;
  lines.dmis = DmisComPort;
  lines.term = TermComPort;
  // The Micro port is read from VarFil at this point, not taken from a global, and the number that
  // survives is stored back in MicroComPort.
  lines.micro = ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("MicroCom"), 0);
  OpenStartupLines(lines, [](int port) {
    bool ok = false;
    OpenComPort(port, ok);
    return ok;
  });
  McuComPort = lines.mcu;
  AlarmComPort = lines.alarm;
  DmisComPort = lines.dmis;
  TermComPort = lines.term;
  MicroComPort = lines.micro;
  return lines;
}

QDate ProgramFileDate() {
  return QFileInfo(QCoreApplication::applicationFilePath()).lastModified().date();
}

QStringList CheckMcuSoftware(int port, int mcu1, int mcu2, const QDate& programDate) {
  static const QString tag = QStringLiteral("MelbZovU");
  QStringList lines;
  std::vector<int> channels;
  for (int ch = 1; ch <= mcu1; ++ch) channels.push_back(ch);
  // Second-family channels start at kFirstMcu2Address. For example, mcu1 = 2 and mcu2 = 1 give
  // channels 1, 2, 17.
  for (int ch = kFirstMcu2Address; ch <= kFirstMcu2Address - 1 + mcu2; ++ch) channels.push_back(ch);
  for (int ch : channels) {
    const QString channel = QStringLiteral("MCU-Ch(") + QString::number(ch) + QLatin1Char(')');
    QDate firmware;
    bool ok = false;
    LesVersjon(tag, port, ch, firmware, ok);
    // A channel that does not answer gets no status read and is stored as "No Contact".
    if (!ok) {
      lines << EventLinePrefix(0, 255) + QStringLiteral("0: No contact. ") + channel;
      WriteVarFil(QStringLiteral("MCUVersion"), QString::number(ch), QStringLiteral("No Contact"));
      continue;
    }
    // Each card family has its own reference date; firmware older than it gets status 54.
    const QDate reference = ch < kFirstMcu2Address ? QDate(2005, 3, 12) : QDate(2005, 9, 15);
    // Firmware dated after the program's executable gets status 84 and is not also tested against
    // the reference date.
    if (firmware > programDate)
      lines << EventLinePrefix(0, 255) + QStringLiteral("84: ") + channel + QLatin1Char(' ') + DateText(firmware) +
                   QStringLiteral(". ") + TranslatedStatusText(84);
    else if (firmware < reference)
      lines << EventLinePrefix(0, 255) + QStringLiteral("54: ") + channel + QLatin1Char(' ') + TranslatedStatusText(54) +
                   QStringLiteral(" !!!");
    McuStatus status;
    bool statusOk = false;
    LesStatus(tag, port, ch, 1, status, statusOk);
    WriteVarFil(QStringLiteral("MCUVersion"), QString::number(ch), DateText(firmware));
  }
  return lines;
}
