#pragma once
// The page of a choice or judgement question inside the exam window's scroll
// box: the title line and its picture, up to six option boxes with their
// pictures and separating lines, and in review the line with the correct
// answer. The controls are the form's (CKA…CKF, ImgA…ImgF, LevelA…LevelF).

#include "ExamStore.h"
#include "RemoteFiles.h"

#include <QString>
#include <QWidget>

#include <array>

class QButtonGroup;
class QFrame;
class QLabel;
class TImage;
class TOptionBox;

class TChoicePage : public QWidget
{
    Q_OBJECT
public:
    explicit TChoicePage(QWidget* parent = nullptr);

    // Takes its controls once the form has made them.
    void Bind();
    // Shows a question at once: number is its place on the sheet (from 1),
    // width the scroll box's. Its pictures come from the file server meanwhile,
    // "图片加载中…" in their place until they do and "图片加载失败，点击重试"
    // where one failed (a click fetches it again); the page is laid out anew as
    // each arrives. The stored answer is ticked. In review the boxes cannot
    // change and the review line says the correct answer and the verdict.
    void ShowQuestion(const TExamQuestion& question, int number, int width, const QString& fileBaseUrl, bool review);
    // A picture of the question on screen is still coming.
    bool PicturesPending() const;
    // The ticked letters in A..F order joined by "|".
    QString Ticked() const;
    // Ticks option index (0..5) as a click on it would: only a box that is
    // enabled and shown; a single choice is checked, a multiple choice toggles.
    // False when no box took the click.
    bool TickOption(int index);
    // An Office question shows no review line, and no picture of the choice
    // question before it is fetched on.
    void HideReview();
    // Ticks exactly the letters given ("A|C"), as kept before a crash.
    void SetTicked(const QString& letters);
    // Follows the scroll box's width.
    void Relayout(int width);
    TImage* TitleImage() const { return m_titleImage; }

signals:
    void optionPictureClicked(int index);
    // The candidate changed the ticks (not when a question is shown).
    void tickedChanged();

private:
    // Slot 0 is the title's picture, 1..6 the options'.
    TImage* imageOf(int slot) const;
    QString pictureOf(int slot) const;
    // Starts fetching the picture of a slot, its placeholder shown; the page
    // is laid out anew when it arrives.
    void loadPicture(int slot);
    void retryPicture(int slot);
    // Places the title, pictures, boxes, lines and review line by the pictures' sizes now.
    void layoutPage();

    TExamQuestion m_question;
    QString m_fileBaseUrl;
    int m_width = 0;
    int m_shown = 0; // option boxes shown
    bool m_reviewShown = false;
    std::array<TTransfers, 7> m_loads;
    QButtonGroup* m_group = nullptr;
    bool m_showing = false; // a question being put up: ticks set by the program, not by the candidate
    QLabel* m_title = nullptr;
    QLabel* m_review = nullptr;
    TImage* m_titleImage = nullptr;
    QFrame* m_titleLine = nullptr;
    std::array<TOptionBox*, 6> m_boxes{};
    std::array<TImage*, 6> m_images{};
    std::array<QFrame*, 6> m_lines{};
};
