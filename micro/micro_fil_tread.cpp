/*
 * Runs the master card's link thread: it moves the card's flash image page by page and passes the
 * card's events on to the screen. Execute repeats a turn about every three seconds: on the main
 * thread it takes any flash request from the screen's buttons, then polls the card, runs a pending
 * day summary and advances the current transfer by one step. Modes 1 to 7 are the transfers; each
 * ends by setting mode 10, which the next turn turns back into 0 and re-enables the buttons. With
 * no transfer running, a turn writes pages that editors have marked dirty. Washer states are
 * restored from the settings and error-folder files at construction and written back by SaveState.
 */
#include "micro/micro_fil_tread.h"

#include <QFile>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/outbox_queue.h"
#include "core/service_address.h"
#include "core/text_logs.h"
#include "core/translation.h"
#include "mcu/mcu4_commands.h"
#include "micro/flash_image.h"
#include "micro/flash_update.h"
#include "micro/hygiene_stop.h"
#include "micro/message_intake.h"
#include "micro/micro_shared.h"
#include "micro/project_files.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "shell/neighbour_services.h"
#include "supervision/event_list_model.h"

// Set from outside; every use in this file goes through Synchronize and checks the screen or
// intake pointer for null first.
TMicroScreenOps* MicroFilScreen = nullptr;
TMicroMessageIntake* MicroFilIntake = nullptr;
TMicroStatusDisplay* MicroFilStatus = nullptr;
TMicroPressure* MicroFilPressure = nullptr;

namespace {

const QString kMicroFilSection = QStringLiteral("ZovMicro");
// How many block commands one page needs; the read and write loops below move one page in this
// many blocks.
constexpr int kBlocksPerPage = TFlash::kPageSize / kMcu4BlockSize;
constexpr int kWriteTries = 4;
constexpr int kReadTries = 3;
constexpr int kReloadTries = 5;
constexpr std::int64_t kBlockRetryPauseMs = 200;
constexpr std::int64_t kReloadDelayMs = 2000;
constexpr std::int64_t kReloadRetryPauseMs = 1000;
constexpr std::uint8_t kReloadInitVariables = 5;
// Log reads start at kLogsFirstPage and go on through this page, past the image's own pages.
constexpr int kHighestCardPage = 511;
constexpr int kLogsFirstPage = 50;

// The whole-image transfers move pages 0..29 and 43..56: 30..42 hold the program tables
// of washers 13..25, which the card keeps apart.
constexpr int kImageGapFirst = 30;
constexpr int kImageGapEnd = 43;

// After any of these pages is written, and when byte 24 of page 0 is 1, WriteFlashPage asks the
// card to reload its init variables.
bool IsReloadPage(int page) {
  return page == 0 || (page >= 2 && page <= 7) || (page >= 18 && page <= 42) || page == 49 || page == 50;
}

// "1;2;x;" -> the n fields, missing ones empty.
QStringList Fields(const QString& list, int n) {
  // Short lists are padded up to n; a longer list keeps its extra fields.
  QStringList fields = list.split(QLatin1Char(';'));
  while (fields.size() < n) fields << QString();
  return fields;
}

// Digits only, else 0.
int StepCode(const QString& field) {
  // For example " 12 " gives 12, while "-3", "1a" or a value too big for int gives 0.
  const QString t = field.trimmed();
  if (t.isEmpty()) return 0;
  for (QChar c : t)
    if (!c.isDigit()) return 0;
  bool ok = false;
  const int v = t.toInt(&ok);
  return ok ? v : 0;
}

// Each washer slot has its own measurement list and step timeline in the error folder, read by the
// constructor and rewritten by SaveState.
QString TimelineFile(int w) { return ErrorDir + QString::number(w) + QStringLiteral("_Tidlistelog.txt"); }
QString MeasurementFile(int w) { return ErrorDir + QString::number(w) + QStringLiteral("_listelog.txt"); }

// Every line, the last one too, ends in CRLF; an empty list writes an empty file.
void WriteList(const QString& file, const QStringList& lines) {
  QString text;
  for (const QString& l : lines) text += l + QStringLiteral("\r\n");
  WriteTextFile(file, text);
}

}  // namespace

