/*
 * One form, TCheckliste, shows five checklists chosen by BuildList's mode 1 to 5. Each list lives
 * in its own ini file and section; mode 5 uses the Language setting as its section. BuildList
 * loads item names, hints, checks and results into TFrame1 rows, which are made on demand and
 * deleted on close. Save writes the rows back in one call, and only after a save does the PDF
 * button make the mode's report from ReportList. Unless DevelopComputer is "yes", the report is
 * then copied to a USB drive. TVisZovSjekkFiler lists ProdDir's PDFs and opens one.
 * ChecklistOutside holds the drive listing, file opening and report-showing switch so they can be
 * replaced.
 */
#include "reports/checklist.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "core/ask_form.h"
#include "core/col_width_form.h"
#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/maker_values.h"
#include "core/outbox_queue.h"
#include "core/rights.h"
#include "core/service_address.h"
#include "core/system_services.h"
#include "core/text_conversions.h"
#include "core/translation.h"
#include "core/zip_archive.h"
#include "mcu/micro_flash_image.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "reports/checklist_frame.h"
#include "reports/checklist_report.h"
#include "shell/neighbour_services.h"

namespace {

// AskText returns this for a cancelled question and writes nothing. Callers may still show it as a
// title or tooltip.
const QString kUnanswered = QStringLiteral("??????????");
// The ini file that keeps window sizes and positions under the Program section.
const QString kLayout = QLatin1String(kLayoutIniFile);
const QString kProgram = QStringLiteral("Program");

// The start-up check's items; the fourth names the tubes of the system type.
QStringList StartupItems() {
  const bool zadav = ReadVarFilBool(QStringLiteral("ZovMicro"), QStringLiteral("ZADAV"), false);
  // BuildList reads items[n - 1] for n up to kStartupItemCount, so this list must have at least
  // that many entries.
  return {QStringLiteral("Waterpressure above 2 Bars and 4 below Bars (Pressure regulator)"),
          QStringLiteral("Compressed air supply above 5 bar below 8 bar. Dry air (Unlubricated)"),
          QStringLiteral("ALL Tubeclambs in main unit retighten"),
          zadav ? QStringLiteral("All ZADAV Transport tubes inside dia 16mm")
                : QStringLiteral("DEDIVA Transport tubes inside dia 10 mm or more"),
          QStringLiteral("Max length of transport tubes 50m"),
          QStringLiteral("All product shuttle valves opened by menu and connected product is correct"),
          QStringLiteral("If product as HYPO in use, setup for this product is as WIPV, see UM"),
          QStringLiteral("Transport tubes very properly attached to washextractors by tubeclamps"),
          QStringLiteral("Ferrit blocks installed as described in UM"),
          QStringLiteral("If more than 1 of Terminal Slave Card, card adresses are modifyed"),
          QStringLiteral("End of line jumpers used only for last Terminal Slave Card"),
          QStringLiteral("Water backflow preventer installed"),
          QStringLiteral("Max length of suction tubes 3,5 meter"),
          QStringLiteral("16 mm Suction pipes used for viscose products")};
}

// For example, ItemKey("Checklist", 3, "Hint") gives "Checklist3Hint".
QString ItemKey(const QString& section, int n, const char* name) {
  return section + QString::number(n) + QLatin1String(name);
}

// Each QPointer turns null when its window is deleted, so Checkliste and Button3Click build a new
// one next time.
QPointer<TCheckliste> gChecklist;
QPointer<TVisZovSjekkFiler> gHistory;

// Shows an information box (or the given icon) with OK only.
void Box(const QString& caption, const QString& text, zov::BoxIcon icon = zov::BoxIcon::Information) {
  zov::ShowBox({caption, text, icon, zov::BoxButtons::Ok, 0});
}

}  // namespace

ChecklistSeams& ChecklistOutside() {
  // A function-local static, built on first use. Code may replace its members, and
  // ResetChecklistOutside puts back the defaults: drive listing, shell open and reports shown.
  static ChecklistSeams seams{ListUsbDrives, ShellOpenFile, true};
  return seams;
}

void ResetChecklistOutside() { ChecklistOutside() = ChecklistSeams{ListUsbDrives, ShellOpenFile, true}; }

