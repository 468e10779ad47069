// The main window's ways into dosing and re-dosing: the re-dosing menus, the pending
// re-dose requests handed to the re-dosing window, and the row of big buttons that
// open the dosing and program tables.
#include "shell/main_window.h"

#include <QAction>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

#include "core/directories.h"
#include "core/form_translation.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"
#include "core/translation.h"
#include "platform/file_paths.h"
#include "supervision/supervision_state.h"

namespace {

// Name of the variable-file section that holds program-wide dosing settings; both the time-based
// dosing flag and the logo picture for the big-button row are read from it.
const QString kDosingProgram = QStringLiteral("Program");

}  // namespace

// Sets up the re-dosing menu items from the variable file. Each tunnel's "Tunnel<n>" section is
// checked for RedosingActive. The washers' "Extractor<n>" sections are looked at only when no
// tunnel has re-dosing active.
void TZovMCUControl::ShowRedosingMenus() {
  bool tunnelRedosing = false;
  // The loop does not stop at the first hit, so re-dosing on any tunnel enables the item.
  for (int n = 1; n <= NumberOfTunnels; ++n)
    if (ReadVarFilBool(QStringLiteral("Tunnel") + QString::number(n), QStringLiteral("RedosingActive"), false))
      tunnelRedosing = true;
  redosingAction_->setEnabled(tunnelRedosing);
  int washers = 0;
  // With tunnel re-dosing active, washers stays 0, so the washer results item is hidden at 389.
  if (!tunnelRedosing) {
    for (int n = 1; n <= NumberOfWashers; ++n) {
      if (!ReadVarFilBool(QStringLiteral("Extractor") + QString::number(n), QStringLiteral("RedoseringIBruk"), false))
        continue;
      ++washers;
      redosingResultsAction_->setEnabled(true);
    }
  }
  washerRedosingResultsAction_->setVisible(washers > 0);
  // The hygiene warning is only shown here, never hidden, so the bar stays up until something else
  // hides it.
  if (tunnelRedosing && ReadVarFilBool(kDosingProgram, QStringLiteral("TimeBasedDosing"), false)) {
    hygieneBar_->setText(TranslateText(QStringLiteral("Caution! hygiene controled dosing system for Tunnel, forced to off")));
    hygieneBar_->show();
  }
  // Whatever the washer loop did, the results item ends up enabled exactly when some tunnel has
  // re-dosing active.
  redosingResultsAction_->setEnabled(redosingAction_->isEnabled());
}

// Hands the stored re-dose requests to the re-dosing window, first the tunnels' and then the
// washers'. Nothing happens when the window accessor is unset or gives no window.
void TZovMCUControl::LoadRedosingRequests() {
  TRedoseringsFormOps* window = TunnelDosing().RedosingWindow ? TunnelDosing().RedosingWindow() : nullptr;
  if (!window) return;
  for (int n = 1; n <= NumberOfTunnels; ++n) {
    const QString section = QStringLiteral("Tunnel") + QString::number(n);
    if (!ReadVarFilBool(section, QStringLiteral("RedosingActive"), false)) continue;
    const QString widths = ReadIni(QStringLiteral("CBWDosing"), section, QStringLiteral("ColWidths"), QString());
    for (int k = 1; k <= 36; ++k) {
      // The field check compares text, not numbers. A width of "0" gives 0 and an empty field
      // sorts before "0", so both are skipped. "45" sorts after "0" and is kept.
      if (GetFieldText(widths, k + 2).compare(QLatin1String("0")) <= 0) continue;
      const QString row = ReadVarFil(section, QStringLiteral("Redosing") + QString::number(k), QString());
      if (!row.isEmpty()) {
        // A stored request becomes a row. A slot with no request but flagged as set to off gets a
        // reset button instead.
        window->AddRedosingRow(n, GetFieldInt(row, 8), row);
      } else if (ReadVarFilBool(section, QStringLiteral("RedosingSetToOff") + QString::number(k), false)) {
        const QString back = ReadVarFil(section, QStringLiteral("SetBackToVolumeDosing") + QString::number(k), QString());
        QString fields;
        // The reset text is the first five fields of the stored set-back line, each followed by
        // ';'.
        for (int f = 1; f <= 5; ++f) fields += GetFieldText(back, f) + QLatin1Char(';');
        window->AddResetButton(n, fields);
      }
    }
  }
  // At most kMaxWashers washers are looked at, even when NumberOfWashers is larger.
  const int washers = std::min(NumberOfWashers.load(), kMaxWashers);
  for (int n = 1; n <= washers; ++n) {
    // Only a washer its thread holds for a redosing decision.
    if (WasherRedosingState[n] <= 0) continue;
    const QString section = QStringLiteral("Extractor") + QString::number(n);
    for (int k = 1; k <= 36; ++k) {
      const QString row = ReadVarFil(section, QStringLiteral("Redosing") + QString::number(k), QString());
      if (row.isEmpty()) continue;
      const QString name = ReadVarFil(section, QStringLiteral("Name"), QStringLiteral("Washer") + QString::number(n));
      // Builds a row in the tunnel-row layout. The stored fields 4, 3, 20 and 21 land at positions
      // 4, 8, 20 and 21; positions 3, 5, 6 and 7 hold fixed fillers. The twelve semicolons after
      // field 8 leave fields 9 to 19 empty.
      const QString text = QString::number(n) + QLatin1Char(';') + name + QStringLiteral(";3;") + GetFieldText(row, 4) +
                           QStringLiteral(";5;6;7;") + GetFieldText(row, 3) + QString(12, QLatin1Char(';')) +
                           GetFieldText(row, 20) + QLatin1Char(';') + GetFieldText(row, 21) + QLatin1Char(';');
      // Washer rows are numbered after the tunnels, so with 2 tunnels washer 1 becomes row 3. The
      // break at 430 keeps only the first stored request of each washer.
      window->AddRedosingRow(NumberOfTunnels + n, n, text);
      break;
    }
  }
}

