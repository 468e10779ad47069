// The built-in English descriptions of the bracketed parameters of every numbered
// message, index 1 first. Messages not listed have none.
#include "supervision/message_text_editor.h"

#include "mcu/micro_flash_image.h"

#include <map>
#include <vector>

namespace {

using ParameterTable = std::map<int, std::vector<const char*>>;

// Errors (kind 2); error 72 is chosen by the Micro card, below.
const ParameterTable& ErrorParameterTexts() {
  // Built once from the initializer list on the first call, and C++ makes concurrent first calls
  // wait for that single initialisation. Each key is a message number, and its vector lists the
  // descriptions in parameter order, so parameter i sits at position i - 1. If a number were
  // listed twice, std::map would keep only its first entry and drop the later one without notice.
  // The texts are plain literals that FromTable reads as Latin-1, so they must stay within that
  // character set.
  static const ParameterTable table = {
      {1, {"Name of the product", "Column Number", "Counter Number", "Received (Pulses/Secund)*2", "Minimum number of pulses"}},
      {5, {"Name of the product", "Column Number", "Number of Errors (Counted)", "Max number of errors (Setpoint)", "Counter pulses for actual product", "Received number of counter pulses)", "Dosingtimer in 1/10 sec)"}},
      {6, {"Column Number", "Current specific gravity", "Lowest legal setpoint off specific gravity"}},
      {9, {"Repetition number", "Max number of repetition", "MCU Ch", "Input number"}},
      {10, {"Step number", "Max Steps (Binary)", "Program number"}},
      {11, {"Name of the product", "Column Number", "Counter Number", "TimeOut Tim (0.1 sec)", "Preflush Tim (0.1 sec)", "Received pulses", "Defined pulses", "Counter label on Dosingrack"}},
      {12, {"Name of the product", "Dosing Colum for the product", "Counter Number", "Lowest legal flow-Hz/Sec", "Number of errors counted"}},
      {13, {"Name of the product", "Column Number", "Counter Number", "TimeOut Tim (0.1 sec)", "ControlFlush Tim (0.1 sec)", "Received pulses", "Calculated pulses", "Counter label on Dosingrack"}},
      {14, {"MCU-Type", "MCU Ch", "Input"}},
      {15, {"High signal on Input"}},
      {16, {"Data attempt sent to MCU", "Try to read data from Cnt", "Data attempt sent to OutPut", "Actual column", "Timer value", "Procedure"}},
      {17, {"pH value", "Max pH value", "Min pH value", "Number of errors"}},
      {18, {"pH value", "Max pH value", "Min pH value", "Number of errors"}},
      {19, {"Product name"}},
      {20, {"Daytank number", "MCU Ch", "Input number", "Number of errors"}},
      {21, {"Product name", "Daytank number", "MCU Ch", "Input number", "Number of errors"}},
      {22, {"MCU Ch"}},
      {24, {"Number of pH regulations", "pH Value", "Max number of pH repetitions", "pH regulation setpoint"}},
      {25, {"Module", "pH Value", "pH Max setpoint", "pH Min setpoint", "pH analogue input", "Number of pH errors"}},
      {26, {"Group number", "Col number", "MCU signal Ch", "Input number"}},
      {27, {"Powder Unit Number", "MCU Ch", "Input number", "Check timer"}},
      {28, {"Product name", "Volum in litre"}},
      {29, {"Program value", "Kilo value", "Customer value", "Port number", "Number of CLK pulses", "Data string"}},
      {30, {"Bulk tank", "liter left"}},
      {31, {"Actual sampling temperature", "Max legal temperature set point", "Number of temperature errors for actual process"}},
      {32, {"Hygiene temperature timer (sek.)", "Min legal temperature timer (sek.)"}},
      {33, {"MCU", "Counter Ch", "Output for waterflush relay", "Received pulses"}},
      {35, {"Tunnel number", "Input signal", "Sec. without new I/O signal"}},
      {36, {"Module number", "Tunnel number", "MCU I/O Value"}},
      {37, {"Signal NOT present", "MCU I/O Value"}},
      {38, {"Powder Unit Number", "MCU Ch", "Input number"}},
      {39, {"Received number of pulses", "Expected number of pulses", "Water timer"}},
      {40, {"Signal from this module is missing"}},
      {41, {"Module number", "Tunnel number", "MCU I/O Value"}},
      {42, {"MCU Ch", "Output number", "I/O Name", "Off after sec."}},
      {43, {"Max fatal dosing attempts before timemode"}},
      {44, {"Dosing group"}},
      {45, {"Inverter input"}},
      {46, {"Machine number", "Number of boubles"}},
      {47, {"Input Signal Value"}},
      {48, {"Min analogue value", "Actual analoge value", "Max timer in sec."}},
      {49, {"Counted seconds", "Setpoint seconds", "Temperature setpoint"}},
      {50, {"Counter number", "Calculated TimeOut", "Calculated pulses", "Received pulses", "Dosing group"}},
      {51, {"Counter number", "Calculated TimeOut", "Calculated pulses", "Received pulses", "Dosing group"}},
      {52, {"Value", "Max value", "TimeOut", "Module", "Error Counter"}},
      {53, {"Message from draincontrol unit", "Registered average value", "Max legal value", "Max timer (sec.) "}},
      {54, {"Max timer in sec."}},
      {56, {"Max analogue value", "Current sensor value"}},
      {57, {"Product name", "Bubble Sensor sensitivity", "Number of Bubbles detected", "Bubble Treshold value"}},
      {58, {"Pulses requested", "Pulses received from counter", "Autostart attempt"}},
      {59, {"Max Program value", "Program received"}},
      {60, {"Product name", "Expected pulses", "Received pulses"}},
      {61, {"Actual running time (hours)", "Max running time (hours)", "Number of repetitions"}},
      {62, {"Dosing result in %", "Product name", "Calculated timer", "Calculated timeout", "Calculated CNT pulses", "received CNT pulses", "Pump speed analogue value", "Product number", "Timeout %"}},
      {63, {"Recived pulses / sec.", "Max pulses / sec.", "Total number of pulses", "Preflush Timer in sec."}},
      {64, {"Min analogue value", "Actual analoge value", "Pressure in Bar"}},
      {66, {"Min analogue value", "Actual analoge value", "Max timer in sec."}},
      {67, {"Position input"}},
      {68, {"Highest legal setpoint value", "Actual analoge value", "Pressure in Bar"}},
      {69, {"Highest legal setpoint for pressure in dosingline", "Actual analoge value", "Pressure in Bar"}},
      {70, {"Product name", "Calculated timer", "Calculated timeout", "Calculated CNT pulses", "Received CNT pulses", "Pump speed analogue value", "Product number", "Timeout %", "Audible alarm"}},
      {71, {"End of line input"}},
      {73, {"Minimum number of water check pulses.", "Recived pulses."}},
      {74, {"Max threshold setup pressure.", "Actual pressure."}},
      {75, {"Product name", "Calculated timer", "Calculated timeout", "Calculated CNT pulses", "Received CNT pulses", "Timeout %"}},
  };
  // The reference stays valid for the whole program because the table is a function-local static,
  // and the callers take it by const reference. The longest error lists, numbers 62 and 70, hold
  // nine descriptions each.
  return table;
}

// Events (kind 1).
const ParameterTable& EventParameterTexts() {
  // Event numbers 1 to 15 carry the same three descriptions, yet each needs its own entry. The
  // lookup matches the exact number, so a number missing here, such as 28, 34 or 37, gives empty
  // descriptions for all its parameters. The longest list, event 21 with 16 descriptions, stays
  // within the 21 parameters that the detail text reads.
  static const ParameterTable table = {
      {1, {"Kilo washgods", "Remark", "Number of wash cycles"}},
      {2, {"Kilo washgods", "Remark", "Number of wash cycles"}},
      {3, {"Kilo washgods", "Remark", "Number of wash cycles"}},
      {4, {"Kilo washgods", "Remark", "Number of wash cycles"}},
      {5, {"Kilo washgods", "Remark", "Number of wash cycles"}},
      {6, {"Kilo washgods", "Remark", "Number of wash cycles"}},
      {7, {"Kilo washgods", "Remark", "Number of wash cycles"}},
      {8, {"Kilo washgods", "Remark", "Number of wash cycles"}},
      {9, {"Kilo washgods", "Remark", "Number of wash cycles"}},
      {10, {"Kilo washgods", "Remark", "Number of wash cycles"}},
      {11, {"Kilo washgods", "Remark", "Number of wash cycles"}},
      {12, {"Kilo washgods", "Remark", "Number of wash cycles"}},
      {13, {"Kilo washgods", "Remark", "Number of wash cycles"}},
      {14, {"Kilo washgods", "Remark", "Number of wash cycles"}},
      {15, {"Kilo washgods", "Remark", "Number of wash cycles"}},
      {16, {"Number of wash cycles", "Kilo to production", "pH value"}},
      {17, {"Machine Progam", "Dosing Program", "Kilo washgods", "Customer", "Program type"}},
      {18, {"Name of the product", "Column Number", "Counter Number", "Received pulses", "Calculated pulses", "Percent of total dosage", "Calculated Tim (0.1 sec)", "TimeOut Tim (0.1 sec)", "Number of errors", "Counter label on Dosingrack", "Dosing group", "Low error prosentage value"}},
      {19, {"Column Number", "Pump Capacity", "Volume", "Product weight", "Kilo", "Dosing in gram"}},
      {20, {"Group Number", "Program Number", "Group Start"}},
      {21, {"Product number", "Program number", "Recipe", "Product name", "Dosing Kilo", "Batch kilo", "Product specific weight", "Calculated dosingtimer (1/10 sec)", "Gram detergent / kg linnen", "Pump capacity in millilitre", "Calculated pulses", "Calculated volume (ml)", "Module", "Calculated weight (g)", "Cycle", "Product Group"}},
      {22, {"Number of cycles", "Number of empty cycles", "Kilo washgods", "Total production in kilo", "Name of Tunnel", "Program", "Recipe", "Customer", "Group number"}},
      {23, {"Number of cycles", "Number of empty cycles", "Kilo washgods", "Total production in kilo", "Name of Tunnel", "Program", "Recipe", "Customer", "Group number"}},
      {24, {"First binary value", "Last binary value", "Wash program"}},
      {25, {"ProgramExchange ready, waiting for dosing or reset signal", "Multiclass step"}},
      {26, {"Name of the product", "Column Number", "Counter Number", "Number of errors counted", "Counter label on Dosingrack"}},
      {27, {"Repetition number", "Max number of repetition", "MCU Ch", "Input number"}},
      {29, {"System stop timer in sec"}},
      {30, {"Program value", "Kilo value", "Customer value", "Port number", "Number of CLK pulses", "Data string"}},
      {31, {"Group number", "Product number", "Product name", "Batch kilo", "Product specific weight", "Calculated dosingtimer (1/10 sec)", "Gram detergent / kg linnen", "Pump capacity in millilitre", "Calculated pulses", "Calculated volume (ml)", "Calculated weight (g)", "Analog output", "Analog value"}},
      {32, {"First binary value"}},
      {33, {"Group number", "Col number", "MCU signal Ch", "Input number"}},
      {35, {"pH value", "Max pH value", "Min pH value", "Number of errors"}},
      {36, {"pH value", "Max pH value", "Min pH value", "Number of errors"}},
      {38, {"Product name", "Daytank number", "MCU Ch", "Input number", "Filltimer", "TimeOutTimer", "Number of errors"}},
      {39, {"Product name", "Daytank number", "MCU Ch", "Input number", "Number of errors"}},
      {40, {"Product name", "Name of wash goods", "Prosentage redosing"}},
      {41, {"Number of pH regulations", "pH Value", "Max number of pH repetitions", "Delay timer to next pH regulation"}},
      {42, {"Module", "pH Value", "pH Max setpoint", "pH Min setpoint", "pH analogue input", "Number of pH errors"}},
      {43, {"Temperature", "Used time", "Set Time", "Temperature point", "Machine number"}},
      {45, {"Program", "Kilo", "Customer"}},
      {46, {"Dosing module", "Dosing group"}},
      {47, {"Program value", "Kilo value", "Customer value", "Number of CLK pulses", "Data string"}},
      {48, {"pH Value", "pH Max setpoint", "pH Min setpoint", "pH analogue input"}},
      {49, {"MCU Ch", "Relay", "Output Timer"}},
      {50, {"Number of dosing errors for actual cycle"}},
      {51, {"Repetition number", "Max number of repetition", "MCU Ch", "Input number"}},
      {52, {"Actual sampling temperature", "Max legal temperature set point", "Number of temperature errors for actual process"}},
      {54, {"Product name", "DayTank number"}},
      {55, {"Yesterdays production:"}},
      {56, {"MCU Ch", "Input Number"}},
      {57, {"MCU Ch", "Input counter number"}},
      {58, {"Product name", "Recipe name", "Number of pulses received", "Calculated pulses", "Percentage of total dosage"}},
      {59, {"I/O value"}},
      {60, {"Result number of sec (1/10)", "Min number of sec (1/10)"}},
      {61, {"Dosing column number"}},
      {64, {"Product", "Position (Sec)", "Number of pulses", "Lowest legal value"}},
      {65, {"Position (Sec)", "Number of pulses", "Min legal value", "Max legal value", "Sec. Position"}},
      {66, {"Position (Sec)", "Number of pulses", "Max legal value"}},
      {67, {"Product name", "Min number of pulses", "Number of pulses"}},
      {68, {"Position (sec)"}},
      {69, {"Dosing Timer (0.1 sec.)", "Column Number", "Pump Capacity", "Volume", "Product weight", "Kilo", "Dosing in gram"}},
      {70, {"Machine", "mm start point", "mm stop point", "mm level", "Volume ", "Dosing pulses"}},
      {71, {"Requested pulses of water", "Recived pulses", "Pulses/sec"}},
      {72, {"Machine Progam", "Dosing Program", "Kilo washgods", "Number of wash cycles"}},
      {73, {"Name of the product", "Column Number", "Counter Number", "Received pulses", "Calculated pulses", "Calculated Tim (0.1 sec)", "TimeOut Tim (0.1 sec)", "Number of errors", "Number of the Counter label", "Dosing group"}},
      {74, {"Low setpoint water pressure", "Actual analoge value", "Pressure in bar"}},
      {75, {"Group number"}},
  };
  // The length of a number's vector is the only limit on its valid indexes. For example, index 13
  // of event 31 is "Analog value" and index 14 is empty.
  return table;
}

// Calibration messages (kind 3).
const ParameterTable& CalibrationParameterTexts() {
  // Calibration numbers are sparse: 1, 3, 4, 10 and others have no entry, so every index of those
  // numbers gets an empty description.
  static const ParameterTable table = {
      {2, {"MCU Ch", "Output number", "Counter number"}},
      {5, {"MCU Ch", "Valve Output", "Counter number"}},
      {6, {"Product name", "Selected Column", "Number of Chart sec"}},
      {7, {"MCU Ch", "Output number"}},
      {8, {"MCU Ch", "Valve Output", "Counter number"}},
      {9, {"Test timer 1/10 sec", "Number of pulses", "Volume in ml", "Weight in gram"}},
      {11, {"Calculated timer", "Calculated pulses"}},
      {14, {"Test timer sec"}},
      {16, {"Position (Sec)", "Number of pulses", "Lowest legal value"}},
      {17, {"Position (Sec)", "Number of pulses", "Max legal value", "Min legal value"}},
      {18, {"Position (Sec)", "Number of pulses", "Max legal value"}},
      {19, {"Min number of pulses", "Number of pulses"}},
      {20, {"Position (sec)"}},
      {23, {"MCU Ch", "Counter number"}},
      {24, {"MCU Ch", "Counter number"}},
      {25, {"Number of pulses"}},
      {26, {"Number of pulses received"}},
      {28, {"Pulses received", "Calculated pulses"}},
      {29, {"Number of pulses received"}},
      {31, {"Test timer sec"}},
      {32, {"MCU Ch", "Output number"}},
      {33, {"Test timer Product and water", "Test timer compressed air", "Counter chart prewater timer", "Test volume", "Min. Counter pulses", "Min. pulse diviation", "Min. pump capacity"}},
      {35, {"Machine number", "Column number", "Inserted cappacity value", "Calculated pumpcapacity/min"}},
      {36, {"Tunnel number", "Column number", "Inserted value", "Calculated capacity min"}},
      {37, {"Test timer sec", "Column number"}},
      {38, {"MCU Ch", "OutPut number", "Counter"}},
      {39, {"Test timer sec"}},
      {40, {"MCU Ch", "Output number"}},
      {41, {"Gram of product"}},
      {42, {"Ml of product"}},
      {48, {"Product name", "Selected Column"}},
      {50, {"Machine number", "Column number", "Inserted cappacity value", "Calculated pumpcapacity/min"}},
      {51, {"Tunnel number", "Column number", "Inserted value", "Calculated capacity min"}},
  };
  // The longest calibration vector, number 33, holds seven descriptions, so any calibration index
  // above 7 is empty.
  return table;
}

// Byte 309 of the Micro card's system page tells which check delays error 72 reports.
constexpr int kError72FlagOffset = 309;

// Looks up the description of parameter `index` (counted from 1) of message `number` in one table.
// For example, error 6 has three entries, so index 3 gives "Lowest legal setpoint off specific
// gravity" and index 4 gives an empty string. An empty string also comes back for any index of a
// number the table lacks.
QString FromTable(const ParameterTable& table, int number, int index) {
  // find is used because a const map has no operator[], which would otherwise add an empty entry
  // for an unknown number.
  const auto found = table.find(number);
  // The index < 1 test runs before index - 1 is used, so index 0 or a negative index never becomes
  // a huge unsigned position. The size is cast to int so the comparison stays signed.
  if (found == table.end() || index < 1 || index > static_cast<int>(found->second.size())) return QString();
  // index - 1 turns the 1-based parameter index into the vector position, and fromLatin1 builds a
  // new QString from the literal.
  return QString::fromLatin1(found->second[static_cast<std::size_t>(index - 1)]);
}

}  // namespace

