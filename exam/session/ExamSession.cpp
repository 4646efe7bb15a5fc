#include "ExamSession.h"

#include "AnswerJournal.h"

#include "AtomicFile.h"
#include "Clock.h"
#include "ExamLogic.h"
#include "OfficeQuestion.h"
#include "ProgramFolder.h"
#include "ReviewBook.h"
#include "UnDm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// QFiles/Pending/{ExamID}.ticks: "AnswerID=letters" of a question whose
// ticks were not stored yet.
QString ticksFile(int examId)
{
    return ProgramFolder() + QStringLiteral("QFiles/Pending/%1.ticks").arg(examId);
}

int userId()
{
    return Dm ? Dm->UserID : -1;
}

int subjectId()
{
    return Dm ? Dm->SubjectID : -1;
}

// On SQL Server the stores go through the answer journal.
bool journalled()
{
    return Dm && Dm->Journal;
}

} // namespace

bool TExamSession::readSheet(QString* error)
{
    m_sheet.Clear();
    if (ExamStore::ReadSheet(m_examId, &m_sheet, error)) {
        readRows();
        return true;
    }
    m_sheet.Clear();
    return false;
}

void TExamSession::readRows()
{
    // On SQL Server the whole exam is read once, so that a move needs the
    // server for nothing (its stores go through the journal). What cannot be
    // read now is read at each move, as on the embedded bank.
    m_rows.clear();
    m_collectedKnown = false;
    if (!journalled())
        return;
    QString error;
    if (!ExamStore::ReadQuestions(m_examId, &m_rows, &error))
        qWarning("questions of exam %d left to each move: %s", m_examId, qPrintable(error));
    m_collectedKnown = ExamStore::ReadCollectedSet(subjectId(), userId(), &m_collectedIds, &error);
}

void TExamSession::keepRow(const std::function<void(TExamQuestion& row)>& change)
{
    const auto row = m_rows.find(m_question.AnswerID);
    if (row != m_rows.end())
        change(*row);
}

void TExamSession::keepAnswer(int status, double score, const QString& answer)
{
    keepRow([&](TExamQuestion& row) {
        row.StoredStatus = status;
        row.StoredScore = score;
        row.StoredAnswer = answer;
        row.Mark = m_sheet.PendingMark();
    });
}

bool TExamSession::Start(int paperId, QString* error, bool examMode)
{
    m_sheet.Clear();
    m_question = TExamQuestion();
    m_review = false;
    m_examMode = false;
    m_paperId = paperId;
    m_examId = 0;
    if (!ExamStore::CreateExam(paperId, userId(), &m_examId, error))
        return false;
    // An exam whose conditions could not be kept is taken as practice.
    if (examMode)
        m_examMode = ExamStore::StoreExamMode(m_examId, true, error);
    // The time used counts from the creation of the exam, whether or not the
    // paper header can be read.
    m_usedBefore = 0;
    m_openedAt = Clock::Now();
    return readSheet(error);
}

bool TExamSession::Open(int examId, QString* error)
{
    m_examId = examId;
    m_question = TExamQuestion();
    m_review = false;
    int used = 0;
    int position = 0;
    m_resumeIndex = -1;
    m_examMode = false;
    if (!ExamStore::ReadExamRecord(examId, userId(), &used, &position, &m_examMode, error) || !readSheet(error)) {
        m_sheet.Clear();
        m_examId = 0;
        return false;
    }
    m_usedBefore = used;
    m_resumeIndex = position > 0 ? m_sheet.IndexOfAnswer(position) : -1;
    return true;
}

int TExamSession::OpeningIndex() const
{
    if (m_resumeIndex >= 0 && m_resumeIndex < m_sheet.Count())
        return m_resumeIndex;
    for (int i = 0; i < m_sheet.Count(); ++i) {
        if (m_sheet.Item(i).Status != 1)
            return i;
    }
    return m_sheet.Count() > 0 ? 0 : -1;
}

bool TExamSession::ReadPaperHeader(TPaperHeader* header, QString* error) const
{
    return ExamStore::ReadPaperHeader(m_paperId, header, error);
}

bool TExamSession::LoadQuestion(int index, QString* error)
{
    if (index < 0 || index >= m_sheet.Count())
        return false;
    const int answerId = m_sheet.Item(index).AnswerID;
    TExamQuestion row;
    const auto kept = m_rows.constFind(answerId);
    if (kept != m_rows.constEnd())
        row = *kept;
    else if (!ExamStore::ReadQuestion(m_examId, answerId, &row, error))
        return false;
    m_question = row;
    m_sheet.SetCurrent(index, row.QuestionID, row.Type, row.Mark, row.StoredAnswer);
    if (m_collectedKnown) {
        const int waiting = ExamStore::PendingCollected(subjectId(), row.QuestionID);
        m_collected = waiting >= 0 ? waiting == 1 : m_collectedIds.contains(row.QuestionID);
        return true;
    }
    // A failed collect test shows the question as not collected.
    m_collected = false;
    QString ignored;
    ExamStore::ReadCollected(subjectId(), row.QuestionID, userId(), &m_collected, &ignored);
    return true;
}

