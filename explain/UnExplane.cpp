/*
 * Implements the explanation window for one question, with tabs for text, video and picture.
 * LoadExplanation reads the question row and fills the answer label. For an Office question the
 * label gets links to the local reference files. A star marks each tab that has content, and the
 * empty video and picture tabs are hidden. The picture loads in the background. If it fails, the
 * label says so and an event filter on it starts the load again on a click. Video calls are passed
 * straight to a TVideoControl built from the window's widgets.
 */
#include "UnExplane.h"

#include "VideoControl.h"

#include "DbQuery.h"
#include "RemoteFiles.h"
#include "SqlText.h"
#include "UnDm.h"
#include "ui_UnExplane.h"
#include "WorkArea.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QUrl>

QString OfficeReferenceHtml(const QString& caption, const QList<OfficeQuestion::ReferenceFile>& files,
                            const QString& folder)
{
    const auto link = [](const QString& path, const QString& text) {
        // Both the URL and the text are HTML-escaped, so bank text and file paths cannot break the
        // markup.
        return QStringLiteral("<a href=\"%1\">%2</a>")
            .arg(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded).toHtmlEscaped(), text.toHtmlEscaped());
    };
    QStringList names;
    for (const OfficeQuestion::ReferenceFile& file : files)
        names << (file.Path.isEmpty() ? file.Name.toHtmlEscaped() : link(file.Path, file.Name));
    // The caption comes first, then the names joined with "、". With no files and no folder, only
    // the caption is left.
    QString html = caption.toHtmlEscaped() + names.join(QStringLiteral("、"));
    // The folder on a line of its own, whole: a path is never broken.
    const QString where = QStringLiteral("<span style=\"white-space: nowrap\">%1</span>");
    // The folder link is offered whenever the folder exists. The download hint only appears when
    // there is no folder and at least one file is listed.
    if (QFileInfo(folder).isDir())
        html += QStringLiteral("<br>参考答案文件夹：") + where.arg(link(folder, QDir::toNativeSeparators(folder)));
    else if (!files.isEmpty())
        html += QStringLiteral("<br>参考答案文件在练习中点击“参考答案”时下载。");
    return html;
}


TFrmExplan::TFrmExplan(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::FrmExplan>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    resize(767, 683);
    ui->PG1->setCurrentIndex(0);
    KeepInWorkArea(this);
    // TVideoControl is given the button, track bar, time labels and panel, and drives them itself.
    m_video = new TVideoControl(ui->BtnPlay, ui->TrackBar, ui->LBCur, ui->LBAll, ui->PanMp4, this);
    // The filter is what lets a click on the failed picture's label retry the load.
    ui->ImgPrase->installEventFilter(this);
}

TFrmExplan::~TFrmExplan() = default;

void TFrmExplan::LoadExplanation()
{
    TQuery q;
    // Anything other than exactly one row leaves the window as designed.
    if (!Dm->OpenQuery(q, SqlText::Build(SqlText::QuestionRow, {{u"QuestionID", QuestionID}})) || q.RecordCount() != 1)
        return;
    // Type 4 is handled as an Office question here: its F_ANSWER holds file names, not answer
    // text.
    if (q.AsInteger(QStringLiteral("F_QUESTION_TYPE_ID")) == 4) {
        // The reference files by their names, opened with the desktop's
        // program for them, not the server's path.
        const QList<OfficeQuestion::ReferenceFile> files =
            OfficeQuestion::LocalReferenceFiles(QuestionID, q.AsString(QStringLiteral("F_ANSWER")));
        // Rich text with external links lets the file URLs open in the desktop's program.
        ui->LBAnswer->setTextFormat(Qt::RichText);
        ui->LBAnswer->setTextInteractionFlags(Qt::TextBrowserInteraction);
        ui->LBAnswer->setOpenExternalLinks(true);
        ui->LBAnswer->setWordWrap(true);
        // The label's designed text serves as the caption in front of the names.
        ui->LBAnswer->setText(OfficeReferenceHtml(ui->LBAnswer->text(), files,
                                                  OfficeQuestion::StandardAnswerFolder(QuestionID)));
    } else {
        ui->LBAnswer->setText(ui->LBAnswer->text() + q.AsString(QStringLiteral("F_ANSWER")));
    }
    const QString star = QStringLiteral("★");
    const QString info = q.AsString(QStringLiteral("F_PARSE_INFO"));
    if (!info.isEmpty()) {
        // Tab 0 stays visible even without text. Only tabs 1 and 2 are hidden when empty.
        ui->PG1->setTabText(0, star + ui->PG1->tabText(0));
        ui->MemoPrase->appendPlainText(info);
    }
    const QString video = q.AsString(QStringLiteral("F_PARASE_MP4"));
    if (!video.isEmpty()) {
        ui->PG1->setTabText(1, star + ui->PG1->tabText(1));
        OpenVideo(video);
    } else {
        ui->PG1->setTabVisible(1, false);
    }
    const QString picture = q.AsString(QStringLiteral("F_PARSE_IMG"));
    if (!picture.isEmpty()) {
        ui->PG1->setTabText(2, star + ui->PG1->tabText(2));
        m_picture = picture;
        loadPicture();
    } else {
        ui->PG1->setTabVisible(2, false);
    }
}

