/*
 * Drives the product setup form against the global flash image. The tests cover stepping between
 * products, saving the form back into per-product values and the project file, per-product bit
 * flags, values of hidden fields, the change flags and rights that enable fields, and the product
 * frame's click marking flash pages dirty. SetUp gives products 2 and 5 a nonzero grid column
 * width and grants admin access. TearDown resets every global a test may have changed, so later
 * tests start clean.
 */
#include "micro/product_form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>

#include "core/ini_access.h"
#include "core/rights.h"
#include "micro/flash_image.h"
#include "micro/flash_update.h"
#include "micro/micro_shared.h"
#include "micro/process_frames.h"
#include "micro/project_files.h"
#include "tests/support/qt_print.h"
#include "tests/support/temp_tree.h"

namespace {

class ProductFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.UseStandardDirectories();
    MicroFlashImage.Clear();
    AdminAccess = true;
    SetMicroValue("ProductGridColWidth", 64, 2);
    SetMicroValue("ProductGridColWidth", 64, 5);
    SetMicroText("ProductName", QStringLiteral("Soap"), 2);
  }
  void TearDown() override {
    MicroFlashImage.Clear();
    AdminAccess = false;
    MicroFrameHooks().ProductSetup = nullptr;
    MicroUpdateEnabled = false;
    ClearMicroPageDirty();
  }
  // Picks the product first and then shows the form, so the product's values are loaded before
  // visibility checks run.
  void Open(int n) {
    form_.SetProduct(n);
    form_.show();
  }

  zov::test::TempTree tree_;
  zov::test::BoxRecorder boxes_;
  TMicroProductForm form_;
};

// Without ShowAllProductValves, Next moves from 2 to 5 and from 5 to 1. With it set, 1 goes to 2.
// Product 14 disables Next, and a click there stays on 14.
TEST_F(ProductFormTest, NextStepsToActiveProductsAndWraps) {
  Open(2);
  EXPECT_EQ(form_.windowTitle(), QStringLiteral("Product :2 (Soap)"));
  form_.NextClick();
  EXPECT_EQ(form_.Product(), 5);
  form_.NextClick();
  EXPECT_EQ(form_.Product(), 1);
  form_.ShowAllProductValves->setChecked(true);
  form_.NextClick();
  EXPECT_EQ(form_.Product(), 2);
  form_.SetProduct(14);
  form_.LoadProduct();
  EXPECT_FALSE(form_.NextButton->isEnabled());
  form_.NextClick();
  EXPECT_EQ(form_.Product(), 14);
}

// A checked Active box saves the width as 100 and an unchecked one as 0; the save also writes the
// project file.
TEST_F(ProductFormTest, ActiveWidthIsSavedAsHundred) {
  Open(2);
  EXPECT_TRUE(form_.Active->isChecked());
  form_.SaveClick();
  EXPECT_EQ(MicroValue("ProductGridColWidth", 2), 100u);
  EXPECT_TRUE(QFile::exists(MicroProjectFilePath()));
  form_.Active->setChecked(false);
  form_.SaveClick();
  EXPECT_EQ(MicroValue("ProductGridColWidth", 2), 0u);
}

// Products 2 and 3 both start with WIPVUnit set, but clearing it on product 2 leaves product 3's
// bit alone. Product 1's HighViscosity also survives a save of product 2.
TEST_F(ProductFormTest, BitFieldsAreSetAndClearedForTheProductOnly) {
  SetMicroValue("WIPVUnit", 1, 2);
  SetMicroValue("WIPVUnit", 1, 3);
  SetMicroValue("HighViscosity", 1, 1);
  Open(2);
  EXPECT_TRUE(form_.Wipv->isChecked());
  form_.Wipv->setChecked(false);
  form_.WaterAndDosing->setChecked(true);
  form_.SaveClick();
  EXPECT_EQ(MicroValue("WIPVUnit", 2), 0u);
  EXPECT_EQ(MicroValue("WIPVUnit", 3), 1u);
  EXPECT_EQ(MicroValue("PumpAndWaterflush", 2), 1u);
  EXPECT_EQ(MicroValue("HighViscosity", 1), 1u);
  EXPECT_EQ(MicroValue("HighViscosity", 2), 0u);
}

