/*
 * Builds and runs the I/O log page and the Hold/Prod page of the multivoltage window. On the log
 * page, the execute button runs the chosen action for one card position. So does each Timer8 tick
 * while the stored IOLogging key is true. Each run goes through the Micro master card and turns
 * the answer into a Grid14 row via MvcLogCells. Reading counts answers with status 0, is reset by
 * each taken entry, and ends after more than 30 such answers. The grid can be saved to or loaded
 * from MVCSignals.txt, is written to IO.txt on close, and can go to the report call as a PDF. The
 * Hold/Prod page fills HoldGrid from this year's production or stop file.
 */
#include "micro/mvc_log.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/directories.h"
#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/report_calls.h"
#include "core/system_services.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/global_settings.h"
#include "mcu/mcu4_commands.h"
#include "micro/flash_image.h"
#include "micro/flash_update.h"
#include "micro/hygiene_stop.h"
#include "micro/micro_fil_tread.h"
#include "micro/micro_service.h"
#include "micro/micro_texts.h"
#include "platform/clock.h"

namespace {

const QString kMvcSection = QStringLiteral("ZovMicro");
// Once more than this many status-0 answers have been counted since the last taken entry, buffer
// reading is treated as finished.
constexpr int kMvcEmptyRepliesDone = 30;
// Timer8 interval in normal mode (60 s); IOLogFastClick switches to the fast interval (2.5 s)
// while Fast is checked.
constexpr int kMvcSlowTickMs = 60000;
constexpr int kMvcFastTickMs = 2500;
constexpr double kMvcTimerSlowness = 0.011029;

// The index in this list is the action number itself: it is sent to the card as the first byte in
// Exchange and picks the case in BitBtn51Click. Reordering or inserting entries changes what the
// card is asked.
const char* const kMvcActions[] = {"Check I/O buffer", "New registration", "Stop registration", "Clear I/O buffer",
                                   "Read out I/O buffer", "MVI only", "MVI+DigIn", "Select from menu"};

// Negative input shows as 00:00:00. Hours do not wrap: 3725 gives "01:02:05" and 100000 gives
// "27:46:40".
QString SecondsAsTime(int seconds) {
  seconds = std::max(seconds, 0);
  return QStringLiteral("%1:%2:%3")
      .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
      .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Includes row 0, the header, so saved files and reports start with the column titles.
QList<QStringList> MvcGridRows(const TMultiGrid& grid) {
  QList<QStringList> rows;
  for (int r = 0; r < grid.RowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < grid.ColCount(); ++c) cells << grid.Cells(c, r);
    rows << cells;
  }
  return rows;
}

// The log's lines as MVCSignals.txt and IO.txt hold them: every cell closed by ';'.
QString MvcGridText(const TMultiGrid& grid) {
  // Each line ends with ';' after its last cell, so splitting a read line on ';' yields one extra
  // empty field.
  QString text;
  for (const QStringList& row : MvcGridRows(grid)) {
    for (const QString& cell : row) text += cell + QLatin1Char(';');
    text += QStringLiteral("\r\n");
  }
  return text;
}

}  // namespace

QCheckBox* MicroNamedCheck(const char* name, const char* caption) {
  auto* box = new QCheckBox(QString::fromUtf8(caption));
  box->setObjectName(QLatin1String(name));
  return box;
}

QPushButton* MicroNamedButton(const char* name, const char* caption) {
  auto* button = new QPushButton(QString::fromUtf8(caption));
  button->setObjectName(QLatin1String(name));
  return button;
}

// The object name also serves as the settings key when the log page stores spin values, so it must
// match the key the initial value is read with.
QSpinBox* MicroNamedSpin(const char* name, int low, int high, int value) {
  auto* spin = new QSpinBox;
  spin->setObjectName(QLatin1String(name));
  spin->setRange(low, high);
  spin->setValue(value);
  return spin;
}

int MvcMachinePosition(int tsc, int mvc) { return (tsc - 1) * 5 + mvc; }

// The correction grows with the timer and is rounded: timer 1000 gives lround(11.029) = 11.
int MvcTimerCorrection(std::uint32_t timer) { return static_cast<int>(std::lround(timer * kMvcTimerSlowness)); }

// The uint8 wrap makes the test true only for status 248 to 250, shown as headers 1 to 3. Any
// other status shows its low five bits and their value: 19 gives "[ 10011 ]  (19)".
QString MvcSignalText(std::uint8_t status) {
  if (static_cast<std::uint8_t>(status + 8) <= 2) return QStringLiteral("Start header :") + QString::number(status - 247);
  QString bits;
  for (int b = 4; b >= 0; --b) bits += (status >> b & 1) ? QLatin1Char('1') : QLatin1Char('0');
  return QStringLiteral("[ ") + bits + QStringLiteral(" ]  (") + QString::number(status & 31) + QLatin1Char(')');
}

