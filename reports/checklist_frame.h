#pragma once
// One item row of a checklist: the item's text (its hint the technician's comment, and an
// extra text kept with it), the result chosen from "??", "Ok", "NA", "FAIL" and the
// check box "Conf.". A row does nothing by itself: the window that creates it sets the
// handlers below. Used by the checklist window and by the energy checklist.
#include <QString>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;

class TFrame1 : public QWidget {
  Q_OBJECT

 public:
  explicit TFrame1(QWidget* parent = nullptr);
  ~TFrame1() override;

  static constexpr int kResultCount = 4;
  // The result's index; an index outside the list shows "??".
  void SetResult(int index);
  int Result() const;
  QString ResultText() const;
  // The technician's comment, shown as the text's hint.
  void SetComment(const QString& comment);
  QString Comment() const;

  QLabel* StaticText1;
  QComboBox* ComboBox1;
  QCheckBox* CheckBox1;
  // The hidden help keyword of the text.
  QString Extra;
  // The row's number and settings file, for rows that write themselves back.
  int Tag = 0;
  QString HelpKeyword;

  // A result chosen by the user.
  std::function<void(TFrame1& row)> OnResultChange;
  // The mouse pressed on the check box, before the click toggles it.
  std::function<void(TFrame1& row)> OnCheckBoxMouseDown;
  // The check mark changed, by a click or by the program.
  std::function<void(TFrame1& row)> OnCheckBoxClick;
  // The mouse pressed on the item's text, with the keys held.
  std::function<void(TFrame1& row, Qt::KeyboardModifiers keys)> OnTextMouseDown;

  // The handlers both checklists give their rows: a result chosen enables and ticks "Conf.",
  // a press on the check box names what the click makes of it, a press on the text asks for
  // the comment, or with Ctrl lets an administrator rename the item (`saveName` writes the
  // name back). `edited` runs when the comment or the check mark changed.
  void SetChecklistHandlers(std::function<void(TFrame1& row, const QString& name)> saveName,
                            std::function<void()> edited);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
