#pragma once
// Text that every engine and every file of the program can carry. A U+0000
// ends a statement on the embedded engine and a C string everywhere, so it is
// dropped; a lone UTF-16 surrogate has no character and SQLite would join it
// with the unit after it (a quote among them), so it becomes U+FFFD. Edit
// fields and the statement builder apply the same rule.

#include <QString>

// True when the text has neither a U+0000 nor an unpaired surrogate.
bool IsRepresentableText(QStringView text);
// The text with every U+0000 dropped and every unpaired surrogate replaced by U+FFFD.
QString RepresentableText(QStringView text);
