/*
 * Fills the result dialog from a TExamResult. ShowResult writes the score, the pass verdict, the
 * question counts, the Office line built by OfficeResultText and the time used. The two buttons
 * end the dialog with accept for review or reject for close, so the dialog's result tells the
 * caller which was chosen.
 */
#include "UnResult.h"

#include "DbQuery.h"
#include "ExamLogic.h"
#include "ui_UnResult.h"

// Builds up to two clauses joined by a full-width semicolon. For example, Office 3 with
// OfficeChecked 2 gives an auto-scored clause for 2 questions and a self-assessment clause for 1.
// With Office at 0 it returns an empty string.
QString OfficeResultText(const TExamResult& r)
{
    QStringList parts;
    if (r.OfficeChecked > 0)
        parts << QStringLiteral("操作题%1道，自动评分%2/%3分")
                     .arg(r.OfficeChecked)
                     .arg(FormatNumber(r.OfficeGot), FormatNumber(r.OfficeScore));
    // Only questions without check points are left to the candidate.
    const int selfAssessed = r.Office - r.OfficeChecked;
    if (selfAssessed > 0)
        parts << QStringLiteral("操作题%1道，请对照参考答案自评").arg(selfAssessed);
    return parts.join(QStringLiteral("；"));
}

TFrmResult::TFrmResult(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::FrmResult>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    connect(ui->BtnReview, &QPushButton::clicked, this, &TFrmResult::BtnReviewClick);
    connect(ui->BtnClose, &QPushButton::clicked, this, &TFrmResult::BtnCloseClick);
}

TFrmResult::~TFrmResult() = default;

void TFrmResult::ShowResult(const QString& paperName, const TExamResult& r)
{
    ui->LBPaperName->setText(paperName);
    ui->LBScore->setText(QStringLiteral("得分：%1分 / 总分：%2分").arg(FormatNumber(r.TotalScore), FormatNumber(r.PaperScore)));
    // bool() of the optional is true whenever a pass score is present, even one of 0, so the label
    // is hidden only for an exam without a pass score.
    ui->LBPass->setVisible(bool(r.PassScore));
    // Passed() is false without a pass score; the text is still set even while the label is
    // hidden.
    ui->LBPass->setText(r.Passed() ? QStringLiteral("通过") : QStringLiteral("未通过"));
    ui->LBPass->setStyleSheet(r.Passed() ? QStringLiteral("font-size: 18px; font-weight: bold; color: #24853e;")
                                         : QStringLiteral("font-size: 18px; font-weight: bold; color: #d81e06;"));
    ui->LBRight->setText(QStringLiteral("答对：%1题").arg(r.Right));
    // Only an Office question earns part of its points.
    ui->LBPartial->setVisible(r.Office > 0);
    ui->LBPartial->setText(QStringLiteral("部分得分：%1题").arg(r.Partial));
    ui->LBWrong->setText(QStringLiteral("答错：%1题").arg(r.Wrong));
    ui->LBUnanswered->setText(QStringLiteral("未答：%1题").arg(r.Unanswered));
    // Hidden when Office is 0, which is also when OfficeResultText has nothing to join.
    ui->LBOffice->setVisible(r.Office > 0);
    ui->LBOffice->setText(OfficeResultText(r));
    ui->LBTime->setText(QStringLiteral("用时：") + ExamLogic::DurationText(r.UsedSeconds));
}

void TFrmResult::BtnReviewClick()
{
    accept();
}

void TFrmResult::BtnCloseClick()
{
    reject();
}
