#pragma once
// MicroFilTread: the worker that talks to the central Micro card. Each turn it takes the
// Micro screen's flash request, waits, polls the card, runs the day summary when the
// main window asks for it, and does one step of the current flash transfer: whole-image
// writes and reads, chart and log reads, or, when idle, the write of one page the screen
// marked. It also writes the thread's event lines, which reach the screen through the
// main thread or, for events read late from the card, the day files.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

#include "core/record_layouts.h"
#include "mcu/mcu4_commands.h"
#include "mcu/mcu_thread.h"

class TMicroScreenOps;
class TMicroMessageIntake;
class TMicroStatusDisplay;
class TMicroPressure;

// The Micro screen's controls and event intake as the card thread reaches them (main
// thread). Set by the screen when it is built; nullptr leaves the calls out.
extern TMicroScreenOps* MicroFilScreen;
extern TMicroMessageIntake* MicroFilIntake;
// The screen's status display and its pressure panel (main thread), set as the two above.
extern TMicroStatusDisplay* MicroFilStatus;
extern TMicroPressure* MicroFilPressure;

inline constexpr int kWashEventSize = 9;
inline constexpr int kWashEventBatchSize = 4 * kWashEventSize;
using WashEventBatch = std::array<std::uint8_t, kWashEventBatchSize>;

inline constexpr int kMicroWasherSlots = 12;

// Windows colour values of the thread's notices.
inline constexpr int kMicroNoticeGreen = 0x008000;
inline constexpr int kMicroNoticeRed = 0x0000FF;
inline constexpr int kMicroNoticeBlue = 0xFF0000;
inline constexpr int kMicroNoticeMagenta = 0xFF00FF;

class MicroFilTread : public TMCU {
  Q_OBJECT
 public:
  explicit MicroFilTread(QObject* parent = nullptr);

  void SaveState() override;

  // One turn of the loop after the start: request, wait, poll, day summary, transfer step.
  void Turn();
  // Main thread: takes the screen's request over and shows the transfer's progress.
  void TakeFlashRequest();
  // Sleeps 1 s n times; ends early on a stop request.
  void WaitSeconds(int n);
  // True when every block went to the card.
  bool WriteFlashPage(int page);
  bool ReadFlashPage(int page, bool withText);
  // kind 0 event, 1 error; colour a Windows colour value.
  void ReportEvent(int kind, int washer, QDateTime time, const QString& text, int eventNumber, int colour);

  // What the loop keeps, for the screen and the tests.
  int Mode() const { return mode_; }
  int CurrentPage() const { return page_; }
  int Turns() const { return turns_.load(); }
  int CardAddress() const { return address_; }

  // Per washer (1..12): the wash start, the step code and the two lists kept in the
  // error folder.
  struct WasherState {
    QDateTime washStart;
    int step = 0;
    std::int64_t stepTick = 0;
    QStringList stepTimeline;  // <w>_Tidlistelog.txt
    QStringList measurements;  // <w>_listelog.txt
  };
  const WasherState& Washer(int w) const { return washers_[static_cast<std::size_t>(w - 1)]; }
  WasherState& Washer(int w) { return washers_[static_cast<std::size_t>(w - 1)]; }
  int TotalGrams = 0;
  int LoggChk = 0;

  // The status poll and the day summary; each also counts its calls.
  virtual void PollCardStatus();
  virtual void RunDaySummary();
  std::atomic<int> statusPolls{0};
  std::atomic<int> daySummaries{0};

  // What the status poll keeps from one turn to the next.
  struct PollState {
    int cursor = 1;      // the washer of this poll's measurement list and card status
    int errorCount = 0;  // failed slave-status reads in a row
    int activeProduct = 0;
    int column = 0;
    int runId = 0;
    std::uint32_t motorSum = 0;
    int motorValue = 0;
    std::uint32_t ioSum = 0;
    std::array<std::array<std::uint16_t, 4>, kMicroWasherSlots> mvcValues{};
    std::uint16_t mvcResetMask = 0;
    int pumpCursor = 1;
    bool counterRead = false;  // a pump counter came in since the start
    Mcu4SlaveStatus last;      // the last good slave status
  };
  PollState Poll;

  // The wash events of one batch of four records, in order.
  void IntakeWashEvents(const WashEventBatch& batch);
  // A LogE record of a program start or a dosing step.
  void WriteWashStepRecord(int washer, int code, const QDateTime& time, const QString& recipeNameField, int recipe);
  // The report data, the end record, the dosing-error record and the production count of
  // a finished batch.
  void WriteBatchReport(int washer, int code, const QDateTime& endTime, const QString& amounts,
                        const QString& recipeNameField, int kilo, int recipe);
  // The record buffers of the batch records; each writer sets the fields it owns.
  LogERecord LogE;
  LogFRecord LogF;
  // A batch taken in whose confirm the card never got: when the card hands the same bytes
  // again it is only confirmed.
  std::optional<WashEventBatch> unconfirmedBatch;

 protected:
  void Execute() override;

 private:
  void StepTransfer();
  void WriteAll();
  void ReadAll();
  void ReadNewChart();
  void ReadLogs();
  void ReadVersionList();
  void WriteCharts();
  void ReadRecipeNamePages();
  void WriteMarkedPage();
  void AdvanceWholeImagePage();
  void ClearSkippedPagesFromList();

  void ProgramStart(int washer, std::uint8_t* record, const QDateTime& time);
  void DosingStep(int washer, const std::uint8_t* record, const QDateTime& time);
  void CardMessage(int washer, const std::uint8_t* record, const QDateTime& time);
  void ProgramEnd(int washer, const std::uint8_t* record, QDateTime time);
  void ReadWashEvents(bool statusRead);
  void ShowCardStatus(const Mcu4SlaveStatus& s);
  void WriteWashTimeTexts();
  void ReadNextPumpCounter();
  void WriteCounterRecords();
  void LogMvcResets(int group, const std::array<std::uint16_t, 5>& words);
  void LogMotorAndIoValues();
  void WriteCountersDayFile();

  void ShowCaption(const QString& text);
  void ShowPageProgress(int page, bool adding);
  void Notice(const QString& text, int colour, int kind = 0, int washer = -1);
  void SaveProjectFile();
  bool ReloadInitVariables(const QDateTime& stamp);

  int address_ = 33;
  int washerCount_ = 0;
  int mode_ = 0;
  int page_ = 0;
  int highestPage_ = 56;
  bool transferFailed_ = false;
  int historicalCount_ = 0;
  std::int64_t counterRecordTick_ = 0;
  std::atomic<int> turns_{0};
  std::array<WasherState, kMicroWasherSlots> washers_;
};

// The factory the main window's thread table calls.
QThread* CreateMicroFilTread();
