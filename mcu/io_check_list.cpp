/*
 * Draws the card windows' signal lists with a custom delegate and keeps each item's tick in its
 * check-state role. The delegate takes the picture from PictureFor, or from the tick when
 * PictureFor is not set, and the text style from the tick and the list's colours. mousePressEvent
 * flips the tick on a click and emits ClickCheck.
 */
#include "mcu/io_check_list.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr int kIoPictureSize = 12;

// A 12×12 dot with a dark grey outline. The half-pixel inset keeps the antialiased edge inside the
// pixmap.
QPixmap IoDot(const QColor& fill) {
  QPixmap pixmap(kIoPictureSize, kIoPictureSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QColor(64, 64, 64));
  painter.setBrush(fill);
  painter.drawEllipse(QRectF(0.5, 0.5, kIoPictureSize - 1, kIoPictureSize - 1));
  return pixmap;
}

class IoItemDelegate : public QStyledItemDelegate {
 public:
  explicit IoItemDelegate(TIoCheckList& list) : QStyledItemDelegate(&list), list_(list) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int row = index.row();
    const bool ticked = list_.Ticked(row);
    painter->save();
    painter->fillRect(option.rect, list_.palette().color(QPalette::Button));
    // Without PictureFor only On or Off is chosen, never Manual.
    const IoPicture kind = list_.PictureFor ? list_.PictureFor(row, ticked) : (ticked ? IoPicture::On : IoPicture::Off);
    const QPixmap& picture = TIoCheckList::Picture(kind);
    // The picture is centred vertically: a 15-pixel row and a 12-pixel picture give an offset of
    // 1.
    const int top = option.rect.top() + (option.rect.height() - picture.height()) / 2;
    painter->drawPixmap(option.rect.left() + 2, top, picture);
    QFont font = option.font;
    font.setBold(ticked);
    painter->setFont(font);
    QColor colour = ticked ? list_.OnColour : list_.OffColour;
    // A disabled item or list greys the text whatever its tick.
    if (!(index.flags() & Qt::ItemIsEnabled) || !list_.isEnabled()) colour = list_.palette().color(QPalette::Disabled, QPalette::WindowText);
    painter->setPen(colour);
    // The text starts 2 + 12 + 6 = 20 pixels from the left edge.
    const QRect textRect = option.rect.adjusted(2 + picture.width() + 6, 0, 0, 0);
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, index.data(Qt::DisplayRole).toString());
    painter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The width comes from the base delegate, and the height is fixed so that HeightFor matches.
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), TIoCheckList::kItemHeight);
  }

 private:
  TIoCheckList& list_;
};

}  // namespace

TIoCheckList::TIoCheckList(QWidget* parent) : QListWidget(parent) {
  // The delegate is parented to the list and goes with it.
  setItemDelegate(new IoItemDelegate(*this));
  setSelectionMode(QAbstractItemView::NoSelection);
  setFocusPolicy(Qt::NoFocus);
  setUniformItemSizes(true);
  setMouseTracking(true);
  // No scroll bars; the owner sizes the list with HeightFor.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

const QPixmap& TIoCheckList::Picture(IoPicture kind) {
  // The three pixmaps are built once, on the first call, and shared by every list.
  static const QPixmap off = IoDot(QColor(200, 200, 200));
  static const QPixmap on = IoDot(QColor(0, 200, 0));
  static const QPixmap manual = IoDot(QColor(255, 160, 0));
  switch (kind) {
    case IoPicture::On: return on;
    case IoPicture::Manual: return manual;
    case IoPicture::Off: break;
  }
  return off;
}

void TIoCheckList::SetItemCount(int count) {
  while (this->count() > count) delete takeItem(this->count() - 1);
  while (this->count() < count) {
    // New items are numbered from 1 and start unticked. With only ItemIsEnabled set, Qt does not
    // toggle them itself.
    auto* item = new QListWidgetItem(QString::number(this->count() + 1), this);
    item->setData(Qt::CheckStateRole, Qt::Unchecked);
    item->setFlags(Qt::ItemIsEnabled);
  }
}

bool TIoCheckList::Ticked(int row) const {
  const QListWidgetItem* it = item(row);
  // A row outside the list reads as unticked.
  return it && it->data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

void TIoCheckList::SetTicked(int row, bool ticked) {
  if (QListWidgetItem* it = item(row)) it->setData(Qt::CheckStateRole, ticked ? Qt::Checked : Qt::Unchecked);
}

void TIoCheckList::mousePressEvent(QMouseEvent* event) {
  // The base handler runs first; the toggle follows only for an enabled item in a switching,
  // enabled list.
  QListWidget::mousePressEvent(event);
  if (!ClickToggles || event->button() != Qt::LeftButton || !isEnabled()) return;
  QListWidgetItem* it = itemAt(event->position().toPoint());
  if (!it || !(it->flags() & Qt::ItemIsEnabled)) return;
  const int row = this->row(it);
  SetTicked(row, !Ticked(row));
  viewport()->update();
  // Emitted after the new tick is stored and repainted.
  emit ClickCheck(row);
}
