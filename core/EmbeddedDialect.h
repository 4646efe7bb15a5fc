#pragma once
// The embedded bank speaks SQLite; the statements are written in T-SQL. The
// one difference they meet: ISNULL( becomes IFNULL( outside string literals,
// identifiers and comments; literal text is never touched.

#include <QString>

QString TranslateEmbeddedDialect(const QString& sql);
