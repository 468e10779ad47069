// The pages "Mail and SMS", "Ftp-Settings" and "Mount report" of the system settings
// editor and their tools: test messages through the outbox, the logs, the FTP account's
// connection test and the sending of chosen files through the FTP thread, and the monthly
// report with its recipients.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <thread>

#include "core/ask_form.h"
#include "core/basis_form.h"
#include "core/builtin_passwords.h"
#include "core/directories.h"
#include "core/file_dialogs.h"
#include "core/ftp_logon.h"
#include "core/ini_access.h"
#include "core/maker_values.h"
#include "core/message_boxes.h"
#include "core/outbox_queue.h"
#include "core/report_calls.h"
#include "core/rights.h"
#include "core/service_address.h"
#include "core/settings_rows.h"
#include "core/system_services.h"
#include "core/text_window.h"
#include "core/translation.h"
#include "platform/clock.h"
#include "shell/neighbour_services.h"
#include "shell/system_setup.h"

// Adds the hand-built widgets of the mail, SMS, FTP and month report pages to form layouts that
// already exist in forms_. It connects each button to its handler and ends by building the zip
// pages. forms_.at throws when a group name is missing, so every group named here must already
// have been built from the key table. Buttons that share a handler are told apart by the button
// passed in the lambda, or by its "HelpContext" property.
void TSystemSetup::BuildToolPages() {
  // --- Mail and SMS
  QFormLayout* mail = forms_.at(QStringLiteral("GroupBox9"));
  QWidget* mailOwner = mail->parentWidget();
  // Button2 sends the test mail through Button6Click. It starts disabled and is enabled by any
  // edit that reaches mailserver1Change.
  Button2 = PlainButton(mailOwner, "Button2", "Send a test mail");
  Button2->setToolTip(QStringLiteral("The result may take up to a minute; see \"Mail result\""));
  Button2->setEnabled(false);
  // HelpContext 1 makes Button5Click open the mail log instead of the SMS log.
  Button6 = PlainButton(mailOwner, "Button6", "Mail result");
  Button6->setProperty("HelpContext", 1);
  Button8 = PlainButton(mailOwner, "Button8", "Preset 1");
  Button17 = PlainButton(mailOwner, "Button17", "Preset 2");
  Button16 = PlainButton(mailOwner, "Button16", "Kill SMTP client");
  auto* mailButtons = new QHBoxLayout;
  for (QPushButton* b : {Button2, Button6, Button8, Button17, Button16}) mailButtons->addWidget(b);
  mail->addRow(mailButtons);
  // The label is renamed, so from here on Label(QStringLiteral("PassWord")) no longer finds it.
  // The event filter lets this window see its events, such as a click.
  if (QLabel* label = Label(QStringLiteral("PassWord"))) {
    label->setObjectName(QStringLiteral("Label76"));
    label->installEventFilter(this);
  }
  TextField(QStringLiteral("mailserver1"))->setToolTip(QStringLiteral("Ask your local IT about the mailserver name"));
  TextField(QStringLiteral("Subject"))->setToolTip(QStringLiteral("Added after the project name in the subject"));
  Field(QStringLiteral("Hide"))->setToolTip(
      QStringLiteral("If Checked (default) the mailsoftware will be hided after startup"));
  TextField(QStringLiteral("AutoReportAdress"))
      ->setToolTip(QStringLiteral("Allwas end a mail adress by adding a semicolon.\rExample: name@example.com;"));

  QFormLayout* sms = forms_.at(QStringLiteral("GroupBox13"));
  QWidget* smsOwner = sms->parentWidget();
  // Starts with the maker's test number and its closing semicolon, following the rule in the
  // tooltip.
  Edit3 = new QLineEdit(QLatin1String(kMakerTestPhoneNumber) + QLatin1Char(';'), smsOwner);
  Edit3->setObjectName(QStringLiteral("Edit3"));
  Edit3->setToolTip(QStringLiteral("Allwas end a number by adding a semicolon"));
  // Editing the number counts as a change to the mail settings: it enables Button2 and calls
  // VisLagre.
  connect(Edit3, &QLineEdit::textChanged, this, &TSystemSetup::mailserver1Change);
  sms->addRow(new QLabel(QStringLiteral("Mobil nummer"), smsOwner), Edit3);
  StaticText1 = new QLabel(smsOwner);
  StaticText1->setObjectName(QStringLiteral("StaticText1"));
  sms->addRow(new QLabel(QStringLiteral("SMS Stop"), smsOwner), StaticText1);
  StaticText2 = new QLabel(smsOwner);
  StaticText2->setObjectName(QStringLiteral("StaticText2"));
  sms->addRow(new QLabel(QStringLiteral("SMS forwarded"), smsOwner), StaticText2);
  Button7 = PlainButton(smsOwner, "Button7", "Send SMS");
  Button5 = PlainButton(smsOwner, "Button5", "SMS Log");
  TestLink = PlainButton(smsOwner, "TestLink", "Test SMS Link");
  auto* smsButtons = new QHBoxLayout;
  for (QPushButton* b : {Button7, Button5, TestLink}) smsButtons->addWidget(b);
  sms->addRow(smsButtons);

  // A five-second lock on the test buttons. Button6Click and Button7Click start it, and
  // Timer1Timer enables both buttons again and stops it, so it fires only once per send.
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(5000);
  connect(Timer1, &QTimer::timeout, this, &TSystemSetup::Timer1Timer);
  connect(Button2, &QPushButton::clicked, this, &TSystemSetup::Button6Click);
  connect(Button7, &QPushButton::clicked, this, &TSystemSetup::Button7Click);
  // Button5 has no HelpContext, so its property reads 0 and Button5Click opens the SMS log.
  // Button6 opens the mail log.
  connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(Button5); });
  connect(Button6, &QPushButton::clicked, this, [this] { Button5Click(Button6); });
  connect(TestLink, &QPushButton::clicked, this, &TSystemSetup::TestLinkClick);
  connect(Button16, &QPushButton::clicked, this, &TSystemSetup::Button16Click);
  // Preset 1 and Preset 2 index kMakerMailPresets at 0 and 1.
  connect(Button8, &QPushButton::clicked, this, [this] { PresetClick(0); });
  connect(Button17, &QPushButton::clicked, this, [this] { PresetClick(1); });

  // --- Ftp-Settings
  QFormLayout* ftp = forms_.at(QStringLiteral("FtpPanel"));
  QWidget* ftpOwner = ftp->parentWidget();
  // Ticked only by LoadPageExtras and disabled, so it shows state and cannot be edited.
  Nyftpserver = new QCheckBox(QStringLiteral("New ftp server"), ftpOwner);
  Nyftpserver->setObjectName(QStringLiteral("Nyftpserver"));
  Nyftpserver->setEnabled(false);
  ftp->insertRow(0, Nyftpserver);
  Button4 = PlainButton(ftpOwner, "Button4", "Test ftp connection");
  Button18 = PlainButton(ftpOwner, "Button18", "Vis pass");
  // Stays hidden until a connection test in Button4Click succeeds.
  SendFile = PlainButton(ftpOwner, "SendFile", "Send File's");
  SendFile->hide();
  auto* ftpButtons = new QHBoxLayout;
  for (QPushButton* b : {Button4, Button18, SendFile}) ftpButtons->addWidget(b);
  ftp->addRow(ftpButtons);
  // The progress bar, status line and log below it appear only once SendFileClick is used.
  ProgressBar1 = new QProgressBar(ftpOwner);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->hide();
  ftp->addRow(ProgressBar1);
  Panel7 = new QLabel(ftpOwner);
  Panel7->setObjectName(QStringLiteral("Panel7"));
  Panel7->hide();
  ftp->addRow(Panel7);
  Memo1 = new QPlainTextEdit(ftpOwner);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->hide();
  ftp->addRow(Memo1);
  for (const char* name : {"ftphostname", "Passord"})
    if (QLabel* label = Label(QLatin1String(name))) label->installEventFilter(this);
  connect(Button4, &QPushButton::clicked, this, &TSystemSetup::Button4Click);
  connect(Button18, &QPushButton::clicked, this, &TSystemSetup::Button18Click);
  connect(SendFile, &QPushButton::clicked, this, &TSystemSetup::SendFileClick);
  // Hidden until LoadPageExtras finds the maker's second host in ftphostname.
  SetShown(Field(QStringLiteral("FtpKatalog")), false);

  // --- Mount report
  QFormLayout* report = forms_.at(QStringLiteral("TabSheet10"));
  QWidget* reportOwner = report->parentWidget();
  // BitBtn1 has no HelpContext, so BitBtn1Click appends "@". BitBtn2 has HelpContext 1 and appends
  // ";".
  BitBtn1 = PlainButton(reportOwner, "BitBtn1", "@");
  BitBtn2 = PlainButton(reportOwner, "BitBtn2", ";");
  BitBtn2->setProperty("HelpContext", 1);
  Button15 = PlainButton(reportOwner, "Button15", "Maillist");
  // HelpContext 0 is the "Put" state of the toggle in Button10Click.
  Button10 = PlainButton(reportOwner, "Button10", "Put");
  Button10->setProperty("HelpContext", 0);
  auto* addressButtons = new QHBoxLayout;
  for (QPushButton* b : {BitBtn1, BitBtn2, Button15, Button10}) addressButtons->addWidget(b);
  forms_.at(QStringLiteral("Panel8"))->addRow(addressButtons);
  month1 = new QSpinBox(reportOwner);
  month1->setObjectName(QStringLiteral("month1"));
  // The range runs one past each end so the arrows can step beyond a month. month1Change then
  // wraps it: 0 or -1 become 12, and 13 becomes 1.
  month1->setRange(-1, 13);
  Aarstall = new QComboBox(reportOwner);
  Aarstall->setObjectName(QStringLiteral("Aarstall"));
  ShowPDF = new QCheckBox(QStringLiteral("ShowPDF"), reportOwner);
  ShowPDF->setObjectName(QStringLiteral("ShowPDF"));
  CostGroupReset = new QCheckBox(QStringLiteral("Reset cost groups"), reportOwner);
  CostGroupReset->setObjectName(QStringLiteral("CostGroupReset"));
  Button9 = PlainButton(reportOwner, "Button9", "Send report for month");
  // Enabled by month1Change and disabled again after each report, so a report needs a month to be
  // chosen or confirmed first.
  Button9->setEnabled(false);
  report->addRow(QStringLiteral("Month"), month1);
  report->addRow(QStringLiteral("Year"), Aarstall);
  report->addRow(ShowPDF);
  report->addRow(CostGroupReset);
  report->addRow(Button9);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(BitBtn1); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn1Click(BitBtn2); });
  connect(Button15, &QPushButton::clicked, this, &TSystemSetup::Button15Click);
  connect(Button10, &QPushButton::clicked, this, &TSystemSetup::Button10Click);
  connect(month1, &QSpinBox::valueChanged, this, &TSystemSetup::month1Change);
  connect(Button9, &QPushButton::clicked, this, &TSystemSetup::Button9Click);

  BuildZipPages();
}

