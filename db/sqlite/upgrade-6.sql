-- Schema version 6: the wrong-answer book. One review state per user,
-- subject and question (FSRS-5 memory: stability in days, difficulty 1..10),
-- the day of the last review and the day it is due again ('yyyy-MM-dd',
-- local calendar days); no due date once the question has left the book.

CREATE TABLE IF NOT EXISTS T_QUESTION_REVIEW (
  F_USER_ID     INTEGER NOT NULL,
  F_SUBJECT_ID  INTEGER NOT NULL,
  F_QUESTION_ID INTEGER NOT NULL,
  F_STABILITY   REAL NOT NULL,
  F_DIFFICULTY  REAL NOT NULL,
  F_LAST_REVIEW TEXT NOT NULL,
  F_DUE_DATE    TEXT,
  F_REPS        INTEGER NOT NULL DEFAULT 0,
  F_LAPSES      INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (F_USER_ID, F_SUBJECT_ID, F_QUESTION_ID)
);
CREATE INDEX IF NOT EXISTS IX_QUESTION_REVIEW_DUE ON T_QUESTION_REVIEW(F_USER_ID, F_SUBJECT_ID, F_DUE_DATE);