TCheckliste::TCheckliste(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("Checkliste"));
  // The first one made (at start) is the program's.
  if (!gChecklist) gChecklist = this;
  // Saved so BuildList can drop the stay-on-top flags of mode 4 when another mode follows.
  ordinaryFlags_ = windowFlags();
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  CheckedBy = new QLineEdit(this);
  CheckedBy->setObjectName(QStringLiteral("CheckedBy"));
  SerieNumbers = new QPushButton(this);
  SerieNumbers->setObjectName(QStringLiteral("SerieNumbers"));
  top->addWidget(new QLabel(QStringLiteral("Checked by:"), this));
  top->addWidget(CheckedBy, 1);
  top->addWidget(SerieNumbers);
  layout->addLayout(top);
  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  // The panel has no layout. SetRowCount places the rows by hand and sizes the panel, and a
  // non-resizable scroll area keeps that size so it scrolls.
  rowPanel_ = new QWidget;
  ScrollBox1->setWidget(rowPanel_);
  ScrollBox1->setWidgetResizable(false);
  layout->addWidget(ScrollBox1, 1);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setFixedHeight(90);
  layout->addWidget(Memo1);
  auto* buttons = new QHBoxLayout;
  Button1 = PlainButton(this, "Button1", "Save");
  BitBtn1 = PlainButton(this, "BitBtn1", "PDF");
  Button3 = PlainButton(this, "Button3", "Historical");
  Button4 = PlainButton(this, "Button4", "+");
  Button4->setToolTip(QStringLiteral("Add service lines"));
  Button5 = PlainButton(this, "Button5", "-");
  Button5->setToolTip(QStringLiteral("Remove service lines"));
  Button2 = PlainButton(this, "Button2", "Close");
  for (QPushButton* button : {Button1, BitBtn1, Button3, Button4, Button5, Button2}) buttons->addWidget(button);
  layout->addLayout(buttons);
  connect(Button1, &QPushButton::clicked, this, &TCheckliste::Button1Click);
  connect(BitBtn1, &QPushButton::clicked, this, &TCheckliste::BitBtn1Click);
  connect(SerieNumbers, &QPushButton::clicked, this, &TCheckliste::SerieNumbersClick);
  connect(Button2, &QPushButton::clicked, this, &TCheckliste::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TCheckliste::Button3Click);
  // Button4Click(0) adds a service line and Button4Click(1) removes one.
  connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(0); });
  connect(Button5, &QPushButton::clicked, this, [this] { Button4Click(1); });
  connect(CheckedBy, &QLineEdit::textEdited, this, &TCheckliste::SystemNumberClick);
  // Only typing in the memo enables Save; text set by code also has its signals blocked.
  connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
    if (Memo1->hasFocus()) SystemNumberClick();
  });
}

TCheckliste::~TCheckliste() = default;

// rows_ can hold more rows than are shown. Rows past rowCount_ are hidden and kept for reuse.
QList<TFrame1*> TCheckliste::Rows() const { return rows_.mid(0, rowCount_); }

// Grows rows_ up to n, which is 1-based and must be at least 1. For example, with 3 rows, RowAt(5)
// makes rows tagged 4 and 5 (CheckBox4, CheckBox5) and returns the fifth. A renamed item is
// written under the current section to the row's HelpKeyword file, or to file_ when that is empty.
TFrame1* TCheckliste::RowAt(int n) {
  while (rows_.size() < n) {
    auto* row = new TFrame1(rowPanel_);
    const int number = int(rows_.size()) + 1;
    row->setObjectName(QStringLiteral("CheckBox") + QString::number(number));
    row->Tag = number;
    row->SetChecklistHandlers(
        [this](TFrame1& r, const QString& name) {
          WriteIni(r.HelpKeyword.isEmpty() ? file_ : r.HelpKeyword, section_, ItemKey(section_, r.Tag, "Name"), name);
        },
        [this] { SystemNumberClick(); });
    rows_.append(row);
  }
  return rows_[n - 1];
}

void TCheckliste::SetRowCount(int count) {
  rowCount_ = count;
  // Rows are placed every 25 pixels. A row's height comes from the first row's size hint, or 25
  // before any row exists.
  const int rowHeight = rows_.isEmpty() ? 25 : rows_.first()->sizeHint().height();
  for (int i = 0; i < rows_.size(); ++i) {
    rows_[i]->setVisible(i < count);
    rows_[i]->setGeometry(1, 25 * i, 640, rowHeight);
  }
  // The panel is 25 × count + 5 high, so 14 rows give 355 pixels and the scroll area can scroll
  // through all of them.
  rowPanel_->resize(650, 25 * count + 5);
}

