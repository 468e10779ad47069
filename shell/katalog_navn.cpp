/*
 * Pages through the sites of the site file one at a time. FormShow reads the count and each
 * numbered section into SiteMenuEntries, indexed from 1, and the panels show the entry at
 * current_. Clicking the name panel asks for a new name, and clicking a folder panel opens a
 * folder picker; both change only the entry in memory and enable "Save". "Delete" closes the gap
 * by shifting later entries down, and "Save" writes sections 1 up to the count, then the count
 * itself.
 */
#include "shell/katalog_navn.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "core/ask_form.h"
#include "core/basis_form.h"
#include "core/directories.h"
#include "core/file_dialogs.h"
#include "core/ini_access.h"
#include "core/translation.h"
#include "shell/katalog_c_form.h"

// Registered by the constructor and cleared by the destructor only while it still points at that
// window.
TKatalogNavn* KatalogNavn = nullptr;

namespace {

// The labels beside the folder panels, in the order of kSiteFolderKeys.
constexpr const char* kSiteFolderLabels[TMeny::kFolders] = {
    "Datafiles",  "RealTime Files", "Production files", "BMP Files",     "Event files",
    "MCU log Files", "Language files", "INI Copy Files", "ZIP Files", "Cost Files"};

// A sunken label that works as a button: eventFilter turns a left-button release on it into a
// click.
QLabel* ClickPanel(QWidget* parent, const QString& name) {
  auto* panel = new QLabel(parent);
  panel->setObjectName(name);
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setMinimumWidth(320);
  panel->setCursor(Qt::PointingHandCursor);
  return panel;
}

}  // namespace

TKatalogNavn::TKatalogNavn(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("KatalogNavn"));
  setWindowTitle(QStringLiteral("Customer Menu: "));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  layout->addLayout(grid);
  Panel3 = ClickPanel(this, QStringLiteral("Panel3"));
  Panel3->installEventFilter(this);
  grid->addWidget(Panel3, 0, 0, 1, 2);
  for (int i = 0; i < TMeny::kFolders; ++i) {
    auto* label = new QLabel(QLatin1String(kSiteFolderLabels[i]), this);
    label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
    FolderPanels[i] = ClickPanel(this, QLatin1String(kSiteFolderKeys[i]) + QStringLiteral("Panel"));
    FolderPanels[i]->installEventFilter(this);
    grid->addWidget(label, i + 1, 0);
    grid->addWidget(FolderPanels[i], i + 1, 1);
  }
  Neste = PlainButton(this, "Neste", "Next");
  Forrige = PlainButton(this, "Forrige", "Previous");
  Slett = PlainButton(this, "Slett", "Delete");
  Lagre = PlainButton(this, "Lagre", "Save");
  Lukk = PlainButton(this, "Lukk", "Close");
  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {Forrige, Neste, Slett, Lagre, Lukk}) buttons->addWidget(button);
  layout->addLayout(buttons);
  connect(Neste, &QPushButton::clicked, this, &TKatalogNavn::NesteClick);
  connect(Forrige, &QPushButton::clicked, this, &TKatalogNavn::ForrigeClick);
  connect(Slett, &QPushButton::clicked, this, &TKatalogNavn::SlettClick);
  connect(Lagre, &QPushButton::clicked, this, &TKatalogNavn::LagreClick);
  connect(Lukk, &QPushButton::clicked, this, &TKatalogNavn::LukkClick);
  // Save starts disabled and is enabled by each edit or delete.
  Lagre->setEnabled(false);
  KatalogNavn = this;
}

TKatalogNavn::~TKatalogNavn() {
  if (KatalogNavn == this) KatalogNavn = nullptr;
}

void TKatalogNavn::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

bool TKatalogNavn::eventFilter(QObject* watched, QEvent* event) {
  // Left-button releases on the name panel or a folder panel are handled and consumed; all other
  // events go to the base filter.
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    if (watched == Panel3) {
      Panel3Click();
      return true;
    }
    for (int i = 0; i < TMeny::kFolders; ++i) {
      if (watched == FolderPanels[i]) {
        FolderPanelClick(i);
        return true;
      }
    }
  }
  return TBasisForm::eventFilter(watched, event);
}

