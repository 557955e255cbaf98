# Shared part of the mingw-w64 toolchain files. The including file sets TARVO_MINGW_TRIPLE and
# TARVO_MINGW_ARCH (win64 or win32) before including this one.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 6.1)

# The -posix flavour: its libstdc++ has std::thread, std::mutex and friends (winpthread, linked
# statically by the top-level CMakeLists).
set(CMAKE_C_COMPILER ${TARVO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARVO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TARVO_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${TARVO_MINGW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${TARVO_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")
set(CMAKE_OBJDUMP ${TARVO_MINGW_TRIPLE}-objdump CACHE FILEPATH "")

# Libraries for the target: the mingw sysroot (zlib from Debian's libz-mingw-w64-dev) and the
# libpng that scripts/setup.sh cross-builds under build/deps.
get_filename_component(TARVO_SOURCE_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(TARVO_DEPS_PREFIX "${TARVO_SOURCE_ROOT}/build/deps/libpng-${TARVO_MINGW_ARCH}"
    CACHE PATH "Prefix of the cross-built libpng")
set(CMAKE_FIND_ROOT_PATH /usr/${TARVO_MINGW_TRIPLE} ${TARVO_DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static archives first: nothing but Windows system DLLs may sit beside the plug-in.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a .dll.a .lib)
set(ZLIB_USE_STATIC_LIBS ON)

# ctest runs the test programs under wine, each architecture in its own prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR "${TARVO_SOURCE_ROOT}/scripts/wine-run.sh;${TARVO_MINGW_ARCH}")
