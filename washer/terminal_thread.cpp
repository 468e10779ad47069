/*
 * Runs the dialog of one operator terminal as a TMCU thread. Execute loops through SelectMachine
 * and up to three AskValue questions until the thread is terminated. Each step sends a text and
 * then polls for the operator's answer. SelectMachine loads the chosen machine's limits and
 * enabled questions into members, and AskValue, CurrentValue, SetValues and ProgramText read them.
 * Values are read from and written to the washer frame or the tunnel view through screen_, whose
 * updates run via Synchronize.
 */
#include "washer/terminal_thread.h"

#include <cmath>

#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/settings_rows.h"
#include "core/translation.h"
#include "mcu/serial_line.h"
#include "washer/washer_keys.h"

namespace {

constexpr char kTerminalCr = 0x0D;
constexpr char kTerminalEsc = 0x1B;
constexpr int kSelectPollMs = 5000;
constexpr int kAskPollMs = 2000;
// Time a confirmation text stays before the next step.
constexpr int kConfirmMs = 1000;
constexpr int kMcuPollWaitMs = 500;

int TerminalSetting(int terminal, const char* key, int defaultValue) {
  return ReadVarFilInt(QStringLiteral("Terminal") + QString::number(terminal), QString::fromLatin1(key), defaultValue);
}

// Field `n` (1-based) of a "a;b" limits row, the default's field where it is no number.
int TerminalLimitField(const QString& row, const QString& defaultRow, int n) {
  // "5; x" with n = 2 takes the default row's second field, because " x" is not a number.
  bool ok = false;
  const int value = row.section(QLatin1Char(';'), n - 1, n - 1).trimmed().toInt(&ok);
  return ok ? value : defaultRow.section(QLatin1Char(';'), n - 1, n - 1).toInt();
}

}  // namespace

TTerminal::TTerminal(int port, int terminal, QObject* parent)
    : TMCU(port, QStringLiteral("Terminal") + QString::number(terminal), parent),
      TerminalNo(terminal),
      Address(TerminalSetting(terminal, "Terminal", terminal)),
      InfoTextTime(TerminalSetting(terminal, "TerminalTimer", 10)),
      Mcu(TerminalSetting(terminal, "MCU", 0)),
      screen_([this](std::function<void()> half) { return Synchronize(std::move(half)); }) {}

// Only MCU numbers 17..32 on the MCU line route through a card. Any other MCU value writes to the
// port directly.
bool TTerminal::OverMcu() const { return Mcu >= 17 && Mcu <= 32 && Port == McuComPort; }

QByteArray TTerminal::Prefix() const {
  QByteArray prefix(1, kTerminalCr);
  // Adding 100 before the second modulo keeps the result at 0..99 for negative addresses too. An
  // address of -5 gives "95", 7 gives "07" and 123 gives "23".
  prefix.append(QByteArray::number(((Address % 100) + 100) % 100).rightJustified(2, '0'));
  return prefix;
}

void TTerminal::SendText(const QString& text) {
  const QByteArray bytes = Prefix() + text.toLatin1() + kTerminalCr;
  bool ok = false;
  if (OverMcu())
    Skriv485(Mcu, static_cast<int>(bytes.size()) * 35 + 100, bytes, ok);
  else
    WriteComString(Port, QStringLiteral("Terminal"), bytes, ok, true);
}

QString TTerminal::Poll() {
  const QByteArray request = Prefix() + kTerminalEsc + 'p' + kTerminalCr;
  QByteArray reply;
  bool ok = false;
  QByteArray answer;
  if (OverMcu()) {
    SkrivOgLes485(Mcu, kMcuPollWaitMs, request, reply, ok);
    // Through a card, the first two bytes and, if there are more, the last byte are cut off. A
    // 6-byte reply leaves bytes 3..5.
    if (ok) answer = reply.mid(2).chopped(reply.size() > 2 ? 1 : 0);
  } else {
    WriteReadComString(Port, 0, false, QStringLiteral("PollTerminal"), QByteArray(1, kTerminalCr), request, reply, ok);
    if (ok) answer = reply.mid(2);
  }
  if (!ok) {
    // Remembered, so the first successful poll after a failure can be told apart.
    offline_ = true;
    return QString();
  }
  QString text = QString::fromLatin1(answer);
  if (offline_) {
    // An empty answer after an outage turns into ".", so a pending question is cancelled instead
    // of waiting on.
    if (text.isEmpty()) text = QStringLiteral(".");
    offline_ = false;
  }
  return text;
}

