/*
 * Carries each screen update of a dosing thread over to the main thread. A public method copies
 * its arguments into the object's marshalling fields. Call then hands a lambda that reads those
 * fields to the thread's synchronizer, or else to RunInMainThread. Inside that lambda, a lookup
 * from the anonymous namespace finds the window to call. The hand-over blocks until the lambda has
 * run, so a read copies its results out of the same fields right after Call returns. When a lookup
 * is empty or finds no window, the update does nothing.
 */
#include "shell/screen_updates.h"

#include <QCoreApplication>
#include <QThread>

// The main thread runs the call directly: queueing it to itself with a blocking connection could
// never finish. With no application object there is no main thread to hand over to, so the call
// also runs in place.
bool RunInMainThread(const std::function<void()>& call) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) {
    call();
    return true;
  }
  // Once closing down, the main thread may no longer serve queued calls, so the worker would wait
  // for ever; the call is dropped and false returned instead.
  if (QCoreApplication::closingDown()) return false;
  // Queued onto the application object, which lives in the main thread; the worker sleeps until
  // the functor has run there.
  return QMetaObject::invokeMethod(app, call, Qt::BlockingQueuedConnection);
}

// A function-local static, so every TScreenUpdates shares the one table the main window fills in.
ScreenTargets& CurrentScreenTargets() {
  static ScreenTargets targets;
  return targets;
}

namespace {

// An empty lookup and a lookup that returns null both give nullptr; every caller tests it, so a
// washer without a frame loses the update.
TMaskinFrameOps* WasherFrame(int washer) {
  const auto& lookup = CurrentScreenTargets().washerFrame;
  return lookup ? lookup(washer) : nullptr;
}

TGrafFormOps* TunnelView() {
  const auto& lookup = CurrentScreenTargets().tunnelView;
  return lookup ? lookup() : nullptr;
}

// The tunnel picture, washer picture and pumps window come from the neighbour tables rather than
// from ScreenTargets.
TTunnelprosessform2Ops* TunnelPicture() {
  const auto& lookup = TunnelDosing().TunnelPicture;
  return lookup ? lookup() : nullptr;
}

TMaskinprosessOps* WasherPicture() {
  const auto& lookup = WasherDosing().WasherPicture;
  return lookup ? lookup() : nullptr;
}

TPumpsAndCntOps* PumpsWindow() {
  const auto& lookup = WasherDosing().PumpsWindow;
  return lookup ? lookup() : nullptr;
}

}  // namespace

TScreenUpdates::TScreenUpdates(Synchronizer synchronize) : synchronize_(std::move(synchronize)) {}

// The main half is moved into the thread's own synchronizer when one was given, so a TMCU heir is
// served by the main window's wait loop instead of the queued call.
void TScreenUpdates::Call(std::function<void()> mainHalf) {
  if (synchronize_)
    synchronize_(std::move(mainHalf));
  else
    RunInMainThread(mainHalf);
}

void TScreenUpdates::ShowWasherState(int machine, int kilo, int classification, int dosingGroup, int customer,
                                     int okFlag, const QString& statusText, const QString& messageLines) {
  int_[0] = machine;
  int_[1] = kilo;
  int_[2] = classification;
  int_[3] = dosingGroup;
  int_[4] = customer;
  lastOkFlag_ = okFlag;
  text_ = statusText;
  lastMessageLines_ = messageLines;
  // The time slot gets -1, the same marker ShowWasherDosingTime passes in the batch slots, so each
  // update changes only its own fields on the frame.
  Call([this] {
    if (TMaskinFrameOps* frame = WasherFrame(int_[0]))
      frame->ShowMachineState(int_[1], int_[2], int_[3], int_[4], -1, lastOkFlag_, text_, lastMessageLines_);
  });
}

void TScreenUpdates::ShowWasherDosingTime(int machine, int calculatedTime, const QString& statusText) {
  int_[0] = machine;
  int_[1] = calculatedTime;
  text_ = statusText;
  // lastOkFlag_ and lastMessageLines_ are not reset here, so the frame is shown again with the
  // flag and lines of the previous ShowWasherState.
  Call([this] {
    if (TMaskinFrameOps* frame = WasherFrame(int_[0]))
      frame->ShowMachineState(-1, -1, -1, -1, int_[1], lastOkFlag_, text_, lastMessageLines_);
  });
}

