/*
 * Lays out the one-page commissioning checklist PDF from the test results stored in the record
 * named after this computer. MakeSystemCheckReport opens the document, SystemCheckPage reads the
 * record's Program section and draws every line at fixed y positions, and the document is closed
 * before the file is handed to the mail sender. Flash byte 26 picks the layout: a ZADAV system
 * adds inverter, impeller pulse and pressure rows, the other layout a SLC pump and bubble sensor
 * block, and the shared rows after that block are placed relative to where it ended.
 */
#include "reports/system_check_report.h"

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/service_address.h"
#include "core/settings_rows.h"
#include "core/system_services.h"
#include "core/text_conversions.h"
#include "mcu/micro_flash_image.h"
#include "platform/clock.h"
#include "reports/pdf_document.h"
#include "reports/report_layout.h"

namespace {

// Value of flash byte 26 that selects the ZADAV layout.
constexpr int kZadavSystem = 2;

class SystemCheckPage {
 public:
  // Reads the "Program" section of the ini record named by `record`; each getter below passes an
  // empty, false or zero default.
  SystemCheckPage(TPdfDocument& pdf, const QString& record) : pdf_(pdf), record_(record, QStringLiteral("Program")) {}

  QString Text(const char* key) const { return record_.Text(QLatin1String(key), QString()); }
  bool Bool(const char* key) const { return record_.Bool(QLatin1String(key), false); }
  int Int(const char* key) const { return record_.Int(QLatin1String(key), 0); }
  QString Result(const char* key) const { return SuccessText(Bool(key)); }

  // Bold 12-point name at x 27 and its result at x 372 on the same baseline.
  void Item(double y, const QString& name, const QString& result) {
    pdf_.SetFont(kArial, true, 12);
    pdf_.TextOut(27, y, 0, name);
    pdf_.TextOut(372, y, 0, result);
  }
  void Description(double y, const QString& text) {
    pdf_.SetFont(kArial, false, 8);
    pdf_.TextOut(37, y, 0, text);
  }
  void Rule(double y) { DrawRule(pdf_, y, 0, 0, 20, 30); }
  // An item with its description 15 points lower and the dashed rule 30 points lower.
  void Row(double y, const QString& name, const QString& result, const QString& description) {
    Item(y, name, result);
    if (!description.isEmpty()) Description(y + 15, description);
    Rule(y + 30);
  }
  // Solid blue rule; the stroke returns to black afterwards so later rules are not drawn blue.
  void BlueRule(double y, double width) {
    pdf_.NoDash();
    pdf_.SetStrokeColor(kReportBlue);
    DrawRule(pdf_, y, width, 0, 20, 30);
    pdf_.SetStrokeColor(kReportBlack);
  }

