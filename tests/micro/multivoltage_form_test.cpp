#include "micro/multivoltage_form.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "core/rights.h"
#include "micro/flash_image.h"
#include "tests/mcu/mcu4_fixture.h"
#include "tests/support/modal_dialogs.h"
#include "tests/support/qt_print.h"

namespace {

class MultivoltageFormTest : public zov::test::MicroLineTest {
 protected:
  MultivoltageFormTest() {
    MicroFlashImage.Clear();
    SetMicroValue("MachineCount", 3);
    SetMicroValue("SignalType", 16, 2);
    AdminAccess = true;
  }
  ~MultivoltageFormTest() override {
    MicroFlashImage.Clear();
    AdminAccess = false;
    ConstructorAccess = false;
  }
};

TEST_F(MultivoltageFormTest, WidthAndAdminSaveFollowTheConstructorLogon) {
  for (const bool constructor : {false, true}) {
    ConstructorAccess = constructor;
    TMultivoltageForm form;
    form.Machine = 2;
    form.show();
    EXPECT_EQ(form.width(), constructor ? 815 : 626);
    EXPECT_EQ(form.AdminSave->isVisible(), constructor);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("MVB No :2"));
    EXPECT_EQ(form.TypeList->currentData().toInt(), 16);
    EXPECT_FALSE(form.UpdateMvc->isEnabled());
    form.ShowSendButtons(false);
    EXPECT_FALSE(form.UpdateMvc->isVisible() || form.Send->isVisible() || form.Calibrate->isVisible());
    form.hide();
  }
}

TEST_F(MultivoltageFormTest, TypeTwoWithoutStepsShowsTheRedNotice) {
  TMultivoltageForm form;
  form.Machine = 2;
  form.show();
  form.TypeList->setCurrentIndex(form.TypeList->findData(2));
  EXPECT_TRUE(form.UpdateMvc->isEnabled());
  QString shown;
  QString colour;
  zov::test::WhenModal<TMultivoltageErrorForm>([&](TMultivoltageErrorForm* notice) {
    shown = notice->Panel->text();
    colour = notice->Panel->styleSheet();
    EXPECT_FALSE(notice->Yes->isVisibleTo(notice));
    notice->Ok->click();
  });
  form.UpdateMvcClick();
  EXPECT_EQ(shown, QStringLiteral("Caution! No groups are selected for Machine :2"));
  EXPECT_TRUE(colour.contains(QStringLiteral("#ff0000")));
  EXPECT_EQ(MicroValue("DesDelay", 2), 0u);
  form.hide();
}

}  // namespace
