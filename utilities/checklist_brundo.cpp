/*
 * Keeps, prints and uploads the inspection checklist of the system chosen by ShowFor(n). Item
 * names live in the common BrundoChecklist section; each item's hint, result and check, along with
 * who checked and when, live in BrundoChecklist<n>. FormShow builds one TFrame1 row per stored
 * name, and any edit enables Save. Button1Click writes everything back and only then enables the
 * PDF button, whose handler writes the PDF and uploads it by FTP if that worked. Window geometry
 * is read from and written back to the layout ini file.
 */
#include "utilities/checklist_brundo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <QSignalBlocker>

#include <algorithm>
#include <array>

#include "core/builtin_passwords.h"
#include "core/col_width_form.h"
#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/maker_values.h"
#include "core/message_boxes.h"
#include "core/text_conversions.h"
#include "platform/clock.h"
#include "reports/checklist_frame.h"
#include "reports/ftp_transfer.h"
#include "reports/pdf_document.h"
#include "utilities/energy_window_hooks.h"

TCheckListBrundo* CheckListBrundo = nullptr;

namespace {

const QString kCommonSection = QStringLiteral("BrundoChecklist");
const QString kProgramSection = QStringLiteral("Program");
const QString kChecklistUser = QStringLiteral("Checklist");
constexpr int kRowPitch = 25;
// The PDF's column positions in points.
constexpr std::array<double, 9> kColumns = {25, 60, 290, 320, 370, 425, 505, 525, 575};

// Keys are numbered from 1 with the field name appended, so ItemKey(3, "Hint") gives
// "CheckList3Hint".
QString ItemKey(int k, const char* what) {
  return QStringLiteral("CheckList") + QString::number(k) + QLatin1String(what);
}

QPushButton* ChecklistButton(QWidget* parent, const char* name, const char* caption) {
  auto* button = new QPushButton(QLatin1String(caption), parent);
  button->setObjectName(QLatin1String(name));
  // Not auto-default, so pressing Enter in one of the line edits does not trigger these buttons.
  button->setAutoDefault(false);
  return button;
}

// Draws one stroked segment; each call starts and strokes its own path.
void Line(TPdfDocument& pdf, double x1, double y1, double x2, double y2) {
  pdf.MoveTo(x1, y1);
  pdf.LineTo(x2, y2);
  pdf.Stroke();
}

}  // namespace