void TTerminal::Execute() {
  while (!IsTerminated()) {
    // A false return means the thread was terminated or a pause was interrupted, so the loop
    // condition decides whether to go on.
    if (!SelectMachine()) continue;
    bool cancelled = false;
    // The customer is asked when its range holds at least one value. Program and kilos need a
    // minimum strictly below the maximum. A customer or program answer that is not Set skips the
    // remaining questions.
    if (customerOn_ && customerMax_ >= customerMin_)
      cancelled = AskValue(kCustomer, customerMin_, customerMax_) != AskResult::Set;
    if (!cancelled && programOn_ && programMin_ < programMax_)
      cancelled = AskValue(kProgram, programMin_, programMax_) != AskResult::Set;
    if (!cancelled && kiloOn_ && kiloMin_ < kiloMax_) AskValue(kKilo, kiloMin_, kiloMax_);
  }
  SendText(TranslateText(QStringLiteral("Stoped")));
  SendText(QStringLiteral("."));
}

bool TTerminal::SelectMachine() {
  QString answer = QStringLiteral(".");
  for (;;) {
    if (IsTerminated()) return false;
    // The prompt is sent again only after "." or at the start. Empty polls keep waiting silently.
    if (answer == QStringLiteral(".")) SendText(TranslateText(QStringLiteral("Select Machine")) + QLatin1Char(':'));
    if (!Pause(kSelectPollMs)) return false;
    answer = Poll();
    if (answer.isEmpty() || answer == QStringLiteral(".")) continue;
    const int number = answer.mid(1).trimmed().toInt();
    // Any first character other than 'M' selects a tunnel, so "T2" picks tunnel 2.
    const bool washer = answer.at(0) == QLatin1Char('M');
    // A number past the plant's machines would index the per-machine tables and the
    // tunnel view past their end, and confirm values set nowhere: it selects nothing.
    const int last = washer ? std::min<int>(NumberOfWashers, kMaxTerminalWashers)
                            : std::min<int>(NumberOfTunnels, kMaxTerminalTunnels);
    // "M0", "Mx" or "M99" in a plant with fewer washers is ignored and polling goes on.
    if (number <= 0 || number > last) continue;
    washer_ = washer;
    machine_ = number;
    QString name;
    QString minRow, maxRow;
    // Second field is the kilo maximum, 500 for washers and 99 for tunnels when the row has none.
    const QString defaultMax = washer ? QStringLiteral("99;500") : QStringLiteral("99;99");
    if (washer) {
      section_ = QStringLiteral("Extractor") + QString::number(number);
      name = ReadVarFil(section_, QStringLiteral("Name"), QStringLiteral("Washer"));
      minRow = ReadIni(QStringLiteral("MachineSetups"), section_, QStringLiteral("Min"), QStringLiteral("1;1"));
      maxRow = ReadIni(QStringLiteral("MachineSetups"), section_, QStringLiteral("Max"), defaultMax);
    } else {
      section_ = QStringLiteral("Tunnel") + QString::number(number);
      name = section_;
      minRow = ReadIni(QStringLiteral("CBWSetup"), section_, QStringLiteral("Min"), QStringLiteral("1;1"));
      maxRow = ReadIni(QStringLiteral("CBWSetup"), section_, QStringLiteral("Max"), defaultMax);
    }
    programMin_ = TerminalLimitField(minRow, QStringLiteral("1;1"), 1);
    kiloMin_ = TerminalLimitField(minRow, QStringLiteral("1;1"), 2);
    programMax_ = TerminalLimitField(maxRow, defaultMax, 1);
    kiloMax_ = TerminalLimitField(maxRow, defaultMax, 2);
    // Per-machine VarFil keys, defaulting to the washer key defaults.
    customerMin_ = ReadVarFilInt(section_, QStringLiteral("MinCust"), WasherKeyDefaultInt(QStringLiteral("MinCust")));
    customerMax_ = ReadVarFilInt(section_, QStringLiteral("MaxCust"), WasherKeyDefaultInt(QStringLiteral("MaxCust")));
    customerOn_ = ReadVarFilBool(section_, QStringLiteral("CustomerTerm"), WasherKeyDefaultBool(QStringLiteral("CustomerTerm")));
    programOn_ = ReadVarFilBool(section_, QStringLiteral("ProgTerm"), WasherKeyDefaultBool(QStringLiteral("ProgTerm")));
    kiloOn_ = ReadVarFilBool(section_, QStringLiteral("KiloTerm"), WasherKeyDefaultBool(QStringLiteral("KiloTerm")));
    // Confirms the choice with the machine's name and number, for example "Washer 3".
    SendText(name + QLatin1Char(' ') + QString::number(number));
    Pause(kConfirmMs);
    return true;
  }
}

