-- Schema version 8: the figures of the statistics page, aggregated here so
-- that the page reads a handful of rows whatever the size of the history.
-- Topic keys: a topic-practice paper's id; 0 for questions that only mock
-- papers hold ("其他"); -1, -2, -3 for Word, Excel and PowerPoint operation
-- questions.

CREATE INDEX IF NOT EXISTS IX_PAPER_QUESTION_QUESTION ON T_PAPER_QUESTION(F_QUESTION_ID, F_PAPER_ID);
CREATE INDEX IF NOT EXISTS IX_PAPER_SUBJECT ON T_PAPER(F_SUBJECT_ID, F_PAPER_TYPE_ID, F_PAPER_INDEX);

-- A question's topic in a subject: the first topic-practice paper of the
-- subject that holds it.
CREATE VIEW V_QUESTION_TOPIC AS
SELECT F_QUESTION_ID, F_SUBJECT_ID, F_PAPER_ID AS F_TOPIC_ID FROM (
  SELECT pq.F_QUESTION_ID, p.F_SUBJECT_ID, p.F_PAPER_ID,
         ROW_NUMBER() OVER (PARTITION BY pq.F_QUESTION_ID, p.F_SUBJECT_ID ORDER BY p.F_PAPER_INDEX, p.F_PAPER_ID) AS F_RANK
  FROM T_PAPER_QUESTION pq JOIN T_PAPER p ON p.F_PAPER_ID = pq.F_PAPER_ID
  WHERE p.F_PAPER_TYPE_ID = 1) t
WHERE F_RANK = 1;

-- Every question of a subject's papers once, with its topic key, its points and
-- the points of its check points (its own points when it has none). An Office
-- question's skill is the kind of its file; a document that is neither a
-- workbook nor a presentation counts as Word.
CREATE VIEW V_STAT_QUESTION AS
SELECT s.F_SUBJECT_ID, s.F_QUESTION_ID, q.F_QUESTION_TYPE_ID, IFNULL(q.F_SCORE, 0) AS F_SCORE,
       CASE WHEN q.F_QUESTION_TYPE_ID = 4 THEN
              CASE WHEN q.F_QUESTION_FILE LIKE '%.xls%' THEN -2 WHEN q.F_QUESTION_FILE LIKE '%.ppt%' THEN -3 ELSE -1 END
            ELSE IFNULL(t.F_TOPIC_ID, 0) END AS F_TOPIC_ID,
       IFNULL((SELECT SUM(c.F_POINTS) FROM T_QUESTION_CHECK c WHERE c.F_QUESTION_ID = s.F_QUESTION_ID), IFNULL(q.F_SCORE, 0)) AS F_POINTS
FROM (SELECT DISTINCT p.F_SUBJECT_ID, pq.F_QUESTION_ID
      FROM T_PAPER_QUESTION pq JOIN T_PAPER p ON p.F_PAPER_ID = pq.F_PAPER_ID) s
JOIN T_QUESTION q ON q.F_QUESTION_ID = s.F_QUESTION_ID
LEFT JOIN V_QUESTION_TOPIC t ON t.F_QUESTION_ID = s.F_QUESTION_ID AND t.F_SUBJECT_ID = s.F_SUBJECT_ID;

-- The questions of the subject's papers in their order, with their topic keys
-- and the papers' headers: the topics' names and the mock papers' composition.
CREATE VIEW V_STAT_PAPER_ITEM AS
SELECT p.F_PAPER_ID, p.F_SUBJECT_ID, p.F_PAPER_TYPE_ID, p.F_PAPER_INDEX, p.F_PAPER_NAME, p.F_PAPER_SCORE, p.F_PASS_SCORE,
       pq.F_QUESTION_INDEX, pq.F_QUESTION_ID, s.F_QUESTION_TYPE_ID, s.F_SCORE, s.F_TOPIC_ID
FROM T_PAPER p JOIN T_PAPER_QUESTION pq ON pq.F_PAPER_ID = p.F_PAPER_ID
JOIN V_STAT_QUESTION s ON s.F_SUBJECT_ID = p.F_SUBJECT_ID AND s.F_QUESTION_ID = pq.F_QUESTION_ID;