QString MvcHoldText(std::uint8_t status) { return (status & 0x80) ? QStringLiteral("HoldON") : QStringLiteral("HoldOFF"); }

// Both sentinels mean no entry, and the row is skipped. The timer counts tenths of a second: timer
// 1000 is corrected to 1011 and stamped start + 101.1 s. left(10) keeps the time to the tenth.
// Header entries get no hold text. The row number for the grid's first column is added by
// TakeEntry.
std::optional<QStringList> MvcLogCells(std::uint8_t status, std::uint32_t timer, const QDateTime& start) {
  if (timer == kMvcLogNoEntry || timer == kMvcTimerEmpty) return std::nullopt;
  const int correction = MvcTimerCorrection(timer);
  const std::int64_t corrected = static_cast<std::int64_t>(timer) + correction;
  const QDateTime at = start.addMSecs(corrected * 100);
  const bool header = static_cast<std::uint8_t>(status + 8) <= 2;
  return QStringList{MvcSignalText(status),
                     QString::number(corrected),
                     at.toString(QStringLiteral("hh:mm:ss:zzz")).left(10),
                     at.toString(QStringLiteral("dd:MM:yyyy")),
                     QString::number(correction),
                     header ? QString() : MvcHoldText(status)};
}

// Both pages are built here with their controls' values restored from the settings file. Timer8 is
// created stopped; only AutologgClick and IOLogFastClick start it.
TMvcIoLog::TMvcIoLog(QWidget* window, MicroServicePost post) : QObject(window), window_(window), post_(std::move(post)) {
  logPage_ = new QWidget;
  logPage_->setObjectName(QStringLiteral("MVC-Log"));
  auto* layout = new QVBoxLayout(logPage_);
  Combobox1 = new QComboBox;
  Combobox1->setObjectName(QStringLiteral("Combobox1"));
  for (const char* action : kMvcActions) Combobox1->addItem(MicroTr(action));
  BitBtn51 = MicroNamedButton("BitBtn51", "Execute");
  IOLoggingTSC = MicroNamedSpin("IOLoggingTSC", 1, 3, ReadVarFilInt(kMvcSection, QStringLiteral("IOLoggingTSC"), 1));
  IOLoggingMVC = MicroNamedSpin("IOLoggingMVC", 1, 5, ReadVarFilInt(kMvcSection, QStringLiteral("IOLoggingMVC"), 1));
  IOLoggingDays = MicroNamedSpin("IOLoggingDays", 1, 19, ReadVarFilInt(kMvcSection, QStringLiteral("IOLoggingDays"), 2));
  Autologg = MicroNamedCheck("autologg", "Auto");
  IOLogFast = MicroNamedCheck("IOLogFast", "Fast");
  TimerCol = MicroNamedCheck("TimerCol", "TimerCol");
  DateCol = MicroNamedCheck("DateCol", "DateCol");
  TimeOffset = MicroNamedCheck("TimeOffset", "TimeOffset");
  HoldRelay = MicroNamedCheck("HoldRelay", "HoldRelay");
  ShowPdfReport = MicroNamedCheck("ShowPdfReport", "Show Pdf report");
  TimerCol->setChecked(ReadVarFilBool(kMvcSection, QStringLiteral("IOLogShowTimer"), false));
  DateCol->setChecked(ReadVarFilBool(kMvcSection, QStringLiteral("IOLogShowDateCol"), false));
  TimeOffset->setChecked(ReadVarFilBool(kMvcSection, QStringLiteral("IOLogTimeOffset"), false));
  HoldRelay->setChecked(ReadVarFilBool(kMvcSection, QStringLiteral("HoldRelay"), false));
  Autologg->setChecked(ReadVarFilBool(kMvcSection, QStringLiteral("IOLogging"), false));
  Panel62 = new QLabel(QStringLiteral("Ready"));
  Panel62->setObjectName(QStringLiteral("Panel62"));
  DaysLabel = new QLabel;
  DaysLabel->setObjectName(QStringLiteral("DaysLabel"));
  GroupBox3 = new QGroupBox;
  GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
  // Save stays disabled until TakeEntry adds a row.
  SaveFile = MicroNamedButton("Button29", "Save to file");
  SaveFile->setEnabled(false);
  ReadFile = MicroNamedButton("ReadFile", "Read file");
  SendPdf = MicroNamedButton("SendPdf", "Send Pdf");
  SendPdf->setEnabled(false);
  IOLogEdit = new QLineEdit(ReadVarFil(QStringLiteral("ZovMail"), QStringLiteral("IOLogEdit"), QString()));
  IOLogEdit->setObjectName(QStringLiteral("IOLogEdit"));
  Grid14 = new TMultiGrid;
  Grid14->setObjectName(QStringLiteral("Grid14"));
  // The column count must be set before ClearGrid writes the seven header cells.
  Grid14->SetColCount(7);
  ClearGrid();
  Timer8 = new QTimer(this);
  Timer8->setInterval(kMvcSlowTickMs);

  auto* cards = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{IOLoggingTSC, IOLoggingMVC, IOLoggingDays, Combobox1, BitBtn51})
    cards->addWidget(w);
  auto* group = new QVBoxLayout(GroupBox3);
  group->addLayout(cards);
  auto* switches = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{Autologg, IOLogFast, TimerCol, DateCol, TimeOffset, HoldRelay,
                                                    ShowPdfReport})
    switches->addWidget(w);
  group->addLayout(switches);
  layout->addWidget(GroupBox3);
  layout->addWidget(Panel62);
  layout->addWidget(DaysLabel);
  layout->addWidget(Grid14);
  auto* buttons = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{SaveFile, ReadFile, SendPdf, IOLogEdit}) buttons->addWidget(w);
  layout->addLayout(buttons);
  // Hides the optional columns according to the restored switches before the page is shown.
  ApplyColumnSwitches();

  connect(BitBtn51, &QPushButton::clicked, this, [this] { BitBtn51Click(); });
  connect(Timer8, &QTimer::timeout, this, [this] { Timer8Timer(); });
  connect(Autologg, &QCheckBox::clicked, this, [this] { AutologgClick(); });
  connect(IOLogFast, &QCheckBox::clicked, this, [this] { IOLogFastClick(); });
  // All four column switches share one handler that stores all four keys at once.
  for (QCheckBox* box : {TimerCol, DateCol, TimeOffset, HoldRelay})
    connect(box, &QCheckBox::clicked, this, [this] { IOLogShowTimerClick(); });
  connect(SaveFile, &QPushButton::clicked, this, [this] { Button29Click(false); });
  connect(ReadFile, &QPushButton::clicked, this, [this] { Button29Click(true); });
  connect(SendPdf, &QPushButton::clicked, this, [this] { LagPdfClick(1); });
  connect(IOLogEdit, &QLineEdit::textEdited, this,
          [](const QString& text) { WriteVarFil(QStringLiteral("ZovMail"), QStringLiteral("IOLogEdit"), text); });
  for (QSpinBox* spin : {IOLoggingTSC, IOLoggingMVC, IOLoggingDays})
    connect(spin, &QSpinBox::valueChanged, this, [spin](int value) {
      // The spin's object name is the key, matching the keys read when the spins were made.
      WriteVarFil(kMvcSection, spin->objectName(), QString::number(value));
    });

  holdPage_ = new QWidget;
  holdPage_->setObjectName(QStringLiteral("Hold/Prod"));
  auto* hold = new QVBoxLayout(holdPage_);
  Proddata = MicroNamedCheck("Proddata", "Prodution data");
  ComboBox2 = new QComboBox;
  ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
  ComboBox2->addItem(MicroTr("All"));
  // Entry 0 is "All", so the current index equals the month number that ReadProduction filters on.
  for (int m = 1; m <= 12; ++m) ComboBox2->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
  ComboBox2->setVisible(false);
  BitBtn55 = MicroNamedButton("BitBtn55", "Read data");
  HoldPdf = MicroNamedButton("HoldPdf", "Pdf");
  HoldPdf->setEnabled(false);
  HoldTimeEdit = new QLineEdit(ReadVarFil(QStringLiteral("ZovMail"), QStringLiteral("HoldTimeEdit"), QString()));
  HoldTimeEdit->setObjectName(QStringLiteral("HoldTimeEdit"));
  HoldGrid = new TMultiGrid;
  HoldGrid->setObjectName(QStringLiteral("HoldGrid"));
  auto* holdButtons = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{Proddata, ComboBox2, BitBtn55, HoldPdf, HoldTimeEdit})
    holdButtons->addWidget(w);
  hold->addLayout(holdButtons);
  hold->addWidget(HoldGrid);
  connect(Proddata, &QCheckBox::clicked, this, [this](bool on) { ComboBox2->setVisible(on); });
  // Choosing a month reads the production data at once, without pressing the button.
  connect(ComboBox2, &QComboBox::activated, this, [this] { BitBtn55Click(); });
  connect(BitBtn55, &QPushButton::clicked, this, [this] { BitBtn55Click(); });
  connect(HoldPdf, &QPushButton::clicked, this, [this] { LagPdfClick(3); });
  connect(HoldTimeEdit, &QLineEdit::textEdited, this,
          [](const QString& text) { WriteVarFil(QStringLiteral("ZovMail"), QStringLiteral("HoldTimeEdit"), text); });

  auto* at = MicroNamedButton("Button7", "@");
  auto* semicolon = MicroNamedButton("Button12", ";");
  buttons->addWidget(at);
  buttons->addWidget(semicolon);
  // Both buttons append their character to the mail address field and store the whole field, since
  // setText does not emit textEdited.
  for (auto [button, text] : {std::pair{at, "@"}, std::pair{semicolon, ";"}})
    connect(button, &QPushButton::clicked, this, [this, text] {
      IOLogEdit->setText(IOLogEdit->text() + QLatin1String(text));
      WriteVarFil(QStringLiteral("ZovMail"), QStringLiteral("IOLogEdit"), IOLogEdit->text());
    });
  Panel62->installEventFilter(this);
  // Watching the window lets the log be written to IO.txt when it closes.
  if (window_ != nullptr) window_->installEventFilter(this);
}

