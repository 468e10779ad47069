#pragma once
// The Micro screen: the settings of the Micro card's flash image as tabs of controls and
// tables, their Saves, and the screen's start (Init1). The work of each tab lives in
// its own plain file (system_setup_tab, machine_product_tables, recipe_tables,
// micro_charts); this window holds the controls and runs every Save the same way: check
// every cell, write the image, save the project file, disable the Save, mark the pages.
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <string_view>

#include "core/basis_form.h"
#include "micro/message_intake.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QPoint;
class QRect;
struct TMicroServiceTools;
class QTabWidget;
class TMultiGrid;
class TAskForm;
class TMicroRights;
struct MicroScreenSetupUi;
class TMicroCommissioning;
class TMicroCalibrationSheet;
class TMicroDisplay;

class TMicroForm : public TBasisForm, public TMicroScreenOps {
  Q_OBJECT

 public:
  explicit TMicroForm(QWidget* parent = nullptr);
  ~TMicroForm() override;

  // Loads the project file and fills every control and table from the image.
  void Init1();

  // The Saves. False when the Save refused (a cell that is no number, named in an error
  // box; the image and the project file are untouched and the Save stays enabled) or the
  // project file could not be written.
  bool LageSystemOppsettClick();
  bool LagremaskinOppsettClick();
  bool LagreProduktOppsettClick();
  bool LageColOppsettClick(bool recipeColumns);
  bool DoseringerLagretClick();
  bool MaskinProgramLagreClick();
  bool LagreStepNamesClick();
  bool LagreMaxTidClick();
  bool MultiVoltSaveClick();
  bool BitBtn8Click();   // chart Save
  bool SavePCapClick();  // "Save P.Cap"
  void BitBtn38Click();  // "Recalc P.Cap"
  void LagreChartClick();  // "Save Chart"
  // The ON-time switch; `automatic` skips the confirmation (after a counter error).
  void Panel80Click(bool automatic = false);
  // The system number dialog of the "Admin-Setup" sheet.
  void Label63Click();
  // Recipe table header clicks: row 3 picks the product, row 1 the dosing group.
  void Grid1MouseDown(int col, int row);
  // "Colors" of the recipe (recipe) or product table's current column.
  void Colours1Click(bool recipeTable);
  // "Configurate": the column setup rows shown and the recipe rows hidden, or back.
  void OpenSetupsClick(bool configure);
  // The washer whose programs are shown.
  void NextClick();
  void PreviousClick();
  // "Copy Cell" and "Paste in cells" of the program table.
  void CopyCellClick();
  void LiminnigridClick();
  // The recipe table's "PDF": the table as the grid report "Dosing".
  void RecipePdfClick();
  // The stored calibration charts: the combo boxes filled, a choice taken into the
  // selected capacity-chart row; CopyCap on the capacity chart of the current speed view.
  void OppdaterValgBoks();
  void ProductChartChange(bool high);
  void CopyCapClick();
  // A click on a count chart's column 30..36 of a product row averages from there on.
  void Grid10MouseDown(bool high, int col, int row, bool ctrl);
  // The capacity view between high and low speed.
  void Button24Click();
  // The machine table's hover help for the cell under the mouse, in the info panel.
  void Grid4MouseMove(int col, int row);
  // "Read A3" and "Calibrate A4" of the "Admin-Setup" sheet.
  void ReadA3Click();
  void Button33Click();
  // The dependent rules of a changed setting control (by its name).
  void ProjectNameChange(const QString& control);
  // The recipe and program cells checked when left.
  void CheckCell1(int col, int row);
  void CheckCell2(int col, int row);
  void OppdatermaskinGrid(int washer);
  void FillFlowCharts(bool twentySeconds);
  void PostMicroEvent(const QString& text);

  // A page-0 control by its field name (nullptr when the field has none).
  QLineEdit* Page0Edit(std::string_view field) const;
  QPushButton* SaveButton(std::string_view save) const;
  int MachineCount() const { return machineCount_; }
  int SelectedWasher() const { return selectedWasher_; }
  TAskForm& Prompt();
  TMicroMessageIntake& Intake() { return *intake_; }
  TMicroRights& Rights() { return *rights_; }
  // Card service commands, MVC I/O log, Hold/Prod and chart tools.
  TMicroServiceTools& ServiceTools() { return *serviceTools_; }
  void SoundAlarm(bool show, bool audible, int code) override;
  void ExtraAlarm(bool report, int flashSeconds, int code) override;
  void EnableServiceButtons(bool on) override;
  // The commissioning steps and the set-up export and import.
  TMicroCommissioning& Commissioning() { return *commissioning_; }