// Finds the caption label the form built for a control, named "Label" plus the control name. It
// returns null when there is none, so callers check the result.
QLabel* TSystemSetup::Label(const QString& control) const {
  return findChild<QLabel*>(QStringLiteral("Label") + control);
}

// Runs only the handlers that belong to these pages. Every other handler from the key table is
// ignored here.
void TSystemSetup::RunPageHandler(SetupHandler handler) {
  switch (handler) {
    case SetupHandler::mailserver1Change: mailserver1Change(); break;
    case SetupHandler::FtpClick: FtpClick(); break;
    case SetupHandler::MonthReportClick: MonthReportClick(); break;
    default: break;
  }
}

// Fills the year list from 2013 through the current year and selects the current one.
void TSystemSetup::PreparePages() {
  // The report's year list from 2013 and the previous month (January gives 0, then 12).
  const QDate today = zov::Now().date();
  Aarstall->clear();
  for (int year = 2013; year <= today.year(); ++year) Aarstall->addItem(QString::number(year));
  Aarstall->setCurrentText(QString::number(today.year()));
  // Selects the previous month. In February this is 1. In January it is 0, which month1Change
  // turns into 12.
  month1->setValue(today.month() - 1);
  // Called directly because setValue emits valueChanged only when the value changes. If the spin
  // box already holds that month, the wrap and the enabling of Button9 would otherwise be skipped.
  month1Change();  // the month rule: January gives 12
  // What only a constructor sees on these pages.
  for (QWidget* w : {static_cast<QWidget*>(Button10), static_cast<QWidget*>(Button16), static_cast<QWidget*>(Button18)})
    w->setVisible(ConstructorAccess);
  PrepareZipPages();
}

