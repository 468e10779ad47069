#pragma once
// A picture of a window for review: <name>.png in the test's working directory (the
// build tree), never beside the sources.
#include <QString>
#include <QWidget>

namespace zov::test {

inline void SaveWindowPicture(QWidget& window, const QString& name) { window.grab().save(name + QStringLiteral(".png")); }

}  // namespace zov::test