TTerminal::AskResult TTerminal::AskValue(ValueKind kind, int minimum, int maximum) {
  const int current = CurrentValue(kind);
  // Prompt shows the machine's current value, for example "ProgNo(12):".
  const char* prompt = kind == kCustomer ? "New Cust" : kind == kProgram ? "ProgNo" : "New Kilo";
  SendText(TranslateText(QString::fromLatin1(prompt)) + QLatin1Char('(') + QString::number(current) +
           QStringLiteral("):"));
  for (;;) {
    if (!Pause(kAskPollMs)) return AskResult::Stopped;
    QString answer = Poll();
    // Checked after the poll as well, so a stop during the poll does not act on its answer.
    if (IsTerminated()) return AskResult::Stopped;
    // An answer with a space keeps the current value. The "12" produced that way then goes through
    // the usual checks.
    if (answer.contains(QLatin1Char(' '))) answer = QString::number(current);
    if (answer.isEmpty()) continue;
    if (answer == QStringLiteral(".")) return AskResult::Cancelled;
    bool number = false;
    const int value = answer.toInt(&number);
    if (!number) {
      SendText(TranslateText(QStringLiteral("Illegal value")) + QLatin1Char(':'));
      continue;
    }
    if (value < minimum) {
      SendText(TranslateText(QStringLiteral("Low min")) + QLatin1Char('=') + QString::number(minimum) + QLatin1Char(':'));
      continue;
    }
    if (value > maximum) {
      SendText(TranslateText(QStringLiteral("High max")) + QLatin1Char('=') + QString::number(maximum) + QLatin1Char(':'));
      continue;
    }
    switch (kind) {
      case kCustomer:
        SetValues(-1, -1, value);
        SendText(TranslateText(QStringLiteral("Cust")) + QLatin1Char(':') +
                 ReadIni(QStringLiteral("CustomerData"), QStringLiteral("Kunder"), answer, answer));
        Pause(kConfirmMs);
        break;
      case kProgram:
        SetValues(-1, value, -1);
        SendText(ProgramText(value));
        // InfoTextTime is in tenths of a second: 10 shows the program text for 1000 ms. Widening
        // to 64 bits keeps the product from overflowing.
        Pause(std::int64_t{InfoTextTime} * 100);
        break;
      case kKilo:
        SetValues(value, -1, -1);
        SendText(TranslateText(QStringLiteral("Kilo")) + QLatin1Char(':') + answer);
        Pause(kConfirmMs);
        break;
    }
    return AskResult::Set;
  }
}

QString TTerminal::ProgramText(int program) const {
  const QString key = QString::number(program);
  QString t;
  if (washer_) {
    // Two lookups: the program number maps to a key in the machine setup, and that key maps to a
    // dosing row. When either is missing, the previous string is carried through.
    t = ReadIni(QStringLiteral("MachineSetups"), section_, key, key);
    t = ReadIni(MachineDosingIniName(machine_), QStringLiteral("MachineDosing"), t, t);
  } else {
    t = ReadIni(QStringLiteral("CBWSetup"), section_, key, key);
    t = ReadIni(QStringLiteral("CBWDosing"), section_, t, t);
  }
  // Only the row's first ';' field is shown. If that field is empty, the translated "ProgNo" is
  // shown instead.
  const QString text = t.section(QLatin1Char(';'), 0, 0);
  return text.isEmpty() ? TranslateText(QStringLiteral("ProgNo")) : text;
}

void TTerminal::SetValues(int kilo, int program, int customer) {
  // Only one value is set per call. The other two are passed as -1.
  if (washer_)
    screen_.ShowWasherState(machine_, kilo, program, -1, customer, 0, QString(), QString());
  else
    screen_.ShowBagData(0, machine_, 1, program, customer, kilo);
}

int TTerminal::CurrentValue(ValueKind kind) {
  if (washer_) {
    int kilo = -1, program = -1, group = -1, customer = -1;
    screen_.ReadWasherOperatorValues(machine_, kilo, program, group, customer);
    return kind == kKilo ? kilo : kind == kProgram ? program : customer;
  }
  TBagData data;
  screen_.ReadBagData(0, machine_, 1, 0, data);
  // Tunnel kilos are fractional and are rounded to the nearest integer: 12.5 gives 12 under the
  // default rounding mode.
  if (kind == kKilo) return static_cast<int>(std::nearbyint(data.kilo));
  return kind == kProgram ? data.program : data.customer;
}
