#pragma once
// The keys of the system settings editor as one table, in the order a save writes them.
// Each row names the field that shows the key, its page and group, how the key is read
// and written, its default and range, the change handler of the field and when the row
// is loaded and saved. The editor builds its fields from the rows and loads and saves by
// walking them.
#include <QString>

#include <atomic>
#include <vector>

enum class SetupKind {
  Int,       // a number field limited to its range (a stored 0 in 1..32 shows 1)
  Text,      // a text field: the stored text exactly; a range limits it only after an edit
  Bool,      // a box, written "True" or "False"
  Registry,  // a text field over a value of the program's registry key (always forced)
  DemoFlag,  // a box over a text: ticked when the text is not empty; saved "25.11.2003" or ""
  Colour,    // the message colour panel: a colour value (0x00BBGGRR)
  ComBaud,   // a COM group's line settings in [Com<port>]
  ComBit,
  ComParity,
  ComStopBits,
  LostCommTable,  // [LostComm] "Extractor" + n and "Tunnel" + n from the MCU/Machine table
  FtpPassword,    // [ftp] FtpPassword: shown unscrambled, written scrambled
  MailPassword,   // [ZovMail] password: plain, as the companion mail sender reads it
  Display,        // shown only, never saved
};

enum class SetupHandler {
  None,
  MCUPortChange,
  AntallTankChange,
  VisLagre,
  UtGangsLoggingClick,
  AlleUtClick,
  EkstraFilClick,
  FellesDataSignalerClick,
  ErrordosingUnitClick,
  StoppVedMistetComClick,
  DataExchangeLoggingClick,
  HygieneProduktChange,
  AutoResetTimerSpinChange,
  VaktHundClick,
  VaktNrChange,
  mailserver1Change,
  FtpClick,
  MonthReportClick,
};

// When a row is loaded and saved.
enum class SetupWhen {
  Always,
  MicroLoaded,  // loaded only in a Micro system, saved always
  MicroOnly,    // loaded and saved only in a Micro system
  DmisLine,     // loaded and saved only while the RS485 port is above 0
  Routine1,     // the customer routine shown (CustomerSoftware)
  Routine2,
  Routine34,
  Never,        // loaded, never saved
};

namespace SetupFlag {
inline constexpr unsigned Count = 1;     // '#': a text that is no whole number saves the minimum
inline constexpr unsigned Mirror = 2;    // 'm': written through "varfil", which mirrors the file
inline constexpr unsigned NoLimit = 4;   // no range
inline constexpr unsigned Password = 8;  // shown masked
}  // namespace SetupFlag

// The COM groups of the page "COM-Setups".
inline constexpr int kComGroupCount = 4;
enum ComGroup { kComService = 0, kComMcu = 1, kComMicro = 2, kComDmis = 3 };

struct SetupKey {
  const char* page = "";
  const char* group = nullptr;  // the group box's component name, or none
  const char* control = "";
  const char* caption = "";
  const char* section = "Program";
  const char* key = "";
  SetupKind kind = SetupKind::Text;
  const char* defaultValue = "";
  int min = 0;
  int max = 0;
  unsigned flags = 0;
  SetupHandler handler = SetupHandler::None;
  SetupWhen when = SetupWhen::Always;
  int comGroup = 0;
  // Running globals the saving also sets.
  std::atomic<int>* intGlobal = nullptr;
  std::atomic<bool>* boolGlobal = nullptr;

  bool Has(unsigned flag) const { return (flags & flag) != 0; }
  SetupKey& Sec(const char* sectionName) {
    section = sectionName;
    return *this;
  }
  SetupKey& In(const char* groupName) {
    group = groupName;
    return *this;
  }
  SetupKey& Flags(unsigned f) {
    flags |= f;
    return *this;
  }
  SetupKey& On(SetupHandler h) {
    handler = h;
    return *this;
  }
  SetupKey& When(SetupWhen w) {
    when = w;
    return *this;
  }
  SetupKey& Sets(std::atomic<int>& global) {
    intGlobal = &global;
    return *this;
  }
  SetupKey& Sets(std::atomic<bool>& global) {
    boolGlobal = &global;
    return *this;
  }
};

// Every key of the editor in save order.
const std::vector<SetupKey>& SystemSetupKeys();

// The pages in tab order: component name and caption.
struct SetupPage {
  const char* name;
  const char* caption;
};
const std::vector<SetupPage>& SystemSetupPages();

// The value the demo switch writes when ticked; the program takes any text as "demo".
inline constexpr char kDemoDateText[] = "25.11.2003";
