#pragma once
// TTerminal: the dialog of one operator terminal on an RS-485 multidrop line, either the
// PC's terminal line or the RS-485 port of an MCU2 card on the MCU line. The operator
// picks a washer or tunnel with a function key, then enters customer, program and kilos,
// each checked against the machine's limits and written at once into the washer's frame
// or the loading module of the tunnel view, where the next batch takes them.
//
// Every text to the terminal is CR, the address modulo 100 as two digits, the text and
// CR; the poll is that prefix, ESC "p", CR. A poll that answers after failed ones reads as
// "." when empty, which cancels the running question.
#include <QByteArray>
#include <QString>

#include "mcu/mcu_thread.h"
#include "shell/screen_updates.h"

class TTerminal : public TMCU {
 public:
  TTerminal(int port, int terminal, QObject* parent = nullptr);
  void SaveState() override {}

  const int TerminalNo;
  // VarFil [Terminal<n>] "Terminal", "TerminalTimer" (tenths of a second), "MCU".
  const int Address;
  const int InfoTextTime;
  const int Mcu;

  // Prefix + text + CR to the terminal; failures are not reported.
  void SendText(const QString& text);
  // One poll; the terminal's answer, empty when it failed.
  QString Poll();

  // The largest machine numbers the per-machine tables hold.
  static constexpr int kMaxTerminalWashers = 40;
  static constexpr int kMaxTerminalTunnels = 8;

 protected:
  void Execute() override;

 private:
  enum class AskResult { Set, Cancelled, Stopped };
  enum ValueKind { kKilo = 1, kProgram = 2, kCustomer = 3 };

  bool OverMcu() const;
  QByteArray Prefix() const;
  bool SelectMachine();
  AskResult AskValue(ValueKind kind, int minimum, int maximum);
  void SetValues(int kilo, int program, int customer);
  int CurrentValue(ValueKind kind);
  QString ProgramText(int program) const;

  TScreenUpdates screen_;
  bool offline_ = false;
  bool washer_ = true;
  int machine_ = 1;
  QString section_;
  int programMin_ = 1, programMax_ = 99;
  int kiloMin_ = 1, kiloMax_ = 500;
  int customerMin_ = 1, customerMax_ = 999;
  bool customerOn_ = true, programOn_ = true, kiloOn_ = true;
};
