#pragma once
// The page of a choice or judgement question inside the exam window's scroll
// box: the title line and its picture, up to six option boxes with their
// pictures and separating lines, and in review the line with the correct
// answer. The controls are the form's (CKA…CKF, ImgA…ImgF, LevelA…LevelF).

#include <QString>
#include <QWidget>

#include <array>

class QButtonGroup;
class QFrame;
class QLabel;
class TImage;
class TOptionBox;
struct TExamQuestion;

class TChoicePage : public QWidget
{
    Q_OBJECT
public:
    explicit TChoicePage(QWidget* parent = nullptr);

    // Takes its controls once the form has made them.
    void Bind();
    // Shows a question: number is its place on the sheet (from 1), width the
    // scroll box's. Its pictures are fetched from the file server; the stored
    // answer is ticked. In review the boxes cannot change and the review line
    // says the correct answer and the verdict.
    void ShowQuestion(const TExamQuestion& question, int number, int width, const QString& fileBaseUrl, bool review);
    // The ticked letters in A..F order joined by "|".
    QString Ticked() const;
    // Ticks option index (0..5) as a click on it would: only a box that is
    // enabled and shown; a single choice is checked, a multiple choice toggles.
    // False when no box took the click.
    bool TickOption(int index);
    // An Office question shows no review line.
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
    QButtonGroup* m_group = nullptr;
    bool m_showing = false; // ticks set by the program, not by the candidate
    QLabel* m_title = nullptr;
    QLabel* m_review = nullptr;
    TImage* m_titleImage = nullptr;
    QFrame* m_titleLine = nullptr;
    std::array<TOptionBox*, 6> m_boxes{};
    std::array<TImage*, 6> m_images{};
    std::array<QFrame*, 6> m_lines{};
};
