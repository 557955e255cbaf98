# Builds the Debian package from this build's install rules and checks it without installing it:
# its files and fields as dpkg-deb reads them, then the plug-in and render tool unpacked into a
# temporary folder play the packaged demo song.
#   CPACK, CONFIG: cpack and the build's CPackConfig.cmake; VERSION: the project version
#   INFO: tarvo-info (the host harness printing what a host sees); MANUAL: docs/manual.md
#   WORK_DIR: made empty here

cmake_policy(VERSION 3.25)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/home)
set(ENV{HOME} ${WORK_DIR}/home)
set(ENV{XDG_CONFIG_HOME} ${WORK_DIR}/home/.config)

# run(NAME command...): runs it, keeps stdout in NAME_out; stops the test when it fails.
function(run name)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out
        ERROR_VARIABLE err TIMEOUT 240)
    if(NOT status EQUAL 0)
        string(REPLACE ";" " " command "${ARGN}")
        message(FATAL_ERROR "${command}\nexit ${status}\n${out}${err}")
    endif()
    set(${name}_out "${out}" PARENT_SCOPE)
endfunction()

# gzip instead of the release's xz: the same package, made in seconds.
run(cpack ${CPACK} --config ${CONFIG} -B ${WORK_DIR} -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip)
file(GLOB debs ${WORK_DIR}/tarvo_${VERSION}_*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one tarvo_${VERSION}_<architecture>.deb, found: ${debs}\n"
        "${cpack_out}")
endif()
set(deb ${debs})

# ---- the fields ----------------------------------------------------------------------------------
run(arch dpkg --print-architecture)
string(STRIP "${arch_out}" arch)
if(NOT deb MATCHES "/tarvo_${VERSION}_${arch}\\.deb$")
    message(FATAL_ERROR "${deb} is not named tarvo_${VERSION}_${arch}.deb")
endif()
foreach(field Package Version Architecture Maintainer Section Description Depends)
    run(field dpkg-deb --field ${deb} ${field})
    string(STRIP "${field_out}" ${field})
    if(${field} STREQUAL "")
        message(FATAL_ERROR "the package has no ${field} field")
    endif()
endforeach()
if(NOT Package STREQUAL "tarvo" OR NOT Version STREQUAL VERSION OR NOT Architecture STREQUAL arch)
    message(FATAL_ERROR "package ${Package}, version ${Version}, architecture ${Architecture}; "
        "expected tarvo, ${VERSION}, ${arch}")
endif()
# A CMake list separator in the description would show in every package manager.
if(Description MATCHES ";")
    message(FATAL_ERROR "the description holds list separators:\n${Description}")
endif()
# Found by dpkg-shlibdeps in the binaries, each with the lowest version they need.
foreach(library libc6 libstdc\\+\\+6 libgcc-s1 libpng16-16 libfreetype6 libfontconfig1)
    if(NOT Depends MATCHES "(^|, )${library} \\(>= [^)]+\\)")
        message(FATAL_ERROR "Depends lacks ${library} with a version: ${Depends}")
    endif()
endforeach()

# ---- the files ---------------------------------------------------------------------------------
run(contents dpkg-deb --contents ${deb})
string(REGEX MATCHALL "\\./[^\n]*[^/\n]\n" files "${contents_out}") # files, not folders
string(REPLACE "\n" "" files "${files}")
foreach(path
        ./usr/lib/vst/tarvo64.so ./usr/bin/tarvo-render ./usr/share/tarvo/demo.mid
        ./usr/share/doc/tarvo/manual.md ./usr/share/doc/tarvo/manual.html
        ./usr/share/doc/tarvo/images/editor-callouts.png)
    if(NOT path IN_LIST files)
        message(FATAL_ERROR "the package lacks ${path}; it holds:\n${contents_out}")
    endif()
endforeach()
foreach(path ${files})
    if(NOT path MATCHES "^\\./usr/(lib/vst|bin|share/doc/tarvo|share/tarvo)/")
        message(FATAL_ERROR "the package installs ${path}, outside the folders it owns")
    endif()
endforeach()
# Every picture the manual shows travels with it.
file(READ ${MANUAL} manual)
# (The parenthesis only: a bracket in a CMake list element would hide the separators after it.)
string(REGEX MATCHALL "\\(images/[^)]+\\)" pictures "${manual}")
foreach(picture ${pictures})
    string(REGEX REPLACE "^\\((.*)\\)$" "./usr/share/doc/tarvo/\\1" path "${picture}")
    if(NOT path IN_LIST files)
        message(FATAL_ERROR "the manual shows ${path}, which the package lacks")
    endif()
endforeach()

# ---- unpacked, it plays ------------------------------------------------------------------------
set(root ${WORK_DIR}/root)
run(unpack dpkg-deb --extract ${deb} ${root})
# What a host sees: the version the package is named by.
string(REPLACE "." ";" parts "${VERSION}")
list(GET parts 0 major)
list(GET parts 1 minor)
list(GET parts 2 patch)
math(EXPR reported "${major} * 10000 + ${minor} * 100 + ${patch}")
run(info ${INFO} ${root}/usr/lib/vst/tarvo64.so)
if(NOT info_out MATCHES "^Tarvo by Haskow Music, version ${reported} ")
    message(FATAL_ERROR "the packaged plug-in does not report version ${reported}:\n${info_out}")
endif()
# The packaged render tool finds the packaged plug-in by itself (../lib/vst).
run(render ${root}/usr/bin/tarvo-render --tail 0.5 ${root}/usr/share/tarvo/demo.mid
    ${WORK_DIR}/demo.wav)
if(NOT render_out MATCHES "peak (-?[0-9.]+) / (-?[0-9.]+) dBFS")
    message(FATAL_ERROR "no levels in the summary: ${render_out}")
endif()
if(CMAKE_MATCH_1 LESS -30 OR CMAKE_MATCH_2 LESS -30)
    message(FATAL_ERROR "the demo song came out (nearly) silent: ${render_out}")
endif()
