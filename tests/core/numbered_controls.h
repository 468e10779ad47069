#pragma once
// Gives a test window's control the numbers translation finds its texts by: its "Tag"
// (caption) and "HelpContext" (hint); 0 leaves a number unset.
#include <QObject>

#include "core/form_translation.h"

namespace zov::test {

template <typename T>
T* Numbered(T* object, int tag, int helpContext = 0) {
  if (tag) object->setProperty(kTagProperty, tag);
  if (helpContext) object->setProperty(kHelpContextProperty, helpContext);
  return object;
}

}  // namespace zov::test
