#pragma once
// The outgoing message queue. Alarms and reports of every subsystem hand their message
// and its recipients to one outbox file in the data folder; the FTP thread takes the
// file over about once a second and turns it into SMS log lines and mail files.
//
// Outbox layout (an ini file), one section per message, numbered from 1:
//   [Melding<n>] Message=<text>  Phone=<recipients separated by ';'>  Time=HH:mm:ss
//                Date=dd.MM.yyyy
//   [Program]    System=         (written with each message; nothing reads it)
#include <QString>

#include <mutex>

inline constexpr char kOutboxFileName[] = "SMSTemp.ini";
// The name the FTP thread moves the outbox to before it runs it.
inline constexpr char kHandedOverOutboxName[] = "sms.ini";

// Guards OutboxMessageNumber and the outbox file while a message is queued or the file
// is taken over. A leaf lock: nothing else is taken while it is held, save the file's
// own lock inside single ini writes.
extern std::mutex OutboxLock;
// The number of the last message queued into the current outbox; the takeover sets it
// to 0. Only under OutboxLock.
extern int OutboxMessageNumber;

// DataDir + the outbox name.
QString OutboxFilePath();

// Appends one message with its recipient list (phone numbers and mail addresses in any
// mix, ';'-separated; may be empty) to the outbox. Callable from any thread.
void QueueOutboxMessage(const QString& recipients, const QString& text);

// Takes the outbox over: moves it to `target` (a full path; the file there before is
// replaced) and starts the numbering again. False when there was no outbox, or when the
// old target could not be removed or the move failed: the outbox then stays as it is
// (the next message follows its highest section) and the FTP result log says why.
bool TakeOverOutbox(const QString& target);

// A recipient that is a phone number: more than 7 characters, every one a digit.
bool IsSmsNumber(const QString& text);
