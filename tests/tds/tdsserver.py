#!/usr/bin/python3
"""A small SQL Server stand-in for the client's tests: TDS 7.4 on loopback.

It answers PRELOGIN (no encryption) and LOGIN7 (login and password checked),
runs SQL batches on an in-memory SQLite bank built from db/sqlite/schema.sql,
and sends results the way SQL Server does: some text columns VARCHAR in the
Chinese_PRC collation (GBK bytes on the wire), the others NVARCHAR or
NVARCHAR(MAX) (PLP chunks), integers as INTN, numbers as FLTN, pictures as
VARBINARY(MAX). T-SQL is taken the way the embedded engine takes it: ISNULL
outside literals, the procedures written here; an insert's OUTPUT
INSERTED.col becomes SQLite's RETURNING col.

A second loopback port takes one JSON object per line and answers one:
  {"cmd": "drop"}                       close every client connection now
  {"cmd": "restart"}                    close everything, listen again on the same port
  {"cmd": "stop"} / {"cmd": "start"}    the server is down / up again
  {"cmd": "hang", "on": true}           accept connections but answer nothing
  {"cmd": "hang_on", "text": T}         the next batch containing T runs, then its
                                        connection answers nothing more
  {"cmd": "freeze", "on": true}         as a stopped server process: connections are
                                        taken, nothing is run and nothing answered
  {"cmd": "delay", "seconds": S}        answer every batch S seconds late
  {"cmd": "drop_on", "text": T, "run": B}  the next batch containing T closes its
                                        connection unanswered, after running it if B
  {"cmd": "stats"}                      logins so far and every batch received
  {"cmd": "sql", "sql": S}              S run directly on the bank, rows as lists
Start: tdsserver.py --schema FILE [--user U --password P] (the upgrade-N.sql
scripts beside FILE are run after it); it prints
"READY <tds port> <control port>" and ends when its standard input closes.
"""

import argparse
import decimal
import glob
import json
import os
import re
import socket
import sqlite3
import struct
import sys
import threading
import time
import datetime

# Packet types
PKT_BATCH, PKT_REPLY, PKT_ATTENTION, PKT_LOGIN7, PKT_PRELOGIN = 0x01, 0x04, 0x06, 0x10, 0x12
# DONE status bits
DONE_FINAL, DONE_MORE, DONE_ERROR, DONE_COUNT, DONE_ATTN = 0x00, 0x01, 0x02, 0x10, 0x20
CHINESE_PRC_CI_AS = bytes([0x04, 0x08, 0xD0, 0x00, 0x00])
PLP_CHUNK = 1001  # odd on purpose: chunks end in the middle of characters

# Column kinds, as a bank created by an older script may have them: short
# captions as VARCHAR (code page 936), the rest Unicode, paper scores DECIMAL(9,2).
INT, FLOAT, DECIMAL, BLOB = 'int', 'float', 'decimal', 'blob'
VARCHAR, VARCHAR_MAX, NVARCHAR, NVARCHAR_MAX = 'varchar', 'varchar(max)', 'nvarchar', 'nvarchar(max)'
COLUMN_KINDS = {
    'F_SPARAM_VALUE': (VARCHAR, 1000), 'F_USER_NAME': (VARCHAR, 100), 'F_TEL_NO': (VARCHAR, 50),
    'F_LEVEL_NAME': (VARCHAR, 100), 'F_SUBJECT_NAME': (VARCHAR, 200), 'F_CORRECT_NAME': (VARCHAR, 100),
    'F_CORRECT_TITLE': (VARCHAR, 100),
    'F_PARSE_INFO': (VARCHAR_MAX, 0), 'F_CORRECT_INFO': (VARCHAR_MAX, 0), 'F_OPTION': (VARCHAR_MAX, 0),
    'F_PASSWORD': (NVARCHAR, 100), 'F_PAPER_NAME': (NVARCHAR, 200), 'F_USER_ANSWER': (NVARCHAR, 100),
    'F_QUESTION_TIMG': (NVARCHAR, 400), 'F_QUESTION_HTML': (NVARCHAR, 400), 'F_PARASE_MP4': (NVARCHAR, 400),
    'F_PARSE_IMG': (NVARCHAR, 400), 'F_INFO_URL': (NVARCHAR, 400), 'F_LOGIN_TOKEN': (NVARCHAR, 64),
    'F_QUESTION_TITLE': (NVARCHAR_MAX, 0), 'F_OPTION_IMG': (NVARCHAR_MAX, 0), 'F_ANSWER': (NVARCHAR_MAX, 0),
    'F_QUESTION_FILE': (NVARCHAR_MAX, 0),
    'F_FILE_NAME': (NVARCHAR, 500), 'F_CHECK_KIND': (NVARCHAR, 50), 'F_CHECK_TARGET': (NVARCHAR, 500),
    'F_EXPECTED': (NVARCHAR, 500), 'F_CAPTION': (NVARCHAR, 200), 'F_POINTS': (FLOAT, 8),
    'F_PAPER_SCORE': (DECIMAL, 2), 'F_PASS_SCORE': (DECIMAL, 2), 'F_SCORE': (FLOAT, 8), 'F_USER_SCORE': (FLOAT, 8),
    'F_IMG_DATA': (BLOB, 0),
}
INT_COLUMNS = re.compile(r'^F_\w*(_ID|_FLAG|_INDEX|_COUNT|_TIME|_STATUS)$|^F_VERSION$')