// Adjusts the pages after the values are loaded. SMS widgets follow the SMS Active flag in varfil.
// The FTP catalogue field, the FTP panel, the report addresses and ShowPDF are shown from the
// loaded fields and the system. The send button reappears if a test already passed in this window.
void TSystemSetup::LoadPageExtras() {
  TextField(QStringLiteral("Port"))->setToolTip(QStringLiteral("Ports to use:\r25\r587\r8025"));
  // Both counters come from the mirrored "varfil" file and are shown read-only. When no value is
  // stored, the defaults are 400 and 0.
  StaticText1->setText(ReadIni(QStringLiteral("varfil"), QStringLiteral("SMS"), QStringLiteral("SMSStop"), QStringLiteral("400")));
  StaticText2->setText(ReadIni(QStringLiteral("varfil"), QStringLiteral("SMS"), QStringLiteral("SMSCounter"), QStringLiteral("0")));
  const bool smsActive = ReadVarFilBool(QStringLiteral("SMS"), QStringLiteral("Active"), false);
  findChild<QGroupBox*>(QStringLiteral("GroupBox13"))->setEnabled(smsActive);
  for (QWidget* w : {static_cast<QWidget*>(Edit3), static_cast<QWidget*>(StaticText1),
                     static_cast<QWidget*>(StaticText2), static_cast<QWidget*>(Button7),
                     static_cast<QWidget*>(Button5), static_cast<QWidget*>(TestLink)})
    SetShown(w, smsActive);
  if (QLabel* sap = Label(QStringLiteral("SAPNumber"))) sap->setVisible(smsActive);
  // The maker's second host means the new server with its catalogue.
  const QString second = QLatin1String(kMakerSecondFtpHost);
  // An empty host constant never matches, so the box stays unticked and the catalogue field stays
  // hidden.
  Nyftpserver->setChecked(!second.isEmpty() &&
                          TextField(QStringLiteral("ftphostname"))->text().compare(second, Qt::CaseInsensitive) == 0);
  SetShown(Field(QStringLiteral("FtpKatalog")), Nyftpserver->isChecked());
  // Deleting zip files and the passive/active logon choice are shown only to a constructor logon.
  const bool constructorCode = IsConstructorCode(LogonName);
  SetShown(Field(QStringLiteral("SlettZipFil")), constructorCode);
  SetShown(Field(QStringLiteral("PaaloggingsType")), constructorCode);
  SetShown(findChild<QGroupBox*>(QStringLiteral("FtpPanel")), BoxField(QStringLiteral("Ftp"))->isChecked());
  SetShown(findChild<QGroupBox*>(QStringLiteral("Panel8")), BoxField(QStringLiteral("MonthReport"))->isChecked());
  // ShowPDF is offered only when the system has an open command for PDF files.
  ShowPDF->setVisible(HasShellOpenCommand(QStringLiteral("pdf")));
  SendFile->setVisible(ftpTestPassed_);
  ShowMailFields();
}