TMvcIoLog::~TMvcIoLog() {
  if (window_ != nullptr) window_->removeEventFilter(this);
}

// A left click on Panel62 pushes the empty count past the limit, so the next answered exchange
// ends reading. Any mouse button enables Send Pdf. Events are passed on to the base, never
// consumed here.
bool TMvcIoLog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Panel62 && event->type() == QEvent::MouseButtonPress) {
    // A click (also with Ctrl) ends fast reading at the next reply; any press allows the PDF.
    if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) Panel62Click();
    SendPdf->setEnabled(true);
  }
  if (watched == window_ && event->type() == QEvent::Close && Autologg->isChecked()) WriteIoFile();
  return QObject::eventFilter(watched, event);
}

// For TSC 2 and MVC 3 this gives the translated head followed by " TSC :2 / MVC :3".
QString TMvcIoLog::CardText(const char* head) const {
  return MicroTr(head) + QStringLiteral(" TSC :") + QString::number(IOLoggingTSC->value()) + QStringLiteral(" / MVC :") +
         QString::number(IOLoggingMVC->value());
}

// Row 0 is the header, so an empty log gives 0.
int TMvcIoLog::DataRows() const { return Grid14->RowCount() - 1; }

// Leaves only the header row, so the next taken entry is numbered 1.
void TMvcIoLog::ClearGrid() {
  Grid14->SetRowCount(1);
  const QString heads[] = {QStringLiteral("No"),         MicroTr("I/O-Value"), QStringLiteral("0.1 sec."),
                           MicroTr("Time"),              MicroTr("Date"),      QStringLiteral("Time Offset"),
                           QStringLiteral("Hold")};
  for (int c = 0; c < 7; ++c) Grid14->SetCells(c, 0, heads[c]);
}

