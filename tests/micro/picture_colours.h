#pragma once
// Pictures for the frame tests: each name is saved as a bitmap of a colour of its own, so the
// picture a label shows tells which name the frame loaded.
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QString>

#include <map>

namespace zov::test {

class PictureColours {
 public:
  // Saves `name` as `file`, a `size` square bitmap filled with `colour`.
  void Save(const QString& file, const QString& name, const QColor& colour, int size = 1) {
    QImage picture(size, size, QImage::Format_RGB32);
    picture.fill(colour);
    picture.save(file, "BMP");
    names_[picture.pixel(0, 0)] = name;
  }
  // The name whose picture `label` shows: empty without a picture, "?" for one not saved here.
  QString Of(const QLabel* label) const {
    const QPixmap pixmap = label->pixmap();
    if (pixmap.isNull()) return {};
    const auto it = names_.find(pixmap.toImage().pixel(0, 0));
    return it == names_.end() ? QStringLiteral("?") : it->second;
  }

 private:
  std::map<QRgb, QString> names_;
};

}  // namespace zov::test
