#pragma once
// The services above the MCU layer as a test stands them in: every call is recorded with
// whether it ran in the main thread, so a test sees both what a worker thread asked for
// and that it went through the main thread. Installed for the life of the object.
#include "mcu/main_window_services.h"

#include <QCoreApplication>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace zov::test {

class RecordingThreadServices : public MessageListServices, public MainWindowServices, public AnalogStopService {
 public:
  struct Call {
    QString what;  // "AddEventLine", "SetStandingMessage", ...
    bool flag = false;
    int a = 0, b = 0, c = 0;
    double value = 0;
    QString text;
    bool inMainThread = false;
  };

  RecordingThreadServices() {
    SetMessageListServices(this);
    SetMainWindowServices(this);
    SetAnalogStopService(this);
  }
  ~RecordingThreadServices() override {
    SetMessageListServices(nullptr);
    SetMainWindowServices(nullptr);
    SetAnalogStopService(nullptr);
  }
  RecordingThreadServices(const RecordingThreadServices&) = delete;
  RecordingThreadServices& operator=(const RecordingThreadServices&) = delete;

  void AddEventLine(bool isError, const QString& line) override {
    Record({QStringLiteral("AddEventLine"), isError, 0, 0, 0, 0, line});
  }
  void SetStandingMessage(int slot, const QString& text) override {
    Record({QStringLiteral("SetStandingMessage"), false, slot, 0, 0, 0, text});
  }
  void ActivateAlarmRelays(int mcu, int relay, int seconds) override {
    Record({QStringLiteral("ActivateAlarmRelays"), false, mcu, relay, seconds});
  }
  void AddProduction(int count, double kilos) override {
    Record({QStringLiteral("AddProduction"), false, count, 0, 0, kilos});
  }
  void ShowProduction(double value) override { Record({QStringLiteral("ShowProduction"), false, 0, 0, 0, value}); }
  void AnalogStopUntil() override { Record({QStringLiteral("AnalogStopUntil")}); }
  // Text: "program/dosing group/customer/ok flag|status|messages".
  void ShowWasherState(int machine, int kilo, int classification, int dosingGroup, int customer, int okFlag,
                       const QString& statusText, const QString& messageLines) override {
    Record({QStringLiteral("ShowWasherState"), false, machine, kilo, classification, 0,
            QStringLiteral("%1/%2/%3/%4|%5|%6")
                .arg(classification)
                .arg(dosingGroup)
                .arg(customer)
                .arg(okFlag)
                .arg(statusText, messageLines)});
  }
  // Text: "program/customer".
  void ShowBagData(int viewRow, int tunnel, int module, int program, int customer, double kilo) override {
    Record({QStringLiteral("ShowBagData"), false, viewRow, tunnel, module, kilo,
            QString::number(program) + QLatin1Char('/') + QString::number(customer)});
  }
  // Text: "water/air", a and b the colours.
  void ShowPressures(const QString& water, int waterColour, const QString& air, int airColour) override {
    Record({QStringLiteral("ShowPressures"), false, waterColour, airColour, 0, 0, water + QLatin1Char('/') + air});
  }
  int CountQueuedWashers() override {
    Record({QStringLiteral("CountQueuedWashers")});
    return queuedWashers.load();
  }
  // Text: the warning, empty when it was hidden.
  void ShowTimeBasedWarning(const QString& text) override {
    Record({QStringLiteral("ShowTimeBasedWarning"), false, 0, 0, 0, 0, text});
  }
  // What CountQueuedWashers answers.
  std::atomic<int> queuedWashers{0};

  // Runs in the main thread at the next recorded call, inside it (before it is recorded).
  void OnNextCall(std::function<void()> action) {
    std::lock_guard<std::mutex> guard(lock_);
    onNext_ = std::move(action);
  }

  std::vector<Call> Calls() const {
    std::lock_guard<std::mutex> guard(lock_);
    return calls_;
  }
  size_t Count() const {
    std::lock_guard<std::mutex> guard(lock_);
    return calls_.size();
  }

 private:
  void Record(Call call) {
    const QCoreApplication* app = QCoreApplication::instance();
    call.inMainThread = app && QThread::currentThread() == app->thread();
    std::function<void()> action;
    {
      std::lock_guard<std::mutex> guard(lock_);
      action = std::move(onNext_);
      onNext_ = nullptr;
    }
    if (action) action();
    std::lock_guard<std::mutex> guard(lock_);
    calls_.push_back(std::move(call));
  }

  mutable std::mutex lock_;
  std::vector<Call> calls_;
  std::function<void()> onNext_;
};

}  // namespace zov::test