void TSystemSetup::MaskPagePasswords() { TextField(QStringLiteral("PassWord"))->setEchoMode(QLineEdit::Password); }

// Password, port and hide are shown only with the program's own mail sender (XEmail ticked),
// together with Preset 1. Preset 2 stays visible either way.
void TSystemSetup::ShowMailFields() {
  const bool own = BoxField(QStringLiteral("XEmail"))->isChecked();
  for (const char* name : {"PassWord", "Port", "Hide"}) SetShown(Field(QLatin1String(name)), own);
  Button8->setVisible(own);
}

void TSystemSetup::mailserver1Change() {
  Button2->setEnabled(true);
  ShowMailFields();
  VisLagre();
}

// Queues a test mail to the address in TestMailAdress. Button2 stays locked for five seconds.
void TSystemSetup::Button6Click() {
  Button2->setEnabled(false);
  Timer1->start();
  QueueOutboxMessage(TextField(QStringLiteral("TestMailAdress"))->text(), QStringLiteral("Test message from ZovSystem;"));
}

void TSystemSetup::Button7Click() {
  Button7->setEnabled(false);
  Timer1->start();
  // The SMS counter is read again straight after queuing and shown at once through repaint.
  QueueOutboxMessage(Edit3->text(), QStringLiteral("Test off SMS Message system"));
  StaticText2->setText(QString::number(ReadVarFilInt(QStringLiteral("SMS"), QStringLiteral("SMSCounter"), 0)));
  repaint();
}

