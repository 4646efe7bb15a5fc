-- Schema version 9: whether a mock exam is taken under exam conditions (1:
-- ends by itself when time is up, no reference before submission) or as
-- practice (0, every exam before this version).

ALTER TABLE T_EXAM ADD COLUMN F_EXAM_MODE INTEGER NOT NULL DEFAULT 0;

-- The records page tells the attempts under exam conditions apart.
DROP VIEW IF EXISTS V_USER_EXAM;
CREATE VIEW V_USER_EXAM AS
SELECT e.F_EXAM_ID, e.F_USER_ID, e.F_EXAM_KIND, e.F_PAPER_ID,
       COALESCE(e.F_SUBJECT_ID, p.F_SUBJECT_ID) AS F_SUBJECT_ID,
       p.F_PAPER_NAME, p.F_PASS_SCORE, p.F_EXAM_TIME,
       e.F_START_TIME, e.F_END_TIME, e.F_USED_SECONDS, e.F_TOTAL_SCORE, e.F_EXAM_MODE,
       (SELECT COUNT(*) FROM T_EXAM_ANSWER a JOIN T_QUESTION q ON q.F_QUESTION_ID = a.F_QUESTION_ID
        WHERE a.F_EXAM_ID = e.F_EXAM_ID) AS F_QUESTION_COUNT,
       (SELECT COUNT(*) FROM T_EXAM_ANSWER a JOIN T_QUESTION q ON q.F_QUESTION_ID = a.F_QUESTION_ID
        WHERE a.F_EXAM_ID = e.F_EXAM_ID AND a.F_ANSWER_STATUS = 1) AS F_ANSWERED_COUNT,
       COALESCE(p.F_PAPER_SCORE,
                (SELECT SUM(q.F_SCORE) FROM T_EXAM_ANSWER a JOIN T_QUESTION q ON q.F_QUESTION_ID = a.F_QUESTION_ID
                 WHERE a.F_EXAM_ID = e.F_EXAM_ID)) AS F_PAPER_SCORE
FROM T_EXAM e LEFT JOIN T_PAPER p ON p.F_PAPER_ID = e.F_PAPER_ID;
