# Runs tarvo-render and checks what it leaves behind.
#   RENDER, PLUGIN, SONG: the program, the instrument library, the demo song
#   EMULATOR: empty, or the command that runs a cross-built program (wine), words split by '|'
#   WORK_DIR: an empty folder is made there
#   CHECK: "demo" (renders that must succeed) or "refusals" (inputs that must be refused)

string(REPLACE "|" ";" EMULATOR "${EMULATOR}")
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# render(RESULT_VAR args...): runs the program, keeps its exit status and output.
function(render result)
    execute_process(COMMAND ${EMULATOR} ${RENDER} ${ARGN}
        RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 300)
    message(STATUS "tarvo-render ${ARGN}\n  exit ${status}\n  stdout: ${out}  stderr: ${err}")
    set(${result} ${status} PARENT_SCOPE)
    set(render_stdout "${out}" PARENT_SCOPE)
    set(render_stderr "${err}" PARENT_SCOPE)
endfunction()

# Little-endian unsigned field of SIZE bytes at OFFSET of a hex dump.
function(le_field hex offset size out)
    set(value "")
    math(EXPR last "${size} - 1")
    foreach(i RANGE ${last})
        math(EXPR at "(${offset} + ${last} - ${i}) * 2")
        string(SUBSTRING "${hex}" ${at} 2 byte)
        string(APPEND value ${byte})
    endforeach()
    math(EXPR value "0x${value}")
    set(${out} ${value} PARENT_SCOPE)
endfunction()

# check_wav(PATH FORMAT_TAG BITS RATE FRAMES): a stereo WAV file with these fields.
function(check_wav path tag bits rate frames)
    if(NOT EXISTS ${path})
        message(FATAL_ERROR "${path} was not written")
    endif()
    file(READ ${path} hex LIMIT 58 HEX)
    string(SUBSTRING "${hex}" 0 8 riff)
    string(SUBSTRING "${hex}" 16 8 wave)
    if(NOT riff STREQUAL "52494646" OR NOT wave STREQUAL "57415645")
        message(FATAL_ERROR "${path} is not a RIFF/WAVE file")
    endif()
    if(tag EQUAL 3)
        set(data_at 58)
    else()
        set(data_at 44)
    endif()
    le_field("${hex}" 4 4 riff_size)
    le_field("${hex}" 20 2 file_tag)
    le_field("${hex}" 22 2 channels)
    le_field("${hex}" 24 4 file_rate)
    le_field("${hex}" 34 2 file_bits)
    math(EXPR size_at "${data_at} - 4")
    le_field("${hex}" ${size_at} 4 data_size)
    math(EXPR expected_data "${frames} * 2 * ${bits} / 8")
    file(SIZE ${path} size)
    math(EXPR expected_size "${data_at} + ${expected_data}")
    math(EXPR riff_expected "${size} - 8")
    if(NOT file_tag EQUAL tag OR NOT channels EQUAL 2 OR NOT file_rate EQUAL rate
        OR NOT file_bits EQUAL bits OR NOT data_size EQUAL expected_data
        OR NOT size EQUAL expected_size OR NOT riff_size EQUAL riff_expected)
        message(FATAL_ERROR "${path}: format ${file_tag}, ${channels} channels, ${file_rate} Hz, "
            "${file_bits} bits, ${data_size} data bytes, ${size} bytes in the file, RIFF size "
            "${riff_size}; expected format ${tag}, 2 channels, ${rate} Hz, ${bits} bits, "
            "${expected_data} data bytes (${frames} frames), ${expected_size} bytes")
    endif()
endfunction()

# Nothing under the final name and no temporary file either.
function(check_nothing_written what)
    file(GLOB left ${WORK_DIR}/*)
    if(left)
        message(FATAL_ERROR "${what}: files were left behind: ${left}")
    endif()
endfunction()

if(CHECK STREQUAL "demo")
    # The defaults, with the plug-in found beside the program.
    render(status ${SONG} ${WORK_DIR}/demo.wav)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "rendering the demo failed")
    endif()
    check_wav(${WORK_DIR}/demo.wav 3 32 44100 1517394)
    if(NOT render_stdout MATCHES "demo.wav: 34.408 s, 2 ch, 44100 Hz; peak .* dBFS; RMS .* dBFS; real-time factor")
        message(FATAL_ERROR "unexpected summary: ${render_stdout}")
    endif()
    # PCM at another rate and block size, over the file just written.
    render(status --plugin ${PLUGIN} --rate 22050 --block 100 --tail 0.5 --format s24
        ${SONG} ${WORK_DIR}/demo.wav)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "rendering the demo as 24-bit PCM failed")
    endif()
    check_wav(${WORK_DIR}/demo.wav 1 24 22050 725622)
    file(GLOB left ${WORK_DIR}/*.part)
    if(left)
        message(FATAL_ERROR "temporary files were left behind: ${left}")
    endif()
elseif(CHECK STREQUAL "refusals")
    # A text file is neither a plug-in nor a MIDI file.
    file(WRITE ${WORK_DIR}/../not-a-plugin.txt "just text\n")
    render(status --plugin ${WORK_DIR}/../not-a-plugin.txt ${SONG} ${WORK_DIR}/out.wav)
    if(status EQUAL 0 OR NOT render_stderr MATCHES "not-a-plugin.txt")
        message(FATAL_ERROR "a text file as plug-in was not refused with its name")
    endif()
    check_nothing_written("text file as plug-in")

    render(status --plugin ${PLUGIN} ${WORK_DIR}/../not-a-plugin.txt ${WORK_DIR}/out.wav)
    if(status EQUAL 0 OR NOT render_stderr MATCHES "not a Standard MIDI File")
        message(FATAL_ERROR "a text file as MIDI file was not refused")
    endif()
    check_nothing_written("text file as MIDI file")

    # A program that does not exist is found out before anything is written.
    render(status --plugin ${PLUGIN} --program 100000 ${SONG} ${WORK_DIR}/out.wav)
    if(status EQUAL 0 OR NOT render_stderr MATCHES "program 100000 does not exist")
        message(FATAL_ERROR "a missing program was not refused")
    endif()
    check_nothing_written("missing program")

    render(status --rate 0 ${SONG} ${WORK_DIR}/out.wav)
    if(NOT status EQUAL 2)
        message(FATAL_ERROR "a wrong command line did not exit with status 2")
    endif()
    check_nothing_written("wrong command line")
else()
    message(FATAL_ERROR "unknown CHECK ${CHECK}")
endif()
