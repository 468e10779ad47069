#pragma once
// TKopierForm: the small window that shows which file the backup to the second disk is
// copying. The copy rule itself is a plain function beside it.
#include <QDateTime>
#include <QString>
#include <QWidget>

class QLabel;

// Copies `source` to `target` when the target is missing or older than `sourceStamp`.
// The copy goes to a temporary file beside the target and is renamed over it, so a
// failure never leaves half a file. True when a copy was made; `error` gets the
// system's text of a failure (and stays empty when nothing needed copying).
bool CopyFileIfNewer(const QString& source, const QString& target, const QDateTime& sourceStamp, QString* error);

class TKopierForm : public QWidget {
  Q_OBJECT

 public:
  explicit TKopierForm(QWidget* parent = nullptr);

  // Main thread. Shows source and target while copying; a failure goes into the caption.
  bool CopyIfNewer(const QString& source, const QString& target, const QDateTime& sourceStamp);

  QLabel* fra;
  QLabel* Til;
};

// The registered copy window, or nullptr.
TKopierForm* KopierForm();
