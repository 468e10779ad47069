/*
 * Gives the three tunnel table windows a shared tunnel position and the ways to open them. A form
 * keeps its tunnel in Tunnel. Previous and Next call StepTableTunnel, which keeps the tunnel in
 * 1..TunnelTableCount and asks the save question first. The subclass's LoadTunnel then reloads the
 * table. The Show* openers pass through ShowTunnelTableOn, which presets a hidden window or
 * reloads a shown one before raising it. RegisterTunnelTableWindows puts these openers as lambdas
 * into the tunnel dosing and tunnel view service objects.
 */
#include "tunnel/cbw_table_support.h"

#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include <algorithm>

#include "core/basis_grid_form.h"
#include "core/global_settings.h"
#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "core/settings_rows.h"
#include "shell/neighbour_services.h"
#include "tunnel/cbw_classifications_form.h"
#include "tunnel/cbw_dosings_form.h"
#include "tunnel/cbw_settings_form.h"
#include "tunnel/cbw_tables.h"
#include "tunnel/tunnel_hooks.h"
#include "washer/washer_table_support.h"

// NumberOfTunnels is read with load(). A count of 0 or less still gives one table position, so
// tunnel 1 is always in range.
int TunnelTableCount() { return std::max(1, NumberOfTunnels.load()); }

bool StepTableTunnel(TBasisGridForm& table, int& tunnel, int step) {
  const int next = tunnel + step;
  // The range check runs before ConfirmSaveChanges, so Next on the last tunnel never raises the
  // save question. Example: tunnel 3 of 3 with step 1 gives next 4, which is above 3, so it
  // returns false without asking.
  if (next < 1 || next > TunnelTableCount() || !table.ConfirmSaveChanges()) return false;
  tunnel = next;
  return true;
}

bool CopyGridColumnToTunnel(const QString& file, const TMultiGrid& grid, int firstKey, int column, int tunnel) {
  const QString section = TunnelSection(tunnel);
  QStringList keys;
  // When the save fails, keys holds the rows that were not written. They are reported as one
  // entry, "Tunnel<n>: k1, k2", against the file's .ini path.
  if (SaveGridColumnToIni(file, section, grid, firstKey, column, &keys)) return true;
  TBasisGridForm::ReportUnwrittenRows(IniFilePath(file, QStringLiteral(".ini")),
                                      {section + QStringLiteral(": ") + keys.join(QStringLiteral(", "))});
  return false;
}

TCbwTableForm::TCbwTableForm(const char* file, QWidget* parent) : TBasisGridForm(parent) {
  IniFile = QLatin1String(file);
  // Tunnel is still at its default of 1 here, so the sections name Tunnel1 until a tunnel is
  // selected and loaded.
  SetSections();
  MNummer = new QLabel(BottomPanel);
  MNummer->setObjectName(QStringLiteral("MNummer"));
  // The number label sits in the bottom panel, and Skjul and InfoPanel are moved right to make
  // room for it.
  MNummer->setGeometry(176, 8, 30, 25);
  Skjul->move(212, 8);
  InfoPanel->setGeometry(296, 8, 480, 25);
  connect(Neste, &QPushButton::clicked, this, &TCbwTableForm::NesteClick);
  connect(Forrige, &QPushButton::clicked, this, &TCbwTableForm::ForrigeClick);
}

void TCbwTableForm::SelectTunnel(int tunnel) {
  // A shown window ignores the request, so its number and its loaded rows stay in step. The clamp
  // keeps an out-of-range request in bounds: 0 becomes 1.
  if (isVisible()) return;
  Tunnel = std::clamp(tunnel, 1, TunnelTableCount());
}

void TCbwTableForm::SetSections() {
  IniSection = TunnelSection(Tunnel);
  MaxMinSection = IniSection;
  ColumnSetupSection = IniSection;
  // CBWSetup has one help section for all tunnels, while the other files have one per tunnel.
  HelpSection = CbwHelpSection(IniFile, Tunnel);
}

void TCbwTableForm::ShowTunnelPosition() {
  Forrige->setEnabled(Tunnel > 1);
  Neste->setEnabled(Tunnel < TunnelTableCount());
  MNummer->setText(QString::number(Tunnel));
}

void TCbwTableForm::StepTunnel(int step) {
  if (StepTableTunnel(*this, Tunnel, step)) LoadTunnel();
}

void TCbwTableForm::CopyColumnToNextTunnel(int column) {
  // Only an administrator can copy. Column 0 and any index at or past ColCount are rejected. On
  // the last tunnel the target is past the end and is still written.
  if (!AdminAccess || column < 1 || column >= Grid->ColCount()) return;
  CopyGridColumnToTunnel(IniFile, *Grid, FirstRowKey, column, Tunnel + 1);
}

QString TableHeadingList(const QString& file, const QString& section) {
  // A table without a heading key shows the placeholder titles.
  return ReadIni(file, section, QLatin1String(kTableHeadingKey), QLatin1String(kPlaceholderHeading));
}

namespace {

// A hidden window is set to the tunnel and shown; a shown one on another tunnel loads it
// once its unsaved edits are saved or given up.
void ShowTunnelTableOn(TCbwTableForm* form, int tunnel) {
  if (!form) return;
  const int wanted = std::clamp(tunnel, 1, TunnelTableCount());
  if (!form->isVisible()) {
    form->SelectTunnel(wanted);
  } else if (form->Tunnel != wanted && form->ConfirmSaveChanges()) {
    form->Tunnel = wanted;
    form->LoadTunnel();
  }
  ShowWasherTableWindow(form);
}

}  // namespace

void ShowCbwSettings(int tunnel) { ShowTunnelTableOn(CBWSettings, tunnel); }
void ShowCbwDosings(int tunnel) { ShowTunnelTableOn(CBWDosings, tunnel); }
void ShowCbwClassifications(int tunnel) { ShowTunnelTableOn(CBWClassifications, tunnel); }

void RegisterTunnelTableWindows() {
  TunnelDosingServices& tunnel = TunnelDosing();
  // programmes true opens the classifications (program) table; false opens the dosings (recipe)
  // table.
  tunnel.ShowTunnelTable = [](bool programmes, int n) {
    if (programmes)
      ShowCbwClassifications(n);
    else
      ShowCbwDosings(n);
  };
  // The menu's tables open on this tunnel; a shown one keeps its own.
  tunnel.SelectTableTunnel = [](int n) {
    if (CBWSettings) CBWSettings->SelectTunnel(n);
    if (CBWDosings) CBWDosings->SelectTunnel(n);
    if (CBWClassifications) CBWClassifications->SelectTunnel(n);
  };
  // The tunnel view's I/O table request opens the settings window on that tunnel.
  TunnelViewWindows().TunnelIoTable = [](int n) { ShowCbwSettings(n); };
}
