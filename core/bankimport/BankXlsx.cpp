// The spreadsheet template most schools keep their questions in: one row per
// question under a header row. Read through the Office checker's reader,
// written with libxlsxwriter.

#include "BankFormats.h"
#include "XlsxGrid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cstdio>

namespace BankImport {

namespace {

// Converts between the question bank and a one-sheet workbook. QuestionsFromGrid turns rows read
// by ReadSheetGrid into Questions: it finds columns by header text and reports each rejected row
// as a Problem with its file and row. WriteQuestionsXlsx lays Questions out under the same
// headers() row. ReadXlsx only fetches the sheet named kSheet and hands the grid on. Rows whose
// stem begins with kExample are skipped on reading, so the sample row the writer can prepend never
// comes back as a question. The writer builds the workbook in a temporary file next to the target
// and renames it over the target only after libxlsxwriter has closed it without error.
const QString kSheet = QStringLiteral("题目");
const QString kExample = QStringLiteral("【示例】");

// Header row in column order: type, stem, one 选项 column per option letter up to MaxOptions, then
// answer, score, explanation, picture and topic. The writer depends on this order, because it
// pairs each cell with head.at(c) and sets column widths by position; the reader finds columns by
// name instead.
QStringList headers()
{
    QStringList h{QStringLiteral("题型"), QStringLiteral("题干")};
    for (int i = 0; i < MaxOptions; ++i)
        h << QStringLiteral("选项") + OptionLetter(i);
    h << QStringLiteral("答案") << QStringLiteral("分值") << QStringLiteral("解析") << QStringLiteral("图片") << QStringLiteral("专题");
    return h;
}

QString numberText(double v)
{
    // Up to ten significant digits with no trailing zeros, so a score of 2 is written "2" and 2.5
    // is written "2.5".
    return QString::number(v, 'g', 10);
}

} // namespace

ReadResult QuestionsFromGrid(const QVector<QStringList>& rows, const ReadOptions& options)
{
    ReadResult result;
    // Places use 1-based sheet rows: rows.at(0) is the header, so rows.at(3) is reported as 第4行.
    const auto where = [&](int row) { return QStringLiteral("%1 第%2行").arg(options.FileName).arg(row); };
    if (rows.isEmpty()) {
        result.Problems.append(Problem{options.FileName, QStringLiteral("工作表是空的")});
        return result;
    }
    // Columns by their header, in any order.
    QHash<QString, int> column;
    const QStringList& head = rows.first();
    for (int c = 0; c < head.size(); ++c) {
        // simplified() collapses runs of white space and remove() then drops the spaces, so a
        // header typed "选项 A" matches "选项A"; when a name appears twice, the leftmost column wins.
        const QString name = head.at(c).simplified().remove(QLatin1Char(' '));
        if (!name.isEmpty() && !column.contains(name))
            column.insert(name, c);
    }
    bool complete = true;
    // All missing required columns are reported together before giving up, not just the first.
    for (const QString& required : {QStringLiteral("题型"), QStringLiteral("题干"), QStringLiteral("答案")}) {
        if (!column.contains(required)) {
            result.Problems.append(Problem{where(1), QStringLiteral("缺少“%1”列").arg(required)});
            complete = false;
        }
    }
    if (!complete)
        return result;
    const auto cell = [&](const QStringList& row, const QString& name) {
        const int c = column.value(name, -1);
        // An absent column or a row shorter than the header reads as an empty string, so optional
        // columns need no separate check.
        return c >= 0 && c < row.size() ? row.at(c) : QString();
    };
    for (int r = 1; r < rows.size(); ++r) {
        const QStringList& row = rows.at(r);
        // Rows with nothing but white space in every cell are skipped without a problem.
        bool empty = true;
        for (const QString& v : row)
            empty = empty && v.trimmed().isEmpty();
        if (empty)
            continue;
        const QString stem = cell(row, QStringLiteral("题干")).trimmed();
        if (stem.startsWith(kExample))
            continue;
        const auto fail = [&](const QString& text) { result.Problems.append(Problem{where(r + 1), text}); };
        Question q;
        q.Place = where(r + 1);
        q.Stem = stem;
        const QString type = cell(row, QStringLiteral("题型"));
        if (!ParseTypeName(type, &q.Type)) {
            fail(type.trimmed().isEmpty() ? QStringLiteral("题型为空") : QStringLiteral("题型“%1”应为单选、多选或判断").arg(type.trimmed()));
            continue;
        }
        QStringList choices;
        for (int i = 0; i < MaxOptions; ++i)
            choices << cell(row, QStringLiteral("选项") + OptionLetter(i)).trimmed();
        // Only trailing blank options are dropped: with A and B filled and the rest empty there
        // are two options, but a blank B between a filled A and C stays as an empty option.
        while (!choices.isEmpty() && choices.last().isEmpty())
            choices.removeLast();
        const QString answer = cell(row, QStringLiteral("答案")).trimmed();
        if (q.Type == QuestionType::Judge) {
            // Judge rows may leave the option columns empty or repeat JudgeOptions() exactly; the
            // stored options are always JudgeOptions(), and answer 0 or 1 indexes them.
            if (!choices.isEmpty() && choices != JudgeOptions()) {
                fail(QStringLiteral("判断题不填选项"));
                continue;
            }
            q.Options = JudgeOptions();
            // Accepted spellings are 正确, 对 or A for the first judge option and 错误, 错 or B for the
            // second; the letters match in either case.
            if (answer == QStringLiteral("正确") || answer == QStringLiteral("对") || answer.compare(QLatin1String("A"), Qt::CaseInsensitive) == 0)
                q.Answer = {0};
            else if (answer == QStringLiteral("错误") || answer == QStringLiteral("错") || answer.compare(QLatin1String("B"), Qt::CaseInsensitive) == 0)
                q.Answer = {1};
            else {
                fail(answer.isEmpty() ? QStringLiteral("没有正确答案") : QStringLiteral("判断题的答案“%1”应为正确或错误").arg(answer));
                continue;
            }
        } else {
            q.Options = choices;
            QString bad;
            // ParseAnswerLetters checks the letters against the number of kept options and puts
            // the offending text into bad when it fails.
            if (!ParseAnswerLetters(answer, int(choices.size()), &q.Answer, &bad)) {
                fail(QStringLiteral("答案“%1”不在选项中").arg(bad));
                continue;
            }
        }
        const QString score = cell(row, QStringLiteral("分值")).trimmed();
        // An empty score cell leaves q.Score at its default; a filled one must parse as a number
        // above zero, so "0" and "-1" are rejected.
        if (!score.isEmpty()) {
            bool ok = false;
            q.Score = score.toDouble(&ok);
            if (!ok || q.Score <= 0) {
                fail(QStringLiteral("分值“%1”不是正数").arg(score));
                continue;
            }
        }
        q.Explanation = cell(row, QStringLiteral("解析")).trimmed();
        q.Topic = cell(row, QStringLiteral("专题")).simplified();
        const QString picture = cell(row, QStringLiteral("图片")).trimmed();
        if (!picture.isEmpty()) {
            QString error;
            // PictureBeside resolves the name against options.Folder; a non-empty error fails the
            // row even though the rest of it parsed.
            q.Image = PictureBeside(options.Folder, picture, &error);
            if (!error.isEmpty()) {
                fail(error);
                continue;
            }
        }
        result.Questions << q;
        // The check runs after the append, so reading stops with a problem as soon as the list
        // grows past MaxQuestionsPerImport, and later rows are not looked at.
        if (result.Questions.size() > MaxQuestionsPerImport) {
            fail(QStringLiteral("一次最多导入 %1 题").arg(MaxQuestionsPerImport));
            break;
        }
    }
    return result;
}

ReadResult ReadXlsx(const QString& path, const ReadOptions& options)
{
    QVector<QStringList> rows;
    QString error;
    // A sheet that cannot be read becomes one problem placed at the file name, with no questions.
    if (!ReadSheetGrid(path, kSheet, &rows, &error)) {
        ReadResult result;
        result.Problems.append(Problem{options.FileName, error});
        return result;
    }
    return QuestionsFromGrid(rows, options);
}

bool WriteQuestionsXlsx(const QString& path, const QList<Question>& questions, bool withExample, QString* error)
{
    // libxlsxwriter writes the file itself: into a fresh file beside the
    // target, which then replaces it in one rename.
    QTemporaryFile temp(QFileInfo(path).absoluteDir().filePath(QStringLiteral(".tkbank-XXXXXX.xlsx")));
    // The temporary file is opened only to reserve a unique name and is closed again, because
    // libxlsxwriter opens the path itself; on any early return the QTemporaryFile destructor
    // removes it.
    if (!temp.open()) {
        *error = QStringLiteral("无法写入 %1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    temp.close();
    const QByteArray tempName = QFile::encodeName(temp.fileName());
    lxw_workbook* book = workbook_new(tempName.constData());
    if (!book) {
        *error = QStringLiteral("无法创建工作簿");
        return false;
    }
    const QByteArray sheetName = kSheet.toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName.constData());
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* wrap = workbook_add_format(book);
    format_set_text_wrap(wrap);
    format_set_align(wrap, LXW_ALIGN_VERTICAL_TOP);
    const QStringList head = headers();
    // ok carries the first failure forward: every later write loop tests it and stops, but
    // workbook_close still runs below to release the workbook.
    bool ok = sheet != nullptr;
    for (int c = 0; ok && c < head.size(); ++c)
        ok = worksheet_write_string(sheet, 0, lxw_col_t(c), head.at(c).toUtf8().constData(), bold) == LXW_NO_ERROR;
    if (ok) {
        // Widths are set by position: column 0 is the type, 1 the stem, and 2 through 1+MaxOptions
        // the options; 2+MaxOptions+2 is the explanation and 2+MaxOptions+4 the topic, so with
        // four options these are columns 8 and 10.
        worksheet_set_column(sheet, 0, 0, 8, nullptr);
        worksheet_set_column(sheet, 1, 1, 40, wrap);
        worksheet_set_column(sheet, 2, 1 + MaxOptions, 14, wrap);
        worksheet_set_column(sheet, 2 + MaxOptions + 2, 2 + MaxOptions + 2, 30, wrap);
        worksheet_set_column(sheet, 2 + MaxOptions + 4, 2 + MaxOptions + 4, 20, nullptr);
        worksheet_freeze_panes(sheet, 1, 0);
        // 题型 offers its three values and takes no other.
        static char single[] = "单选", multiple[] = "多选", judge[] = "判断";
        char* list[] = {single, multiple, judge, nullptr};
        lxw_data_validation validation{};
        validation.validate = LXW_VALIDATION_TYPE_LIST;
        validation.value_list = list;
        validation.show_error = LXW_VALIDATION_ON;
        // The list applies to column 0 from the first row under the header down to the last row
        // the format allows.
        ok = worksheet_data_validation_range(sheet, 1, 0, LXW_ROW_MAX - 1, 0, &validation) == LXW_NO_ERROR;
    }
    // A copy, so the sample can be prepended without touching the caller's list; each question is
    // written at row r + 1, leaving row 0 for the header.
    QList<Question> rows = questions;
    if (withExample) {
        Question example;
        example.Type = QuestionType::Single;
        example.Stem = kExample + QStringLiteral("世界上第一台电子数字计算机 ENIAC 诞生于哪一年？（以“【示例】”开头的行不会导入）");
        example.Options = {QStringLiteral("1943年"), QStringLiteral("1946年"), QStringLiteral("1949年"), QStringLiteral("1951年")};
        example.Answer = {1};
        example.Score = 2;
        example.Explanation = QStringLiteral("ENIAC 于 1946 年在美国宾夕法尼亚大学诞生。");
        example.Image.Name = QStringLiteral("eniac.png");
        example.Topic = QStringLiteral("专题一：计算机基础");
        rows.prepend(example);
    }
    for (int r = 0; ok && r < rows.size(); ++r) {
        const Question& q = rows.at(r);
        QStringList cells{TypeName(q.Type), q.Stem};
        for (int i = 0; i < MaxOptions; ++i)
            cells << (q.Type != QuestionType::Judge && i < q.Options.size() ? q.Options.at(i) : QString());
        // Judge answers are written as the option text, which the reader accepts back; other types
        // write AnswerText with any '|' removed.
        cells << (q.Type == QuestionType::Judge ? q.Options.value(q.Answer.value(0)) : AnswerText(q.Answer).remove(QLatin1Char('|')));
        cells << (q.Score > 0 ? numberText(q.Score) : QString()) << q.Explanation << q.Image.Name << q.Topic;
        for (int c = 0; ok && c < cells.size(); ++c) {
            if (cells.at(c).isEmpty())
                continue;
            bool isNumber = false;
            const double v = cells.at(c).toDouble(&isNumber);
            // Only a numeric 分值 is stored as a number; other cells that merely look numeric, such
            // as an option 42, stay strings so the sheet shows them as typed.
            ok = (head.at(c) == QStringLiteral("分值") && isNumber
                      ? worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(c), v, nullptr)
                      : worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(c), cells.at(c).toUtf8().constData(), nullptr))
                == LXW_NO_ERROR;
        }
    }
    // workbook_close writes the file and frees the workbook, so it runs even after a failed write;
    // either failure reports the path.
    const lxw_error closed = workbook_close(book);
    if (!ok || closed != LXW_NO_ERROR) {
        *error = QStringLiteral("无法写入 %1（%2）").arg(QDir::toNativeSeparators(path), QString::fromUtf8(lxw_strerror(closed)));
        return false;
    }
    const QByteArray target = QFile::encodeName(path);
    // The finished file takes the target's name only after it was written completely, so a failed
    // write never leaves a partial file at path.
    if (std::rename(tempName.constData(), target.constData()) != 0) {
        *error = QStringLiteral("无法写入 %1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    // After the rename, the temporary name no longer names this file, so auto-removal is turned
    // off.
    temp.setAutoRemove(false);
    return true;
}

} // namespace BankImport
