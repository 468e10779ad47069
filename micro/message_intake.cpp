/*
 * Routes numbered event and error messages from the Micro card. A message with a machine number
 * out of range goes to a yearly log. A communication error switches the screen into its Com-error
 * state. Every other message is translated, shown in the red message window when flagged, and
 * handed to the line sink. TMessageForm keeps itself in the global MessageForm while it lives, and
 * closing it clears the stored product-information line. TMicroMessageIntake reaches the screen
 * only through TMicroScreenOps. ShowComState acts only while the Com-error help context is
 * non-zero, which TakeMessage sets to 1 just before calling it.
 */
#include "micro/message_intake.h"

#include <QCloseEvent>
#include <QTextEdit>
#include <QVBoxLayout>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/text_logs.h"
#include "core/text_tables.h"
#include "core/translation.h"
#include "mcu/analog_channels.h"
#include "micro/flash_image.h"
#include "shell/main_window.h"

// Holds the first message window built. The constructor sets it only when it is empty, and the
// destructor clears it only if it still points at that window.
TMessageForm* MessageForm = nullptr;

namespace {
const QString kZovMicroSection = QStringLiteral("ZovMicro");
const QString kProdInfoKey = QStringLiteral("ProdInfo4Msg");
}  // namespace

TMessageForm::TMessageForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("MessageForm"));
  setWindowTitle(QStringLiteral("Computer message"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Memo1 = new QTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QTextEdit::NoWrap);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  layout->addWidget(Memo1);
  resize(500, 200);
  if (MessageForm == nullptr) MessageForm = this;
}

TMessageForm::~TMessageForm() {
  if (MessageForm == this) MessageForm = nullptr;
}

// The font change applies to the whole editor, so earlier lines turn bold too. The red colour
// applies to text inserted from this point on.
void TMessageForm::ShowLine(const QString& line, int seconds) {
  QFont font = Memo1->font();
  font.setBold(true);
  Memo1->setFont(font);
  Memo1->setTextColor(Qt::red);
  Memo1->append(line);
  setWindowTitle(QString::number(seconds));
  show();
}

void TMessageForm::closeEvent(QCloseEvent* event) {
  // Clearing ProdInfo4Msg under [ZovMicro] drops the line TakeMessage stored when it showed this
  // window.
  WriteVarFil(kZovMicroSection, kProdInfoKey, QString());
  TBasisForm::closeEvent(event);
}

TMicroMessageIntake::TMicroMessageIntake(TMicroScreenOps& screen, LineSink sink) : screen_(screen), sink_(std::move(sink)) {
  // With no sink given, lines go to ZovMCUControl's message list, and they are dropped while that
  // window does not exist.
  if (!sink_)
    sink_ = [](bool isError, int machine, const QDateTime& time, const QString& detail, const QString& text, int number,
               int colour) {
      if (ZovMCUControl != nullptr) ZovMCUControl->AddMessageLine(isError, machine, time, detail, text, number, colour);
    };
}

void TMicroMessageIntake::TakeMessage(const MicroMessage& m) {
  // An event may name machines up to the configured count plus one. With WashExtractorsMicro = 3,
  // machine 4 passes and machine 5 is logged. An error is logged only when it names machine 0.
  const int machines = ReadVarFilInt(kZovMicroSection, QStringLiteral("WashExtractorsMicro"), 0);
  if ((!m.isError && m.machine > machines + 1) || (m.isError && m.machine == 0)) {
    // There is one file per year, taken from the message's own time. The column header line is
    // passed along with each row.
    const QString file = ErrorDir + QStringLiteral("EventOutOfNumber") + m.time.toString(QStringLiteral("yyyy")) +
                         QStringLiteral(".Txt");
    AppendLogLine(file, QStringLiteral("DateTime;Machine;MldString;MldNumber"),
                  DateTimeText(m.time) + ';' + QString::number(m.machine) + ';' + m.detail + ';' +
                      QString::number(m.number));
    return;
  }
  // The help context is set to 1 before ShowComState(false), so that call does not return early.
  // It sets the indicators and then clears the context again.
  if (m.comError > 0) {
    screen_.SetComErrorVisible(true);
    screen_.SetComErrorCaption(m.detail);
    screen_.SetComErrorHelpContext(1);
    ShowComState(false);
    screen_.ResetProcessPicture(static_cast<int>(MicroValue("MachineCount")));
    return;
  }
  // A number outside its text table's range is dropped here and never reaches the sink.
  if (m.isError ? (m.number < 0 || m.number > kErrorTextCount) : (m.number < 0 || m.number > kEventTextCount)) return;
  // The built-in text, looked up by number, serves as the fallback for the Errors or Events
  // translation.
  const QString text = m.isError
                           ? TranslateSectionText(QStringLiteral("Errors"), m.number, QString::fromUtf8(ErrorTexts[m.number]))
                           : TranslateSectionText(QStringLiteral("Events"), m.number, QString::fromUtf8(EventTexts[m.number]));
  // The shown line is also stored under ProdInfo4Msg, so it persists until the window is closed.
  if (m.show && MessageForm != nullptr) {
    const QString line = DateTimeText(m.time) + QStringLiteral(": ") + text + ' ' + m.detail;
    MessageForm->ShowLine(line, m.seconds);
    WriteVarFil(kZovMicroSection, kProdInfoKey, line);
    AnalogStopUntil();
  }
  // Each message that passes the checks reaches the sink, whether or not it was shown.
  sink_(m.isError, m.machine, m.time, m.detail, text, m.number, m.colour);
}

void TMicroMessageIntake::ShowComState(bool on) {
  // A help context of 0 means no communication error is pending, so repeated calls do nothing
  // until TakeMessage sets it again.
  if (screen_.ComErrorHelpContext() == 0) return;
  screen_.SetComErrorCaption(TranslateText(QStringLiteral("Com Error")));
  screen_.SetCardControlsOn(on);
  if (!on) {
    using I = TMicroScreenOps::Indicator;
    screen_.SetIndicator(I::Network, QStringLiteral("Button3"), TranslateText(QStringLiteral("MCU-TSC Serious error")));
    screen_.SetIndicator(I::MasterCard, QStringLiteral("Button3"), TranslateText(QStringLiteral("MCU-TMC Serious error")));
    screen_.SetIndicator(I::Power, QStringLiteral("Button3"), TranslateText(QStringLiteral("PWR Serious error")));
    screen_.SetCheckingText(QString());
  }
  screen_.SetComErrorHelpContext(0);
}

void TMicroMessageIntake::SetCaptionText(const QString& text) { screen_.SetCaption(text); }

// The caption is the type name followed by the number in brackets. For example, SystemNumber 7
// gives the type name followed by " (7)".
void TMicroMessageIntake::ShowSystemCaption() {
  screen_.SetCaption(MicroSystemTypeName(static_cast<int>(MicroValue("System1"))) + QStringLiteral(" (") +
                     QString::number(MicroValue("SystemNumber")) + ')');
}
