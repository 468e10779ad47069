#pragma once
// The passwords the program comes with, kept in one place. Each is a per-PC setting of
// the program key whose default is the value the program has always used, so a site can
// change it without a new build. Never write one to a log or a trace.
#include <QString>

enum class BuiltinPassword {
  FtpDefault,    // the FTP account's password when none is stored
  FtpUpgrade,    // the maker's upgrade account
  ChecklistFtp,  // the maker's checklist account
  MailDefault,   // the mail account's password when none is stored
};

// The setting's name in the program key; its value is stored scrambled.
QString BuiltinPasswordSetting(BuiltinPassword which);
QString ReadBuiltinPassword(BuiltinPassword which);
