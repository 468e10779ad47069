#pragma once
// The settings of one washer-extractor and their defaults, in one table: the washer thread
// reads them at its creation, and the washer settings windows take the defaults they show
// for a key that is not stored yet from here. Keys live in VarFil [Extractor<n>] unless
// the table names [Program] or [MVC<n>].
#include <QString>

#include <span>

enum class WasherKeySection { Extractor, Program, Mvc };

struct WasherKey {
  WasherKeySection section;
  const char* key;
  const char* defaultValue;  // as stored: "True"/"False" for switches
};

std::span<const WasherKey> WasherKeys();
// The table's default for a key of `section` (case as the ini layer compares it: without
// regard to case); an empty text for a key the table does not hold.
QString WasherKeyDefault(const QString& key, WasherKeySection section = WasherKeySection::Extractor);
int WasherKeyDefaultInt(const QString& key, WasherKeySection section = WasherKeySection::Extractor);
bool WasherKeyDefaultBool(const QString& key, WasherKeySection section = WasherKeySection::Extractor);
double WasherKeyDefaultFloat(const QString& key, WasherKeySection section = WasherKeySection::Extractor);

// The "WasherType" values whose washer has its own controller on a serial line.
bool WasherTypeHasController(int washerType);