void TCheckliste::FillRow(TFrame1& row, int n, const QString& name) {
  row.StaticText1->setText(name);
  row.SetComment(ReadIni(file_, section_, ItemKey(section_, n, "Hint"), QString()));
  row.Extra = ReadIni(file_, section_, ItemKey(section_, n, "Extra"), QString());
  row.HelpKeyword = file_;
  // Blocking the box's signals keeps loading from counting as a user change.
  const QSignalBlocker quiet(row.CheckBox1);
  row.CheckBox1->setChecked(ReadIniBool(file_, section_, ItemKey(section_, n, "Checked"), false));
  row.SetResult(ReadIniInt(file_, section_, ItemKey(section_, n, "Result"), 0));
}

QString TCheckliste::AskText(const QString& title, const QString& heading, const QString& key, const QString& current) {
  QString answer = current;
  bool ok = false;
  // Asks with `current` filled in. Only a confirmed answer is written under `key`.
  AskForm->Ask(title, heading, answer, ok, true);
  if (!ok) return kUnanswered;
  WriteIni(file_, section_, key, answer);
  return answer;
}

void TCheckliste::BuildList(int mode) {
  static const char* const kFiles[] = {"varfil", "varfil", "Training", "MicroCheckList", "SystemCheck"};
  static const char* const kSections[] = {"Checklist", "ComputerChecklist", "OnSiteTraining", "Checklist", ""};
  // Any mode outside 1 to 5 leaves the form as it was.
  if (mode < 1 || mode > 5) return;
  mode_ = mode;
  file_ = QLatin1String(kFiles[mode - 1]);
  // In mode 5 the section is the Language setting, so each language keeps its own system check;
  // kSections[4] is not used.
  section_ = mode == 5 ? ReadVarFil(kProgram, QStringLiteral("Language"), QString()) : QLatin1String(kSections[mode - 1]);
  static const char* const kCheckedByDefaults[] = {"", "", "ZOV", "???", "Somebody"};
  CheckedBy->setText(ReadIni(file_, section_, QStringLiteral("CheckedBy"), QLatin1String(kCheckedByDefaults[mode - 1])));
  CheckedBy->setToolTip(QString());
  SerieNumbers->setVisible(mode <= 3);
  BitBtn1->setVisible(mode != 4);
  Memo1->setVisible(mode == 5);
  Button3->setVisible(mode == 5);
  Button2->setVisible(true);
  // The start-up check stays on top and can only be minimized.
  setWindowFlags(mode == 4 ? Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                 Qt::WindowMinimizeButtonHint | Qt::WindowStaysOnTopHint
                           : ordinaryFlags_);
  switch (mode) {
    case 1:
      SerieNumbers->setText(QStringLiteral("Card Numbers"));
      SerieNumbers->setToolTip(QStringLiteral("Separate names by a semicolon"));
      setWindowTitle(ReadVarFil(kProgram, QStringLiteral("SystemNumber"), QString()));
      break;
    case 2: {
      SerieNumbers->setText(QStringLiteral("Computer No"));
      QString number = ReadIni(file_, section_, QStringLiteral("ComputerNumber"), QString());
      // A cancelled answer leaves kUnanswered as the title and nothing stored, so the question
      // comes back on the next BuildList.
      if (number.isEmpty())
        number = AskText(QStringLiteral("Edit"), QStringLiteral("Insert Serienumber of the Computer:"),
                         QStringLiteral("ComputerNumber"), QString());
      setWindowTitle(number);
      QString ccc = ReadIni(file_, section_, QStringLiteral("CCCNumber"), QString());
      if (ccc.isEmpty())
        ccc = AskText(QStringLiteral("Edit"), QStringLiteral("Insert CCC card number:"), QStringLiteral("CCCNumber"),
                      QString());
      CheckedBy->setToolTip(ccc);
      break;
    }
    case 3: {
      SerieNumbers->setText(QStringLiteral("Participants"));
      QString company = ReadIni(file_, section_, QStringLiteral("Company"), QString());
      if (company.isEmpty())
        company = AskText(QStringLiteral("Edit"), QStringLiteral("Insert name of the trained company:"),
                          QStringLiteral("company"), QString());
      if (ReadIni(file_, section_, QStringLiteral("participants"), QString()).isEmpty())
        AskText(QStringLiteral("Edit"), QStringLiteral("Insert name (s) of participants:"),
                QStringLiteral("participants"), QString());
      setWindowTitle(company);
      break;
    }
    case 5:
      setWindowTitle(ReadVarFil(kProgram, QStringLiteral("Projectname"), QString()));
      break;
    default:
      break;
  }

  int count = 0;
  // The start-up check always has the fixed items with no result box, and its box is always
  // usable. A checked item reads "Done".
  if (mode == 4) {
    const QStringList items = StartupItems();
    for (int n = 1; n <= kStartupItemCount; ++n) {
      TFrame1* row = RowAt(n);
      FillRow(*row, n, items[n - 1]);
      row->ComboBox1->setVisible(false);
      row->CheckBox1->setEnabled(true);
      row->CheckBox1->setText(row->CheckBox1->isChecked() ? QStringLiteral("Done") : QStringLiteral("Conf."));
    }
    count = kStartupItemCount;
  } else {
    // Names are read from 1 upward until the first empty one or kMaxItems. A gap ends the list:
    // with names 1, 2 and 4 stored, only two rows are shown.
    for (int n = 1; n <= kMaxItems; ++n) {
      QString name = ReadIni(file_, section_, ItemKey(section_, n, "Name"), QString());
      if (name.isEmpty()) break;
      if (mode == 3) name = TranslateText(name);
      TFrame1* row = RowAt(n);
      FillRow(*row, n, name);
      row->ComboBox1->setVisible(true);
      row->CheckBox1->setText(QStringLiteral("Conf."));
      // An item can be confirmed only once a result is chosen.
      row->CheckBox1->setEnabled(row->Result() > 0);
      count = n;
    }
  }
  SetRowCount(count);

  if (mode == 5) {
    // With at least one row and every row checked, the window gets its system menu and minimize
    // button.
    bool allChecked = count > 0;
    for (TFrame1* row : Rows()) allChecked = allChecked && row->CheckBox1->isChecked();
    if (allChecked) ApplyUserRights(true);
    QStringList notes;
    // Notes are read until the first empty Extra key, which is the end marker Button1Click writes.
    for (int n = 1;; ++n) {
      const QString line = ReadIni(file_, section_, ItemKey(section_, n, "Extra"), QString());
      if (line.isEmpty()) break;
      notes << line;
    }
    const QSignalBlocker quiet(Memo1);
    Memo1->setPlainText(notes.join(QLatin1Char('\n')));
  }
  if (count >= 2) {
    const int gap = mode == 1 ? 9 : mode == 5 ? 12 : 10;
    const int rowHeight = rows_.first()->sizeHint().height();
    // mode == 5 is tested directly because a child's isVisible is false while the window is
    // hidden. For example, mode 1 with 10 rows 25 high gives 10 × 34 + 80 = 420.
    resize(width(), (Memo1->isVisible() || mode == 5 ? Memo1->height() : 0) + count * (rowHeight + gap) + 80);
  }
  // FormShow is called here and not from showEvent, so BuildList is what restores layout and
  // resets the buttons.
  show();
  FormShow();
}