// The COM port comes from Program/MicroCom, with 3 as the default.
MicroFilTread::MicroFilTread(QObject* parent)
    : TMCU(ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("MicroCom"), 3), QStringLiteral("MicroFilTread"),
           parent) {
  address_ = MicroMasterCardAddress();
  TotalGrams = ReadVarFilInt(kMicroFilSection, QStringLiteral("TotalGrams"), 0);
  LoggChk = ReadVarFilInt(kMicroFilSection, QStringLiteral("LoggChk"), 0);
  // A stored count outside 0..kMicroWasherSlots is clamped, so the loop below only indexes
  // existing slots.
  washerCount_ = std::clamp(ReadVarFilInt(kMicroFilSection, QStringLiteral("WashExtractorsMicro"), 0), 0,
                            kMicroWasherSlots);
  const QDateTime now = zov::Now();
  const std::int64_t tick = zov::TickMs();
  const QStringList starts =
      Fields(ReadVarFil(kMicroFilSection, QStringLiteral("MachineWashTime"), QString()), kMicroWasherSlots);
  const QStringList steps =
      Fields(ReadVarFil(kMicroFilSection, QStringLiteral("MachineStep"), QString()), kMicroWasherSlots);
  // Every slot starts at the current time and tick, and only slots up to washerCount_ take their
  // stored start and step. The list files load for every slot that has them.
  for (int w = 1; w <= kMicroWasherSlots; ++w) {
    WasherState& s = Washer(w);
    s.washStart = now;
    s.stepTick = tick;
    if (w <= washerCount_) {
      s.washStart = ParseDateTimeText(starts[w - 1].trimmed(), now);
      s.step = StepCode(steps[w - 1]);
    }
    if (QFile::exists(MeasurementFile(w))) s.measurements = ReadTextFileLines(MeasurementFile(w));
    if (QFile::exists(TimelineFile(w))) s.stepTimeline = ReadTextFileLines(TimelineFile(w));
  }
  counterRecordTick_ = tick;
}

void MicroFilTread::SaveState() {
  WriteVarFilKeys(kMicroFilSection, {{QStringLiteral("TotalGrams"), QString::number(TotalGrams)},
                                     {QStringLiteral("LoggChk"), QString::number(LoggChk)}});
  // The count is read again here instead of using washerCount_, so a count changed since start-up
  // decides how many slots are written.
  const int n = std::clamp(ReadVarFilInt(kMicroFilSection, QStringLiteral("WashExtractorsMicro"), 0), 0,
                           kMicroWasherSlots);
  QString starts;
  QString steps;
  for (int w = 1; w <= n; ++w) {
    const WasherState& s = Washer(w);
    WriteList(MeasurementFile(w), s.measurements);
    WriteList(TimelineFile(w), s.stepTimeline);
    // Each entry ends in ';', which is the form Fields splits back apart in the constructor.
    starts += DateTimeText(s.washStart) + QLatin1Char(';');
    steps += QString::number(s.step) + QLatin1Char(';');
  }
  WriteVarFilKeys(kMicroFilSection,
                  {{QStringLiteral("MachineWashTime"), starts}, {QStringLiteral("MachineStep"), steps}});
}

void MicroFilTread::Execute() {
  // highestPage_ = 56 is the last page of the whole image and the wrap point of the dirty-page
  // scan.
  Pause(1500);
  highestPage_ = 56;
  while (!IsTerminated()) Turn();
}

void MicroFilTread::Turn() {
  // The request is taken on the main thread before the wait, so the step at the end of the same
  // turn already runs the new mode.
  Synchronize([this] { TakeFlashRequest(); });
  WaitSeconds(3);
  PollCardStatus();
  // Only the value 1 starts the day summary.
  if (MicroDayChangePending.load() == 1) RunDaySummary();
  StepTransfer();
  ++turns_;
}

void MicroFilTread::WaitSeconds(int n) {
  // The wait stops early as soon as a pause returns false.
  for (int i = 0; i < n; ++i)
    if (!Pause(1000)) return;
}

