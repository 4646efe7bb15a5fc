// The exam window's plain logic: layout positions, captions, judging, sheet
// icons and the clock.

#include "AnswerSheet.h"
#include "ExamLogic.h"

#include <QTest>

using namespace ExamLogic;

// Data-driven tests of the exam window's logic functions. Each check pairs a _data slot that lists
// named rows with a slot of the same name. That slot fetches one row's columns and compares the
// function's result with them.
class TestExamLogic : public QObject
{
    Q_OBJECT
private slots:
    void clockFace_data();
    void clockFace();
    void layout_data();
    void layout();
    void captions_data();
    void captions();
    void judging_data();
    void judging();
    void reviewMarks_data();
    void reviewMarks();
    void sheetIcons_data();
    void sheetIcons();
    void clock_data();
    void clock();
    void caption();
};

// Positions come in six slots, one per option letter A to F, and -1 marks a slot where nothing is
// drawn. With six options and nothing else, the title line sits at 42 and the boxes at 50, 95,
// 135, 180, 225 and 310; the other rows show how pictures push these down.
void TestExamLogic::layout_data()
{
    QTest::addColumn<bool>("titlePicture");
    QTest::addColumn<int>("titleHeight");
    QTest::addColumn<int>("options");
    QTest::addColumn<QVector<int>>("pictures");
    QTest::addColumn<int>("titleLine");
    QTest::addColumn<QVector<int>>("boxes");
    QTest::addColumn<QVector<int>>("pictureTops");
    QTest::addColumn<QVector<int>>("lineTops");

    const QVector<int> none(6, -1);
    QTest::newRow("no pictures, six options") << false << 0 << 6 << none << 42 << QVector<int>{50, 95, 135, 180, 225, 310}
                                              << none << none;
    // A 100-pixel title picture moves the title line from 42 to 147, and each box down by 105: the
    // picture's height plus 5.
    QTest::newRow("100-pixel title picture") << true << 100 << 4 << none << 147 << QVector<int>{155, 200, 240, 285, -1, -1}
                                             << none << none;
    // A 60-pixel picture under A takes B's usual top, 95. Its line sits at 95 + 60 + 2 = 157, and
    // B moves to 165, ten pixels below the picture's bottom.
    QTest::newRow("60-pixel picture under A") << false << 0 << 2 << QVector<int>{60, -1, -1, -1, -1, -1} << 42
                                              << QVector<int>{50, 165, -1, -1, -1, -1} << QVector<int>{95, -1, -1, -1, -1, -1}
                                              << QVector<int>{157, -1, -1, -1, -1, -1};
    // A picture that cannot be loaded counts as zero height but keeps its slot: its line is at 95
    // + 2 = 97 and B at 95 + 10 = 105.
    QTest::newRow("unloadable picture under A") << false << 0 << 2 << QVector<int>{0, -1, -1, -1, -1, -1} << 42
                                                << QVector<int>{50, 105, -1, -1, -1, -1} << QVector<int>{95, -1, -1, -1, -1, -1}
                                                << QVector<int>{97, -1, -1, -1, -1, -1};
    // A title picture of zero height still adds 5, so the title line moves to 47 and the boxes to
    // 55 and 100.
    QTest::newRow("title picture that failed") << true << 0 << 2 << none << 47 << QVector<int>{55, 100, -1, -1, -1, -1} << none << none;
    // Under B the picture starts at 135, where C would have been. Its line is at 135 + 30 + 2 =
    // 167 and C moves to 135 + 40 = 175.
    QTest::newRow("picture under B only") << false << 0 << 3 << QVector<int>{-1, 30, -1, -1, -1, -1} << 42
                                          << QVector<int>{50, 95, 175, -1, -1, -1} << QVector<int>{-1, 135, -1, -1, -1, -1}
                                          << QVector<int>{-1, 167, -1, -1, -1, -1};
    // Under the last option the picture starts 45 below F's box (310 + 45 = 355), with its line at
    // 355 + 20 + 2 = 377.
    QTest::newRow("picture under F") << false << 0 << 6 << QVector<int>{-1, -1, -1, -1, -1, 20} << 42
                                     << QVector<int>{50, 95, 135, 180, 225, 310} << QVector<int>{-1, -1, -1, -1, -1, 355}
                                     << QVector<int>{-1, -1, -1, -1, -1, 377};
    // Fewer than two options lays out no boxes at all; more than six lays out only the first six.
    QTest::newRow("one option shows nothing") << false << 0 << 1 << none << 42 << none << none << none;
    QTest::newRow("seven options show six") << false << 0 << 7 << none << 42 << QVector<int>{50, 95, 135, 180, 225, 310}
                                            << none << none;
}