void TCheckliste::ApplyUserRights(bool constructorMenu) {
  // New window flags hide a shown window; a logon must not close the checklist.
  const bool shown = isVisible();
  setWindowFlag(Qt::WindowSystemMenuHint, true);
  setWindowFlag(Qt::WindowMinimizeButtonHint, constructorMenu);
  if (shown) show();
}

void TCheckliste::showEvent(QShowEvent* event) { TBasisForm::showEvent(event); }

// Only the width comes from the layout file; the height stays as BuildList set it. PDF stays off
// until a save, so a report always follows saved values.
void TCheckliste::FormShow() {
  const QString name = objectName();
  resize(ReadIniInt(kLayout, kProgram, name + QStringLiteral("Width"), width()), height());
  const bool service = mode_ == 5;
  Button4->setVisible(service && AdminAccess);
  Button5->setVisible(service && AdminAccess);
  if (file_ != QLatin1String("MicroCheckList")) {
    move(ReadIniInt(kLayout, kProgram, name + QStringLiteral("Left"), x()),
         ReadIniInt(kLayout, kProgram, name + QStringLiteral("Top"), y()));
  } else {
    // The start-up check (the MicroCheckList file) always opens at this fixed place and width
    // instead of the stored position.
    setGeometry(580, 20, 500, height());
  }
  BitBtn1->setEnabled(false);
  Button1->setEnabled(false);
}

void TCheckliste::SystemNumberClick() { Button1->setEnabled(true); }

