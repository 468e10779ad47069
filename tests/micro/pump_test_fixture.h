#pragma once
// The Micro screen as a real offscreen window on the test line, the simulated Micro card
// answering, a small plant in its image: five washers (routing valves 11..15), fourteen
// products, the pump and valve outputs of page 0. The screen's events are recorded, and
// the technician at the capacity keypad is played.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "micro/flash_image.h"
#include "micro/micro_dialogs.h"
#include "micro/micro_form.h"
#include "micro/micro_service.h"
#include "micro/pump_tests.h"
#include "micro/micro_shared.h"
#include "micro/project_files.h"
#include "micro/pump_calibration.h"
#include "tests/mcu/mcu4_fixture.h"

namespace zov::test {

inline constexpr int kWaterValveOutput = 20, kAirValveOutput = 21, kInverterEnableOutput = 29, kPumpOutput = 30;
inline constexpr int kWaterFlushSpeed = 150, kLowPumpSpeed = 60;

inline void PutPumpPlant(bool zadav) {
  SetMicroValue("SystemNumber", 812);
  SetMicroValue("MultiVoltageBox", 1);
  SetMicroValue("System1", zadav ? 2 : 0);
  SetMicroValue("OutPutWatervalveSpin", kWaterValveOutput);
  SetMicroValue("OutPutAirvalveSpin", kAirValveOutput);
  SetMicroValue("InverterSpin1", kInverterEnableOutput);
  SetMicroValue("PumpOutPutSpin", kPumpOutput);
  SetMicroValue("EditAOutWater", kWaterFlushSpeed);
  SetMicroValue("LowSpeedVOut", kLowPumpSpeed);
  SetMicroValue("PrepumpTime", 30);
  for (int m = 1; m <= 5; ++m) {
    SetMicroValue("MachineOutPutNo", static_cast<std::uint32_t>(10 + m), m);
    SetMicroValue("WaterTimer", 12, m);
    SetMicroValue("AirTimer", 8, m);
  }
  for (int p = 1; p <= 14; ++p) {
    SetMicroText("ProductName", QStringLiteral("Prod%1").arg(p), p);
    SetMicroValue("ProductGridColWidth", 50, p);
    SetMicroValue("ProductWeight", 100, p);
    SetMicroValue("ProductOutPutNo", static_cast<std::uint32_t>(p), p);
  }
}

// Plays the technician at the capacity keypad: each time the keypad is open in its own
// loop it records what it proposed (current, proposal), clears the entry, types the next
// scripted one (digits by the keys, anything else into the field) and presses "Activate".
class KeypadPlayer {
 public:
  explicit KeypadPlayer(std::deque<QString> entries) : entries_(std::move(entries)) {
    const int level = QThread::currentThread()->loopLevel();
    QObject::connect(&timer_, &QTimer::timeout, [this, level] {
      if (QThread::currentThread()->loopLevel() <= level) return;
      auto* pad = qobject_cast<TKeyPadForm*>(QApplication::activeModalWidget());
      if (pad == nullptr || !pad->isVisible()) return;
      seen.emplace_back(pad->Edit2->text(), pad->Edit1->text());
      // Once the script is used up it enters the highest capacity, so a wrong turn ends.
      const QString entry = entries_.empty() ? QStringLiteral("10000") : entries_.front();
      if (!entries_.empty()) entries_.pop_front();
      pad->Keys[10]->click();
      bool digits = !entry.isEmpty();
      for (QChar ch : entry) digits = digits && ch.isDigit();
      if (digits) {
        for (QChar ch : entry) pad->Keys[static_cast<std::size_t>(ch.digitValue())]->click();
      } else {
        pad->Edit1->setText(entry);
      }
      pad->Keys[11]->click();
    });
    timer_.start(10);
  }
  std::vector<std::pair<QString, QString>> seen;

 private:
  std::deque<QString> entries_;
  QTimer timer_;
};

class MicroPumpTest : public MicroLineTest {
 protected:
  explicit MicroPumpTest(bool zadav = false)
      : hadKeypad_(KeyPadForm != nullptr), dosingBefore_(MicroDosingMachine.exchange(0)) {
    MicroFlashImage.Clear();
    PutPumpPlant(zadav);
    EXPECT_TRUE(SaveMicroImage(MicroProjectFilePath()).ok);
    form_ = std::make_unique<TMicroForm>();
    form_->Init1();
    Calibration().PostEvent = [this](const QString& text) { events_ << text; };
    form_->ServiceTools().Post = [this](const QString& text, int, int) { events_ << text; };
    Valves().Post = [this](const MicroMessage& m) {
      events_ << QStringLiteral("%1 %2 %3 ").arg(m.isError ? "error" : "event").arg(m.machine).arg(m.colour) + m.detail;
    };
    boxes_.Clear();
  }
  ~MicroPumpTest() override {
    form_.reset();
    if (!hadKeypad_) {
      delete KeyPadForm;
      KeyPadForm = nullptr;
    }
    MicroFlashImage.Clear();
    MicroDosingMachine = dosingBefore_;
  }

  TPumpCalibration& Calibration() { return *form_->CalibrationSheet->Calibration; }
  TMicroValveTests& Valves() { return *form_->CalibrationSheet->Valves; }
  void ChooseProduct(int product) {
    QComboBox* combo = form_->ProductValg;
    for (int i = 0; i < combo->count(); ++i)
      if (combo->itemText(i).startsWith(QString::number(product) + QLatin1Char(':'))) combo->setCurrentIndex(i);
    Calibration().ProductValgChange();
  }
  void CardStatus(int status) { card_.Answer(103, Bytes({status})); }
  // The data of every request of a code, as byte lists.
  std::vector<std::vector<int>> Sent(std::uint8_t code) const {
    std::vector<std::vector<int>> out;
    for (const QByteArray& data : card_.RequestsOf(code)) {
      std::vector<int> bytes;
      for (char b : data) bytes.push_back(static_cast<std::uint8_t>(b));
      out.push_back(bytes);
    }
    return out;
  }

  bool hadKeypad_;
  int dosingBefore_;
  std::unique_ptr<TMicroForm> form_;
  QStringList events_;
};

}  // namespace zov::test
