#pragma once
// The process pictures and the MVC card window in a test: the MCU line on a pty with MCU
// cards 1, 2 and 17 and MV/MVC cards answering, the prompt and the administrator window
// that the pictures use, real set-up tables in the data folder, and the rights and counts
// of outputs by hand back at their start values afterwards.
#include "core/ask_form.h"
#include "core/global_settings.h"
#include "core/grid_multi.h"
#include "core/rights.h"
#include "mcu/mcu_frame.h"
#include "shell/system_oppsett.h"
#include "tests/mcu/mcu12_fixture.h"
#include "tests/support/prompt_player.h"
#include "tests/support/sim_mv_card.h"
#include "washer/prosess_bilde_m.h"

#include <QLabel>
#include <QTest>

#include <memory>

namespace zov::test {

// One MachineIO row: the fields the picture reads, every other field 0.
struct IoRow {
  int card = 1;
  int pumpOutput = 0;
  int pumpGroup = 1;
  int valveCard = 0;
  int valveOutput = 0;
  int water = 0;
  int air = 0;
  int flowType = 0;
  QString counter = QStringLiteral("0,0");
  QString group = QStringLiteral("1");

  QByteArray Text() const {
    QStringList f(18, QStringLiteral("0"));
    f[6] = QString::number(flowType);
    f[9] = group;
    f[10] = counter;
    f[11] = QString::number(pumpOutput) + QStringLiteral(",0");
    f[12] = QString::number(valveCard);
    f[13] = QString::number(valveOutput);
    f[14] = QString::number(water) + QStringLiteral(",0");
    f[15] = QString::number(air);
    f[16] = QString::number(card);
    f[17] = QString::number(pumpGroup);
    return (f.join(QLatin1Char(';')) + QLatin1Char(';')).toLatin1();
  }
};

class PictureTest : public Mcu12Test {
 protected:
  explicit PictureTest(const QByteArray& varfil) : Mcu12Test(varfil), mvCard_(Sim()) {
    ResetMcuAnswered();
    ClearAllRights();
    AdminAccess = false;
    ConstructorAccess = false;
    ManualPumpOutputCount = 0;
    ManualTunnelOutputCount = 0;
    ask_ = std::make_unique<TAskForm>();
    prompts_ = std::make_unique<PromptPlayer>(*ask_);
    admin_ = std::make_unique<TSystemOppsett>();
  }
  ~PictureTest() override {
    prompts_.reset();
    ClearAllRights();
    AdminAccess = false;
    ConstructorAccess = false;
    ManualPumpOutputCount = 0;
    ManualTunnelOutputCount = 0;
    NumberOfWashers = 0;
    NumberOfMVC = 0;
    ResetMcuAnswered();
  }

  // Washer w's rows 1.. of MachineIO and the recipe table's heading: `shown` dosing
  // columns (rows) counted, products 1.. in order.
  void Tables(const std::vector<std::vector<IoRow>>& washers, int shown) {
    QByteArray io;
    for (std::size_t w = 0; w < washers.size(); ++w) {
      io += "[Extractor" + QByteArray::number(static_cast<int>(w) + 1) + "]\r\n";
      for (std::size_t r = 0; r < washers[w].size(); ++r)
        io += QByteArray::number(static_cast<int>(r) + 1) + "=" + washers[w][r].Text() + "\r\n";
    }
    tree_.WriteFile(QStringLiteral("Data/MachineIO.ini"), io);
    QByteArray widths = "0;0;";
    QByteArray products;
    for (int r = 1; r <= 36; ++r) {
      widths += (r <= shown ? "40;" : "0;");
      products += QByteArray::number(r) + ";";
    }
    tree_.WriteFile(QStringLiteral("Data/MachineDosing.ini"),
                    "[Heading]\r\nColWidths=" + widths + "\r\nProducts=" + products + "\r\n");
    NumberOfWashers = static_cast<int>(washers.size());
  }

  // Outputs switched on at MCU card 1.
  std::uint32_t CardOutputs(int address = 1) const { return Card(address).outputs; }

  // The software-error rows of the administrator window: message and value.
  std::vector<std::pair<QString, QString>> SoftwareErrors() const {
    std::vector<std::pair<QString, QString>> rows;
    for (int r = 1; r < admin_->Grid->RowCount(); ++r)
      if (!admin_->Grid->Cells(1, r).isEmpty()) rows.emplace_back(admin_->Grid->Cells(1, r), admin_->Grid->Cells(2, r));
    return rows;
  }

  std::vector<QString> BoxCaptions() const {
    std::vector<QString> out;
    for (const MessageBoxRequest& box : boxes_.Boxes()) out.push_back(box.caption);
    return out;
  }

  static void Click(QWidget* widget, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QTest::mouseClick(widget, Qt::LeftButton, keys, QPoint(2, 2));
  }

  SimMvCard mvCard_;
  std::unique_ptr<TAskForm> ask_;
  std::unique_ptr<PromptPlayer> prompts_;
  std::unique_ptr<TSystemOppsett> admin_;
};

}  // namespace zov::test
