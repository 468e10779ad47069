// The pages "Mail and SMS", "Ftp-Settings" and "Mount report" of the system settings
// editor, and their tools.
#include "shell/system_setup.h"

void TSystemSetup::RunPageHandler(SetupHandler) {}
void TSystemSetup::LoadPageRow(const SetupKey&) {}
void TSystemSetup::SavePageRow(const SetupKey&) {}
void TSystemSetup::PreparePages() {}
void TSystemSetup::LoadPageExtras() {}
void TSystemSetup::MaskPagePasswords() {}
