#pragma once
// The file formats teachers keep their questions in, read into the question
// model. Every reader is a plain function over the bytes of one file; what it
// cannot take is a problem with its place ("quiz.gift 第42行：缺少“}”").

#include "BankQuestion.h"

#include <QByteArray>
#include <QString>
#include <QVector>

namespace BankImport {

enum class Format { Unknown, Xlsx, MoodleXml, Gift, Aiken };

struct ReadOptions
{
    // Name of the file in places ("quiz.gift").
    QString FileName;
    // Folder that pictures named by the file are read from ("" reads none).
    QString Folder;
    // Questions of a type the bank has no place for are a warning, not an error.
    bool SkipUnsupported = false;
};

// Decides by content first (zip, XML), then by extension (.gift, .txt, .aiken).
Format DetectFormat(const QString& fileName, const QByteArray& head);
QString FormatName(Format format);

// The whole file read by the reader of its format, with its size bound.
ReadResult ReadQuestionFile(const QString& path, bool skipUnsupported);

ReadResult ReadGift(const QByteArray& bytes, const ReadOptions& options);
ReadResult ReadAiken(const QByteArray& bytes, const ReadOptions& options);
ReadResult ReadMoodleXml(const QByteArray& bytes, const ReadOptions& options);
// The spreadsheet template: the sheet "题目" (else the first), a header row
// naming the columns 题型, 题干, 选项A … 选项F, 答案, 分值, 解析, 图片, 专题 in any
// order, one question per row after it. Rows whose stem starts with "【示例】"
// are the template's example and are not read.
ReadResult ReadXlsx(const QString& path, const ReadOptions& options);
ReadResult QuestionsFromGrid(const QVector<QStringList>& rows, const ReadOptions& options);

// Writes the questions as the spreadsheet template (with its example row when
// asked): a list of the three types on 题型, the 图片 column holding each
// question's Image.Name. The file is replaced whole or not at all.
bool WriteQuestionsXlsx(const QString& path, const QList<Question>& questions, bool withExample, QString* error);

// HTML question text reduced to what the client shows: plain text with line
// breaks for paragraphs and breaks, entities decoded, white space folded as
// HTML folds it; the src of every <img> in order.
QString PlainFromHtml(const QString& html, QStringList* pictures = nullptr);
// Plain text as HTML that PlainFromHtml reads back the same (a tab comes
// back as a space).
QString HtmlFromPlain(const QString& text);

// The topic paper of a platform category path ("$course$/top/专题一" -> 专题一).
QString TopicOfCategory(QString path);

// A picture named by a file, read from the file's folder: only a plain
// relative name inside that folder, at most MaxPictureBytes.
Picture PictureBeside(const QString& folder, const QString& name, QString* error);

} // namespace BankImport
