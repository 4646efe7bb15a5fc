/*
 * Lets the user pick a subject. The levels are read into radio buttons laid out three to a row,
 * with LevelIDs holding each level's id at the index that is also its button id. Checking a level
 * fills the subject list, whose items carry the subject id. A selection shows "确定", and that
 * button or a double-click writes the chosen subject's id and name into Dm and accepts the dialog.
 */
#include "UnChangeSubject.h"

#include "DbQuery.h"
#include "DrawnIcon.h"
#include "SqlText.h"
#include "UnDm.h"
#include "ui_UnChangeSubject.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QPainter>
#include <QRadioButton>

namespace {
// The one picture of the subject list: a folder holding documents, 64 × 64.
QIcon folderIcon()
{
    // Coordinates are on a 64-unit grid. The folder's back tab is drawn first, then two offset
    // white sheets with blue text lines, and last the gradient front of the folder over their
    // lower part.
    return DrawnIcon(64, [](QPainter& p) {
    p.setPen(QPen(QColor(0xb0, 0x7d, 0x12), 1.2));
    p.setBrush(QColor(0xf2, 0xb8, 0x3a));
    p.drawRoundedRect(QRectF(4, 14, 24, 10), 3, 3);
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(0x88, 0x99, 0xaa), 1));
    p.drawRect(QRectF(14, 10, 30, 36));
    p.drawRect(QRectF(20, 6, 30, 36));
    p.setPen(QPen(QColor(0x2f, 0x7b, 0xd9), 1.5));
    // Text lines at y = 14, 20, 26 and 32.
    for (int y = 14; y < 36; y += 6)
        p.drawLine(QPointF(25, y), QPointF(45, y));
    QLinearGradient g(0, 20, 0, 60);
    g.setColorAt(0, QColor(0xfc, 0xd3, 0x5c));
    g.setColorAt(1, QColor(0xf0, 0xa8, 0x20));
    p.setBrush(g);
    p.setPen(QPen(QColor(0xb0, 0x7d, 0x12), 1.2));
    p.drawRoundedRect(QRectF(4, 22, 56, 36), 4, 4);
    });
}
} // namespace

TFrmChangeSubject::TFrmChangeSubject(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::FrmChangeSubject>())
{
    ui->setupUi(this);
    // A fixed-size dialog with only a title and a close button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(448, 473);
    m_levels = new QButtonGroup(this);
    // The clicked id is ignored; BGLevelClick reads the checked button instead.
    connect(m_levels, &QButtonGroup::idClicked, this, [this](int) { BGLevelClick(); });
    connect(ui->ListSubject, &QListWidget::itemSelectionChanged, this, &TFrmChangeSubject::ListSubjectSelectItem);
    // Enter reaches "确定", the window's default button, while it is shown.
    connect(ui->ListSubject, &QListWidget::itemDoubleClicked, this, &TFrmChangeSubject::ListSubjectDblClick);
    connect(ui->btnOk, &QPushButton::clicked, this, &TFrmChangeSubject::btnOkClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &TFrmChangeSubject::btnCloseClick);
    // FormCreate runs after every connection is made, so the first level's selection already shows
    // "确定".
    FormCreate();
}

TFrmChangeSubject::~TFrmChangeSubject() = default;

void TFrmChangeSubject::FormCreate()
{
    TQuery q;
    if (Dm->OpenQuery(q, QString::fromUtf16(SqlText::OpenLevels))) {
        auto* grid = qobject_cast<QGridLayout*>(ui->BGLevel->layout());
        int i = 0;
        // Level i goes to row i / 3 and column i % 3; the fifth level (i = 4) sits at row 1,
        // column 1.
        for (q.First(); !q.Eof(); q.Next(), ++i) {
            auto* radio = new QRadioButton(q.AsString(QStringLiteral("F_LEVEL_NAME")), ui->BGLevel);
            grid->addWidget(radio, i / 3, i % 3);
            m_levels->addButton(radio, i);
            LevelIDs << q.AsString(QStringLiteral("F_LEVEL_ID"));
        }
    }
    // If the query fails or returns no levels, no button is checked and the subject list stays
    // empty.
    if (!m_levels->buttons().isEmpty()) {
        m_levels->button(0)->setChecked(true);
        BGLevelClick();
    }
}

void TFrmChangeSubject::BGLevelClick()
{
    ui->ListSubject->clear();
    const int level = m_levels->checkedId();
    // checkedId is -1 when no button is checked.
    if (level < 0 || level >= LevelIDs.size())
        return;
    TQuery q;
    // A level id that is not a number becomes 0.
    if (!Dm->OpenQuery(q, SqlText::Build(SqlText::OpenSubjects, {{u"LevelID", LevelIDs.at(level).toInt()}})))
        return;
    // The icon is drawn only once and shared by every item.
    static const QIcon icon = folderIcon();
    for (q.First(); !q.Eof(); q.Next()) {
        auto* item = new QListWidgetItem(icon, q.AsString(QStringLiteral("F_SUBJECT_NAME")), ui->ListSubject);
        item->setData(SubjectIdRole, q.AsString(QStringLiteral("F_SUBJECT_ID")));
    }
    // Selecting the first row fires itemSelectionChanged, which shows "确定".
    if (ui->ListSubject->count() > 0)
        ui->ListSubject->setCurrentRow(0);
}

void TFrmChangeSubject::ListSubjectSelectItem()
{
    // The button is hidden first and shown again only while an item is selected.
    ui->btnOk->hide();
    if (ui->ListSubject->count() > 0 && !ui->ListSubject->selectedItems().isEmpty())
        ui->btnOk->show();
}

void TFrmChangeSubject::ListSubjectDblClick()
{
    btnOkClick();
}

void TFrmChangeSubject::btnOkClick()
{
    const QList<QListWidgetItem*> selected = ui->ListSubject->selectedItems();
    // A double-click or the OK button with nothing selected does nothing.
    if (ui->ListSubject->count() == 0 || selected.isEmpty())
        return;
    // The id is stored as text in the item, so it is converted back to a number here.
    Dm->SubjectID = selected.first()->data(SubjectIdRole).toString().toInt();
    Dm->SubjectName = selected.first()->text();
    accept();
}

void TFrmChangeSubject::btnCloseClick()
{
    // Closing leaves Dm's subject unchanged.
    reject();
}
