/*
 * A test double of the Micro screen that keeps what the status display sets so a test can read it
 * back, and logs what it does. Signs and the shown, enabled and checked controls are sets, so a
 * query returns what the last setter stored. The page, sheet, window position, com-error state,
 * calibration and card time are plain fields that a test may set first or inspect after. Each
 * acting call adds a line to `calls` in call order, and Calls picks out one kind. Operations not
 * overridden here fall back to QuietMicroScreen and do nothing.
 */
#pragma once
// A Micro screen for the status display's tests: the signs, pages and controls it keeps
// as sets, and every call that acts (alarms, clicks, indicators) as a line.
#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QStringList>

#include "micro/flash_image.h"
#include "tests/micro/quiet_screen.h"

namespace zov::test {

class RecordingMicroScreen : public QuietMicroScreen {
 public:
  QSet<QString> shownSigns;
  QSet<QString> visible;  // controls shown
  QSet<QString> enabled;
  QSet<QString> checked;
  // The screen starts on the "Process" page; ActivePage reports it until ActivatePage replaces it.
  QString page = QStringLiteral("Process");
  QString sheet;
  bool atDefault = true;
  bool comErrorVisible = false;
  int comErrorContext = 0;
  int calibration = 0;
  QDateTime cardDateTime;
  // Each acting call is one line whose first word names its kind, for example "page Setup" or
  // "click Start".
  QStringList calls;

  void SetSignVisible(const QString& sign, bool on) override {
    if (on) {
      shownSigns.insert(sign);
    } else {
      shownSigns.remove(sign);
    }
  }
  bool SignVisible(const QString& sign) const override { return shownSigns.contains(sign); }
  void SetSignText(const QString& sign, const QString& text) override { calls << "text " + sign + " " + text; }
  void SetSignKeyword(const QString& sign, const QString& keyword) override {
    calls << "keyword " + sign + " " + keyword;
  }
  void SoundAlarm(bool show, bool audible, int code) override {
    calls << QStringLiteral("alarm %1 %2 %3").arg(show).arg(audible).arg(code);
  }
  void ExtraAlarm(bool report, int seconds, int code) override {
    calls << QStringLiteral("extra %1 %2 %3").arg(report).arg(seconds).arg(code);
  }
  void SetIndicator(Indicator which, const QString& picture, const QString& hint) override {
    // The indicator is written as its integer enum value, then the picture, then the hint,
    // separated by spaces.
    calls << QStringLiteral("indicator %1 ").arg(static_cast<int>(which)) + picture + " " + hint;
  }
  QString ActivePage() const override { return page; }
  void ActivatePage(const QString& p) override {
    page = p;
    calls << "page " + p;
  }
  bool SheetActive(const QString& s) const override { return sheet == s; }
  bool ControlVisible(const QString& name) const override { return visible.contains(name); }
  void SetControlVisible(const QString& name, bool on) override {
    if (on) {
      visible.insert(name);
    } else {
      visible.remove(name);
    }
  }
  void SetControlEnabled(const QString& name, bool on) override {
    if (on) {
      enabled.insert(name);
    } else {
      enabled.remove(name);
    }
  }
  bool ControlEnabled(const QString& name) const override { return enabled.contains(name); }
  bool ControlChecked(const QString& name) const override { return checked.contains(name); }
  void ClickControl(const QString& name) override { calls << "click " + name; }
  bool ComErrorVisible() const override { return comErrorVisible; }
  // Overrides the quiet version, so a test can see whether the com-error display was shown.
  void SetComErrorVisible(bool on) override { comErrorVisible = on; }
  int ComErrorHelpContext() const override { return comErrorContext; }
  void SetComErrorHelpContext(int c) override { comErrorContext = c; }
  void SetCardControlsOn(bool on) override { calls << QStringLiteral("controls %1").arg(on); }
  bool WindowAtDefault() const override { return atDefault; }
  void SetCardDateTime(const QDateTime& now) override { cardDateTime = now; }
  int CalibrationState() const override { return calibration; }
  void SetCalibrationState(int state) override { calibration = state; }
  void SwitchToTimeDosing() override { calls << "time dosing"; }
  void ShowProcessPageAtDefault() override { calls << "process page"; }

  // The calls of one kind ("alarm", "page", ...), in order.
  QStringList Calls(const QString& kind) const {
    QStringList out;
    for (const QString& c : calls)
      if (c.startsWith(kind + ' ')) out << c;
    return out;
  }
};

// The master card's firmware date as "YYMMDD".
inline void SetMasterFirmwareDate(int yy, int mm, int dd) {
  // Puts the year at bit 10 and up, the month at bits 5–9 and the day at bits 0–4: 21, 3, 15 gives
  // 21504 + 96 + 15 = 21615 = 0x546F.
  const std::uint32_t packed = static_cast<std::uint32_t>((yy << 10) | (mm << 5) | dd);
  // The low byte of the packed date goes to bits 24–31 and the rest goes to bits 16 and up: 0x546F
  // is stored as 0x6F540000.
  SetMicroValue("TerminalMasterCardInfo", ((packed & 0xFF) << 24) | ((packed >> 8) << 16));
}

}  // namespace zov::test
