// The Micro screen's housekeeping: the "Projects" tab, the flash transfer buttons, the
// "Update" box, the tab changes, the popup menu, the clock labels, hover texts and what
// the screen keeps over a close.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include "core/ask_form.h"
#include "core/col_width_form.h"
#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/rights.h"
#include "core/text_conversions.h"
#include "micro/commissioning.h"
#include "micro/flash_image.h"
#include "micro/flash_update.h"
#include "micro/chart_tools.h"
#include "micro/pump_tests.h"
#include "micro/machine_product_tables.h"
#include "micro/micro_display.h"
#include "micro/micro_screen_setup.h"
#include "micro/micro_service.h"
#include "micro/pump_calibration.h"
#include "micro/micro_form.h"
#include "micro/micro_shared.h"
#include "micro/micro_texts.h"
#include "micro/pressure_samples.h"
#include "micro/process_frames.h"
#include "micro/project_files.h"
#include "micro/recipe_tables.h"
#include "micro/setup_grids.h"
#include "platform/clock.h"
#include "platform/ini_file.h"
#include "platform/message_box.h"

namespace {

// Section name under which this screen reads and writes its own keys: the project file, the update
// flag, the calibration length and the values saved on close.
const QString kProjectsSection = QStringLiteral("ZovMicro");

}  // namespace

// Aims the next clock tick at about one second past the next full minute. At second 45 the
// interval is 61000 - 45000 = 16000 ms, so the tick lands near second 1. From second 0 to 2 a
// plain minute keeps it there.
int MicroClockIntervalMs(int seconds) { return seconds < 3 ? 60000 : 61000 - seconds * 1000; }

// An empty result means the name is accepted. Any other result is the message to show. Surrounding
// spaces are ignored, so a name of only spaces counts as empty.
QString MicroProjectNameRefusal(const QString& name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return MicroTr("Enter new name");
  // The copy must land in the data folder itself, under the name typed.
  if (trimmed.contains(QLatin1Char('/')) || trimmed.contains(QLatin1Char('\\')) || trimmed.contains(QStringLiteral("..")))
    return trimmed + QStringLiteral(" :") + MicroTr("not a valid file name");
  return {};
}

// Collects the values of keys "0", "1", "2" and so on, in that order, from the Country section. It
// stops at the first missing key or empty value, so keys 0, 1 and 3 give only two entries. Keys
// are trimmed first, and a later key that trims to the same text overwrites an earlier one.
QStringList ReadMicroCountryList(const QString& iniPath) {
  QStringList list;
  std::map<QString, QString> values;
  for (const auto& [key, value] : zov::IniFile::SectionValues(iniPath, QStringLiteral("Country")))
    values[key.trimmed()] = value;
  for (int k = 0;; ++k) {
    const auto it = values.find(QString::number(k));
    if (it == values.end() || it->second.isEmpty()) break;
    list << it->second;
  }
  return list;
}

// Only request 6 lists pages. The extra four pages are added only when MicroIsZadav holds.
QList<int> MicroRequestPages(int request, bool zadav) {
  if (request != 6) return {};
  QList<int> pages{0, 43, 44, 45, 46};
  if (zadav) pages << 49 << 50 << 51 << 52;
  return pages;
}

// Column 1 gets the fixed prefix and length note. Every other column shows the label alone.
QString MicroStepTableHint(int col, const QString& label) {
  if (col == 1) return QStringLiteral("Text used by Microprosessor :") + label + QStringLiteral(" (Max 15 characters length)");
  return label;
}

// Column 1 describes the timer. Every other column is treated as the output's name.
QString MicroOutputTableHint(int col, const QString& label) {
  if (col == 1) return QStringLiteral("Maxtimer (Sec.) for output :") + label;
  return QStringLiteral("Output name :") + label;
}

// ---- the "Projects" tab ----