  // TMicroScreenOps
  void SetComErrorVisible(bool visible) override;
  void SetComErrorCaption(const QString& caption) override;
  int ComErrorHelpContext() const override { return comErrorContext_; }
  void SetComErrorHelpContext(int context) override { comErrorContext_ = context; }
  void SetCardControlsOn(bool on) override;
  void SetIndicator(Indicator which, const QString& picture, const QString& hint) override;
  void SetCheckingText(const QString& text) override;
  void ResetProcessPicture(int machineCount) override;
  void SetCaption(const QString& caption) override;
  void SwitchToTimeDosing() override { Panel80Click(true); }
  void EnableMultivoltageSave() override;
  QString LowSpeedLabel() const override;

  // The display build, the projects tab and the screen's housekeeping (micro_display.h).
  TMicroDisplay& Display() { return *display_; }
  void FormShow();
  // The controls and tables filled again from the image as it is now (no project load).
  void RefreshFromImage();
  bool ComErrorVisible() const override;
  void SetSignVisible(const QString& sign, bool visible) override;
  bool SignVisible(const QString& sign) const override;
  void SetSignText(const QString& sign, const QString& text) override;
  void SetDateLabel(const QString& text) override;
  void SetFlashButtonsEnabled(bool on) override;
  void EnableReadChartButton() override;
  void SetFlashProgress(int maximum, int position) override;
  void SetProductSignal(int product, const QString& text, int colour, const QString& hint) override;
  void SetProductPicture(int product, int state) override;
  void EnableMultivoltageFrames(bool on) override;
  void ShowProcessPageAtDefault() override;
  QString ActivePage() const override;
  void ActivatePage(const QString& page) override;
  // The layout of the tab named `page`; null when there is no such tab or it has none.
  QLayout* PageLayout(const QString& page) const;
  // The service sheets are pages of their own here.
  bool SheetActive(const QString& sheet) const override { return ActivePage() == sheet; }
  void SetCardDateTime(const QDateTime& now) override;
  bool ControlVisible(const QString& name) const override;
  void SetControlVisible(const QString& name, bool visible) override;
  void SetControlEnabled(const QString& name, bool enabled) override;
  bool ControlEnabled(const QString& name) const override;
  bool ControlChecked(const QString& name) const override;
  void ClickControl(const QString& name) override;
  bool WindowAtDefault() const override;
  void SetSignKeyword(const QString& sign, const QString& keyword) override;
  void ShowMultivoltage(int machine, std::uint16_t machineIO, std::uint8_t mvcIO, const std::array<std::uint16_t, 4>& values,
                        const std::array<std::uint32_t, 4>& counters) override;

  QTabWidget* Pages;
  QCheckBox* Update;
  QLineEdit* ProjectName;
  QLineEdit* Sted;
  QComboBox* Country;
  QComboBox* System1;
  QComboBox* Kaltyp;
  QListWidget* MultiVoltageBox;
  QListWidget* MultiVoltageCards;
  QCheckBox* AnalogPressure1;
  QCheckBox* BoubleActive;
  QCheckBox* SilentMode;
  QCheckBox* Pask;
  QCheckBox* ShowAllProductValves;
  QCheckBox* DisactivateSPI;
  QCheckBox* MCULogg;
  QCheckBox* TempLogging;
  QCheckBox* FlashHygieneRestartBlokkert;
  QLineEdit* TestMaskNummer;
  QLineEdit* EkstraAudibleAlarmTimer1;
  QLineEdit* FlashLightTimer;
  QPushButton* Panel80;
  QLabel* Panel9;
  QLabel* Label63;
  QLabel* Label93;
  QLabel* Label68;  // the pressure labels
  QLabel* Label70;
  QLabel* Label71;
  QLabel* Label78;
  QLabel* Label95;
  QLineEdit* SpinEdit8;  // the bubble test: product, timer, its sensitivity and name
  QLineEdit* SpinEdit9;
  QLineEdit* SpinEdit10;
  QLabel* Label50;
  QLabel* HzWater;
  QLabel* HzLow;
  QLabel* HzVeryLow;
  QLabel* Memo;
  QLabel* InfoPanel;
  QPushButton* Next;
  QPushButton* Previous;
  QComboBox* ProductChartHigh;
  QComboBox* ProductChartLow;
  QCheckBox* IncludeChart;
  QPushButton* LagreChart;  // "Save Chart"
  int CopyRow = 1;
  bool CapacityViewHigh = true;
  QLineEdit* Edit1;  // the A4 factor
  QLabel* A4Label;
  QComboBox* ProductValg;
  TMultiGrid* Grid1;   // recipes
  TMultiGrid* Grid2;   // programs of one washer
  TMultiGrid* Grid3;   // products
  TMultiGrid* Grid4;   // machines
  TMultiGrid* Grid9;   // step names
  TMultiGrid* Grid13;  // output maximum times
  TMultiGrid* Grid10High;
  TMultiGrid* Grid10Low;
  TMultiGrid* Grid14High;
  TMultiGrid* Grid14Low;

