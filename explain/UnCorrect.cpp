/*
 * Implements the error report dialog for one question. Building the dialog reads the report
 * categories from the database and shows them as radio buttons in a three-column grid, with at
 * most one selected. m_kindNames keeps each category's stored text under its button id. Saving
 * needs a category, a description, or both. It inserts one row with QuestionID and the user id,
 * closes the dialog on success, and stays open with a warning on failure.
 */
#include "UnCorrect.h"

#include "BsDlg.h"
#include "DbQuery.h"
#include "SqlText.h"
#include "TextInput.h"
#include "UnDm.h"
#include "ui_UnCorrect.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace {
const QString kTitle = QStringLiteral("纠错");
} // namespace

TFrmCorrect::TFrmCorrect(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::FrmCorrect>())
{
    ui->setupUi(this);
    KeepInputRepresentable(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // The fixed size matches the no-resize hint set above.
    setFixedSize(422, 389);
    m_kinds = new QButtonGroup(this);
    connect(ui->BtnSave, &QPushButton::clicked, this, &TFrmCorrect::BtnSaveClick);
    connect(ui->BtnCancle, &QPushButton::clicked, this, &TFrmCorrect::BtnCancleClick);
    FormCreate();
}

TFrmCorrect::~TFrmCorrect() = default;

void TFrmCorrect::FormCreate()
{
    TQuery q;
    // If the category query fails, the dialog opens with no categories, and only the description
    // can be sent.
    if (!Dm->OpenQuery(q, QString::fromUtf16(SqlText::CorrectKinds)))
        return;
    auto* grid = qobject_cast<QGridLayout*>(ui->ListCorrect->layout());
    int i = 0;
    // The button id equals the row index. The grid places five categories (i = 0..4) as rows 0 and
    // 1, with the fifth at row 1, column 1.
    for (q.First(); !q.Eof(); q.Next(), ++i) {
        // A category is bank text: an "&" in it is shown, not taken as a shortcut.
        const QString name = q.AsString(QStringLiteral("F_CORRECT_NAME"));
        // The stored name is kept apart from the button text, whose "&" is doubled.
        m_kindNames << name;
        auto* radio = new QRadioButton(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")), ui->ListCorrect);
        radio->setAutoExclusive(false); // the group keeps one at most; none at the start
        m_kinds->addButton(radio, i);
        grid->addWidget(radio, i / 3, i % 3);
    }
}

void TFrmCorrect::BtnSaveClick()
{
    QAbstractButton* kind = m_kinds->checkedButton();
    const QString info = ui->MemoInfo->toPlainText();
    // A report with neither a category nor a description is refused before anything is written.
    if (!kind && info.isEmpty()) {
        TBsDlg::Information(this, kTitle, QStringLiteral("为了方便我们排查错误，请您选择错误类型或输入错误的详细信息，谢谢！"));
        return;
    }
    TQuery q;
    // The title is the category as stored, looked up by button id, not the button's text.
    if (Dm->ExecQuery(q, SqlText::Build(SqlText::CorrectInsert, {{u"QuestionID", QuestionID},
                                                                 {u"Title", kind ? m_kindNames.value(m_kinds->id(kind)) : QString()},
                                                                 {u"Info", info},
                                                                 {u"UserID", Dm->UserID}}))) {
        TBsDlg::Information(this, kTitle, QStringLiteral("您反馈的错误我们已经收到，我们将在2个工作日内进行处理，谢谢！"));
        // The dialog only closes on success. After a failure the entered text stays for another
        // try.
        accept();
        return;
    }
    TBsDlg::Warning(this, kTitle, QStringLiteral("您反馈的错误提交错误，请您重新填写提交，谢谢！"));
}

void TFrmCorrect::BtnCancleClick()
{
    reject();
}
