#pragma once
// The result of checking a candidate's Office files: one row per check point
// with a tick or a cross and the score, or the differences from the reference
// files for a question without check points.

#include <QDialog>
#include <QStringList>

#include <memory>

class QTableWidget;
class QLabel;

namespace OfficeCheck {
struct CheckReport;
}

namespace Ui {
class FrmCheck;
}

class TFrmCheck : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmCheck(QWidget* parent = nullptr);
    ~TFrmCheck() override;

    // The rows of the check points, the unreadable-file lines and the score.
    void ShowReport(const OfficeCheck::CheckReport& report);
    // The comparison lines, without a score.
    void ShowDifferences(const QStringList& lines);

    // The controls, as tests and callers read them.
    QTableWidget* Grid() const;
    QLabel* Messages() const;
    QLabel* ScoreLabel() const;

    void BtnCloseClick();

private:
    std::unique_ptr<Ui::FrmCheck> ui;
};

// "得分：{got}/{score}分"
QString CheckScoreText(double got, double score);