// --------------------------------------------------------------------------- big buttons

void TZovMCUControl::LagStoreKnapper() {
  // setChecked emits toggled, not triggered. The triggered handler connected in BuildMainMenu
  // therefore does not call back into this method.
  showBigButtonsAction_->setChecked(true);
  bottomPanel_->show();
  bigButtonPanel_->show();
  // Removes the buttons of an earlier build, so a repeated call does not stack a second row.
  qDeleteAll(bigButtonPanel_->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly));
  auto make = [this](int k, const QString& caption, int left, int width, int tag, const QString& picture) {
    auto* button = new QPushButton(caption.isEmpty() ? QString() : TranslateText(caption), bigButtonPanel_);
    button->setObjectName(QStringLiteral("StoreKnapper") + QString::number(k));
    button->setGeometry(left, 1, width, 89);
    if (tag > 0) button->setProperty(kTagProperty, tag);
    const QString file = zov::ResolvePath(BmpDir + picture);
    if (!picture.isEmpty() && QFileInfo(file).isFile()) {
      button->setIcon(QIcon(file));
      button->setIconSize(QSize(width - 10, 50));
    }
    // Button 0 is the logo: it has no pointer cursor and no click connection.
    if (k > 0) button->setCursor(Qt::PointingHandCursor);
    button->show();
    return button;
  };
  // The picture name is never empty here because of the ".bmp" suffix, so only the file-existence
  // check at 448 decides whether an icon is set.
  make(0, QString(), 10, 190, 0, ReadVarFil(kDosingProgram, QStringLiteral("ProgramLogo"), QString()) + QStringLiteral(".bmp"));
  int k = 1;
  if (NumberOfWashers > 0) {
    connect(make(k, QStringLiteral("Dosing EX"), 202, 120, 116, QStringLiteral("Dostable.bmp")), &QPushButton::clicked,
            recipesAction_, &QAction::trigger);
    ++k;
    connect(make(k, QStringLiteral("Program EX"), 322, 120, 117, QStringLiteral("Prgtable.bmp")), &QPushButton::clicked,
            dosingSetupsAction_, &QAction::trigger);
    ++k;
  }
  for (int t = 1; t <= NumberOfTunnels; ++t) {
    for (int programs = 0; programs < 2; ++programs) {
      const int help = programs ? t + 10 : t;
      // Tunnel buttons continue the washer buttons' 120-pixel grid. k=1 gives 202 and k=2 gives
      // 322; with washers, the first tunnel button (k=3) sits at 442.
      QPushButton* button =
          make(k, (programs ? QStringLiteral("Program CBW") : QStringLiteral("Dosing CBW")) + QString::number(t),
               120 * k + 82, 120, programs ? 119 : 118, programs ? QStringLiteral("Prgtable.bmp") : QStringLiteral("Dostable.bmp"));
      // The help context carries the target: tunnel t's dosing table is t, its program table t+10.
      // For tunnel 2, the program button gets 12.
      button->setProperty(kHelpContextProperty, help);
      connect(button, &QPushButton::clicked, this,
              [this, button, help] { Guarded(button, [this, help] { VisDoseringFraStoreKnapper(help); }); });
      ++k;
    }
  }
  // A single tunnel-view button follows all tunnel buttons, and only when there are tunnels.
  if (NumberOfTunnels > 0)
    connect(make(k, QStringLiteral("CBW image"), 120 * k + 82, 120, 120, QStringLiteral("litevaskeror.bmp")),
            &QPushButton::clicked, tunnelViewAction_, &QAction::trigger);
}

// Decodes the help context set at 472. For example, 12 becomes show(true, 2), tunnel 2's program
// table, and 2 becomes show(false, 2). Nothing happens when ShowTunnelTable is unset.
void TZovMCUControl::VisDoseringFraStoreKnapper(int helpContext) {
  const auto& show = TunnelDosing().ShowTunnelTable;
  if (!show) return;
  if (helpContext > 9)
    show(true, helpContext - 10);
  else
    show(false, helpContext);
}
