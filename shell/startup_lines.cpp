#include "shell/startup_lines.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/translation.h"
#include "mcu/serial_line.h"

void OpenStartupLines(StartupLines& lines, const std::function<bool(int port)>& open) {
  if (lines.mcu + lines.micro == 0) lines.alarm = 0;

  if (lines.alarm > 0 && lines.alarm != lines.mcu && lines.alarm != lines.micro && !open(lines.alarm)) {
    if (lines.term == lines.alarm) lines.term = 0;
    lines.alarm = 0;
  }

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
  if (lines.mcu < 1) {
    lines.hideTroubleSetup = true;
  } else if (open(lines.mcu)) {
    lines.lineOk = true;
  } else {
    if (lines.alarm == lines.mcu) lines.alarm = 0;
    if (lines.term == lines.mcu) lines.term = 0;
    lines.mcu = 0;
  }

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

QStringList CheckMcuSoftware(int, int, int, const QDate&) { return {}; }
