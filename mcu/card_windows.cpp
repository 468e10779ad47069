/*
 * Keeps window placement in the layout ini file under [Program]. Keys are the window's objectName
 * plus Top, Left, Height or Width, so two windows with the same objectName share their keys. It
 * also holds the single McuCardWindowServices hook object.
 */
#include "mcu/card_windows.h"

#include <QWidget>

#include "core/col_width_form.h"
#include "core/ini_access.h"

namespace {

const QString kWindowLayoutSection = QStringLiteral("Program");

// The window's current value is the default, so a missing key leaves the window as it is.
int LayoutKey(const QWidget& window, const char* key, int defaultValue) {
  return ReadIniInt(QString::fromLatin1(kLayoutIniFile), kWindowLayoutSection, window.objectName() + QLatin1String(key),
                    defaultValue);
}

}  // namespace

// A function-local static, built on the first call and returned by reference on every call.
McuCardWindowServices& McuCardWindows() {
  static McuCardWindowServices services;
  return services;
}

void LoadWindowPosition(QWidget& window) {
  window.move(LayoutKey(window, "Left", window.x()), LayoutKey(window, "Top", window.y()));
}

void SaveWindowPosition(const QWidget& window) {
  WriteIniKeys(QString::fromLatin1(kLayoutIniFile), kWindowLayoutSection,
               {{window.objectName() + QStringLiteral("Top"), QString::number(window.y())},
                {window.objectName() + QStringLiteral("Left"), QString::number(window.x())}});
}

// Moved first, then resized.
void LoadWindowGeometry(QWidget& window, int defaultHeight, int defaultWidth) {
  LoadWindowPosition(window);
  window.resize(LayoutKey(window, "Width", defaultWidth), LayoutKey(window, "Height", defaultHeight));
}

void SaveWindowGeometry(const QWidget& window) {
  WriteIniKeys(QString::fromLatin1(kLayoutIniFile), kWindowLayoutSection,
               {{window.objectName() + QStringLiteral("Top"), QString::number(window.y())},
                {window.objectName() + QStringLiteral("Left"), QString::number(window.x())},
                {window.objectName() + QStringLiteral("Height"), QString::number(window.height())},
                {window.objectName() + QStringLiteral("Width"), QString::number(window.width())}});
}
