#pragma once
// The pumps window and the process pictures as the washer tests stand them in: every call
// is kept, in order, as one text, and they are installed through the washer and tunnel
// tables of neighbour_services.h for the life of the object.
#include <QString>
#include <QStringList>

#include <mutex>

#include "shell/neighbour_services.h"

namespace zov::test {

class RecordingScreens : public TPumpsAndCntOps, public TMaskinprosessOps {
 public:
  RecordingScreens() : tunnelPicture_(*this) {
    WasherDosing().PumpsWindow = [this]() -> TPumpsAndCntOps* { return this; };
    WasherDosing().WasherPicture = [this]() -> TMaskinprosessOps* { return this; };
    TunnelDosing().TunnelPicture = [this]() -> TTunnelprosessform2Ops* { return &tunnelPicture_; };
  }
  ~RecordingScreens() override {
    WasherDosing().PumpsWindow = nullptr;
    WasherDosing().WasherPicture = nullptr;
    TunnelDosing().TunnelPicture = nullptr;
  }
  RecordingScreens(const RecordingScreens&) = delete;
  RecordingScreens& operator=(const RecordingScreens&) = delete;

  // "run(machine,mcu,counter,A,B,time,counted,mode) <line>"
  void ShowPumpRun(int machine, std::uint8_t a, std::uint8_t b, int step, int dosingGroup, int c,
                   const QString& rowText, int d, std::uint8_t e) override {
    Record(QStringLiteral("run(%1,%2,%3,%4,%5,%6,%7,%8) ")
               .arg(machine)
               .arg(a)
               .arg(b)
               .arg(step)
               .arg(dosingGroup)
               .arg(c)
               .arg(d)
               .arg(e) +
           rowText);
  }
  // "washer(group,washer,element) kind=value"
  void ShowPumpState(int pumpGroup, int washer, int pump, int kind, int value) override {
    Record(QStringLiteral("washer(%1,%2,%3) %4=%5").arg(pumpGroup).arg(washer).arg(pump).arg(kind).arg(value));
  }
  void ShowColumnProgress(int pumpGroup, int washer, int kind, int value) override {
    Record(QStringLiteral("progress(%1,%2) %3=%4").arg(pumpGroup).arg(washer).arg(kind).arg(value));
  }

  QStringList Calls() const {
    std::lock_guard<std::mutex> guard(lock_);
    return calls_;
  }
  // The calls that begin with `head`.
  QStringList CallsOf(const QString& head) const {
    QStringList out;
    for (const QString& call : Calls())
      if (call.startsWith(head)) out << call;
    return out;
  }
  void Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    calls_.clear();
  }

 private:
  // The tunnel picture's calls go to the same list.
  class TunnelPicture : public TTunnelprosessform2Ops {
   public:
    explicit TunnelPicture(RecordingScreens& owner) : owner_(owner) {}
    void ShowDropProgram(int tunnel, int program) override {
      owner_.Record(QStringLiteral("drop(%1) %2").arg(tunnel).arg(program));
    }
    // "tunnel(tunnel,element,group) kind=value"
    void ShowPumpState(int tunnel, int processNumber, int group, int kind, int value) override {
      owner_.Record(
          QStringLiteral("tunnel(%1,%2,%3) %4=%5").arg(tunnel).arg(processNumber).arg(group).arg(kind).arg(value));
    }

   private:
    RecordingScreens& owner_;
  };

  void Record(const QString& call) {
    std::lock_guard<std::mutex> guard(lock_);
    calls_ << call;
  }

  mutable std::mutex lock_;
  QStringList calls_;
  TunnelPicture tunnelPicture_;
};

}  // namespace zov::test