class SqlError(Exception):
    def __init__(self, number, text, severity=16):
        super().__init__(text)
        self.number, self.text, self.severity = number, text, severity


# ---- T-SQL as the bank takes it -------------------------------------------

def pieces(sql):
    """(is_literal, text, unicode_prefix) pieces of a statement; literals without quotes."""
    out, i, start = [], 0, 0
    while i < len(sql):
        if sql[i] == "'":
            prefix = i > 0 and sql[i - 1] in 'Nn' and (i < 2 or not (sql[i - 2].isalnum() or sql[i - 2] == '_'))
            out.append((False, sql[start:i - 1] if prefix else sql[start:i], False))
            j, text = i + 1, []
            while j < len(sql):
                if sql[j] == "'":
                    if j + 1 < len(sql) and sql[j + 1] == "'":
                        text.append("'")
                        j += 2
                        continue
                    break
                text.append(sql[j])
                j += 1
            if j >= len(sql):
                raise SqlError(105, "Unclosed quotation mark after the character string '%s'." % ''.join(text))
            out.append((True, ''.join(text), prefix))
            i = start = j + 1
            continue
        i += 1
    out.append((False, sql[start:], False))
    return out


def code_page_936(text):
    # A literal without N is varchar in the database's code page: what GBK
    # cannot hold becomes '?', as on the server.
    return text.encode('gbk', errors='replace').decode('gbk')


def translate(sql, trancount=0):
    """One T-SQL batch as SQLite statements; @@TRANCOUNT is the session's."""
    statements, current, returning = [], [], []

    def output_clause(m):
        # INSERT ... OUTPUT INSERTED.col VALUES(...): the new row's column, as
        # SQLite's RETURNING gives it at the end of the statement.
        returning.append(m.group(1))
        return ' '

    def end_statement():
        statement = ''.join(current)
        if returning:
            statement = statement.rstrip() + ' RETURNING ' + ','.join(returning)
            del returning[:]
        statements.append(statement)

    for is_literal, text, unicode_prefix in pieces(sql):
        if is_literal:
            value = text if unicode_prefix else code_page_936(text)
            current.append("'" + value.replace("'", "''") + "'")
            continue
        text = re.sub(r'(?i)(?<![\w])ISNULL\(', 'IFNULL(', text)
        text = re.sub(r'(?<![\w])0[xX]([0-9A-Fa-f]*)', lambda m: "X'" + m.group(1) + "'", text)
        text = re.sub(r'(?i)\sOUTPUT\s+INSERTED\.(\w+)\s', output_clause, text)
        text = re.sub(r'(?i)@@TRANCOUNT\b', str(trancount), text)
        parts = text.split(';')
        for k, part in enumerate(parts):
            current.append(part)
            if k < len(parts) - 1:
                end_statement()
                current = []
    end_statement()
    return [s.strip() for s in statements if s.strip()]


def literal_value(token):
    token = token.strip()
    m = re.fullmatch(r"(?s)N?'(.*)'", token)
    if m:
        return m.group(1).replace("''", "'")
    return int(token)


# ---- Result encoding --------------------------------------------------------

