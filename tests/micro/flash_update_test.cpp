/*
 * Tests the TFlashUpdate window that lists flash pages waiting to go to the card. Each case builds
 * a fresh window, which the global FlashUpdate pointer must name while it lives and drop when it
 * is destroyed, runs AddPage, ShowSending and RemovePage calls, then checks listed pages,
 * visibility, status text and selected page. The second test reads the list widget directly to
 * check each entry's text.
 */
#include "micro/flash_update.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>

#include <functional>
#include <memory>

#include "tests/support/qt_print.h"

namespace {

struct UpdateCase {
  const char* name;
  std::function<void(TFlashUpdate&)> steps;
  QList<int> pages;
  bool visible;
  QString status;
  // The page shown as selected, -1 for none.
  int selected;
};

TEST(FlashUpdateTest, ListAndWindowFollowTheCardsProgress) {
  const UpdateCase cases[] = {
      {"listing twice adds no second entry but shows",
       [](TFlashUpdate& w) {
         // AddPage shows the window with "Checking...." and ignores a page already listed, even
         // after a hide.
         w.AddPage(3);
         w.hide();
         w.AddPage(3);
       },
       {3}, true, "Checking....", -1},
      {"sending an unlisted page selects nothing",
       [](TFlashUpdate& w) {
         w.AddPage(3);
         w.hide();
         // ShowSending shows the window with the sending text but selects only a page already
         // listed.
         w.ShowSending(7);
       },
       {3}, true, "Sending Page:7 to MCU Flash.", -1},
      {"sending a listed page selects it",
       [](TFlashUpdate& w) {
         w.AddPage(3);
         w.AddPage(9);
         w.ShowSending(9);
       },
       {3, 9}, true, "Sending Page:9 to MCU Flash.", 9},
      {"removing an unlisted page hides",
       [](TFlashUpdate& w) {
         w.AddPage(3);
         // RemovePage sets "Checking.." and hides when the page is unlisted or the lowest listed;
         // removing any other page keeps the window up.
         w.RemovePage(4);
       },
       {3}, false, "Checking..", -1},
      {"removing the lowest page hides though more remain",
       [](TFlashUpdate& w) {
         w.AddPage(3);
         w.AddPage(9);
         w.RemovePage(3);
       },
       {9}, false, "Checking..", -1},
      {"removing another page leaves it shown",
       [](TFlashUpdate& w) {
         w.AddPage(3);
         w.AddPage(9);
         w.RemovePage(9);
       },
       {3}, true, "Checking..", -1},
      {"pages stand in page order",
       [](TFlashUpdate& w) {
         for (int page : {48, 5, 10, 0}) w.AddPage(page);
       },
       {0, 5, 10, 48}, true, "Checking....", -1},
      {"pages outside the image are ignored",
       [](TFlashUpdate& w) {
         // Pages 57 and -1 lie outside the 57-page image, so nothing is listed and the window
         // stays hidden.
         w.AddPage(57);
         w.ShowSending(-1);
       },
       {}, false, "Checking....", -1},
      {"an ignored removal still resets the panel and hides",
       [](TFlashUpdate& w) {
         w.AddPage(2);
         w.ShowSending(2);
         // The selection of page 2 survives the ignored removal.
         w.RemovePage(99);
       },
       {2}, false, "Checking..", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto window = std::make_unique<TFlashUpdate>();
    EXPECT_EQ(FlashUpdate, window.get());
    EXPECT_FALSE(window->isVisible());
    c.steps(*window);
    EXPECT_EQ(window->Pages(), c.pages);
    EXPECT_EQ(window->isVisible(), c.visible);
    EXPECT_EQ(window->StatusText(), c.status);
    EXPECT_EQ(window->SelectedPage(), c.selected);
    // Placement and flags are checked only on shown windows: top-left at 1, 1, kept on top, with
    // no close button.
    if (c.visible) {
      EXPECT_EQ(window->pos(), QPoint(1, 1));
      EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
      EXPECT_FALSE(window->windowFlags() & Qt::WindowCloseButtonHint);
    }
    // Destroying the window must clear FlashUpdate before the next case builds its own.
    window.reset();
    EXPECT_EQ(FlashUpdate, nullptr);
  }
}

TEST(FlashUpdateTest, EntriesShowThePageRightAlignedInTwo) {
  TFlashUpdate window;
  window.AddPage(5);
  window.AddPage(43);
  // The list is found by object name; each entry is "Page:" with the number right-aligned in two
  // places, so 5 shows as " 5".
  const auto* list = window.findChild<QListWidget*>("ListBox1");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->item(0)->text(), "Page:  5");
  EXPECT_EQ(list->item(1)->text(), "Page: 43");
}

}  // namespace