bool TExamSession::SaveChoice(const QString& answer, double* score, QString* error)
{
    const double points = ExamLogic::Score(answer, m_question.CorrectAnswer, m_question.Score);
    if (score)
        *score = points;
    const int status = answer.isEmpty() ? 0 : 1;
    const QString previous = m_sheet.Current() >= 0 ? m_sheet.Item(m_sheet.Current()).UserAnswer : QString();
    // On SQL Server the book's own statements go to the server directly: it
    // hears of an answer once the journal has sent the answer and found the
    // server answering, so that a move never waits on a slow or frozen server.
    if (serverCaughtUp())
        tellBook();
    if (!ExamStore::StoreAnswer(m_examId, m_question.AnswerID, points, status, m_sheet.PendingMark(), answer, error)) {
        m_sheet.StoreFailed();
        return false;
    }
    m_sheet.Stored(status, answer);
    keepAnswer(status, points, answer);
    QFile::remove(ticksFile(m_examId));
    // The wrong-answer book learns of every answer given; its failure never
    // fails the answer, which matters more (the book can be rebuilt from the
    // stored answers).
    m_bookBacklog << TBookEntry{m_question.QuestionID, m_question.Type, previous, answer, m_question.CorrectAnswer};
    if (!journalled())
        tellBook();
    return true;
}

bool TExamSession::serverCaughtUp() const
{
    return journalled() && Dm->Journal->Connected() && Dm->Journal->Pending() == 0;
}

void TExamSession::tellBook()
{
    for (const TBookEntry& e : std::as_const(m_bookBacklog)) {
        QString reviewError;
        if (!ReviewBook::AnswerStored(userId(), subjectId(), e.QuestionID, e.Type, e.Previous, e.Answer, e.Correct, &reviewError))
            qWarning("review state of question %d not updated: %s", e.QuestionID, qPrintable(reviewError));
    }
    m_bookBacklog.clear();
}

bool TExamSession::KeepTicks(const QString& answer, QString* error)
{
    if (m_review || m_examId <= 0 || m_question.AnswerID <= 0)
        return true;
    const QString file = ticksFile(m_examId);
    if (!QDir().mkpath(QFileInfo(file).path()) ||
        !WriteFileAtomically(file, QStringLiteral("%1=%2").arg(m_question.AnswerID).arg(answer).toUtf8())) {
        if (error)
            *error = QStringLiteral("无法保存当前题的选择");
        return false;
    }
    return true;
}

QString TExamSession::KeptTicks() const
{
    QFile file(ticksFile(m_examId));
    if (m_review || m_question.AnswerID <= 0 || !file.open(QIODevice::ReadOnly))
        return QString();
    const QString line = QString::fromUtf8(file.read(256)).trimmed();
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0 || line.left(eq).toInt() != m_question.AnswerID)
        return QString();
    const QString letters = line.mid(eq + 1);
    return letters == m_question.StoredAnswer ? QString() : letters;
}

bool TExamSession::SaveMark(QString* error)
{
    // The attempt's Office work is kept whenever its question is left.
    QString keepError;
    if (m_question.IsOffice() && !OfficeQuestion::KeepAttempt(m_examId, m_question.QuestionID, &keepError))
        qWarning("work on question %d not kept: %s", m_question.QuestionID, qPrintable(keepError));
    const int current = m_sheet.Current();
    if (current < 0 || m_sheet.PendingMark() == m_sheet.Item(current).Mark)
        return true;
    if (!ExamStore::StoreMark(m_examId, m_question.AnswerID, m_sheet.PendingMark(), error)) {
        m_sheet.StoreFailed();
        return false;
    }
    m_sheet.MarkStored();
    keepRow([this](TExamQuestion& row) { row.Mark = m_sheet.PendingMark(); });
    return true;
}

bool TExamSession::SaveOfficeScore(double got, bool answered, QString* error)
{
    const int current = m_sheet.Current();
    if (current < 0)
        return false;
    const int status = answered ? 1 : 0;
    const QString kept = m_sheet.Item(current).UserAnswer;
    if (!ExamStore::StoreAnswer(m_examId, m_question.AnswerID, got, status, m_sheet.PendingMark(), kept, error)) {
        m_sheet.StoreFailed();
        return false;
    }
    m_sheet.Stored(status, kept);
    keepAnswer(status, got, kept);
    return true;
}

