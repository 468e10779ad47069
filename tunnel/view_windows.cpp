/*
 * Two fixed dialogs. TModuleForm lays twelve picture labels out in a 4 × 3 grid and lets one click
 * choose a picture. Pick sets the layout and clears the previous choice, then loads the pictures
 * through FormShow and runs the window modally. It returns whatever name a press stored through
 * eventFilter and modulePre1Click. TRorForbruksForm builds eight labels in two columns with a
 * strip below them, and ShowConsumption fills those labels and shows the window. Each constructor
 * stores the first instance in its global pointer.
 */
#include "tunnel/view_windows.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

#include "core/utilities.h"

TModuleForm* ModuleForm = nullptr;
TRorForbruksForm* RorForbruksForm = nullptr;

namespace {

// kSmallNames and kLargeNames are the bitmap names that are loaded and returned for the small and
// large layouts, while kPictureObjects only names the label widgets; all three tables share one
// index order of four pre, four main and four rinse entries.
const char* const kSmallNames[12] = {"grafmodulepre1",   "grafmodulepre2",   "grafmodulepre3",   "grafmodulepre4",
                                     "grafmoduleMain1",  "grafmoduleMain2",  "grafmoduleMain3",  "grafmoduleMain4",
                                     "grafmoduleRinse1", "grafmoduleRinse2", "grafmoduleRinse3", "grafmoduleRinse4"};
const char* const kLargeNames[12] = {"modulePre1",   "modulePre2",   "modulePre3",   "modulePre4",
                                     "moduleMain1",  "moduleMain2",  "moduleMain3",  "moduleMain4",
                                     "modulerinse1", "modulerinse2", "modulerinse3", "modulerinse4"};
const char* const kPictureObjects[12] = {"modulePre1",  "modulePre2",  "modulePre3",  "modulePre4",
                                         "moduleMain1", "moduleMain2", "moduleMain3", "moduleMain4",
                                         "moduleRinse1", "moduleRinse2", "moduleRinse3", "moduleRinse4"};

}  // namespace

TModuleForm::TModuleForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("ModuleForm"));
  for (int i = 0; i < 12; ++i) {
    auto* picture = new QLabel(this);
    picture->setObjectName(QLatin1String(kPictureObjects[i]));
    picture->setScaledContents(true);
    // The form filters each label's events, so a mouse press on a picture reaches eventFilter
    // below.
    picture->installEventFilter(this);
    pictures[static_cast<std::size_t>(i)] = picture;
  }
  // Only the first form made becomes the global ModuleForm; later ones leave it unchanged.
  if (!ModuleForm) ModuleForm = this;
}

QString TModuleForm::PictureName(bool small, int index) {
  // An index outside 0..11 gives an empty name instead of reading past the tables.
  if (index < 0 || index >= 12) return {};
  return QLatin1String(small ? kSmallNames[index] : kLargeNames[index]);
}

void TModuleForm::FormShow() {
  const int width = smallLayout ? 29 : 50, height = smallLayout ? 60 : 100;
  const int rowTop[3] = {0, smallLayout ? 65 : 100, smallLayout ? 130 : 200};
  const int columnLeft[4] = {0, smallLayout ? 30 : 56, smallLayout ? 60 : 112, smallLayout ? 90 : 168};
  for (int i = 0; i < 12; ++i) {
    QLabel* picture = pictures[static_cast<std::size_t>(i)];
    // Index i goes to column i % 4 and row i / 4, so in the large layout i = 6 lands at x 112, y
    // 100 and loads moduleMain3.
    picture->setGeometry(columnLeft[i % 4], rowTop[i / 4], width, height);
    picture->clear();
    LoadControlBitmap(picture, PictureName(smallLayout, i));
  }
  resize(smallLayout ? 140 : 236, smallLayout ? 240 : 352);
}

void TModuleForm::modulePre1Click(int index) {
  pickedName = PictureName(smallLayout, index);
  accept();
}

QString TModuleForm::Pick(bool small) {
  smallLayout = small;
  // The previous choice is cleared so that closing the window without a click returns an empty
  // name.
  pickedName.clear();
  FormShow();
  exec();
  return pickedName;
}

bool TModuleForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress)
    for (int i = 0; i < 12; ++i)
      if (watched == pictures[static_cast<std::size_t>(i)]) {
        modulePre1Click(i);
        return true;
      }
  return TBasisForm::eventFilter(watched, event);
}

TRorForbruksForm::TRorForbruksForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("RorForbruksForm"));
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(0, 0, 320, 100);
  QLabel** labels[8] = {&Label1, &Label2, &Label3, &Label4, &Label5, &Label6, &Label7, &Label8};
  for (int i = 0; i < 8; ++i) {
    *labels[i] = new QLabel(Panel1);
    (*labels[i])->setObjectName(QStringLiteral("Label") + QString::number(i + 1));
    (*labels[i])->setGeometry(i % 2 == 0 ? 8 : 120, 4 + (i / 2) * 22, i % 2 == 0 ? 108 : 196, 20);
  }
  Panel2 = new QLabel(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setGeometry(0, 100, 320, 24);
  resize(320, 126);
  if (!RorForbruksForm) RorForbruksForm = this;
}

void TRorForbruksForm::ShowConsumption(const QString& caption, const std::array<Line, 4>& values,
                                       const Line& activeTime) {
  setWindowTitle(caption);
  // The labels are paired per line: the left one takes the line's text, the right one its hint,
  // and both share the line's visibility.
  QLabel* pairs[4][2] = {{Label1, Label2}, {Label3, Label4}, {Label5, Label6}, {Label7, Label8}};
  for (int i = 0; i < 4; ++i) {
    const Line& v = values[static_cast<std::size_t>(i)];
    pairs[i][0]->setText(v.text);
    pairs[i][1]->setText(v.hint);
    pairs[i][0]->setVisible(v.visible);
    pairs[i][1]->setVisible(v.visible);
  }
  Panel2->setText(activeTime.text);
  Panel2->setVisible(activeTime.visible);
  show();
}