def b_varchar(text):
    data = text.encode('utf-16-le')
    return bytes([len(data) // 2]) + data


def us_varchar(text):
    data = text.encode('utf-16-le')
    return struct.pack('<H', len(data) // 2) + data


def token(kind, body):
    return bytes([kind]) + struct.pack('<H', len(body)) + body


def done(kind, status, count=0, curcmd=0xC1):
    return bytes([kind]) + struct.pack('<HHQ', status, curcmd, count)


def message(number, text, severity=16, state=1, info=False):
    text = text[:2000]  # as the server, which cuts messages at 2047 characters
    body = struct.pack('<iBB', number, state, severity) + us_varchar(text) + b_varchar('TDSFIXTURE') + b_varchar('') + struct.pack('<i', 1)
    return token(0xAB if info else 0xAA, body)


def envchange(kind, new, old):
    return token(0xE3, bytes([kind]) + b_varchar(new) + b_varchar(old))


def column_kind(name, values):
    if name.upper() in COLUMN_KINDS:
        return COLUMN_KINDS[name.upper()]
    if INT_COLUMNS.match(name.upper()):
        return (INT, 8 if any(isinstance(v, int) and not -2**31 <= v < 2**31 for v in values) else 4)
    sample = next((v for v in values if v is not None), None)
    if isinstance(sample, bool) or isinstance(sample, int):
        return (INT, 8 if any(isinstance(v, int) and not -2**31 <= v < 2**31 for v in values) else 4)
    if isinstance(sample, float):
        return (FLOAT, 8)
    if isinstance(sample, bytes):
        return (BLOB, 0)
    return (NVARCHAR_MAX, 0) if sample is None or len(str(sample)) > 4000 else (NVARCHAR, 4000)


def type_info(kind, size):
    if kind == INT:
        return bytes([0x26, size])
    if kind == FLOAT:
        return bytes([0x6D, 8])
    if kind == DECIMAL:
        return bytes([0x6A, 5, 9, size])  # DECIMALN, 5 bytes, precision 9, scale
    if kind == BLOB:
        return bytes([0xA5]) + struct.pack('<H', 0xFFFF)
    if kind == VARCHAR:
        return bytes([0xA7]) + struct.pack('<H', size) + CHINESE_PRC_CI_AS
    if kind == VARCHAR_MAX:
        return bytes([0xA7]) + struct.pack('<H', 0xFFFF) + CHINESE_PRC_CI_AS
    if kind == NVARCHAR:
        return bytes([0xE7]) + struct.pack('<H', size * 2) + CHINESE_PRC_CI_AS
    return bytes([0xE7]) + struct.pack('<H', 0xFFFF) + CHINESE_PRC_CI_AS


def text_bytes(kind, value):
    if isinstance(value, bytes):
        value = value.decode('utf-8', errors='replace')
    text = str(value) if not isinstance(value, float) else repr(value)
    if kind in (VARCHAR, VARCHAR_MAX):
        return text.encode('gbk', errors='replace')
    return text.encode('utf-16-le')


def plp(data):
    if data is None:
        return struct.pack('<Q', 0xFFFFFFFFFFFFFFFF)
    out = [struct.pack('<Q', len(data))]
    for k in range(0, len(data), PLP_CHUNK):
        chunk = data[k:k + PLP_CHUNK]
        out.append(struct.pack('<I', len(chunk)) + chunk)
    out.append(struct.pack('<I', 0))
    return b''.join(out)


def value_bytes(kind, size, value):
    if kind == INT:
        if value is None:
            return b'\x00'
        number = int(value) if not isinstance(value, str) else int(float(value))
        return bytes([size]) + struct.pack('<i' if size == 4 else '<q', number)
    if kind == FLOAT:
        if value is None:
            return b'\x00'
        return b'\x08' + struct.pack('<d', float(value))
    if kind == DECIMAL:
        if value is None:
            return b'\x00'
        scaled = int((decimal.Decimal(str(value)) * 10 ** size).to_integral_value(decimal.ROUND_HALF_UP))
        return bytes([5, 1 if scaled >= 0 else 0]) + struct.pack('<I', abs(scaled))
    if kind == BLOB:
        if value is None:
            return plp(None)
        return plp(value if isinstance(value, bytes) else str(value).encode('utf-8'))
    if kind in (VARCHAR_MAX, NVARCHAR_MAX):
        return plp(None if value is None else text_bytes(kind, value))
    if value is None:
        return struct.pack('<H', 0xFFFF)
    data = text_bytes(kind, value)
    return struct.pack('<H', len(data)) + data


def result_set(names, rows):
    kinds = [column_kind(n, [r[c] for r in rows]) for c, n in enumerate(names)]
    meta = [struct.pack('<H', len(names))]
    for name, (kind, size) in zip(names, kinds):
        meta.append(struct.pack('<IH', 0, 0x0001) + type_info(kind, size) + b_varchar(name))
    out = [bytes([0x81]) + b''.join(meta)]
    for row in rows:
        out.append(b'\xD1' + b''.join(value_bytes(k, s, v) for (k, s), v in zip(kinds, row)))
    return b''.join(out)


# ---- The bank -----------------------------------------------------------------

class Bank:
    def __init__(self, schema_file):
        self.lock = threading.Lock()
        self.db = sqlite3.connect(':memory:', check_same_thread=False, isolation_level=None)
        self.tx_owner = None
        # The embedded bank's first schema and its upgrades, in version order.
        folder = os.path.dirname(os.path.abspath(schema_file))
        upgrades = sorted(glob.glob(os.path.join(folder, 'upgrade-*.sql')),
                          key=lambda p: int(re.sub(r'\D', '', os.path.basename(p)) or 0))
        for script in [schema_file] + upgrades:
            with open(script, encoding='utf-8') as f:
                self.db.executescript(f.read())
        # As on the server (TKDB.sql): one account per phone number.
        self.db.execute('CREATE UNIQUE INDEX UX_USER_TEL_NO ON T_USER(F_TEL_NO) WHERE F_TEL_NO IS NOT NULL')

    def raw(self, sql):
        with self.lock:
            cur = self.db.execute(sql)
            return [list(r) if not any(isinstance(v, bytes) for v in r) else [v.hex() if isinstance(v, bytes) else v for v in r]
                    for r in (cur.fetchall() if cur.description else [])]

    def batch(self, sql, conn=None):
        """The reply tokens for one batch (without the final DONE's status fixed up)."""
        out = []
        with self.lock:
            mine = self.db.in_transaction and self.tx_owner is conn
            try:
                statements = translate(sql, 1 if mine else 0)
            except SqlError as e:
                return [message(e.number, e.text, e.severity) + done(0xFD, DONE_ERROR)]
            for statement in statements:
                out.append(self.statement(statement))
            # A transaction belongs to the session that began it.
            self.tx_owner = (self.tx_owner or conn) if self.db.in_transaction else None
        return out or [done(0xFD, DONE_FINAL)]

    def end_session(self, conn):
        """As on the server: a session that ends rolls back its open transaction."""
        with self.lock:
            if self.tx_owner is conn and self.db.in_transaction:
                self.db.execute('ROLLBACK')
            if self.tx_owner is conn:
                self.tx_owner = None

    def statement(self, sql):
        head = sql.split(None, 1)[0].upper() if sql.split() else ''
        if head in ('SET', 'USE'):
            return done(0xFD, DONE_FINAL, curcmd=0xBE)
        if head in ('EXEC', 'EXECUTE'):
            return self.procedure(sql)
        try:
            cur = self.db.execute(sql)
        except sqlite3.Error as e:
            return self.error(e)
        if cur.description:
            names = [d[0] for d in cur.description]
            rows = cur.fetchall()
            return result_set(names, rows) + done(0xFD, DONE_COUNT, len(rows))
        curcmd = {'INSERT': 0xC3, 'UPDATE': 0xC5, 'DELETE': 0xC4}.get(head, 0xC1)
        return done(0xFD, DONE_COUNT, max(cur.rowcount, 0), curcmd)

    @staticmethod
    def error(e):
        text = str(e)
        if 'UNIQUE constraint failed' in text:
            number, text = 2601, "Cannot insert duplicate key row in object 'dbo.T_USER' with unique index 'UX_USER_TEL_NO'."
        elif 'syntax error' in text or 'no such' in text:
            number, text = 102, "Incorrect syntax: " + text
        else:
            number = 50000
        return message(number, text) + done(0xFD, DONE_ERROR)

    def procedure(self, sql):
        m = re.match(r'(?is)^\s*EXEC(?:UTE)?\s+(\w+)\s*(.*?)\s*$', sql)
        name, args = m.group(1), m.group(2)
        try:
            values = [literal_value(a) for a in re.findall(r"(?s)N?'(?:[^']|'')*'|[^,]+", args)] if args else []
        except ValueError:
            values = None
        try:
            if name.upper() == 'P_CREATE_EXAM':
                if values is None or len(values) != 2 or not all(isinstance(v, int) for v in values):
                    raise SqlError(8114, 'Error converting data type varchar to int.')
                tokens = self.create_exam(*values)
            elif name.upper() == 'P_SUBMIT_EXAM':
                if values is None or len(values) != 1 or not isinstance(values[0], int):
                    raise SqlError(8114, 'Error converting data type varchar to int.')
                tokens = self.submit_exam(values[0])
            elif name.upper() == 'P_CREATE_REVIEW_EXAM':
                if values is None or len(values) != 2 or not all(isinstance(v, int) for v in values):
                    raise SqlError(8114, 'Error converting data type varchar to int.')
                tokens = self.create_review_exam(*values)
            elif name.upper() == 'P_CREATE_TOPIC_EXAM':
                if values is None or len(values) != 3 or not all(isinstance(v, int) for v in values):
                    raise SqlError(8114, 'Error converting data type varchar to int.')
                tokens = self.create_topic_exam(*values)
            elif name.upper() == 'P_USERLOGIN':
                if values is None or len(values) != 2 or not isinstance(values[0], int):
                    raise SqlError(8114, 'Error converting data type varchar to int.')
                tokens = self.user_login(values[0], str(values[1]))
            else:
                raise SqlError(2812, "Could not find stored procedure '%s'." % name)
        except SqlError as e:
            return message(e.number, e.text, e.severity) + done(0xFD, DONE_ERROR, curcmd=0xE0)
        except sqlite3.Error as e:
            self.db.execute('ROLLBACK') if self.db.in_transaction else None
            return self.error(e)
        return tokens + struct.pack('<Bi', 0x79, 0) + done(0xFE, DONE_FINAL, curcmd=0xE0)

    def create_exam(self, paper, user):
        if not self.db.execute('SELECT COUNT(*) FROM T_PAPER WHERE F_PAPER_ID=?', (paper,)).fetchone()[0]:
            return result_set(['F_EXAM_ID'], []) + done(0xFF, DONE_MORE | DONE_COUNT, 0)
        self.db.execute('BEGIN')
        cur = self.db.execute('INSERT INTO T_EXAM(F_PAPER_ID,F_USER_ID,F_START_TIME) VALUES(?,?,?)',
                              (paper, user, datetime.datetime.now().isoformat(timespec='seconds')))
        exam = cur.lastrowid
        self.db.execute('INSERT INTO T_EXAM_ANSWER(F_EXAM_ID,F_QUESTION_ID,F_QUESTION_INDEX) '
                        'SELECT ?,F_QUESTION_ID,F_QUESTION_INDEX FROM T_PAPER_QUESTION WHERE F_PAPER_ID=? '
                        'ORDER BY F_QUESTION_INDEX,F_QUESTION_ID', (exam, paper))
        self.db.execute('COMMIT')
        return result_set(['F_EXAM_ID'], [(exam,)]) + done(0xFF, DONE_MORE | DONE_COUNT, 1)

    # The result row of P_SUBMIT_EXAM (TKDB.sql), in this bank's dialect.
    SUBMIT_RESULT = (
        'SELECT e.F_TOTAL_SCORE, IFNULL(p.F_PAPER_SCORE, s.F_SUM_SCORE) AS F_PAPER_SCORE, p.F_PASS_SCORE,'
        ' s.F_QUESTION_COUNT, s.F_ANSWERED, s.F_RIGHT, s.F_WRONG, s.F_UNANSWERED, s.F_OFFICE, e.F_USED_SECONDS,'
        ' s.F_PARTIAL, s.F_SELF_ASSESSED'
        ' FROM T_EXAM e LEFT JOIN T_PAPER p ON p.F_PAPER_ID = e.F_PAPER_ID'
        ' JOIN (SELECT COUNT(*) AS F_QUESTION_COUNT,'
        '  IFNULL(SUM(CASE WHEN r.F_STATUS = 1 THEN 1 ELSE 0 END), 0) AS F_ANSWERED,'
        '  IFNULL(SUM(CASE WHEN r.F_CLASS = 1 THEN 1 ELSE 0 END), 0) AS F_RIGHT,'
        '  IFNULL(SUM(CASE WHEN r.F_CLASS = 3 THEN 1 ELSE 0 END), 0) AS F_WRONG,'
        '  IFNULL(SUM(CASE WHEN r.F_CLASS = 4 THEN 1 ELSE 0 END), 0) AS F_UNANSWERED,'
        '  IFNULL(SUM(CASE WHEN r.F_TYPE = 4 THEN 1 ELSE 0 END), 0) AS F_OFFICE,'
        '  IFNULL(SUM(r.F_SCORE), 0) AS F_SUM_SCORE,'
        '  IFNULL(SUM(CASE WHEN r.F_CLASS = 2 THEN 1 ELSE 0 END), 0) AS F_PARTIAL,'
        '  IFNULL(SUM(CASE WHEN r.F_CLASS = 5 THEN 1 ELSE 0 END), 0) AS F_SELF_ASSESSED'
        '  FROM (SELECT q.F_QUESTION_TYPE_ID AS F_TYPE, q.F_SCORE, IFNULL(a.F_ANSWER_STATUS,0) AS F_STATUS,'
        '   CASE WHEN IFNULL(a.F_ANSWER_STATUS,0) <> 1 THEN 4'
        '    WHEN q.F_QUESTION_TYPE_ID = 4 AND c.F_QUESTION_ID IS NULL THEN 5'
        '    WHEN q.F_QUESTION_TYPE_ID IN (1,2,3,4) AND IFNULL(a.F_USER_SCORE,0) >= IFNULL(q.F_SCORE,0) THEN 1'
        '    WHEN q.F_QUESTION_TYPE_ID = 4 AND IFNULL(a.F_USER_SCORE,0) > 0 THEN 2'
        '    WHEN q.F_QUESTION_TYPE_ID IN (1,2,3,4) THEN 3 ELSE 0 END AS F_CLASS'
        '   FROM T_EXAM_ANSWER a LEFT JOIN T_QUESTION q ON q.F_QUESTION_ID = a.F_QUESTION_ID'
        '   LEFT JOIN (SELECT DISTINCT F_QUESTION_ID FROM T_QUESTION_CHECK) c ON c.F_QUESTION_ID = a.F_QUESTION_ID'
        '   WHERE a.F_EXAM_ID = ?) r) s'
        ' WHERE e.F_EXAM_ID = ?')

    def submit_exam(self, exam):
        # As on the server: one transaction; an exam submitted before keeps its
        # finish time and total, and the same row comes back.
        self.db.execute('BEGIN')
        row = self.db.execute('SELECT F_END_TIME FROM T_EXAM WHERE F_EXAM_ID=?', (exam,)).fetchone()
        if row is not None and row[0] is None:
            self.db.execute('UPDATE T_EXAM_ANSWER SET F_COMPLETE_FLAG=1,F_JUGE_FLAG=1 WHERE F_EXAM_ID=?', (exam,))
            self.db.execute('UPDATE T_EXAM SET F_END_TIME=?,F_USED_SECONDS=IFNULL(F_USED_SECONDS,0),'
                            'F_TOTAL_SCORE=(SELECT IFNULL(SUM(F_USER_SCORE),0) FROM T_EXAM_ANSWER WHERE F_EXAM_ID=?) '
                            'WHERE F_EXAM_ID=?',
                            (datetime.datetime.now().strftime('%Y-%m-%d %H:%M:%S'), exam, exam))
        cur = self.db.execute(self.SUBMIT_RESULT, (exam, exam))
        names = [d[0] for d in cur.description]
        rows = cur.fetchall()
        self.db.execute('COMMIT')
        return result_set(names, rows) + done(0xFF, DONE_MORE | DONE_COUNT, len(rows))

    def create_review_exam(self, subject, user):
        # As on the server (TKDB.sql): the questions due today or earlier on
        # the server's day, longest since the last review against the
        # stability first, at most 50; exam kind 3.
        today = datetime.date.today().isoformat()
        self.db.execute('BEGIN')
        questions = [r[0] for r in self.db.execute(
            'SELECT r.F_QUESTION_ID FROM T_QUESTION_REVIEW r JOIN T_QUESTION q ON q.F_QUESTION_ID=r.F_QUESTION_ID '
            'WHERE r.F_USER_ID=? AND r.F_SUBJECT_ID=? AND r.F_DUE_DATE<=? AND q.F_QUESTION_TYPE_ID IN (1,2,3) '
            'ORDER BY CAST(julianday(?) - julianday(r.F_LAST_REVIEW) AS REAL) / r.F_STABILITY DESC, '
            'r.F_DUE_DATE, r.F_QUESTION_ID LIMIT 50', (user, subject, today, today))]
        if not questions:
            self.db.execute('COMMIT')
            return result_set(['F_EXAM_ID', 'F_QUESTION_COUNT'], []) + done(0xFF, DONE_MORE | DONE_COUNT, 0)
        cur = self.db.execute('INSERT INTO T_EXAM(F_PAPER_ID,F_USER_ID,F_START_TIME,F_EXAM_KIND,F_SUBJECT_ID) VALUES(0,?,?,3,?)',
                              (user, datetime.datetime.now().isoformat(timespec='seconds'), subject))
        exam = cur.lastrowid
        for index, question in enumerate(questions, 1):
            self.db.execute('INSERT INTO T_EXAM_ANSWER(F_EXAM_ID,F_QUESTION_ID,F_QUESTION_INDEX) VALUES(?,?,?)',
                            (exam, question, index))
        self.db.execute('COMMIT')
        return result_set(['F_EXAM_ID', 'F_QUESTION_COUNT'], [(exam, len(questions))]) + done(0xFF, DONE_MORE | DONE_COUNT, 1)
    # The questions of P_CREATE_TOPIC_EXAM (TKDB.sql), in this bank's dialect.
    TOPIC_QUESTIONS = (
        'SELECT s.F_QUESTION_ID FROM V_STAT_QUESTION s'
        ' LEFT JOIN (SELECT a.F_QUESTION_ID, IFNULL(a.F_USER_SCORE,0) AS F_USER_SCORE,'
        '  ROW_NUMBER() OVER (PARTITION BY a.F_QUESTION_ID ORDER BY a.F_EXAM_ID DESC, a.F_ANSWER_ID DESC) AS F_RANK'
        '  FROM T_EXAM_ANSWER a JOIN T_EXAM e ON e.F_EXAM_ID=a.F_EXAM_ID'
        '  LEFT JOIN T_PAPER p ON p.F_PAPER_ID=e.F_PAPER_ID'
        '  WHERE COALESCE(e.F_SUBJECT_ID,p.F_SUBJECT_ID)=? AND e.F_USER_ID=? AND e.F_END_TIME IS NOT NULL'
        '  AND a.F_ANSWER_STATUS=1) l ON l.F_QUESTION_ID=s.F_QUESTION_ID AND l.F_RANK=1'
        ' LEFT JOIN T_PAPER_QUESTION o ON o.F_PAPER_ID=s.F_TOPIC_ID AND o.F_QUESTION_ID=s.F_QUESTION_ID'
        ' WHERE s.F_SUBJECT_ID=? AND s.F_TOPIC_ID=? AND (l.F_QUESTION_ID IS NULL OR l.F_USER_SCORE < s.F_SCORE)'
        ' ORDER BY IFNULL(o.F_QUESTION_INDEX,0), s.F_QUESTION_ID')

    def create_topic_exam(self, subject, user, topic):
        names = ['F_EXAM_ID', 'F_QUESTION_COUNT']
        questions = [r[0] for r in self.db.execute(self.TOPIC_QUESTIONS, (subject, user, subject, topic)).fetchall()]
        if not questions:
            return result_set(names, []) + done(0xFF, DONE_MORE | DONE_COUNT, 0)
        self.db.execute('BEGIN')
        cur = self.db.execute('INSERT INTO T_EXAM(F_PAPER_ID,F_USER_ID,F_START_TIME,F_EXAM_KIND,F_SUBJECT_ID) VALUES(0,?,?,4,?)',
                              (user, datetime.datetime.now().isoformat(timespec='seconds'), subject))
        exam = cur.lastrowid
        for i, q in enumerate(questions):
            self.db.execute('INSERT INTO T_EXAM_ANSWER(F_EXAM_ID,F_QUESTION_ID,F_QUESTION_INDEX) VALUES(?,?,?)', (exam, q, i + 1))
        self.db.execute('COMMIT')
        return result_set(names, [(exam, len(questions))]) + done(0xFF, DONE_MORE | DONE_COUNT, 1)

    def user_login(self, user, login_token):
        self.db.execute('INSERT INTO T_LOGIN_RECORD(F_USER_ID,F_LOGIN_TOKEN,F_LOGIN_TIME) VALUES(?,?,?)',
                        (user, login_token, datetime.datetime.now().isoformat(timespec='seconds')))
        return done(0xFF, DONE_MORE)


# ---- The wire -----------------------------------------------------------------

class Closed(Exception):
    pass


class Connection:
    def __init__(self, server, sock):
        self.server, self.sock = server, sock
        self.packet_size = 4096

    def read_exact(self, n):
        data = b''
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise Closed()
            data += chunk
        return data

    def read_message(self):
        kind, payload = None, b''
        while True:
            header = self.read_exact(8)
            kind, status, length = header[0], header[1], struct.unpack('>H', header[2:4])[0]
            payload += self.read_exact(length - 8)
            if status & 0x01:
                return kind, payload

    def send(self, kind, payload):
        room = self.packet_size - 8
        parts = [payload[k:k + room] for k in range(0, len(payload), room)] or [b'']
        for n, part in enumerate(parts):
            last = n == len(parts) - 1
            self.sock.sendall(struct.pack('>BBHHBB', kind, 1 if last else 0, len(part) + 8, 0, (n + 1) % 256, 0) + part)

    def run(self):
        try:
            if self.server.hanging or self.server.frozen:
                while True:
                    self.read_exact(1)
            kind, payload = self.read_message()
            if kind != PKT_PRELOGIN:
                return
            self.send(PKT_REPLY, self.prelogin_reply())
            kind, payload = self.read_message()
            if kind != PKT_LOGIN7 or not self.login(payload):
                return
            while True:
                kind, payload = self.read_message()
                if kind == PKT_ATTENTION:
                    self.send(PKT_REPLY, done(0xFD, DONE_ATTN))
                elif kind == PKT_BATCH:
                    if not self.batch(payload):
                        return
                else:
                    self.send(PKT_REPLY, message(4002, 'The incoming tabular data stream (TDS) protocol stream is incorrect.', 20)
                              + done(0xFD, DONE_ERROR))
        except (Closed, OSError):
            pass
        finally:
            self.server.bank.end_session(self)
            self.server.forget(self)
            try:
                self.sock.close()
            except OSError:
                pass

    @staticmethod
    def prelogin_reply():
        options = [(0x00, bytes([15, 0, 0x07, 0xD0, 0, 0])),  # version
                   (0x01, bytes([0x02])),                      # encryption not supported
                   (0x02, bytes([0])),                         # instance
                   (0x03, b''),                                # thread id
                   (0x04, bytes([0]))]                         # no MARS
        offset = len(options) * 5 + 1
        head, body = b'', b''
        for kind, data in options:
            head += struct.pack('>BHH', kind, offset + len(body), len(data))
            body += data
        return head + b'\xFF' + body

    def login(self, p):
        def field(at):
            offset, chars = struct.unpack('<HH', p[at:at + 4])
            return p[offset:offset + chars * 2]
        self.packet_size = max(512, min(32767, struct.unpack('<I', p[8:12])[0] or 4096))
        user = field(40).decode('utf-16-le')
        password = bytes(((b ^ 0xA5) >> 4) | (((b ^ 0xA5) & 0x0F) << 4) for b in field(44)).decode('utf-16-le')
        database = field(68).decode('utf-16-le') or 'TKDB'
        if user != self.server.user or password != self.server.password:
            self.send(PKT_REPLY, message(18456, "Login failed for user '%s'." % user, 14) + done(0xFD, DONE_ERROR))
            return False
        if database.upper() != 'TKDB':
            self.send(PKT_REPLY, message(4060, 'Cannot open database "%s" requested by the login. The login failed.' % database, 11)
                      + done(0xFD, DONE_ERROR))
            return False
        self.server.count_login()
        reply = (envchange(1, 'TKDB', 'master')
                 + message(5701, "Changed database context to 'TKDB'.", 0, info=True)
                 + token(0xE3, bytes([7, 5]) + CHINESE_PRC_CI_AS + b'\x00')
                 + envchange(2, 'us_english', '')
                 + token(0xAD, bytes([1]) + bytes([0x74, 0, 0, 0x04]) + b_varchar('Microsoft SQL Server') + bytes([15, 0, 0x07, 0xD0]))
                 + envchange(4, str(self.packet_size), str(self.packet_size))
                 + done(0xFD, DONE_FINAL))
        self.send(PKT_REPLY, reply)
        return True

    def batch(self, payload):
        headers = struct.unpack('<I', payload[:4])[0] if len(payload) >= 4 else 0
        sql = payload[headers:].decode('utf-16-le', errors='replace')
        if self.server.frozen:
            while True:
                self.read_exact(1)
        action = self.server.note_batch(sql)
        if action == 'drop':
            return False
        replies = self.server.bank.batch(sql, self)
        if action == 'drop after run':
            return False
        if self.server.hanging or action == 'hang after run':
            while True:
                self.read_exact(1)
        if self.server.delay:
            # A client that gives up meanwhile sends an attention; it is read
            # and acknowledged after this answer, as the server does.
            time.sleep(self.server.delay)
        # Every DONE but the batch's last one says more follows.
        out = b''
        for n, reply in enumerate(replies):
            if n < len(replies) - 1:
                reply = reply[:-12] + struct.pack('<H', struct.unpack('<H', reply[-12:-10])[0] | DONE_MORE) + reply[-10:]
            out += reply
        self.send(PKT_REPLY, out)
        return True


class Server:
    def __init__(self, bank, user, password):
        self.bank, self.user, self.password = bank, user, password
        self.lock = threading.Lock()
        self.connections = set()
        self.listener = None
        self.port = 0
        self.hanging = False
        self.frozen = False
        self.delay = 0.0
        self.drop_on = None
        self.hang_on = None
        self.logins = 0
        self.batches = []

    def start(self):
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(('127.0.0.1', self.port))
        listener.listen(16)
        self.port = listener.getsockname()[1]
        self.listener = listener
        threading.Thread(target=self.accept, args=(listener,), daemon=True).start()

    def accept(self, listener):
        while True:
            try:
                sock, _ = listener.accept()
            except OSError:
                return
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            conn = Connection(self, sock)
            with self.lock:
                self.connections.add(conn)
            threading.Thread(target=conn.run, daemon=True).start()

    def forget(self, conn):
        with self.lock:
            self.connections.discard(conn)

    def count_login(self):
        with self.lock:
            self.logins += 1

    def note_batch(self, sql):
        with self.lock:
            self.batches.append(sql)
            if self.drop_on and self.drop_on[0] in sql:
                run = self.drop_on[1]
                self.drop_on = None
                return 'drop after run' if run else 'drop'
            if self.hang_on and self.hang_on in sql:
                self.hang_on = None
                return 'hang after run'
        return None

    def drop(self):
        with self.lock:
            conns = list(self.connections)
        for conn in conns:
            try:
                conn.sock.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            conn.sock.close()

    def stop(self):
        if self.listener:
            try:
                self.listener.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            self.listener.close()
            self.listener = None
        self.drop()

    def control(self, request):
        cmd = request.get('cmd')
        if cmd == 'drop':
            self.drop()
        elif cmd == 'restart':
            self.stop()
            self.start()
        elif cmd == 'stop':
            self.stop()
        elif cmd == 'start':
            if not self.listener:
                self.start()
        elif cmd == 'hang':
            self.hanging = bool(request.get('on', True))
        elif cmd == 'hang_on':
            with self.lock:
                self.hang_on = request['text']
        elif cmd == 'freeze':
            self.frozen = bool(request.get('on', True))
        elif cmd == 'delay':
            self.delay = float(request.get('seconds', 0))
        elif cmd == 'drop_on':
            with self.lock:
                self.drop_on = (request['text'], bool(request.get('run', False)))
        elif cmd == 'stats':
            with self.lock:
                return {'ok': True, 'logins': self.logins, 'batches': list(self.batches)}
        elif cmd == 'sql':
            try:
                return {'ok': True, 'rows': self.bank.raw(request['sql'])}
            except sqlite3.Error as e:
                return {'ok': False, 'error': str(e)}
        else:
            return {'ok': False, 'error': 'unknown command'}
        return {'ok': True}


def serve_control(server, listener):
    while True:
        sock, _ = listener.accept()
        with sock, sock.makefile('rwb') as f:
            for line in f:
                try:
                    answer = server.control(json.loads(line.decode('utf-8')))
                except Exception as e:  # the test sees what went wrong
                    answer = {'ok': False, 'error': repr(e)}
                f.write(json.dumps(answer, ensure_ascii=False).encode('utf-8') + b'\n')
                f.flush()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--schema', required=True)
    parser.add_argument('--user', default='sa')
    parser.add_argument('--password', default='kebrotylvamp4863')
    args = parser.parse_args()
    server = Server(Bank(args.schema), args.user, args.password)
    server.start()
    control = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    control.bind(('127.0.0.1', 0))
    control.listen(4)
    threading.Thread(target=serve_control, args=(server, control), daemon=True).start()
    print('READY %d %d' % (server.port, control.getsockname()[1]), flush=True)
    # Ends with the test that started it.
    sys.stdin.read()


if __name__ == '__main__':
    main()
