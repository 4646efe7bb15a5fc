#pragma once
// The cells of one worksheet as text, read through the Office checker's
// bounded .xlsx reader (sizes and entry counts limited, no DTDs).

#include <QString>
#include <QStringList>
#include <QVector>

namespace BankImport {

// The sheet named preferred, else the first one: row 1 first, each row as
// long as the widest, empty cells as "". False with the reason otherwise.
bool ReadSheetGrid(const QString& path, const QString& preferred, QVector<QStringList>* rows, QString* error);

// The same from the bytes of a workbook (for fuzzing).
bool ReadSheetGridBytes(const QByteArray& bytes, const QString& preferred, QVector<QStringList>* rows, QString* error);

} // namespace BankImport