bool TExamSession::SetCollected(bool collected, QString* error)
{
    if (!ExamStore::SetCollected(subjectId(), m_question.QuestionID, userId(), collected, error))
        return false;
    m_collected = collected;
    if (collected)
        m_collectedIds.insert(m_question.QuestionID);
    else
        m_collectedIds.remove(m_question.QuestionID);
    return true;
}

void TExamSession::StartClock(int usedSeconds, int limitSeconds)
{
    m_usedBefore = qMax(0, usedSeconds);
    m_limitSeconds = qMax(0, limitSeconds);
    m_openedAt = Clock::Now();
    // Without a limit the clock counts up from the time used: its "end" lies
    // that far in the past, and the clock text is the distance to it.
    m_endTime = m_openedAt.addSecs(qint64(m_limitSeconds > 0 ? m_limitSeconds - m_usedBefore : -m_usedBefore));
}

int TExamSession::UsedSeconds() const
{
    if (!m_openedAt.isValid())
        return m_usedBefore;
    return m_usedBefore + int(qMax<qint64>(0, m_openedAt.secsTo(Clock::Now())));
}

bool TExamSession::StoreUsedSeconds(QString* error)
{
    if (m_review || m_examId <= 0 || !m_openedAt.isValid())
        return true;
    if (!ExamStore::StoreUsedSeconds(m_examId, UsedSeconds(), error))
        return false;
    m_keptAt = Clock::Now();
    return true;
}

bool TExamSession::KeepUsedSeconds(int everySeconds, QString* error)
{
    // On SQL Server only through the journal: a direct store every 30 s
    // would hold the window whenever the server does not answer.
    if (!Dm || !Dm->DB1 || (Dm->DB1->engine() != DbEngine::Embedded && !Dm->Journal) || !m_openedAt.isValid())
        return true;
    const QDateTime since = m_keptAt.isValid() ? m_keptAt : m_openedAt;
    if (since.secsTo(Clock::Now()) < everySeconds)
        return true;
    return StoreUsedSeconds(error);
}

bool TExamSession::StorePosition(QString* error)
{
    if (m_review || m_examId <= 0 || m_question.AnswerID <= 0)
        return true;
    return ExamStore::StorePosition(m_examId, m_question.AnswerID, error);
}

void TExamSession::TellBookOnClosing()
{
    // The book hears of the last answers when the server takes them within a
    // moment; else it is rebuilt from the stored answers later.
    if (m_bookBacklog.isEmpty() || !journalled())
        return;
    if (Dm->Journal->Connected())
        Dm->Journal->WaitUntilEmpty(1000);
    if (serverCaughtUp())
        tellBook();
    else
        qWarning("review state of %d answers left to a rebuild: the server is behind", int(m_bookBacklog.size()));
    m_bookBacklog.clear();
}

bool TExamSession::SyncStores(QString* error)
{
    if (!journalled())
        return true;
    int left = 0;
    if (Dm->Journal->WaitUntilEmpty(kSyncWaitMs, 0, &left)) {
        if (serverCaughtUp())
            tellBook();
        return true;
    }
    if (error)
        *error = QStringLiteral("还有 %1 条答案未同步到服务器（%2），暂不能交卷；答案已保存在本机，请稍后再交卷。")
                     .arg(left)
                     .arg(Dm->Journal->StatusText());
    return false;
}

