/*
 * Shows one choice question on a page of controls the form has already made. Bind finds those
 * controls by name and wires their signals. ShowQuestion resets every control, sets the ticks and
 * the review marks, and starts one picture fetch for each of seven slots. layoutPage then places
 * everything by the sizes the pictures have at that moment, and it runs again as each fetch
 * finishes. m_showing is set while the program itself sets ticks, so that tickedChanged only
 * reports changes the candidate makes.
 */
#include "ChoicePage.h"

#include "ExamLogic.h"
#include "ExamStore.h"
#include "ExamWidgets.h"
#include "RemoteFiles.h"

#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QScopeGuard>

#include <algorithm>

TChoicePage::TChoicePage(QWidget* parent) : QWidget(parent) {}

void TChoicePage::Bind()
{
    // The first argument is only a typed null pointer, and its type chooses what findChild looks
    // for; a missing name fails the assert in debug builds and yields null otherwise.
    const auto child = [this](auto* type, const QString& name) {
        auto* found = findChild<std::remove_pointer_t<decltype(type)>*>(name);
        Q_ASSERT(found);
        return found;
    };
    m_title = child(static_cast<QLabel*>(nullptr), QStringLiteral("LBTitle"));
    m_review = child(static_cast<QLabel*>(nullptr), QStringLiteral("LBReview"));
    m_titleImage = child(static_cast<TImage*>(nullptr), QStringLiteral("ImgTitle"));
    m_titleLine = child(static_cast<QFrame*>(nullptr), QStringLiteral("LevelTitle"));
    QFont questionFont(QStringList{QStringLiteral("Microsoft YaHei"), QStringLiteral("微软雅黑"), QStringLiteral("Noto Sans CJK SC")});
    questionFont.setPixelSize(14);
    m_title->setFont(questionFont);
    m_title->setStyleSheet(QStringLiteral("color: black;"));
    // The button ids are 0..5, the same as the option indices; whether the group is exclusive is
    // decided per question in ShowQuestion.
    m_group = new QButtonGroup(this);
    for (int i = 0; i < 6; ++i) {
        // For i = 2 the letter is 'C', so the controls bound are CKC, ImgC and LevelC.
        const QChar letter(char16_t(u'A' + i));
        m_boxes[size_t(i)] = child(static_cast<TOptionBox*>(nullptr), QStringLiteral("CK") + letter);
        m_images[size_t(i)] = child(static_cast<TImage*>(nullptr), QStringLiteral("Img") + letter);
        m_lines[size_t(i)] = child(static_cast<QFrame*>(nullptr), QStringLiteral("Level") + letter);
        m_boxes[size_t(i)]->setFont(questionFont);
        m_group->addButton(m_boxes[size_t(i)], i);
        // An option's picture slot is i + 1, because slot 0 belongs to the title picture.
        connect(m_images[size_t(i)], &TImage::clicked, this, [this, i] { emit optionPictureClicked(i); });
        connect(m_images[size_t(i)], &TImage::retryClicked, this, [this, i] { retryPicture(i + 1); });
    }
    connect(m_titleImage, &TImage::retryClicked, this, [this] { retryPicture(0); });
    // When an exclusive group moves the tick from one box to another, idToggled fires for both
    // boxes, so the candidate's single click emits tickedChanged twice.
    connect(m_group, &QButtonGroup::idToggled, this, [this](int, bool) {
        if (!m_showing)
            emit tickedChanged();
    });
}

TImage* TChoicePage::imageOf(int slot) const
{
    // Slots 1..6 map to indices 0..5 with no range check, so callers must pass only 0..6.
    return slot == 0 ? m_titleImage : m_images[size_t(slot - 1)];
}

QString TChoicePage::pictureOf(int slot) const
{
    if (slot == 0)
        return m_question.TitlePicture;
    const QStringList& pictures = m_question.OptionPictures;
    // Options past the shown count, or past the end of a shorter picture list, get an empty name
    // and so no fetch; for example, with m_shown 4, slot 5 looks at index 4, which is not below 4.
    return slot - 1 < m_shown && slot - 1 < pictures.size() ? pictures.at(slot - 1) : QString();
}

bool TChoicePage::PicturesPending() const
{
    // This is true while any of the seven slot transfers is running.
    return std::any_of(m_loads.cbegin(), m_loads.cend(), [](const TTransfers& t) { return t.Running(); });
}

