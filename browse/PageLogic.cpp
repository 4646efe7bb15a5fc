/*
 * Turns stored values of exams, papers, videos and questions into the texts shown in the main
 * window's rows and prompts. Each function takes plain values and returns a string, with no
 * database or widget access. ExamName is reused by PracticeCaption, and TPaperState feeds both the
 * paper-state text and the continue prompt.
 */
#include "PageLogic.h"

#include "DbQuery.h"

#include <QRegularExpression>

namespace PageLogic {

QString ExamName(int kind, const QString& paperName, bool examMode)
{
    // Only a paper exam is marked as taken under exam conditions; a practice kind ignores examMode
    // and still gets its own name.
    if (examMode && kind == PaperExam)
        return paperName + QStringLiteral("（考试模式）");
    switch (kind) {
    case CollectPractice:
        return QStringLiteral("收藏练习");
    case WrongPractice:
        return QStringLiteral("错题练习");
    case ReviewPractice:
        return QStringLiteral("复习练习");
    case TopicPractice:
        return QStringLiteral("专题强化练习");
    default:
        return paperName;
    }
}

QString StartTimeText(const QString& stored)
{
    // Either a 'T' or a blank may separate date and time, and everything after the minutes
    // (seconds, milliseconds) is dropped; text that does not start this way comes back as stored,
    // untrimmed.
    static const QRegularExpression stamp(QStringLiteral(R"(^(\d{4}-\d{2}-\d{2})[T ](\d{2}:\d{2}))"));
    const QRegularExpressionMatch m = stamp.match(stored.trimmed());
    return m.hasMatch() ? m.captured(1) + QLatin1Char(' ') + m.captured(2) : stored;
}

QString UsedTimeText(const QString& storedSeconds)
{
    bool ok = false;
    // For example, 3725 gives "01:02:05" and 90000 gives "25:00:00". Text that is not a whole
    // number, or a negative count, gives an empty string.
    const qint64 seconds = storedSeconds.trimmed().toLongLong(&ok);
    if (!ok || seconds < 0)
        return QString();
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString ScoreText(bool submitted, double score, double paperScore, int answered, int count)
{
    if (submitted)
        return FormatNumber(score) + QLatin1Char('/') + FormatNumber(paperScore);
    return QStringLiteral("%1/%2题已答").arg(answered).arg(count);
}

QString StatusText(bool submitted, double score, std::optional<double> passScore)
{
    if (!submitted)
        return QStringLiteral("未交卷");
    if (!passScore)
        return QStringLiteral("已交卷");
    // A score exactly on the pass line counts as passed.
    return score >= *passScore ? QStringLiteral("通过") : QStringLiteral("未通过");
}

QString VideoLengthText(const QString& storedSeconds, const QString& storedMinutes)
{
    bool ok = false;
    const qlonglong seconds = storedSeconds.trimmed().toLongLong(&ok);
    // Zero or unreadable seconds fall back to the stored minutes. For example, 59 gives "59秒" and
    // 60 gives "1分钟".
    if (ok && seconds > 0) {
        if (seconds < 60)
            return QStringLiteral("%1秒").arg(seconds);
        return QStringLiteral("%1分钟").arg((seconds + 30) / 60);
    }
    return storedMinutes.isEmpty() ? QString() : storedMinutes + QStringLiteral("分钟");
}

QString PracticeCaption(const QString& subjectName, int kind, int count)
{
    // ExamName is called with an empty paper name, so a PaperExam kind yields an empty practice
    // name here.
    return QStringLiteral("%1--%2   试题数量：%3题").arg(subjectName, ExamName(kind, QString())).arg(count);
}

QString QuestionTypeText(int type)
{
    switch (type) {
    case 1:
        return QStringLiteral("单选题");
    case 2:
        return QStringLiteral("多选题");
    case 3:
        return QStringLiteral("判断题");
    case 4:
        return QStringLiteral("Office操作题");
    default:
        return QString();
    }
}

QString OneLine(const QString& text, int maxChars)
{
    const QString line = text.simplified();
    if (line.size() <= maxChars)
        return line;
    // One place is kept for the ellipsis. For example, with maxChars 10 and a 12-character line, 9
    // characters remain and the result is 10 long. With maxChars 0 or less, only "…" is returned.
    qsizetype keep = qMax(0, maxChars - 1);
    if (keep > 0 && line.at(keep - 1).isHighSurrogate())
        --keep; // never half a character
    return line.left(keep) + QStringLiteral("…");
}

QString PaperStateText(const TPaperState& state)
{
    if (state.Best)
        return QStringLiteral("最高 %1/%2").arg(FormatNumber(*state.Best), FormatNumber(state.PaperScore));
    // A best score takes precedence, so a paper that has been both submitted and left open shows
    // its best score.
    return state.OpenExamID > 0 ? QStringLiteral("进行中") : QStringLiteral("未做");
}

QString ExamModeQuestion()
{
    return QStringLiteral("请选择本次模拟考试的方式：\n"
                          "考试模式：时间到自动交卷，交卷前不显示参考答案、正确答案和解析；\n"
                          "练习模式：与平时练习相同。");
}

QString ContinueQuestion(const TPaperState& state)
{
    // The remaining time is clamped at zero and shown in whole minutes, rounded down: 150 seconds
    // left shows as 2.
    const int left = qMax(0, state.OpenLimitSeconds - state.OpenUsedSeconds);
    return QStringLiteral("该试卷有未完成的练习（已答%1题，剩余%2分钟），是否继续？").arg(state.OpenAnswered).arg(left / 60);
}

} // namespace PageLogic
