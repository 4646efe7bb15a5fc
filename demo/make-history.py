#!/usr/bin/python3
"""A few weeks of practice history for a demo account, written into a copy of
an embedded bank, so that the statistics page has something to show.

  demo/make-history.py BANK COPY [--user 1] [--subject 101] [--weeks 4] [--seed 7]

The candidate practises the subject's topic papers on most days and sits a
mock paper about twice a week; he gets better with practice, faster in some
topics than in others. Every exam is submitted, its answers scored as the
client scores them (a choice or judgement question full or nothing, an Office
question a share of its points). BANK is left as it is.
"""

import argparse
import datetime
import math
import random
import shutil
import sqlite3


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('bank')
    parser.add_argument('copy')
    parser.add_argument('--user', type=int, default=1)
    parser.add_argument('--subject', type=int, default=101)
    parser.add_argument('--weeks', type=int, default=4)
    parser.add_argument('--seed', type=int, default=7)
    args = parser.parse_args()
    if args.copy == args.bank:
        parser.error('COPY must differ from BANK')
    shutil.copyfile(args.bank, args.copy)
    rng = random.Random(args.seed)
    db = sqlite3.connect(args.copy)
    papers = db.execute('SELECT F_PAPER_ID, F_PAPER_TYPE_ID FROM T_PAPER WHERE F_SUBJECT_ID=? ORDER BY F_PAPER_TYPE_ID, F_PAPER_INDEX',
                        (args.subject,)).fetchall()
    if not papers:
        parser.error('no papers in subject %d' % args.subject)
    questions = {}
    for paper, _ in papers:
        questions[paper] = db.execute(
            'SELECT q.F_QUESTION_ID, q.F_QUESTION_TYPE_ID, q.F_SCORE, q.F_ANSWER, q.F_OPTION FROM T_PAPER_QUESTION pq '
            'JOIN T_QUESTION q ON q.F_QUESTION_ID=pq.F_QUESTION_ID WHERE pq.F_PAPER_ID=? ORDER BY pq.F_QUESTION_INDEX',
            (paper,)).fetchall()
    topics = [p for p, kind in papers if kind == 1]
    mocks = [p for p, kind in papers if kind == 2]
    # Ability per question kind and topic: a start and a pace of learning.
    start = {key: rng.uniform(-0.8, 0.5) for key in topics + ["word", "excel", "ppt"]}
    pace = {key: rng.uniform(0.01, 0.05) for key in start}
    practised = {key: 0 for key in start}

    def skill(question):
        qid, kind, score, answer, option = question
        return answer.lower().split('.')[-1][:3] if kind == 4 else None

    def key_of(question, paper):
        kind_file = skill(question)
        if kind_file is not None:
            return {'doc': 'word', 'xls': 'excel', 'ppt': 'ppt'}.get(kind_file, 'word')
        return paper if paper in topics else rng.choice(topics)

    def chance(key):
        ability = start[key] + 2.5 * (1 - math.exp(-pace[key] * practised[key]))
        return 1 / (1 + math.exp(-ability))

    def wrong_answer(answer, option):
        letters = [chr(ord('A') + i) for i in range(max(2, len(option.split('|'))))]
        others = [l for l in letters if l not in answer.split('|')]
        return rng.choice(others) if others else 'A'

    today = datetime.datetime.now().replace(second=0, microsecond=0)
    first_day = today - datetime.timedelta(days=7 * args.weeks)
    exams = 0
    for day in range(7 * args.weeks):
        date = first_day + datetime.timedelta(days=day, hours=rng.randint(8, 20), minutes=rng.randint(0, 59))
        sessions = []
        if rng.random() < 0.3 or (day % 7 == 6):
            sessions.append(rng.choice(mocks))
        if rng.random() < 0.75:
            sessions.append(rng.choice(topics))
        for paper in sessions:
            used = 0
            total = 0.0
            cur = db.execute('INSERT INTO T_EXAM(F_PAPER_ID,F_USER_ID,F_START_TIME,F_EXAM_KIND) VALUES(?,?,?,0)',
                             (paper, args.user, date.strftime('%Y-%m-%dT%H:%M:%S')))
            exam = cur.lastrowid
            for index, question in enumerate(questions[paper], 1):
                qid, kind, score, answer, option = question
                key = key_of(question, paper)
                p = chance(key)
                practised[key] += 1
                if kind == 4:
                    parts = sum(1 for _ in range(5) if rng.random() < p)
                    got = score * parts / 5
                    given = ''
                    used += rng.randint(300, 700)
                else:
                    right = rng.random() < p
                    got = score if right else 0
                    given = answer if right else wrong_answer(answer, option)
                    used += rng.randint(20, 70)
                total += got
                db.execute('INSERT INTO T_EXAM_ANSWER(F_EXAM_ID,F_QUESTION_ID,F_QUESTION_INDEX,F_USER_SCORE,F_ANSWER_STATUS,'
                           'F_MARK_STATUS,F_USER_ANSWER,F_JUGE_FLAG,F_COMPLETE_FLAG) VALUES(?,?,?,?,1,0,?,1,1)',
                           (exam, qid, index, got, given))
            end = date + datetime.timedelta(seconds=used)
            db.execute('UPDATE T_EXAM SET F_END_TIME=?, F_USED_SECONDS=?, F_TOTAL_SCORE=? WHERE F_EXAM_ID=?',
                       (end.strftime('%Y-%m-%d %H:%M:%S'), used, total, exam))
            date = end + datetime.timedelta(minutes=rng.randint(10, 90))
            exams += 1
    db.commit()
    db.close()
    print('make-history: %d submitted exams for user %d in subject %d over %d weeks in %s'
          % (exams, args.user, args.subject, args.weeks, args.copy))


if __name__ == '__main__':
    main()
