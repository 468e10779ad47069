#pragma once
// Who is logged on and what that user may do. The main window's log-on sets all of it,
// its log-off clears it, and windows of every subsystem read it: the flags below, every
// right of the user's row by its field number or its name, and the identification typed
// at the last prompt. Windows of every folder that follow the rights register here, so
// the log-on and log-off reach them once they exist.
#include <QString>
#include <QStringView>

#include <array>
#include <atomic>
#include <functional>

// --- the log-on level

// An administrator-level log-on (the constructor code or the level password of the
// system's group); every right is granted.
inline std::atomic<bool> AdminAccess{false};
// Logged on with the constructor code.
inline std::atomic<bool> ConstructorAccess{false};
// The identification typed at the last confirmed prompt ("Identify"). Main thread only.
// Never logged or shown.
inline QString LogonName;

// --- the rights in use, set from the rights row (or by the level) at each log-on

// Save a machine's active dosing set-up.
inline std::atomic<bool> RightSaveActive{false};
// The user may calibrate pumps; it also lets the user see the messages kept from others.
inline std::atomic<bool> RightCalibratePumps{false};
inline std::atomic<bool> RightColumnTest{false};
// Calibrate the analog channels of the MCU cards.
inline std::atomic<bool> RightCalibrate{false};
// Switch card outputs by hand.
inline std::atomic<bool> RightActivateOutputs{false};
inline std::atomic<bool> RightRenameIO{false};
// The user may set the PC's date and time.
inline std::atomic<bool> RightAdjustTime{false};
inline std::atomic<bool> RightReadDatabase{false};
// Change the program and values of a running washer from its frame. Without the right
// it follows VarFil [Program] AdjustProgramsInWasherWindow.
inline std::atomic<bool> RightChangeWashProcess{false};
inline std::atomic<bool> RightSetMcu1Active{false};
inline std::atomic<bool> RightSetMcu2Active{false};
inline std::atomic<bool> RightPhRegulation{false};
inline std::atomic<bool> RightDayTankPump{false};
inline std::atomic<bool> RightOverrideOutputRestriction{false};
inline std::atomic<bool> RightRedosingControl{false};

// --- the rights row: VarFil [User] "<user number>" holds 46 ';'-separated fields in this
// order, "1" granting the field's right. Fields 25 and 37 carry no right.
inline constexpr int kRightFieldCount = 46;

enum RightField : int {
  RightMainMenu = 1,
  RightWashExtractors = 2,
  RightWasherDosings = 3,
  RightWasherDosingSetups = 4,
  RightWasherConfiguration = 5,
  RightTunnels = 6,
  RightTunnelDosings = 7,
  RightTunnelDosingSetups = 8,
  RightTunnelConfiguration = 9,
  RightFieldSaveActive = 10,
  RightFieldCalibratePumps = 11,
  RightFieldColumnTest = 12,
  RightService = 13,
  RightServiceUpdate = 14,
  RightLanguage = 15,
  RightToolsMenu = 16,
  RightMcu1Io = 17,
  RightMcu2Io = 18,
  RightFieldCalibrate = 19,
  RightFieldActivateOutputs = 20,
  RightFieldRenameIo = 21,
  RightCounters = 22,
  RightFieldAdjustTime = 23,
  RightTanks = 24,
  RightUtil = 26,
  RightSetup = 27,
  RightTerminals = 28,
  RightDirectory = 29,
  RightLanguageFile = 30,
  RightCustomers = 31,
  RightTagEdit = 32,
  RightBackupToUsb = 33,
  RightModifyLogValidation = 34,
  RightProductSpecificGravity = 35,
  RightFieldReadDatabase = 36,
  RightFieldChangeWashProcess = 38,
  RightPowderInManualMode = 39,
  RightFieldSetMcu1Active = 40,
  RightFieldSetMcu2Active = 41,
  RightFieldPhRegulation = 42,
  RightEditTunnelFrames = 43,
  RightFieldDayTankPump = 44,
  RightFieldOverrideOutputRestriction = 45,
  RightFieldRedosingControl = 46,
};

// Whether the logged-on user holds the right of field 1..46 (false outside).
bool RightGranted(int field);
// The same by the right's name as the users editor shows it ("Util", "Setup",
// "Terminals", "Directory", "Language file", "Customers", "TagEdit", "Backup to USB
// drive", "Modify logg validation", "Product Specific gravity", "Read database from disk",
// "Change wash process", "Powder in manuel mode", "Set MCU1 Activ", "Set MCU2 Activ",
// "pH regulation"; case-insensitive). An unknown name is no right.
bool RightGranted(QStringView name);
// The field of a named right, 0 for an unknown name.
int RightFieldByName(QStringView name);
// Replaces every granted right at once (index 1..46; index 0 is ignored), and sets each
// right flag above from its field.
void SetGrantedRights(const std::array<bool, kRightFieldCount + 1>& granted);
// Clears every right flag above and every granted right.
void ClearAllRights();

// --- the secrets of the log-on, in the PC's secrets file [Logon]

// Whether `text` is the constructor code ("ConstructorCode"). Every comparison of the
// typed identification with the code goes through here. An empty code matches nothing.
bool IsConstructorCode(const QString& text);
// The level password of the system's group (0..4) for the administrator's level number
// (1..10): entry `adm` of "LevelPasswords<systemNumber>", ten ';'-separated entries.
// Empty (matches nothing) outside those ranges and for a missing or empty entry.
QString LevelPassword(int systemNumber, int adm);

// --- windows of other folders that follow the rights

enum class RightsWindow {
  Checklist,      // takes the constructor state
  McuIo,          // the MCU I/O monitor; closed at log-off when open
  Mcu2Io,         // the MCU2 I/O monitor; closed at log-off when open
  MvWindow,
  Mcu3Io,         // closed at log-off when open
  EnergyWindows,  // every energy-recovery window
  ComputerIo,
  PlantWindow,
  MicroScreen,
  WasherStatus,   // the washer status window's buttons
  Counters,       // closed at log-off only
  McuOutputs,     // closed at log-off only
  WasherPicture,  // closed at log-off only
  Count
};

struct RightsWindowHooks {
  // Applies the flags above to the window (it reads them itself).
  std::function<void()> ApplyRights;
  // Closes the window when it is open.
  std::function<void()> CloseWhenOpen;
};

// The entry a window fills once it exists. Main thread only.
RightsWindowHooks& RightsWindowHook(RightsWindow window);
// Each calls the hook when it is filled.
void ApplyWindowRights(RightsWindow window);
void CloseWindowAtLogOff(RightsWindow window);
// Empties every entry (tests).
void ClearRightsWindowHooks();
