#pragma once
// Project files of the Micro station: the flash image as 57 records of 512 bytes, page 0
// first, nothing else. Main thread.
#include <QByteArray>
#include <QString>
#include <QStringList>

struct MicroFileResult {
  bool ok = true;
  QString error;  // the reason when not ok
};

// The whole image as bytes, as a project file holds it.
QByteArray MicroImageBytes();
// Writes the whole image; a failed save leaves the old file whole.
MicroFileResult SaveMicroImage(const QString& fileName);
// Reads whole 512-byte records into page 0, 1, ... up to page 56. A shorter file leaves
// the later pages as they were, a trailing part-record is not loaded, records after the
// 57th are ignored. Afterwards a colour index of 0 in a recipe-table column becomes 1.
// On a failure the image keeps what was read before it.
MicroFileResult LoadMicroImage(const QString& fileName);
// One line per "*.Rec" file of exactly the image's size in `folder` (ending in a path
// separator): name;project;location;country;machines;system type;emergency input.
// The files are read into a work buffer, never into the image.
MicroFileResult ListMicroProjects(const QString& folder, QStringList& list);
// VarFil [ZovMicro] "ProjectFile" (default "MicroData.Rec"); a name without a folder lies
// in the data folder.
QString MicroProjectFilePath();