// Each shown row writes its Name, Hint, Checked and Result keys under its Tag number, and all keys
// go out in one WriteIniKeys call.
void TCheckliste::Button1Click() {
  std::vector<std::pair<QString, QString>> keys;
  for (TFrame1* row : Rows()) {
    const int n = row->Tag;
    keys.push_back({ItemKey(section_, n, "Name"), row->StaticText1->text()});
    keys.push_back({ItemKey(section_, n, "Hint"), row->Comment()});
    keys.push_back({ItemKey(section_, n, "Checked"), row->CheckBox1->isChecked() ? QStringLiteral("True") : QStringLiteral("False")});
    keys.push_back({ItemKey(section_, n, "Result"), QString::number(row->Result())});
  }
  keys.push_back({QStringLiteral("CheckedBy"), CheckedBy->text()});
  if (mode_ == 5) {
    const QStringList notes = Memo1->toPlainText().isEmpty() ? QStringList() : Memo1->toPlainText().split(QLatin1Char('\n'));
    for (int m = 0; m < notes.size(); ++m) keys.push_back({ItemKey(section_, m + 1, "Extra"), notes[m]});
    // An empty key after the notes ends them, however many there were before.
    keys.push_back({ItemKey(section_, int(notes.size()) + 1, "Extra"), QString()});
  }
  WriteIniKeys(file_, section_, keys);
  // A saved start-up check with all its items locks the boxes, marks the check done under
  // ZovMicro, and shows the PDF button that BuildList hid.
  if (mode_ == 4 && rowCount_ == kStartupItemCount) {
    for (TFrame1* row : Rows()) row->CheckBox1->setEnabled(false);
    WriteVarFil(QStringLiteral("ZovMicro"), QStringLiteral("MicroCheckList"), QStringLiteral("True"));
    BitBtn1->setVisible(true);
  }
  Button1->setEnabled(false);
  // After a save, Close is hidden and PDF is enabled, so the next step is the report.
  Button2->setVisible(false);
  BitBtn1->setEnabled(true);
}

void TCheckliste::SerieNumbersClick() {
  // A cancelled ask leaves the stored value untouched.
  auto ask = [](const QString& title, const QString& heading, QString& value) {
    bool ok = false;
    AskForm->Ask(title, heading, value, ok, true);
    return ok;
  };
  if (mode_ == 1) {
    QString computer = ReadIni(file_, section_, QStringLiteral("Computer"), QString());
    if (ask(QStringLiteral("Computer"), QStringLiteral("Insert Serienumber of the Computer:"), computer))
      WriteIni(file_, section_, QStringLiteral("Computer"), computer);
    // Asks once for each card of each family, with counts from NumberOfMCU1 and NumberOfMCU2
    // (default 1). Keys look like "MCU2_3".
    for (const char* family : {"MCU1", "MCU2"}) {
      const int cards = ReadVarFilInt(kProgram, QStringLiteral("NumberOf") + QLatin1String(family), 1);
      for (int n = 1; n <= cards; ++n) {
        const QString key = QLatin1String(family) + QLatin1Char('_') + QString::number(n);
        QString value = ReadIni(file_, section_, key, QString());
        if (ask(QLatin1String(family) + QStringLiteral(" Card:") + QString::number(n),
                QStringLiteral("Insert Serienumber\rUse ; to separate cards"), value))
          WriteIni(file_, section_, key, value);
      }
    }
  } else if (mode_ == 2) {
    // A cancelled ask shows kUnanswered as the title or tooltip while the stored number stays
    // unchanged.
    setWindowTitle(AskText(QStringLiteral("Edit"), QStringLiteral("Insert Serienumber of the Computer:"),
                           QStringLiteral("ComputerNumber"), windowTitle()));
    CheckedBy->setToolTip(AskText(QStringLiteral("Edit"), QStringLiteral("Insert Serienumber of the CCC card:"),
                                  QStringLiteral("CCCNumber"), CheckedBy->toolTip()));
  } else if (mode_ == 3) {
    setWindowTitle(AskText(QStringLiteral("Edit"), QStringLiteral("Insert name of the trained company:"),
                           QStringLiteral("company"), ReadIni(file_, section_, QStringLiteral("Company"), QString())));
    AskText(QStringLiteral("Edit"), QStringLiteral("Insert name (s) of participants:"), QStringLiteral("participants"),
            ReadIni(file_, section_, QStringLiteral("participants"), QString()));
  }
}

void TCheckliste::Button4Click(int helpContext) {
  // Service lines can be added and removed only in the system check.
  if (mode_ != 5) return;
  if (helpContext == 0) {
    // At kMaxItems no more lines fit, so + is disabled instead.
    if (rowCount_ >= kMaxItems) {
      Button4->setEnabled(false);
      return;
    }
    const int n = rowCount_ + 1;
    TFrame1* row = RowAt(n);
    const QString text = QStringLiteral("New service text:") + QString::number(n);
    // The new name is stored at once, so BuildList finds the line even without a save.
    WriteIni(file_, section_, ItemKey(section_, n, "Name"), text);
    FillRow(*row, n, text);
    const QSignalBlocker quiet(row->CheckBox1);
    row->CheckBox1->setChecked(false);
    row->CheckBox1->setEnabled(row->Result() > 0);
    SetRowCount(n);
  } else {
    // At least five lines always remain. Removing clears only the last Name, which is enough for
    // BuildList to stop reading there; its other keys stay. For example, 7 lines become 6.
    if (rowCount_ <= 5) return;
    WriteIni(file_, section_, ItemKey(section_, rowCount_, "Name"), QString());
    SetRowCount(rowCount_ - 1);
    Button4->setEnabled(true);
  }
}

