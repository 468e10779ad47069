#pragma once
// The small always-on-top window that lists the flash pages waiting for the Micro card
// and tells which one is being sent. It keeps no state beyond its list: which pages
// really wait is held by the page flags (micro_shared.h). Main thread only; the card
// thread reaches ShowSending and RemovePage through the main thread.
#include <QWidget>

class QLabel;
class QListWidget;

class TFlashUpdate : public QWidget {
  Q_OBJECT
 public:
  explicit TFlashUpdate(QWidget* parent = nullptr);
  ~TFlashUpdate() override;

  void AddPage(int page);
  void ShowSending(int page);
  void RemovePage(int page);

  // For the tests and the Micro screen: the listed pages in list order, the selected
  // page (-1 when none) and the status line.
  QList<int> Pages() const;
  int SelectedPage() const;
  QString StatusText() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  int RowOf(int page) const;

  QListWidget* ListBox1;
  QLabel* UpdatePanel;
};

// The one instance, made hidden at start by the form table; nullptr before that.
extern TFlashUpdate* FlashUpdate;