void MicroFilTread::TakeFlashRequest() {
  TMicroScreenOps* screen = MicroFilScreen;
  const int request = FlashRequest.load();
  // A new request replaces whatever mode is running; requests 8 and above are cleared without
  // starting anything.
  if (request > 7) {
    // No such transfer: taken and dropped, so the loop stays idle.
    FlashRequest = 0;
  } else if (request > 0) {
    mode_ = request;
    FlashRequest = 0;
    transferFailed_ = false;
    if (screen) screen->SetFlashButtonsEnabled(false);
    // Log reads (mode 4) start at page 50; every other transfer starts at page 0.
    page_ = mode_ == 4 ? kLogsFirstPage : 0;
  }
  // The date label doubles as the progress text, for example "12 Of:56" during a whole-image
  // write.
  if (mode_ >= 1 && mode_ <= 9) {
    if (screen) {
      switch (mode_) {
        case 1:
        case 2: screen->SetDateLabel(QString::number(page_) + QStringLiteral(" Of:") + QStringLiteral("56")); break;
        case 3:
        case 4: screen->SetDateLabel(QStringLiteral("46")); break;
        case 5: screen->SetDateLabel(QStringLiteral("0")); break;
        case 6: screen->SetDateLabel(QString::number(page_)); break;
        default: break;
      }
      screen->SetFlashProgress(56, page_);
    }
  }
  // Mode 10 is the finish that each transfer sets, and it is cleared here on the following turn.
  // This means a turn never passes mode 10 on to StepTransfer.
  if (mode_ == 10) {
    if (screen) {
      screen->SetFlashButtonsEnabled(true);
      screen->SetDateLabel(QString());
      screen->SetFlashProgress(56, 0);
    }
    mode_ = 0;
  }
}

void MicroFilTread::StepTransfer() {
  switch (mode_) {
    case 1: WriteAll(); break;
    case 2: ReadAll(); break;
    case 3: ReadNewChart(); break;
    case 4: ReadLogs(); break;
    case 5: ReadVersionList(); break;
    case 6: WriteCharts(); break;
    case 7: ReadRecipeNamePages(); break;
    // Mode 0 lands here, so an idle turn writes dirty pages.
    default: WriteMarkedPage(); break;
  }
}

void MicroFilTread::AdvanceWholeImagePage() {
  // For example, page 29 steps to 30, which is changed to 43, so pages 30..42 are skipped.
  ++page_;
  if (page_ == kImageGapFirst) page_ = kImageGapEnd;
}

void MicroFilTread::WriteAll() {
  MicroUpdateEnabled = false;
  // The page is kept before advancing, because the progress notice after it names the next page.
  const int written = page_;
  if (!WriteFlashPage(written)) {
    transferFailed_ = true;
    Notice(QStringLiteral("Write flash page failed :") + QString::number(written), kMicroNoticeRed, 1);
  }
  AdvanceWholeImagePage();
  Notice(QStringLiteral("Write flash page :") + QString::number(page_) + QStringLiteral(" off :") +
             QString::number(highestPage_),
         kMicroNoticeGreen);
  // After page 56, page_ becomes 57 and ends the write.
  if (page_ > highestPage_) {
    page_ = 0;
    mode_ = 10;
    // A write-all with a block the card refused leaves the card not ready.
    WriteIniBool(QStringLiteral("VarFil"), kMicroFilSection, QStringLiteral("FlashReady"), !transferFailed_);
    ClearSkippedPagesFromList();
  }
}

void MicroFilTread::ClearSkippedPagesFromList() {
  // Write-all skips the pages between the two halves of the image, yet the buttons that
  // start it list every page; only a page write takes a line away, so without this the
  // progress window would stay up for good and block the restart and the version list.
  // A page an editor has marked since still waits and stays listed.
  for (int page = kImageGapFirst; page < kImageGapEnd; ++page)
    if (!MicroPageDirty[static_cast<std::size_t>(page)].load()) ShowPageProgress(page, false);
}

void MicroFilTread::ReadAll() {
  MicroUpdateEnabled = false;
  Notice(QStringLiteral("Read flash page :") + QString::number(page_) + QStringLiteral(" off :") +
             QString::number(highestPage_),
         kMicroNoticeGreen);
  // One page per turn; a failed page is reported and the read still moves on, so the image keeps
  // the old bytes for that page.
  if (!ReadFlashPage(page_, false)) {
    transferFailed_ = true;
    Notice(QStringLiteral("CAUTION!  MCU Reading error page:") + QString::number(page_), kMicroNoticeMagenta);
  }
  AdvanceWholeImagePage();
  if (page_ > highestPage_) {
    page_ = 0;
    mode_ = 10;
    // The project file and the FTP user name (the image's SystemNumber) are updated after every
    // full read, even one with errors.
    SaveProjectFile();
    WriteVarFil(QStringLiteral("ftp"), QStringLiteral("FtpUserName"), QString::number(MicroValue("SystemNumber")));
    if (!transferFailed_) Notice(QStringLiteral("Data is now download from flash"), kMicroNoticeGreen);
    Notice(QStringLiteral("Please RESTART software to reload the new variables"), kMicroNoticeRed);
  }
}

