#pragma once
// The VarFil [Tunnel<n>] keys the tunnel threads read, with their defaults and when they
// are read: C at thread creation, U at the time of use, R also on the supervision
// thread's settings reload. A key whose defaults differ between the dosing groups and the
// tunnel thread carries both. Keys followed by a module number (k = 1 .. module count) are
// listed by their stem with perModule set.
#include <QString>

#include <vector>

struct TunnelKey {
  const char* key;
  const char* groupDefault;   // the dosing groups' default
  const char* tunnelDefault;  // the tunnel thread's default
  const char* when;           // "C", "U", "C, R"
  bool perModule = false;
  bool inProgram = false;     // a key of [Program]
};

const std::vector<TunnelKey>& TunnelKeyTable();
// The entry of a key (its stem for per-module keys), nullptr when unknown.
const TunnelKey* FindTunnelKey(const QString& key);