void TMicroDisplay::ListProsjekter() {
  // Each line from ListMicroProjects is one project, with fields separated by ';'.
  QStringList lines;
  ListMicroProjects(DataDir, lines);
  Grid5->SetColCount(7);
  // One row per project plus the heading row, but never fewer than two. This keeps a body row even
  // when the folder holds no projects.
  Grid5->SetRowCount(std::max(2, static_cast<int>(lines.size()) + 1));
  const char* const headings[] = {"Filename", "ProjectName", "Location", "Country", "Machines", "System", ""};
  for (int c = 0; c < 7; ++c) Grid5->SetCells(c, 0, QLatin1String(headings[c]));
  // Row 1 is blanked first, so a list that has become empty shows no stale entry.
  for (int c = 0; c < 7; ++c) Grid5->SetCells(c, 1, QString());
  const QString system = ReadVarFil(kProjectsSection, QStringLiteral("System"), QString());
  for (int i = 0; i < lines.size(); ++i) {
    const QStringList f = lines[i].split(QLatin1Char(';'));
    const int row = i + 1;
    for (int c = 0; c < 3 && c < f.size(); ++c) Grid5->SetCells(c, row, f[c].trimmed());
    // A missing or non-numeric country field reads as 0, so it shows the first country when that
    // list has one. The range check below leaves the cell empty for any index outside the list.
    const int country = f.value(3).toInt();
    Grid5->SetCells(3, row, country >= 0 && country < countries_.size() ? countries_[country] : QString());
    Grid5->SetCells(4, row, f.value(4));
    // The stored System text is put in front of each project's own system field.
    Grid5->SetCells(5, row, system + f.value(5));
  }
  Grid5->SetFixedRows(1);
}

// Keeps asking until the name is accepted and the target is either new or confirmed for overwrite.
// Returns the full path of the ".rec" file, or an empty string when the prompt is cancelled.
QString TMicroDisplay::AskCopyName(const QString& file) {
  QString answer = QStringLiteral("New name");
  for (;;) {
    bool ok = false;
    form_.Prompt().Ask(QStringLiteral("Copy Project:") + file, QStringLiteral("Enter new name"), answer, ok, false);
    if (!ok) return {};
    if (const QString refusal = MicroProjectNameRefusal(answer); !refusal.isEmpty()) {
      ShowErrorBox(MicroTr("Error"), refusal);
      continue;
    }
    // The trimmed name is joined straight onto DataDir, with no separator added here.
    const QString target = DataDir + answer.trimmed() + QStringLiteral(".rec");
    // Declining the overwrite goes back to the prompt rather than giving up.
    if (QFileInfo::exists(target) &&
        zov::ShowBox({QStringLiteral("Copy Project:") + file, target + QStringLiteral("\r") + MicroTr("Overwrite existing file ?"),
                      zov::BoxIcon::Warning, zov::BoxButtons::YesNo}) != zov::IdYes)
      continue;
    return target;
  }
}

// The row's file name from column 0 is acted on by helpContext: 1 opens it as the project, 2
// copies it and opens the copy, 3 deletes it. Any other value does nothing.
void TMicroDisplay::BitBtn4Click(int helpContext) {
  const int row = Grid5->Row();
  // The heading row, and the blank row of an empty list, give no file, so nothing happens.
  const QString file = row >= 1 ? Grid5->Cells(0, row).trimmed() : QString();
  if (file.isEmpty()) return;
  const QString source = DataDir + file;
  switch (helpContext) {
    case 1:
      // The project path is stored before LoadSettings, so that call reads the chosen file.
      ButtonPanel->setText(source);
      WriteVarFil(kProjectsSection, QStringLiteral("ProjectFile"), source);
      LoadSettings();
      form_.Pages->setCurrentIndex(0);
      break;
    case 2: {
      const QString target = AskCopyName(file);
      if (target.isEmpty()) return;
      // When the copy fails, nothing is stored and the current project stays selected.
      if (!CopyFileVerified(source, target)) {
        ShowErrorBox(MicroTr("Error"), MicroTr("Not saved") + QStringLiteral(" :") + target);
        return;
      }
      WriteVarFil(kProjectsSection, QStringLiteral("ProjectFile"), target);
      LoadSettings();
      ListProsjekter();
      form_.Pages->setCurrentIndex(0);
      break;
    }
    case 3:
      // The file is removed without asking for confirmation.
      if (QFileInfo::exists(source)) QFile::remove(source);
      ListProsjekter();
      break;
    default: break;
  }
}