bool TExamSession::CheckOfficeQuestions(OfficeTally* tally, QString* error, const Runner& run, const Fetcher& fetch)
{
    // The rows read next must hold every answer given.
    if (!SyncStores(error))
        return false;
    QVector<TReviewRow> rows;
    if (!ExamStore::ReadReviewRows(m_examId, &rows, error))
        return false;
    // The points are read first, the files judged together, the scores and
    // the rows they came from stored last.
    struct Job
    {
        int Index = 0;
        double StoredScore = 0.0;
        OfficeQuestion::SubmissionCheck Check;
    };
    QVector<Job> jobs;
    for (const TReviewRow& row : std::as_const(rows)) {
        if (row.Type != 4)
            continue;
        Job job;
        job.Index = m_sheet.IndexOfAnswer(row.AnswerID);
        job.StoredScore = row.UserScore;
        if (job.Index < 0) {
            if (error)
                *error = QStringLiteral("答题卡中没有答案 %1").arg(row.AnswerID);
            return false;
        }
        if (!OfficeQuestion::PlanSubmissionCheck(m_examId, row.QuestionID, row.Score, &job.Check, error))
            return false;
        jobs << job;
    }
    // A question without points is compared with its reference files: those
    // never fetched are fetched now, all at once.
    QVector<TDownload> references;
    for (const Job& job : std::as_const(jobs)) {
        if (!job.Check.Points.isEmpty() || job.Check.Work.isEmpty())
            continue;
        const int answerId = m_sheet.Item(job.Index).AnswerID;
        TExamQuestion row = m_rows.value(answerId);
        QString readError;
        if (row.AnswerID == 0 && !ExamStore::ReadQuestion(m_examId, answerId, &row, &readError)) {
            qWarning("reference files of answer %d not fetched: %s", answerId, qPrintable(readError));
            continue;
        }
        references += OfficeQuestion::ReferenceDownloads(row);
    }
    if (!references.isEmpty() && Dm) {
        if (fetch)
            fetch(references);
        else
            DownloadFiles(Dm->FileBaseURL, references);
    }
    const auto judge = [&jobs] {
        for (Job& job : jobs)
            OfficeQuestion::JudgeSubmission(&job.Check);
    };
    if (run)
        run(judge);
    else
        judge();
    for (const Job& job : std::as_const(jobs)) {
        const TSheetItem& item = m_sheet.Item(job.Index);
        OfficeQuestion::Outcome outcome;
        outcome.HasPoints = !job.Check.Points.isEmpty();
        outcome.Report = job.Check.Report;
        outcome.Answered = job.Check.Answered;
        outcome.Differences = job.Check.Differences;
        // A question without points is left to the candidate: it earns
        // nothing here, but whether it was worked on and its comparison with
        // the reference go with the answer. One this attempt never opened
        // stays as it is.
        if (!outcome.HasPoints && !outcome.Answered && outcome.Differences.isEmpty())
            continue;
        const int status = outcome.Answered ? 1 : 0;
        const double score = outcome.HasPoints ? outcome.Report.got : job.StoredScore;
        if (!ExamStore::StoreOfficeAnswer(m_examId, item.AnswerID, score, status, item.Mark, item.UserAnswer,
                                          OfficeQuestion::StoredCheckText(outcome), error)) {
            tally->StoreFailed = true;
            return false;
        }
        m_sheet.Item(job.Index).Status = status;
        if (!outcome.HasPoints)
            continue;
        ++tally->Checked;
        tally->Got += job.Check.Report.got;
        tally->Score += job.Check.Score;
    }
    return true;
}

bool TExamSession::StoredCheck(OfficeQuestion::Outcome* outcome, QString* error) const
{
    *outcome = OfficeQuestion::Outcome();
    if (!m_question.IsOffice() || m_question.AnswerID <= 0)
        return false;
    QString text;
    if (!ExamStore::ReadCheckReport(m_examId, m_question.AnswerID, &text, error))
        return false;
    if (text.isEmpty() || !OfficeQuestion::ReadStoredCheck(text, outcome)) {
        // An exam submitted before the rows were kept, or a question left
        // untouched and without check points: nothing to show but that.
        *outcome = OfficeQuestion::Outcome();
        outcome->Differences << QStringLiteral("没有保存交卷时的检查结果。");
    }
    return true;
}

bool TExamSession::Submit(const OfficeTally& office, TExamResult* result, QString* error)
{
    // The time used goes onto the exam record first, and every store is on
    // the server; the procedure then completes the exam in one transaction
    // and reads its result.
    if (!ExamStore::StoreUsedSeconds(m_examId, UsedSeconds(), error) || !SyncStores(error)
        || !ExamStore::Submit(m_examId, result, error))
        return false;
    result->OfficeChecked = office.Checked;
    result->OfficeGot = office.Got;
    result->OfficeScore = office.Score;
    for (int i = 0; i < m_sheet.Count(); ++i) {
        m_sheet.Item(i).Complete = 1;
        m_sheet.Item(i).Judge = 1;
    }
    m_usedBefore = result->UsedSeconds;
    return true;
}

bool TExamSession::EnterReview(QString* error)
{
    m_review = true;
    readRows(); // as submission scored them
    QVector<TReviewRow> rows;
    if (!ExamStore::ReadReviewRows(m_examId, &rows, error))
        return false;
    for (const TReviewRow& row : std::as_const(rows)) {
        const int i = m_sheet.IndexOfAnswer(row.AnswerID);
        if (i < 0)
            continue;
        TSheetItem& item = m_sheet.Item(i);
        item.QuestionID = row.QuestionID;
        item.QuestionType = row.Type;
        item.UserScore = row.UserScore;
        item.Score = row.Score;
    }
    return true;
}
