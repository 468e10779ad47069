#pragma once
// A logon to an FTP server with libcurl, to test an account: the host is a name or an
// address with an optional ":port" ("ftp.example.no", "10.0.0.5:2121", "[::1]:21"); it
// reaches libcurl through its URL interface, never pasted into a URL text, and user and
// password go as options. The logon gives up after `timeoutSeconds`.
#include <QString>

struct FtpLogonRequest {
  QString host;
  QString user;
  QString password;
  bool passive = true;
  int timeoutSeconds = 15;
};

struct FtpLogonResult {
  bool ok = false;
  // libcurl's text for a failure (never holds the password).
  QString error;
};

// Blocks for at most the time-out; safe in any thread.
FtpLogonResult FtpLogon(const FtpLogonRequest& request);

// Splits "host[:port]" ("[v6]:port" for an IPv6 address); false when the text is no host
// with an optional port of 1..65535.
bool SplitFtpHost(const QString& text, QString& host, int& port);

// libcurl's global set-up, once for the program.
void EnsureCurlInitialised();
