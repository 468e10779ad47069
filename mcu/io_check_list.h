#pragma once
// The input and output lists of the card windows: one item per signal, drawn by the
// window: a picture (off, on or set by hand) 2 pixels from the left, then the text 6
// pixels after it, bold and in the "on" caption's colour when ticked, else in the "off"
// caption's colour. A click on an enabled item of a list that switches toggles its tick
// as a user's tick would and reports it.
#include <QListWidget>
#include <QPixmap>

#include <functional>

enum class IoPicture { Off, On, Manual };

class TIoCheckList : public QListWidget {
  Q_OBJECT

 public:
  explicit TIoCheckList(QWidget* parent = nullptr);

  // The height of one item, and of a list that shows `count` items without scrolling.
  static constexpr int kItemHeight = 15;
  static int HeightFor(int count) { return count * kItemHeight + 4; }

  void SetItemCount(int count);
  bool Ticked(int row) const;
  void SetTicked(int row, bool ticked);
  // Whether a click ticks or unticks an item (output lists).
  bool ClickToggles = false;
  // The picture of an item; off for an unticked one when not set.
  std::function<IoPicture(int row, bool ticked)> PictureFor;
  QColor OnColour{0, 128, 0};
  QColor OffColour{Qt::black};

  static const QPixmap& Picture(IoPicture kind);

 signals:
  // The user ticked or unticked the item (its tick is already the new one).
  void ClickCheck(int row);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};
