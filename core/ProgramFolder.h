#pragma once
#include <QString>

// Where the program keeps its files, each with a trailing separator.
//
// ProgramFolder(): the folder every written file lives in (embedded bank,
// settings, task files, cache, SMS result). It is the executable's folder
// when that folder can be written, as in a build folder; an installed
// program's folder cannot, and then it is the per-user folder, prepared on
// first use with a copy of the shipped bank.
//
// ShippedFolder(): the executable's folder, read only: shipped pictures, the
// SMS sender and the bank the per-user folder starts from.
//
// Tests point both at one temporary folder.
QString ProgramFolder();
QString ShippedFolder();
void SetProgramFolder(const QString& folder);

// The per-user program folder: the client's QStandardPaths::AppDataLocation,
// the same for every program of the set (client, tksql, the demo sender).
QString UserProgramFolder();

// Makes a per-user program folder usable: creates it and copies the shipped
// embedded bank into it when it has none yet. A bank already there is never
// replaced. False with a reason when the folder or the copy cannot be made
// (no partial bank is left behind).
bool PrepareUserProgramFolder(const QString& shippedFolder, const QString& userFolder, QString* error);
