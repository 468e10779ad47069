#pragma once
// The pumps and counters window: a live view of the pump, water and air runs of one washer
// or of one dosing group of a tunnel. The dosing threads report each run they start as one
// ';' line (marshalled, through TScreenUpdates::ShowPumpRun); the newest run stands in row
// 1 of the grid, older ones move down. A run the card counts is followed once a second
// with a status read of its counter channel; the window never switches an output.
//
// Machine m: 1..W are the washers, W+1..W+T the tunnels (W washers, T tunnels).
#include <QColor>
#include <QFrame>
#include <QPointer>
#include <QString>

#include <vector>

#include "core/basis_form.h"
#include "shell/neighbour_services.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTimer;
class TStringGridDraw;

// A pie filled clockwise from twelve o'clock: `Progress` of `MaxValue` in ForeColor over
// BackColor.
class TGauge : public QWidget {
  Q_OBJECT

 public:
  explicit TGauge(QWidget* parent = nullptr);
  int MaxValue = 100;
  int Progress = 0;
  QColor ForeColor = Qt::black;
  QColor BackColor = Qt::white;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// One run's pie: up to 100 % in lime on white, above it the excess in red on lime.
class TPumpeGauge : public QFrame {
  Q_OBJECT

 public:
  explicit TPumpeGauge(QWidget* parent = nullptr);
  // Percent of the calculated time, held to 0..200.
  void SetValue(double percent);
  void SetCaption(const QString& text);
  QString Caption() const;

  QLabel* CaptionLabel;
  TGauge* Gauge;
};

// The bar of the followed run: run time r, calculated time c, maximum time x.
class TPumpBar : public QWidget {
  Q_OBJECT

 public:
  explicit TPumpBar(QWidget* parent = nullptr);
  void SetTimes(double runTime, double calculatedTime, double maxTime);
  // Whether the values can be drawn: x > 0, r >= 0, c > 0 and c <= x.
  bool Drawable() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double run_ = -1;
  double calculated_ = 0;
  double max_ = 0;
};

class TPumpsAndCnt : public TBasisForm, public TPumpsAndCntOps {
  Q_OBJECT

 public:
  explicit TPumpsAndCnt(QWidget* parent = nullptr);
  ~TPumpsAndCnt() override;

  static constexpr int kColumns = 11;
  static constexpr int kMostGauges = 21;

  // A reported run (main thread). `pieFlag` above 0 gives the run a pie gauge; the line
  // holds up to 11 ';' fields, one per column.
  void ShowPumpRun(int machine, std::uint8_t mcu, std::uint8_t counter, int runNumber, int group,
                   int calculatedValue, const QString& line, int countedFlag, std::uint8_t pieFlag) override;

  void FormCreate();
  void FormShow();
  void FormClose();
  void ForrigeClick();
  void NesteClick();
  void TunnelClick();
  // The explanation of the column under the mouse; the others hidden.
  void GridMouseMove(int x, int y);
  void LesPumpeStatusTimerTimer();
  void Reset1Click();
  void Kopieralt1Click();
  void HidePieboxes1Click();
  void PopupMenu1Popup();
  // The caption from the shown machine's name and the group field's state.
  void VisMaskinNavn();
  void AvsluttClick() {}
  void FormDestroy() {}
  void VannRestMouseMove() {}

  int ShownMachine() const { return machine_; }
  bool Active() const { return active_; }
  int GaugeCount() const { return static_cast<int>(gauges_.size()); }
  // The newest gauge, or nullptr.
  TPumpeGauge* NewestGauge() const;
  const TPumpBar* Bar() const { return bar_; }

  TStringGridDraw* Grid;
  QLabel* Explanations[kColumns] = {};
  QWidget* GaugePanel;
  QLabel* StatusPanel;
  QLabel* GroupLabel;
  QSpinBox* Group;
  QPushButton* Forrige;
  QPushButton* Neste;
  QPushButton* Tunnel;
  QPushButton* Avslutt;
  QScrollArea* ScrollBox;
  QWidget* GaugeBox;
  QMenu* PopupMenu1;
  QAction* Reset1;
  QAction* Kopieralt1;
  QAction* HidePieboxes1;
  QTimer* LesPumpeStatusTimer;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void PollCard();
  void FreeGauges();
  void AddGauge();
  void EmptyGrid();
  void ShowGaugeBox(bool on);
  int MachineCount() const;

  TPumpBar* bar_;
  std::vector<QPointer<TPumpeGauge>> gauges_;
  int machine_ = 1;
  int mcu_ = 0;
  int counter_ = 0;
  int counted_ = 0;
  int pie_ = 0;
  int calculated_ = 0;
  int lastRun_ = -1;
  int pulses_ = 0;
  int runTime_ = 0;
  // The seconds counted for a timed run.
  int timedSeconds_ = 0;
  int gaugeNumber_ = 0;
  bool active_ = false;
};

extern TPumpsAndCnt* PumpsAndCnt;
