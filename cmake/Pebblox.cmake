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

# Sources that do not exist (yet) are left out with a warning, so that one engineer's
# half-written folder does not stop everyone else from configuring.
function(pebblox_existing_sources out)
    set(found "")
    foreach(src ${ARGN})
        if(IS_ABSOLUTE ${src} OR EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${src})
            list(APPEND found ${src})
        else()
            message(WARNING "${CMAKE_CURRENT_SOURCE_DIR}: missing source ${src}")
        endif()
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# Every module library; collected into libpebblox.so by hosts/.
set_property(GLOBAL PROPERTY PEBBLOX_MODULES "")

# pebblox_module(NAME SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# Declares one static, position-independent module library.
function(pebblox_module name)
    cmake_parse_arguments(A "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
    pebblox_existing_sources(sources ${A_SOURCES})
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC pebblox_options ${A_PUBLIC_DEPS} PRIVATE ${A_PRIVATE_DEPS})
    set_property(GLOBAL APPEND PROPERTY PEBBLOX_MODULES ${name})
endfunction()

# pebblox_test(NAME SOURCES ... DEPS ...)
# One GoogleTest executable; its cases are registered with CTest one by one.
function(pebblox_test name)
    cmake_parse_arguments(A "" "" "SOURCES;DEPS;ENV" ${ARGN})
    pebblox_existing_sources(sources ${A_SOURCES})
    if(NOT sources)
        message(WARNING "${name}: no sources yet")
        return()
    endif()
    add_executable(${name} ${sources})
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
