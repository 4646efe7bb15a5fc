# tkcheck on the demo bank: the reference files score full marks, the untouched
# material does not, a comparison with itself finds nothing, bad use says how.
set(fs ${PROGRAM}/FileServer/office)
function(run expect_rc pattern)
  execute_process(COMMAND ${TKCHECK} ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL expect_rc OR NOT "${out}${err}" MATCHES "${pattern}")
    message(FATAL_ERROR "tkcheck ${ARGN}: rc=${rc}\n${out}${err}")
  endif()
endfunction()
run(0 "^1\t标题段落：字体\t黑体\t黑体\tpass\t2\n.*\ntotal\t20/20\n$" --bank ${BANK} 2001 ${fs}/word01/answer/计算机发展简史.docx)
run(0 "\tfail\t0\n.*total\t[0-9]+/20\n$" --bank ${BANK} 2001 ${fs}/word01/计算机发展简史.docx)
run(0 "total\t20/20\n$" --bank ${BANK} 2002 ${fs}/excel01/answer/销售统计.xlsx)
run(0 "4\t第2张幻灯片：切换效果\t推进\t无\tfail\t0\n" --bank ${BANK} 2003 ${fs}/ppt01/信息技术基础.pptx)
run(0 "cannot\t0\n.*total\t0/20\n.*信息技术基础.pptx：文件无法读取，请先保存并关闭文档" --bank ${BANK} 2003 ${WORK}/不存在.pptx)
run(0 "^与参考答案一致\n$" --reference ${fs}/excel01/answer/销售统计.xlsx ${fs}/excel01/answer/销售统计.xlsx)
run(0 "^销售统计!B6：公式 无，参考答案 =SUM\\(B2:B5\\)\n" --reference ${fs}/excel01/answer/销售统计.xlsx ${fs}/excel01/销售统计.xlsx)
run(2 "usage: tkcheck" 2001)
# A document still open in an office suite is checked as saved, and said to be open.
file(REMOVE_RECURSE ${WORK}/tkcheck-open)
file(COPY ${fs}/word01/answer/计算机发展简史.docx DESTINATION ${WORK}/tkcheck-open)
file(WRITE "${WORK}/tkcheck-open/.~lock.计算机发展简史.docx#" ",someone,host,01.01.2026 10:00,file:///x;")
run(0 "total	20/20
计算机发展简史.docx 仍在 Office 中打开，检查的是最后一次保存的内容；请先保存。
$" --bank ${BANK} 2001 ${WORK}/tkcheck-open/计算机发展简史.docx)
file(REMOVE_RECURSE ${WORK}/tkcheck-open)
message(STATUS "tkcheck: 9 passed, 0 failed")