// Dispatches on the message kind to the matching table. The error kind first diverts number 72,
// whose descriptions are not tabled but follow a flag byte of the Micro card image.
QString TEvAlForm::ParamDescription(int kind, int number, int index) {
  switch (kind) {
    case kEventMessageKind:
      // Events map straight onto their table, with no special numbers.
      return FromTable(EventParameterTexts(), number, index);
    case kErrorMessageKind:
      // Checked before the table lookup: error 72 has no table entry, so without this branch it
      // would have no descriptions at all.
      if (number == 72) {
        // Indexes below 1 give nothing here either, matching FromTable's rule.
        if (index < 1) return QString();
        // A non-zero flag byte gives two parameters: index 1 is the delay timer, index 2 is the
        // new delay, and any higher index is empty. The byte is fetched from the image on each
        // call.
        if (MicroFlashImage.Byte(0, kError72FlagOffset) != 0)
          return index == 1 ? QStringLiteral("Prewater check delay timer in sec.")
                            : index == 2 ? QStringLiteral("New prewater check delay in sec.") : QString();
        // With a zero flag byte, this one text is returned for every index from 1 upwards, not
        // only for index 1.
        return QStringLiteral("New prewater check delay in sec.");
      }
      // Every other error number uses the tabled descriptions.
      return FromTable(ErrorParameterTexts(), number, index);
    case kCalibrationMessageKind:
      // Calibration messages have their own numbering, so number 5 here means the calibration
      // entry, not error 5 or event 5.
      return FromTable(CalibrationParameterTexts(), number, index);
    default:
      // Any other kind, including 0 or a negative value, has no descriptions.
      return QString();
  }
}
