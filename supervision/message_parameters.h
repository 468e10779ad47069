#pragma once
// The bracketed parameters of a message, "<no>:<text>:[(p1) (p2) ...]", and the detail
// text that explains them by their descriptions.
#include <QString>

// The next parenthesised group of `rest`: the text between its next '(' and the ')'
// after it; `rest` keeps what follows the ')'. A group left open takes the rest; without
// a '(' the value is empty and so is `rest`.
QString TakeParenthesisedGroup(QString& rest);

// The number of parameters of a Message cell: its '(' after the first ':'.
int ParameterCount(const QString& message);

struct MessageDetail {
  int number = 0;
  // The message text up to its ':' and, a line each, "<description> = <value>".
  QString head;
  // How many parameters were read (at most kMostDetailParameters).
  int passes = 0;
};

inline constexpr int kMostDetailParameters = 21;

// The detail of a Message cell of `kind` (1 events, 2 errors); false for a cell without a
// number or without a text ended by ':'. Each description comes from the language file's
// section "Event<n>" or "Error<n>", else the built-in one.
bool BuildMessageDetail(int kind, const QString& message, MessageDetail& detail);

// "Event" or "Error": the kind's name in settings and language sections.
QString MessageKindName(int kind);
