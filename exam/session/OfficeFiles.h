#pragma once
// The candidate's Office files of a question: putting the material back.

#include <QDateTime>
#include <QString>

// Copies every material file over the candidate's copy. The candidate's files
// that are replaced first move into "备份/{yyyyMMdd-hhmmss}/" of the candidate
// folder. All or nothing: the material is copied beside the candidate's files
// before anything moves, and a step that fails puts back what moved, so a
// failure (false, with the failure text) leaves the candidate folder as it was.
// backup receives the backup folder relative to the candidate folder
// ("备份/20260304-050607"), empty when no file of the candidate was replaced.
bool RestoreMaterial(const QString& materialFolder, const QString& candidateFolder, const QDateTime& now,
                     QString* error, QString* backup = nullptr);
