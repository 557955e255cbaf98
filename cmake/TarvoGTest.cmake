# GoogleTest for the tests. Debian's libgtest-dev is built for the machine only, so cross builds
# compile GoogleTest from Debian's source copy in /usr/src/googletest with the cross compiler.
if(CMAKE_CROSSCOMPILING)
    set(TARVO_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")
    if(NOT EXISTS ${TARVO_GTEST_SOURCE_DIR}/CMakeLists.txt)
        message(FATAL_ERROR "GoogleTest sources not found in ${TARVO_GTEST_SOURCE_DIR} "
            "(Debian package googletest, pulled in by libgtest-dev)")
    endif()
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_SHARED_LIBS OFF CACHE BOOL "" FORCE)
    # Only the targets the tests link are built.
    add_subdirectory(${TARVO_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
else()
    find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# tarvo_add_gtest(TARGET LABEL...): registers a GoogleTest program with ctest. Natively each test
# case becomes its own ctest test. Under wine, listing the cases would start every program once
# more per build, so a cross build registers the whole program as one test, labelled "wine".
function(tarvo_add_gtest target)
    set(labels ${ARGN})
    if(CMAKE_CROSSCOMPILING)
        add_test(NAME ${target} COMMAND ${target} --gtest_color=no)
        set_tests_properties(${target} PROPERTIES LABELS "${labels};wine" TIMEOUT 1200)
    else()
        gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
            PROPERTIES LABELS "${labels}")
    endif()
endfunction()
