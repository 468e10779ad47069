#pragma once
// Service items: every output of the MCU cards, 22 a card, kept in "VarFil.ini" section
// "Service" + i with its next service date, interval, spare-part pictures, label and
// visibility. Plain functions beside the service window; main thread.
#include <QDate>
#include <QString>

#include <array>

inline constexpr int kServiceOutputsPerCard = 22;

struct ServiceItem {
  int index = 0;   // 1 .. 22 x cards
  int card = 0;    // MCU card 1..
  int output = 0;  // relay 1..22 of the card
  QString outputName;
  QDate nextService;
  int interval = 1;  // years
  std::array<QString, 3> images;  // spare-part numbers of pictures 2..4
  QString label;
  bool visible = true;
};

int ServiceItemCount();
QString ServiceSection(int index);
// The item as the row shows it. A missing date is written as today + 365; one that is no
// date counts as today + 365.
ServiceItem ReadServiceItem(int index, const QDate& today);
bool ServiceItemDue(const ServiceItem& item, const QDate& today);
// The date rule applied to every item; true when some item is due.
bool AnyServiceDue(const QDate& today);
// The next date moved on by the interval and the service log's line appended; the new
// date.
QDate ConfirmService(int index, const QDateTime& now);
// Every item's next date := today + its interval.
void ResetServiceDates(const QDate& today);
// "ServiceInfo.Txt" of the production folder.
QString ServiceLogFile();

// Set while the service rows are built when a row's date has passed.
inline bool ServiceDue = false;
