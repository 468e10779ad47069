/*
 * Splits a message cell of the form number:text:(p1)(p2)... into its number, its text and its
 * parenthesised values, and builds the detail text that names each value. BuildMessageDetail reads
 * the groups in order with TakeParenthesisedGroup, asks TEvAlForm::ParamDescription for each
 * index's built-in name and lets the current language file override it.
 */
#include "supervision/message_parameters.h"

#include "core/ini_access.h"
#include "core/text_conversions.h"
#include "core/translation.h"
#include "supervision/message_text_editor.h"

QString TakeParenthesisedGroup(QString& rest) {
  const int open = rest.indexOf(QLatin1Char('('));
  if (open < 0) {
    rest.clear();
    return QString();
  }
  const int close = rest.indexOf(QLatin1Char(')'), open + 1);
  if (close < 0) {
    const QString value = rest.mid(open + 1);
    rest.clear();
    return value;
  }
  const QString value = rest.mid(open + 1, close - open - 1);
  rest = rest.mid(close + 1);
  return value;
}

int ParameterCount(const QString& message) {
  const int colon = message.indexOf(QLatin1Char(':'));
  return colon < 0 ? 0 : static_cast<int>(message.mid(colon + 1).count(QLatin1Char('(')));
}

QString MessageKindName(int kind) {
  return kind == kErrorMessageKind ? QStringLiteral("Error") : QStringLiteral("Event");
}

bool BuildMessageDetail(int kind, const QString& message, MessageDetail& detail) {
  const int colon = message.indexOf(QLatin1Char(':'));
  if (colon < 0) return false;
  int number = 0;
  if (!TextToInt(message.left(colon), &number)) return false;
  QString rest = message.mid(colon + 1);
  const int textEnd = rest.indexOf(QLatin1Char(':'));
  if (textEnd < 0) return false;
  detail.number = number;
  // The '\r' ends the text's line and each value adds its own '\r' first, so a blank line
  // separates the text from the values.
  detail.head = rest.left(textEnd + 1) + QLatin1Char('\r');
  detail.passes = 0;
  rest = rest.mid(textEnd + 1);
  const QString section = MessageKindName(kind) + QString::number(number);
  const QString languageFile = CurrentLanguageFile();
  for (int i = 1; !rest.isEmpty() && i <= kMostDetailParameters; ++i) {
    ++detail.passes;
    const QString builtIn = TEvAlForm::ParamDescription(kind, number, i);
    const QString description =
        languageFile.isEmpty() ? builtIn : ReadIni(languageFile, section, QString::number(i), builtIn);
    const QString value = TakeParenthesisedGroup(rest);
    // An empty group such as "()" still counts as a pass and uses up its index, but adds no line.
    if (!value.isEmpty()) detail.head += QLatin1Char('\r') + description + QStringLiteral(" = ") + value;
  }
  return true;
}