void MicroFilTread::ReadNewChart() {
  page_ = 46;
  bool ok = ReadFlashPage(page_, false);
  if (!ok) Notice(QStringLiteral("CAUTION!  MCU Reading error page:") + QStringLiteral("46"), kMicroNoticeMagenta);
  // Byte 26 of page 0 above 1 means chart page 52 is read as well.
  if (MicroFlashImage.Byte(0, 26) > 1) {
    page_ = 52;
    Synchronize([] {
      if (MicroFilScreen) MicroFilScreen->SetDateLabel(QStringLiteral("Page:") + QStringLiteral("52"));
    });
    ok = ReadFlashPage(page_, false);
    if (!ok) Notice(QStringLiteral("CAUTION!  MCU Reading error page:") + QStringLiteral("52"), kMicroNoticeMagenta);
  }
  // After a second read, ok holds only that read's result.
  if (ok) SaveProjectFile();
  page_ = 0;
  mode_ = 10;
}

void MicroFilTread::ReadLogs() {
  // Read failures are ignored here; pages outside the image's page count are read but not stored,
  // because ReadFlashPage only replaces pages that are in range.
  ReadFlashPage(page_, false);
  ++page_;
  if (page_ > kHighestCardPage) {
    page_ = 0;
    mode_ = 10;
  }
}

void MicroFilTread::ReadVersionList() {
  if (ReadFlashPage(0, false)) {
    SaveProjectFile();
  } else {
    Notice(QStringLiteral("CAUTION!  MCU Reading error page:") + QStringLiteral("0"), kMicroNoticeMagenta);
  }
  page_ = 0;
  mode_ = 10;
}

void MicroFilTread::WriteCharts() {
  page_ = 0;
  // All chart pages go in a single turn, and each failed page is marked dirty again by
  // WriteFlashPage.
  for (int p : {0, 43, 44, 45, 46}) WriteFlashPage(p);
  if (MicroFlashImage.Byte(0, 26) > 0)
    for (int p : {49, 50, 51, 52}) WriteFlashPage(p);
  mode_ = 10;
}

void MicroFilTread::ReadRecipeNamePages() {
  for (int p = 3; p <= 7; ++p) {
    Notice(QStringLiteral("Read flash page :") + QString::number(p) + QStringLiteral(" off :") + QStringLiteral("7"),
           kMicroNoticeGreen);
    // withText also dumps each page to a text file in the error folder.
    ReadFlashPage(p, true);
  }
  mode_ = 10;
}

void MicroFilTread::WriteMarkedPage() {
  // Whole-image writes and reads switch this off, so marked pages wait until it is enabled again.
  if (!MicroUpdateEnabled.load()) return;
  // The mark goes before the page is copied: an edit marked while the page is on the line
  // stays marked and is sent again.
  if (TakeMicroPageDirty(page_)) WriteFlashPage(page_);
  // The scan wraps from highestPage_ to 0 and stops on the next dirty page, which is written on
  // the next turn. For example, with page_ = 10 and page 12 dirty, the scan stops at 12. If no
  // page is dirty, 56 steps around the 57 pages leave page_ one before where it started.
  for (int looked = 0; looked < highestPage_; ++looked) {
    page_ = page_ >= highestPage_ ? 0 : page_ + 1;
    if (MicroPageDirty[static_cast<std::size_t>(page_)].load()) break;
  }
}

