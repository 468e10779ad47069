#pragma once
// Helpers the process-picture frames share.
#include <QString>

#include <functional>

class QWidget;
struct MicroIoControlRequest;

// One output command on the Micro line (slave 0), no retry.
bool MicroSwitchOutputOnce(const QString& tag, int mcuCh, int output, bool on);
// The box of a switch that the card refused after the retries.
void ShowMicroSwitchFailure(QWidget* owner, int mcuCh, int output);
// After an edit window reported a change: the page goes to the card when "UpDateMCUData".
void MarkMicroPageAfterEdit(int page);
void OpenMicroIoControl(const MicroIoControlRequest& request);
QString MicroOutputText(int output);
// Runs `action` when the label is pressed with the left button.
void OnMicroTextClick(QWidget* label, std::function<void()> action);
