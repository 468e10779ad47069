/*
 * Copies a file over a missing or older target and shows the pair being copied in a small
 * always-on-top window. CopyFileIfNewer does all the copying by itself. TKopierForm::CopyIfNewer
 * puts both paths into its labels, paints them at once and then calls it. KopierForm finds that
 * window among the registered forms.
 */
#include "reports/ftp_copy_form.h"

#include "core/form_translation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QSaveFile>

bool CopyFileIfNewer(const QString& source, const QString& target, const QDateTime& sourceStamp, QString* error) {
  if (error) error->clear();
  const QFileInfo existing(target);
  // File dates are compared to the second, as the system's file age holds them.
  if (existing.exists() && existing.lastModified().toSecsSinceEpoch() >= sourceStamp.toSecsSinceEpoch()) return false;
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) {
    if (error) *error = in.errorString();
    return false;
  }
  // QSaveFile writes to a temporary file and replaces the target only at commit, and cancelWriting
  // drops it, so an early return leaves the old target as it was.
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly)) {
    if (error) *error = out.errorString();
    return false;
  }
  while (!in.atEnd()) {
    const QByteArray block = in.read(1 << 20);
    if (block.isEmpty() && in.error() != QFile::NoError) {
      if (error) *error = in.errorString();
      out.cancelWriting();
      return false;
    }
    // A short write ends the loop; QSaveFile keeps the write error, so the commit below fails and
    // the target is not replaced.
    if (out.write(block) != block.size()) break;
  }
  if (!out.commit()) {
    if (error) *error = out.errorString();
    return false;
  }
  // The copy carries its source's date, so the next backup finds it as new as its source.
  QFile copied(target);
  // Setting the time needs an open handle; when the copy cannot be opened it keeps its own write
  // time, and true is still returned.
  if (copied.open(QIODevice::ReadWrite)) copied.setFileTime(QFileInfo(source).lastModified(), QFile::FileModificationTime);
  return true;
}

TKopierForm::TKopierForm(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("KopierForm"));
  setWindowTitle(QStringLiteral("KopierForm"));
  auto* layout = new QFormLayout(this);
  fra = new QLabel(this);
  fra->setObjectName(QStringLiteral("fra"));
  Til = new QLabel(this);
  Til->setObjectName(QStringLiteral("Til"));
  auto* from = new QLabel(QStringLiteral("From:"), this);
  from->setObjectName(QStringLiteral("Label1"));
  auto* to = new QLabel(QStringLiteral("To:"), this);
  to->setObjectName(QStringLiteral("Label2"));
  layout->addRow(from, fra);
  layout->addRow(to, Til);
}

bool TKopierForm::CopyIfNewer(const QString& source, const QString& target, const QDateTime& sourceStamp) {
  fra->setText(source);
  Til->setText(target);
  // repaint rather than update, since the copy runs without returning to the event loop.
  fra->repaint();
  Til->repaint();
  QString error;
  const bool copied = CopyFileIfNewer(source, target, sourceStamp, &error);
  // The caption keeps an error until a later failure replaces it; a later success does not reset
  // it.
  if (!error.isEmpty()) setWindowTitle(source + QStringLiteral(" -> ") + target + QStringLiteral(": ") + error);
  return copied;
}

TKopierForm* KopierForm() {
  return qobject_cast<TKopierForm*>(RegisteredFormOfClass(QStringLiteral("TKopierForm")));
}