// Switched-off columns get width 0 instead of being removed, so column indexes in files and
// reports stay the same.
void TMvcIoLog::ApplyColumnSwitches() {
  Grid14->SetColWidths(0, 25);
  Grid14->SetColWidths(1, 80);
  Grid14->SetColWidths(3, 65);
  Grid14->SetColWidths(2, TimerCol->isChecked() ? 50 : 0);
  Grid14->SetColWidths(4, DateCol->isChecked() ? 80 : 0);
  Grid14->SetColWidths(5, TimeOffset->isChecked() ? 50 : 0);
  Grid14->SetColWidths(6, HoldRelay->isChecked() ? 60 : 0);
}

void TMvcIoLog::IOLogShowTimerClick() {
  ApplyColumnSwitches();
  WriteVarFilKeys(kMvcSection, {{QStringLiteral("IOLogShowTimer"), BoolToText(TimerCol->isChecked())},
                                {QStringLiteral("IOLogShowDateCol"), BoolToText(DateCol->isChecked())},
                                {QStringLiteral("IOLogTimeOffset"), BoolToText(TimeOffset->isChecked())},
                                {QStringLiteral("HoldRelay"), BoolToText(HoldRelay->isChecked())}});
}

// The colour string is used directly as the CSS background of the panel.
void TMvcIoLog::ShowPanel(const QString& text, const char* colour) {
  Panel62->setText(text);
  Panel62->setStyleSheet(QStringLiteral("background: ") + QLatin1String(colour));
  Panel62->setVisible(true);
}