void TestExamLogic::layout()
{
    QFETCH(bool, titlePicture);
    QFETCH(int, titleHeight);
    QFETCH(int, options);
    QFETCH(QVector<int>, pictures);
    QFETCH(int, titleLine);
    QFETCH(QVector<int>, boxes);
    QFETCH(QVector<int>, pictureTops);
    QFETCH(QVector<int>, lineTops);
    // When there is a title picture, its top is 45 whatever its height.
    const ChoiceLayout l = LayoutChoice(titlePicture, titleHeight, options, pictures);
    QCOMPARE(l.TitleLineTop, titleLine);
    QCOMPARE(l.TitlePictureTop, titlePicture ? 45 : -1);
    // BoxTop, PictureTop and LineTop are compared as whole six-element arrays, so unused slots
    // must hold -1 too.
    QCOMPARE(QVector<int>(l.BoxTop, l.BoxTop + 6), boxes);
    QCOMPARE(QVector<int>(l.PictureTop, l.PictureTop + 6), pictureTops);
    QCOMPARE(QVector<int>(l.LineTop, l.LineTop + 6), lineTops);
}

// Types 1 and 2 get a letter label "A." to "F." from the index; type 3 leaves its first two
// options bare and letters the rest. If the text already carries a label for the same letter,
// written with a dot, 、, a full-width form, ）, lower case or surrounding blanks, that label gives
// way to the added one. A letter starting a word, a file name, a drive or another letter's label
// stays part of the text.
void TestExamLogic::captions_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::newRow("single choice A") << 1 << 0 << "1946年" << "A.1946年";
    QTest::newRow("multiple choice F") << 2 << 5 << ".gif" << "F..gif";
    QTest::newRow("judgement first two bare") << 3 << 1 << "错误" << "错误";
    QTest::newRow("judgement third lettered") << 3 << 2 << "不确定" << "C.不确定";
    // "#&#" in the stored text is turned back into "|" in the caption.
    QTest::newRow("pipe written as #&#") << 1 << 0 << "x#&#y" << "A.x|y";
    QTest::newRow("own label with dot") << 1 << 0 << "A.图标" << "A.图标";
    QTest::newRow("own label, blank after it") << 1 << 1 << "B. 图标" << "B.图标";
    QTest::newRow("own label with 、") << 2 << 2 << "C、Excel" << "C.Excel";
    QTest::newRow("own label full-width") << 2 << 3 << "Ｄ．幻灯片" << "D.幻灯片";
    QTest::newRow("own label lower case with ）") << 1 << 4 << " e）宏" << "E.宏";
    QTest::newRow("own label before a blank") << 1 << 5 << "F. disk" << "F.disk";
    QTest::newRow("file name is no label") << 1 << 0 << "A.txt" << "A.A.txt";
    QTest::newRow("letter and blank belong to the text") << 1 << 0 << "A 类" << "A.A 类";
    QTest::newRow("another letter's label stays") << 1 << 1 << "A.图标" << "B.A.图标";
    QTest::newRow("letter starting a word stays") << 1 << 0 << "Alt键" << "A.Alt键";
    QTest::newRow("the letter alone stays") << 1 << 0 << "A" << "A.A";
    QTest::newRow("drive is no label") << 1 << 2 << "C:\\Windows" << "C.C:\\Windows";
    QTest::newRow("judgement third with own label") << 3 << 2 << "C.不确定" << "C.不确定";
}

void TestExamLogic::captions()
{
    QFETCH(int, type);
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(QString, caption);
    QCOMPARE(OptionCaption(type, index, text), caption);
}

// Columns: the letters ticked, the stored correct answer, the answer built from the ticks, and the
// score, with 2 as full marks.
void TestExamLogic::judging_data()
{
    QTest::addColumn<QString>("ticked");
    QTest::addColumn<QString>("correct");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<double>("score");
    QTest::newRow("single right") << "A" << "A" << "A" << 2.0;
    QTest::newRow("multiple right") << "AC" << "A|C" << "A|C" << 2.0;
    // Scoring is all or nothing. The built answer must equal the correct one character for
    // character, so a partial pick, an extra letter, lower case, a trailing blank or another order
    // all score 0.
    QTest::newRow("multiple partial") << "A" << "A|C" << "A" << 0.0;
    QTest::newRow("multiple too many") << "ACD" << "A|C" << "A|C|D" << 0.0;
    QTest::newRow("nothing ticked") << "" << "B" << "" << 0.0;
    // An empty correct answer equals an empty built answer, so ticking nothing earns full marks
    // here.
    QTest::newRow("empty correct answer matches nothing ticked") << "" << "" << "" << 2.0;
    QTest::newRow("lower case never matches") << "A" << "a" << "A" << 0.0;
    QTest::newRow("blanks never match") << "A" << "A " << "A" << 0.0;
    QTest::newRow("out of order never matches") << "AC" << "C|A" << "A|C" << 0.0;
    QTest::newRow("all six") << "ABCDEF" << "A|B|C|D|E|F" << "A|B|C|D|E|F" << 2.0;
}

