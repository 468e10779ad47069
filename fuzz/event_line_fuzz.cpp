// Event lines and day files of any text: a line splits into its four fields without loss,
// a day file loads, saves and loads again to the same rows, and a new line of any form
// enters the list on top.
//
// Input: byte 1 picks the line split and list insertion (even) or the day file (odd),
// the rest is the line or the file.
#include "core/directories.h"
#include "fuzz/fuzz_environment.h"
#include "fuzz/fuzz_target.h"
#include "platform/text_codec.h"
#include "supervision/event_list_model.h"

#include <QFile>

namespace {

bool SameEventFuzzRows(const TEventListModel& a, const TEventListModel& b) {
  if (a.LastRow() != b.LastRow()) return false;
  for (int row = 1; row <= a.LastRow(); ++row) {
    const EventListRow& x = a.Row(row);
    const EventListRow& y = b.Row(row);
    if (x.time != y.time || x.machine != y.machine || x.message != y.message || x.colour != y.colour) return false;
  }
  return true;
}

}  // namespace

ZOV_FUZZ_TARGET(EventLine) {
  zov::fuzz::UseFuzzEnvironment();
  if (size < 1) return;
  const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));

  if (data[0] % 2 == 0) {
    const QString line = zov::DecodeText(bytes);
    const EventLineParts parts = SplitEventLine(line);
    // The fields and the rest put together again give the line.
    if (line.count(QLatin1Char(';')) >= 3) {
      ZOV_FUZZ_CHECK(parts.machine + QLatin1Char(';') + line.section(QLatin1Char(';'), 1, 1) + QLatin1Char(';') +
                         parts.time + QLatin1Char(';') + parts.rest ==
                     line);
      ZOV_FUZZ_CHECK(parts.rest.startsWith(parts.message));
      ZOV_FUZZ_CHECK(!parts.message.contains(QLatin1Char(';')));
    } else {
      ZOV_FUZZ_CHECK(parts.rest.isEmpty() && parts.message.isEmpty());
    }
    TEventListModel list(QStringLiteral("events"));
    list.AddLine(QStringLiteral("M1;255;10:00:00;1:Pre-Wash"));
    list.AddLine(line);
    ZOV_FUZZ_CHECK(list.LastRow() == 2);
    ZOV_FUZZ_CHECK(list.Row(1).message == parts.message && list.Row(1).machine == parts.machine);
    ZOV_FUZZ_CHECK(list.Row(2).message == QStringLiteral("1:Pre-Wash"));
    return;
  }

  const QString day = AlarmDir + QStringLiteral("013124_1.Txt");
  const QString again = AlarmDir + QStringLiteral("013124_2.Txt");
  if (!zov::fuzz::PutFile(day, bytes)) return;
  TEventListModel first(QStringLiteral("events"));
  first.LoadFromFile(day);
  ZOV_FUZZ_CHECK(first.SaveToFile(again));
  TEventListModel second(QStringLiteral("Errors"));
  second.LoadFromFile(again);
  ZOV_FUZZ_CHECK(SameEventFuzzRows(first, second));
  QFile::remove(day);
  QFile::remove(again);
}
