#pragma once
// THeatExchangerForm: the process picture of one energy-recovery system. The system's
// thread feeds it update codes, notices and drain values through TEnergyDisplayOps;
// its menus and buttons open the system's other windows through EnergyWindows().
#include <QLabel>
#include <QMenu>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <vector>

#include "utilities/energy_display_ops.h"
#include "utilities/energy_frames.h"

class QAction;
class QProgressBar;
class QPushButton;
class QScrollArea;

class THeatExchangerForm : public QWidget, public TEnergyDisplayOps {
  Q_OBJECT

 public:
  THeatExchangerForm(QWidget* owner, int n);
  ~THeatExchangerForm() override;

  const int System;

  void ShowCode(int code, int number, int number2) override;
  void ShowNotice(const QString& text, int kind, int message) override;
  void ShowDrainValues(int channel, int sensor, int temperatureElapsed, int temperatureStep, int pHElapsed, int pHStep,
                       int stoppP, int temperature, int pH) override;
  void RebuildDrainFrames() override;
  void ApplyUserRights();

  // The actions of the display.
  void LimitsClick();
  void PopupMenu1Popup();
  void LagreClick();
  // A plain click on a switchable picture: the opposite of its state to its output.
  void SwitchPicture(QLabel* picture);
  // The card's parameter behind a value text, in the parameter dialog.
  void OpenParameter(QLabel* text);
  void Reset1Click();
  // Ctrl on a switchable picture edits its card address, the right button its output.
  void EditValve(QLabel* picture, const QString& what);
  // The titles: Ctrl edits the caption, the right button chooses the colour.
  void EditCaption(QLabel* title);
  void ChooseTextColour(QLabel* text);
  // A value or parameter text: Ctrl edits its hint, the right button chooses the colour of
  // the day's energy, a click on a parameter text opens the parameter dialog.
  void Temp1MouseDown(QLabel* text, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
  void TotalKwtClick();

  // The parameter texts with their keywords (hidden until Limits is ticked).
  std::vector<QLabel*> ParameterTexts() const { return parameters_; }
  int FirstCard() const { return firstCard_; }
  int SecondCard() const { return secondCard_; }
  bool BackFlush() const { return backFlush_; }
  std::vector<TpHSystem*> DrainFrames() const { return drainFrames_; }

  QLabel *HeaterTop, *backflushvalve, *Flow0, *Flow1, *MainPump, *GreyWaterPump, *WaterPump, *greyhotwaterpipe,
      *OutLetValveGreyHotWater, *OutLetValveGreyColdWater, *Drift1, *Drift2;
  QLabel *Temp1, *Temp2, *Temp3, *Temp4, *LiterMin, *Gjennvunnetkwt, *TotalKwt, *VannTrykkGraavann, *VannTrykk,
      *TempGreyWater, *Gjennvunnetkwtgraavann, *GjennBrukGraavann, *ZOVBrundo, *pHTempText;
  QProgressBar *Gauge1, *Gauge2, *Gauge3;
  QWidget *Panel1, *Panel3, *Panel4, *Panel6;
  QScrollArea* ScrollBox1;
  TTankFrame *TankFrame1, *TankFrame2, *TankFrame3;
  TPitFrame* PitFrame1;
  TTrykkFrame* TrykkFrame1;
  QPushButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button6, *Button7, *Reset2;
  QMenu* PopupMenu1;
  QAction *PitTank, *Greywater, *MainWater, *VispH, *Setupmenu, *MCU3, *GreyWaterPressure, *Chart1, *LoggFile,
      *EventsLog1, *EnergySavings1, *Filterservice1, *Limits, *Resetcomerror1, *Checklist;
  QTimer Timer1;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Build();
  void FormCreate();
  void FormShow();
  void FormClose();
  void ShowPanels();
  void TogglePanel(QAction* item, const QString& key);
  // The hint of a value or parameter text, kept in the language file under its help number.
  void EditHint(QLabel* text);
  void ShowFlowAnimation(bool on);
  void ShowFilterRest();
  QString Section() const { return section_; }
  QString ValveKey(const QLabel* picture) const;

  const QString section_;
  int firstCard_ = 33, secondCard_ = 34, filterType_ = 0;
  bool backFlush_ = false, flowPhase_ = false;

  std::vector<QLabel*> parameters_;
  std::vector<QLabel*> values_;
  std::vector<QLabel*> switchable_;
  std::vector<TpHSystem*> drainFrames_;
  QWidget* drainHost_ = nullptr;
};

// The step texts of a drain channel's pH and temperature watch.
QString PhStepText(int step);
QString TempStepText(int step);
// FormatFloat("0.#"): at most one decimal, none when it is 0, with the PC's separator.
QString OneDecimalOrWhole(double value);
