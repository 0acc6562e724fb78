# quellora_library(<name> <dir> [DEPS <targets...>])
# A static library of every .cpp in <dir> (not recursive); headers are included as "<dir>/Unit.h"
# relative to the repository root.
function(quellora_library name dir)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# quellora_test(<name> <dir> [THREADS] [DEPS <targets...>])
# One GoogleTest executable of every *.test.cpp in <dir>, registered with CTest.
# THREADS labels its tests "threads" (else "unit") so that `./dev test --tsan` runs them.
function(quellora_test name dir)
    cmake_parse_arguments(ARG "THREADS" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.test.cpp)
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} quellora_test_support GTest::gtest GTest::gmock)
    set(label unit)
    if(ARG_THREADS)
        set(label threads)
    endif()
    gtest_discover_tests(${name} PROPERTIES LABELS ${label} DISCOVERY_TIMEOUT 60)
endfunction()

# quellora_bench(<name> <source> [DEPS <targets...>]): a Google Benchmark executable <name>.bench
function(quellora_bench name source)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    add_executable(${name}.bench ${source})
    target_link_libraries(${name}.bench PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()
