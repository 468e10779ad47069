/*
 * Builds and runs the directory setup window. Thirteen folder rows are held in rows_, and each
 * row's edit, "Find" and "Create" are wired to handlers that find the row again by its edit.
 * FormShow fills the edits from the loaded folder settings and the CF disk setting, and runs the
 * change handler for every row so each "Create" shows whether its folder is missing. "Save" and
 * "Close" both pass all edits to SaveDirectorySettings, while the CF box is written the moment it
 * is clicked. The pop-up adds the current project and its folders to the site file as a new
 * numbered section and raises the stored count.
 */
#include "shell/katalog_c_form.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <iterator>
#include <utility>

#include "core/directories.h"
#include "core/file_dialogs.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/rights.h"
#include "core/text_window.h"
#include "core/translation.h"
#include "shell/menu_windows.h"

// Set by the constructor and cleared by the destructor only while it still points at that window,
// so destroying an older window does not unregister a newer one.
TKatalogCForm* KatalogCForm = nullptr;

namespace {

// Section and key of the site file that hold how many numbered site sections it has.
const QString kSiteProgram = QStringLiteral("Program");
const QString kSiteCount = QStringLiteral("Vaskeri");

// Drops trailing slashes and backslashes but keeps a lone one, so "D:/data//" becomes "D:/data"
// and "/" stays "/".
QString FolderWithoutSeparator(QString folder) {
  while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))) folder.chop(1);
  return folder;
}

// One folder row: its number label, the edit, "Find" and (but for the CF folder) "Create".
struct FolderRowSpec {
  // Shown beside the row and put into its object names; 4 gives Label4, Find4 and Create4. edit
  // and hint become the edit's object name and tool tip.
  int number;
  const char* edit;
  const char* hint;
  bool create;
};

QLineEdit* MakeFolderEdit(QWidget* parent, const FolderRowSpec& spec) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QLatin1String(spec.edit));
  edit->setToolTip(QLatin1String(spec.hint));
  return edit;
}

}  // namespace

// The program folder plus "vaskeri"; EditMenuFile1Click opens the same name with ".INI" added.
QString SiteFileName() { return ExeDirectory() + QStringLiteral("vaskeri"); }

