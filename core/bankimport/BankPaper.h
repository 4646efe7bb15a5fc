#pragma once
// Mock papers assembled from a subject's questions: so many of each type,
// drawn at random (repeatably with a seed), from all topics or the ones named.

#include "BankQuestion.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class TDm;

namespace BankImport {

struct PaperRequest
{
    int SubjectId = 0;
    QString Name;
    int Minutes = 0;
    double PassScore = 0;
    QList<QPair<int, int>> Take; // question type id (1..4) -> how many, in paper order
    QStringList From;            // topic paper names; empty: every paper of the subject
    quint32 Seed = 0;
};

struct PaperResult
{
    int PaperId = 0;
    QList<int> QuestionIds; // in paper order
    double Score = 0;
    QList<Problem> Problems;
    QString Summary(const PaperRequest& request) const;
};

// "单选:20,多选:5,判断:10,操作:3" -> ((1,20),(2,5),(3,10),(4,3)). False with the reason.
bool ParseTake(const QString& text, QList<QPair<int, int>>* take, QString* error);

// The draw: from each type's pool (ascending ids) the wanted number, by a
// Fisher-Yates shuffle on a 32-bit Mersenne Twister seeded with seed, so a seed
// draws the same questions on every build.
QList<int> DrawQuestions(const QList<int>& pool, int count, quint32 seed);

// Validates the request against the bank and adds the mock paper with its
// questions in one transaction (ids from the engine). Nothing is added when
// a type has too few questions, a topic does not exist, a mock paper of that
// name exists, or the pass score exceeds the paper's.
bool AssemblePaper(TDm& dm, const PaperRequest& request, PaperResult* result);

} // namespace BankImport