void TestExamLogic::judging()
{
    QFETCH(QString, ticked);
    QFETCH(QString, correct);
    QFETCH(QString, answer);
    QFETCH(double, score);
    // Six boxes, A to F. The loop finds each ticked letter's index by subtracting 'A', so ticked
    // strings may hold only A to F.
    bool boxes[6] = {};
    for (QChar c : ticked)
        boxes[c.unicode() - 'A'] = true;
    // UserAnswer joins the ticked letters in box order with "|"; ticks on A and C give "A|C".
    QCOMPARE(UserAnswer(boxes), answer);
    QCOMPARE(Score(answer, correct, 2.0), score);
}

void TestExamLogic::reviewMarks_data()
{
    // The review line and each option's mark: C correct, M missed, W wrongly ticked, - nothing.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("correct");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("marks");
    // The line shows both answers without pipes and ends with 正确 or 错误 only when something was
    // stored.
    QTest::newRow("single, right") << 1 << "B" << "B" << "正确答案：B    您的答案：B    正确" << "-C--";
    QTest::newRow("single, wrong") << 1 << "B" << "D" << "正确答案：B    您的答案：D    错误" << "-C-W";
    QTest::newRow("multiple, one missed") << 2 << "A|C" << "A" << "正确答案：AC    您的答案：A    错误" << "C-M-";
    QTest::newRow("multiple, one too many") << 2 << "A|C" << "A|C|D" << "正确答案：AC    您的答案：ACD    错误" << "C-CW";
    // An empty stored answer reads 未作答 with no verdict; the correct options are still marked C,
    // but none is marked missed.
    QTest::newRow("multiple, unanswered: nothing missed") << 2 << "A|C" << "" << "正确答案：AC    您的答案：未作答" << "C-C-";
    // For judgement questions, A is shown as 正确 and B as 错误. So a stored A against a correct B
    // marks A as a wrong tick and B as correct.
    QTest::newRow("judgement, right") << 3 << "A" << "A" << "正确答案：正确    您的答案：正确    正确" << "C---";
    QTest::newRow("judgement, wrong") << 3 << "B" << "A" << "正确答案：错误    您的答案：正确    错误" << "WC--";
}

void TestExamLogic::reviewMarks()
{
    QFETCH(int, type);
    QFETCH(QString, correct);
    QFETCH(QString, stored);
    QFETCH(QString, line);
    QFETCH(QString, marks);
    // Answered means anything is stored, and right means an exact string match, the same rule that
    // Score applies.
    const bool answered = !stored.isEmpty();
    QCOMPARE(ReviewLine(type, correct, stored, answered, answered && stored == correct), line);
    QString got;
    // Marks are read for four options only, matching the four characters of each expected row.
    for (int i = 0; i < 4; ++i) {
        switch (ReviewMark(type, i, correct, stored)) {
        case OptionMark::Correct:
            got += u'C';
            break;
        case OptionMark::Missed:
            got += u'M';
            break;
        case OptionMark::WrongTick:
            got += u'W';
            break;
        case OptionMark::None:
            got += u'-';
            break;
        }
    }
    QCOMPARE(got, marks);
}

// Icon numbers: 0 not answered, 1 answered, 2 on screen, 3 marked, 4 answered and marked, 5 marked
// and on screen. A status other than "0" or "1" gives 0, whatever the mark or selection.
void TestExamLogic::sheetIcons_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<int>("icon");
    QTest::newRow("not answered") << "0" << "0" << false << 0;
    QTest::newRow("answered") << "1" << "0" << false << 1;
    QTest::newRow("on screen") << "1" << "0" << true << 2;
    QTest::newRow("marked") << "0" << "1" << false << 3;
    QTest::newRow("answered and marked") << "1" << "1" << false << 4;
    QTest::newRow("marked on screen") << "0" << "1" << true << 5;
    QTest::newRow("bad status") << "x" << "0" << false << 0;
    QTest::newRow("bad status on screen") << "x" << "1" << true << 0;
}