// ---- flash requests and the "Update" box ----

void TMicroDisplay::LagreDoseringerClick(int request) {
  // Request 5 is turned away while the Update box is still on screen. FlashRequest is then left
  // unchanged.
  if (request == 5 && FlashUpdate != nullptr && FlashUpdate->isVisible()) {
    form_.PostMicroEvent(MicroTr("Please wait until the data is downloaded to MCU flash"));
    return;
  }
  // Stored before any of the steps below, so they all see the new request.
  FlashRequest = request;
  if (request == 3) {
    // Clears both chart tables except for heading column 0 and heading row 0, and resets their
    // tag, before the chart read is started.
    for (TMultiGrid* chart : {form_.Grid10High, form_.Grid10Low}) {
      for (int c = 1; c < chart->ColCount(); ++c)
        for (int r = 1; r < chart->RowCount(); ++r) chart->SetCells(c, r, QString());
      chart->setProperty("tag", 0);
    }
    if (form_.CalibrationSheet) form_.CalibrationSheet->Calibration->StartChartRead();
  }
  if (request == 5) {
    TMultiGrid& versions = *form_.ServiceTools().Service->Grid12;
    for (int r = 1; r < versions.RowCount(); ++r) versions.SetCells(2, r, QStringLiteral("???"));
    if (form_.CalibrationSheet) form_.CalibrationSheet->Calibration->StartVersionRead();
  }
  // Reads never take a line out of the transfer window, so only writes list pages.
  if (FlashUpdate != nullptr)
    for (int page : MicroRequestPages(request, MicroIsZadav())) FlashUpdate->AddPage(page);
  if (request == 2) Timer1->start();  // the settings are read again once the read-all ended
  // Requests 1, 2 and 7 get the notice. The other requests start without one.
  if (request == 1 || request == 2 || request == 7)
    zov::ShowBox({QStringLiteral("Download from flash started"),
                  QStringLiteral("Take some time, page status is shown in date label"), zov::BoxIcon::Information,
                  zov::BoxButtons::Ok});
}

void TMicroDisplay::UpDateMCUClick() {
  // The stored flag, the shared MicroUpdateEnabled and the two request buttons all follow the
  // check box. The buttons are shown on whatever tab is current, and the next tab change limits
  // them to the Projects tab again.
  const bool on = form_.Update->isChecked();
  WriteVarFil(kProjectsSection, QStringLiteral("UpDateMCUData"), BoolToText(on));
  MicroUpdateEnabled = on;
  for (int request : {1, 2}) RequestButtons[request]->setVisible(on);
}

void TMicroDisplay::PageControl1Change() {
  // The branch is chosen by the active tab's text, so renaming a tab silently skips its refresh.
  const QString tab = form_.ActivePage();
  const bool projects = tab == QLatin1String("Projects");
  for (int request : {1, 2}) RequestButtons[request]->setVisible(projects && form_.Update->isChecked());
  if (tab == QLatin1String("Machine setup")) FillMachineGrid(*form_.Grid4);
  else if (tab == QLatin1String("Product setup")) FillProductGrid(*form_.Grid3);
  else if (tab == QLatin1String("RecipeTable")) FillRecipeHeadings(*form_.Grid1);
  else if (tab == QLatin1String("MVU-Versions")) charts_.PageControl3Change();
  else if (tab == QLatin1String("Test-System")) {
    const QString record = MicroSystemCheckRecord();
    // The steps already done, from one read of the record rather than one per button.
    const IniSectionValues steps(record, QStringLiteral("Buttons"));
    auto done = [&steps](const char* key) { return steps.Bool(QLatin1String(key), false); };
    // Each test button whose key is already true in the Buttons section is hidden.
    for (auto& [key, button] : TestButtons) button->setVisible(!steps.Bool(key, false));
    const bool zadav = MicroIsZadav();
    const bool speedControlled = MicroValue("MicroAsMacro") != 0;
    // The factory start projects: project files of the data folder named "..._Start".
    QStringList projects;
    ListMicroProjects(DataDir, projects);
    StartProject->clear();
    for (const QString& line : projects) {
      // Uses the first field of the project line, without its last extension. So "Plant_Start.rec"
      // becomes "Plant_Start", and the suffix match ignores case.
      const QString name = QFileInfo(line.section(QLatin1Char(';'), 0, 0)).completeBaseName();
      if (name.endsWith(QLatin1String("_Start"), Qt::CaseInsensitive)) StartProject->addItem(name);
    }
    StartProject->setVisible(!done("4") && zadav && !speedControlled);
    // The first start project is selected only when the box is actually shown.
    if (StartProject->isVisibleTo(&form_)) StartProject->setCurrentIndex(0);
    CalibrateA3->setVisible(!done("96") && zadav);
    // With MicroIsZadav the bubble test follows speed control alone and the leakage card is always
    // hidden. Otherwise the bubble test needs its step not done and BoubleActive equal to 1.
    if (zadav) {
      BitBtn25->setVisible(!done("20") && !speedControlled);
      TestBouble->setVisible(speedControlled);
      TestLeakageCard->hide();
    } else {
      BitBtn25->hide();
      TestBouble->setVisible(!done("15") && MicroValue("BoubleActive") == 1);
    }
    CheckedBy->setText(ReadIni(record, QStringLiteral("Program"), QStringLiteral("CheckedBy"), QString()));
  }
}

