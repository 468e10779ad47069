#pragma once
// The service window (one row per MCU output, a tab per card), its two dialogs (which
// outputs a card shows, which spare-part picture a row shows) and the blinking reminder
// shown at start when some item is due.
#include <QDate>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class QTimer;
class QToolButton;

// One service item's row.
class TService : public QWidget {
  Q_OBJECT

 public:
  TService(int index, QWidget* parent);
  // Fills the row from the item; true when it is due.
  bool Show(const QDate& today);
  // Confirm a service (administrators).
  void Image1Click();
  void ServTidChange();
  // A new label (administrators), asked for with its current text.
  void LabelNameClick();
  // The picture picker for picture 2..4 (administrators).
  void Image2Click(int picture);
  // Force the output on / off (administrators).
  void ImageAvClick();
  void ImagePaaClick();
  int Index() const { return index_; }

  QToolButton* Image1;  // the due picture
  QLabel* NesteService;
  QLabel* IONavn;
  QLabel* MCUNr;
  QLabel* ReleNr;
  QSpinBox* ServTid;
  QPushButton* LabelName;
  std::array<QToolButton*, 3> Images;  // Image2..Image4
  QToolButton* ImageAv;
  QToolButton* ImagePaa;

  static constexpr int kRowHeight = 36;

 private:
  // Sets the part picture `picture` (2..4); false when its file is missing.
  bool LoadPart(int picture, const QString& number);
  void ForceOutput(bool on);

  int index_;
  int card_ = 1;
  int output_ = 1;
  bool filling_ = false;
};

class TZovService : public QWidget {
  Q_OBJECT

 public:
  explicit TZovService(QWidget* parent = nullptr);
  void FormShow();
  // Builds (once) and fills the rows; sets ServiceDue for a due row.
  void LagBilde();
  void ResetDate1Click();
  void SetVisibleOutputs1Click(int card);
  // "Service Book": the service log in the program's text window.
  void ServiceBokClick();
  void PopupMenu1Popup();
  const std::vector<TService*>& Rows() const { return rows_; }
  int CardCount() const;

  QTabWidget* PageControl1;
  QMenu* PopupMenu1;
  QAction* ResetDate1;
  QAction* SetVisibleOutputs1;
  QAction* ServiceBok;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* AddMcuTab(int card);
  std::vector<QWidget*> backgrounds_;
  std::vector<TService*> rows_;
};

// Which outputs of one card the service window shows.
class TServiceValg : public QWidget {
  Q_OBJECT

 public:
  explicit TServiceValg(QWidget* parent = nullptr);
  void SetCard(int card) { card_ = card; }
  void FormShow();
  void Button1Click();

  QListWidget* ServiceListe;
  QPushButton* Button1;  // "Save"

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  int card_ = 1;
};

// Picks a spare-part picture for one picture of one row.
class TImageVelger : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kNoPart = 4000;
  // The part numbers shown, "no part" first.
  static const std::array<int, 16>& PartNumbers();
  static constexpr int kNozzlePart = 4010;

  explicit TImageVelger(QWidget* parent = nullptr);
  // The row's section and picture (2..4); `chosen` gets the part an administrator picks.
  void SetTarget(const QString& section, int picture, std::function<void(int part)> chosen);
  void FormShow();
  // An administrator's click writes the part as the row's picture and closes.
  void Image1Click(int part);

  std::array<QToolButton*, 16> Pictures;

 protected:
  void showEvent(QShowEvent* event) override;
  // Moving over a picture puts its part number into the window's hint.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString section_;
  int picture_ = 2;
  std::function<void(int part)> chosen_;
};

// The blinking "ZOV-Service" reminder in the top left corner.
class TServiceInfoForm : public QWidget {
  Q_OBJECT

 public:
  explicit TServiceInfoForm(QWidget* parent = nullptr);
  void ShowReminder(int kind);
  // Every 2 s: the other picture.
  void Timer1Timer();
  void PopupMenu1Popup();
  void Closeserviceimage1Click();
  int PictureShown() const { return picture_; }

  QLabel* Image1;
  QTimer* Timer1;
  QMenu* PopupMenu1;
  QAction* Closeserviceimage1;

 private:
  int picture_ = 0;
};

// At start: the date rule applied to every item; the reminder shown when one is due.
void ShowServiceReminder(int kind);
