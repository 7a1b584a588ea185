# Shared build settings and the helpers every module uses.

add_library(pebblox_options INTERFACE)
target_compile_options(pebblox_options INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(PEBBLOX_WERROR)
    target_compile_options(pebblox_options INTERFACE -Werror)
endif()
target_include_directories(pebblox_options INTERFACE ${PROJECT_SOURCE_DIR})
if(PEBBLOX_SANITIZE)
    target_compile_options(pebblox_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_link_options(pebblox_options INTERFACE -fsanitize=address,undefined)
endif()

# Every module library; collected into libpebblox.so by hosts/.
set_property(GLOBAL PROPERTY PEBBLOX_MODULES "")

# pebblox_module(NAME SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# Declares one static, position-independent module library.
function(pebblox_module name)
    cmake_parse_arguments(A "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
    add_library(${name} STATIC ${A_SOURCES})
    target_link_libraries(${name} PUBLIC pebblox_options ${A_PUBLIC_DEPS} PRIVATE ${A_PRIVATE_DEPS})
    set_property(GLOBAL APPEND PROPERTY PEBBLOX_MODULES ${name})
endfunction()

# pebblox_test(NAME SOURCES ... DEPS ...)
# One GoogleTest executable; its cases are registered with CTest one by one.
function(pebblox_test name)
    cmake_parse_arguments(A "" "" "SOURCES;DEPS;ENV" ${ARGN})
    add_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE pebblox_options ${A_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    # The variables reach each case through `cmake -E env` on its command line: a list-valued
    # ENVIRONMENT property does not survive test discovery whole (only its first entry would).
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
        "${CMAKE_COMMAND};-E;env;PEBBLOX_SOURCE_DIR=${PROJECT_SOURCE_DIR};PEBBLOX_BUILD_DIR=${CMAKE_BINARY_DIR};${A_ENV}")
    gtest_discover_tests(${name}
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
        DISCOVERY_TIMEOUT 60)
endfunction()
include(GoogleTest)
