#pragma once
// The queue runner: the outbox taken over as "sms.ini" of the data folder becomes lines
// of the yearly SMS log (phone numbers, only counted and logged) and mail files for the
// outside mail sender in the production folder, each mail with a line of the yearly mail
// log. Runs in the FTP thread.
#include <QString>

#include <functional>

struct MessageQueueRun {
  // Where the runner's error lines go (the FTP result log).
  std::function<void(const QString&)> logResult;
};

// Runs DataDir + "sms.ini"; true when the last mail file was written.
bool RunMessageQueueFile(const MessageQueueRun& run);

// A mail address that may become part of a file name: letters, digits and "@.-_+" only.
bool IsSafeMailAddress(const QString& address);
