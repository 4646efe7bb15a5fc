#pragma once
// The result of a submitted exam: the score against the paper, pass or fail,
// the counts of right, partly right, wrong and unanswered questions and the
// time used. Every question of the exam is in one count: Right + Partial +
// Wrong + Unanswered + SelfAssessed == QuestionCount.

#include <optional>

struct TExamResult
{
    double TotalScore = 0.0;
    double PaperScore = 0.0;
    std::optional<double> PassScore; // none for an exam without a paper
    int QuestionCount = 0;
    int Answered = 0;
    int Right = 0;   // full points, Office questions with check points included
    int Partial = 0; // an Office question with some of its points
    int Wrong = 0;   // answered without full points (an Office question: none)
    int Unanswered = 0;
    int SelfAssessed = 0; // Office questions without check points
    int Office = 0;
    int UsedSeconds = 0;
    // Office questions scored by their check points at submission.
    int OfficeChecked = 0;
    double OfficeGot = 0.0;
    double OfficeScore = 0.0;

    bool Passed() const { return PassScore && TotalScore >= *PassScore; }
};