void TKatalogNavn::FormShow() {
  programFolder_ = ExeDirectory();
  const QString file = SiteFileName();
  // The stored count is clamped to 0..kMaxSites, so no more than kMaxSites sections are ever read.
  number_ = std::clamp(ReadIniInt(file, QStringLiteral("Program"), QStringLiteral("Vaskeri"), 0), 0, kMaxSites);
  // Clearing every entry first means nothing from an earlier showing is left beyond the new count.
  SiteMenuEntries.fill(TMeny());
  for (int site = 1; site <= number_; ++site) {
    // One read of the section for its eleven keys.
    const IniSectionValues values(file, QStringLiteral("vaskeri") + QString::number(site));
    TMeny& entry = SiteMenuEntries[site];
    entry.name = values.Text(QStringLiteral("navn"), QString());
    for (int i = 0; i < TMeny::kFolders; ++i) entry.folders[i] = values.Text(QLatin1String(kSiteFolderKeys[i]), QString());
  }
  // With no sites, current_ 1 lies past number_ 0, so Next and Delete are disabled and the empty
  // entry 1 is shown as "1 Of: 0".
  current_ = 1;
  Lagre->setEnabled(false);
  AfterStep();
}

void TKatalogNavn::ShowSite() {
  setWindowTitle(QStringLiteral("Customer Menu: ") + QString::number(current_) + QStringLiteral(" Of: ") +
                 QString::number(number_));
  const TMeny& entry = SiteMenuEntries[current_];
  Panel3->setText(entry.name);
  for (int i = 0; i < TMeny::kFolders; ++i) FolderPanels[i]->setText(entry.folders[i]);
}

void TKatalogNavn::AfterStep() {
  Forrige->setEnabled(current_ > 1);
  Neste->setEnabled(current_ < number_);
  // Delete is offered only for a stored site.
  Slett->setEnabled(current_ <= number_);
  ShowSite();
}

void TKatalogNavn::NesteClick() {
  // Never steps past kMaxSites; at the last stored site Next is only disabled.
  if (current_ >= kMaxSites) return;
  if (current_ < number_) {
    ++current_;
    AfterStep();
  } else {
    Neste->setEnabled(false);
  }
}

void TKatalogNavn::ForrigeClick() {
  if (current_ <= 1) {
    Forrige->setEnabled(false);
    return;
  }
  --current_;
  AfterStep();
}

void TKatalogNavn::SlettClick() {
  if (current_ > number_) return;
  // With 3 sites and site 2 shown, entry 2 takes entry 3 and entry 3 is cleared. The count drops
  // to 2, and site 2 now shows the former site 3.
  for (int site = current_; site < number_; ++site) SiteMenuEntries[site] = SiteMenuEntries[site + 1];
  SiteMenuEntries[number_] = TMeny();
  --number_;
  // After the last site is deleted the one before it is shown, never a site past the end.
  if (current_ > number_ && number_ > 0) current_ = number_;
  Lagre->setEnabled(true);
  AfterStep();
}

void TKatalogNavn::LagreClick() {
  const QString file = SiteFileName();
  // Sections above the new count stay in the file; the count, written last, limits what FormShow
  // reads.
  for (int site = 1; site <= number_; ++site) {
    const TMeny& entry = SiteMenuEntries[site];
    std::vector<std::pair<QString, QString>> keys;
    keys.emplace_back(QStringLiteral("navn"), entry.name);
    for (int i = 0; i < TMeny::kFolders; ++i) keys.emplace_back(QLatin1String(kSiteFolderKeys[i]), entry.folders[i]);
    WriteIniKeys(file, QStringLiteral("vaskeri") + QString::number(site), keys);
  }
  WriteIni(file, QStringLiteral("Program"), QStringLiteral("Vaskeri"), QString::number(number_));
  Lagre->setEnabled(false);
}

void TKatalogNavn::LukkClick() { close(); }

void TKatalogNavn::Panel3Click() {
  // Without an AskForm the click does nothing.
  if (!AskForm) return;
  QString answer = SiteMenuEntries[current_].name;
  bool ok = false;
  // answer goes in as the current name and comes back edited; ok tells whether the user confirmed.
  AskForm->Ask(TranslateText(QStringLiteral("Text Edit")), TranslateText(QStringLiteral("Insert new, or editer current text:")),
               answer, ok, false);
  if (!ok) return;
  SiteMenuEntries[current_].name = answer;
  Panel3->setText(answer);
  Lagre->setEnabled(true);
}

void TKatalogNavn::FolderPanelClick(int folder) {
  if (folder < 0 || folder >= TMeny::kFolders) return;
  // Save is enabled even when the picker is cancelled.
  Lagre->setEnabled(true);
  QLabel* panel = FolderPanels[folder];
  QString chosen;
  if (ChooseFolder(this, TranslateText(QStringLiteral("Select directory")), panel->text(), chosen)) panel->setText(chosen);
  TMeny& entry = SiteMenuEntries[current_];
  // All panels are copied back into the shown entry, not just the chosen one.
  for (int i = 0; i < TMeny::kFolders; ++i) entry.folders[i] = FolderPanels[i]->text();
}