-- One row per submitted exam: its subject, paper, finish time
-- ('yyyy-MM-dd hh:mm:ss'), seconds used and total.
CREATE VIEW V_STAT_EXAM AS
SELECT e.F_EXAM_ID, e.F_USER_ID, COALESCE(e.F_SUBJECT_ID, p.F_SUBJECT_ID) AS F_SUBJECT_ID, e.F_EXAM_KIND, e.F_PAPER_ID,
       IFNULL(p.F_PAPER_TYPE_ID, 0) AS F_PAPER_TYPE_ID, p.F_PAPER_NAME, p.F_PAPER_SCORE, p.F_PASS_SCORE,
       substr(replace(e.F_END_TIME, 'T', ' '), 1, 19) AS F_FINISHED,
       IFNULL(e.F_USED_SECONDS, 0) AS F_USED_SECONDS, IFNULL(e.F_TOTAL_SCORE, 0) AS F_TOTAL_SCORE
FROM T_EXAM e LEFT JOIN T_PAPER p ON p.F_PAPER_ID = e.F_PAPER_ID
WHERE e.F_END_TIME IS NOT NULL;

-- The answers given in submitted exams, per user, subject, day of submission
-- and topic key: for choice and judgement questions the answers and the right
-- ones (full points), for Office questions the answers, their check points and
-- the points passed (the share of the question's score the answer earned).
CREATE VIEW V_STAT_TOPIC_DAY AS
SELECT F_USER_ID, F_SUBJECT_ID, F_DAY, F_TOPIC_ID,
       COUNT(*) AS F_ANSWERED,
       SUM(F_RIGHT) AS F_RIGHT,
       SUM(F_POINTS) AS F_POINTS,
       SUM(F_PASSED) AS F_PASSED
FROM (
  SELECT e.F_USER_ID, COALESCE(e.F_SUBJECT_ID, p.F_SUBJECT_ID) AS F_SUBJECT_ID, substr(e.F_END_TIME, 1, 10) AS F_DAY,
         IFNULL(s.F_TOPIC_ID, CASE WHEN q.F_QUESTION_TYPE_ID = 4 THEN -1 ELSE 0 END) AS F_TOPIC_ID,
         CASE WHEN q.F_QUESTION_TYPE_ID <> 4 AND IFNULL(a.F_USER_SCORE, 0) >= IFNULL(q.F_SCORE, 0) THEN 1 ELSE 0 END AS F_RIGHT,
         CASE WHEN q.F_QUESTION_TYPE_ID = 4 THEN IFNULL(s.F_POINTS, IFNULL(q.F_SCORE, 0)) ELSE 0 END AS F_POINTS,
         CASE WHEN q.F_QUESTION_TYPE_ID = 4 AND IFNULL(q.F_SCORE, 0) > 0 THEN
                IFNULL(s.F_POINTS, q.F_SCORE) * MIN(1.0, MAX(0.0, IFNULL(a.F_USER_SCORE, 0) * 1.0 / q.F_SCORE))
              ELSE 0 END AS F_PASSED
  FROM T_EXAM e
  LEFT JOIN T_PAPER p ON p.F_PAPER_ID = e.F_PAPER_ID
  JOIN T_EXAM_ANSWER a ON a.F_EXAM_ID = e.F_EXAM_ID
  JOIN T_QUESTION q ON q.F_QUESTION_ID = a.F_QUESTION_ID
  LEFT JOIN V_STAT_QUESTION s ON s.F_SUBJECT_ID = COALESCE(e.F_SUBJECT_ID, p.F_SUBJECT_ID) AND s.F_QUESTION_ID = a.F_QUESTION_ID
  WHERE e.F_END_TIME IS NOT NULL AND a.F_ANSWER_STATUS = 1) x
GROUP BY F_USER_ID, F_SUBJECT_ID, F_DAY, F_TOPIC_ID;