void TSystemSetup::Timer1Timer() {
  Button2->setEnabled(true);
  Button7->setEnabled(true);
  Timer1->stop();
}

// Opens ErrorDir plus "Mail_" or "SMS_", the current year and ".txt". Pressed in any year, Button6
// opens Mail_<year>.txt.
void TSystemSetup::Button5Click(QPushButton* button) {
  const QString year = QString::number(zov::Now().date().year());
  OpenTextWindow(ErrorDir + (button->property("HelpContext").toInt() == 1 ? QStringLiteral("Mail_") : QStringLiteral("SMS_")) +
                 year + QStringLiteral(".txt"));
}

void TSystemSetup::TestLinkClick() {
  // The information box comes first, even when no gateway host is known. In that case nothing is
  // opened after it.
  ShowSetupBox(QStringLiteral("Information"),
                 QStringLiteral("a logon window will appear after clicking OK <Button>\r\rif it appear everything is "
                                "working well\r\rif not, just copy and send the URL link to IT department of your "
                                "customer\r\rsending of SMS, needs access to this URL."));
  const QString host = QLatin1String(kSmsGatewayHost);
  if (host.isEmpty()) return;
  QUrl url;
  url.setScheme(QStringLiteral("http"));
  url.setHost(host);
  url.setPort(8080);
  url.setPath(QStringLiteral("/sms/send"));
  QDesktopServices::openUrl(url);
}

void TSystemSetup::Button16Click() { KillProcessByName(QStringLiteral("smtp_mail.exe")); }

// Fills the mail account fields from the maker's preset and sets port 587. A preset without a
// server changes nothing.
void TSystemSetup::PresetClick(int preset) {
  const MailPreset& p = kMakerMailPresets[preset];
  if (!*p.server) return;  // no account of the maker's is known here
  TextField(QStringLiteral("mailserver1"))->setText(QLatin1String(p.server));
  TextField(QStringLiteral("acountname"))->setText(QLatin1String(p.account));
  TextField(QStringLiteral("mailfrom"))->setText(QLatin1String(p.sender));
  TextField(QStringLiteral("TestMailAdress"))->setText(QLatin1String(p.testAddress));
  TextField(QStringLiteral("PassWord"))->setText(QLatin1String(p.password));
  TextField(QStringLiteral("Port"))->setText(QStringLiteral("587"));
}

// Toggles the mask of the mail password. Only the exact state "0" unmasks. Any other state masks
// and sets "0".
void TSystemSetup::Label76Click() {
  QLineEdit* password = TextField(QStringLiteral("PassWord"));
  if (mailMaskState_ == QLatin1String("0")) {
    password->setEchoMode(QLineEdit::Normal);
    mailMaskState_ = QStringLiteral("1");
  } else {
    password->setEchoMode(QLineEdit::Password);
    mailMaskState_ = QStringLiteral("0");
  }
}

// Runs through the table handler when the Ftp box changes. It shows the FTP panel to match the box
// and calls VisLagre.
void TSystemSetup::FtpClick() {
  SetShown(findChild<QGroupBox*>(QStringLiteral("FtpPanel")), BoxField(QStringLiteral("Ftp"))->isChecked());
  VisLagre();
}

void TSystemSetup::MonthReportClick() {
  SetShown(findChild<QGroupBox*>(QStringLiteral("Panel8")), BoxField(QStringLiteral("MonthReport"))->isChecked());
  VisLagre();
}

