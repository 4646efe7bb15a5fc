-- Question bank of 砚桥题库 on SQL Server: tables, views, the procedures
-- the client calls, and the client's own login. Run once on a new server:
--   sqlcmd -S host,7818 -U sa -v ClientPassword="..." -i TKDB.sql
-- then build the client with -DYQ_DB_USER=yq_client -DYQ_DB_PASSWORD=... .
-- The upgrade sections at the end also bring a server holding an earlier bank
-- up to date in place, and may run again.
SET NOCOUNT ON;
-- The filtered index UX_USER_TEL_NO can only be created with these on, and
-- sqlcmd starts with QUOTED_IDENTIFIER off.
SET QUOTED_IDENTIFIER ON;
SET ANSI_NULLS ON;
GO
IF DB_ID(N'TKDB') IS NULL CREATE DATABASE TKDB COLLATE Chinese_PRC_CI_AS;
GO
USE TKDB;
GO

-- One value per (id, flag): the client takes a pair that matches two rows for none.
CREATE TABLE T_SYS_PARAM (
  F_SPARAM_ID    INT NOT NULL,
  F_SPARAM_FLAG  INT NOT NULL,
  F_SPARAM_VALUE NVARCHAR(1000) COLLATE Chinese_PRC_CI_AS NULL,
  PRIMARY KEY (F_SPARAM_ID, F_SPARAM_FLAG)
);
CREATE TABLE T_USER (
  F_USER_ID   INT IDENTITY(1,1) PRIMARY KEY,
  F_USER_NAME NVARCHAR(100) COLLATE Chinese_PRC_CI_AS NULL,
  F_PASSWORD  NVARCHAR(100) COLLATE Chinese_PRC_CS_AS NULL,
  F_TEL_NO    NVARCHAR(50)  COLLATE Chinese_PRC_CI_AS NULL
);
-- One account per phone number: of two registrations racing for one number
-- the second insert is refused (the client then shows its registration
-- failure box). An account with no number yet does not count.
CREATE UNIQUE INDEX UX_USER_TEL_NO ON T_USER(F_TEL_NO) WHERE F_TEL_NO IS NOT NULL;
CREATE TABLE T_DICT_LEVEL (
  F_LEVEL_ID   INT IDENTITY(1,1) PRIMARY KEY,
  F_LEVEL_NAME NVARCHAR(100) COLLATE Chinese_PRC_CI_AS NULL,
  F_OPEN_FLAG  INT NULL
);
CREATE TABLE T_DICT_SUBJECT (
  F_SUBJECT_ID   INT IDENTITY(1,1) PRIMARY KEY,
  F_SUBJECT_NAME NVARCHAR(200) COLLATE Chinese_PRC_CI_AS NULL,
  F_LEVEL_ID     INT NULL REFERENCES T_DICT_LEVEL(F_LEVEL_ID),
  F_OPEN_FLAG    INT NULL
);
CREATE TABLE T_PAPER (
  F_PAPER_ID      INT IDENTITY(1,1) PRIMARY KEY,
  F_SUBJECT_ID    INT NULL REFERENCES T_DICT_SUBJECT(F_SUBJECT_ID),
  F_PAPER_TYPE_ID INT NULL,
  F_PAPER_INDEX   INT NULL,
  F_PAPER_NAME    NVARCHAR(200) COLLATE Chinese_PRC_CI_AS NULL,
  F_PAPER_SCORE   FLOAT NULL,
  F_PASS_SCORE    FLOAT NULL,
  F_EXAM_TIME     INT NULL
);
CREATE TABLE T_QUESTION (
  F_QUESTION_ID      INT IDENTITY(1,1) PRIMARY KEY,
  F_QUESTION_TYPE_ID INT NULL,
  F_QUESTION_TITLE   NVARCHAR(MAX) COLLATE Chinese_PRC_CI_AS NULL,
  F_SCORE            FLOAT NULL,
  F_QUESTION_TIMG    NVARCHAR(400) COLLATE Chinese_PRC_CI_AS NOT NULL DEFAULT N'',
  F_OPTION           NVARCHAR(MAX) COLLATE Chinese_PRC_CI_AS NOT NULL DEFAULT N'',
  F_OPTION_IMG       NVARCHAR(MAX) COLLATE Chinese_PRC_CI_AS NOT NULL DEFAULT N'',
  F_ANSWER           NVARCHAR(MAX) COLLATE Chinese_PRC_CS_AS NOT NULL DEFAULT N'',
  F_QUESTION_FILE    NVARCHAR(MAX) COLLATE Chinese_PRC_CI_AS NOT NULL DEFAULT N'',
  F_QUESTION_HTML    NVARCHAR(400) COLLATE Chinese_PRC_CI_AS NOT NULL DEFAULT N'',
  F_PARSE_INFO       NVARCHAR(MAX) COLLATE Chinese_PRC_CI_AS NOT NULL DEFAULT N'',
  F_PARASE_MP4       NVARCHAR(400) COLLATE Chinese_PRC_CI_AS NOT NULL DEFAULT N'',
  F_PARSE_IMG        NVARCHAR(400) COLLATE Chinese_PRC_CI_AS NOT NULL DEFAULT N''
);
CREATE TABLE T_PAPER_QUESTION (
  F_PAPER_ID       INT NOT NULL REFERENCES T_PAPER(F_PAPER_ID),
  F_QUESTION_ID    INT NOT NULL REFERENCES T_QUESTION(F_QUESTION_ID),
  F_QUESTION_INDEX INT NOT NULL,
  PRIMARY KEY (F_PAPER_ID, F_QUESTION_ID)
);
CREATE TABLE T_EXAM (
  F_EXAM_ID    INT IDENTITY(1,1) PRIMARY KEY,
  F_PAPER_ID   INT NOT NULL,
  F_USER_ID    INT NOT NULL,
  F_START_TIME DATETIME NOT NULL DEFAULT GETDATE()
);
CREATE TABLE T_EXAM_ANSWER (
  F_ANSWER_ID      INT IDENTITY(1,1) PRIMARY KEY NONCLUSTERED,
  F_EXAM_ID        INT NOT NULL REFERENCES T_EXAM(F_EXAM_ID),
  F_QUESTION_ID    INT NOT NULL,
  F_QUESTION_INDEX INT NOT NULL DEFAULT 0,
  F_USER_SCORE     FLOAT NULL,
  F_ANSWER_STATUS  INT NULL,
  F_MARK_STATUS    INT NULL,
  F_USER_ANSWER    NVARCHAR(100) COLLATE Chinese_PRC_CS_AS NULL,
  F_JUGE_FLAG      INT NULL,
  F_COMPLETE_FLAG  INT NULL
);
-- Clustered in paper order: the client reads one exam's rows through
-- V_EXAM_ANSWER with "WHERE F_EXAM_ID=" and no ORDER BY, and numbers the answer
-- sheet in the order they come. A seek on this key finds the exam's rows
-- together and yields them in (question index, answer key) order; a view
-- cannot promise an order itself (SQL Server ignores ORDER BY under TOP in a
-- view for the outer query, and the TOP kept the filter from reaching the
-- index, so every sheet load sorted the answers of all exams).
CREATE UNIQUE CLUSTERED INDEX CX_EXAM_ANSWER ON T_EXAM_ANSWER(F_EXAM_ID, F_QUESTION_INDEX, F_ANSWER_ID);
CREATE TABLE T_USER_COLLECT (
  F_COLLECT_ID  INT IDENTITY(1,1) PRIMARY KEY,
  F_SUBJECT_ID  INT NULL,
  F_QUESTION_ID INT NULL,
  F_USER_ID     INT NULL
);
CREATE TABLE T_DICT_CORRECT (
  F_CORRECT_ID   INT IDENTITY(1,1) PRIMARY KEY,
  F_CORRECT_NAME NVARCHAR(100) COLLATE Chinese_PRC_CI_AS NULL
);
CREATE TABLE T_USER_CORRECT (
  F_REPORT_ID     INT IDENTITY(1,1) PRIMARY KEY,
  F_QUESTION_ID   INT NULL,
  F_CORRECT_TITLE NVARCHAR(100) COLLATE Chinese_PRC_CI_AS NULL,
  F_CORRECT_INFO  NVARCHAR(MAX) COLLATE Chinese_PRC_CI_AS NULL,
  F_USER_ID       INT NULL,
  F_REPORT_TIME   DATETIME NOT NULL DEFAULT GETDATE()
);
CREATE TABLE T_ROLL_IMG (
  F_IMG_ID    INT IDENTITY(1,1) PRIMARY KEY,
  F_IMG_INDEX INT NULL,
  F_IMG_DATA  VARBINARY(MAX) NULL,
  F_INFO_URL  NVARCHAR(400) COLLATE Chinese_PRC_CI_AS NULL
);
CREATE TABLE T_LOGIN_RECORD (
  F_LOGIN_ID    INT IDENTITY(1,1) PRIMARY KEY,
  F_USER_ID     INT NULL,
  F_LOGIN_TOKEN NVARCHAR(64) COLLATE Chinese_PRC_CI_AS NULL,
  F_LOGIN_TIME  DATETIME NOT NULL DEFAULT GETDATE()
);
GO

