/*
 * Holds the tunnel view's bag positions and panels in memory, without widgets, and keeps each
 * position in step with its graf record. The constructor builds three frames per tunnel (loading,
 * tunnel, outlet), reads the tunnel settings and loads every position from its record. Each thread
 * operation changes a position or panel, writes a changed position back through SaveModule, and
 * for tunnel frames also updates the module record. It then fires positionChanged or panelsChanged
 * so the window repaints. State is shared through frames_ [tunnel][kind], panels_ [tunnel] and
 * per-tunnel globals such as TunnelCodeZero and ShownModuleTemperature.
 */
#include "tunnel/tunnel_view_model.h"

#include <QTime>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/record_files.h"
#include "core/record_layouts.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/translation.h"
#include "platform/clock.h"
#include "tunnel/cbw_tables.h"

namespace {

// Section whose numbered entries GrafText looks up.
constexpr char kGrafFormSection[] = "GrafForm";
// How long one held mark keeps a module's dosing timer running.
constexpr std::int64_t kHeldMarkMs = 1500;

// The translated text of entry number in the GrafForm section, with text as its fallback.
QString GrafText(int number, const char* text) {
  return TranslateSectionText(QLatin1String(kGrafFormSection), number, QString::fromUtf8(text));
}

// Caps a configured count to 0..kViewModules, so no frame gets more positions than the per-module
// channel arrays in TunnelPanels can index.
int ClampedCount(int count) { return std::clamp(count, 0, kViewModules); }

// A program or customer field as a number: 0 when it is none.
int FieldNumber(const QString& text) {
  // Text that TextToInt rejects, such as an empty field, reads as 0.
  int value = 0;
  return TextToInt(text.trimmed(), &value) ? value : 0;
}

// "0.#": at most one decimal, none when it is whole.
QString OneOptionalDecimal(double value) {
  // Rounds to tenths before testing for a whole number: 7.34 gives 73 tenths, which is not whole,
  // so 7.3 goes to FormatFixed with one decimal; 6.98 gives 70 tenths and prints "7".
  const double tenths = std::nearbyint(value * 10.0);
  if (std::fmod(tenths, 10.0) == 0.0) return QString::number(static_cast<long long>(tenths / 10.0));
  return FormatFixed(tenths / 10.0, 0, 1);
}

// Panel texts are trimmed before parsing, so padded numbers still parse.
double PanelNumber(const QString& text) { return ParseFloatText(text.trimmed()); }

// Does nothing when no picture lookup is set or the lookup returns no form.
void PictureShowsModuleProgram(int tunnel, int module, int program) {
  if (const auto& lookup = TunnelDosing().TunnelPicture)
    if (TTunnelprosessform2Ops* picture = lookup()) picture->ShowModuleProgram(tunnel, module, program);
}

// Record fields firstValue and secondValue carry a double as 8 raw bytes in the host's byte order;
// memcpy copies them without breaking type aliasing.
double DoubleFromBytes(const std::array<std::uint8_t, 8>& bytes) {
  double value = 0;
  std::memcpy(&value, bytes.data(), sizeof value);
  return value;
}

std::array<std::uint8_t, 8> BytesFromDouble(double value) {
  std::array<std::uint8_t, 8> bytes{};
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

}  // namespace

// The kind is clamped, so a kind below 0 names a "Drop" frame and above 2 an "Out" frame; kind 1,
// tunnel 3 gives "Tunnel3".
QString ViewFrameName(int kind, int tunnel) {
  static const char* const kNames[] = {"Drop", "Tunnel", "Out"};
  return QLatin1String(kNames[std::clamp(kind, 0, 2)]) + QString::number(tunnel);
}

QString ShownKiloText(double kilo) {
  const double tenths = std::nearbyint(kilo * 10.0);
  if (kilo < 99.95 && std::fmod(tenths, 10.0) != 0.0) return FormatFixedComma(kilo, 4, 1);
  return IntToTextZero(static_cast<long long>(std::nearbyint(kilo)), 2);
}

// "12,3" becomes 12.3; value is left untouched when parsing fails, so callers preset their own
// fallback.
bool KiloTextValue(const QString& text, double& value) {
  QString number = CutAtColon(text).trimmed();
  number.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double v = number.toDouble(&ok);
  if (!ok || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// Loading and outlet frames read "Name" from the section named after the frame. The tunnel frame
// builds "Tunnel[:n]. Machine:M<washers+n>. name" unless OnlyMachineNames is set. With 2 tunnels
// and 4 washers, tunnel 2 gets "Tunnel:2. Machine:M6. " followed by its name.
QString ViewFrameCaption(int kind, int tunnel) {
  const QString name = ViewFrameName(kind, tunnel);
  if (kind != kFrameTunnel) return ReadVarFil(name, QStringLiteral("Name"), name);
  const QString section = TunnelSection(tunnel);
  const QString own = ReadVarFil(section, QStringLiteral("Name"), name);
  QString caption;
  if (ReadVarFilBool(QStringLiteral("Program"), QStringLiteral("OnlyMachineNames"), false)) {
    caption = own;
  } else {
    caption = TranslateText(QStringLiteral("Tunnel"));
    if (NumberOfTunnels >= 2) caption += QStringLiteral(":") + QString::number(tunnel);
    caption += QStringLiteral(". ") + TranslateText(QStringLiteral("Machine")) + QStringLiteral(":M") +
               QString::number(NumberOfWashers + tunnel) + QStringLiteral(". ") + own;
  }
  // Saved so that ShowTunnelStatus can restore this caption after an error message replaces it.
  WriteVarFil(section, QStringLiteral("CaptionName"), caption);
  return caption;
}

// Noon gives 0.5.
double TimeOfDayNow() { return zov::Now().time().msecsSinceStartOfDay() / 86400000.0; }

// Only the fraction of a day is shown: 1.25 gives "06:00:00", and floor makes -0.25 give
// "18:00:00". The modulo turns a round-up to a full day into 00:00:00.
QString DaysAsTimeText(double days) {
  double fraction = days - std::floor(days);
  const int ms = static_cast<int>(std::nearbyint(fraction * 86400000.0)) % 86400000;
  return QTime(0, 0).addMSecs(ms).toString(QStringLiteral("HH:mm:ss"));
}

TTunnelViewModel::TTunnelViewModel() {
  // Frames and panels are indexed by tunnel from 1, so the count must stay within kMaxTunnels.
  tunnels_ = std::clamp(NumberOfTunnels.load(), 0, kMaxTunnels);
  for (int n = 1; n <= tunnels_; ++n) {
    const QString section = TunnelSection(n);
    // CodeZero defaults to true; MoveBagData reads it when a bag moves from loading into the
    // tunnel.
    TunnelCodeZero[n] = ReadVarFilBool(section, QStringLiteral("CodeZero"), true);
    // The outlet frame always has one position.
    const int counts[3] = {ClampedCount(TunnelDropCount[n]), ClampedCount(TunnelModuleCount[n]), 1};
    for (int kind = 0; kind < 3; ++kind) {
      ViewFrame& f = frames_[static_cast<std::size_t>(n)][static_cast<std::size_t>(kind)];
      f.kind = kind;
      f.tunnel = n;
      // Record group per frame: tunnel 3 gives 3 for loading, 23 for tunnel and 43 for outlet.
      f.group = n + kind * 20;
      f.name = ViewFrameName(kind, n);
      // Loading frames ignore stored column states; LoadModules sets them all to 255.
      f.statesFromFile = kind != kFrameLoading;
      f.positions.assign(static_cast<std::size_t>(counts[kind]), BagPosition{});
      f.caption = ViewFrameCaption(kind, n);
      if (kind == kFrameTunnel) {
        f.modules.assign(static_cast<std::size_t>(counts[kind]), ModulePanels{});
        // Must follow modules.assign, since LoadTunnelSettings sizes its loop from the frame's
        // modules.
        LoadTunnelSettings(n);
        TunnelPanels& p = panels_[static_cast<std::size_t>(n)];
        p.water = ReadVarFil(section, QStringLiteral("WaterU"), QStringLiteral("0"));
        p.waterKg = ReadVarFil(section, QStringLiteral("WaterUKg"), QStringLiteral("0"));
        p.steam = ReadVarFil(section, QStringLiteral("SteamU"), QStringLiteral("0"));
        p.steamKg = ReadVarFil(section, QStringLiteral("SteamUKg"), QStringLiteral("0"));
      }
      // Runs after positions is sized, because LoadModules fills one position per record.
      LoadModules(f);
    }
  }
}

ViewFrame* TTunnelViewModel::Frame(int kind, int tunnel) {
  // Kinds 0..2 and tunnels 1..tunnels_ only; index 0 of frames_ is never used.
  if (tunnel < 1 || tunnel > tunnels_ || kind < 0 || kind > 2) return nullptr;
  return &frames_[static_cast<std::size_t>(tunnel)][static_cast<std::size_t>(kind)];
}

const ViewFrame* TTunnelViewModel::Frame(int kind, int tunnel) const {
  return const_cast<TTunnelViewModel*>(this)->Frame(kind, tunnel);
}

BagPosition* TTunnelViewModel::Position(int kind, int tunnel, int module) {
  ViewFrame* f = Frame(kind, tunnel);
  // Module numbers are 1-based; position [0] is module 1.
  if (!f || module < 1 || module > f->Count()) return nullptr;
  return &f->positions[static_cast<std::size_t>(module - 1)];
}

TunnelPanels* TTunnelViewModel::Panels(int tunnel) {
  if (tunnel < 1 || tunnel > tunnels_) return nullptr;
  return &panels_[static_cast<std::size_t>(tunnel)];
}

ModulePanels* TTunnelViewModel::Module(int tunnel, int module) {
  ViewFrame* f = Frame(kFrameTunnel, tunnel);
  // Only tunnel frames have module panels, so other kinds never reach a ModulePanels.
  if (!f || module < 1 || module > static_cast<int>(f->modules.size())) return nullptr;
  return &f->modules[static_cast<std::size_t>(module - 1)];
}

void TTunnelViewModel::Changed(int kind, int tunnel, int module) {
  // Both callbacks are optional; with none set, changes are only held and saved.
  if (positionChanged) positionChanged(kind, tunnel, module);
}

void TTunnelViewModel::PanelsChanged(int tunnel) {
  if (panelsChanged) panelsChanged(tunnel);
}

void TTunnelViewModel::ShowBagData(int kind, int tunnel, int module, double kilo, int program, int customer) {
  BagPosition* p = Position(kind, tunnel, module);
  if (!p) return;
  // A negative argument leaves that field as it was.
  if (program >= 0) p->program = IntToTextZero(program, 3);
  if (kilo >= 0) p->kilo = ShownKiloText(kilo);
  if (customer >= 0) p->customer = IntToTextZero(customer, 4);
  // Entering tunnel module 1 stamps the loading time of day.
  if (kind == kFrameTunnel && module == 1) p->loadingTime = TimeOfDayNow();
  SaveModule(*Frame(kind, tunnel), module);
  if (kind == kFrameTunnel) {
    double value = 0;
    // An unparsable kilo text reaches the module record as 0.
    KiloTextValue(p->kilo, value);
    UpdateModuleRecord(tunnel, module, false, value, FieldNumber(p->program), FieldNumber(p->customer));
  }
  Changed(kind, tunnel, module);
}

bool TTunnelViewModel::ReadBagData(int kind, int tunnel, int module, bool resetCounts, TBagData& data) {
  BagPosition* p = Position(kind, tunnel, module);
  if (!p) {
    // An invalid position is logged and leaves data untouched.
    AppendLogLine(DataDir + QStringLiteral("GrafFeil.Txt"), QStringLiteral("Graf, XRef feiloversikt"),
                  QStringLiteral("Invalid position: Samling=%1, Nr=%2, Posisjon=%3").arg(kind).arg(tunnel).arg(module));
    return false;
  }
  data.program = FieldNumber(p->program);
  double kilo = 0;
  data.kilo = KiloTextValue(p->kilo, kilo) ? kilo : 0;
  data.customer = FieldNumber(p->customer);
  // A failed run's mark (255) and every other state read back as set: a state the
  // byte cannot hold reads as that mark.
  for (int c = 0; c < kBagColumns; ++c) {
    const std::int32_t s = p->states[static_cast<std::size_t>(c)];
    data.columnStates[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(s < 0 || s > 255 ? 255 : s);
  }
  data.averages = p->average;
  data.minima = p->minimum;
  data.maxima = p->maximum;
  data.loadingTime = p->loadingTime;
  data.accumulatedTime = p->accumulatedTime;
  // Only counts are reset. The next RecordModuleSample then starts at n = 1, which sets the
  // average to the new value and resets minimum and maximum.
  if (resetCounts) p->count.fill(0);
  return true;
}

void TTunnelViewModel::ClearPosition(BagPosition& p) {
  p = BagPosition{};
  // A cleared position holds default texts and zero states and samples, but 1.0 in every channel
  // minimum.
  p.minimum.fill(1.0);
}

void TTunnelViewModel::MoveBagData(int sourceKind, int sourceTunnel, int sourceModule, int destinationKind,
                                   int destinationTunnel, int destinationModule, bool clear) {
  BagPosition* source = Position(sourceKind, sourceTunnel, sourceModule);
  BagPosition* destination = Position(destinationKind, destinationTunnel, destinationModule);
  if (!source || !destination) return;
  // Skips the copy when both arguments name the same position; it is still saved and reported.
  if (source != destination) *destination = *source;
  SaveModule(*Frame(destinationKind, destinationTunnel), destinationModule);
  if (destinationKind == kFrameTunnel) {
    double kilo = -1;
    // An unparsable kilo goes on as -1 rather than 0.
    if (!KiloTextValue(destination->kilo, kilo)) kilo = -1;
    const int program = FieldNumber(destination->program);
    UpdateModuleRecord(destinationTunnel, destinationModule, true, kilo, program, FieldNumber(destination->customer));
    PictureShowsModuleProgram(destinationTunnel, destinationModule, program);
  }
  Changed(destinationKind, destinationTunnel, destinationModule);
  // With CodeZero set on the destination tunnel, a bag moved from loading into the tunnel also
  // stays shown in the loading position.
  const bool keptForCodeZero =
      sourceKind == kFrameLoading && destinationKind == kFrameTunnel && TunnelCodeZero[destinationTunnel].load();
  if (clear && !keptForCodeZero && source != destination) {
    ClearPosition(*source);
    SaveModule(*Frame(sourceKind, sourceTunnel), sourceModule);
    Changed(sourceKind, sourceTunnel, sourceModule);
  }
}

// Works from the last module down, so each bag is copied before its place is overwritten. With
// first 1 and last 4, module 4 goes to the outlet, then 3 to 4 and 2 to 3, and 1 to 2, clearing
// only module 1. With outletModule 0 or less, the bag in last is overwritten without being passed
// on.
void TTunnelViewModel::MoveBagsForward(int kind, int tunnel, int first, int last, int outletKind, int outletTunnel,
                                       int outletModule) {
  if (outletModule > 0) MoveBagData(kind, tunnel, last, outletKind, outletTunnel, outletModule, true);
  for (int i = last - 1; i >= first; --i) MoveBagData(kind, tunnel, i, kind, tunnel, i + 1, i == first);
  // Closes the record file once after the batch of saves.
  CloseGrafRecFile();
}

void TTunnelViewModel::SetColumnState(int tunnel, int module, int column, int state) {
  BagPosition* p = Position(kFrameTunnel, tunnel, module);
  if (!p || column < 1 || column > kBagColumns) return;
  // The state is not saved here; it reaches the record at the position's next SaveModule.
  p->states[static_cast<std::size_t>(column - 1)] = state;
  Changed(kFrameTunnel, tunnel, module);
}

void TTunnelViewModel::UpdateModuleTimer(int tunnel, int module, int delta) {
  ModulePanels* m = Module(tunnel, module);
  if (!m) return;
  // delta 255 holds the timer, any other nonzero delta adds to or takes from the running dosing
  // count, and 0 resets this module's timer.
  if (delta == kModuleTimerHeld) {
    // The marks come about once a second; a mark outlasts the next one a little, so
    // the timer runs on without a gap whatever the phase of the view's tick.
    m->heldUntilMs = zov::TickMs() + kHeldMarkMs;
  } else if (delta != 0) {
    m->runningDosings += delta;
  } else {
    ResetModuleTimers(tunnel, module);
  }
}

void TTunnelViewModel::ResetModuleTimers(int tunnel, int module) {
  ViewFrame* f = Frame(kFrameTunnel, tunnel);
  if (!f) return;
  for (int m = 1; m <= static_cast<int>(f->modules.size()); ++m) {
    // A module below 1 resets every module of the tunnel; otherwise only the one named.
    if (module >= 1 && m != module) continue;
    ModulePanels& panel = f->modules[static_cast<std::size_t>(m - 1)];
    panel.timerSeconds = 0;
    panel.timerMaximum = 0;
    panel.heldUntilMs = 0;
    panel.timerText = QStringLiteral("000");
    Changed(kFrameTunnel, tunnel, m);
  }
  // The tunnel maximum is zeroed even for one module; ArtTimerTick rebuilds it from the modules'
  // maxima on its next tick. Frame succeeded, so tunnel indexes panels_ within range.
  panels_[static_cast<std::size_t>(tunnel)].tunnelMaximum = 0;
  PanelsChanged(tunnel);
}

void TTunnelViewModel::ArtTimerTick(int tunnel) {
  ViewFrame* f = Frame(kFrameTunnel, tunnel);
  TunnelPanels* panels = Panels(tunnel);
  // The panels pointer is only dereferenced after Frame succeeds, and Frame and Panels accept the
  // same tunnels.
  if (!f || !panels->artTimerRunning) return;
  const std::int64_t now = zov::TickMs();
  for (int m = 1; m <= static_cast<int>(f->modules.size()); ++m) {
    ModulePanels& panel = f->modules[static_cast<std::size_t>(m - 1)];
    // A module counts a second while it has running dosings or its last held mark is still in
    // time.
    if (panel.runningDosings > 0 || now < panel.heldUntilMs) {
      ++panel.timerSeconds;
      panel.timerMaximum = std::max(panel.timerMaximum, panel.timerSeconds);
      panel.timerText = IntToTextZero(panel.timerSeconds, 3);
      panel.timerYellow = true;
      Changed(kFrameTunnel, tunnel, m);
    } else if (panel.timerYellow) {
      panel.timerYellow = false;
      Changed(kFrameTunnel, tunnel, m);
    }
    panels->tunnelMaximum = std::max(panels->tunnelMaximum, panel.timerMaximum);
  }
  // Rewritten every tick: a tunnel maximum of 42 shows as the translated "Tim" followed by ":
  // 042".
  panels->timer = GrafText(201, "Tim") + QStringLiteral(": ") + IntToTextZero(panels->tunnelMaximum, 3);
  PanelsChanged(tunnel);
}

void TTunnelViewModel::ShowModuleMeasurement(bool record, int tunnel, int module, int kind, double value,
                                             double timeValue) {
  if (tunnel < 1 || tunnel > tunnels_) return;
  const QString section = TunnelSection(tunnel);
  // A module outside 1..kViewModules means the outlet's pH, given in tenths: 72 shows "7.2".
  if (module < 1 || module > kViewModules) {
    ViewFrame* out = Frame(kFrameOutlet, tunnel);
    out->outletpHText = OneOptionalDecimal(value * 0.1);
    out->outletpHHint = TranslateText(QStringLiteral("Actual pH value")) + QStringLiteral(" pH:") + out->outletpHText;
    out->outletpHVisible = true;
    Changed(kFrameOutlet, tunnel, 1);
    return;
  }
  ModulePanels* panel = Module(tunnel, module);
  if (!panel) return;
  ModuleRecord measurement;
  int channel = 0;
  // Kind 1 is a temperature rounded to whole degrees; kind 2 is pH in tenths; any other kind
  // returns before anything is merged or recorded.
  if (kind == 1) {
    const int degrees = static_cast<int>(std::nearbyint(value));
    panel->temperatureText = QString::number(degrees);
    panel->temperatureHint =
        TranslateText(QStringLiteral("Actual temperature")) + QStringLiteral(":") + panel->temperatureText +
        QStringLiteral(" \u00B0C");
    ShownModuleTemperature[tunnel][module] = degrees;
    measurement.temperature = degrees;
    measurement.kilo = timeValue;
    // The VarFil key TempModule<m> names the bag channel that keeps this measurement; 0 keeps
    // none.
    channel = ReadVarFilInt(section, QStringLiteral("TempModule") + QString::number(module), 0);
  } else if (kind == 2) {
    panel->pHText = OneOptionalDecimal(value * 0.1);
    panel->pHHint = TranslateText(QStringLiteral("Actual pH value")) + QStringLiteral(" pH:") + panel->pHText;
    // The shown pH is kept in units: 72 becomes 7.2.
    ShownModulepH[tunnel][module] = std::nearbyint(value) / 10.0;
    measurement.pH = static_cast<std::int32_t>(std::nearbyint(value));
    channel = ReadVarFilInt(section, QStringLiteral("pHModule") + QString::number(module), 0);
  } else {
    return;
  }
  MergeModuleRecord(tunnel, module, false, measurement);
  // Only a configured channel 1..kBagChannels gets a sample in the bag data.
  if (channel >= 1 && channel <= kBagChannels) RecordModuleSample(record, tunnel, module, channel, value, timeValue);
  Changed(kFrameTunnel, tunnel, module);
}

void TTunnelViewModel::RecordModuleSample(bool record, int tunnel, int module, int channel, double value,
                                          double timeValue) {
  BagPosition* p = Position(kFrameTunnel, tunnel, module);
  if (!p || channel < 1 || channel > kBagChannels) return;
  const auto c = static_cast<std::size_t>(channel - 1);
  // A running mean: with n = 3, an average of 60 and a value of 66, the average becomes
  // (60*2+66)/3 = 62. The first sample of a run sets minimum and maximum to its value. The 16-bit
  // count wraps to 0 after 65535 samples, and that step skips the average.
  if (record) {
    p->last[c] = value;
    p->count[c] = static_cast<std::uint16_t>(p->count[c] + 1);
    const int n = p->count[c];
    if (n > 0) p->average[c] = (p->average[c] * (n - 1) + value) / n;
    if (n == 1) {
      p->minimum[c] = p->maximum[c] = value;
    } else {
      p->minimum[c] = std::min(p->minimum[c], value);
      p->maximum[c] = std::max(p->maximum[c], value);
    }
  }
  // Time accumulates even when record is false.
  p->accumulatedTime += timeValue;
}

void TTunnelViewModel::ShowTunnelStatus(int tunnel, int kind, const QString& text) {
  TunnelPanels* p = Panels(tunnel);
  if (!p) return;
  // Production below 1 kg counts as 1, so the per-kilo usage never divides by zero or by a
  // fraction.
  const auto kilos = [p] {
    const double k = PanelNumber(p->production);
    return k < 1 ? 1.0 : k;
  };
  switch (kind) {
    case 1:
      p->cycleTime = GrafText(200, "Cycletime") + QStringLiteral(": ") + text;
      p->cycleTimeColour = kColourLime;
      break;
    case 2:
      p->timer = GrafText(201, "Tim") + QStringLiteral(": ") + text;
      break;
    case 3:
      p->cycles = GrafText(202, "Cycles") + QStringLiteral(": ") + text;
      break;
    case 4:
      p->production = text;
      p->productionHint = GrafText(208, "Production in kilo") + QStringLiteral(":") + text;
      break;
    case 5: {
      // Litres: 5000 litres at 2000 kg gives 2.5 l/kg and 5 m³.
      const double litres = PanelNumber(text);
      p->waterKg = FormatFixed(litres / kilos(), 0, 2) + QStringLiteral(" ") + GrafText(213, "l/kg");
      p->waterKgHint = GrafText(211, "Water usage l/kg");
      p->water = FormatFixed(litres * 0.001, 0, 2) + QStringLiteral(" ") + GrafText(204, "m\u00B3");
      p->waterHint = GrafText(210, "Water usage m\u00B3");
      break;
    }
    case 6: {
      // Only a message number is looked up; any other text names no entry.
      const bool number = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
      // "0" restores the saved caption, a number shows that entry of TunnelErrorMsg, and other
      // text blanks the caption. Frame succeeds here because Panels already did.
      if (text == QStringLiteral("0"))
        Frame(kFrameTunnel, tunnel)->caption = ReadVarFil(TunnelSection(tunnel), QStringLiteral("CaptionName"), QString());
      else
        Frame(kFrameTunnel, tunnel)->caption = number ? ReadIni(QStringLiteral("TunnelErrorMsg"), QStringLiteral("Text"), text, QString()) : QString();
      p->tunnelMsg = text;
      break;
    }
    case 7: {
      const double steam = PanelNumber(text);
      p->steamKg = FormatFixed(steam / kilos(), 0, 1) + QStringLiteral(" ") + GrafText(207, "l/kg") + QStringLiteral(" ");
      p->steam = FormatFixed(steam * 0.001, 0, 2) + QStringLiteral(" ") + GrafText(212, "m\u00B3");
      p->steamHint = GrafText(209, "Steam usgae in m\u00B3");
      break;
    }
    case 8:
      // Seconds are taken modulo a day: 90061 gives "01:01:01".
      p->activeTime = QTime(0, 0).addSecs(TextDigitsToInt(text) % 86400).toString(QStringLiteral("HH:mm:ss"));
      break;
    default:
      // An unknown kind changes nothing and fires no notification.
      return;
  }
  PanelsChanged(tunnel);
}

void TTunnelViewModel::ShowRunState(int tunnel, int colour, double time) {
  TunnelPanels* p = Panels(tunnel);
  if (!p) return;
  // Run-state texts are looked up under the frame name, such as "Tunnel3".
  const QString section = ViewFrameName(kFrameTunnel, tunnel);
  p->tunnelMsgColour = colour;
  if (colour == kColourRed) {
    const QDateTime now = zov::Now();
    // Red takes time as a day-number timestamp and shows the span since it; it also stops the
    // dosing timers.
    const double nowDays = DayNumber(now.date()) + now.time().msecsSinceStartOfDay() / 86400000.0;
    p->tunnelMsg = TranslateSectionText(section, 207, QStringLiteral("Tunnel Halted")) + QStringLiteral(" !  (") +
                   DaysAsTimeText(nowDays - time) + QStringLiteral(")");
    p->artTimerRunning = false;
  } else if (colour == kColourBlue) {
    // Blue takes time as a span already, in days.
    p->tunnelMsg = TranslateSectionText(section, 204, QStringLiteral("Tunnel is not Running")) +
                   QStringLiteral(" !  (") + DaysAsTimeText(time) + QStringLiteral(")");
  } else {
    p->tunnelMsg = TranslateSectionText(section, 208, QStringLiteral("Tunnel Running"));
    p->cycleTimeHint = TranslateSectionText(section, 200, QStringLiteral("Cycle Time"));
    // Any other colour means running and restarts the dosing timers.
    p->artTimerRunning = true;
  }
  PanelsChanged(tunnel);
}

void TTunnelViewModel::ReloadTunnel(int tunnel) {
  ViewFrame* f = Frame(kFrameTunnel, tunnel);
  if (!f) return;
  const QString section = TunnelSection(tunnel);
  // Reloads the tunnel's counters from VarFil into the shared per-tunnel values before the
  // positions are reloaded from their records.
  TunnelCycleCount[tunnel] = ReadVarFilInt(section, QStringLiteral("NumberOfCycles"), 0);
  TunnelKilos[tunnel] = ReadIniFloat(QStringLiteral("VarFil"), section, QStringLiteral("NumberOfKilo"), 0);
  TunnelEmptyCycleCount[tunnel] = ReadVarFilInt(section, QStringLiteral("EmptyCycles"), 0);
  TunnelWaterUsage[tunnel] = ReadIniFloat(QStringLiteral("VarFil"), section, QStringLiteral("WaterUsage"), 0);
  LoadModules(*f);
  // Each module's program is passed on to the process picture, when one is open.
  for (int m = 1; m <= f->Count(); ++m)
    PictureShowsModuleProgram(tunnel, m, FieldNumber(f->positions[static_cast<std::size_t>(m - 1)].program));
}

void TTunnelViewModel::ShowButtons(int tunnel, bool recipe, bool program, bool setups) {
  TunnelPanels* p = Panels(tunnel);
  if (!p) return;
  p->recipeButton = recipe;
  p->programButton = program;
  p->setupsButton = setups;
  PanelsChanged(tunnel);
}

void TTunnelViewModel::LoadModules(ViewFrame& frame) {
  for (int m = 1; m <= frame.Count(); ++m) {
    GrafRecord r;
    BagPosition& p = frame.positions[static_cast<std::size_t>(m - 1)];
    // A record that cannot be read loads as an all-zero default, so the position shows program
    // "000" and customer "0000".
    if (!ReadGrafRecord(frame.group, m, r)) r = GrafRecord{};
    p.program = IntToTextZero(r.programNumber, 3);
    p.kilo = FormatFixedComma(r.kilo, 4, 1);
    p.customer = IntToTextZero(r.customerNumber, 4);
    for (int c = 0; c < kBagColumns; ++c)
      p.states[static_cast<std::size_t>(c)] = frame.statesFromFile ? r.columnStates[static_cast<std::size_t>(c)] : 255;
    p.last = r.channels1;
    p.average = r.channels2;
    for (int c = 0; c < kBagChannels; ++c)
      p.count[static_cast<std::size_t>(c)] = static_cast<std::uint16_t>(r.channels3[static_cast<std::size_t>(c)]);
    p.minimum = r.channelMinimum;
    p.maximum = r.channelMaximum;
    p.loadingTime = DoubleFromBytes(r.firstValue);
    p.accumulatedTime = DoubleFromBytes(r.secondValue);
    Changed(frame.kind, frame.tunnel, m);
  }
  // One close after reading all of the frame's records.
  CloseGrafRecFile();
}

// Writes one record and leaves the file open; SaveAllModules and MoveBagsForward close it after
// their batches.
void TTunnelViewModel::SaveModule(const ViewFrame& frame, int module) {
  if (module < 1 || module > frame.Count()) return;
  const BagPosition& p = frame.positions[static_cast<std::size_t>(module - 1)];
  GrafRecord r;
  r.programNumber = FieldNumber(p.program);
  r.customerNumber = FieldNumber(p.customer);
  double kilo = 0;
  // An unparsable kilo text is stored as 0.
  r.kilo = KiloTextValue(p.kilo, kilo) ? kilo : 0;
  r.firstValue = BytesFromDouble(p.loadingTime);
  r.columnStates = p.states;
  r.channels1 = p.last;
  r.secondValue = BytesFromDouble(p.accumulatedTime);
  r.channels2 = p.average;
  for (int c = 0; c < kBagChannels; ++c)
    r.channels3[static_cast<std::size_t>(c)] = static_cast<std::int16_t>(p.count[static_cast<std::size_t>(c)]);
  r.channelMinimum = p.minimum;
  r.channelMaximum = p.maximum;
  WriteGrafRecord(frame.group, module, r);
}

void TTunnelViewModel::SaveAllModules(ViewFrame& frame) {
  for (int m = 1; m <= frame.Count(); ++m) SaveModule(frame, m);
  CloseGrafRecFile();
}

void TTunnelViewModel::SaveAllFrames() {
  for (int n = 1; n <= tunnels_; ++n)
    for (int kind = 0; kind < 3; ++kind) SaveAllModules(*Frame(kind, n));
}

void TTunnelViewModel::LoadTunnelSettings(int tunnel) {
  TunnelPanels& p = panels_[static_cast<std::size_t>(tunnel)];
  ViewFrame* f = Frame(kFrameTunnel, tunnel);
  p.timerMask.reset();
  p.tunnelMaximum = 0;
  const QString widths =
      ReadIni(QLatin1String(kCbwDosingFile), TunnelSection(tunnel), QLatin1String(kTableColWidthsKey), QString());
  // IO rows are read as numbered keys from 1 until the first empty one. A row marks its module
  // from field 13 only when CbwRowInUse accepts it with the table's column widths.
  for (int r = 1;; ++r) {
    const QString row = ReadIni(QLatin1String(kCbwIoFile), TunnelSection(tunnel), QString::number(r), QString());
    if (row.isEmpty()) break;
    const int module = GetFieldInt(row, 13);
    if (module >= 1 && module <= 255 && CbwRowInUse(widths, r)) p.timerMask.set(static_cast<std::size_t>(module));
  }
  const QString section = TunnelSection(tunnel);
  p.temperatureChannel.fill(0);
  p.pHChannel.fill(0);
  // With no tunnel frame, no module panel is set up.
  const int count = f ? static_cast<int>(f->modules.size()) : 0;
  for (int m = 1; m <= count; ++m) {
    // A negative channel reads as 0, which hides the module's panel.
    p.temperatureChannel[static_cast<std::size_t>(m)] =
        std::max(0, ReadVarFilInt(section, QStringLiteral("TempModule") + QString::number(m), 0));
    p.pHChannel[static_cast<std::size_t>(m)] =
        std::max(0, ReadVarFilInt(section, QStringLiteral("pHModule") + QString::number(m), 0));
    ModulePanels& panel = f->modules[static_cast<std::size_t>(m - 1)];
    panel.temperatureVisible = p.temperatureChannel[static_cast<std::size_t>(m)] > 0;
    panel.pHVisible = p.pHChannel[static_cast<std::size_t>(m)] > 0;
    panel.timerVisible = p.timerMask.test(static_cast<std::size_t>(m));
  }
  p.showWater = ReadVarFilBool(section, QStringLiteral("WaterLabel"), false);
  p.showWaterKg = ReadVarFilBool(section, QStringLiteral("WaterKgLabel"), false);
  p.showSteam = ReadVarFilBool(section, QStringLiteral("SteamLabel"), false);
  p.showSteamKg = ReadVarFilBool(section, QStringLiteral("SteamKgLabel"), false);
  p.showMessages = ReadVarFilBool(section, QStringLiteral("MessageLabel"), false);
  p.showActiveTime = ReadVarFilBool(section, QStringLiteral("AciveTimeLabel"), false);
}

void TTunnelViewModel::EditField(int kind, int tunnel, int module, int field, const QString& text) {
  BagPosition* p = Position(kind, tunnel, module);
  if (!p) return;
  (field == 0 ? p->program : field == 1 ? p->kilo : p->customer) = text;
}
