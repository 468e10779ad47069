#pragma once
// The loading side of one tunnel: how many drops feed it, which rail or loading system
// delivers each bag's program, kilo and customer and how that data is coded, and the
// operator-terminal alternative (VarFil [Tunnel<n>]). Opened modally from the tunnel view.
#include <QString>

#include "core/basis_form.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class TunnelKeyCheck;
class TunnelKeyCombo;
class TunnelKeySpin;

class TDropSetups : public TBasisForm {
  Q_OBJECT

 public:
  explicit TDropSetups(QWidget* parent = nullptr);
  ~TDropSetups() override;

  void Vis(const QString& text, int tunnel, int drop);
  // Everything Vis does before the window is shown.
  void Prepare(const QString& text, int tunnel, int drop);
  int Tunnel() const { return tunnel_; }
  // The rail system the list shows.
  int RailSystem() const;

  QTabWidget* PageControl;
  QWidget* Standard;
  QWidget* ProtocolExtra;
  QWidget* Terminal;
  QPushButton* Button1;  // "Close"
  QPushButton* Button2;  // "Save"
  QPushButton* Button3;  // "Update Tunnel-data"

  TunnelKeySpin* AntIDropp;
  TunnelKeyCombo* RailType;
  QGroupBox* BagData;
  TunnelKeySpin* DataStartInngang;
  TunnelKeyCombo* ProtPos;
  TunnelKeySpin* AntallSekkBit;
  TunnelKeyCombo* SekkVerdi;
  TunnelKeyCheck* kode0;
  TunnelKeyCombo* VektType;
  TunnelKeyCombo* AnalogKg;
  TunnelKeyCombo* VektVerdi;
  TunnelKeySpin* StartVektBit;
  TunnelKeySpin* AntallVektBit;
  TunnelKeySpin* StartKundeBit;
  TunnelKeySpin* AntKundeBit;
  TunnelKeyCombo* KundeVerdi;
  TunnelKeySpin* LeseSignal;
  TunnelKeyCheck* VisProtoKol32feil;
  TunnelKeySpin* SpinEdit1;
  TunnelKeyCheck* ConveyAlarm;
  TunnelKeyCheck* ReadD1;
  TunnelKeySpin* SleepDelay;
  TunnelKeyCheck* IPLogging;
  TunnelKeyCheck* KiloTabel;
  TunnelKeyCheck* ProtKomma61;
  TunnelKeyCheck* ProtKomma31;
  TunnelKeyCheck* RemoveKiloWhenPro_0;
  TunnelKeyCheck* Advanced;
  TunnelKeySpin* ProgStart;
  TunnelKeySpin* ProgLength;
  TunnelKeySpin* KiloStart;
  TunnelKeySpin* KiloLength;
  TunnelKeySpin* CustomerStart;
  TunnelKeySpin* CustomerLength;
  TunnelKeyCheck* ProgTerm;
  TunnelKeyCheck* KundeTerm;
  TunnelKeyCheck* KiloTerm;
  TunnelKeySpin* MinKunde;
  TunnelKeySpin* MaxKunde;

  bool Button2Click();
  void Button3Click();
  void Button1Click();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildStandardPage();
  void BuildProtocolPage();
  void BuildTerminalPage();
  void LoadControls();
  void ApplyVisibility(bool opening);
  void Changed(bool restart);

  int tunnel_ = 1;
  bool loading_ = false;
};

extern TDropSetups* DropSetups;