TKatalogCForm::TKatalogCForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("KatalogCForm"));
  setWindowTitle(QStringLiteral("Directory setup"));

  auto* layout = new QVBoxLayout(this);
  auto* mainRows = new QGridLayout;
  layout->addLayout(mainRows);

  // Adds one folder row to `grid` at `line`; gives the edit.
  auto addRow = [this](QGridLayout* grid, int line, QWidget* parentWidget, const FolderRowSpec& spec) {
    Row row;
    auto* number = new QLabel(QString::number(spec.number), parentWidget);
    number->setObjectName(QStringLiteral("Label%1").arg(spec.number));
    row.edit = MakeFolderEdit(parentWidget, spec);
    row.edit->installEventFilter(this);
    row.find = new QPushButton(QStringLiteral("Find"), parentWidget);
    row.find->setObjectName(QStringLiteral("Find%1").arg(spec.number));
    row.find->setAutoDefault(false);
    grid->addWidget(number, line, 0);
    grid->addWidget(row.edit, line, 1);
    grid->addWidget(row.find, line, 2);
    if (spec.create) {
      row.create = new QPushButton(QStringLiteral("Create"), parentWidget);
      row.create->setObjectName(QStringLiteral("Create%1").arg(spec.number));
      row.create->setAutoDefault(false);
      // Create stays disabled until the first run of the change handler has tested the folder.
      row.create->setEnabled(false);
      grid->addWidget(row.create, line, 3);
    }
    // Each row first tests its own edit; the CF row is repointed after it is built.
    row.tested = row.edit;
    // rows_ grows while rows are built, so the handlers connected later find rows by edit and keep
    // no Row pointers.
    rows_.push_back(row);
    return row.edit;
  };

  const FolderRowSpec first[] = {
      {1, "KatalogEdit", "Catalogue for program datafiles", true},
      {2, "AlarmEdit", "Catalogue for Events/Error files", true},
      {3, "LoggEdit", "Catalogue for realtime files", true},
      {4, "ProdEdit", "Catalogue for production files", true},
      {5, "LangEdit", "Catalogue for language files", true},
      {6, "Errors", "Catalogue for error logg files", true},
      {7, "Kopi", "Catalogue for backup of  datafiles", true},
      {8, "BmpEdit", "Catalogue for bmp files", true},
  };
  // Pointers to the member fields, in the same order as `first`, so the loop stores each built
  // edit in its named field.
  QLineEdit** firstEdits[] = {&KatalogEdit, &AlarmEdit, &LoggEdit, &ProdEdit, &LangEdit, &Errors, &Kopi, &BmpEdit};
  int line = 0;
  for (std::size_t i = 0; i < std::size(first); ++i) {
    *firstEdits[i] = addRow(mainRows, line, this, first[i]);
    ++line;
  }

  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* panel1Layout = new QHBoxLayout(Panel1);
  panel1Layout->setContentsMargins(0, 0, 0, 0);
  auto* cfNumber = new QLabel(QStringLiteral("9"), Panel1);
  cfNumber->setObjectName(QStringLiteral("Label9"));
  CF = new QCheckBox(QStringLiteral("Flash emergency disk in use"), Panel1);
  CF->setObjectName(QStringLiteral("CF"));
  panel1Layout->addWidget(cfNumber);
  panel1Layout->addWidget(CF, 1);
  layout->addWidget(Panel1);

  Panel10 = new QWidget(this);
  Panel10->setObjectName(QStringLiteral("Panel10"));
  auto* panel10Layout = new QGridLayout(Panel10);
  panel10Layout->setContentsMargins(0, 0, 0, 0);
  CFEdit = addRow(panel10Layout, 0, Panel10, {10, "CFEdit", "Secondary disk ", false});
  // The CF folder's edit shares the BMP folder's change handler, which tests the BMP
  // folder and enables its "Create".
  rows_.back().tested = BmpEdit;
  // Fetched while BmpEdit's row still tests its own edit, so CreateButton gives BmpEdit's button.
  rows_.back().create = CreateButton(BmpEdit);
  layout->addWidget(Panel10);

  auto* lastRows = new QGridLayout;
  layout->addLayout(lastRows);
  ZipEdit = addRow(lastRows, 0, this, {11, "ZipEdit", "Catalogue for ZIP files", true});
  KostEdit = addRow(lastRows, 1, this, {12, "KostEdit", "Catalogue for common cost files", true});

  Panel2 = new QWidget(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  auto* panel2Layout = new QGridLayout(Panel2);
  panel2Layout->setContentsMargins(0, 0, 0, 0);
  // The sync rows sit in Panel2, which stays hidden until the SyncDir item is checked.
  SyncEdit = addRow(panel2Layout, 0, Panel2, {13, "SyncEdit", "Catalogue for common cost files", true});
  Sync2Edit = addRow(panel2Layout, 1, Panel2, {14, "Sync2Edit", "Catalogue for common cost files", true});
  layout->addWidget(Panel2);

  OKBtn = new QPushButton(QStringLiteral("Save"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setDefault(true);
  Avbryt = new QPushButton(QStringLiteral("Close"), this);
  Avbryt->setObjectName(QStringLiteral("Avbryt"));
  Avbryt->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OKBtn);
  buttons->addWidget(Avbryt);
  layout->addLayout(buttons);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  menyfil = PopupMenu1->addAction(QStringLiteral("Create menu file"));
  menyfil->setObjectName(QStringLiteral("menyfil"));
  EditMenuFile1 = PopupMenu1->addAction(QStringLiteral("Edit MenuFile"));
  EditMenuFile1->setObjectName(QStringLiteral("EditMenuFile1"));
  EditMenu1 = PopupMenu1->addAction(QStringLiteral("Edit Menu"));
  EditMenu1->setObjectName(QStringLiteral("EditMenu1"));
  SyncDir1 = PopupMenu1->addAction(QStringLiteral("SyncDir"));
  SyncDir1->setObjectName(QStringLiteral("SyncDir1"));
  SyncDir1->setCheckable(true);
  setContextMenuPolicy(Qt::CustomContextMenu);
  // PopupMenu1Popup runs before the menu opens, so the "Edit MenuFile" item is shown or hidden for
  // the logged-on user first.
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    PopupMenu1Popup();
    PopupMenu1->popup(mapToGlobal(at));
  });
  connect(menyfil, &QAction::triggered, this, &TKatalogCForm::menyfilClick);
  connect(EditMenuFile1, &QAction::triggered, this, &TKatalogCForm::EditMenuFile1Click);
  connect(EditMenu1, &QAction::triggered, this, &TKatalogCForm::EditMenu1Click);
  // Choosing the item toggles its check mark; the two sync rows follow it.
  connect(SyncDir1, &QAction::toggled, Panel2, &QWidget::setVisible);

  for (const Row& row : rows_) {
    QLineEdit* edit = row.edit;
    // Finding the row at each change also serves the CF row, whose tested edit is BmpEdit.
    connect(edit, &QLineEdit::textChanged, this, [this, edit] {
      if (const Row* r = RowOf(edit)) EditChange(*r);
    });
    connect(row.find, &QPushButton::clicked, this, [this, edit] { FindClick(edit); });
    // Only rows that test their own edit connect Create, so BmpEdit's button, shared with the CF
    // row, gets one click handler and not two.
    if (row.create && row.tested == row.edit)
      connect(row.create, &QPushButton::clicked, this, [this, edit] { CreateClick(edit); });
  }
  connect(CF, &QCheckBox::clicked, this, &TKatalogCForm::CFClick);
  connect(OKBtn, &QPushButton::clicked, this, [this] {
    OKBtnClick();
    accept();
  });
  // The close button stores the folders too, but asks for no restart.
  connect(Avbryt, &QPushButton::clicked, this, [this] {
    OKBtnClick();
    reject();
  });
  // Hidden here and again by every FormShow, so the sync rows appear only after the pop-up item is
  // checked.
  Panel2->setVisible(false);
  KatalogCForm = this;
}

