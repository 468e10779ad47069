#pragma once
// Puts the Micro set-up windows and viewers behind the process-picture frames' hooks. The
// Micro screen calls it once it is built; the windows it opens stay with `screen`.
class QWidget;

void InstallMicroSetupWindows(QWidget* screen);
