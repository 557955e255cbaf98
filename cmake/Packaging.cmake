# Release packaging: the version check, the manual rendered to HTML, and the Debian package of the
# Linux plug-in (CPack). scripts/release.sh drives it and adds the Windows archive.

# ---- one version -------------------------------------------------------------------------------
# Hosts see the version compiled into the plug-in; the packages carry the project version. A
# release with two different numbers would confuse every user, so the build stops instead.
file(STRINGS ${PROJECT_SOURCE_DIR}/core/PluginCore.h tarvo_version_line
    REGEX "kVersionPacked = 0x[0-9A-Fa-f]+")
if(NOT tarvo_version_line MATCHES "kVersionPacked = 0x([0-9A-Fa-f]+)")
    message(FATAL_ERROR "core/PluginCore.h: no kVersionPacked found to compare with the project "
        "version ${PROJECT_VERSION}")
endif()
math(EXPR tarvo_packed "0x${CMAKE_MATCH_1}")
math(EXPR tarvo_major "(${tarvo_packed} >> 16) & 255")
math(EXPR tarvo_minor "(${tarvo_packed} >> 8) & 255")
math(EXPR tarvo_patch "${tarvo_packed} & 255")
if(NOT "${tarvo_major}.${tarvo_minor}.${tarvo_patch}" STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "The plug-in reports version ${tarvo_major}.${tarvo_minor}.${tarvo_patch} "
        "(kVersionPacked in core/PluginCore.h) but the project version is ${PROJECT_VERSION} "
        "(project() in CMakeLists.txt): change both together.")
endif()

# The Debian package is the Linux plug-in's; the Windows builds only take the check above.
if(WIN32 OR CMAKE_CROSSCOMPILING)
    return()
endif()

# ---- the manual as HTML ------------------------------------------------------------------------
# Rendered with Debian's python3-markdown (scripts/setup.sh installs it). Without it the build
# goes on, and the package check reports the missing page.
find_program(TARVO_MARKDOWN markdown_py DOC "Markdown renderer for the manual (python3-markdown)")
set(TARVO_MANUAL_HTML ${CMAKE_BINARY_DIR}/manual/manual.html)
if(TARVO_MARKDOWN)
    add_custom_command(OUTPUT ${TARVO_MANUAL_HTML}
        COMMAND ${CMAKE_COMMAND} -DMARKDOWN=${TARVO_MARKDOWN}
            -DINPUT=${PROJECT_SOURCE_DIR}/docs/manual.md -DOUTPUT=${TARVO_MANUAL_HTML}
            -DVERSION=${PROJECT_VERSION} -P ${PROJECT_SOURCE_DIR}/cmake/RenderManual.cmake
        DEPENDS ${PROJECT_SOURCE_DIR}/docs/manual.md ${PROJECT_SOURCE_DIR}/cmake/RenderManual.cmake
        COMMENT "Rendering the manual as HTML"
        VERBATIM)
    add_custom_target(tarvo_manual ALL DEPENDS ${TARVO_MANUAL_HTML})
else()
    message(STATUS "markdown_py not found: the manual is not rendered as HTML")
endif()

# ---- what the Debian package holds -------------------------------------------------------------
# A component of its own, left out of a plain `cmake --install`, which keeps installing only the
# plug-in into TARVO_VST_DIR. Paths are below /usr: Debian's VST 2 plug-ins live in /usr/lib/vst.
set(TARVO_DEB_COMPONENT tarvo_deb)
install(TARGETS tarvo_plugin LIBRARY DESTINATION lib/vst
    COMPONENT ${TARVO_DEB_COMPONENT} EXCLUDE_FROM_ALL)
if(TARGET tarvo-render)
    install(TARGETS tarvo-render RUNTIME DESTINATION bin
        COMPONENT ${TARVO_DEB_COMPONENT} EXCLUDE_FROM_ALL)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/docs/manual.md ${TARVO_MANUAL_HTML}
    DESTINATION share/doc/tarvo COMPONENT ${TARVO_DEB_COMPONENT} EXCLUDE_FROM_ALL)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/images DESTINATION share/doc/tarvo
    COMPONENT ${TARVO_DEB_COMPONENT} EXCLUDE_FROM_ALL)
# The song the manual's first steps play.
install(FILES ${PROJECT_SOURCE_DIR}/resources/demo/demo.mid DESTINATION share/tarvo
    COMPONENT ${TARVO_DEB_COMPONENT} EXCLUDE_FROM_ALL)

set(TARVO_PACKAGE_MAINTAINER "Haskow Music <support@haskowmusic.com>" CACHE STRING
    "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvo)
set(CPACK_PACKAGE_VENDOR "Haskow Music")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "polyphonic subtractive synthesizer (VST 2 instrument)")
# One string, its lines as the package's long description shows them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Tarvo is a polyphonic subtractive synthesizer for VST 2 hosts: two band-limited\n"
    "oscillators per voice with ring modulator and noise, two filters with seven\n"
    "modes, three envelopes, three LFOs with tempo sync, 19 modulation sources, up\n"
    "to 64 voices or 8 detuned unison layers, and 64 factory programs.\n"
    "This package holds the plug-in (/usr/lib/vst/tarvo64.so), tarvo-render, which\n"
    "plays a MIDI file through the plug-in into a WAV file, and the user manual.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TARVO_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TARVO_WEBSITE})
# The libraries come from the binaries themselves; the editor's file dialogs and web links use
# these programs when they are there.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "zenity | kdialog, xdg-utils")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # tarvo_<version>_<architecture>.deb
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${TARVO_DEB_COMPONENT})
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
