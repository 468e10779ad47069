// The pages "Zip" and "ZIP Menu" of the system settings editor: the data, production and
// realtime files packed into archives in the zip folder, and one weekly production file
// put into its week's FTP archive again.
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/record_files.h"
#include "core/text_conversions.h"
#include "core/translation.h"
#include "core/zip_archive.h"
#include "platform/clock.h"
#include "shell/system_setup.h"

namespace {

// The regular files of `folder` whose names match one of `patterns`, whatever the case.
QStringList ZipFolderFiles(const QString& folder, const QStringList& patterns) {
  QDir dir(folder);
  dir.setNameFilters(patterns);
  // Only files are listed, hidden and system ones included; folders never are, so a subfolder
  // whose name matches a pattern is left out.
  dir.setFilter(QDir::Files | QDir::Hidden | QDir::System);
  QStringList files;
  // NoFilter makes the listing use the filter set just above, and the paths come back sorted by
  // file name.
  for (const QFileInfo& info : dir.entryInfoList(QDir::NoFilter, QDir::Name)) files << info.absoluteFilePath();
  return files;
}

// The files of `folder` dated from 00:00 of `from` up to 00:00 of the day after `to`.
QStringList ZipFilesInRange(const QString& folder, const QDate& from, const QDate& to) {
  const QDateTime first(from, QTime(0, 0));
  const QDateTime last(to.addDays(1), QTime(0, 0));
  QStringList files;
  QDir dir(folder);
  dir.setFilter(QDir::Files | QDir::Hidden | QDir::System);
  for (const QFileInfo& info : dir.entryInfoList(QDir::NoFilter, QDir::Name)) {
    const QDateTime stamp = info.lastModified();
    // Both ends are inclusive and go by the file's last-modified time, not by a date in its name:
    // for from 1 March and to 5 March, a file last written at 00:00 on 6 March is still taken, but
    // one written at 00:01 that day is not.
    if (stamp >= first && stamp <= last) files << info.absoluteFilePath();
  }
  return files;
}

}  // namespace