// ---- popup, clock, hover ----

void TMicroDisplay::PopupMenu1Popup() {
  // The table the popup was opened on, else the one with the focus.
  const QWidget* focus = form_.SetupUi().PopupGrid ? form_.SetupUi().PopupGrid : form_.focusWidget();
  // Every visibility below needs admin rights except "Copy all", which depends on the Pask box
  // instead.
  const bool admin = AdminAccess.load();
  const bool recipe = focus == form_.Grid1, product = focus == form_.Grid3, program = focus == form_.Grid2;
  const bool process = form_.ActivePage() == QLatin1String("Process");
  auto item = [this](const char* name) { return PopupItems.at(QLatin1String(name)); };
  item("Colors")->setVisible(admin && (recipe || product));
  // The project list is recognised by its object name, not by a stored pointer.
  const bool projectList = focus != nullptr && focus->objectName() == QLatin1String("Grid5");
  item("Columns")->setVisible(admin && (recipe || product || projectList));
  item("Copy Cell")->setVisible(admin && program);
  item("Paste in cells")->setVisible(admin && program);
  item("Configurate")->setVisible(admin && recipe);
  for (const char* name : {"Check for errors", "Check MCU Errors", "Inputs"}) item(name)->setVisible(admin && process);
  const int washer = form_.SelectedWasher();
  // With 4 washers, washer 4 has no next and washer 1 has no previous, since the checks are washer
  // < 4 and washer >= 2.
  item("Copy grid to next Washer")->setEnabled(RightCalibratePumps.load() && program && washer < form_.MachineCount());
  item("Copy grid to previous Washer")->setEnabled(RightCalibratePumps.load() && program && washer >= 2);
  // "Copy all" applies only to the four chart tables.
  const bool chart = focus == form_.Grid10High || focus == form_.Grid10Low || focus == form_.Grid14High ||
                     focus == form_.Grid14Low;
  item("Copy all")->setVisible(form_.Pask->isChecked() && chart);
}

void TMicroDisplay::MinuttTimerTimer() {
  const QDateTime now = zov::Now();
  DateLabel->setText(DateText(now.date()));
  TimeLabel->setText(now.toString(QStringLiteral("hh:mm")));
  // The interval is recomputed on every tick, so each tick realigns the clock to the minute.
  MinuttTimer->setInterval(MicroClockIntervalMs(now.time().second()));
}

void TMicroDisplay::Button17Click() {
  // The button is hidden once the form takes its fixed position and size.
  Button17->hide();
  form_.move(390, 1);
  form_.resize(650, 600);
}