bool MicroFilTread::WriteFlashPage(int page) {
  ShowPageProgress(page, true);
  // The page is copied once, so the blocks sent all come from the same snapshot even if an edit
  // lands during the write.
  const TFlash::Page bytes = CopyMicroPage(page);
  const QDateTime stamp = zov::Now();
  bool allWritten = true;
  for (int b = 0; b < kBlocksPerPage; ++b) {
    Mcu4Block block{};
    std::copy_n(bytes.begin() + b * kMcu4BlockSize, kMcu4BlockSize, block.begin());
    bool ok = false;
    // Each 32-byte block gets up to four tries with 200 ms between them; a block that still fails
    // is logged, and the remaining blocks are still sent.
    for (int attempt = 0; attempt < kWriteTries && !ok; ++attempt) {
      MCU4WriteBuffer32B(Tag, Port, address_, static_cast<std::uint16_t>(b * kMcu4BlockSize),
                         static_cast<std::uint16_t>(page), block, ok);
      if (!ok) Pause(kBlockRetryPauseMs);
    }
    if (!ok) {
      allWritten = false;
      AppendYearLog(QStringLiteral("Prot 55. Error saving page :") + QString::number(page) +
                        QStringLiteral(" Buffer :") + QString::number(b * kMcu4BlockSize),
                    QString(), QStringLiteral("mcu_errors"));
    }
  }
  // The read-chart button is enabled after page 45 is written, whether or not the write succeeded.
  if (page == 45) Synchronize([] {
      if (MicroFilScreen) MicroFilScreen->EnableReadChartButton();
    });
  // The 2 s wait comes before the reload command; the stamp sent is the time taken before the page
  // write began.
  if (IsReloadPage(page) && MicroFlashImage.Byte(0, 24) == 1) {
    Pause(kReloadDelayMs);
    const int washer = MicroStationNumber();
    if (ReloadInitVariables(stamp)) {
      SetMicroValue("ReloadFlag", 0);
      Notice(TranslateText(QStringLiteral("Successfully reloading Init variables")) + QLatin1Char('.'),
             kMicroNoticeBlue, 0, washer);
    } else {
      // The flag stays, so the next write of a reload page asks again.
      Notice(TranslateText(QStringLiteral("Error when reloading Init variables")) + QLatin1Char('.'),
             kMicroNoticeRed, 1, washer);
    }
  }
  // A page the card did not take whole waits for a later turn.
  if (!allWritten && page >= 0 && page < TFlash::kPageCount) MicroPageDirty[static_cast<std::size_t>(page)] = true;
  ShowPageProgress(page, false);
  return allWritten;
}

bool MicroFilTread::ReloadInitVariables(const QDateTime& stamp) {
  // The two series repeat the same thing, so this is up to ten tries one second apart.
  for (int series = 0; series < 2; ++series) {
    for (int attempt = 0; attempt < kReloadTries; ++attempt) {
      std::uint8_t mode = 0, b13 = 0, b12 = 0;
      std::uint16_t output = 0, w14 = 0, w16 = 0, w18 = 0, w20 = 0;
      QDateTime clock = stamp;
      bool ok = false;
      MCU4SetDateTimeVOut(Tag, Port, address_, kReloadInitVariables, mode, b13, b12, clock, output, w14, w16, w18,
                          w20, ok);
      if (ok) return true;
      Pause(kReloadRetryPauseMs);
    }
  }
  return false;
}

bool MicroFilTread::ReadFlashPage(int page, bool withText) {
  TFlash::Page bytes{};
  bool ok = true;
  // The page is built block by block with up to three tries per block; ok ends false if any block
  // never arrives.
  for (int b = 0; b < kBlocksPerPage; ++b) {
    bool got = false;
    for (int attempt = 0; attempt < kReadTries && !got; ++attempt) {
      Mcu4Block block{};
      MCU4ReadFlash32B(Tag, Port, address_, static_cast<std::uint16_t>(b * kMcu4BlockSize),
                       static_cast<std::uint16_t>(page), block, got);
      if (got) {
        std::copy(block.begin(), block.end(), bytes.begin() + b * kMcu4BlockSize);
      } else {
        Pause(kBlockRetryPauseMs);
      }
    }
    if (!got) ok = false;
  }
  // A partial read never overwrites the stored page.
  if (ok && page >= 0 && page < TFlash::kPageCount) ReplaceMicroPage(page, bytes);
  if (withText && ok) {
    const QString file = ErrorDir + QStringLiteral("Flash") + QString::number(page) + QStringLiteral(".txt");
    QByteArray line(reinterpret_cast<const char*>(bytes.data()), TFlash::kPageSize);
    line += "\r\n";
    // The old file is removed first, then the raw page bytes plus CRLF are written through a
    // temporary file.
    QFile::remove(file);
    zov::WriteFileAtomic(file, line);
  }
  return ok;
}

