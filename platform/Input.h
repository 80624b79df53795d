#pragma once

#include <QString>

class QLineEdit;

// What an edit field accepts. The limit counts characters, not UTF-16 units,
// so an emoji is never split. Typing and pasting are held to the limit; text
// the program puts in (a loaded row) is never cut, and inputProblem() tells
// the save what does not fit.
enum class InputKind { Text, Digits };
void limitInput(QLineEdit *edit, int maxChars, InputKind kind = InputKind::Text);

// Number of characters (code points) of a text.
int charCount(const QString &text);

// Why the field's text cannot be saved (too long, not digits, a control
// character such as NUL), in a sentence that names the field; empty when it can.
QString inputProblem(const QString &text, const QString &fieldName, int maxChars, InputKind kind);
QString inputProblem(const QLineEdit *edit, const QString &fieldName);

// Shows the problem of each field in turn; true when all of them can be saved.
bool inputsFit(const QList<QPair<const QLineEdit *, QString>> &fields);
