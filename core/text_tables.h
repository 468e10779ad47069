#pragma once
// The built-in message tables. Their numbering is what events, errors and status texts
// are known by in every list, file and language file.
constexpr int kStatusTextCount = 84;
extern const char* const StatusTexts[kStatusTextCount + 1];
