-- Schema version 5: one form for every stored time ('yyyy-MM-dd hh:mm:ss'),
-- so that times compare and sort as text. Earlier versions wrote some of
-- them as 'yyyy-MM-ddThh:mm:ss'.

UPDATE T_EXAM SET F_START_TIME = REPLACE(SUBSTR(F_START_TIME, 1, 19), 'T', ' ')
 WHERE F_START_TIME LIKE '____-__-__T__:__:__%';
UPDATE T_EXAM SET F_END_TIME = REPLACE(SUBSTR(F_END_TIME, 1, 19), 'T', ' ')
 WHERE F_END_TIME LIKE '____-__-__T__:__:__%';
UPDATE T_LOGIN_RECORD SET F_LOGIN_TIME = REPLACE(SUBSTR(F_LOGIN_TIME, 1, 19), 'T', ' ')
 WHERE F_LOGIN_TIME LIKE '____-__-__T__:__:__%';
UPDATE T_USER_CORRECT SET F_REPORT_TIME = REPLACE(SUBSTR(F_REPORT_TIME, 1, 19), 'T', ' ')
 WHERE F_REPORT_TIME LIKE '____-__-__T__:__:__%';
