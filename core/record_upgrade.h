#pragma once
// Start-up conversion of the older formats of the two random-access record tables, so a
// plant upgraded from an old version keeps its module table and tunnel view. An old file
// is never changed; a step runs only while its target is missing, and its target appears
// only whole (written to a temporary file and renamed), so a failed step runs again at
// the next start.
#include <QString>

// The five steps in order: Graf.Rec -> Graf1.Rec, Module.Rec -> Module1.Rec (in LoggDir),
// Graf1.Rec -> Graf2.Rec, Graf2.Rec -> Graf3.Rec, Graf3.Rec -> Graf4.Rec.
void UpgradeRecordFiles();

// Each old record of (newRecordSize - addedBytes) bytes followed by addedBytes zeros.
void ExpandRecordFile(const QString& folder, const QString& oldName, const QString& newName, int addedBytes,
                      int newRecordSize);
void ConvertGraf2ToGraf3(const QString& folder, const QString& oldName, const QString& newName);
void ConvertGraf3ToGraf4(const QString& folder, const QString& oldName, const QString& newName);