TCheckListBrundo::TCheckListBrundo(QWidget* parent) : TBasisForm(parent), FtpHost(QLatin1String(kMakerChecklistFtpHost)) {
  // Only the first instance becomes the global one, and the destructor clears the pointer only
  // when it is that instance.
  if (!CheckListBrundo) CheckListBrundo = this;
  setObjectName(QStringLiteral("CheckListBrundo"));
  setWindowFlags(windowFlags() | Qt::WindowSystemMenuHint);
  resize(760, 600);

  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  rowsHost_ = new QWidget;
  ScrollBox1->setWidget(rowsHost_);
  // The scroll area does not resize the row host; FormShow sizes it from the row count so the rows
  // can scroll.
  ScrollBox1->setWidgetResizable(false);

  MaskEdit1 = new QLineEdit(this);
  MaskEdit1->setObjectName(QStringLiteral("MaskEdit1"));
  CheckedBy = new QLineEdit(this);
  CheckedBy->setObjectName(QStringLiteral("CheckedBy"));
  DateEdit = new QLineEdit(this);
  DateEdit->setObjectName(QStringLiteral("DateEdit"));
  Button1 = ChecklistButton(this, "Button1", "Save");
  Button2 = ChecklistButton(this, "Button2", "Close");
  BitBtn1 = ChecklistButton(this, "BitBtn1", "PDF");
  // The PDF button stays disabled until a save has been made in this window.
  BitBtn1->setEnabled(false);

  auto* top = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{MaskEdit1, CheckedBy, DateEdit}) top->addWidget(w);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  for (QWidget* w : std::initializer_list<QWidget*>{Button1, BitBtn1, Button2}) bottom->addWidget(w);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(ScrollBox1, 1);
  layout->addLayout(bottom);

  for (QLineEdit* edit : {MaskEdit1, CheckedBy, DateEdit})
    connect(edit, &QLineEdit::textEdited, this, [this] { SystemNumberClick(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
}

TCheckListBrundo::~TCheckListBrundo() {
  if (CheckListBrundo == this) CheckListBrundo = nullptr;
}

// The per-system section, for example BrundoChecklist2 for system 2.
QString TCheckListBrundo::Section() const { return kCommonSection + QString::number(n_); }

TFrame1* TCheckListBrundo::RowAt(int k) {
  // Rows are created on demand and kept afterwards: asking for row 3 when one row exists creates
  // rows 2 and 3 at y 25 and 50. Tag is the 1-based row number that ItemKey uses.
  while (rows_.size() < k) {
    auto* row = new TFrame1(rowsHost_);
    row->Tag = static_cast<int>(rows_.size()) + 1;
    row->move(1, kRowPitch * (row->Tag - 1));
    // A renamed item is written straight to the common section, so the new name applies to every
    // system; any other change in a row marks the form as unsaved.
    row->SetChecklistHandlers(
        [](TFrame1& r, const QString& name) { WriteVarFil(kCommonSection, ItemKey(r.Tag, "Name"), name); },
        [this] { SystemNumberClick(); });
    rows_.append(row);
  }
  return rows_[k - 1];
}

void TCheckListBrundo::ShowFor(int n) {
  // n_ must be set before FormShow runs, because FormShow reads the per-system section through it.
  n_ = n;
  FormShow();
  show();
  raise();
}

void TCheckListBrundo::FormShow() {
  const QString layout = QLatin1String(kLayoutIniFile);
  const IniSectionValues geometry(layout, kProgramSection);
  // The stored geometry wins; when a key is missing, the current size or position stays.
  resize(geometry.Int(QStringLiteral("CheckListBrundoWidth"), width()),
         geometry.Int(QStringLiteral("CheckListBrundoHeight"), height()));
  move(geometry.Int(QStringLiteral("CheckListBrundoLeft"), x()), geometry.Int(QStringLiteral("CheckListBrundoTop"), y()));

  const IniSectionValues program = IniSectionValues::VarFil(kProgramSection);
  const IniSectionValues own = IniSectionValues::VarFil(Section());
  const IniSectionValues common = IniSectionValues::VarFil(kCommonSection);
  DateEdit->setText(own.Text(QStringLiteral("Checkeddate"), DateText(zov::Now().date())));
  const QString id = program.Text(QStringLiteral("BrundoSystemNumber"), QStringLiteral("00001"));
  // With fewer than two systems configured the title is just the ID; otherwise it is prefixed with
  // the system number, so system 2 with ID 00001 shows 2_00001.
  setWindowTitle(program.Int(QStringLiteral("ZOVBrundoSystems"), 0) < 2 ? id
                                                                        : QString::number(n_) + QLatin1Char('_') + id);
  MaskEdit1->setText(id);
  // Nobody is named until someone signs.
  CheckedBy->setText(own.Text(QStringLiteral("CheckedBy"), QString()));
  int k = 1;
  // Rows load until the first item without a name or until kMaxRows. With names for items 1 to 5
  // the loop stops at k = 6, so rowCount_ becomes 5.
  for (; k <= kMaxRows; ++k) {
    const QString name = common.Text(ItemKey(k, "Name"), QString());
    if (name.isEmpty()) break;
    TFrame1* row = RowAt(k);
    row->StaticText1->setText(name);
    row->SetComment(own.Text(ItemKey(k, "Hint"), QString()));
    row->SetResult(own.Int(ItemKey(k, "Result"), 0));
    // The check box's signals stay blocked while it is set from the file.
    const QSignalBlocker quiet(row->CheckBox1);
    row->CheckBox1->setChecked(own.Bool(ItemKey(k, "Checked"), false));
    // Checking an item is possible only once a result above zero is stored.
    row->CheckBox1->setEnabled(row->Result() > 0);
    row->show();
  }
  rowCount_ = k - 1;
  // Rows left over from a system with more items are hidden, not deleted, and RowAt reuses them
  // later.
  for (int i = rowCount_; i < rows_.size(); ++i) rows_[i]->hide();
  const int rowWidth = rows_.isEmpty() ? 700 : rows_.first()->sizeHint().width();
  // The row host is at least 700 wide and 25 pixels per row plus 2 high, so the scroll area covers
  // exactly the loaded rows.
  rowsHost_->resize(std::max(rowWidth, 700), kRowPitch * rowCount_ + 2);
  // Loading is not a change, so Save starts out disabled.
  Button1->setEnabled(false);
}

void TCheckListBrundo::SystemNumberClick() {
  Button1->setEnabled(true);
  setWindowTitle(MaskEdit1->text());
}

void TCheckListBrundo::Button1Click() {
  std::vector<std::pair<QString, QString>> keys;
  // The item names are also written into the per-system section here, next to the common names
  // that the row handler keeps.
  for (int k = 1; k <= rowCount_; ++k) {
    const TFrame1* row = rows_[k - 1];
    keys.emplace_back(ItemKey(k, "Name"), row->StaticText1->text());
    keys.emplace_back(ItemKey(k, "Hint"), row->Comment());
    keys.emplace_back(ItemKey(k, "Checked"), BoolToText(row->CheckBox1->isChecked()));
    keys.emplace_back(ItemKey(k, "Result"), QString::number(row->Result()));
  }
  keys.emplace_back(QStringLiteral("CheckedBy"), CheckedBy->text());
  keys.emplace_back(QStringLiteral("Checkeddate"), DateEdit->text());
  // One call writes both sections: the rows, signer and date go to this system's section, and the
  // typed ID goes to Program, where FormShow reads it for every system.
  WriteIniSectionsKeys(QStringLiteral("VarFil"),
                       {{Section(), keys}, {kProgramSection, {{QStringLiteral("BrundoSystemNumber"), MaskEdit1->text()}}}});
  Button1->setEnabled(false);
  BitBtn1->setEnabled(true);
}

QString TCheckListBrundo::PdfPath() const {
  // The typed ID names the file; it must not lead out of the data folder.
  return DataDir + MakeSafeFileName(MaskEdit1->text()) + QStringLiteral(".pdf");
}

QString TCheckListBrundo::WritePdf() {
  const auto& c = kColumns;
  TPdfDocument pdf;
  pdf.FileName = PdfPath();
  pdf.AutoLaunch = ShowPdf;
  // Any PdfError thrown while drawing ends here with a message and an empty path, so BitBtn1Click
  // skips the upload.
  try {
    pdf.BeginDoc();
    const double h = pdf.PageHeight();
    pdf.NoDash();
    pdf.SetStrokeColor(0);
    pdf.SetLineWidth(1);
    // A border 25 points in from the top and bottom edges, spanning the first to the last column.
    Line(pdf, c[0], 25, c[8], 25);
    Line(pdf, c[0], h - 25, c[8], h - 25);
    Line(pdf, c[0], 25, c[0], h - 25);
    Line(pdf, c[8], 25, c[8], h - 25);

    pdf.SetFont(QStringLiteral("Arial"), true, 14);
    pdf.TextOut(c[0] + 2, 30, 0, QStringLiteral("Checklist: Brundo system / Inspection and Initialisation"));
    pdf.TextOut(c[0] + 2, 55, 0,
                QStringLiteral("Customer:") + ReadVarFil(kProgramSection, QStringLiteral("Projectname"), QString()) +
                    QStringLiteral(". ID Number: ") + MaskEdit1->text());

    pdf.SetFont(QStringLiteral("Arial"), true, 10);
    pdf.SetLineWidth(2);
    Line(pdf, c[0], 80, c[8], 80);
    pdf.SetFont(QStringLiteral("Arial"), false, 8);
    pdf.TextOut(c[1], 85, 0, QStringLiteral("CheckItems"));
    pdf.TextOut(c[4] + 2, 85, 0, QStringLiteral("Comments"));
    pdf.TextOut(c[7] + 5, 85, 0, QStringLiteral("Result"));
    pdf.SetLineWidth(0);
    Line(pdf, c[0], 105, c[8], 105);

    // Rows start below the header line at 105 and take 15 points each, so five rows end at d =
    // 180, where the vertical lines stop and the footer begins.
    double d = 105;
    for (int k = 1; k <= rowCount_; ++k) {
      const TFrame1* row = rows_[k - 1];
      pdf.TextOut(c[0] + 1, d + 1, 0, QString::number(k));
      pdf.TextOut(c[1] - 2, d + 1, 0, row->StaticText1->text());
      pdf.TextOut(c[3] + 5, d + 1, 0, row->Comment());
      pdf.TextOut(c[7] + 10, d + 1, 0, row->ResultText());
      d += 15;
      Line(pdf, c[0], d, c[8], d);
    }
    Line(pdf, c[1] - 8, 105, c[1] - 8, d);
    Line(pdf, c[3], 80, c[3], d);
    Line(pdf, c[7], 80, c[7], d);

    pdf.SetFont(QStringLiteral("Arial"), false, 10);
    pdf.TextOut(c[0] + 2, d + 5, 0, QStringLiteral("Checked by:") + CheckedBy->text());
    pdf.TextOut(c[5] - 5, d + 5, 0, QStringLiteral("Date:") + DateEdit->text());
    pdf.SetLineWidth(2);
    // A 25-point footer box under the last row holds the signer and the date.
    Line(pdf, c[0], d, c[8], d);
    Line(pdf, c[0], d + 25, c[8], d + 25);
    pdf.EndDoc();
  } catch (const PdfError& e) {
    ShowErrorBox(QStringLiteral("Error!"), QString::fromStdString(e.what()) + QLatin1Char('\r') + pdf.FileName);
    return QString();
  }
  return pdf.FileName;
}

void TCheckListBrundo::Upload(const QString& path) {
  const QString host = FtpHost;
  const QString logonFailed = QStringLiteral("Ftp logon Error") + QLatin1Char('\r') + host + QLatin1Char('\r') + kChecklistUser;
  // Without a host no connection is attempted, and the warning still names the empty host and the
  // user.
  if (host.isEmpty()) {
    ShowErrorBox(QStringLiteral("Warning!"), logonFailed + QLatin1Char('\r') + QStringLiteral("No checklist FTP server is set."));
    return;
  }
  FtpAccount account;
  account.host = host;
  account.user = kChecklistUser;
  account.password = ReadBuiltinPassword(BuiltinPassword::ChecklistFtp);
  TFtpClient client(account, [] { return false; });
  if (!client.Connect()) {
    ShowErrorBox(QStringLiteral("Warning!"), logonFailed);
    return;
  }
  client.ChangeDir(QStringLiteral("checklist"));
  // When the upload fails, the client's error is shown and the connection is closed before
  // returning.
  if (!client.Put(path)) {
    ShowErrorBox(QStringLiteral("Error!"), client.Error() + QLatin1Char('\r') + host + QLatin1Char('\r') + kChecklistUser);
    client.Disconnect();
    return;
  }
  // The title reports success and stays that way until the next edit or FormShow.
  setWindowTitle(QFileInfo(path).fileName() + QStringLiteral("  transfered to FTP server"));
  client.Disconnect();
}

void TCheckListBrundo::BitBtn1Click() {
  const QString path = WritePdf();
  // The upload runs only after a PDF was written.
  if (!path.isEmpty()) Upload(path);
}

void TCheckListBrundo::Button2Click() {
  // Saves the geometry that FormShow restores the next time the form opens.
  WriteIniKeys(QLatin1String(kLayoutIniFile), kProgramSection,
               {{QStringLiteral("CheckListBrundoHeight"), QString::number(height())},
                {QStringLiteral("CheckListBrundoWidth"), QString::number(width())},
                {QStringLiteral("CheckListBrundoTop"), QString::number(y())},
                {QStringLiteral("CheckListBrundoLeft"), QString::number(x())}});
  close();
}

void RegisterBrundoChecklist() {
  // Opening a checklist from the display does nothing when no checklist form exists.
  EnergyWindows().openChecklist = [](int n) {
    if (CheckListBrundo) CheckListBrundo->ShowFor(n);
  };
}
