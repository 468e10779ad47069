/*
 * Lists the flash pages that wait for the card, one sorted item per page with the page number kept
 * in the item's UserRole, above a one-line status panel. AddPage lists a page once and shows the
 * window, ShowSending selects the page's row and names it in the status line, and RemovePage drops
 * the row and resets the status. The first window made becomes the global FlashUpdate until it is
 * destroyed.
 */
#include "micro/flash_update.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "mcu/micro_flash_image.h"

// Set by the first TFlashUpdate constructed and cleared only by that same window's destructor.
TFlashUpdate* FlashUpdate = nullptr;

namespace {
// Numbers are right-aligned in two characters so that the sorted list is in page order.
QString FlashUpdatePageText(int page) { return QStringLiteral("Page: %1").arg(page, 2); }
// Pages outside 0..kPageCount-1 are never listed, selected or announced.
bool FlashUpdatePageValid(int page) { return page >= 0 && page < TFlash::kPageCount; }
}  // namespace

TFlashUpdate::TFlashUpdate(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("FlashUpdate"));
  setWindowTitle(QStringLiteral("FlashUpdate"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  // Sorting moves rows around, so rows are found by the page stored in UserRole, never by their
  // index.
  ListBox1->setSortingEnabled(true);
  QFont font = ListBox1->font();
  font.setPixelSize(13);
  ListBox1->setFont(font);
  UpdatePanel = new QLabel(QStringLiteral("Checking...."), this);
  UpdatePanel->setObjectName(QStringLiteral("UpdatePanel"));
  UpdatePanel->setFixedHeight(29);
  UpdatePanel->setAlignment(Qt::AlignCenter);
  UpdatePanel->setFrameShape(QFrame::Panel);
  layout->addWidget(ListBox1);
  layout->addWidget(UpdatePanel);
  resize(200, 220);
  if (FlashUpdate == nullptr) FlashUpdate = this;
}

TFlashUpdate::~TFlashUpdate() {
  if (FlashUpdate == this) FlashUpdate = nullptr;
}

// Linear search by stored page number; -1 when the page is not listed.
int TFlashUpdate::RowOf(int page) const {
  for (int row = 0; row < ListBox1->count(); ++row)
    if (ListBox1->item(row)->data(Qt::UserRole).toInt() == page) return row;
  return -1;
}

void TFlashUpdate::AddPage(int page) {
  if (!FlashUpdatePageValid(page)) return;
  // A page already listed is not added twice, but the window is still shown.
  if (RowOf(page) < 0) {
    auto* item = new QListWidgetItem(FlashUpdatePageText(page));
    item->setData(Qt::UserRole, page);
    ListBox1->addItem(item);
  }
  show();
}

void TFlashUpdate::ShowSending(int page) {
  if (!FlashUpdatePageValid(page)) return;
  const int row = RowOf(page);
  // The status line changes even when the page is not listed; only the selection needs the row.
  if (row >= 0) ListBox1->setCurrentRow(row);
  UpdatePanel->setText(QStringLiteral("Sending Page:%1 to MCU Flash.").arg(page));
  show();
}

void TFlashUpdate::RemovePage(int page) {
  // A page outside the image is never listed: it only resets the panel and hides.
  const int row = FlashUpdatePageValid(page) ? RowOf(page) : -1;
  if (row >= 0) delete ListBox1->takeItem(row);
  UpdatePanel->setText(QStringLiteral("Checking.."));
  // Hides when the removed page was the top row or was not listed at all.
  if (row <= 0) hide();
}

QList<int> TFlashUpdate::Pages() const {
  QList<int> pages;
  for (int row = 0; row < ListBox1->count(); ++row) pages.append(ListBox1->item(row)->data(Qt::UserRole).toInt());
  return pages;
}

int TFlashUpdate::SelectedPage() const {
  const auto* item = ListBox1->currentItem();
  // A current item that is no longer selected counts as no selection and gives -1.
  return item != nullptr && item->isSelected() ? item->data(Qt::UserRole).toInt() : -1;
}

QString TFlashUpdate::StatusText() const { return UpdatePanel->text(); }

void TFlashUpdate::showEvent(QShowEvent* event) {
  // Each time it is shown the window goes back to the screen's top-left corner.
  move(1, 1);
  QWidget::showEvent(event);
}
