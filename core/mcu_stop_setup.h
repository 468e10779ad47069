#pragma once
// Picks a set of MCU cards as a comma-separated list of card numbers ("1,3,4"). The
// caller puts the current list into Selection and a caption into Title, shows the
// window modally and takes Selection back however it was closed.
#include <QDialog>
#include <QString>

class QListWidget;
class QPushButton;

class TMCUStopSetup : public QDialog {
  Q_OBJECT

 public:
  // One item per MCU card configured at this moment.
  explicit TMCUStopSetup(QWidget* parent = nullptr);
  ~TMCUStopSetup() override;

  QString Selection;
  QString Title;

  QListWidget* MCUList;
  QPushButton* Panel1;

 protected:
  void FormCreate();
  void FormShow();
  void Panel1Click();
  void showEvent(QShowEvent* event) override;
};

extern TMCUStopSetup* MCUStopSetup;
