/*
 * Stateless helpers behind the exam window. LayoutChoice stacks the title picture, option boxes
 * and option pictures top-down on a running y. OptionCaption and UserAnswer convert between option
 * texts, ticks and the "A|C" answer form. Score, AnswerText, ReviewLine and ReviewMark judge and
 * describe answers in that form. ClockText, ClockAt and DurationText format times.
 */
#include "ExamLogic.h"

#include <cstdlib>

namespace ExamLogic {

// Trace with no title picture, 2 options and no pictures: y 40, TitleLineTop 42, y 50, BoxTop[0]
// 50, y 90, BoxTop[1] 95, then y becomes 130, which is Bottom.
ChoiceLayout LayoutChoice(bool hasTitlePicture, int titlePictureHeight, int optionCount, const QVector<int>& pictureHeights)
{
    ChoiceLayout l;
    int y = 40;
    if (hasTitlePicture) {
        l.TitlePictureTop = 45;
        y = 45 + titlePictureHeight;
    }
    l.TitleLineTop = y + 2;
    y += 5;
    y += 5;
    auto picture = [&](int i) {
        // An option with no entry or a negative height takes no space. A height of 0 still takes
        // 10 pixels and sets its slots.
        if (i >= pictureHeights.size() || pictureHeights.at(i) < 0)
            return;
        y += 5;
        l.PictureTop[i] = y;
        y += pictureHeights.at(i);
        l.LineTop[i] = y + 2;
        y += 5;
    };
    // With fewer than 2 options no box is laid out and BoxCount stays 0.
    if (optionCount >= 2) {
        l.BoxCount = 2;
        l.BoxTop[0] = y;
        y += 40;
        picture(0);
        l.BoxTop[1] = y + 5;
        y += 40;
        picture(1);
    }
    for (int i = 2; i < 5; ++i) {
        if (optionCount < i + 1)
            break;
        l.BoxCount = i + 1;
        y += 5;
        l.BoxTop[i] = y;
        y += 40;
        picture(i);
    }
    if (optionCount >= 6) {
        l.BoxCount = 6;
        // The sixth box sits 45 pixels below the running position, not 5.
        y += 45;
        l.BoxTop[5] = y;
        y += 40;
        picture(5);
    }
    l.Bottom = y;
    return l;
}

QString OptionCaption(int questionType, int index, const QString& text)
{
    const QString shown = QString(text).replace(QStringLiteral("#&#"), QStringLiteral("|"));
    // The first two options of a judgement question show their text with no letter.
    if (questionType == 3 && index < 2)
        return shown;
    const QChar letter = QLatin1Char(char('A' + index));
    // Banks typed from paper often carry the label in the text ("A.图标",
    // "B、类", "C）"): show it once. A letter followed by a blank, a colon (a
    // drive, "C:盘") or a dot inside a name ("A.txt") is part of the option,
    // and so is "A 类" (class A of an address).
    static const QString separators = QStringLiteral("．、)）");
    QStringView rest(shown);
    while (!rest.isEmpty() && rest.front().isSpace())
        rest = rest.mid(1);
    const auto labelEnd = [&rest] {
        // Only reached when rest holds at least 2 characters, because the size test short-circuits
        // before it.
        if (separators.contains(rest.at(1)))
            return true;
        // An ASCII dot ends a label before a blank or a non-ASCII text.
        return rest.at(1) == QLatin1Char('.') && (rest.size() == 2 || rest.at(2).isSpace() || rest.at(2).unicode() > 0x7F);
    };
    const bool ownLetter = rest.size() >= 2
        && (rest.front().toUpper() == letter || rest.front() == QChar(0xFF21 + index) || rest.front() == QChar(0xFF41 + index))
        && labelEnd();
    if (ownLetter)
        return letter + QLatin1Char('.') + rest.mid(2).trimmed().toString();
    return letter + QLatin1Char('.') + shown;
}

QString UserAnswer(const bool ticked[6])
{
    QString answer;
    // Letters come out in A..F order, so ticks on C and A give "A|C"; no ticks give an empty
    // string.
    for (int i = 0; i < 6; ++i) {
        if (!ticked[i])
            continue;
        if (!answer.isEmpty())
            answer += QLatin1Char('|');
        answer += QLatin1Char(char('A' + i));
    }
    return answer;
}

double Score(const QString& userAnswer, const QString& correctAnswer, double questionScore)
{
    // Plain string equality: "C|A" against "A|C" scores 0, which is why UserAnswer keeps letter
    // order.
    return userAnswer == correctAnswer ? questionScore : 0.0;
}

QString AnswerLetters(const QString& correctAnswer)
{
    return QString(correctAnswer).remove(QLatin1Char('|'));
}

QString ClockText(const QDateTime& end, const QDateTime& now)
{
    // Uses the absolute distance, and hours wrap at 24, so 25 hours left shows 01. For example,
    // 3725000 ms gives 01:02:05.
    const qint64 ms = std::llabs(now.msecsTo(end));
    const qint64 secs = ms / 1000;
    const int h = static_cast<int>((secs / 3600) % 24);
    const int m = static_cast<int>((secs / 60) % 60);
    const int s = static_cast<int>(secs % 60);
    return QStringLiteral("%1:%2:%3").arg(h, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
}

ClockFace ClockAt(const QDateTime& end, const QDateTime& now, bool timed, bool examConditions)
{
    ClockFace face;
    face.Text = ClockText(end, now);
    // secsTo is negative past the end, so Closing stays true after the end under exam conditions.
    face.Closing = examConditions && timed && now.secsTo(end) <= ClosingSeconds;
    face.Red = (timed && now > end) || face.Closing;
    face.TimeUp = examConditions && timed && now >= end;
    return face;
}

QString DurationText(int seconds)
{
    // Negative input shows 00:00:00, and hours do not wrap, so 90000 seconds gives "25:00:00".
    const int s = qMax(0, seconds);
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString ExamCaption(const QString& subjectName, const QString& paperName, const QString& paperScore,
                    const QString& passScore, int count, const QString& examTime)
{
    return QStringLiteral("%1--试卷：%2   总分：%3分   通过分：%4分   试题数量：%5题   时长:%6分钟")
        .arg(subjectName, paperName, paperScore, passScore, QString::number(count), examTime);
}

QString AnswerText(int questionType, const QString& answer)
{
    // Only the single letters A and B are put into words; anything else, such as "A|B", falls
    // through to "AB".
    if (questionType == 3) {
        if (answer == QLatin1String("A"))
            return QStringLiteral("正确");
        if (answer == QLatin1String("B"))
            return QStringLiteral("错误");
    }
    return AnswerLetters(answer);
}

QString ReviewLine(int questionType, const QString& correctAnswer, const QString& storedAnswer, bool answered, bool right)
{
    const QString text = QStringLiteral("正确答案：%1    您的答案：").arg(AnswerText(questionType, correctAnswer));
    if (!answered)
        return text + QStringLiteral("未作答");
    return text
        + QStringLiteral("%1    %2").arg(AnswerText(questionType, storedAnswer), right ? QStringLiteral("正确") : QStringLiteral("错误"));
}

OptionMark ReviewMark(int questionType, int index, const QString& correctAnswer, const QString& storedAnswer)
{
    const QChar letter(char16_t(u'A' + index));
    // Letters are matched as whole parts split on '|'. Example: correct "A|C", stored "A", type 2:
    // option C is Missed, A is Correct, B is None.
    const bool correct = correctAnswer.split(u'|').contains(QString(letter));
    const bool ticked = storedAnswer.split(u'|').contains(QString(letter));
    if (correct)
        return questionType == 2 && !ticked && !storedAnswer.isEmpty() ? OptionMark::Missed : OptionMark::Correct;
    return ticked ? OptionMark::WrongTick : OptionMark::None;
}

} // namespace ExamLogic