CREATE VIEW V_SUBJECT_PAPER AS
SELECT p.F_PAPER_ID, p.F_SUBJECT_ID, p.F_PAPER_TYPE_ID, p.F_PAPER_INDEX, p.F_PAPER_NAME,
       (SELECT COUNT(*) FROM T_PAPER_QUESTION pq WHERE pq.F_PAPER_ID = p.F_PAPER_ID) AS F_QUESTION_COUNT,
       p.F_PAPER_SCORE, p.F_PASS_SCORE, p.F_EXAM_TIME
FROM T_PAPER p;
GO

-- No TOP and no ORDER BY: the filter on F_EXAM_ID reaches the clustered
-- index of T_EXAM_ANSWER, whose key is the paper order (see there).
CREATE VIEW V_EXAM_ANSWER AS
SELECT a.F_EXAM_ID, a.F_ANSWER_ID, a.F_QUESTION_ID, q.F_QUESTION_TYPE_ID, q.F_QUESTION_TITLE,
       q.F_SCORE, q.F_QUESTION_TIMG, q.F_OPTION, q.F_OPTION_IMG, q.F_ANSWER, a.F_USER_ANSWER,
       q.F_QUESTION_FILE, q.F_QUESTION_HTML, a.F_ANSWER_STATUS, a.F_MARK_STATUS, a.F_JUGE_FLAG,
       a.F_COMPLETE_FLAG, a.F_USER_SCORE