bool TMvcIoLog::StartRegistration() {
  // The PC's clock goes to the card; the registration starts at the card's clock.
  QDateTime clock = zov::Now();
  // The clock is seeded with the PC time and passed to the ReadClock sub-command; on failure no
  // start time is set and the caller skips the exchange.
  if (!MicroSubCommandRetry(MicroSubCommand::ReadClock, 0, 0, clock)) return false;
  // Milliseconds are dropped, so log times count from a whole second.
  start_ = QDateTime(clock.date(), QTime(clock.time().hour(), clock.time().minute(), clock.time().second()));
  return true;
}

// status and timer are written only when a try answered, so on failure the caller's values stay as
// they were.
bool TMvcIoLog::Exchange(int action, std::uint8_t& status, std::uint32_t& timer) {
  const int address = MicroMasterCardAddress();
  const auto position = static_cast<std::uint8_t>(MvcMachinePosition(IOLoggingTSC->value(), IOLoggingMVC->value()));
  return MicroTryOnLine([&] {
    std::uint8_t b1 = static_cast<std::uint8_t>(action), b2 = position, B10 = 0;
    std::uint8_t s = 0;
    std::uint32_t l = 0;
    bool ok = false;
    // B10 is filled by the call but not used here.
    MCU4MVCIOLogg(kMicroScreenTag, MicroComPort, address, b1, b2, s, B10, l, ok);
    if (ok) {
      status = s;
      timer = l;
    }
    return ok;
  });
}

// The new row's number is the row count before adding it. Any taken entry resets the empty count,
// which BitBtn51Click may raise again right after.
void TMvcIoLog::TakeEntry(std::uint8_t status, std::uint32_t timer) {
  const std::optional<QStringList> cells = MvcLogCells(status, timer, start_);
  if (!cells) return;
  const int row = Grid14->RowCount();
  Grid14->SetRowCount(row + 1);
  Grid14->SetCells(0, row, QString::number(row));
  for (int c = 0; c < cells->size(); ++c) Grid14->SetCells(c + 1, row, (*cells)[c]);
  Grid14->SetFixedRows(1);
  SaveFile->setEnabled(true);
  emptyReplies_ = 0;
}

