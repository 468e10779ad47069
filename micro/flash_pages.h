#pragma once
// The places of the recipe and program tables in the Micro flash image, the program word,
// which pages each Save of the Micro screen marks for the card, and the one-time upgrade
// steps of older images. Main thread (the marks and the steps run in the screen's
// handlers); the places are plain arithmetic over the layout table.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

struct MicroPlace {
  int page = 0;
  int offset = 0;
  bool operator==(const MicroPlace&) const = default;
};

// Recipe k (1..100): its 25-byte name; value j (1..24) of its dosing row.
std::optional<MicroPlace> MicroRecipeNamePlace(int recipe);
std::optional<MicroPlace> MicroRecipeValuePlace(int recipe, int value);
// Program r (1..99) of washer w (1..25): its 16-bit word.
std::optional<MicroPlace> MicroProgramWordPlace(int washer, int program);

// The program word: kilo in bits 0..9, stop bit 10, hygiene bit 11. A kilo above what ten
// bits hold is stored as 1023 rather than spilling into the flags.
struct MicroProgramEntry {
  int kilo = 0;
  bool stop = false;
  bool hygiene = false;
  bool operator==(const MicroProgramEntry&) const = default;
};
std::uint16_t PackMicroProgramWord(const MicroProgramEntry& entry);
MicroProgramEntry UnpackMicroProgramWord(std::uint16_t word);

// When a Save marks a page for the card.
enum class MicroMarkWhen {
  Always,            // marked with "Update" off too (sent once it is switched on)
  WithUpdate,        // only while "Update" is on
  AlwaysIfEdited,    // always, but only when the caller says the page was edited
  WithUpdateZadav,   // with "Update", on a ZADAV system only
  AlwaysZadav,       // always, on a ZADAV system only
};
enum class MicroReload { Never, Always, WithUpdate };

struct MicroPageMarkRule {
  int firstPage = 0;
  int lastPage = 0;  // a range: each page of it the caller names as edited
  MicroMarkWhen when = MicroMarkWhen::WithUpdate;
};

struct MicroSaveMark {
  std::string_view save;  // the Save control's name
  MicroPageMarkRule marks[2];
  int markCount = 0;
  MicroReload reload = MicroReload::Never;
  bool savesProjectFile = true;
};

// One row per Save of the Micro screen.
std::span<const MicroSaveMark> MicroSaveMarks();
const MicroSaveMark* FindMicroSaveMark(std::string_view save);

// What the screen tells about one Save: the pages of a range rule that really changed
// (the recipe table's changed pages, the washer shown by the program table, page 48 of
// the machine setup when a row below row 9 was edited).
struct MicroSaveContext {
  QList<int> editedPages;
};

// After the Save wrote its fields into the image: sets the reload flag as its row says,
// saves the project file when its row says so, then marks the pages (listed in the
// flash update window only while "Update" is on). The program table's Save also sets the
// washer page's change mask. False when the project file could not be saved.
bool FinishMicroSave(std::string_view save, const MicroSaveContext& context = {});

// The upgrade steps of older images, run by the screen's show in this order. Each runs
// only while its VarFil [ZovMicro] key ("PageUpdate1".."PageUpdate9", default False)
// holds the value that lets it run (step 1 True, the others False), and sets the key so
// that it does not run again. The screen refreshes what the result names.
struct MicroUpgradeResult {
  bool ran = false;
  bool productGridChanged = false;
  bool controlsChanged = false;
  QStringList events;  // event texts for the screen's event list
};
MicroUpgradeResult PageUpdate1();
MicroUpgradeResult PageUpdate2();
MicroUpgradeResult PageUpdate3();
MicroUpgradeResult PageUpdate4();
MicroUpgradeResult PageUpdate5();
MicroUpgradeResult PageUpdate6();
MicroUpgradeResult PageUpdate7();
MicroUpgradeResult PageUpdate8();
MicroUpgradeResult PageUpdate9();

// Every page of the image (0..56) listed in the flash update window, as the buttons that
// start a write-all show them; write-all takes each line away, the skipped pages included.
void ListEveryMicroPage();
