-- Schema version 3: the pages of the main window. Exams without a paper
-- (practice of collected or of wrongly answered questions) carry their kind
-- and subject; the subject's course videos; the lists of the exams and of the
-- collected questions of a user.
ALTER TABLE T_EXAM ADD COLUMN F_EXAM_KIND INTEGER NOT NULL DEFAULT 0;
ALTER TABLE T_EXAM ADD COLUMN F_SUBJECT_ID INTEGER;
CREATE INDEX IX_EXAM_USER ON T_EXAM(F_USER_ID, F_EXAM_ID);

CREATE TABLE T_VIDEO_COURSE (
  F_VIDEO_ID      INTEGER PRIMARY KEY AUTOINCREMENT,
  F_SUBJECT_ID    INTEGER NOT NULL,
  F_VIDEO_INDEX   INTEGER NOT NULL DEFAULT 0,
  F_VIDEO_NAME    TEXT,
  F_VIDEO_FILE    TEXT,
  F_VIDEO_MINUTES INTEGER
);
CREATE INDEX IX_VIDEO_COURSE_SUBJECT ON T_VIDEO_COURSE(F_SUBJECT_ID, F_VIDEO_INDEX);

-- One row per exam: its subject (the paper's, or its own without a paper),
-- the paper header, the stored progress, and the question and answer counts.
-- Without a paper the full score is the sum of the questions' points.
CREATE VIEW V_USER_EXAM AS
SELECT e.F_EXAM_ID, e.F_USER_ID, e.F_EXAM_KIND, e.F_PAPER_ID,
       COALESCE(e.F_SUBJECT_ID, p.F_SUBJECT_ID) AS F_SUBJECT_ID,
       p.F_PAPER_NAME, p.F_PASS_SCORE, p.F_EXAM_TIME,
       e.F_START_TIME, e.F_END_TIME, e.F_USED_SECONDS, e.F_TOTAL_SCORE,
       (SELECT COUNT(*) FROM T_EXAM_ANSWER a JOIN T_QUESTION q ON q.F_QUESTION_ID = a.F_QUESTION_ID
        WHERE a.F_EXAM_ID = e.F_EXAM_ID) AS F_QUESTION_COUNT,
       (SELECT COUNT(*) FROM T_EXAM_ANSWER a JOIN T_QUESTION q ON q.F_QUESTION_ID = a.F_QUESTION_ID
        WHERE a.F_EXAM_ID = e.F_EXAM_ID AND a.F_ANSWER_STATUS = 1) AS F_ANSWERED_COUNT,
       COALESCE(p.F_PAPER_SCORE,
                (SELECT SUM(q.F_SCORE) FROM T_EXAM_ANSWER a JOIN T_QUESTION q ON q.F_QUESTION_ID = a.F_QUESTION_ID
                 WHERE a.F_EXAM_ID = e.F_EXAM_ID)) AS F_PAPER_SCORE
FROM T_EXAM e LEFT JOIN T_PAPER p ON p.F_PAPER_ID = e.F_PAPER_ID;

-- One row per collected question of a user in a subject, however often it was
-- collected, keyed by its first collection; with the first paper of the
-- subject that holds it.
CREATE VIEW V_USER_COLLECT AS
SELECT g.F_COLLECT_ID, g.F_SUBJECT_ID, g.F_USER_ID, g.F_QUESTION_ID, q.F_QUESTION_TYPE_ID, q.F_QUESTION_TITLE,
       (SELECT p.F_PAPER_NAME FROM T_PAPER_QUESTION pq JOIN T_PAPER p ON p.F_PAPER_ID = pq.F_PAPER_ID
        WHERE pq.F_QUESTION_ID = g.F_QUESTION_ID AND p.F_SUBJECT_ID = g.F_SUBJECT_ID
        ORDER BY p.F_PAPER_TYPE_ID, p.F_PAPER_INDEX, p.F_PAPER_ID LIMIT 1) AS F_PAPER_NAME
FROM (SELECT MIN(F_COLLECT_ID) AS F_COLLECT_ID, F_SUBJECT_ID, F_USER_ID, F_QUESTION_ID
      FROM T_USER_COLLECT GROUP BY F_SUBJECT_ID, F_USER_ID, F_QUESTION_ID) g
JOIN T_QUESTION q ON q.F_QUESTION_ID = g.F_QUESTION_ID;
