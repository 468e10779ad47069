// HandleDosingError: what every dosing thread does about a dosing fault.
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/settings_rows.h"
#include "core/text_tables.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "mcu/card_families.h"
#include "shell/neighbour_services.h"
#include "supervision/machine_stops.h"
#include "washer/dosing_thread.h"

namespace {

const QString kProgramSection = QStringLiteral("Program");

// The error table's texts of the stop message: 1 "Tunnel", 2 "Machine", 3 "interrupted. ...".
constexpr int kTunnelText = 1;
constexpr int kMachineText = 2;
constexpr int kInterruptedText = 3;

}  // namespace

// Runs in a fixed order: the chemical alarm, the machine stop, the alarm outputs, then the event
// line. The event line is written only when there is detail text, so a call with empty detail
// still raises every alarm and stop its flags ask for.
void TBatteri::HandleDosingError(int stopMcu, int alarmMcu, int alarmRelay, int listMachine, int program,
                                 int messageNumber, int /*unused*/, bool alarmFlag, bool stopFlag,
                                 bool errorDosingFlag, bool errorFlag, bool tunnelFlag, const QString& machineSection,
                                 const QString& detail) {
  if (program >= 0) RaiseChemicalAlarm(program, tunnelFlag, machineSection);
  if (stopFlag) StopMachine(stopMcu, listMachine, tunnelFlag, machineSection);
  if (alarmFlag) {
    // Tunnels are numbered after the washers in the machine list: with 6 washers, list machine 8
    // is tunnel 2. Any result outside 1..kMaxTunnels counts nothing.
    const int tunnel = listMachine - NumberOfWashers.load();
    if (tunnelFlag && tunnel >= 1 && tunnel <= kMaxTunnels) ++TunnelDosingErrorCount[tunnel];
    // Read for this call only: a shared copy could be overwritten by another thread
    // between its read and its use.
    const int alarmOffTimer = ReadVarFilInt(kProgramSection, QStringLiteral("AlarmOffTimer"), 10);
    // SetAlarmOutput uses relay 24 when the alarm card is marked "Mark2".
    SetAlarmOutput(alarmMcu, alarmRelay, alarmOffTimer);
    // The extra dosing-unit relay needs both the caller's flag and the plant-wide
    // "ErrorDosingUnit" setting. Its card, relay and seconds default to 1, 22 and 5.
    if (errorDosingFlag && ReadVarFilBool(kProgramSection, QStringLiteral("ErrorDosingUnit"), false)) {
      bool ok = false;
      SettUtgangTid(ReadVarFilInt(kProgramSection, QStringLiteral("ErrorDosingMCU"), 1),
                    ReadVarFilInt(kProgramSection, QStringLiteral("ErrorDosingRele"), 22),
                    ReadVarFilInt(kProgramSection, QStringLiteral("ErrorONTimer"), 5), ok);
    }
  }
  // Returns before the event line when there is no detail, so the outputs above still take effect.
  if (detail.isEmpty()) return;
  const QString text = QString::fromLatin1(MessageTableText(errorFlag, messageNumber));
  WriteEventLine(errorFlag, listMachine,
                 ReadMsgColour(errorFlag ? QStringLiteral("Errors") : QStringLiteral("Events"), messageNumber, 255),
                 messageNumber, text, detail);
}

void TBatteri::RaiseChemicalAlarm(int program, bool tunnelFlag, const QString& machineSection) {
  // A tunnel reads its alarm settings from its own machine section, and a washer reads them from
  // the shared Program section.
  const QString settings = tunnelFlag ? machineSection : kProgramSection;
  if (ReadVarFilInt(settings, QStringLiteral("HygieneProdukt"), 0) <= 0) return;
  // The program row's hygiene field is field 11 of the CBWSetup row for a tunnel and field 14 of
  // the MachineSetups row for a washer. A value of 0 or less means the program has no hygiene
  // product and raises no alarm.
  const int hygiene = tunnelFlag ? ReadIniRowFieldInt(QStringLiteral("CBWSetup"), machineSection, program, 11)
                                 : ReadIniRowFieldInt(QStringLiteral("MachineSetups"), machineSection, program, 14);
  if (hygiene <= 0) return;
  const int mcu = ReadVarFilInt(settings, QStringLiteral("KjemiAlarmMCU"), 0);
  const int relay = ReadVarFilInt(settings, QStringLiteral("KjemiAlarmRele"), 0);
  const int seconds = ReadVarFilInt(settings, QStringLiteral("KjemiAlarmTid"), 10);
  // Records the card and the second relay (relay + 1) as active, in the form "mcu;relay+1;".
  WriteVarFil(settings, QStringLiteral("KjemiAlarmAktive"),
              QString::number(mcu) + QLatin1Char(';') + QString::number(relay + 1) + QLatin1Char(';'));
  bool ok = false;
  SettUtgangTid(mcu, relay, seconds, ok);
  // The second relay stays on twice as long as the first: with "KjemiAlarmTid" 10, relay is on for
  // 10 s and relay + 1 for 20 s.
  SettUtgangTid(mcu, relay + 1, 2.0 * seconds, ok);
}

void TBatteri::StopMachine(int stopMcu, int listMachine, bool tunnelFlag, const QString& machineSection) {
  TMachineStopRelay r;
  r.relay = ReadVarFilInt(machineSection, QStringLiteral("StopRelay"), 0);
  r.failSafe = ReadVarFilBool(machineSection, QStringLiteral("FailSafe"), false);
  r.railSystem = ReadVarFilInt(machineSection, QStringLiteral("RailSystem"), 0);
  r.mcu = stopMcu;
  // A machine that has no stop relay and is not on the PLC rail system is left running. It gets no
  // stop message and no "MachineStop" mark.
  if (r.relay <= 0 && r.railSystem != kRailSystemPlc) return;
  // The same number addresses the PLC reply word and appears in the stop message, so for a tunnel
  // it is the tunnel's own number, not its list position.
  const int number = tunnelFlag ? listMachine - NumberOfWashers.load() : listMachine;
  bool ok = false;
  if (r.railSystem == kRailSystemPlc) {
    // The PLC runs the machine while value 8 of its reply word is set: clearing it stops.
    PlsSetTunnelReplyBits(number, false, kPlcTunnelRunBit);
  } else if (r.mcu >= kFirstMvAddress) {
    // An MV/MVC card takes no output command: its timed output holds the machine.
    TMCUtTid(r.mcu, static_cast<std::uint8_t>(r.relay), r.MvTime(true), ok);
  } else {
    SettUtgang(r.mcu, r.relay, r.RelayValue(true) ? 1 : 0, ok);
  }
  PostMachineStopMessage(tunnelFlag ? 1 : 0, number,
                         TranslatedErrorText(tunnelFlag ? kTunnelText : kMachineText) + QStringLiteral(": ") +
                             QString::number(number) + QLatin1Char(' ') + TranslatedErrorText(kInterruptedText));
  // Set only after a stop command was actually sent.
  WriteVarFil(machineSection, QStringLiteral("MachineStop"), QStringLiteral("True"));
}