TKatalogCForm::~TKatalogCForm() {
  if (KatalogCForm == this) KatalogCForm = nullptr;
}

// Linear search over rows_. It gives null for any object that is not a row's edit, which lets
// eventFilter ignore other watched objects.
const TKatalogCForm::Row* TKatalogCForm::RowOf(const QObject* edit) const {
  for (const Row& row : rows_)
    if (row.edit == edit) return &row;
  return nullptr;
}

QPushButton* TKatalogCForm::CreateButton(QLineEdit* edit) const {
  const Row* row = RowOf(edit);
  // Gives null for the CF row: its tested edit is BmpEdit, even though its create field holds
  // BmpEdit's button.
  return row && row->tested == edit ? row->create : nullptr;
}

QPushButton* TKatalogCForm::FindButton(QLineEdit* edit) const {
  const Row* row = RowOf(edit);
  return row ? row->find : nullptr;
}

void TKatalogCForm::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  // Non-spontaneous shows come from the program rather than the window system, so the fields are
  // reloaded when the window is opened, not when it is restored.
  if (!event->spontaneous()) FormShow();
}

void TKatalogCForm::FormShow() {
  setWindowTitle(TranslateFormText(this, 9, QStringLiteral("Directory setup")));
  // Covers every row, so after the loop each row's change handler has run once, either directly or
  // through setText.
  const std::pair<QLineEdit*, const QString*> folders[] = {
      {KatalogEdit, &DataDir}, {AlarmEdit, &AlarmDir}, {LoggEdit, &LoggDir}, {ProdEdit, &ProdDir},
      {LangEdit, &LanguageDir}, {Errors, &ErrorDir}, {Kopi, &KopiDir},      {BmpEdit, &BmpDir},
      {CFEdit, &CFDir},         {ZipEdit, &ZipDir},  {KostEdit, &CostDir},  {SyncEdit, &SynkDir},
      {Sync2Edit, &SynkDir2}};
  for (const auto& [edit, folder] : folders) {
    const QString text = FolderWithoutSeparator(*folder);
    // The change handler runs even when the text is the one shown last time.
    if (edit->text() == text) {
      if (const Row* row = RowOf(edit)) EditChange(*row);
    } else {
      edit->setText(text);
    }
  }
  // Disabled only after the loop, because every change handler run above enabled it; the window
  // opens with nothing to save.
  OKBtn->setEnabled(false);
  QString used;
  ReadDirectorySetting(true, QStringLiteral("CFDiskUsed"), used);
  // Only the exact text "1" counts as in use; an empty or any other value leaves the box
  // unchecked.
  CF->setChecked(used == QLatin1String("1"));
  Panel1->setVisible(true);
  Panel10->setVisible(CF->isChecked());
  // With the CF disk in use and a nonzero ZovMicro in VarFil [Program], the switch and the CF
  // folder row are both hidden. ZovMicro plays no part when the disk is not in use.
  if (CF->isChecked() && ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("ZovMicro"), 0) != 0) {
    Panel10->setVisible(false);
    Panel1->setVisible(false);
  }
  SyncDir1->setChecked(false);
  Panel2->setVisible(false);
  KatalogEdit->setFocus();
}

void TKatalogCForm::EditChange(const Row& row) {
  // Create is enabled only while the tested folder is missing. An empty text gives a QDir of the
  // current directory, which exists, so an empty edit leaves Create disabled.
  if (row.create) row.create->setEnabled(!QDir(row.tested->text()).exists());
  OKBtn->setEnabled(true);
}

void TKatalogCForm::FindClick(QLineEdit* edit) {
  QString folder;
  // A cancelled dialog leaves the edit as it was.
  if (ChooseFolder(this, TranslateText(QStringLiteral("Select directory")), edit->text(), folder)) edit->setText(folder);
}

