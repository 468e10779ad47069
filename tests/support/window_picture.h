#pragma once
// A picture of a window for review: <name>.png in the build tree's test-pictures folder,
// wherever the test binary was started from, never beside the sources.
#include <QDir>
#include <QString>
#include <QWidget>

namespace zov::test {

inline void SaveWindowPicture(QWidget& window, const QString& name) {
  const QString folder = QString::fromUtf8(ZOV_TEST_PICTURE_DIR);
  QDir().mkpath(folder);
  window.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}  // namespace zov::test