QStringList TCheckliste::ReportList(const QString& pdfPath) const {
  // The first line is CheckedBy and the second is the PDF path and title, plus the CCC number in
  // mode 2. Then comes one line per row, for example "Max length of transport tubes 50m;Ok" in
  // mode 4, or name;result;comment;extra in modes 1, 3 and 5.
  QStringList list{CheckedBy->text()};
  QString second = pdfPath + QLatin1Char(';') + windowTitle();
  if (mode_ == 2) second += QLatin1Char(';') + CheckedBy->toolTip();
  list << second;
  for (const TFrame1* row : Rows()) {
    const QString text = row->StaticText1->text();
    if (mode_ == 2 || mode_ == 4) {
      QString line = text + QLatin1Char(';') + (row->CheckBox1->isChecked() ? QStringLiteral("Ok") : QStringLiteral("-"));
      if (mode_ == 2) line += QLatin1Char(';') + row->Comment();
      list << line;
    } else {
      list << text + QLatin1Char(';') + row->ResultText() + QLatin1Char(';') + row->Comment() + QLatin1Char(';') +
                  row->Extra;
    }
  }
  return list;
}

QString TCheckliste::CopyToUsbDrive(const QStringList& files) {
  BitBtn1->setVisible(false);
  // Tries again until every file is copied or the user cancels. Only the first drive listed is
  // used.
  for (;;) {
    const QStringList drives = ChecklistOutside().usbDrives ? ChecklistOutside().usbDrives() : QStringList();
    QString failure;
    if (drives.isEmpty()) {
      failure = QStringLiteral("Please insert the USB disk");
    } else {
      QString target = drives.first();
      if (!target.endsWith(QLatin1Char('/'))) target += QLatin1Char('/');
      target += QStringLiteral("Report/");
      // The copy stops at the first failure. That failure becomes the Retry/Cancel message.
      if (!QDir().mkpath(target)) failure = target + QStringLiteral(": ") + LastErrorText();
      for (const QString& file : files) {
        if (!failure.isEmpty()) break;
        const QString copy = target + QFileInfo(file).fileName();
        // The old copy is removed first because QFile::copy does not overwrite an existing file.
        QFile::remove(copy);
        QFile source(file);
        if (!source.copy(copy)) failure = copy + QStringLiteral(": ") + source.errorString();
      }
      if (failure.isEmpty()) return target;
    }
    const int answer = zov::ShowBox({QStringLiteral("Warning!"), failure, zov::BoxIcon::Warning,
                                     zov::BoxButtons::RetryCancel, 0});
    if (answer != zov::IdRetry) {
      Box(QStringLiteral("Warning!"), QStringLiteral("The files are left in ") + DataDir, zov::BoxIcon::Warning);
      // On cancel the files stay in DataDir, which is returned as the place they are in.
      return DataDir;
    }
  }
}

void TCheckliste::ShowCopiedBox(const QString& target, const QString& pdf, const QString& zip) {
  const QString pdfName = QFileInfo(pdf).fileName();
  const QString cr = QStringLiteral("\r");
  // Only modes 1 and 2 show a box. It names where the copied files are and the two shares they
  // must be moved to.
  if (mode_ == 1)
    Box(QStringLiteral("Viktig!"),
        QStringLiteral("Filene er kopiert til katalogen :") + target + pdfName + cr + QStringLiteral("må derfor flyttes over til:") +
            cr + cr + QLatin1String(kMakerChecklistPdfShare) + cr + QLatin1String(kMakerChecklistZipShare) + cr + cr +
            QStringLiteral("Dette er en sikkerhet for at filer ikke skal overskrives") + cr + QStringLiteral("Gjelder filen:") +
            QFileInfo(zip).fileName() + cr + QStringLiteral("Samt filen:") + pdfName);
  else if (mode_ == 2)
    Box(QStringLiteral("Viktig!"),
        QStringLiteral("Fil :") + pdf + cr + QStringLiteral("Kopiert til :") + target + pdfName + cr +
            QStringLiteral("må derfor flyttes over til:") + cr + cr + QLatin1String(kMakerChecklistPdfShare) + cr + cr +
            QStringLiteral("Dette som en sikkerhet for at filen ikke overskrives") + cr);
}