void TChoicePage::loadPicture(int slot)
{
    const QString name = pictureOf(slot);
    TImage* image = imageOf(slot);
    // A name of a kind no picture control shows keeps an empty slot.
    if (name.isEmpty() || PictureKindOf(name) == PictureKind::None)
        return;
    image->ShowLoading();
    // The request holds one picture, so the callback reads only its first entry; image is captured
    // so the result lands in the slot's own control.
    m_loads[size_t(slot)] = StartPictures(m_fileBaseUrl, {TImageLoad{name, PictureKindOf(name), {}, false}},
                                          [this, image](QVector<TImageLoad>& loads) {
                                              if (loads.constFirst().Loaded)
                                                  image->ShowPicture(loads.constFirst().Image);
                                              else
                                                  image->ShowFailed();
                                              // A picture from memory while the question is put up is laid out with it.
                                              if (!m_showing)
                                                  layoutPage();
                                          });
}

void TChoicePage::retryPicture(int slot)
{
    // Loading puts the grey placeholder in place of the failure line, and laying out at once sizes
    // the page to the new line.
    loadPicture(slot);
    layoutPage();
}

void TChoicePage::ShowQuestion(const TExamQuestion& question, int number, int width, const QString& fileBaseUrl, bool review)
{
    // The scope guard clears the flag on every exit, so ticks the candidate makes afterwards
    // report again.
    m_showing = true;
    const auto showingEnds = qScopeGuard([this] { m_showing = false; });
    // What the question before still fetches has no place here.
    for (TTransfers& load : m_loads)
        load.End();
    m_question = question;
    m_fileBaseUrl = fileBaseUrl;
    m_width = width;
    m_titleImage->Clear();
    m_titleImage->hide();
    // An exclusive group will not let its checked button be unchecked, so exclusivity is dropped
    // while every box is cleared.
    m_group->setExclusive(false);
    for (int i = 0; i < 6; ++i) {
        m_images[size_t(i)]->Clear();
        m_images[size_t(i)]->hide();
        m_boxes[size_t(i)]->hide();
        m_boxes[size_t(i)]->setChecked(false);
        m_lines[size_t(i)]->hide();
    }
    m_titleLine->hide();
    // Types 1 and 3 get round indicators and an exclusive group; any other type lets several boxes
    // be ticked.
    const bool radio = question.Type == 1 || question.Type == 3;
    m_group->setExclusive(radio);
    for (TOptionBox* box : m_boxes)
        box->SetRadioMode(radio);

    m_title->setText(QStringLiteral("%1，(%2)%3(%4分)")
                         .arg(QString::number(number), QString::number(question.QuestionID), question.Title, question.ScoreText));
    const QStringList& options = question.Options;
    // Fewer than two options show no boxes at all, and more than six are capped; for example, 8
    // options give 6 boxes and 1 option gives 0.
    m_shown = options.size() >= 2 ? qMin(6, int(options.size())) : 0;

    for (int i = 0; i < 6; ++i) {
        TOptionBox* box = m_boxes[size_t(i)];
        if (i < m_shown)
            box->setText(ExamLogic::OptionCaption(question.Type, i, options.at(i)));
        // Ticks come from letters found in the stored answer: "A|C" ticks A and C, though in an
        // exclusive group only the later one stays ticked.
        if (question.StoredAnswer.contains(QLatin1Char(char('A' + i))))
            box->setChecked(true);
        // In review the stored answer is shown and cannot be changed; the
        // correct options stand out, a missed one of a multiple choice says so.
        box->setEnabled(!review);
        const ExamLogic::OptionMark mark =
            review ? ExamLogic::ReviewMark(question.Type, i, question.CorrectAnswer, question.StoredAnswer) : ExamLogic::OptionMark::None;
        box->setProperty("reviewMark", int(mark));
        // The palette starts from the page's own each time, so colours from the previous question
        // do not stick. Only the Disabled text colour changes, which is the one paintEvent uses
        // for the disabled boxes of a review.
        QPalette palette = this->palette();
        if (mark == ExamLogic::OptionMark::Correct || mark == ExamLogic::OptionMark::Missed)
            palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x24, 0x85, 0x3e));
        else if (mark == ExamLogic::OptionMark::WrongTick)
            palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0xd8, 0x1e, 0x06));
        box->setPalette(palette);
        if (mark == ExamLogic::OptionMark::Missed && i < m_shown)
            box->setText(box->text() + QStringLiteral("（漏选）"));
    }

    m_reviewShown = review;
    if (review) {
        // A question counts as answered only when StoredStatus is 1, and as right only when the
        // stored score reaches the full Score.
        const bool answered = question.StoredStatus == 1;
        const bool right = answered && question.StoredScore >= question.Score;
        m_review->setText(ExamLogic::ReviewLine(question.Type, question.CorrectAnswer, question.StoredAnswer, answered, right));
        m_review->setStyleSheet(right ? QStringLiteral("color: #24853e;") : QStringLiteral("color: #d81e06;"));
        m_review->setProperty("right", right);
    }
    m_review->setVisible(review);
    // Every picture is fetched at once; the question does not wait for them.
    for (int slot = 0; slot <= 6; ++slot)
        loadPicture(slot);
    // This first layout uses the placeholders' sizes; the pictures re-lay the page as they arrive.
    layoutPage();
}

