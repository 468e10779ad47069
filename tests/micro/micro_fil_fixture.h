#pragma once
// The Micro card thread on the test line against the simulated Micro card, its turns run
// one at a time from the test (the marshalled calls then run at once), a screen and an
// event intake that record what the thread shows.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

#include "micro/flash_image.h"
#include "micro/message_intake.h"
#include "micro/micro_fil_tread.h"
#include "micro/micro_shared.h"
#include "shell/neighbour_services.h"
#include "tests/mcu/mcu4_fixture.h"
#include "tests/micro/quiet_screen.h"

namespace zov::test {

class FlashScreen : public QuietMicroScreen {
 public:
  QStringList captions;
  QStringList dateLabels;
  std::vector<bool> buttons;
  int chartButton = 0;
  std::pair<int, int> progress{-1, -1};
  void SetCaption(const QString& caption) override { captions << caption; }
  void SetFlashButtonsEnabled(bool on) override { buttons.push_back(on); }
  void EnableReadChartButton() override { ++chartButton; }
  void SetDateLabel(const QString& text) override { dateLabels << text; }
  void SetFlashProgress(int maximum, int position) override { progress = {maximum, position}; }
};

// One notice or event as the intake handed it on.
struct Notice {
  bool isError;
  QString detail;
  int colour;
  bool operator==(const Notice&) const = default;
};
inline void PrintTo(const Notice& n, std::ostream* os) {
  *os << n.isError << ' ' << n.detail.toStdString() << ' ' << n.colour;
}

// The (page, offset) of every block request of a flash code, in order.
inline std::vector<std::pair<int, int>> BlockRequests(const SimMicroCard& card, std::uint8_t code) {
  std::vector<std::pair<int, int>> out;
  for (const QByteArray& r : card.RequestsOf(code)) {
    auto word = [&r](int i) { return static_cast<std::uint8_t>(r[i]) << 8 | static_cast<std::uint8_t>(r[i + 1]); };
    out.emplace_back(word(2), word(0));
  }
  return out;
}
// The page of every request for a page's first block: the pages in the order sent.
inline std::vector<int> PagesOf(const SimMicroCard& card, std::uint8_t code) {
  std::vector<int> pages;
  for (const auto& [page, offset] : BlockRequests(card, code))
    if (offset == 0) pages.push_back(page);
  return pages;
}

// A whole image whose byte i is (i * step + seed) mod 251: every page differs from every
// other and from another seed.
inline QByteArray PatternImage(int seed, int step = 7) {
  QByteArray bytes(TFlash::kImageSize, '\0');
  for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * step + seed) % 251);
  // Page 0's plant washer (the notices' machine), reload flag and system type stay 0.
  bytes[21] = bytes[24] = bytes[26] = '\0';
  return bytes;
}
inline void PutImage(const QByteArray& bytes) {
  MicroFlashImage.WriteRange(0, std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                          static_cast<std::size_t>(bytes.size())));
}
inline QByteArray ImageBytes() {
  QByteArray bytes(TFlash::kImageSize, '\0');
  MicroFlashImage.ReadRange(0, std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), static_cast<std::size_t>(bytes.size())));
  return bytes;
}
inline QByteArray PageOf(const QByteArray& image, int page) {
  return image.mid(page * TFlash::kPageSize, TFlash::kPageSize);
}

class MicroFilTest : public MicroLineTest {
 protected:
  MicroFilTest() {
    ResetShared();
    MicroFilScreen = &screen_;
    MicroFilIntake = &intake_;
  }
  ~MicroFilTest() override {
    if (thread_ && thread_->isRunning()) thread_->StopAndWait();
    thread_.reset();
    MicroFilScreen = nullptr;
    MicroFilIntake = nullptr;
    ResetShared();
  }
  static void ResetShared() {
    MicroFlashImage.Clear();
    ClearMicroPageDirty();
    MicroUpdateEnabled = false;
    FlashRequest = 0;
    MicroDayChangePending = 0;
  }

  MicroFilTread& Thread() {
    if (!thread_) thread_ = std::make_unique<MicroFilTread>();
    return *thread_;
  }
  void Turns(int n) {
    for (int i = 0; i < n; ++i) Thread().Turn();
  }
  std::vector<QString> NoticeTexts() const {
    std::vector<QString> out;
    for (const Notice& n : notices_) out.push_back(n.detail);
    return out;
  }
  bool HasNotice(const Notice& n) const { return std::find(notices_.begin(), notices_.end(), n) != notices_.end(); }
  int CountNotice(const QString& detail) const {
    return static_cast<int>(std::count_if(notices_.begin(), notices_.end(),
                                          [&](const Notice& n) { return n.detail == detail; }));
  }
  QByteArray YearLog(const QString& name) const {
    return tree_.ReadFile(QStringLiteral("Error/") + name + QString::number(clock_.Now().date().year()) + ".txt");
  }

  FlashScreen screen_;
  std::vector<Notice> notices_;
  TMicroMessageIntake intake_{screen_, [this](bool isError, int, const QDateTime&, const QString& detail,
                                              const QString&, int, int colour) {
                                notices_.push_back({isError, detail, colour});
                              }};
  std::unique_ptr<MicroFilTread> thread_;
};

}  // namespace zov::test