// Tests the FTP logon with the password stored in the file, not the text in the field. When none
// is stored, it uses the built-in test password. A ticked PaaloggingsType asks for passive mode,
// and the logon gives up after 15 seconds.
void TSystemSetup::Button4Click() {
  FtpLogonRequest request;
  request.host = TextField(QStringLiteral("ftphostname"))->text().trimmed();
  request.user = TextField(QStringLiteral("ftpusername"))->text();
  const QString stored = SystemSetupStore::StoredFtpPassword();
  request.password = stored.isEmpty() ? ReadBuiltinPassword(BuiltinPassword::FtpTest) : stored;
  request.passive = BoxField(QStringLiteral("PaaloggingsType"))->isChecked();
  request.timeoutSeconds = 15;
  // The logon runs beside the window, which goes on painting meanwhile.
  Button4->setEnabled(false);
  FtpLogonResult result;
  QEventLoop loop;
  // The queued quit is held in the main thread's event queue. The loop therefore ends even when
  // the logon finishes before exec starts.
  std::thread worker([&] {
    result = FtpLogon(request);
    QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
  });
  // Only paint and timer events run while the loop waits, so clicks and keys cannot start a second
  // test. result is read only after join.
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  worker.join();
  Button4->setEnabled(true);
  const QString catalogue = TextField(QStringLiteral("FtpKatalog"))->text();
  if (!result.ok) {
    // The password is never shown: a fixed mask whatever its length.
    ShowSetupErrorBox(TranslateText(QStringLiteral("Caution")) + QLatin1Char('!'),
                 TranslateText(QStringLiteral("Zov-FTP logon Error ")) + QStringLiteral(" \r\r") + request.host +
                     QStringLiteral("\r\r") + request.user + QStringLiteral("\r\rUser: ") + catalogue +
                     QStringLiteral("\r\rPassword: ********"));
    return;
  }
  // ftpTestPassed_ keeps the send button visible the next time LoadPageExtras runs.
  ftpTestPassed_ = true;
  SendFile->show();
  ShowSetupBox(TranslateText(QStringLiteral("Zov-FTP system")),
                 TranslateText(QStringLiteral("Successfully logged on to")) + QStringLiteral(" \r\r") + request.host +
                     QStringLiteral("\r\r") + request.user + QStringLiteral("\r\rUser: ") + catalogue);
  FtpLogonTestState = 2;
}

// Asks for the FTP password and stores it scrambled in the file that StoredFtpPassword reads, so
// the next connection test uses it. Cancelling leaves the stored password unchanged.
void TSystemSetup::Label19Click() {
  QString answer = QStringLiteral("*");
  bool ok = false;
  // The program's prompt; one of its own only where none was created at start.
  std::unique_ptr<TAskForm> local;
  TAskForm* ask = AskForm;
  if (!ask) {
    local = std::make_unique<TAskForm>(this);
    ask = local.get();
  }
  ask->Ask(TranslateText(QStringLiteral("Logon")), TranslateText(QStringLiteral("User identification")), answer, ok, true);
  if (!ok) return;
  WriteIni(QStringLiteral("VarFil"), QStringLiteral("ftp"), QStringLiteral("FtpPassword"), ScramblePassword(SingleLine(answer)));
}

// Shows the FTP password field's text in plain form in a message box.
void TSystemSetup::Button18Click() { ShowSetupBox(QString(), TextField(QStringLiteral("Passord"))->text()); }

// Sends the chosen files one at a time through the FTP thread, with the progress bar and log on
// the page. Each file is placed in PendingFtpFile. The loop waits until it is cleared,
// kFtpFileWaitMs passes, or the window closes, and then moves on to the next file.
void TSystemSetup::SendFileClick() {
  QFileDialog dialog(this, QStringLiteral("Send File's"), ZipDir);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  PrepareFileDialog(dialog);
  if (dialog.exec() != QDialog::Accepted) return;
  const QStringList files = dialog.selectedFiles();
  // The log and status line appear even when the dialog is accepted with no files.
  Memo1->show();
  Panel7->show();
  if (files.isEmpty()) return;
  ProgressBar1->setRange(0, static_cast<int>(files.size()));
  ProgressBar1->setValue(0);
  ProgressBar1->show();
  // Enabled again only after the last file: a second start would hand over a file while
  // one is still waiting.
  SendFile->setEnabled(false);
  const QString selected = QStringLiteral("Selected files: ") + QString::number(files.size());
  // alive becomes null if the window is destroyed during a wait. After that the method returns
  // without touching any member.
  const QPointer<TSystemSetup> alive(this);
  bool closed = false;
  int number = 0;
  for (const QString& file : files) {
    ++number;
    Panel7->setText(selected + QStringLiteral("  Copy counter: ") + QString::number(number));
    ProgressBar1->setValue(number);
    PendingFtpFile = file;
    const std::int64_t deadline = zov::CurrentClock().TickMs() + kFtpFileWaitMs;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(20);
    // Polls every 20 ms. A hidden or destroyed window counts as closed.
    connect(&poll, &QTimer::timeout, &loop, [&] {
      if (!alive || !isVisible()) closed = true;
      if (closed || PendingFtpFile.isEmpty() || zov::CurrentClock().TickMs() >= deadline) loop.quit();
    });
    poll.start();
    loop.exec();
    if (!alive) return;
    if (closed) break;
  }
  if (closed) {
    // Closing the window cancels the sending: the file still waiting is taken back, so the
    // FTP thread does not send it later unasked, and every file not sent says so. (A file
    // the FTP thread already took is sent all the same; its own line then follows.)
    const QString cancelled = TranslateText(QStringLiteral("Ftp transfer cancelled")) + QLatin1Char(':');
    if (!PendingFtpFile.isEmpty()) Memo1->appendPlainText(cancelled + PendingFtpFile);
    PendingFtpFile.clear();
    // number counts the files already handed over, including the one that was waiting. With five
    // files closed during the third, files four and five are listed here, and the third is listed
    // only if it was still pending.
    for (qsizetype i = number; i < files.size(); ++i) Memo1->appendPlainText(cancelled + files[i]);
  }
  SendFile->setEnabled(true);
  ProgressBar1->hide();
}