// With BoubleActive at 0, the bubble fields are hidden, and a save writes their stored values 40,
// 7 and 9 back unchanged while still taking the new weight of 12.
TEST_F(ProductFormTest, HiddenBubbleFieldsKeepTheirValues) {
  SetMicroValue("BoubleActive", 0);
  SetMicroValue("BubbleTreshold", 40, 2);
  SetMicroValue("Sensitive", 7, 2);
  SetMicroValue("BubbleExtraTimer", 9, 2);
  Open(2);
  EXPECT_FALSE(form_.BubbleTreshold->isVisible());
  form_.ProductWeight->setValue(12);
  form_.SaveClick();
  EXPECT_EQ(MicroValue("BubbleTreshold", 2), 40u);
  EXPECT_EQ(MicroValue("Sensitive", 2), 7u);
  EXPECT_EQ(MicroValue("BubbleExtraTimer", 2), 9u);
  EXPECT_EQ(MicroValue("ProductWeight", 2), 12u);
  SetMicroValue("BoubleActive", 1);
  form_.LoadProduct();
  EXPECT_TRUE(form_.BubbleTreshold->isVisible());
}

// WipvTimer raises only secondChanged, while LowLevelDelay raises productPageChanged. Either
// change enables Save, and reloading the product clears both flags.
TEST_F(ProductFormTest, FlagsByFieldAndRights) {
  Open(2);
  EXPECT_FALSE(form_.SaveButton->isEnabled());
  form_.WipvTimer->setValue(4);
  EXPECT_TRUE(form_.secondChanged);
  EXPECT_FALSE(form_.productPageChanged);
  EXPECT_TRUE(form_.SaveButton->isEnabled());
  form_.LowLevelDelay->setValue(4);
  EXPECT_TRUE(form_.productPageChanged);
  form_.LoadProduct();
  EXPECT_FALSE(form_.secondChanged || form_.productPageChanged);

  EXPECT_FALSE(form_.OutPutNumber->isEnabled());  // constructor only
  EXPECT_FALSE(form_.PumpSpeed->isEnabled());     // system type 0
  SetMicroValue("System1", 3);
  form_.LoadProduct();
  EXPECT_TRUE(form_.PumpSpeed->isEnabled());
  // Calibrate rights alone enable TimeOut and BubbleExtraTimer but not ProductWeight.
  AdminAccess = false;
  RightCalibrate = true;
  form_.LoadProduct();
  EXPECT_TRUE(form_.TimeOut->isEnabled());
  EXPECT_TRUE(form_.BubbleExtraTimer->isEnabled());
  EXPECT_FALSE(form_.ProductWeight->isEnabled());
  RightCalibrate = false;
}

// Each row feeds a setup result through the hook that the product frame's click calls. Page 2 is
// always marked dirty. Page 45 is marked only when chartChanged is set, and the flash update
// window records the same pages.
TEST_F(ProductFormTest, FrameMarksPageTwoForEitherFlagAndPageFortyFiveForTheSecond) {
  MicroUpdateEnabled = true;
  WriteVarFil("ZovMicro", "UpDateMCUData", "True");
  struct Row {
    MicroProductSetupResult result;
    QList<int> pages;
  };
  for (const Row& r : {Row{{true, false}, {2}}, Row{{false, true}, {2, 45}}}) {
    TFlashUpdate window;
    ClearMicroPageDirty();
    // The hook captures the row by reference; this is valid because it is called within the same
    // iteration.
    MicroFrameHooks().ProductSetup = [&](int) { return r.result; };
    TMicroProdukt product;
    product.Init(true, "3", 3);
    product.NumberClick();
    EXPECT_EQ(window.Pages(), r.pages);
    EXPECT_EQ(TakeMicroPageDirty(45), r.result.chartChanged);
    EXPECT_TRUE(TakeMicroPageDirty(2));
  }
}

}  // namespace