void TSystemSetup::BuildZipPages() {
  // Each page's form layout is looked up by its tab name, and every control is created with that
  // form's parent widget as its owner.
  QFormLayout* zip = forms_.at(QStringLiteral("TabSheet7"));
  QWidget* owner = zip->parentWidget();
  auto box = [owner](const char* name, const char* caption) {
    auto* b = new QCheckBox(QLatin1String(caption), owner);
    b->setObjectName(QLatin1String(name));
    return b;
  };
  auto date = [owner](const char* name, const char* hint) {
    auto* d = new QDateEdit(owner);
    d->setObjectName(QLatin1String(name));
    d->setToolTip(QLatin1String(hint));
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return d;
  };
  DataFiler = box("DataFiler", "Data files");
  ProdFiler = box("ProdFiler", "Production files");
  AlleProdFiler = box("AlleProdFiler", "All files or select from to date");
  FraDPFiler = date("FraDPFiler", "From date");
  TilDPFiler = date("TilDPFiler", "To Date");
  RealtimeFiler = box("RealtimeFiler", "Realtime files");
  AlleRealtimeFiler = box("AlleRealtimeFiler", "All files or select from to date");
  FraDRTFiler = date("FraDRTFiler", "From date");
  TilDRTFiler = date("TilDRTFiler", "To Date");
  Panel4 = new QLabel(owner);
  Panel4->setObjectName(QStringLiteral("Panel4"));
  BitBtn3 = new QPushButton(QStringLiteral("Zip"), owner);
  BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
  BitBtn3->setAutoDefault(false);
  // Zip stays disabled until SjekkStatus sees one of the three group boxes ticked.
  BitBtn3->setEnabled(false);
  zip->addRow(DataFiler);
  zip->addRow(ProdFiler);
  zip->addRow(AlleProdFiler);
  zip->addRow(FraDPFiler, TilDPFiler);
  zip->addRow(RealtimeFiler);
  zip->addRow(AlleRealtimeFiler);
  zip->addRow(FraDRTFiler, TilDRTFiler);
  zip->addRow(Panel4);
  zip->addRow(BitBtn3);
  for (QCheckBox* b : {DataFiler, ProdFiler, RealtimeFiler}) connect(b, &QCheckBox::toggled, this, &TSystemSetup::SjekkStatus);
  // Both "all" boxes run the same slot, which sets the visibility of both date pairs at once.
  for (QCheckBox* b : {AlleProdFiler, AlleRealtimeFiler})
    connect(b, &QCheckBox::toggled, this, &TSystemSetup::AlleProdFilerClick);
  // Moving a "To" date raises the earliest allowed "From" date to 32 days before it; with To on 31
  // March, From can go no earlier than 27 February.
  connect(TilDPFiler, &QDateEdit::dateChanged, this, &TSystemSetup::TilDPFilerChange);
  connect(TilDRTFiler, &QDateEdit::dateChanged, this, &TSystemSetup::TilDRTFilerChange);
  connect(BitBtn3, &QPushButton::clicked, this, &TSystemSetup::Testftp);

  QFormLayout* menu = forms_.at(QStringLiteral("TabSheet12"));
  QWidget* menuOwner = menu->parentWidget();
  SpinEdit1 = new QSpinBox(menuOwner);
  SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
  SpinEdit1->setRange(-999999, 999999);
  // The number becomes part of the file pattern that Button11Click searches for; any change
  // enables that button again.
  SpinEdit1->setValue(15);
  Button11 = new QPushButton(QStringLiteral("Show files"), menuOwner);
  Button11->setObjectName(QStringLiteral("Button11"));
  ListBox1 = new QListWidget(menuOwner);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  Button12 = new QPushButton(QStringLiteral("Update ZIP"), menuOwner);
  Button12->setObjectName(QStringLiteral("Button12"));
  Button12->setEnabled(false);
  for (QPushButton* b : {Button11, Button12}) b->setAutoDefault(false);
  menu->addRow(SpinEdit1, Button11);
  menu->addRow(ListBox1);
  menu->addRow(Button12);
  connect(SpinEdit1, &QSpinBox::valueChanged, this, [this] { Button11->setEnabled(true); });
  connect(Button11, &QPushButton::clicked, this, &TSystemSetup::Button11Click);
  // Update ZIP becomes usable only after a listed file is clicked, and each update disables it
  // again.
  connect(ListBox1, &QListWidget::itemClicked, this, [this] { Button12->setEnabled(true); });
  connect(Button12, &QPushButton::clicked, this, &TSystemSetup::Button12Click);
}

void TSystemSetup::PrepareZipPages() {
  const QDate today = zov::Now().date();
  // "To" first: its change sets the earliest "From" date, which the showing then widens.
  for (QDateEdit* to : {TilDPFiler, TilDRTFiler}) to->setDate(today);
  for (QDateEdit* from : {FraDPFiler, FraDRTFiler}) {
    from->setMinimumDate(today.addDays(-92));
    // From starts 31 days back, inside the 92-day lower limit set just before.
    from->setDate(today.addDays(-31));
  }
  Panel4->setText(ZipDir);
  // The date editors are shown or hidden to match the "all" boxes as they stand when the pages are
  // prepared.
  AlleProdFilerClick();
}

void TSystemSetup::SjekkStatus() {
  // Neither "all" box counts here; it only chooses between the whole folder and a date range.
  BitBtn3->setEnabled(DataFiler->isChecked() || ProdFiler->isChecked() || RealtimeFiler->isChecked());
}

void TSystemSetup::AlleProdFilerClick() {
  for (QWidget* w : {FraDPFiler, TilDPFiler}) w->setVisible(!AlleProdFiler->isChecked());
  for (QWidget* w : {FraDRTFiler, TilDRTFiler}) w->setVisible(!AlleRealtimeFiler->isChecked());
}

void TSystemSetup::TilDPFilerChange() { FraDPFiler->setMinimumDate(TilDPFiler->date().addDays(-32)); }
void TSystemSetup::TilDRTFilerChange() { FraDRTFiler->setMinimumDate(TilDRTFiler->date().addDays(-32)); }

QString TSystemSetup::ZipArchivePath(const QString& suffix) {
  return ZipDir + MakeSafeFileName(ReadVarFil(QStringLiteral("Program"), QStringLiteral("Projectname"), QString())) +
         suffix;
}

