#pragma once
// The day-tank window: one frame per day tank side by side, with the tank's names, its
// pump and level pictures, the refill and time-out timers and, for administrators, the
// tank's settings for editing in place. Its creation loads the settings the day-tank
// threads read; the threads update it and show it when a tank needs attention.
#include <QFrame>
#include <QString>

#include <array>
#include <vector>

#include "core/basis_form.h"
#include "utilities/day_tank_state.h"

class QCheckBox;
class QLabel;
class QMenu;
class QAction;
class QScrollArea;

class TDagTankFrame : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kPanelWidth = 128;
  static constexpr int kPanelHeight = 352;

  explicit TDagTankFrame(QWidget* parent);

  int TankNumber = 0;
  QLabel* Name1;  // "<fill seconds>,<FillTimer>"
  QLabel* Name2;  // upper name text
  QLabel* Name3;  // "<refill seconds>,<time-out limit>"
  QLabel* Name4;  // lower name text
  // The setting texts, named as their keys.
  QLabel *HHL, *HL, *LL, *LLAlarm, *LevelMCU, *FillTimer, *TimeOut, *Pump, *PumpMCU;
  QCheckBox *LLNC, *HLNC, *HHLNC;
  // The pump pictures, stacked in one place.
  QLabel *ImagePumpeAv, *ImagePumpePaa, *ImagePumpeMan, *ImageFare, *ImageStop, *ImageService, *ImagePumpeLL;
  // The level pictures, stacked in another.
  QLabel *ImageOK, *ImageHL, *ImageHHL, *ImageTimeOut, *ImageLL;
  QMenu* Popup;
  QAction *Setups, *FontSizeTop, *FontSizeBottom;

  std::array<QLabel*, 9> SettingTexts() const;
  std::array<QLabel*, 7> PumpPictures() const;
  std::array<QLabel*, 5> LevelPictures() const;

  void LoadPictures();

  // The frame's actions, as its clicks run them.
  void ImagePumpeAvClick();
  void ImageFareClick();
  void ImageStopClick();
  void ImageServiceClick();
  void HHLClick(QLabel* text);
  void LLNCClick(QCheckBox* box);
  void Name1Click();
  void SetupsClick();
  void ShowSettingTexts(bool shown);
  void FontSizeClick(int which);
  // Shows the popup's items to administrators only.
  void PreparePopup();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  QString Section() const;
  bool SwitchPump(bool on);
};

class TDagTankForm : public TBasisForm, public DayTankDisplay {
  Q_OBJECT

 public:
  explicit TDagTankForm(QWidget* parent = nullptr);
  ~TDagTankForm() override;

  // Frames by tank number 1..count; index 0 is unused.
  std::vector<TDagTankFrame*> Frames;
  int FrameCount() const { return static_cast<int>(Frames.size()) - 1; }
  TDagTankFrame* Frame(int tank) const;

  void LoadTankSettings(int tank);
  void UpdateTank(int tank, int element, int state, int refillSeconds, int timeOutLimit, int fillSeconds) override;
  void ShowDayTankWindow() override;
  void ShowLevelPicture(int tank, int state);
  void ShowPumpPicture(int tank, int state);
  void SetupClick();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormClose();
  QScrollArea* Bakgrunn;
};

extern TDagTankForm* DagTankForm;

// A [DayTank<n>] or [Program] integer as the day tanks read it: the text up to the first
// ':', the default when that is no number.
int ReadDayTankInt(const QString& section, const QString& key, int defaultValue);
