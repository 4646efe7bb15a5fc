#pragma once
// The result window of a submitted exam: the score against the paper, pass or
// fail, the counts of right, partly right (Office), wrong and unanswered
// questions and the time used.

#include "ExamResult.h"

#include <QDialog>

#include <memory>

namespace Ui {
class FrmResult;
}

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
