#pragma once
// What the three tunnel table windows (I/O, recipe and program tables) share: the tunnel
// they step through, the column copy into the next tunnel's rows, their openers from the
// main window's menu and the tunnel view.
#include <QString>

#include "core/basis_grid_form.h"

class QLabel;
class QWidget;
class TMultiGrid;

// The number of tunnels the tables step through: at least 1.
int TunnelTableCount();

// Moves `tunnel` by `step` within 1..number of tunnels once the table's unsaved edits are
// saved or given up (the table's question; Cancel stays). True when it moved.
bool StepTableTunnel(TBasisGridForm& table, int& tunnel, int step);

// Field `column` of every row of `file` [Tunnel<tunnel>] takes the grid's cells of that
// column (rows from firstKey). A tunnel number past the last tunnel is written all the
// same: its section is simply not read by any tunnel. False when a row could not be
// written; the user was shown which.
bool CopyGridColumnToTunnel(const QString& file, const TMultiGrid& grid, int firstKey, int column, int tunnel);

// The first ';'-field list of the heading row of a table, or the placeholder titles.
QString TableHeadingList(const QString& file, const QString& section);

// A tunnel table window: the grid base on one tunnel's section of its file, with the
// tunnel's number shown beside Previous and Next.
class TCbwTableForm : public TBasisGridForm {
  Q_OBJECT

 public:
  TCbwTableForm(const char* file, QWidget* parent);

  // The shown tunnel, 1..number of tunnels.
  int Tunnel = 1;
  QLabel* MNummer;

  // The tunnel the window opens on next; a shown window keeps the one it shows.
  void SelectTunnel(int tunnel);
  // The window's table of the current tunnel, loaded again.
  virtual void LoadTunnel() = 0;
  void NesteClick() { StepTunnel(1); }
  void ForrigeClick() { StepTunnel(-1); }

 protected:
  // Data rows, bounds and column set-up in [Tunnel<n>]; the file's help section.
  void SetSections();
  // Previous above tunnel 1, Next below the last, the number shown.
  void ShowTunnelPosition();
  // Moves by `step` once unsaved edits are saved or given up, and loads the tunnel.
  virtual void StepTunnel(int step);
  // The grid's column into the next tunnel's rows (an administrator's command).
  void CopyColumnToNextTunnel(int column);
};

// The openers: the main window's menu, the tunnel view's buttons and its I/O table hook
// reach the windows through these. Filled at start by RegisterTunnelTableWindows.
void RegisterTunnelTableWindows();

// Shows the table window on `tunnel`: a hidden window is set to the tunnel and shown; a
// shown one on another tunnel first asks its save question (Cancel keeps it as it is),
// then loads the tunnel; either way it comes to the front.
void ShowCbwSettings(int tunnel);
void ShowCbwDosings(int tunnel);
void ShowCbwClassifications(int tunnel);
