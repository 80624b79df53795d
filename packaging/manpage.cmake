# Writes a compressed man page from a program's own --help text, so the page
# and the program never say different things.
#   cmake -DPROGRAM=<binary> -DNAME=<name> -DSUMMARY=<one line> -DVERSION=<v> -DOUT=<file.1.gz> -P manpage.cmake
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed (${code})")
endif()
# troff: a backslash is written \e; a line may not start with a dot or an apostrophe.
string(REPLACE "\\" "\\e" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
string(TOUPPER "${NAME}" upper)
string(TIMESTAMP month "%Y-%m" UTC)
file(WRITE "${OUT}.tmp"
  ".TH ${upper} 1 \"${month}\" \"Табель ${VERSION}\" \"Команды пользователя\"\n"
  ".SH ИМЯ\n${NAME} \\- ${SUMMARY}\n"
  ".SH ОПИСАНИЕ\n.nf\n${help}.fi\n")
execute_process(COMMAND gzip -9nf "${OUT}.tmp" RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "gzip failed")
endif()
file(RENAME "${OUT}.tmp.gz" "${OUT}")
