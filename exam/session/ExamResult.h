#pragma once
// The result of a submitted exam: the score against the paper, pass or fail,
// the counts of right, wrong and unanswered questions and the time used.

#include <optional>

struct TExamResult
{
    double TotalScore = 0.0;
    double PaperScore = 0.0;
    std::optional<double> PassScore; // none for an exam without a paper
    int QuestionCount = 0;
    int Answered = 0;
    int Right = 0;
    int Wrong = 0;
    int Unanswered = 0;
    int Office = 0;
    int UsedSeconds = 0;
    // Office questions scored by their check points at submission.
    int OfficeChecked = 0;
    double OfficeGot = 0.0;
    double OfficeScore = 0.0;

    bool Passed() const { return PassScore && TotalScore >= *PassScore; }
};
