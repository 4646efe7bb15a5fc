-- Schema version 9: whether a mock exam is taken under exam conditions (1:
-- ends by itself when time is up, no reference before submission) or as
-- practice (0, every exam before this version).

ALTER TABLE T_EXAM ADD COLUMN F_EXAM_MODE INTEGER NOT NULL DEFAULT 0;