// Each ticked group writes its own archive and shows its own message, in the order data,
// production, realtime.
void TSystemSetup::Testftp() {
  if (DataFiler->isChecked()) {
    // The graph record file is held open while the program writes it.
    CloseGrafRecFile();
    const QString archive = ZipArchivePath(QStringLiteral("_IniFiles.zip"));
    // Only the .ini and .txt files of the data folder go into the project's "_IniFiles.zip".
    AddFilesToZip(archive, DataDir, ZipFolderFiles(DataDir, {QStringLiteral("*.ini"), QStringLiteral("*.txt")}));
    ShowSetupBox(TranslateText(QStringLiteral("Zov ZIP")),
                   TranslateText(QStringLiteral("All DataFiles ziped to folder")) + QStringLiteral(":\r\r") + archive);
  }
  // This table lets the production and realtime groups share one loop. They differ only in folder,
  // archive suffix, message, and the line breaks before the dates.
  const struct {
    QCheckBox* group;
    QCheckBox* all;
    QDateEdit* from;
    QDateEdit* to;
    const QString* folder;
    const char* suffix;
    const char* text;
    const char* beforeDates;
  } groups[] = {
      {ProdFiler, AlleProdFiler, FraDPFiler, TilDPFiler, &ProdDir, "_ProductionFiles.zip",
       "Production files ziped to folder", "\r\r"},
      {RealtimeFiler, AlleRealtimeFiler, FraDRTFiler, TilDRTFiler, &LoggDir, "_RealtimeFiles.zip",
       "Realtime files ziped to folder", "\r"},
  };
  for (const auto& g : groups) {
    if (!g.group->isChecked()) continue;
    const QString archive = ZipArchivePath(QLatin1String(g.suffix));
    // With "all" ticked, every file of the folder is taken and the dates are ignored, though the
    // message still shows them.
    const QStringList files = g.all->isChecked() ? ZipFolderFiles(*g.folder, {QStringLiteral("*")})
                                                 : ZipFilesInRange(*g.folder, g.from->date(), g.to->date());
    // An empty selection leaves the archive untouched, yet the message is still shown.
    if (!files.isEmpty()) AddFilesToZip(archive, *g.folder, files);
    ShowSetupBox(TranslateText(QStringLiteral("Zov ZIP")),
                   TranslateText(QLatin1String(g.text)) + QStringLiteral(":\r\r") + archive +
                       QLatin1String(g.beforeDates) + TranslateText(QStringLiteral("From Date")) + QLatin1Char(':') +
                       DateText(g.from->date()) + QLatin1Char(' ') + TranslateText(QStringLiteral("to date")) +
                       QLatin1Char(' ') + DateText(g.to->date()));
  }
  // Unticking fires the toggled signals, so SjekkStatus and AlleProdFilerClick run again and both
  // date pairs become visible.
  for (QCheckBox* b : {DataFiler, ProdFiler, AlleProdFiler, RealtimeFiler, AlleRealtimeFiler}) b->setChecked(false);
  BitBtn3->setEnabled(false);
}

void TSystemSetup::Button11Click() {
  ListBox1->clear();
  // For a spin value of 15 the pattern is "ex15*.txt", matched in the production folder; a
  // negative value carries its minus sign into the pattern.
  const QString pattern = QStringLiteral("ex") + SpinEdit1->text() + QStringLiteral("*.txt");
  for (const QString& file : ZipFolderFiles(ProdDir, {pattern})) ListBox1->addItem(QFileInfo(file).fileName());
  // Pressing again with an unchanged number is blocked until the spin box changes.
  Button11->setEnabled(false);
}

void TSystemSetup::Button12Click() {
  QListWidgetItem* item = ListBox1->currentItem();
  // Nothing happens when no file is selected.
  if (!item) return;
  const QString name = item->text();
  // The four characters after the first two of the file name choose the archive, so "ex1512.txt"
  // goes into ZipDir + "ftpdataFiles1512.zip".
  const QString archive = ZipDir + QStringLiteral("ftpdataFiles") + name.mid(2, 4) + QStringLiteral(".zip");
  setWindowTitle(archive);
  // Only this one file is added, named by its path in the production folder.
  AddFilesToZip(archive, ProdDir, {ProdDir + name});
  Button12->setEnabled(false);
  ShowSetupBox(QStringLiteral("Info"),
                 QStringLiteral("ProdfileFile ") + name + QStringLiteral(" added to ") + QStringLiteral("\r") + archive);
}