void TKatalogCForm::CreateClick(QLineEdit* edit) {
  const QString folder = edit->text();
  // QDir::mkdir makes one level only. A folder whose parent is missing fails and shows the same
  // error box as an empty edit.
  if (folder.isEmpty() || !QDir().mkdir(folder)) {
    ShowErrorBox(TranslateFormText(this, 201, QStringLiteral("Create catalog")),
                 TranslateFormText(this, 202, QStringLiteral("Catalog do not Exist")));
    return;
  }
  // Runs the change handler again, so the folder that now exists disables its Create button.
  if (const Row* row = RowOf(edit)) EditChange(*row);
}

bool TKatalogCForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter) {
    // Only edits found in rows_ change the title, and it is not restored when the mouse leaves.
    // Every event still goes on to the base filter.
    if (const Row* row = RowOf(watched)) setWindowTitle(row->edit->toolTip());
  }
  return TBasisForm::eventFilter(watched, event);
}

void TKatalogCForm::OKBtnClick() {
  DirectorySettings s;
  s.dataDir = KatalogEdit->text();
  s.alarmDir = AlarmEdit->text();
  s.errorDir = Errors->text();
  s.languageDir = LangEdit->text();
  s.kopiDir = Kopi->text();
  s.loggDir = LoggEdit->text();
  s.prodDir = ProdEdit->text();
  // The temporary folder is saved as the data folder; it has no edit of its own.
  s.tempDir = KatalogEdit->text();
  s.bmpDir = BmpEdit->text();
  s.cfDir = CFEdit->text();
  s.zipDir = ZipEdit->text();
  s.costDir = KostEdit->text();
  s.synkDir = SyncEdit->text();
  s.synkDir2 = Sync2Edit->text();
  SaveDirectorySettings(s);
}

void TKatalogCForm::CFClick() {
  // Written at once, not on Save. Panel10 follows the box, but FormShow's ZovMicro rule is not
  // applied here.
  WriteDirectorySetting(true, QStringLiteral("CFDiskUsed"), CF->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
  Panel10->setVisible(CF->isChecked());
}

// Changing the check emits toggled, which shows or hides Panel2 through the constructor's
// connection.
void TKatalogCForm::SyncDir1Click() { SyncDir1->setChecked(!SyncDir1->isChecked()); }

// Runs before every pop-up; "Edit MenuFile" is offered only when IsConstructorCode accepts
// LogonName.
void TKatalogCForm::PopupMenu1Popup() { EditMenuFile1->setVisible(IsConstructorCode(LogonName)); }

void TKatalogCForm::EditMenuFile1Click() { OpenTextWindow(ExeDirectory() + QStringLiteral("vaskeri.INI")); }

void TKatalogCForm::EditMenu1Click() { ShowMenuWindow(QStringLiteral("TKatalogNavn")); }

void TKatalogCForm::menyfilClick() {
  const QString file = SiteFileName();
  // A missing count reads as 0, so the first site becomes number 1; with 3 stored sites n is 4.
  const int n = ReadIniInt(file, kSiteProgram, kSiteCount, 0) + 1;
  // Read from VarFil [Program] Projectname, with "Projectname" plus n as the default, e.g.
  // "Projectname4".
  const QString name = ReadVarFil(QStringLiteral("Program"), QStringLiteral("Projectname"),
                                  QStringLiteral("Projectname") + QString::number(n));
  // Sections 1 to n are searched, the new number included. If any holds the same name, the error
  // is shown and nothing is written.
  for (int i = 1; i <= n; ++i) {
    if (ReadIni(file, QStringLiteral("vaskeri") + QString::number(i), QStringLiteral("navn"), QString()) == name) {
      ShowErrorBox(TranslateText(QStringLiteral("Duplicate error")),
                   TranslateText(QStringLiteral("This Customer allready exist in the menu file")) + QStringLiteral(" \n\n") +
                       TranslateText(QStringLiteral("Menu file therefor NOT updatet")) + QLatin1Char('.'));
      return;
    }
  }
  // The site's section first: a count never names a site that is not written.
  WriteIniKeys(file, QStringLiteral("vaskeri") + QString::number(n),
               {{QStringLiteral("navn"), name},
                {QStringLiteral("DataDir"), KatalogEdit->text()},
                {QStringLiteral("LoggDir"), LoggEdit->text()},
                {QStringLiteral("ProdDir"), ProdEdit->text()},
                {QStringLiteral("BmpDir"), BmpEdit->text()},
                {QStringLiteral("AlarmDir"), AlarmEdit->text()},
                {QStringLiteral("ErrorDir"), Errors->text()},
                {QStringLiteral("LanguageDir"), LangEdit->text()},
                {QStringLiteral("KopiDir"), Kopi->text()},
                {QStringLiteral("ZipDir"), ZipEdit->text()}});
  WriteIni(file, kSiteProgram, kSiteCount, QString::number(n));
}
