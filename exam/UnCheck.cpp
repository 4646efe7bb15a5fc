/*
 * Shows the result of an Office check in a dialog, in one of two ways. ShowReport fills a
 * five-column grid with one row per check point: its 1-based number with a verdict icon, the
 * caption, the expected text, the found text and the points. It also shows any report messages and
 * the score. ShowDifferences empties and hides the grid and shows only the comparison lines. Each
 * of the two calls sets the visibility of the grid and both labels itself, so they can follow each
 * other on one dialog in either order.
 */
#include "UnCheck.h"

#include "DrawnIcon.h"
#include "officecheck/OfficeCheck.h"
#include "ui_UnCheck.h"

#include <QHeaderView>
#include <QPainterPath>

namespace {

QIcon tickIcon()
{
    return DrawnIcon(16, [](QPainter& p) {
        p.setPen(QPen(QColor(0x2e, 0x9d, 0x3c), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath path;
        path.moveTo(3, 8.5);
        path.lineTo(6.5, 12);
        path.lineTo(13, 4.5);
        p.drawPath(path);
    });
}

QIcon crossIcon()
{
    return DrawnIcon(16, [](QPainter& p) {
        p.setPen(QPen(QColor(0xd9, 0x30, 0x25), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
    });
}

// Bank texts are shown as they are, never read as markup.
QTableWidgetItem* textItem(const QString& text)
{
    // The item is held by the unique_ptr while its flags and tooltip are set; after release the
    // caller must hand it to setItem, or nothing owns it.
    auto item = std::make_unique<QTableWidgetItem>(text);
    // Without Qt::ItemIsEditable a double click opens no editor, so the candidate cannot change a
    // shown result.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setToolTip(text); // whole, where the column cuts it short
    return item.release(); // the table owns it from setItem on
}

} // namespace

QString CheckScoreText(double got, double score)
{
    // The 'g' format with 6 significant digits drops trailing zeros: got 7.5 of score 10.0 gives
    // "得分：7.5/10分", not "7.50/10.00".
    return QStringLiteral("得分：%1/%2分").arg(QString::number(got, 'g', 6), QString::number(score, 'g', 6));
}

TFrmCheck::TFrmCheck(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::FrmCheck>())
{
    ui->setupUi(this);
    // The candidate's result is the column that varies most: it takes the room.
    ui->Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The whole-header mode is set first and column 3 is overridden after; the other order would
    // let the whole-header call reset column 3 as well.
    ui->Grid->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    ui->Grid->verticalHeader()->hide();
    // Plain text format keeps report messages and difference lines from being read as rich text.
    ui->LBMessages->setTextFormat(Qt::PlainText);
    ui->LBScore->setTextFormat(Qt::PlainText);
    // Both labels stay hidden until ShowReport or ShowDifferences decides what to show.
    ui->LBMessages->hide();
    ui->LBScore->hide();
    connect(ui->BtnClose, &QPushButton::clicked, this, &TFrmCheck::BtnCloseClick);
}

TFrmCheck::~TFrmCheck() = default;

QTableWidget* TFrmCheck::Grid() const { return ui->Grid; }
QLabel* TFrmCheck::Messages() const { return ui->LBMessages; }
QLabel* TFrmCheck::ScoreLabel() const { return ui->LBScore; }

void TFrmCheck::ShowReport(const OfficeCheck::CheckReport& report)
{
    ui->Grid->show();
    // The row count is set before any setItem, so every item lands in an existing row, and rows
    // left from an earlier report are dropped.
    ui->Grid->setRowCount(int(report.results.size()));
    int row = 0;
    for (const OfficeCheck::CheckResult& result : report.results) {
        QTableWidgetItem* order = textItem(QString::number(row + 1));
        // A point that could not be checked is not wrong: no cross for it.
        if (result.verdict == OfficeCheck::Verdict::Pass)
            order->setIcon(tickIcon());
        else if (result.verdict == OfficeCheck::Verdict::Fail)
            order->setIcon(crossIcon());
        // The verdict text replaces the number tooltip that textItem set.
        order->setToolTip(OfficeCheck::VerdictText(result.verdict));
        ui->Grid->setItem(row, 0, order);
        ui->Grid->setItem(row, 1, textItem(result.caption));
        ui->Grid->setItem(row, 2, textItem(result.expected));
        // For a point that could not be checked, the found column shows the verdict text instead
        // of a found value.
        ui->Grid->setItem(row, 3, textItem(result.verdict == OfficeCheck::Verdict::Cannot
                                               ? OfficeCheck::VerdictText(result.verdict)
                                               : result.found));
        ui->Grid->setItem(row, 4, textItem(OfficeCheck::PointsText(result)));
        ++row;
    }
    ui->LBMessages->setText(report.messages.join(u'\n'));
    // With no messages, the label is hidden rather than left as an empty line above the score.
    ui->LBMessages->setVisible(!report.messages.isEmpty());
    ui->LBScore->setText(CheckScoreText(report.got, report.score));
    ui->LBScore->show();
}

void TFrmCheck::ShowDifferences(const QStringList& lines)
{
    // Setting the row count to 0 removes every item left by an earlier ShowReport; ShowReport
    // shows the grid again.
    ui->Grid->setRowCount(0);
    ui->Grid->hide();
    ui->LBMessages->setText(lines.join(u'\n'));
    ui->LBMessages->show();
    ui->LBScore->hide();
}

void TFrmCheck::BtnCloseClick() { accept(); }