void TCheckliste::BitBtn1Click() {
  const QString name = CheckedBy->text();
  // The name must have at least four characters, so "Bob" is refused.
  if (name.size() <= 3) {
    Box(name, QStringLiteral("Not a valide service name (min 4 char)"));
    return;
  }
  const bool show = ChecklistOutside().showReports;
  QString pdf;
  QString zip;
  switch (mode_) {
    case 1: {
      // Mode 1 names the PDF from the first three characters of SystemNumber.
      pdf = DataDir + MakeSafeFileName(ReadVarFil(kProgram, QStringLiteral("SystemNumber"), QString()).left(3)) +
            QStringLiteral(".pdf");
      MakeDosingChecklistReport(ReportList(pdf), show);
      const qsizetype underscore = windowTitle().indexOf(QLatin1Char('_'));
      // The zip is named after the title up to its first '_'. A title without '_' gives just
      // ".zip".
      const QString stem = underscore < 0 ? QString() : MakeSafeFileName(windowTitle().left(underscore));
      zip = ZipDir + stem + QStringLiteral(".zip");
      // The zip is rebuilt from scratch from the data files matching the four masks.
      QFile::remove(zip);
      QStringList files;
      for (const char* mask : {"cbw*.*", "machine*.*", "varfil*.*", "HzChart.ini"})
        for (const QString& found : QDir(DataDir).entryList({QLatin1String(mask)}, QDir::Files, QDir::Name))
          files << DataDir + found;
      AddFilesToZip(zip, DataDir, files);
      WriteVarFil(QStringLiteral("ZovMail"), QStringLiteral("LastDelivered0"), pdf);
      QueueOutboxMessage(QLatin1String(kMakerServiceMailAddress), QStringLiteral("Prodfile"));
      break;
    }
    case 2:
      MakeComputerChecklistReport(ReportList(DataDir + MakeSafeFileName(windowTitle()) + QStringLiteral(".pdf")), show);
      // The report names itself by the stored computer number.
      pdf = ComputerChecklistFileName(ReadIni(file_, section_, QStringLiteral("ComputerNumber"), QString()));
      break;
    case 3:
      pdf = DataDir + QStringLiteral("OnSiteTraning.pdf");
      MakeTrainingCertificate(ReportList(pdf), show);
      break;
    case 4: {
      // The report is refused until each of these three flash bytes is non-zero, and each has its
      // own message.
      const char* denied = MicroFlashImage.Byte(0, 0) == 0    ? "Please enter the project name (customer)"
                           : MicroFlashImage.Byte(0, 28) == 0 ? "Please enter location for the system"
                           : MicroFlashImage.Byte(0, 27) == 0 ? "Please select a country for the system"
                                                               : nullptr;
      if (denied) {
        Box(QStringLiteral("Report denied"), QLatin1String(denied));
        return;
      }
      // The file number is two bytes, low byte first. Bytes 0x34 and 0x12 give 4660.
      const int systemNumber = MicroFlashImage.Byte(0, 325) | (MicroFlashImage.Byte(0, 326) << 8);
      pdf = DataDir + QString::number(systemNumber) + QStringLiteral(".pdf");
      MakeMicroStartupReport(ReportList(pdf), show);
      close();
      break;
    }
    case 5: {
      pdf = ProdDir + QStringLiteral("SystemCheck_") + DateText(zov::Now().date()) + QLatin1Char('_') +
            MakeSafeFileName(name) + QStringLiteral(".pdf");
      // The report list and notes are taken before the reset below, so the report shows the check
      // as filled in.
      const QStringList list = ReportList(pdf);
      const QStringList notes =
          Memo1->toPlainText().isEmpty() ? QStringList() : Memo1->toPlainText().split(QLatin1Char('\n'));
      std::vector<std::pair<QString, QString>> keys;
      // After the report, every row is unchecked with result 0, and CheckedBy and the notes are
      // cleared in the file, so the next check starts empty.
      for (TFrame1* row : Rows()) {
        const QSignalBlocker quiet(row->CheckBox1);
        row->CheckBox1->setChecked(false);
        row->SetResult(0);
        keys.push_back({ItemKey(section_, row->Tag, "Checked"), QStringLiteral("False")});
        keys.push_back({ItemKey(section_, row->Tag, "Result"), QStringLiteral("0")});
      }
      MakeServiceReport(list, notes, show);
      keys.push_back({QStringLiteral("CheckedBy"), QString()});
      for (int m = 1; m <= notes.size(); ++m) keys.push_back({ItemKey(section_, m, "Extra"), QString()});
      WriteIniKeys(file_, section_, keys);
      CheckedBy->clear();
      {
        const QSignalBlocker quiet(Memo1);
        Memo1->clear();
      }
      // The next check falls SystemCheckIntervall days after today (default 30). Mode 5 ends here
      // without a USB copy.
      const QDate today = zov::Now().date();
      WriteVarFilKeys(kProgram,
                      {{QStringLiteral("NextSystemCheck"),
                        DateText(today.addDays(ReadVarFilInt(kProgram, QStringLiteral("SystemCheckIntervall"), 30)))},
                       {QStringLiteral("LastSystemCheck"), pdf}});
      close();
      return;
    }
    default:
      return;
  }
  QString develop;
  ReadDirectorySetting(false, QStringLiteral("DevelopComputer"), develop);
  QString target = DataDir;
  // On a development computer the files stay in DataDir and no drive is asked for.
  if (develop.toUpper() != QLatin1String("YES")) {
    QStringList files{pdf};
    if (!zip.isEmpty()) files << zip;
    target = CopyToUsbDrive(files);
  }
  ShowCopiedBox(target, pdf, zip);
}

