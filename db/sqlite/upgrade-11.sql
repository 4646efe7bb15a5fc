-- Schema version 11: the rows of an Office question's check as they stood at
-- submission, kept with its answer, so that the review shows what was scored
-- and not whatever the candidate folder holds later.

ALTER TABLE T_EXAM_ANSWER ADD COLUMN F_CHECK_REPORT TEXT;
