-- Schema version 7: the question an unfinished exam was on when the window
-- closed (its answer row), so that continuing it shows that question again.

ALTER TABLE T_EXAM ADD COLUMN F_CURRENT_ANSWER_ID INTEGER;