FROM T_EXAM_ANSWER a JOIN T_QUESTION q ON q.F_QUESTION_ID = a.F_QUESTION_ID;
GO

CREATE PROCEDURE P_CREATE_EXAM @PaperID INT, @UserID INT AS
BEGIN
  SET NOCOUNT ON;
  SET XACT_ABORT ON;
  IF NOT EXISTS (SELECT 1 FROM T_PAPER WHERE F_PAPER_ID = @PaperID)
  BEGIN
    SELECT CAST(NULL AS INT) AS F_EXAM_ID WHERE 1 = 0;
    RETURN;
  END;
  DECLARE @ExamID INT;
  BEGIN TRANSACTION;
  INSERT INTO T_EXAM (F_PAPER_ID, F_USER_ID) VALUES (@PaperID, @UserID);
  SET @ExamID = SCOPE_IDENTITY();
  INSERT INTO T_EXAM_ANSWER (F_EXAM_ID, F_QUESTION_ID, F_QUESTION_INDEX)
    SELECT @ExamID, F_QUESTION_ID, F_QUESTION_INDEX FROM T_PAPER_QUESTION
    WHERE F_PAPER_ID = @PaperID ORDER BY F_QUESTION_INDEX, F_QUESTION_ID;
  COMMIT TRANSACTION;
  SELECT @ExamID AS F_EXAM_ID;
END;
GO

