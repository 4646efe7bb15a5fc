# tkstats on a copy of the demo bank: a user without exams, then one submitted
# mock paper; a wrong call.
set(copy ${WORK}/tkstats-bank.db)
file(COPY_FILE ${BANK} ${copy})
function(run tool expect_rc pattern)
  execute_process(COMMAND ${tool} ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL expect_rc OR NOT "${out}${err}" MATCHES "${pattern}")
    message(FATAL_ERROR "${tool} ${ARGN}: rc=${rc}\n${out}${err}")
  endif()
endfunction()
# No exams: every topic of the subject unanswered, and what is missing.
run(${TKSTATS} 0 "^topic\t专题一：计算机基础知识\t0/0\t-\n.*office\tWord\t0/0\t-\n.*readiness\t-\t再完成 1 次模拟考试、再练习 30 道题后显示\n$"
  --bank ${copy} --user 1 --subject 101)
# One submitted mock: 1001 right, 1006 wrong (both of 专题一), the Word question 15 of its 20 points.
run(${TKSQL} 0 "^OK\n$" --bank ${copy} "INSERT INTO T_EXAM(F_EXAM_ID,F_PAPER_ID,F_USER_ID,F_START_TIME,F_END_TIME,F_USED_SECONDS,F_TOTAL_SCORE) VALUES(900,3,1,'2026-11-01T10:00:00','2026-11-01 10:40:00',2400,17)")
run(${TKSQL} 0 "^OK\n$" --bank ${copy} "INSERT INTO T_EXAM_ANSWER(F_EXAM_ID,F_QUESTION_ID,F_QUESTION_INDEX,F_USER_SCORE,F_ANSWER_STATUS) VALUES(900,1001,1,2,1),(900,1006,2,0,1),(900,2001,9,15,1)")
run(${TKSTATS} 0 "^mock\t2026-11-01\t一级 MS Office 模拟卷（一）\t17/56\n.*topic\t专题一：计算机基础知识\t1/2\t50%\n.*office\tWord\t15/20\t75%\n.*readiness\t-\t再练习 28 道题后显示\n$"
  --bank ${copy} --user 1 --subject 101)
# Another user sees none of it.
run(${TKSTATS} 0 "^topic\t专题一：计算机基础知识\t0/0\t-\n" --bank ${copy} --user 2 --subject 101)
run(${TKSTATS} 2 "usage: tkstats" --bank ${copy} --user 1)
run(${TKSTATS} 2 "usage: tkstats" --bank ${copy} --user x --subject 101)
file(REMOVE ${copy})
message(STATUS "tkstats: 6 passed, 0 failed")
