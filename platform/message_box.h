#pragma once
// The one seam for message boxes. A box always shows on the main thread: a call from a
// worker thread is handed over and waits for the answer, as callers of a modal box
// expect. Tests install a handler that records the boxes instead of showing them.
#include <QString>

#include <functional>

namespace zov {

enum class BoxIcon { None, Information, Warning, Error, Question };
enum class BoxButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };

// The answers carry the platform's button numbers, which callers compare against.
enum BoxResult { IdOk = 1, IdCancel = 2, IdAbort = 3, IdRetry = 4, IdIgnore = 5, IdYes = 6, IdNo = 7 };

struct MessageBoxRequest {
  QString caption;
  QString text;
  BoxIcon icon = BoxIcon::None;
  BoxButtons buttons = BoxButtons::Ok;
  int defaultResult = 0;  // 0: the first button
};

int ShowBox(const MessageBoxRequest& request);
// Shows the box and goes on at once, for a notice that an unattended PC must not wait on;
// the answer is not known. Any thread.
void ShowBoxWithoutWaiting(const MessageBoxRequest& request);

// Texts of boxes and hints are written with CR (or CR LF) as the line break; the toolkit
// breaks lines at LF. The box shows its text through this.
QString ShownLineBreaks(QString text);

using BoxHandler = std::function<int(const MessageBoxRequest&)>;
// Replaces the on-screen boxes (tests). An empty handler restores them. The handler may
// be called from any thread.
void SetBoxHandler(BoxHandler handler);

}  // namespace zov
