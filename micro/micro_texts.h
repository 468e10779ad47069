#pragma once
// Small helpers the Micro windows share.
#include <QString>

#include "core/translation.h"
#include "micro/flash_image.h"

// The translated text of a fixed English text.
inline QString MicroTr(const char* text) { return TranslateText(QString::fromUtf8(text)); }
// A page-0 value of the flash image as an int.
inline int MicroPage0(const char* name) { return static_cast<int>(MicroValue(name)); }
