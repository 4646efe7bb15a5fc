# tkbank on a copy of the demo bank: import of every text format with the
# duplicates of the demo's questions skipped, a second import adding nothing,
# a broken file adding nothing, a dry run writing nothing.
set(copy ${WORK}/tkbank-bank.db)
set(files ${WORK}/tkbank-files)
file(REMOVE_RECURSE ${files})
file(COPY_FILE ${BANK} ${copy})
set(passed 0)
function(run expect_rc pattern)
  execute_process(COMMAND ${TKBANK} --bank ${copy} ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL expect_rc OR NOT "${out}${err}" MATCHES "${pattern}")
    message(FATAL_ERROR "tkbank ${ARGN}: rc=${rc}\n${out}${err}")
  endif()
  math(EXPR n "${passed} + 1")
  set(passed ${n} PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
endfunction()
function(count_is expected)
  execute_process(COMMAND ${TKSQL} --bank ${copy} "SELECT COUNT(*) AS N FROM T_QUESTION" OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "^N\n${expected}\n")
    message(FATAL_ERROR "question count: ${out}, expected ${expected}")
  endif()
endfunction()
count_is(45)
run(0 "导入 8 题：单选 3，多选 3，判断 2；图片 2；跳过 5\n题目编号：[0-9]+-[0-9]+\n$"
    import ${SRC}/bank/quiz.gift ${SRC}/bank/aiken.txt ${SRC}/bank/moodle.xml --subject 101 --files ${files} --skip-unsupported)
count_is(53)
file(GLOB pictures ${files}/img/*.png)
list(LENGTH pictures n)
if(NOT n EQUAL 2)
  message(FATAL_ERROR "pictures written: ${pictures}")
endif()
run(0 "导入 0 题：单选 0，多选 0，判断 0；图片 0；跳过 13"
    import ${SRC}/bank/quiz.gift ${SRC}/bank/aiken.txt ${SRC}/bank/moodle.xml --subject 101 --files ${files} --skip-unsupported)
# An unsupported type without --skip-unsupported, and a broken file: nothing added.
run(1 "错误：quiz.gift 第30行：不支持的题型 shortanswer\n.*未导入任何题目" import ${SRC}/bank/quiz.gift --subject 102 --files ${files})
file(WRITE ${WORK}/tkbank-broken.gift "第一题{=对 ~错}\n\n第二题\n{=对\n~错\n")
run(1 "错误：tkbank-broken.gift 第4行：缺少“}”\n未导入任何题目" import ${SRC}/bank/aiken.txt ${WORK}/tkbank-broken.gift --subject 102)
run(1 "科目 999 不存在" import ${SRC}/bank/aiken.txt --subject 999)
run(0 "^检查通过（未写入）：导入 3 题：单选 2，多选 1，判断 0；图片 0；跳过 0\n$" import ${SRC}/bank/aiken.txt --subject 102 --dry-run)
count_is(53)
run(2 "usage" import ${SRC}/bank/aiken.txt)
# The spreadsheet template: written whole, its example row imports nothing; the
# workbook saved by LibreOffice imports with its picture beside it.
file(REMOVE ${WORK}/tkbank-模板.xlsx)
run(0 "^已写出模板 " template ${WORK}/tkbank-模板.xlsx)
run(0 "^导入 0 题" import ${WORK}/tkbank-模板.xlsx --subject 102)
run(0 "与题库中的第 1003 题重复（已跳过）\n导入 5 题：单选 1，多选 2，判断 2；图片 1；跳过 1\n"
    import ${SRC}/bank/题库.xlsx --subject 102 --files ${files})
count_is(58)
run(1 "第3行：答案“E”不在选项中\n.*第9行：题干为空\n未导入任何题目" import ${SRC}/bank/题库-错误.xlsx --subject 102)
count_is(58)
# Export of the demo subject (its pictures from the demo file server) and the
# export imported into another subject: the same questions.
file(REMOVE_RECURSE ${WORK}/tkbank-导出.xml ${WORK}/tkbank-导出.xlsx ${WORK}/tkbank-导出_图片)
run(0 "^导出 8 题：单选 8，多选 0，判断 0；图片 2\n$" export --subject 201 ${WORK}/tkbank-导出.xml)
run(0 "^导出 8 题：单选 8，多选 0，判断 0；图片 2\n$" export --subject 201 ${WORK}/tkbank-导出.xlsx)
run(0 "^导入 8 题：单选 8，多选 0，判断 0；图片 2；跳过 0\n" import ${WORK}/tkbank-导出.xml --subject 301 --files ${files})
run(0 "\n导入 0 题：单选 0，多选 0，判断 0；图片 0；跳过 8\n" import ${WORK}/tkbank-导出.xlsx --subject 301 --files ${files})
# Pictures of subject 101 now lie in two folders: without the one, nothing is written.
run(1 "错误：题库中的第 [0-9]+ 题：图片“img/cpu-[0-9a-f]+.png”不存在\n.*未导出" export --subject 101 ${WORK}/tkbank-导出.xml)
run(1 "^错误：导出文件应为 .xml 或 .xlsx\n未导出\n$" export --subject 101 ${WORK}/tkbank-导出.txt)
# The demo's example files import whole, nothing skipped, nothing warned.
file(GLOB demo_files ${DEMO}/bank/示例*)
run(0 "^检查通过（未写入）：导入 13 题：单选 6，多选 3，判断 4；图片 2；跳过 0\n$" import ${demo_files} --subject 202 --dry-run)
# Mock papers: the same seed draws the same questions.
run(0 "^模拟卷“测验甲”（编号 [0-9]+）：9 题（单选 5，判断 2，操作 2），满分 [0-9]+，及格 30，60 分钟；种子 7\n题目编号："
    paper --subject 101 --name 测验甲 --time 60 --pass 30 --take 单选:5,判断:2,操作:2 --seed 7)
string(REGEX REPLACE ".*题目编号：" "" first "${out}")
run(0 "种子 7\n题目编号：" paper --subject 101 --name 测验乙 --time 60 --pass 30 --take 单选:5,判断:2,操作:2 --seed 7)
string(REGEX REPLACE ".*题目编号：" "" second "${out}")
if(NOT first STREQUAL second)
  message(FATAL_ERROR "seed 7 drew ${first} and ${second}")
endif()
run(0 "^模拟卷“专题测验”.*：2 题（多选 2）" paper --subject 101 --name 专题测验 --time 20 --pass 6 --take 多选:2 --from 专题一：计算机基础 专题三：网络)
run(1 "错误：操作题只有 3 道，不够 4 道\n未组卷" paper --subject 101 --name 测验丙 --time 60 --pass 30 --take 操作:4)
file(REMOVE_RECURSE ${copy} ${WORK}/tkbank-broken.gift ${WORK}/tkbank-模板.xlsx ${WORK}/tkbank-导出.xml ${WORK}/tkbank-导出.xlsx ${WORK}/tkbank-导出_图片)
file(REMOVE_RECURSE ${files})
message(STATUS "tkbank: ${passed} passed, 0 failed")
