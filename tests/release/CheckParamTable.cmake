# The manual's parameter table is what tarvo-paramtable prints; the tool finds its place only
# between the markers, and can put a stale table right.
#   PARAMTABLE: the tool; MANUAL: docs/manual.md; WORK_DIR: made empty here

cmake_policy(VERSION 3.25)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/home)
set(ENV{HOME} ${WORK_DIR}/home)
set(ENV{XDG_CONFIG_HOME} ${WORK_DIR}/home/.config)

# run(args...): sets status, out and err.
macro(run)
    execute_process(COMMAND ${PARAMTABLE} ${ARGN}
        RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
endmacro()

run(--check ${MANUAL})
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${err}")
endif()

# A copy whose table has gone stale is found out, and --update puts it right without touching
# the text around it.
file(READ ${MANUAL} manual)
string(REPLACE "| 4 | Volume |" "| 4 | Loudness |" stale "${manual}")
if(stale STREQUAL manual)
    message(FATAL_ERROR "the manual's table has no row for parameter 4, Volume")
endif()
file(WRITE ${WORK_DIR}/stale.md "${stale}")
run(--check ${WORK_DIR}/stale.md)
if(status EQUAL 0 OR NOT err MATCHES "differs.*--update")
    message(FATAL_ERROR "a stale table was not reported with the way to regenerate it: ${err}")
endif()
run(--update ${WORK_DIR}/stale.md)
file(READ ${WORK_DIR}/stale.md updated)
if(NOT status EQUAL 0 OR NOT updated STREQUAL manual)
    message(FATAL_ERROR "--update did not restore the table (exit ${status}): ${err}")
endif()

# Without both markers there is no place for the table: refused, the file left alone.
string(REPLACE "<!-- parameter table: end -->" "" unmarked "${manual}")
file(WRITE ${WORK_DIR}/unmarked.md "${unmarked}")
run(--update ${WORK_DIR}/unmarked.md)
file(READ ${WORK_DIR}/unmarked.md after)
if(status EQUAL 0 OR NOT err MATCHES "end marker is missing" OR NOT after STREQUAL unmarked)
    message(FATAL_ERROR "a file without the end marker was not refused untouched: ${err}")
endif()