void TFrmExplan::loadPicture()
{
    // The window opens at once; the picture takes its place when it comes.
    const PictureKind kind = PictureKindOf(m_picture);
    // A picture name of no known kind leaves the label's designed text as it is.
    if (kind == PictureKind::None)
        return;
    QLabel* image = ui->ImgPrase;
    image->setText(QStringLiteral("图片加载中…"));
    image->adjustSize();
    // The flag is cleared so that clicks during a load do not start a second one.
    m_pictureFailed = false;
    // The callback captures this and the label, and reads the single load it was given.
    m_pictureLoad = StartPictures(Dm->FileBaseURL, {TImageLoad{m_picture, kind, {}, false}}, [this, image](QVector<TImageLoad>& loads) {
        if (loads.constFirst().Loaded) {
            image->setPixmap(QPixmap::fromImage(loads.constFirst().Image));
            // The label is sized to the picture's device-independent size, so it is not scaled on
            // high-DPI screens.
            image->resize(image->pixmap().deviceIndependentSize().toSize());
            return;
        }
        // Setting the flag arms the retry in eventFilter.
        m_pictureFailed = true;
        image->setText(QStringLiteral("图片加载失败，点击重试"));
        image->adjustSize();
    });
}

bool TFrmExplan::PicturePending() const
{
    return m_pictureLoad.Running();
}

bool TFrmExplan::eventFilter(QObject* watched, QEvent* event)
{
    // A click on the failed picture's line fetches it again.
    if (watched == ui->ImgPrase && event->type() == QEvent::MouseButtonRelease && m_pictureFailed) {
        loadPicture();
        // Returning true consumes the click, so the label does not handle it again.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmExplan::OpenVideo(const QString& name)
{
    // RemoteUrl joins the file server's base URL and the stored name. TolerantMode accepts the
    // result even if it has characters that are not escaped.
    m_video->Open(QUrl(RemoteUrl(Dm->FileBaseURL, name), QUrl::TolerantMode));
}

void TFrmExplan::BtnPlayClick()
{
    // This and the methods below pass their call straight to m_video.
    m_video->PlayClick();
}

void TFrmExplan::FFPlayerFileOpen(qint64 duration)
{
    m_video->FileOpen(duration);
}

void TFrmExplan::FFPlayerPosition(qint64 position)
{
    m_video->Position(position);
}

void TFrmExplan::TrackBarMouseDown()
{
    m_video->TrackMouseDown();
}

void TFrmExplan::TrackBarMouseUp(int x)
{
    m_video->TrackMouseUp(x);
}

IVideoView* TFrmExplan::FFPlayer() const
{
    return m_video->Player();
}

bool TFrmExplan::Playing() const
{
    return m_video->Playing();
}

bool TFrmExplan::WasPaused() const
{
    return m_video->WasPaused();
}

qint64 TFrmExplan::Duration() const
{
    return m_video->Duration();
}
