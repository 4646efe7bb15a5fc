-- Schema version 2: what the exam record keeps for submission and for opening
-- an exam again. F_END_TIME is the finish time ('yyyy-MM-dd hh:mm:ss', set at
-- submission), F_USED_SECONDS the seconds spent (stored whenever the exam
-- window closes, and at submission), F_TOTAL_SCORE the sum of the answer rows'
-- F_USER_SCORE at submission (NULL before).
ALTER TABLE T_EXAM ADD COLUMN F_END_TIME TEXT;
ALTER TABLE T_EXAM ADD COLUMN F_USED_SECONDS INTEGER;
ALTER TABLE T_EXAM ADD COLUMN F_TOTAL_SCORE REAL;
