#pragma once
// A question as a teacher's file carries it, before it reaches the bank: the
// model every reader fills and the one validation every import passes.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace BankImport {

// The bank's type ids of the questions a file can carry.
enum class QuestionType { Single = 1, Multiple = 2, Judge = 3 };

// The stem's picture: its name as the file gives it and its bytes. Empty data
// with a name means the file named a picture that is not there.
struct Picture
{
    QString Name;
    QByteArray Data;
    bool IsEmpty() const { return Name.isEmpty() && Data.isEmpty(); }
};

struct Question
{
    QuestionType Type = QuestionType::Single;
    QString Stem;
    QStringList Options;    // a judgement question has 正确, 错误
    QList<int> Answer;      // 0-based indexes of the right options, ascending
    double Score = 0;       // 0: the default of the type
    QString Explanation;
    Picture Image;          // the stem's picture, if any
    QString Topic;          // the topic paper; filled from --paper or the file name when empty
    QString Place;          // "quiz.gift 第42行", for messages
};

// An error stops the whole import; a warning is reported and the import goes on.
struct Problem
{
    QString Place;
    QString Text;
    bool Warning = false;
    QString Message() const;
};

// What one reader made of one file.
struct ReadResult
{
    QList<Question> Questions;
    QList<Problem> Problems;
    bool HasErrors() const;
};

// Bounds of what the bank stores (db/mssql/TKDB.sql and the answer sheet).
inline constexpr int MaxOptions = 6;
inline constexpr int MaxPaperName = 200;
inline constexpr int MaxPictureName = 400;
inline constexpr int MaxTextLength = 20000;     // stem, option, explanation
inline constexpr qint64 MaxPictureBytes = 5ll * 1024 * 1024;
inline constexpr qint64 MaxTextFileBytes = 16ll * 1024 * 1024;   // GIFT, Aiken
inline constexpr qint64 MaxXmlFileBytes = 64ll * 1024 * 1024;    // Moodle XML with its pictures
inline constexpr int MaxQuestionsPerImport = 100000;

QString TypeName(QuestionType type);                 // 单选, 多选, 判断
bool ParseTypeName(const QString& text, QuestionType* type);
double DefaultScore(QuestionType type);
// "A", "A|C": the bank's answer text; and back (false on anything else).
QString AnswerText(const QList<int>& answer);
bool ParseAnswerLetters(const QString& text, int optionCount, QList<int>* answer, QString* bad);
QString OptionLetter(int index);
QStringList JudgeOptions();

// The options as the bank stores them ("|" between, a "|" inside as "#&#"), and back.
QString OptionsText(const QStringList& options);
QStringList SplitOptions(const QString& stored);

// Every reason the question cannot go into the bank, each a whole sentence
// without its place.
QStringList Validate(const Question& q);

// Validate() of every question, and its topic paper's name, with places.
QList<Problem> CheckQuestions(const QList<Question>& questions);

// Same stem and options after whitespace is normalised: the duplicate key.
QString DuplicateKey(const QString& stem, const QStringList& options);

// The topic of every question without one: paper when given, else fallback.
void AssignTopics(QList<Question>* questions, const QString& paper, const QString& fallback);

// A picture name made safe for the file server folder: its last path item,
// only letters, digits, "-", "_" and one extension; never empty.
QString SafePictureName(const QString& name);

} // namespace BankImport