CREATE PROCEDURE P_UserLogin @UserID INT, @LoginToken NVARCHAR(64) AS
BEGIN
  SET NOCOUNT ON;
  INSERT INTO T_LOGIN_RECORD (F_USER_ID, F_LOGIN_TOKEN) VALUES (@UserID, @LoginToken);
END;
GO

-- The file server's base URL, without a trailing "/". The deployer replaces
-- this placeholder with the real address; while it stands, every download and
-- picture of the client fails quietly.
INSERT INTO T_SYS_PARAM (F_SPARAM_ID, F_SPARAM_FLAG, F_SPARAM_VALUE)
VALUES (1, 0, N'http://files.example.invalid/yanqiao');
GO

-- The client's login and role: exactly the client's statements and the two
-- procedures, nothing else (no DELETE of users, no reading of reports or
-- login records, no schema changes). Views and procedures reach their tables
-- through ownership chaining, so those tables need no grant of their own.
IF SUSER_ID(N'yq_client') IS NULL
  CREATE LOGIN yq_client WITH PASSWORD = N'$(ClientPassword)', DEFAULT_DATABASE = TKDB, CHECK_POLICY = ON;
GO
CREATE USER yq_client FOR LOGIN yq_client;
CREATE ROLE yq_client_role;
ALTER ROLE yq_client_role ADD MEMBER yq_client;
GRANT SELECT ON T_SYS_PARAM TO yq_client_role;
GRANT SELECT ON T_USER TO yq_client_role;
GRANT INSERT ON T_USER TO yq_client_role;
GRANT UPDATE (F_PASSWORD) ON T_USER TO yq_client_role;
GRANT SELECT ON T_DICT_LEVEL TO yq_client_role;
GRANT SELECT ON T_DICT_SUBJECT TO yq_client_role;
GRANT SELECT ON V_SUBJECT_PAPER TO yq_client_role;
GRANT SELECT ON T_ROLL_IMG TO yq_client_role;
GRANT SELECT ON V_EXAM_ANSWER TO yq_client_role;
-- The answer and mark updates name their row by key.
GRANT SELECT (F_ANSWER_ID) ON T_EXAM_ANSWER TO yq_client_role;
GRANT UPDATE (F_USER_SCORE, F_ANSWER_STATUS, F_MARK_STATUS, F_USER_ANSWER) ON T_EXAM_ANSWER TO yq_client_role;
GRANT SELECT, INSERT, DELETE ON T_USER_COLLECT TO yq_client_role;
GRANT SELECT ON T_QUESTION TO yq_client_role;
GRANT SELECT ON T_DICT_CORRECT TO yq_client_role;
GRANT INSERT ON T_USER_CORRECT TO yq_client_role;
GRANT EXECUTE ON P_CREATE_EXAM TO yq_client_role;
GRANT EXECUTE ON P_UserLogin TO yq_client_role;
GO