// On the card thread: the save copies the image under its lock and writes the file
// through a fresh temporary with a flush to disk, which would hold the screen.
void MicroFilTread::SaveProjectFile() { SaveMicroImage(MicroProjectFilePath()); }

void MicroFilTread::Notice(const QString& text, int colour, int kind, int washer) {
  // A negative washer means byte 21 of page 0 plus one.
  if (washer < 0) washer = MicroFlashImage.Byte(0, 21) + 1;
  ReportEvent(kind, washer, zov::Now(), text, 0, colour);
}

void MicroFilTread::ShowCaption(const QString& text) {
  Synchronize([text] {
    if (MicroFilIntake) MicroFilIntake->SetCaptionText(text);
  });
}

void MicroFilTread::ShowPageProgress(int page, bool adding) {
  // Runs on the main thread; adding shows the page as being sent, otherwise the page is taken off
  // the transfer window's list.
  Synchronize([page, adding] {
    if (FlashUpdate == nullptr) return;
    if (adding) {
      FlashUpdate->ShowSending(page);
    } else {
      FlashUpdate->RemovePage(page);
    }
  });
}

void MicroFilTread::ReportEvent(int kind, int washer, QDateTime time, const QString& text, int eventNumber,
                                int colour) {
  const QDate today = zov::Now().date();
  // The card's events carry no year; a time the caller already placed in an earlier year
  // stays where it is.
  if (time.date().year() == today.year() && today.month() < time.date().month()) time = time.addMonths(-12);
  // An event from a day other than today is treated as historical: it is filed instead of being
  // shown, and each one is counted in the caption.
  if (time.date() != today) {
    ++historicalCount_;
    const QString defaultText = kind == 1 ? TranslatedErrorText(eventNumber) : TranslatedEventText(eventNumber);
    const QString line = QStringLiteral("M") + QString::number(washer) + QLatin1Char(';') + QString::number(colour) +
                         QLatin1Char(';') + time.time().toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(';') +
                         QString::number(eventNumber) + QLatin1Char(';') + defaultText + QLatin1Char(';') + text;
    // Errors go to day file '2' and events to day file '1', both for the event's own date. The
    // same line also goes into the year's FlashUpload log.
    AppendDayFileLine(kind == 1 ? QLatin1Char('2') : QLatin1Char('1'), time.date(), line);
    const QString dateFormat = QStringLiteral("dd.MM.yyyy");
    AppendLogLine(ErrorDir + QStringLiteral("FlashUpload") + QString::number(today.year()) + QStringLiteral(".Txt"),
                  QStringLiteral("ComputerDate;MCUDate;DataString"),
                  today.toString(dateFormat) + QLatin1Char(';') + time.date().toString(dateFormat) +
                      QLatin1Char(';') + line);
    ShowCaption(today.toString(dateFormat) + QStringLiteral(" System tied up by recive historical evenst :") +
                QString::number(historicalCount_));
    // The service mail is queued only once, because setting ReadFromFlash stops any later mail.
    if (!ReadVarFilBool(QStringLiteral("Program"), QStringLiteral("ReadFromFlash"), false)) {
      const QString project = ReadVarFil(QStringLiteral("counters"), QStringLiteral("Projectname"), QString());
      QueueOutboxMessage(QString::fromLatin1(kMakerServiceMailAddress),
                         QStringLiteral("Leser data fra flash  ") + project);
      WriteIniBool(QStringLiteral("VarFil"), QStringLiteral("Program"), QStringLiteral("ReadFromFlash"), true);
    }
    return;
  }
  // The first event from today closes a run of historical events: the caption shows the total and
  // the count starts again from zero.
  if (historicalCount_ > 0) {
    ShowCaption(QStringLiteral("Total number of historical evenst recived:") + QString::number(historicalCount_));
    historicalCount_ = 0;
  }
  MicroMessage m;
  m.isError = kind == 1;
  m.machine = washer;
  m.time = time;
  m.detail = text;
  m.number = eventNumber;
  m.colour = colour;
  // The message is captured by value, so it stays valid after this method returns.
  Synchronize([m] {
    if (MicroFilIntake) MicroFilIntake->TakeMessage(m);
  });
}

// The thread is created without a parent, so the caller owns it and starts it.
QThread* CreateMicroFilTread() { return new MicroFilTread(); }
