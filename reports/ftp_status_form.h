#pragma once
// TFtpVisForm: the FTP status window (always on top). It shows the FTP thread's result
// lines and status line, tests the FTP logon and opens this month's FTP result log. It
// becomes the thread's sink's view once created: lines that came before are shown too.
#include <QString>
#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;

class TFtpVisForm : public QWidget {
  Q_OBJECT

 public:
  explicit TFtpVisForm(QWidget* parent = nullptr);
  ~TFtpVisForm() override;

  void FormShow();
  // The time + " " + text at the end of the log; the picture is shown.
  void AddResultLine(const QString& text);
  void SetStatusLine(const QString& text);
  void ClearLog();
  // "Test FTP Connection": a logon with the window's own client.
  void TestFTPConnection1Click();
  // "Set Active-timer": the plant counts as active from now, which starts the uploads.
  void AktiveTimeClick();
  // "FtpStatusLog": this month's FTP result log in the program's text window.
  void FtpStatusClick();
  void PopupMenu1Popup();

  // This month's FTP result log.
  static QString ResultLogPath();

  QPlainTextEdit* Memo1;
  QLabel* Panel2;
  QLabel* Image1;
  QPushButton* FtpStatus;
  QPushButton* Button1;
  QMenu* PopupMenu1;
  QAction* TestFTPConnection1;
  QAction* AktiveTime;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QString host_;
  QString user_;
};
