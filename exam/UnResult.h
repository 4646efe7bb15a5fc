#pragma once
// The result of a submitted exam: the score against the paper, pass or fail,
// the counts of right, wrong and unanswered questions and the time used.

#include <QDialog>

#include <memory>
#include <optional>

class TQuery;

namespace Ui {
class FrmResult;
}

// The row P_SUBMIT_EXAM returns.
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

    static TExamResult FromRow(const TQuery& row);
    bool Passed() const { return PassScore && TotalScore >= *PassScore; }
};

// The result window's Office line.
QString OfficeResultText(const TExamResult& r);

class TFrmResult : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmResult(QWidget* parent = nullptr);
    ~TFrmResult() override;

    void ShowResult(const QString& paperName, const TExamResult& result);

    // "查看试卷" accepts the window (the exam is reviewed), "关闭" rejects it
    // (the exam window closes too).
    void BtnReviewClick();
    void BtnCloseClick();

private:
    std::unique_ptr<Ui::FrmResult> ui;
};
