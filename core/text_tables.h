#pragma once
// The built-in message tables. Their numbering is what events, errors and status texts
// are known by in every list, file and language file. Entry 0 is empty, as are the
// reserved numbers.
constexpr int kEventTextCount = 75;        // language section [Events]
constexpr int kErrorTextCount = 76;        // [Errors]
constexpr int kStatusTextCount = 84;       // [Texts]
constexpr int kCalibrationTextCount = 52;  // [Kalibrer]
extern const char* const EventTexts[kEventTextCount + 1];
extern const char* const ErrorTexts[kErrorTextCount + 1];
extern const char* const StatusTexts[kStatusTextCount + 1];
extern const char* const CalibrationTexts[kCalibrationTextCount + 1];

// The built-in text of error (isError) or event `number`; "" for a number outside the table.
const char* MessageTableText(bool isError, int number);
