# The factory bank and the editor's skin images, built into the plug-in.
#
# resources/bank/factory.txt holds the 64 programs as text; tarvo-bankgen, a tool linked with the
# instrument's own code, turns it into the bank file that the instrument loads at start-up. The
# skin images are committed as they are (resources/img, drawn by tools/skingen). Both are built
# into the plug-in: on Windows as resources (resources/tarvo.rc: the bank as "PROGINIT" of type
# "PROGDATA", the images as ids 101 to 115 of type "PNG"), on Linux as arrays in the generated
# library tarvo_resources under the same types and names ("#101" for id 101), which the platform
# library links so every program that links the instrument (the plug-in, the unit tests) finds
# the same bytes.
#
# The bank generator must run on the build machine, so each build folder makes its own:
# - a native build compiles it as an ordinary target. It does not link tarvo_resources (the
#   property TARVO_WITHOUT_RESOURCES switches that link off for it): those are made from its
#   output. It supplies an empty resource table instead.
# - a cross build cannot run what it compiles: it configures this same source tree with the
#   machine's own compiler in <build>/host-tools and builds only the generator there. That costs
#   one native compile of the portable code per cross build, and no cross build depends on which
#   other build folders exist or how fresh they are.
# Nothing the build generates is committed.

set(TARVO_BANK_TEXT ${PROJECT_SOURCE_DIR}/resources/bank/factory.txt)
set(TARVO_GENERATED_RESOURCES ${CMAKE_BINARY_DIR}/resources)
set(TARVO_BANK_FILE ${TARVO_GENERATED_RESOURCES}/factory.fxb)
file(GLOB TARVO_BANKGEN_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/bankgen/*.cpp)

# Skin images as id|file; resources/tarvo.rc lists the same ones for Windows.
set(TARVO_SKIN_IMAGES
    101|back.png 102|button.png 105|knob.png 106|left.png 107|right.png 108|sync_tristate.png
    109|digits.png 110|switch5.png 111|switch6.png 112|switch7.png 113|filtermodes.png
    115|LED_on.png)
set(TARVO_SKIN_FILES "")
set(TARVO_SKIN_ENTRIES "")
foreach(image IN LISTS TARVO_SKIN_IMAGES)
    string(REPLACE "|" ";" fields "${image}")
    list(GET fields 0 id)
    list(GET fields 1 name)
    list(APPEND TARVO_SKIN_FILES ${PROJECT_SOURCE_DIR}/resources/img/${name})
    list(APPEND TARVO_SKIN_ENTRIES "PNG|#${id}|${PROJECT_SOURCE_DIR}/resources/img/${name}")
endforeach()

if(NOT CMAKE_CROSSCOMPILING)
    add_executable(tarvo-bankgen ${TARVO_BANKGEN_SOURCES})
    target_link_libraries(tarvo-bankgen PRIVATE tarvo_portable)
    set_target_properties(tarvo-bankgen PROPERTIES TARVO_WITHOUT_RESOURCES ON)
    set(TARVO_BANKGEN $<TARGET_FILE:tarvo-bankgen>)
    set(TARVO_BANKGEN_DEPENDS tarvo-bankgen)
    if(TARVO_TESTS)
        add_test(NAME bankgen_refuses_faulty_programs COMMAND ${CMAKE_COMMAND}
            -DBANKGEN=$<TARGET_FILE:tarvo-bankgen> -DWORK=${CMAKE_BINARY_DIR}/bankgen-check
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckBankGen.cmake)
        set_tests_properties(bankgen_refuses_faulty_programs PROPERTIES LABELS unit)
    endif()
else()
    include(ExternalProject)
    set(host_tools ${CMAKE_BINARY_DIR}/host-tools)
    ExternalProject_Add(tarvo_host_bankgen
        SOURCE_DIR ${PROJECT_SOURCE_DIR}
        BINARY_DIR ${host_tools}
        CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DTARVO_TESTS=OFF
        BUILD_COMMAND ${CMAKE_COMMAND} --build ${host_tools} --target tarvo-bankgen
        INSTALL_COMMAND ""
        # The inner build decides what is out of date.
        BUILD_ALWAYS ON
        BUILD_BYPRODUCTS ${host_tools}/tarvo-bankgen)
    set(TARVO_BANKGEN ${host_tools}/tarvo-bankgen)
    set(TARVO_BANKGEN_DEPENDS tarvo_host_bankgen ${host_tools}/tarvo-bankgen)
endif()

# Constructing the instrument reads (and may create) the per-user configuration: the generator
# gets a home of its own inside the build folder.
set(bankgen_home ${TARVO_GENERATED_RESOURCES}/bankgen-home)
add_custom_command(OUTPUT ${TARVO_BANK_FILE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${bankgen_home}
    COMMAND ${CMAKE_COMMAND} -E env HOME=${bankgen_home} XDG_CONFIG_HOME=${bankgen_home}
        ${TARVO_BANKGEN} ${TARVO_BANK_TEXT} ${TARVO_BANK_FILE}
    DEPENDS ${TARVO_BANKGEN_DEPENDS} ${TARVO_BANK_TEXT}
    COMMENT "Building the factory bank"
    VERBATIM)
add_custom_target(tarvo_factory_bank DEPENDS ${TARVO_BANK_FILE})

if(WIN32)
    enable_language(RC)
    # windres looks for the files a resource script names in its include folders.
    target_sources(tarvo_plugin PRIVATE ${PROJECT_SOURCE_DIR}/resources/tarvo.rc)
    set_source_files_properties(${PROJECT_SOURCE_DIR}/resources/tarvo.rc PROPERTIES
        OBJECT_DEPENDS "${TARVO_BANK_FILE};${TARVO_SKIN_FILES}")
    target_include_directories(tarvo_plugin PRIVATE
        $<$<COMPILE_LANGUAGE:RC>:${TARVO_GENERATED_RESOURCES}>
        $<$<COMPILE_LANGUAGE:RC>:${PROJECT_SOURCE_DIR}/resources>)
    add_dependencies(tarvo_plugin tarvo_factory_bank)
else()
    set(resources_source ${TARVO_GENERATED_RESOURCES}/EmbeddedResources.cpp)
    # One command-line argument: the entries' list separators must survive the command's own
    # splitting of lists.
    set(entries "PROGDATA|PROGINIT|${TARVO_BANK_FILE}" ${TARVO_SKIN_ENTRIES})
    string(REPLACE ";" "$<SEMICOLON>" entries "${entries}")
    add_custom_command(OUTPUT ${resources_source}
        COMMAND ${CMAKE_COMMAND} -DOUTPUT=${resources_source} "-DENTRIES=${entries}"
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedResources.cmake
        DEPENDS ${TARVO_BANK_FILE} ${TARVO_SKIN_FILES} ${PROJECT_SOURCE_DIR}/cmake/EmbedResources.cmake
        COMMENT "Embedding the resources"
        VERBATIM)
    add_library(tarvo_resources STATIC ${resources_source})
    target_link_libraries(tarvo_resources PRIVATE tarvo_flags)
    set_target_properties(tarvo_resources PROPERTIES
        ARCHIVE_OUTPUT_DIRECTORY ${TARVO_GENERATED_RESOURCES})
    # Linked by its file, not its target name: CMake orders static libraries after everything
    # they link, which would put the generator (linked with the platform library) after its own
    # output. Ninja still builds the archive before any program that links it.
    set(archive ${TARVO_GENERATED_RESOURCES}/${CMAKE_STATIC_LIBRARY_PREFIX}tarvo_resources${CMAKE_STATIC_LIBRARY_SUFFIX})
    target_link_libraries(tarvo_platform PUBLIC
        $<$<NOT:$<BOOL:$<TARGET_PROPERTY:TARVO_WITHOUT_RESOURCES>>>:${archive}>)
    add_dependencies(tarvo_plugin tarvo_resources)
endif()