void TMvcIoLog::BitBtn51Click() {
  // Nothing is sent while the flash update window is showing.
  if (FlashUpdate != nullptr && FlashUpdate->isVisible()) return;
  // The action list and button stay disabled until the exchange ends, so a timer tick cannot start
  // a second action through them.
  Combobox1->setEnabled(false);
  BitBtn51->setEnabled(false);
  const int action = Combobox1->currentIndex();
  bool exchange = true;
  switch (action) {
    case 1: {
      // A new registration, if the card's clock was read, switches Auto on, clears the grid and
      // IO.txt, resets the day count and locks the position spins. If the clock read fails,
      // "Error" goes into a header cell and no exchange follows.
      if (StartRegistration()) {
        Autologg->setChecked(true);
        ClearGrid();
        GroupBox3->setTitle(start_.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
        Combobox1->setCurrentIndex(0);
        IOLoggingTSC->setEnabled(false);
        IOLoggingMVC->setEnabled(false);
        QFile::remove(ErrorDir + QStringLiteral("IO.txt"));
        WriteVarFil(kMvcSection, QStringLiteral("IOLoggingCnt"), QStringLiteral("0"));
        post_(CardText("I/O Logging activated for"), kMicroNoticeGreen, 0);
        started_ = true;
      } else {
        Grid14->SetCells(5, 0, QStringLiteral("Error"));
        started_ = false;
        exchange = false;
      }
      WriteVarFil(kMvcSection, QStringLiteral("IOLoggingStarted"), started_ ? QStringLiteral("1") : QStringLiteral("0"));
      break;
    }
    case 2:
      // Stop unlocks the position spins and clears the stored IOLogging key, which makes further
      // Timer8 ticks return at once.
      IOLoggingTSC->setEnabled(true);
      IOLoggingMVC->setEnabled(true);
      Combobox1->setCurrentIndex(0);
      Autologg->setChecked(false);
      WriteVarFil(kMvcSection, QStringLiteral("IOLogging"), QStringLiteral("False"));
      GroupBox3->setTitle(QString());
      post_(CardText("Stop I/O Logging for"), kMicroNoticeGreen, 0);
      break;
    case 3:
      ClearGrid();
      GroupBox3->setTitle(QString());
      break;
    case 4:
      Combobox1->setCurrentIndex(0);
      // Read out the buffer only switches Fast on when a registration was started during this run
      // of the page.
      if (started_) IOLogFast->setChecked(true);
      break;
    case 5:
    case 6:
      post_(CardText(action == 5 ? "I/O Logging MVI only" : "I/O Logging MVI and Digital inputs"), kMicroNoticeGreen, 0);
      modeText_ = action == 5 ? QStringLiteral("MVI only") : QStringLiteral("MVI+DigIn");
      break;
    default: break;
  }
  ShowDaysLeft();

  if (exchange) {
    std::uint8_t status = 0;
    std::uint32_t timer = 0;
    bool answered = true;
    // A new registration first sends action 3 (clear the I/O buffer) and only sends action 1 if
    // that was answered.
    if (action == 1) answered = Exchange(3, status, timer);
    if (answered) answered = Exchange(action, status, timer);
    if (answered) {
      TakeEntry(status, timer);
      // Fast mode shows the running empty count against the limit in yellow; otherwise the card
      // and the chosen MVI mode are shown.
      if (IOLogFast->isChecked())
        ShowPanel(MicroTr("Please wait while empty I/O buffer") + QStringLiteral(" :") + QString::number(emptyReplies_) +
                      QStringLiteral(" (30)"),
                  "#FFFF00");
      else
        ShowPanel(CardText("I/O Logging activated for") + QLatin1Char(' ') + modeText_, "#00FFFF");
      // Counted after TakeEntry, so a status 0 answer always adds one even if it also produced a
      // row.
      if (status == 0) ++emptyReplies_;
      // After 31 empty answers, reading ends: the panel shows whether rows exist, the action list
      // comes back, Fast is switched off and Send Pdf follows the row count.
      if (emptyReplies_ > kMvcEmptyRepliesDone) {
        if (DataRows() > 0) {
          ShowPanel(MicroTr("Ready for PDF report"), "#FF0000");
        } else {
          ShowPanel(QStringLiteral("Buffer reading done"), "#00FFFF");
        }
        emptyReplies_ = 0;
        Combobox1->setVisible(true);
        IOLogFast->setChecked(false);
        // With Fast unchecked this restores the 60-s interval and clears the count.
        IOLogFastClick();
        SendPdf->setEnabled(DataRows() > 0);
      }
    } else {
      post_(CardText("Error starting I/O Logging for"), kMicroNoticeRed, 0);
    }
  }
  BitBtn51->setEnabled(true);
  Combobox1->setEnabled(true);
}

// Stores Auto and the day limit, then starts or stops Timer8 to match the box.
void TMvcIoLog::AutologgClick() {
  WriteVarFilKeys(kMvcSection, {{QStringLiteral("IOLogging"), BoolToText(Autologg->isChecked())},
                                {QStringLiteral("IOLoggingDays"), QString::number(IOLoggingDays->value())}});
  Panel62->setVisible(true);
  if (Autologg->isChecked()) Timer8->start();
  else Timer8->stop();
}

void TMvcIoLog::ShowDaysLeft() {
  // Days left is the day limit minus IOLoggingCnt, which a new registration sets to 0: 2 days and
  // a count of 0 show "Days left :2.".
  const int daysLeft = IOLoggingDays->value() - ReadVarFilInt(kMvcSection, QStringLiteral("IOLoggingCnt"), 0);
  DaysLabel->setText(MicroTr("Days left") + QStringLiteral(" :") + QString::number(daysLeft) + QLatin1Char('.'));
}

void TMvcIoLog::Timer8Timer() {
  // Ticks do nothing unless the stored IOLogging key is true, which a Stop action clears.
  if (!ReadVarFilBool(kMvcSection, QStringLiteral("IOLogging"), false)) return;
  const int daysLeft = IOLoggingDays->value() - ReadVarFilInt(kMvcSection, QStringLiteral("IOLoggingCnt"), 0);
  DaysLabel->setText(QStringLiteral("(") + QString::number(daysLeft) + QLatin1Char(')'));
  if (IOLogFast->isChecked()) Combobox1->setVisible(false);
  // Runs whatever action the list shows. Actions 1, 2 and 4 set the list back to 0 (check the I/O
  // buffer), so later ticks keep asking that.
  BitBtn51Click();
}

// Always clears the empty count and sets the interval. In fast mode the timer is started if needed
// and one tick runs at once rather than waiting 2.5 s.
void TMvcIoLog::IOLogFastClick() {
  emptyReplies_ = 0;
  Timer8->setInterval(IOLogFast->isChecked() ? kMvcFastTickMs : kMvcSlowTickMs);
  if (IOLogFast->isChecked()) {
    if (!Timer8->isActive()) Timer8->start();
    Timer8Timer();
  }
}

void TMvcIoLog::Panel62Click() {
  // One more than the limit, so the next answered exchange ends reading.
  emptyReplies_ = kMvcEmptyRepliesDone + 1;
  SendPdf->setEnabled(true);
}

// Writes MVCSignals.txt, or with read true loads it back. A failed write or an empty read shows an
// error box with the path.
void TMvcIoLog::Button29Click(bool read) {
  const QString path = ErrorDir + QStringLiteral("MVCSignals.txt");
  if (!read) {
    if (!WriteTextFile(path, MvcGridText(*Grid14))) {
      ShowErrorBox(MicroTr("Error"), path);
      return;
    }
    ShowMessageBox(QString(), QStringLiteral("MVC logg saved to file\r") + path);
    return;
  }
  const QStringList lines = ReadTextFileLines(path);
  if (lines.isEmpty()) {
    ShowErrorBox(MicroTr("Error"), path);
    return;
  }
  ClearGrid();
  for (int i = 1; i < lines.size(); ++i) {
    const QStringList fields = lines[i].split(QLatin1Char(';'));
    const int row = Grid14->RowCount();
    Grid14->SetRowCount(row + 1);
    for (int c = 0; c < 7; ++c) Grid14->SetCells(c, row, c < fields.size() ? fields[c] : QString());
  }
  Grid14->SetFixedRows(1);
  SendPdf->setEnabled(true);
  // Read File is disabled after one load.
  ReadFile->setEnabled(false);
}

bool TMvcIoLog::WriteIoFile() const {
  // IO.txt starts with the group title, set to the registration start time, and then holds the
  // grid rows.
  return WriteTextFile(ErrorDir + QStringLiteral("IO.txt"), GroupBox3->title() + QStringLiteral("\r\n") + MvcGridText(*Grid14));
}

void TMvcIoLog::BitBtn55Click() {
  if (Proddata->isChecked()) ReadProduction();
  else ReadHoldTimes();
}

void TMvcIoLog::ReadProduction() {
  const int year = zov::Now().date().year();
  // Uses the current year's production file; with no file the grid is left unchanged.
  const QString path = ProdDir + QString::number(year) + QStringLiteral("_ProdFile.Txt");
  if (!QFile::exists(path)) return;
  const QStringList lines = ReadTextFileLines(path);
  const int month = std::max(ComboBox2->currentIndex(), 0);
  HoldGrid->SetColCount(4);
  HoldGrid->SetRowCount(1);
  const QString heads[] = {MicroTr("ProdDate"), MicroTr("Kilo"), MicroTr("Usage"), MicroTr("g/kilo")};
  for (int c = 0; c < 4; ++c) HoldGrid->SetCells(c, 0, heads[c]);
  double kiloSum = 0, usageSum = 0;
  for (int i = static_cast<int>(lines.size()) - 1; i >= 1; --i) {
    const QString& line = lines[i];
    // With a month chosen, characters 3 and 4 of the line must equal the month number.
    if (month != 0 && line.mid(3, 2).toInt() != month) continue;
    const QStringList f = line.split(QLatin1Char(';'));
    const double kilo = DigitsOnly(f.value(1)).toDouble();
    const double usage = f.value(8).trimmed().toDouble();
    // Field 1 is reduced to its digits for the kilos and field 8 holds the usage. Kilo 50 with
    // usage 2500 shows usage 2.5 and 50 g/kilo. With 0 kilos, or a ratio that formats as 0, the
    // cell is left empty.
    const QString perKilo = kilo > 0 ? FormatUpToDecimals(usage / kilo, 2) : QString();
    const int row = HoldGrid->RowCount();
    HoldGrid->SetRowCount(row + 1);
    HoldGrid->SetCells(0, row, f.value(0));
    HoldGrid->SetCells(1, row, QString::number(kilo, 'f', 0));
    HoldGrid->SetCells(2, row, FormatUpToDecimals(usage / 1000.0, 2));
    HoldGrid->SetCells(3, row, perKilo.toDouble() > 0 ? perKilo : QString());
    kiloSum += kilo;
    usageSum += usage / 1000.0;
  }
  const int row = HoldGrid->RowCount();
  HoldGrid->SetRowCount(row + 1);
  HoldGrid->SetCells(0, row, QStringLiteral("SumUp"));
  HoldGrid->SetCells(1, row, QString::number(kiloSum, 'f', 0));
  HoldGrid->SetCells(2, row, FormatUpToDecimals(usageSum, 2));
  // The total g/kilo is shown only above 10 kilos: usage sum 2.5 over 50 kilos gives 2.5 / 50 *
  // 1000 = 50.
  HoldGrid->SetCells(3, row, kiloSum > 10 ? FormatUpToDecimals(usageSum / kiloSum * 1000.0, 2) : QString());
  HoldGrid->SetFixedRows(1);
  // The report name uses the chosen list text, for example "Production_All_" followed by the year.
  reportName_ = QStringLiteral("Production_") + ComboBox2->currentText() + QLatin1Char('_') + QString::number(year);
  HoldPdf->setEnabled(true);
}

void TMvcIoLog::ReadHoldTimes() {
  const int year = zov::Now().date().year();
  const QString path = ProdDir + QStringLiteral("Stop") + QString::number(year) + QStringLiteral(".Txt");
  if (!QFile::exists(path)) return;
  const QStringList lines = ReadTextFileLines(path);
  // One column per machine, at most 25, plus the date column.
  const int machines = std::clamp(MicroMachineCount(), 0, 25);
  HoldGrid->SetColCount(machines + 1);
  HoldGrid->SetRowCount(1);
  HoldGrid->SetCells(0, 0, QStringLiteral("HoldDate"));
  HoldGrid->SetColWidths(0, 65);
  for (int m = 1; m <= machines; ++m) {
    HoldGrid->SetCells(m, 0, QStringLiteral("M :") + QString::number(m));
    HoldGrid->SetColWidths(m, 50);
  }
  // Every line is read, last first. Field 0 is the date and fields 1 onward are the seconds per
  // machine, with missing fields counting as 0.
  for (int i = static_cast<int>(lines.size()) - 1; i >= 0; --i) {
    const QStringList f = lines[i].split(QLatin1Char(';'));
    bool any = false;
    QStringList times;
    for (int m = 1; m <= machines; ++m) {
      const int seconds = f.value(m).trimmed().toInt();
      any = any || seconds != 0;
      times << SecondsAsTime(seconds);
    }
    // Lines where every machine shows 0 seconds are left out.
    if (!any) continue;
    const int row = HoldGrid->RowCount();
    HoldGrid->SetRowCount(row + 1);
    HoldGrid->SetCells(0, row, f.value(0));
    for (int m = 1; m <= machines; ++m) HoldGrid->SetCells(m, row, times[m - 1]);
  }
  HoldGrid->SetFixedRows(1);
  reportName_ = QStringLiteral("Hold") + QString::number(year);
  HoldPdf->setEnabled(true);
}

// Keyword 1 reports the I/O log and keyword 3 reports the Hold/Prod grid. Nothing happens when no
// report call is set. Each button is disabled while its report is made.
void TMvcIoLog::LagPdfClick(int keyword) {
  if (!ReportCalls().MakeGridReport) return;
  GridReportOptions options;
  switch (keyword) {
    case 1: {
      SendPdf->setEnabled(false);
      const int position = MvcMachinePosition(IOLoggingTSC->value(), IOLoggingMVC->value());
      // The name holds the TSC, the MVC, that position's stored SignalType and today's date.
      const QString name = QStringLiteral("TS%1_MVC%2_Prot%3_%4")
                               .arg(IOLoggingTSC->value())
                               .arg(IOLoggingMVC->value())
                               .arg(MicroValue("SignalType", position))
                               .arg(zov::Now().date().toString(QStringLiteral("dd.MM.yyyy")));
      options.reportType = 5;
      options.columnPositions = {300, 270, 230, 160, 100, 40};
      options.showPdf = ShowPdfReport->isChecked();
      ReportCalls().MakeGridReport(MvcGridRows(*Grid14), name, options);
      ShowPanel(QStringLiteral("Mail to:") + IOLogEdit->text(), "#00FFFF");
      SendPdf->setEnabled(true);
      break;
    }
    case 3:
      HoldPdf->setEnabled(false);
      // Report type 4 is used for production data and 3 for hold times; the PDF is shown only when
      // a viewer is found.
      options.reportType = Proddata->isChecked() ? 4 : 3;
      options.showPdf = !FindPdfViewer().isEmpty();
      ReportCalls().MakeGridReport(MvcGridRows(*HoldGrid), reportName_, options);
      HoldPdf->setEnabled(true);
      break;
    default: break;
  }
}