-- Upgrade 2: what the exam record keeps for submission and for opening an exam
-- again (finish time, seconds used, total score), and the procedure that
-- submits an exam. Every statement checks first, so this section runs on a new
-- bank, on a bank of the first version holding data, and again, alike.
IF COL_LENGTH(N'T_EXAM', N'F_END_TIME') IS NULL ALTER TABLE T_EXAM ADD F_END_TIME DATETIME NULL;
IF COL_LENGTH(N'T_EXAM', N'F_USED_SECONDS') IS NULL ALTER TABLE T_EXAM ADD F_USED_SECONDS INT NULL;
IF COL_LENGTH(N'T_EXAM', N'F_TOTAL_SCORE') IS NULL ALTER TABLE T_EXAM ADD F_TOTAL_SCORE FLOAT NULL;
GO
IF OBJECT_ID(N'P_SUBMIT_EXAM', N'P') IS NULL EXEC (N'CREATE PROCEDURE P_SUBMIT_EXAM AS RETURN 0;');
GO
-- Completes an exam in one transaction and returns its result. Right and wrong
-- count answered choice and judgement questions (right: the full score); not
-- answered counts every row without a stored answer, Office questions
-- included. An exam already submitted keeps its finish time and total: the
-- same row comes back and nothing changes. An exam without a paper scores
-- against the sum of its questions and has no pass score.
ALTER PROCEDURE P_SUBMIT_EXAM @ExamID INT AS
BEGIN
  SET NOCOUNT ON;
  SET XACT_ABORT ON;
  BEGIN TRANSACTION;
  IF EXISTS (SELECT 1 FROM T_EXAM WITH (UPDLOCK, HOLDLOCK) WHERE F_EXAM_ID = @ExamID AND F_END_TIME IS NULL)
  BEGIN
    UPDATE T_EXAM_ANSWER SET F_COMPLETE_FLAG = 1, F_JUGE_FLAG = 1 WHERE F_EXAM_ID = @ExamID;
    UPDATE T_EXAM SET F_END_TIME = GETDATE(), F_USED_SECONDS = ISNULL(F_USED_SECONDS, 0),
      F_TOTAL_SCORE = (SELECT ISNULL(SUM(F_USER_SCORE), 0) FROM T_EXAM_ANSWER WHERE F_EXAM_ID = @ExamID)
    WHERE F_EXAM_ID = @ExamID;
  END;
  SELECT e.F_TOTAL_SCORE, ISNULL(p.F_PAPER_SCORE, s.F_SUM_SCORE) AS F_PAPER_SCORE, p.F_PASS_SCORE,
         s.F_QUESTION_COUNT, s.F_ANSWERED, s.F_RIGHT, s.F_WRONG, s.F_UNANSWERED, s.F_OFFICE, e.F_USED_SECONDS
  FROM T_EXAM e
  LEFT JOIN T_PAPER p ON p.F_PAPER_ID = e.F_PAPER_ID
  CROSS APPLY (
    SELECT COUNT(*) AS F_QUESTION_COUNT,
      ISNULL(SUM(CASE WHEN a.F_ANSWER_STATUS = 1 THEN 1 ELSE 0 END), 0) AS F_ANSWERED,
      ISNULL(SUM(CASE WHEN q.F_QUESTION_TYPE_ID IN (1, 2, 3) AND a.F_ANSWER_STATUS = 1
                       AND ISNULL(a.F_USER_SCORE, 0) >= ISNULL(q.F_SCORE, 0) THEN 1 ELSE 0 END), 0) AS F_RIGHT,
      ISNULL(SUM(CASE WHEN q.F_QUESTION_TYPE_ID IN (1, 2, 3) AND a.F_ANSWER_STATUS = 1
                       AND ISNULL(a.F_USER_SCORE, 0) < ISNULL(q.F_SCORE, 0) THEN 1 ELSE 0 END), 0) AS F_WRONG,
      ISNULL(SUM(CASE WHEN ISNULL(a.F_ANSWER_STATUS, 0) <> 1 THEN 1 ELSE 0 END), 0) AS F_UNANSWERED,
      ISNULL(SUM(CASE WHEN q.F_QUESTION_TYPE_ID = 4 THEN 1 ELSE 0 END), 0) AS F_OFFICE,
      ISNULL(SUM(q.F_SCORE), 0) AS F_SUM_SCORE
    FROM T_EXAM_ANSWER a LEFT JOIN T_QUESTION q ON q.F_QUESTION_ID = a.F_QUESTION_ID
    WHERE a.F_EXAM_ID = e.F_EXAM_ID) s
  WHERE e.F_EXAM_ID = @ExamID;
  COMMIT TRANSACTION;
END;
GO
-- The client stores the seconds used on its exam record and submits through
-- the procedure; nothing else of T_EXAM is open to it.
IF DATABASE_PRINCIPAL_ID(N'yq_client_role') IS NOT NULL
BEGIN
  GRANT SELECT (F_EXAM_ID, F_USER_ID, F_USED_SECONDS) ON T_EXAM TO yq_client_role;
  GRANT UPDATE (F_USED_SECONDS) ON T_EXAM TO yq_client_role;
  GRANT EXECUTE ON P_SUBMIT_EXAM TO yq_client_role;
END;
GO
