# Script mode, run by ctest: tarvo-bankgen refuses faulty program texts with a message naming the
# file and line, and writes no bank for them.
#   cmake -DBANKGEN=path/to/tarvo-bankgen -DWORK=scratch/folder -P CheckBankGen.cmake

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/home")
# Constructing the instrument reads the per-user configuration: keep it inside the scratch folder.
set(ENV{HOME} "${WORK}/home")
set(ENV{XDG_CONFIG_HOME} "${WORK}/home")

# 64 programs whose names are far too short for the bank's size.
set(short_bank "")
foreach(i RANGE 1 64)
    string(APPEND short_bank "[Program ${i}]\n")
endforeach()

set(case_names unknown_parameter unknown_text out_of_range not_whole twice named_twice no_name
    stray_line value_first one_program wrong_size)
set(unknown_parameter_text "[A]\nWavy 1 = Sine\n")
set(unknown_parameter_message "bad.txt:2: unknown parameter \"Wavy 1\"")
set(unknown_text_text "[A]\n# comment\nWave 1 = Square\n")
set(unknown_text_message "bad.txt:3: \"Wave 1\" has no value \"Square\" \\(one of: Sawtooth, Pulse")
set(out_of_range_text "[A]\nCutFrq 1 = 1.5  # too high\n")
set(out_of_range_message "bad.txt:2: \"CutFrq 1\" = 1.5 is outside 0 .. 1")
set(not_whole_text "[A]\nPitch 1 = 1.5\n")
set(not_whole_message "bad.txt:2: \"Pitch 1\" takes a whole number, not 1.5")
set(twice_text "[A]\nVolume = 1\nVolume = 0.5\n")
set(twice_message "bad.txt:3: \"Volume\" is set twice in program \"A\"")
set(named_twice_text "[A]\n[B]\n[A]\n")
set(named_twice_message "bad.txt:3: program \"A\" is named twice")
set(no_name_text "[ ]\n")
set(no_name_message "bad.txt:1: a program name must not be empty")
set(stray_line_text "[A]\nVolume 1\n")
set(stray_line_message "bad.txt:2: expected \"\\[Program Name\\]\" or \"Parameter Name = value\"")
set(value_first_text "Volume = 1\n[A]\n")
set(value_first_message "bad.txt:1: a value before the first program")
set(one_program_text "[A]\nVolume = 1\n")
set(one_program_message "bad.txt: 1 programs; a bank holds exactly 64")
set(wrong_size_text "${short_bank}")
set(wrong_size_message "bad.txt: the bank would be 56159 bytes, not 57328 \\(the names have 631")

foreach(name IN LISTS case_names)
    file(WRITE "${WORK}/bad.txt" "${${name}_text}")
    file(REMOVE "${WORK}/bank.fxb")
    execute_process(COMMAND "${BANKGEN}" "${WORK}/bad.txt" "${WORK}/bank.fxb"
        RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)
    if(result EQUAL 0)
        message(FATAL_ERROR "${name}: accepted")
    endif()
    if(NOT errors MATCHES "${${name}_message}")
        message(FATAL_ERROR "${name}: expected '${${name}_message}', got:\n${errors}")
    endif()
    if(EXISTS "${WORK}/bank.fxb")
        message(FATAL_ERROR "${name}: a bank was written")
    endif()
endforeach()
