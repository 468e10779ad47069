#pragma once
// The passwords the program comes with, kept in one place. Each is a per-PC secret (the
// secrets file beside the registry file, owner-only) whose default is the value the
// program has always used, so a site can change it without a new build. Values are
// stored scrambled. Never write one to a log, a trace or a box.
#include <QString>

enum class BuiltinPassword {
  FtpDefault,    // the FTP account's password when none is stored
  FtpUpgrade,    // the maker's upgrade account
  ChecklistFtp,  // the maker's checklist account
  MailDefault,   // the mail account's password when none is stored
  FtpTest,       // the FTP connection test's password when none is stored
  FtpThread,     // the FTP thread's uploads' password when none is stored
};

// The secret's key name; the same name was its value's name in the program key.
QString BuiltinPasswordSetting(BuiltinPassword which);
// Section of the secrets file that holds them.
QString BuiltinPasswordSection();
QString ReadBuiltinPassword(BuiltinPassword which);

// Moves a value still kept in the program key (where earlier versions stored it) into
// the secrets file, and removes it from the key once the secrets file holds it. Run once
// at every start, before anything reads them; a value already in the secrets file wins.
void MoveBuiltinPasswordsToSecrets();
