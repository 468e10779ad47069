/*
 * Reads, defaults and advances the per-output service records in VarFil, and appends each
 * confirmation to the service log. ReadServiceItem derives an item's card and output from its
 * 1-based index and is the path every other function uses to see an item, so merely reading an
 * item can write a default date. ConfirmService and ResetServiceDates both move dates on by whole
 * 365-day years of the stored interval.
 */
#include "reports/service_items.h"

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"

#include <QFile>

#include <algorithm>

namespace {
constexpr int kDaysPerYear = 365;

// Gives an invalid date when the text is no date time; ReadServiceItem then uses today + 365
// without writing it back.
QDate ParsedServiceDate(const QString& text) {
  const QDateTime parsed = ParseDateTimeText(text.trimmed(), QDateTime());
  return parsed.isValid() ? parsed.date() : QDate();
}
}  // namespace

// A negative card count gives zero items, so the loops over 1..count then do nothing.
int ServiceItemCount() { return kServiceOutputsPerCard * std::max(0, NumberOfMCU1.load()); }

QString ServiceSection(int index) { return QStringLiteral("Service") + QString::number(index); }

ServiceItem ReadServiceItem(int index, const QDate& today) {
  ServiceItem item;
  item.index = index;
  // Index 23 gives card (22 / 22) + 1 = 2 and output 22 % 22 + 1 = 1; index 22 gives card 1,
  // output 22.
  item.card = (index - 1) / kServiceOutputsPerCard + 1;
  item.output = (index - 1) % kServiceOutputsPerCard + 1;
  const QString section = ServiceSection(index);
  item.outputName = ReadVarFil(QStringLiteral("MCU") + QString::number(item.card),
                               QStringLiteral("Output") + QString::number(item.output),
                               QString::number(item.card) + QLatin1Char('.') + QString::number(item.output));
  const QString stored = ReadVarFil(section, QStringLiteral("NextService"), QString());
  if (stored.isEmpty()) {
    item.nextService = today.addDays(kDaysPerYear);
    WriteVarFil(section, QStringLiteral("NextService"), DateText(item.nextService));
  } else {
    item.nextService = ParsedServiceDate(stored);
    if (!item.nextService.isValid()) item.nextService = today.addDays(kDaysPerYear);
  }
  item.interval = ReadVarFilInt(section, QStringLiteral("ServiceInt"), 1);
  for (int p = 0; p < 3; ++p)
    item.images[static_cast<std::size_t>(p)] =
        ReadVarFil(section, QStringLiteral("Image") + QString::number(p + 2), QStringLiteral("4000"));
  item.label = ReadVarFil(section, QStringLiteral("LabelName"), QStringLiteral("?.??"));
  item.visible = ReadVarFilBool(section, QStringLiteral("Visible"), true);
  return item;
}

bool ServiceItemDue(const ServiceItem& item, const QDate& today) { return today >= item.nextService; }

bool AnyServiceDue(const QDate& today) {
  bool due = false;
  // The call comes before || so every item is read, and every missing date written, even after a
  // due item has been found.
  for (int i = 1; i <= ServiceItemCount(); ++i) due = ServiceItemDue(ReadServiceItem(i, today), today) || due;
  return due;
}

QString ServiceLogFile() { return ProdDir + QStringLiteral("ServiceInfo.Txt"); }

QDate ConfirmService(int index, const QDateTime& now) {
  const ServiceItem item = ReadServiceItem(index, now.date());
  // An interval of 2 moves the date to today + 730 days, counted from the confirmation day rather
  // than from the old due date.
  const QDate next = now.date().addDays(static_cast<qint64>(item.interval) * kDaysPerYear);
  const QString line = QStringList{DateText(now.date()),
                                   TimeText(now.time()),
                                   item.label,
                                   item.outputName,
                                   QString::number(item.card) + QLatin1Char('.') + QString::number(item.output),
                                   DateText(next),
                                   ReadVarFil(QStringLiteral("Program"), QStringLiteral("ActiveUser"), QString())}
                           .join(QLatin1Char(';'));
  QFile log(ServiceLogFile());
  // When the log cannot be opened the line is dropped, but the new date is still written.
  if (log.open(QIODevice::WriteOnly | QIODevice::Append)) log.write(line.toUtf8() + "\r\n");
  WriteVarFil(ServiceSection(index), QStringLiteral("NextService"), DateText(next));
  return next;
}

void ResetServiceDates(const QDate& today) {
  for (int i = 1; i <= ServiceItemCount(); ++i) {
    const int interval = ReadVarFilInt(ServiceSection(i), QStringLiteral("ServiceInt"), 1);
    WriteVarFil(ServiceSection(i), QStringLiteral("NextService"),
                DateText(today.addDays(static_cast<qint64>(interval) * kDaysPerYear)));
  }
}