// Called with each finished file. The FTP thread's line is logged, and the wait in SendFileClick
// ends only when the path matches the pending file.
void TSystemSetup::FtpSendDone(const QString& path, const QString& line) {
  Memo1->appendPlainText(line);
  // A late completion of an earlier file leaves the file now waiting as it is.
  if (path == PendingFtpFile) PendingFtpFile.clear();
}

// Keeps the month in 1..12 by wrapping it. Any change, even one that is wrapped, enables the send
// button.
void TSystemSetup::month1Change() {
  if (month1->value() <= 0)
    month1->setValue(12);
  else if (month1->value() > 12)
    month1->setValue(1);
  Button9->setEnabled(true);
}

// Passes the chosen year and month to the monthly production report call when one is registered,
// writing to <year>_ProdFile.txt. Afterwards the cost group reset is unticked, so it applies to
// one report only, and the button waits for another month choice.
void TSystemSetup::Button9Click() {
  const QString year = Aarstall->currentText();
  if (const auto& make = ReportCalls().MakeMonthlyProductionReport)
    make(year + QStringLiteral("_ProdFile.txt"), year, month1->value(), 12, ShowPDF->isChecked(), false,
         CostGroupReset->isChecked());
  CostGroupReset->setChecked(false);
  Button9->setEnabled(false);
}

// Appends ";" when the button's HelpContext is 1, otherwise "@".
void TSystemSetup::BitBtn1Click(QPushButton* button) {
  QLineEdit* address = TextField(QStringLiteral("AutoReportAdress"));
  address->setText(address->text() + (button->property("HelpContext").toInt() == 1 ? QStringLiteral(";") : QStringLiteral("@")));
}

// Lets the registered mail list editor change the addresses one per line. The do-while always
// gives at least one line, so an empty text still yields a single entry.
void TSystemSetup::Button15Click() {
  const auto& edit = ReportCalls().EditMailList;
  if (!edit) return;
  QLineEdit* address = TextField(QStringLiteral("AutoReportAdress"));
  QStringList lines;
  QString rest = address->text(), field;
  do {
    TakeField(rest, field);
    lines << field;
  } while (!rest.isEmpty());
  if (!edit(lines)) return;
  QString text;
  // Each address is written back with a closing semicolon, as the field's tooltip asks.
  for (const QString& line : lines) text += line + QLatin1Char(';');
  address->setText(text);
}

// Swaps the report recipients with the service address. Put saves the current list to [ZovMail]
// AutoReportAdressCopy and shows it in the tooltip. Get restores the list from that key. The
// button's HelpContext holds which way the next click goes.
void TSystemSetup::Button10Click() {
  QLineEdit* address = TextField(QStringLiteral("AutoReportAdress"));
  if (Button10->property("HelpContext").toInt() == 0) {
    Button10->setText(QStringLiteral("Get"));
    address->setToolTip(address->text());
    WriteIni(QStringLiteral("VarFil"), QStringLiteral("ZovMail"), QStringLiteral("AutoReportAdressCopy"),
             SingleLine(address->text()));
    address->setText(QLatin1String(kMakerServiceMailAddress));
    Button10->setProperty("HelpContext", 1);
  } else {
    Button10->setText(QStringLiteral("Put"));
    address->setText(ReadVarFil(QStringLiteral("ZovMail"), QStringLiteral("AutoReportAdressCopy"), QString()));
    Button10->setProperty("HelpContext", 0);
  }
}