void TChoicePage::layoutPage()
{
    const int width = m_width;
    // The title wraps to the width and is never less than 20 px high.
    m_title->setGeometry(0, 5, width, qMax(20, m_title->heightForWidth(width)));
    const bool titlePicture = !m_question.TitlePicture.isEmpty();
    m_titleImage->FitToPicture();
    // A height of -1 tells LayoutChoice that an option has no picture; only options whose picture
    // name is not empty are measured.
    QVector<int> heights(6, -1);
    for (int i = 0; i < m_shown; ++i) {
        if (!pictureOf(i + 1).isEmpty()) {
            m_images[size_t(i)]->FitToPicture();
            heights[i] = m_images[size_t(i)]->height();
        }
    }
    const ExamLogic::ChoiceLayout layout = ExamLogic::LayoutChoice(titlePicture, m_titleImage->height(), m_shown, heights);
    // A negative top from LayoutChoice means that piece is left hidden.
    if (layout.TitlePictureTop >= 0) {
        m_titleImage->move(0, layout.TitlePictureTop);
        m_titleImage->show();
    }
    m_titleLine->setGeometry(0, layout.TitleLineTop, width, 3);
    m_titleLine->show();
    m_titleLine->raise();
    for (int i = 0; i < layout.BoxCount; ++i) {
        // Every box is 838 px wide whatever the scroll box's width is.
        m_boxes[size_t(i)]->setGeometry(0, layout.BoxTop[i], 838, 40);
        m_boxes[size_t(i)]->show();
        if (layout.PictureTop[i] >= 0) {
            m_images[size_t(i)]->move(0, layout.PictureTop[i]);
            m_images[size_t(i)]->show();
            m_lines[size_t(i)]->setGeometry(0, layout.LineTop[i], width, 3);
            m_lines[size_t(i)]->show();
        }
    }
    // bottom takes the title's own bottom into account in case the layout ends above it.
    int bottom = qMax(layout.Bottom, m_title->geometry().bottom());
    if (m_reviewShown) {
        m_review->setGeometry(0, bottom + 10, width, 30);
        bottom = m_review->geometry().bottom();
    }
    // The page's height ends 10 px below its last control, which is what lets the scroll box
    // scroll it.
    resize(width, bottom + 10);
}

QString TChoicePage::Ticked() const
{
    // All six boxes are read, hidden ones included, and UserAnswer builds the letters from them.
    bool ticked[6];
    for (int i = 0; i < 6; ++i)
        ticked[i] = m_boxes[size_t(i)]->isChecked();
    return ExamLogic::UserAnswer(ticked);
}

bool TChoicePage::TickOption(int index)
{
    if (index < 0 || index >= 6)
        return false;
    TOptionBox* box = m_boxes[size_t(index)];
    // Hidden boxes past the shown count are refused, and so are the disabled boxes of a review.
    if (!box->isEnabled() || !box->isVisibleTo(window()))
        return false;
    // A ticked box in radio mode stays ticked, as a click on a checked radio button leaves it
    // checked. The tick goes through idToggled, so tickedChanged is emitted.
    if (box->RadioMode())
        box->setChecked(true);
    else
        box->setChecked(!box->isChecked());
    return true;
}

void TChoicePage::SetTicked(const QString& letters)
{
    m_showing = true;
    const auto showingEnds = qScopeGuard([this] { m_showing = false; });
    // Exclusivity is saved and dropped so that any set of ticks, none included, can be applied; it
    // is then put back. "A|C" splits into "A" and "C", while an empty string splits into one empty
    // item that matches no letter, so every box is cleared.
    const bool exclusive = m_group->exclusive();
    m_group->setExclusive(false);
    const QStringList ticked = letters.split(u'|');
    for (int i = 0; i < 6; ++i)
        m_boxes[size_t(i)]->setChecked(m_boxes[size_t(i)]->isVisibleTo(window()) && ticked.contains(QString(QChar(char16_t(u'A' + i)))));
    m_group->setExclusive(exclusive);
}

void TChoicePage::HideReview()
{
    m_review->hide();
    m_reviewShown = false;
    // Ending the transfers stops pictures of the previous choice question from arriving on a page
    // that is no longer shown.
    for (TTransfers& load : m_loads)
        load.End();
}

void TChoicePage::Relayout(int width)
{
    // Layout only: it runs whenever the scroll box changes size.
    m_width = width;
    // Only widths change here; positions and heights wait for the next layoutPage, and the review
    // line keeps its height.
    m_title->resize(width, qMax(20, m_title->heightForWidth(width)));
    m_titleLine->resize(width, 3);
    for (QFrame* line : m_lines)
        line->resize(width, 3);
    m_review->resize(width, m_review->height());
    resize(width, height());
}