void TestExamLogic::sheetIcons()
{
    QFETCH(QString, status);
    QFETCH(QString, mark);
    QFETCH(bool, selected);
    QFETCH(int, icon);
    TAnswerSheet sheet;
    // A second item makes the sheet hold two, so index 2 lies past its end.
    sheet.AppendStored(1, status, mark, 0, 0);
    sheet.AppendStored(2, QStringLiteral("0"), QStringLiteral("0"), 0, 0);
    // The selected item is the one whose question is on screen.
    if (selected)
        sheet.SetCurrent(0, 301, 1, mark == QLatin1String("1") ? 1 : 0, QString());
    else
        sheet.SetCurrent(1, 302, 1, 0, QString());
    QCOMPARE(sheet.Icon(0), icon);
    QCOMPARE(sheet.Icon(2), 0); // no such item

}

// ClockText(end, now) shows the time between the two as hours, minutes and seconds.
void TestExamLogic::clock_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("elapsedSeconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("90 minutes, one second in") << 90 << 1 << "01:29:59";
    // 1500 minutes less one second is 24:59:59, which shows as 00:59:59: the hours wrap at a day.
    QTest::newRow("1500 minutes, hours of the day") << 1500 << 1 << "00:59:59";
    QTest::newRow("at the end") << 90 << 90 * 60 << "00:00:00";
    // Past the end the clock counts the overrun upward, so 91 minutes into a 90-minute exam shows
    // one minute.
    QTest::newRow("a minute after the end") << 90 << 91 * 60 << "00:01:00";
    QTest::newRow("at the start") << 30 << 0 << "00:30:00";
}

void TestExamLogic::clock()
{
    QFETCH(int, minutes);
    QFETCH(int, elapsedSeconds);
    QFETCH(QString, text);
    // A fixed start keeps the result independent of when the test runs.
    const QDateTime start(QDate(2026, 12, 11), QTime(9, 0, 0));
    QCOMPARE(ClockText(start.addSecs(minutes * 60), start.addSecs(elapsedSeconds)), text);
}

// In practice the clock stays plain while time is left, even at 120 seconds, and turns red past
// the end without closing or ending. Under exam conditions it turns red and sets Closing from 300
// seconds left down, and sets TimeUp from 0 on. Without a time limit none of the three is set.
void TestExamLogic::clockFace_data()
{
    QTest::addColumn<int>("secondsLeft"); // negative: past the end
    QTest::addColumn<bool>("timed");
    QTest::addColumn<bool>("examConditions");
    QTest::addColumn<bool>("red");
    QTest::addColumn<bool>("closing");
    QTest::addColumn<bool>("timeUp");
    QTest::newRow("practice, time left") << 600 << true << false << false << false << false;
    QTest::newRow("practice, last minutes stay plain") << 120 << true << false << false << false << false;
    QTest::newRow("practice, past the end: red, goes on") << -60 << true << false << true << false << false;
    QTest::newRow("exam, just over five minutes left") << 301 << true << true << false << false << false;
    QTest::newRow("exam, five minutes left") << 300 << true << true << true << true << false;
    QTest::newRow("exam, one second left") << 1 << true << true << true << true << false;
    QTest::newRow("exam, at the end") << 0 << true << true << true << true << true;
    QTest::newRow("exam, past the end") << -5 << true << true << true << true << true;
    QTest::newRow("no time limit never ends") << -3600 << false << true << false << false << false;
}

void TestExamLogic::clockFace()
{
    QFETCH(int, secondsLeft);
    QFETCH(bool, timed);
    QFETCH(bool, examConditions);
    QFETCH(bool, red);
    QFETCH(bool, closing);
    QFETCH(bool, timeUp);
    const QDateTime now(QDate(2026, 12, 11), QTime(9, 0, 0));
    const ClockFace face = ClockAt(now.addSecs(secondsLeft), now, timed, examConditions);
    // The face's text is always ClockText for the same two times.
    QCOMPARE(face.Text, ClockText(now.addSecs(secondsLeft), now));
    QCOMPARE(face.Red, red);
    QCOMPARE(face.Closing, closing);
    QCOMPARE(face.TimeUp, timeUp);
}

void TestExamLogic::caption()
{
    // ExamCaption joins the subject, paper, total score, pass score, question count and duration
    // into one title, adding the units 分, 题 and 分钟.
    QCOMPARE(ExamCaption(QStringLiteral("一级MS"), QStringLiteral("专题一"), QStringLiteral("20.5"), QStringLiteral("12"), 3,
                         QStringLiteral("30")),
             QStringLiteral("一级MS--试卷：专题一   总分：20.5分   通过分：12分   试题数量：3题   时长:30分钟"));
}

QTEST_MAIN(TestExamLogic)
#include "tst_examlogic.moc"