void TScreenUpdates::ReadWasherOperatorValues(int machine, int& kilo, int& classification, int& dosingGroup,
                                              int& customer) {
  int_[0] = machine;
  // A call that does not get through leaves no values, not those of an earlier update.
  int_[1] = int_[2] = int_[3] = int_[4] = -1;
  Call([this] {
    if (TMaskinFrameOps* frame = WasherFrame(int_[0])) frame->ReadOperatorValues(int_[1], int_[2], int_[3], int_[4]);
  });
  // Safe to read here because Call has waited for the main half; a missing frame leaves the -1 set
  // above.
  kilo = int_[1];
  classification = int_[2];
  dosingGroup = int_[3];
  customer = int_[4];
}

void TScreenUpdates::ShowPumpRun(int machine, std::uint8_t a, std::uint8_t b, int step, int dosingGroup, int c,
                                 const QString& rowText, int d, std::uint8_t e) {
  int_[0] = machine;
  byte_[0] = a;
  byte_[1] = b;
  int_[1] = step;
  int_[2] = dosingGroup;
  int_[3] = c;
  text_ = rowText;
  int_[4] = d;
  byte_[2] = e;
  Call([this] {
    if (TPumpsAndCntOps* pumps = PumpsWindow())
      pumps->ShowPumpRun(int_[0], byte_[0], byte_[1], int_[1], int_[2], int_[3], text_, int_[4], byte_[2]);
  });
}

void TScreenUpdates::ReadBagData(std::uint8_t viewRow, int tunnel, int module, std::uint8_t clearFlag,
                                 TBagData& data) {
  byte_[0] = viewRow;
  int_[0] = tunnel;
  int_[1] = module;
  byte_[1] = clearFlag;
  // The caller's record goes into bag_ first, so when no view answers, the copy back below returns
  // it unchanged.
  bag_ = data;
  Call([this] {
    if (TGrafFormOps* view = TunnelView()) view->ReadBagData(byte_[0], int_[0], int_[1], byte_[1] != 0, bag_);
  });
  data = bag_;
}

void TScreenUpdates::ShowBagData(std::uint8_t viewRow, int tunnel, int module, int program, int customer,
                                 double kilo) {
  byte_[0] = viewRow;
  int_[0] = tunnel;
  int_[1] = module;
  int_[2] = program;
  int_[3] = customer;
  real_[0] = kilo;
  Call([this] {
    if (TGrafFormOps* view = TunnelView()) view->ShowBagData(byte_[0], int_[0], int_[1], real_[0], int_[2], int_[3]);
    // Row 0 at module 1 is the loading place: only there does the tunnel picture also get the drop
    // program, taken from int_[2], with the tunnel from int_[0].
    if (byte_[0] == 0 && int_[1] == 1)
      if (TTunnelprosessform2Ops* picture = TunnelPicture()) picture->ShowDropProgram(int_[0], int_[2]);
  });
}

void TScreenUpdates::ShowModuleMeasurement(std::uint8_t flag, int tunnel, int module, int kind, double tenths,
                                           double secondValue) {
  byte_[0] = flag;
  int_[0] = tunnel;
  int_[1] = module;
  int_[2] = kind;
  real_[0] = tenths;
  real_[1] = secondValue;
  Call([this] {
    if (TGrafFormOps* view = TunnelView())
      view->ShowModuleMeasurement(byte_[0] != 0, int_[0], int_[1], int_[2], real_[0], real_[1]);
  });
}

void TScreenUpdates::MoveBagData(std::uint8_t viewRow, int tunnel, int module, std::uint8_t destinationKind,
                                 int destinationTunnel, int destinationModule, bool clear) {
  byte_[0] = viewRow;
  int_[0] = tunnel;
  int_[1] = module;
  byte_[1] = destinationKind;
  int_[2] = destinationTunnel;
  int_[3] = destinationModule;
  byte_[2] = clear ? 1 : 0;
  Call([this] {
    if (TGrafFormOps* view = TunnelView())
      view->MoveBagData(byte_[0], int_[0], int_[1], byte_[1], int_[2], int_[3], byte_[2] != 0);
  });
}

