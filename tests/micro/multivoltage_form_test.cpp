/*
 * Tests the multivoltage setup form for machine 2 against a simulated card line. Its width and
 * admin button follow the constructor logon. Choosing type 2 with no groups raises a red modal
 * notice, a test message goes out under code 92, and the signal count range and caption follow the
 * chosen type. The fixture clears the image, sets three machines with signal type 16 on machine 2
 * and logs on as administrator; the destructor drops both logons.
 */
#include "micro/multivoltage_form.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QPushButton>

#include "core/rights.h"
#include "micro/flash_image.h"
#include "tests/mcu/mcu4_fixture.h"

#include "tests/support/modal_dialogs.h"
#include "tests/support/qt_print.h"

namespace {

using zov::test::Bytes;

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
    // A constructor logon widens the form from 626 to 815 pixels and shows AdminSave.
    EXPECT_EQ(form.width(), constructor ? 815 : 626);
    EXPECT_EQ(form.AdminSave->isVisible(), constructor);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("MVB No :2"));
    EXPECT_EQ(form.TypeList->currentData().toInt(), 16);
    // UpdateMvc stays disabled until something is changed.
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
  // The notice is modal, so its handler is registered before the click that opens it.
  zov::test::WhenModal<TMultivoltageErrorForm>([&](TMultivoltageErrorForm* notice) {
    shown = notice->Panel->text();
    colour = notice->Panel->styleSheet();
    EXPECT_FALSE(notice->Yes->isVisibleTo(notice));
    notice->Ok->click();
  });
  form.UpdateMvcClick();
  EXPECT_EQ(shown, QStringLiteral("Caution! No groups are selected for Machine :2"));
  EXPECT_TRUE(colour.contains(QStringLiteral("#ff0000")));
  // Dismissing the notice with Ok stores nothing, so DesDelay stays 0.
  EXPECT_EQ(MicroValue("DesDelay", 2), 0u);
  form.hide();
}

TEST_F(MultivoltageFormTest, DisabledDelaysAndTheTestMessage) {
  TMultivoltageForm form;
  form.Machine = 2;
  form.show();
  // A delay of 255 shows the bleach disabled label and enables UpdateMvc.
  form.BleachDelay->setValue(255);
  EXPECT_TRUE(form.BleachDisabled->isVisible());
  EXPECT_FALSE(form.StarchDisabled->isVisible());
  EXPECT_TRUE(form.UpdateMvc->isEnabled());

  form.Message->setText(QStringLiteral("Door open"));
  emit form.Message->textEdited(form.Message->text());
  EXPECT_TRUE(form.Send->isEnabled());
  form.Send->click();
  ASSERT_EQ(card_.RequestsOf(92).size(), 1u);
  const QByteArray sent = card_.RequestsOf(92)[0];
  // The first six request bytes are 2, 5 and four zeros, followed by the message padded with
  // trailing spaces. Send is disabled once the message has gone.
  EXPECT_EQ(sent.left(6), Bytes({2, 5, 0, 0, 0, 0}));
  EXPECT_EQ(sent.mid(6), QByteArray("Door open           "));
  EXPECT_FALSE(form.Send->isEnabled());
  form.hide();
}

TEST_F(MultivoltageFormTest, MaximumKiloAboveAByteIsShownUntilEdited) {
  SetMicroValue("MaxKilo", 400, 2);
  TMultivoltageForm form;
  form.Machine = 2;
  form.show();
  // A stored 400 is shown as it is, but any edit holds the value to a byte. So 300 becomes 255 and
  // limitsChanged is set.
  EXPECT_EQ(form.MaxKilo->value(), 400);
  form.MaxKilo->setValue(300);
  EXPECT_EQ(form.MaxKilo->value(), 255);
  EXPECT_EQ(form.Setup().fields.maxKilo, 255);
  EXPECT_TRUE(form.Setup().limitsChanged);
  form.hide();
}

TEST_F(MultivoltageFormTest, SignalCountIsShapedByTypeAndTypeTwoShowsItsNote) {
  SetMicroValue("SignalType", 2, 1);
  SetMicroValue("SignalCnt", 1, 1);
  TMultivoltageForm form;
  form.Machine = 1;
  form.show();
  // Type 2 limits the count to 0..1, and the step note says what a count of 1 or 0 means. Each
  // other type brings its own caption and range and hides the note.
  EXPECT_EQ(form.SignalCount->maximum(), 1);
  EXPECT_EQ(form.StepNote->text(), QStringLiteral("Program number by Cnt-4 (IN4)"));
  form.SignalCount->setValue(0);
  EXPECT_EQ(form.StepNote->text(), QStringLiteral("Program by Toutch terminal"));
  struct Row {
    int type;
    const char* caption;
    int low, high;
  };
  for (const Row& r : {Row{4, "Multiclass", 0, 1}, Row{8, "AntiringingTime", 1, 255}, Row{16, "DrainValvePulses", 0, 20}}) {
    form.TypeList->setCurrentIndex(form.TypeList->findData(r.type));
    EXPECT_EQ(form.SignalCountCaption->text(), QString::fromLatin1(r.caption));
    EXPECT_EQ(form.SignalCount->minimum(), r.low);
    EXPECT_EQ(form.SignalCount->maximum(), r.high);
    EXPECT_FALSE(form.StepNote->isVisible());
  }
  form.hide();
}

}  // namespace
