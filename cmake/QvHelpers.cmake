# Shared build settings for every target of the project.
function(qv_target_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
    target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
endfunction()

# qv_add_library(NAME SOURCES ... [LIBS ...])
# One static library per subsystem folder; its headers are reached as "core/...", "filerc/..." etc.
function(qv_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    qv_target_defaults(${name})
endfunction()

# qv_add_test(NAME LABEL subsystem SOURCES ... [LIBS ...])
# A QtTest executable run offscreen by CTest, labelled with its subsystem folder. The XDG
# folders point into the build tree so that no test can touch the user's own settings or desktop.
function(qv_add_test name)
    cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test qv_test_support ${ARG_LIBS})
    qv_target_defaults(${name})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        LABELS "${ARG_LABEL}"
        TIMEOUT 120
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QV_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/data;QV_SOURCE_DIR=${PROJECT_SOURCE_DIR};XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/config;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/data;XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/test-home/cache")
endfunction()

# qv_add_tests_from_glob(LABEL subsystem LIBS ...)
# Every test_*.cpp of the calling folder becomes one test executable.
function(qv_add_tests_from_glob)
    cmake_parse_arguments(ARG "" "LABEL" "LIBS" ${ARGN})
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
    foreach(src ${tests})
        get_filename_component(name ${src} NAME_WE)
        qv_add_test(${name} LABEL ${ARG_LABEL} SOURCES ${src} LIBS ${ARG_LIBS})
    endforeach()
endfunction()

# qv_add_subsystem(NAME LIBS ...)
# The library of one subsystem folder: every .cpp/.h in it (one level of sub-folders too).
# Nothing is made while the folder has no sources yet.
function(qv_add_subsystem name)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB srcs CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
        ${CMAKE_CURRENT_SOURCE_DIR}/*/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*/*.h)
    if(srcs)
        set(libs)
        foreach(lib ${ARG_LIBS})
            if(TARGET ${lib} OR lib MATCHES "::")
                list(APPEND libs ${lib})
            endif()
        endforeach()
        qv_add_library(${name} SOURCES ${srcs} LIBS ${libs})
    endif()
endfunction()