  // Pump calibration and the valve and pump tests: the "Calibrate" sheet of the flow-chart
  // tab; the status display reads its calibration state ("Prepare"'s help context).
  std::unique_ptr<TMicroCalibrationSheet> CalibrationSheet;
  int CalibrationState() const override;
  void SetCalibrationState(int state) override;

 private:
  void BuildControls();
  QWidget* BuildSystemTab();
  void FillPage0Controls();
  void FillStepNames();
  void FillMaxTimes();
  void FillCharts();
  void ShowDosingMode();
  void ShowWasherButtons();
  void DrawColumnColour(TMultiGrid* grid, int col, int row, const QRect& rect, int colourIndex);
  void RefreshSpeedLabels();
  void RefreshPressureLabels();
  void ApplyRowCounts();
  void WriteProductLists();
  bool Finish(std::string_view save, const QList<int>& editedPages = {});
  bool Refuse(std::string_view save, const QString& cell);
  void AskSystemNumberAtStart();

  std::map<std::string, QLineEdit*> page0Edits_;
  std::map<std::string, QPushButton*> saves_;
  std::unique_ptr<TMicroMessageIntake> intake_;
  std::unique_ptr<TMicroRights> rights_;
  std::unique_ptr<TMicroCommissioning> commissioning_;  // the commissioning and export area
  TAskForm* prompt_ = nullptr;
  int machineCount_ = 0;
  int selectedWasher_ = 1;
  int comErrorContext_ = 0;
  // Card service commands, MVC I/O log, Hold/Prod and chart tools.
  std::unique_ptr<TMicroServiceTools> serviceTools_;
  int dosingModeContext_ = 0;  // the ON-time switch: 1 time dosing
  int lowSpeedAtSave_ = -1;
  bool filled_ = false;

  // Setup tabs: the table popups, column sizing, the system tab's up-downs, ranges and
  // panels, and the chart tab's administrator tools (micro_form_tables.cpp,
  // micro_form_system.cpp).
 public:
  void TablePopup(TMultiGrid* grid, const QPoint& pos);
  void Colums1Click();
  void Grid1MouseMove(int col, int row);
  void StartWaterThresholdClick(const QString& control, int step);
  void ShowadvancedsetupClick();
  void CalAdminClick();
  void BitBtn50Click();
  MicroScreenSetupUi& SetupUi() { return *setupUi_; }

 private:
  void BuildSetupUi();
  // "Read new chart" (the calibration sheet's button, which the display's requests share).
  void SetReadChartEnabled(bool on);
  void BuildTableUi();
  void HoldPage0Controls();
  void FillSetupControls();
  void StoreSetupControls();
  // A click on either low speed up-down since the last Save (cleared by asking).
  bool TakeLowSpeedClick();
  std::unique_ptr<MicroScreenSetupUi> setupUi_;

 protected:
  // The display build's show and close.
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  std::unique_ptr<TMicroDisplay> display_;
};

// The one Micro screen, created by ShowMicroForm; nullptr before.
extern TMicroForm* MicroForm;
// Creates the screen once, runs Init1 and shows it; the card thread reaches it from then on.
void ShowMicroForm();
