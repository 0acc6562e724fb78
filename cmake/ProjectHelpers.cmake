# quellora_library(<name> <dir> [MORE_DIRS <dirs...>] [DEPS <targets...>])
# A static library of every .cpp in <dir> (and MORE_DIRS; not recursive); headers are included as
# "<dir>/Unit.h" relative to the repository root. A folder without sources yet gives an empty library.
function(quellora_library name dir)
    cmake_parse_arguments(ARG "" "" "MORE_DIRS;DEPS" ${ARGN})
    set(patterns ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    foreach(more ${ARG_MORE_DIRS})
        list(APPEND patterns ${CMAKE_SOURCE_DIR}/${more}/*.cpp)
    endforeach()
    file(GLOB sources CONFIGURE_DEPENDS ${patterns})
    if(NOT sources)
        set(sources ${CMAKE_BINARY_DIR}/empty_library.cpp)
        file(WRITE ${sources} "")
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# The window managers the on-screen tests run under (TXServer::WindowManagers in
# tests/support/XServer.cpp).
set(QUELLORA_TEST_WINDOW_MANAGERS openbox fluxbox xfwm4)

# quellora_test(<name> <dir> [THREADS] [SCREEN | ON_X] [LOCK <resource>] [COST <n>] [DEPS <targets...>])
# One GoogleTest executable of every *.test.cpp in <dir>, registered with CTest.
# THREADS labels its tests "threads" (else "unit") so that `./dev test --tsan` runs them.
# SCREEN: its tests run on a private X server: labelled "screen", and the executable joins the
# screen_tests target (`./dev test` also runs them in an optimized build).
# ON_X: as SCREEN for its suites named ...OnX only; its other tests keep the label above.
# In both, the suites named ...OnX run once under each window manager, named with it as a suffix
# ("Suite.Name/fluxbox"); the other tests of a SCREEN program run once (they choose their window
# managers themselves or use none).
# LOCK keeps its tests from running at the same time as other tests holding the same resource.
# COST starts its tests before cheaper ones when CTest runs several at once and has not timed them
# yet (a fresh build folder): a long test that holds a lock does not end the run alone.
function(quellora_test name dir)
    cmake_parse_arguments(ARG "THREADS;SCREEN;ON_X" "LOCK;COST" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.test.cpp)
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} quellora_test_support GTest::gtest GTest::gmock)
    set(label unit)
    if(ARG_THREADS AND ARG_SCREEN)
        message(FATAL_ERROR "quellora_test(${name}): a test is labelled THREADS or SCREEN, not both")
    elseif(ARG_THREADS)
        set(label threads)
    elseif(ARG_SCREEN)
        set(label screen)
    endif()
    set(properties)
    if(ARG_LOCK)
        set(properties RESOURCE_LOCK ${ARG_LOCK})
    endif()
    if(ARG_COST)
        list(APPEND properties COST ${ARG_COST})
    endif()
    # CTest names the cases of parameterised tests as the test program does (see
    # tests/support/ParamName.h), never by the bytes of their values.
    set(discover ${name} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60)
    if(NOT ARG_SCREEN AND NOT ARG_ON_X)
        gtest_discover_tests(${discover} PROPERTIES LABELS ${label} ${properties})
        return()
    endif()
    add_dependencies(screen_tests ${name})
    gtest_discover_tests(${discover} TEST_FILTER "-*OnX.*" PROPERTIES LABELS ${label} ${properties})
    # One label that both `-L screen` and `-L threads` match (CTest's -L is a regular expression):
    # the on-screen suites of a threaded program also run under the race checker.
    set(screen_label screen)
    if(ARG_THREADS)
        set(screen_label screen-threads)
    endif()
    foreach(manager ${QUELLORA_TEST_WINDOW_MANAGERS})
        gtest_discover_tests(${discover} TEST_FILTER "*OnX.*" TEST_SUFFIX /${manager}
            PROPERTIES LABELS ${screen_label} ENVIRONMENT QUELLORA_TEST_WINDOW_MANAGER=${manager} ${properties})
    endforeach()
endfunction()

# quellora_bench(<name> <source> [DEPS <targets...>]): a Google Benchmark executable <name>.bench
function(quellora_bench name source)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    add_executable(${name}.bench ${source})
    target_link_libraries(${name}.bench PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()
