-- Schema version 10: a course video's length in seconds, so that the course
-- list can tell a short video ("4秒") from a long one; F_VIDEO_MINUTES stays
-- for banks that only know whole minutes.

ALTER TABLE T_VIDEO_COURSE ADD COLUMN F_VIDEO_SECONDS INTEGER;
