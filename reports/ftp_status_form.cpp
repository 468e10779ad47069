/*
 * Shows what the FTP thread reports. The constructor replays the lines the shared sink kept and
 * then takes over its two hooks, so later lines arrive through AddResultLine and SetStatusLine
 * until the destructor removes the hooks. Each showing reads the FTP host and user from the ini
 * file and sets the caption and the log button by admin rights. The context menu tests a logon
 * with its own client and password, or sets the active timer.
 */
#include "reports/ftp_status_form.h"

#include "core/builtin_passwords.h"
#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/maker_values.h"
#include "core/message_boxes.h"
#include "core/rights.h"
#include "core/text_window.h"
#include "core/translation.h"
#include "mcu/analog_channels.h"
#include "platform/clock.h"
#include "reports/ftp_result_sink.h"
#include "reports/ftp_transfer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
const QString kStatusFtpSection = QStringLiteral("ftp");
}

TFtpVisForm::TFtpVisForm(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("FtpVisForm"));
  setWindowTitle(QStringLiteral("FtpVisForm"));
  auto* layout = new QVBoxLayout(this);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Panel2 = new QLabel(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(16, 16));
  FtpStatus = new QPushButton(QStringLiteral("FtpStatusLog"), this);
  FtpStatus->setObjectName(QStringLiteral("FtpStatus"));
  Button1 = new QPushButton(QStringLiteral("Close"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  auto* row = new QHBoxLayout;
  row->addWidget(Image1);
  row->addWidget(Panel2, 1);
  row->addWidget(FtpStatus);
  row->addWidget(Button1);
  layout->addWidget(Memo1, 1);
  layout->addLayout(row);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  TestFTPConnection1 = PopupMenu1->addAction(QStringLiteral("Test FTP Connection"));
  TestFTPConnection1->setObjectName(QStringLiteral("TestFTPConnection1"));
  AktiveTime = PopupMenu1->addAction(QStringLiteral("Set Active-timer"));
  AktiveTime->setObjectName(QStringLiteral("AktiveTime"));
  setContextMenuPolicy(Qt::CustomContextMenu);
  // The entries are enabled just before each popup, so they follow the rights at that moment.
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    PopupMenu1Popup();
    PopupMenu1->popup(mapToGlobal(at));
  });
  connect(TestFTPConnection1, &QAction::triggered, this, [this] { TestFTPConnection1Click(); });
  connect(AktiveTime, &QAction::triggered, this, [this] { AktiveTimeClick(); });
  connect(FtpStatus, &QPushButton::clicked, this, [this] { FtpStatusClick(); });
  connect(Button1, &QPushButton::clicked, this, &QWidget::close);

  // FormCreate: no picture, an empty log; then what the thread reported so far.
  Image1->hide();
  Memo1->clear();
  TFtpResultSink& sink = FtpResultSink();
  // Replayed lines are appended as the sink stored them, without the time prefix that
  // AddResultLine gives new ones.
  for (const QString& line : sink.ResultLines()) Memo1->appendPlainText(line);
  Panel2->setText(sink.StatusLine());
  sink.onResultLine = [this](const QString& line) { AddResultLine(line); };
  // Set after the replay, so each later line reaches the log once, through the hook.
  sink.onStatusLine = [this](const QString& line) { SetStatusLine(line); };
}

TFtpVisForm::~TFtpVisForm() {
  TFtpResultSink& sink = FtpResultSink();
  // Without this the sink, which outlives the window, would call lambdas bound to a deleted
  // window.
  sink.onResultLine = nullptr;
  sink.onStatusLine = nullptr;
}

void TFtpVisForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FormShow();
}

void TFtpVisForm::FormShow() {
  host_ = ReadVarFil(kStatusFtpSection, QStringLiteral("FtpHost"), QString::fromLatin1(kMakerFtpHost));
  user_ = ReadVarFil(kStatusFtpSection, QStringLiteral("FtpUserName"), QStringLiteral("?????"));
  const bool admin = AdminAccess;
  // Non-admins see a fixed caption instead of host and user.
  setWindowTitle(admin ? host_ + QLatin1Char('/') + user_ : QStringLiteral("ZOV-Ftp system"));
  FtpStatus->setEnabled(admin);
}

void TFtpVisForm::AddResultLine(const QString& text) {
  Image1->show();
  Memo1->appendPlainText(TimeText(zov::Now().time()) + QLatin1Char(' ') + text);
}

void TFtpVisForm::SetStatusLine(const QString& text) { Panel2->setText(text); }

void TFtpVisForm::ClearLog() {
  // The sink's kept lines are cleared too, so a window made later does not replay them.
  FtpResultSink().Clear();
  Memo1->clear();
}

void TFtpVisForm::TestFTPConnection1Click() {
  FtpAccount account;
  account.host = ReadVarFil(kStatusFtpSection, QStringLiteral("FtpHost"), QString::fromLatin1(kMakerFtpHost));
  account.user = ReadVarFil(kStatusFtpSection, QStringLiteral("FtpUserName"), QStringLiteral("?????"));
  const QString stored = ReadVarFil(kStatusFtpSection, QStringLiteral("FtpPassword"), QString());
  // A stored password is unscrambled; an empty one, or one that unscrambles to nothing, falls back
  // to the built-in FTP default.
  account.password = stored.isEmpty() ? QString() : UnscramblePassword(stored);
  if (account.password.isEmpty()) account.password = ReadBuiltinPassword(BuiltinPassword::FtpDefault);
  account.passive = ReadVarFilBool(kStatusFtpSection, QStringLiteral("PassiveMode"), true);
  // The picture stays hidden when the logon fails and is shown again only on success.
  Image1->hide();
  // The stop callback always answers false, so nothing cancels this logon.
  TFtpClient client(account, [] { return false; });
  const QString cr = QStringLiteral("\r");
  if (!client.Connect()) {
    MessageBoxError(this, TranslateText(QStringLiteral("Caution")) + QLatin1Char('!'),
                    TranslateText(QStringLiteral("ZOV-FTP logon Error")) + QLatin1Char(' ') + cr + cr + account.host +
                        cr + cr + account.user);
    return;
  }
  Image1->show();
  MessageBoxPlain(this, TranslateText(QStringLiteral("ZOV-FTP system")),
                  TranslateText(QStringLiteral("Successfully logged on to")) + QLatin1Char(':') + cr + cr +
                      account.host + cr + cr + account.user);
  client.Disconnect();
}

void TFtpVisForm::AktiveTimeClick() { AnalogStopUntil(); }

QString TFtpVisForm::ResultLogPath() {
  const QDate today = zov::Now().date();
  // The month has no leading zero: year Y, month 3 gives ZipDir + "FTPResult_Y_3.Txt".
  return ZipDir + QStringLiteral("FTPResult_") + QString::number(today.year()) + QLatin1Char('_') +
         QString::number(today.month()) + QStringLiteral(".Txt");
}

void TFtpVisForm::FtpStatusClick() { OpenTextWindow(ResultLogPath()); }

void TFtpVisForm::PopupMenu1Popup() {
  TestFTPConnection1->setEnabled(ConstructorAccess);
  AktiveTime->setEnabled(AdminAccess);
}