void TMicroDisplay::ScrollBox2MouseMove(QWidget* frame) {
  QString text;
  // The first type that matches chooses the text. A frame of no listed type leaves the info panel
  // unchanged.
  if (auto* pump = qobject_cast<TMicroPump*>(frame)) {
    text = QStringLiteral("SLC product pump. Timer:") + pump->TimerVerdi->text();
  } else if (qobject_cast<TMicroVann*>(frame)) {
    text = QStringLiteral("Water flusing valve");
  } else if (auto* valve = qobject_cast<TMicroPumpCardOut*>(frame)) {
    // Valve numbers 100 to 120 are washer valves, shown minus 100, so 103 shows washer 3. Numbers
    // 1 to 20 are product valves. Any other number gives no text.
    const int number = valve->Valve->HelpKeyword.toInt();
    if (number >= 100 && number <= 120) text = QStringLiteral("Valve for washer:") + QString::number(number - 100);
    else if (number >= 1 && number <= 20)
      text = QStringLiteral("Productvalve:") + QString::number(number) + QStringLiteral(". Product:") + valve->StaticText1->text();
  } else if (auto* machine = qobject_cast<TMicroMaskin*>(frame)) {
    text = QStringLiteral("Washer:") + machine->MNr->text() + QStringLiteral(". Step:") + machine->StaticText2->text() +
           QStringLiteral(". Number of cycles: ") + QString::number(machine->StepCounter);
  } else if (auto* product = qobject_cast<TMicroProdukt*>(frame)) {
    // Takes everything after the first ':' of the tooltip, so "Nr:5" gives "5".
    text = QStringLiteral("Product:") + product->Number->toolTip().section(QLatin1Char(':'), 1);
  }
  if (!text.isEmpty()) form_.InfoPanel->setText(text);
}

// ---- create and close ----

void TMicroDisplay::FormCreate() {
  // The day file is found under the same file-name-safe date the close saves it under.
  pressure_->LoadPressureDay(zov::Now().date());
  // The card clock starts from the current time.
  form_.SetCardDateTime(zov::Now());
}

// Started by request 2. It waits until button 2 is enabled again, then reloads the settings once
// and stops itself.
void TMicroDisplay::Timer1Timer() {
  if (!RequestButtons[2]->isEnabled()) return;
  LoadSettings();
  Timer1->stop();
}

void TMicroDisplay::FormClose() {
  // A close that follows a restore writes nothing at all, not even the pressure day.
  if (ClosingAfterRestore) return;
  // The calibration length is stored on every other close. The remaining values are stored only
  // when the Program/ZovMicro value is above 0.
  WriteVarFil(kProjectsSection, QStringLiteral("CalibrateLength"), QString::number(form_.Kaltyp->currentIndex()));
  if (ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("ZovMicro"), 0) > 0) {
    WriteVarFilKeys(kProjectsSection,
                    {{QStringLiteral("TestValve"), TestValve->text()},
                     {QStringLiteral("VeryLowCalProduct"), QString::number(pumpTests_.VeryLowCalProduct->value())},
                     {QStringLiteral("ZADAV"), BoolToText(MicroIsZadav())},
                     {QStringLiteral("ProjectAddress"), form_.Sted->text()},
                     {QStringLiteral("Country"), form_.Country->currentText()},
                     {QStringLiteral("ProjectName"), form_.ProjectName->text()},
                     {QStringLiteral("TimeCalibrate"), BoolToText(charts_.TimeCalibrate1->isChecked())},
                     {QStringLiteral("ResetAlarmButton"), BoolToText(charts_.ClearMessage->isVisibleTo(&form_))}});
    WriteIniKeys(QLatin1String(kLayoutIniFile), QStringLiteral("Program"),
                 {{QStringLiteral("MicroFormHeight"), QString::number(form_.height())},
                  {QStringLiteral("MicroFormWidth"), QString::number(form_.width())},
                  {QStringLiteral("MicroFormTop"), QString::number(form_.y())},
                  {QStringLiteral("MicroFormLeft"), QString::number(form_.x())}});
    // The flash image is saved only once the screen has been filled, so a close before that does
    // not overwrite the project file.
    if (Filled) SaveMicroImage(MicroProjectFilePath());
    MinuttTimer->stop();
    WriteMachineDosingFile(*form_.Grid1, static_cast<int>(MicroValue("Grid1SpinEdit")));
    WriteMicroRealtimeProducts();
  }
  // The pressure day is saved on every close that gets this far, whatever the Program/ZovMicro
  // value.
  pressure_->SavePressureDay(zov::Now().date());
}
