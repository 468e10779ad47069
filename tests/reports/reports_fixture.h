#pragma once
// The reports tests' tree: the standard folders in a temp directory, a manual clock at a
// Tuesday of week 10 of 2024, the outbox numbering and the FTP thread's shared values
// as a fresh program has them, and everything set back afterwards.
#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include "core/outbox_queue.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "reports/ftp_result_sink.h"
#include "reports/ftp_thread.h"
#include "shell/neighbour_services.h"
#include "tests/support/temp_tree.h"

namespace zov::test {

inline const QDateTime kReportsTestStart(QDate(2024, 3, 5), QTime(10, 15, 30));
// The account of the loopback FTP servers.
inline const QString kFtpUser = QStringLiteral("plant");
inline const QString kFtpPassword = QStringLiteral("Qx7pass");

inline void ResetFtpSharedValues() {
  {
    std::lock_guard<std::mutex> guard(OutboxLock);
    OutboxMessageNumber = 0;
  }
  FtpHeartbeat = QDateTime();
  FtpLogonTestState = 0;
  FtpUploadMinutes = 15;
  ProductionDayNumber = 0;
  UpgradeState = 0;
  CFDiskBackupState = 0;
  FtpRestoreRequest = 0;
  FtpResultSink().Clear();
}

// Records the message boxes ("caption|text") instead of showing them, answering each with
// `answer`; the boxes show again when it goes.
class RecordedBoxes {
 public:
  explicit RecordedBoxes(int answer = zov::IdOk) {
    zov::SetBoxHandler([this, answer](const zov::MessageBoxRequest& box) {
      boxes.append(box.caption + QLatin1Char('|') + box.text);
      return answer;
    });
  }
  ~RecordedBoxes() { zov::SetBoxHandler(nullptr); }
  RecordedBoxes(const RecordedBoxes&) = delete;
  RecordedBoxes& operator=(const RecordedBoxes&) = delete;
  QStringList boxes;
};

class ReportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.UseStandardDirectories();
    SetClock(&clock);
    ResetFtpSharedValues();
  }
  void TearDown() override {
    ResetFtpSharedValues();
    SetClock(nullptr);
  }
  void VarFil(const QByteArray& text) const { tree.WriteFile(QStringLiteral("Data/VarFil.ini"), text); }
  // The names of a folder of the tree, in name order.
  QStringList Names(const QString& folder) const {
    return QDir(tree.Path(folder)).entryList(QDir::Files, QDir::Name);
  }
  // The lines of a file of the tree, without the line ends.
  QList<QByteArray> Lines(const QString& relative) const {
    QByteArray bytes = tree.ReadFile(relative);
    if (bytes.isEmpty()) return {};
    if (bytes.endsWith("\r\n")) bytes.chop(2);
    QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray& line : lines)
      if (line.endsWith('\r')) line.chop(1);
    return lines;
  }

  TempTree tree;
  ManualClock clock{kReportsTestStart};
};

}  // namespace zov::test
