#pragma once
// A picture of a window for review: <name>.png in the build tree's test-pictures folder,
// wherever the test binary was started from, never beside the sources.
#include <QDir>
#include <QString>
#include <QWidget>

namespace zov::test {

inline QString WindowPicturePath(const QString& name) {
  return QString::fromUtf8(ZOV_TEST_PICTURE_DIR) + QLatin1Char('/') + name + QStringLiteral(".png");
}

inline void SaveWindowPicture(QWidget& window, const QString& name) {
  QDir().mkpath(QString::fromUtf8(ZOV_TEST_PICTURE_DIR));
  window.grab().save(WindowPicturePath(name));
}

}  // namespace zov::test
