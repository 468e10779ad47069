#pragma once
// Every section of a settings file from one read, for a writer that takes keys of many
// sections at one moment (each IniFile call reads the whole file again).
#include "platform/ini_file.h"

namespace zov {

// The sections in file order, each with its entries as IniFile::SectionValues gives them;
// a section named twice is given once, as its first occurrence (what a read sees).
std::vector<IniFile::SectionEntries> IniFileAllSections(const QString& path,
                                                        int maxLength = IniFile::kMaxValueLength);

}  // namespace zov