  void Draw(const QString& computer, const QString& checker) {
    // Byte 26 of flash page 0 equal to 2 chooses the ZADAV layout and title, which also names the
    // record's SystemFile.
    const bool zadav = MicroFlashImage.Byte(0, 26) == kZadavSystem;
    DrawStandardPageFrame(pdf_);
    pdf_.SetLineWidth(1);
    pdf_.SetStrokeColor(kReportBlack);
    pdf_.SetFont(kArial, true, 14);
    pdf_.TextOut(27, 30, 0,
                 zadav ? QStringLiteral("Checklist for ZADAV System :") + computer + QStringLiteral(". Config file :") +
                             Text("SystemFile")
                       : QStringLiteral("Checklist for MICRO System :") + computer);
    BlueRule(55, 2);
    pdf_.SetFont(kArial, true, 12);
    pdf_.TextOut(25, 57, 0, QStringLiteral("CheckItems"));
    pdf_.TextOut(375, 57, 0, QStringLiteral("Result"));
    BlueRule(80, 1);
    // Width 0 and dash 5 apply to every Row rule until the signature block switches dashing off.
    pdf_.SetLineWidth(0);
    pdf_.SetDash(5);

    Row(85, QStringLiteral("Flash download"), Result("Flash download"),
        QStringLiteral("-Default Microprocessor flash data installed"));
    Row(120, QStringLiteral("Product valves test"), Result("Product valves test"),
        QStringLiteral("-Valves activated and confirmed ok by physical observations"));
    Row(155, QStringLiteral("Dosing test"), Result("Dosing test"),
        QStringLiteral("-Dosing test by pumping water from valve"));
    // w ends as the y of the last item of the layout-specific block; the shared rows start 20
    // points below it.
    double w = 0;
    if (zadav) {
      const double a = 190;
      Row(a, QStringLiteral("Inverter setup"), Result("Inverter setup"), QStringLiteral("-Inverter checked"));
      Row(a + 35, QStringLiteral("Pump Test"), Result("Pump test"),
          QStringLiteral("-Run pump and check low and high pump speed by reading inverter display"));
      const QString speeds = Text("Counter speed result");
      // Joins fields n and n + 1 of the speed result, e.g. fields 1 and 2 for the water flush
      // line, the second shown in Hz.
      auto pulses = [&](const char* label, int field) {
        return QLatin1String(label) + GetFieldText(speeds, field) + QStringLiteral(" (") +
               GetFieldText(speeds, field + 1) + QStringLiteral(" Hz)");
      };
      Item(a + 70, QStringLiteral("Impeller test"), pulses("Water flush pulses :", 1));
      pdf_.TextOut(372, a + 85, 0, pulses("Low dosing pulses :", 3));
      pdf_.TextOut(372, a + 100, 0, pulses("High dosing pulses :", 5));
      Description(a + 85, QStringLiteral("-Impeller tested by 3 speeds."));
      Description(a + 95, QStringLiteral("--Values shown as total rotations and rotation sec"));
      // 190 + 100 = 290, the y of the last pulse line.
      w = a + 100;
    } else {
      // a = 170: the SLC description at 185, the pump item at 205, its rule at 220 and the bubble
      // line at 225, which becomes w.
      const double a = 155 + 15;
      Description(a + 15, QStringLiteral("-SLC pump test"));
      Item(a + 35, QStringLiteral("Pump Test"), Result("Pump test"));
      w = a + 35;
      Rule(w + 15);
      // A non-zero flash byte 145 prints the received bubble count; zero reports the sensor as not
      // activated.
      if (MicroFlashImage.Byte(0, 145) != 0)
        Item(w + 20, QStringLiteral("Bubble sensor test"),
             QString::number(Int("Boubles received")) + QStringLiteral(" Bubbles detected"));
      else
        Item(w + 20, QStringLiteral("Bubble sensor"), QStringLiteral("Not activated"));
      w += 20;
    }
    Rule(w + 15);
    // Passes only when the stored flow sensor value is under 100, e.g. 99 passes and 100 fails.
    Row(w + 20, QStringLiteral("Impeller dosing test"), SuccessText(Int("Flow sensor test") < 100),
        QStringLiteral("-Checking flow sensor (impeller) by activate a dosing"));
    Row(w + 55, QStringLiteral("Compressed air test"), Result("Compressed air test"),
        QStringLiteral("-Physical test of air flushing"));
    Row(w + 90, QStringLiteral("Audible alarm test"), Result("Audible alarm test"),
        QStringLiteral("-Physical test of audible alarm"));
    // Reported as not in use rather than failed when Hypo is false.
    Row(w + 125, QStringLiteral("Water in product valve"),
        Bool("Hypo") ? QStringLiteral("Successfully") : QStringLiteral("Not in use"),
        QStringLiteral("-Waterflushing activatet for WIPV units"));
    Row(w + 160, QStringLiteral("Start-up Checklist"), Result("Start-up Checklist"),
        QStringLiteral("-Enabled checklist that will be shown at site"));
    // b is where the rows shared by both layouts resume: w + 175 after the start-up row, or w +
    // 245 after the two ZADAV pressure rows.
    double b = w + 175;
    if (zadav) {
      Row(w + 195, QStringLiteral("Pressure sensor test"), Result("Leakage test by water pressure"),
          QStringLiteral("-Dosing line closed by valve to create max back pressure"));
      const QString limits = Text("Analogevalues");
      Row(w + 230, QStringLiteral("Analoge values for A3"),
          QStringLiteral("A.Min:") + GetFieldText(limits, 1) + QStringLiteral(" / A.Max:") + GetFieldText(limits, 2) +
              QStringLiteral(" / Bars:") + GetFieldText(limits, 3) + QLatin1Char('.'),
          QStringLiteral("-Pressure sensor tested by low and high analogue limits"));
      b = w + 245;
    }
    const bool logMeIn = Bool("LogmeIn");
    // When LogmeIn is false the row reports Teamviewer instead of a failure.
    Row(b + 20, QStringLiteral("Logmein installed"),
        logMeIn ? QStringLiteral("Successfully") : QStringLiteral("Teamviewer used"),
        logMeIn ? QStringLiteral("-Logmein for remote control installed and tested")
                : QStringLiteral("-Use internal Teamviwer on site to install Logmein software"));
    Item(b + 55, QStringLiteral("Computer/MCU Date & Time"), Result("DateTime"));
    Description(b + 70, QStringLiteral("-Microprocessor Date & Time adjusted and checked in LCD"));

    pdf_.NoDash();
    DrawColumnLine(pdf_, 350, b + 90, 80, 0);
    BlueRule(b + 90, 1);
    pdf_.SetFont(kArial, true, 12);
    pdf_.TextOut(27, b + 100, 0, QStringLiteral("Checked by:") + checker);
    pdf_.TextOut(365, b + 100, 0, QStringLiteral("Date:") + DateTimeText(zov::Now()));
    pdf_.SetFont(kArial, false, 6);
    DrawFooter(pdf_, zov::Now().date());
    DrawLogo(pdf_, -2);
    // The PDF's own file path, printed 20 points above the bottom of the page.
    pdf_.TextOut(22, pdf_.PageHeight() - 20, 0, pdf_.FileName);
  }

 private:
  const QString kArial = QStringLiteral("Arial");
  TPdfDocument& pdf_;
  IniSectionValues record_;
};

}  // namespace

QString SuccessText(bool success) { return success ? QStringLiteral("Successfully") : QStringLiteral("Failed"); }

QString SystemCheckFileName(const QString& computerName) {
  return QStringLiteral("SystemCheck_") + QString::number(TextDigitsToInt(computerName));
}

void MakeSystemCheckReport(const QString& baseName, const QString& checker, bool show) {
  const QString computer = GetComputerNameText();
  TPdfDocument pdf;
  pdf.AutoLaunch = show;
  // baseName goes through MakeSafeFileName before it becomes part of the path under DataDir.
  pdf.FileName = DataDir + MakeSafeFileName(baseName) + QStringLiteral(".pdf");
  pdf.BeginDoc();
  // The record read is "SystemCheck_" plus the number TextDigitsToInt takes from the computer
  // name, independent of baseName.
  SystemCheckPage(pdf, SystemCheckFileName(computer)).Draw(computer, checker);
  pdf.EndDoc();
  // Only a finished report is offered to the mail sender.
  HandOffReportMail(0, pdf.FileName, QString::fromLatin1(kMakerServiceMailAddress));
}