void TCheckliste::Button2Click() {
  // Stores the window's size and position for FormShow, then closes.
  const QString name = objectName();
  WriteIniKeys(kLayout, kProgram,
               {{name + QStringLiteral("Height"), QString::number(height())},
                {name + QStringLiteral("Width"), QString::number(width())},
                {name + QStringLiteral("Top"), QString::number(y())},
                {name + QStringLiteral("Left"), QString::number(x())}});
  close();
}

void TCheckliste::Button3Click() {
  if (!gHistory) new TVisZovSjekkFiler;
  gHistory->show();
  gHistory->raise();
}

void TCheckliste::closeEvent(QCloseEvent* event) {
  // Rows are deleted on every close, so the next BuildList builds them again.
  FormClose();
  TBasisForm::closeEvent(event);
}

void TCheckliste::FormClose() {
  qDeleteAll(rows_);
  rows_.clear();
  rowCount_ = 0;
  WriteIni(kLayout, kProgram, objectName() + QStringLiteral("Width"), QString::number(width()));
}

TVisZovSjekkFiler::TVisZovSjekkFiler(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("VisZovSjekkFiler"));
  if (!gHistory) gHistory = this;
  setWindowTitle(QStringLiteral("Service historical files"));
  auto* layout = new QVBoxLayout(this);
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  layout->addWidget(ListBox1);
  connect(ListBox1, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { ListBox1Click(ListBox1->row(item)); });
}

TVisZovSjekkFiler::~TVisZovSjekkFiler() = default;

void TVisZovSjekkFiler::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  FormShow();
}

void TVisZovSjekkFiler::FormShow() {
  ListBox1->clear();
  QStringList names = QDir(ProdDir).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
  // Names are listed in reverse name order.
  std::reverse(names.begin(), names.end());
  ListBox1->addItems(names);
}

void TVisZovSjekkFiler::ListBox1Click(int row) {
  // Clicks outside the list are ignored. The window closes after a file is opened.
  if (row < 0 || row >= ListBox1->count()) return;
  if (ChecklistOutside().openFile) ChecklistOutside().openFile(ProdDir + ListBox1->item(row)->text(), ProdDir);
  close();
}

TCheckliste& Checkliste() {
  // The constructor registers itself in gChecklist because it is null, so the reference points at
  // the new form.
  if (!gChecklist) new TCheckliste;
  return *gChecklist;
}

void FreeChecklistWindows() {
  // Deleting through a null QPointer does nothing, so this can run when neither window exists.
  delete gHistory.data();
  delete gChecklist.data();
}

void RegisterChecklistWindow() {
  Reports().ShowChecklist = [](int mode) { Checkliste().BuildList(mode); };
  // A finished commissioning hands over a start-up checklist with every item open again.
  Reports().ResetMicroChecklist = [] {
    std::vector<std::pair<QString, QString>> keys;
    // Items 1 to 20 of the start-up check are set to unchecked, whatever their count.
    for (int n = 1; n <= 20; ++n) keys.push_back({ItemKey(QStringLiteral("Checklist"), n, "Checked"), QStringLiteral("False")});
    WriteIniKeys(QStringLiteral("MicroCheckList"), QStringLiteral("Checklist"), keys);
  };
  // When rights change, an existing checklist updates its window buttons; without one nothing
  // happens.
  RightsWindowHook(RightsWindow::Checklist).ApplyRights = [] {
    if (gChecklist) gChecklist->ApplyUserRights(ConstructorAccess);
  };
}
