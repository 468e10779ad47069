/*
 * Keeps the rights of the current log-on in an atomic array indexed directly by field number.
 * SetGrantedRights writes that array and copies selected fields into the named flags declared in
 * the header. Named lookups map the users editor's names to field numbers. The constructor code
 * and level passwords are read from the secrets file on every call. Window hooks live in a
 * function-local array indexed by RightsWindow.
 */
#include "core/rights.h"

#include <QStringList>

#include <utility>

#include "platform/secrets.h"

namespace {

const QString kLogonSection = QStringLiteral("Logon");
// The code the plant's constructor logs on with when the PC's secrets file names none.
const QString kDefaultConstructorCode = QStringLiteral("plomvek");

constexpr int kLevelGroups = 5;        // the system's groups 0..4
constexpr int kLevelsPerGroup = 10;    // the administrator's level numbers 1..10

// Has one slot more than the field count, so fields 1..46 index it directly. Slot 0 is never read,
// because RightGranted rejects field numbers below 1.
std::array<std::atomic<bool>, kRightFieldCount + 1> gGranted{};

struct NamedRight {
  const char* name;
  int field;
};

// The names the users editor shows for the rights that windows gate by name.
constexpr NamedRight kNamedRights[] = {
    {"Util", RightUtil},
    {"Setup", RightSetup},
    {"Terminals", RightTerminals},
    {"Directory", RightDirectory},
    {"Language file", RightLanguageFile},
    {"Customers", RightCustomers},
    {"TagEdit", RightTagEdit},
    {"Backup to USB drive", RightBackupToUsb},
    {"Modify logg validation", RightModifyLogValidation},
    {"Product Specific gravity", RightProductSpecificGravity},
    {"Read database from disk", RightFieldReadDatabase},
    {"Change wash process", RightFieldChangeWashProcess},
    {"Powder in manuel mode", RightPowderInManualMode},
    {"Set MCU1 Activ", RightFieldSetMcu1Active},
    {"Set MCU2 Activ", RightFieldSetMcu2Active},
    {"pH regulation", RightFieldPhRegulation},
};

// The rights in use that stand for one field each.
const std::pair<int, std::atomic<bool>*> kRightFlags[] = {
    {RightFieldSaveActive, &RightSaveActive},
    {RightFieldCalibratePumps, &RightCalibratePumps},
    {RightFieldColumnTest, &RightColumnTest},
    {RightFieldCalibrate, &RightCalibrate},
    {RightFieldActivateOutputs, &RightActivateOutputs},
    {RightFieldRenameIo, &RightRenameIO},
    {RightFieldAdjustTime, &RightAdjustTime},
    {RightFieldReadDatabase, &RightReadDatabase},
    {RightFieldChangeWashProcess, &RightChangeWashProcess},
    {RightFieldSetMcu1Active, &RightSetMcu1Active},
    {RightFieldSetMcu2Active, &RightSetMcu2Active},
    {RightFieldPhRegulation, &RightPhRegulation},
    {RightFieldDayTankPump, &RightDayTankPump},
    {RightFieldOverrideOutputRestriction, &RightOverrideOutputRestriction},
    {RightFieldRedosingControl, &RightRedosingControl},
};

std::array<RightsWindowHooks, static_cast<std::size_t>(RightsWindow::Count)>& Hooks() {
  static std::array<RightsWindowHooks, static_cast<std::size_t>(RightsWindow::Count)> hooks;
  return hooks;
}

}  // namespace

bool RightGranted(int field) {
  // Any field outside 1..46, for example 0 or 47, is reported as not granted.
  if (field < 1 || field > kRightFieldCount) return false;
  return gGranted[static_cast<std::size_t>(field)].load();
}

int RightFieldByName(QStringView name) {
  for (const NamedRight& right : kNamedRights)
    if (name.compare(QLatin1String(right.name), Qt::CaseInsensitive) == 0) return right.field;
  return 0;
}

bool RightGranted(QStringView name) {
  const int field = RightFieldByName(name);
  // An unknown name gives field 0, which fails the field > 0 test.
  return field > 0 && RightGranted(field);
}

void SetGrantedRights(const std::array<bool, kRightFieldCount + 1>& granted) {
  for (int field = 1; field <= kRightFieldCount; ++field)
    gGranted[static_cast<std::size_t>(field)] = granted[static_cast<std::size_t>(field)];
  // Only the fields listed in kRightFlags drive a named flag. The other fields are read only
  // through RightGranted.
  for (const auto& [field, flag] : kRightFlags) *flag = granted[static_cast<std::size_t>(field)];
}

// {} sets every bool to false, so both the array and the flags are cleared.
void ClearAllRights() { SetGrantedRights({}); }

bool IsConstructorCode(const QString& text) {
  const QString code = zov::Secrets::Read(kLogonSection, QStringLiteral("ConstructorCode"), kDefaultConstructorCode);
  // The code is read again on each call, so a changed secrets file takes effect at the next check.
  // An empty configured code never matches.
  return !code.isEmpty() && text == code;
}

QString LevelPassword(int systemNumber, int adm) {
  // Outside group 0..4 or level 1..10, the password is empty and matches nothing.
  if (systemNumber < 0 || systemNumber >= kLevelGroups || adm < 1 || adm > kLevelsPerGroup) return QString();
  const QString row =
      zov::Secrets::Read(kLogonSection, QStringLiteral("LevelPasswords") + QString::number(systemNumber), QString());
  const QStringList entries = row.split(QLatin1Char(';'));
  // For a row of three entries, level 4 gets an empty password. A missing row splits into one
  // empty entry, so level 1 is empty too.
  if (adm > entries.size()) return QString();
  return entries[adm - 1].trimmed();
}

RightsWindowHooks& RightsWindowHook(RightsWindow window) { return Hooks()[static_cast<std::size_t>(window)]; }

void ApplyWindowRights(RightsWindow window) {
  // A window that has not registered its hook is skipped.
  if (const auto& apply = RightsWindowHook(window).ApplyRights) apply();
}

void CloseWindowAtLogOff(RightsWindow window) {
  if (const auto& close = RightsWindowHook(window).CloseWhenOpen) close();
}

void ClearRightsWindowHooks() { Hooks() = {}; }