void TScreenUpdates::MoveBagsForward(std::uint8_t flagA, int tunnel, int a, int b, std::uint8_t flagB, int c,
                                     int d) {
  byte_[0] = flagA;
  int_[0] = tunnel;
  int_[1] = a;
  int_[2] = b;
  byte_[1] = flagB;
  int_[3] = c;
  int_[4] = d;
  Call([this] {
    if (TGrafFormOps* view = TunnelView())
      view->MoveBagsForward(byte_[0], int_[0], int_[1], int_[2], byte_[1], int_[3], int_[4]);
  });
}

void TScreenUpdates::ShowTunnelStatus(int tunnel, int kind, const QString& text) {
  int_[0] = tunnel;
  int_[1] = kind;
  text_ = text;
  Call([this] {
    if (TGrafFormOps* view = TunnelView()) view->ShowTunnelStatus(int_[0], int_[1], text_);
  });
}

void TScreenUpdates::UpdateModuleTimer(int tunnel, int module, int seconds) {
  // Checked before any field is written, so a module of 0 or 22 costs neither a field write nor a
  // hand-over to the main thread.
  if (module < kFirstModule || module > kLastModule) return;
  int_[0] = tunnel;
  int_[1] = module;
  int_[2] = seconds;
  Call([this] {
    if (TGrafFormOps* view = TunnelView()) view->UpdateModuleTimer(int_[0], int_[1], int_[2]);
  });
}

void TScreenUpdates::ShowTunnelRunState(int tunnel, int state, double time, int further) {
  int_[0] = tunnel;
  int_[1] = state;
  real_[0] = time;
  int_[2] = further;
  // int_[2] is stored but the view call takes only tunnel, state and time.
  Call([this] {
    if (TGrafFormOps* view = TunnelView()) view->ShowTunnelRunState(int_[0], int_[1], real_[0]);
  });
}

void TScreenUpdates::ReloadTunnel(int tunnel) {
  int_[0] = tunnel;
  Call([this] {
    if (TGrafFormOps* view = TunnelView()) view->ReloadTunnel(int_[0]);
  });
}

void TScreenUpdates::SetColumnState(int tunnel, int module, int column, int state) {
  if (module > kLastModule) return;
  int_[0] = tunnel;
  // Below-range modules are shown on module 1, e.g. module 0 becomes 1; module 22 already returned
  // above.
  int_[1] = module < kFirstModule ? kFirstModule : module;
  int_[2] = column;
  int_[3] = state;
  Call([this] {
    if (TGrafFormOps* view = TunnelView()) view->SetColumnState(int_[0], int_[1], int_[2], int_[3]);
  });
}

void TScreenUpdates::ShowProcessPump(std::uint8_t isWasher, int machine, int number, int pumpGroup, int kind,
                                     int value) {
  byte_[0] = isWasher;
  int_[0] = machine;
  int_[1] = number;
  int_[2] = pumpGroup;
  int_[3] = kind;
  int_[4] = value;
  Call([this] {
    // The two pictures take the same values in a different order: the washer picture gets the pump
    // group first, the tunnel picture the machine first.
    if (byte_[0] != 0) {
      if (TMaskinprosessOps* picture = WasherPicture())
        picture->ShowPumpState(int_[2], int_[0], int_[1], int_[3], int_[4]);
    } else if (TTunnelprosessform2Ops* picture = TunnelPicture()) {
      picture->ShowPumpState(int_[0], int_[1], int_[2], int_[3], int_[4]);
    }
  });
}

void TScreenUpdates::ShowColumnProgress(int unused, int pumpGroup, int washer, int kind, int value) {
  int_[0] = unused;
  int_[1] = pumpGroup;
  int_[2] = washer;
  int_[3] = kind;
  int_[4] = value;
  Call([this] {
    // int_[0] is stored but not passed on; the picture gets pump group, washer, kind and value.
    if (TMaskinprosessOps* picture = WasherPicture()) picture->ShowColumnProgress(int_[1], int_[2], int_[3], int_[4]);
  });
}
