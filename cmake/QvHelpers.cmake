# Shared build settings for every target of the project.
function(qv_target_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
    target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
endfunction()

# A test's time limit in seconds: far above what the slowest test takes on a machine kept
# busy beside it (the SMB upload test needed 280 s of an optimised build there, against
# 60 s alone), and more in a sanitizer build, so that only a test that hangs reaches it.
# QtTest's own limit of one test function is set to the same.
if(QV_SANITIZE)
    set(QV_TEST_TIMEOUT 1500)
else()
    set(QV_TEST_TIMEOUT 600)
endif()

# Precompiled headers: the Qt headers nearly every file includes are parsed once per
# library (and once for all tests) instead of once per source file. Off with
# -DQV_PCH=OFF.
option(QV_PCH "Precompile the common Qt headers" ON)
set(QV_PCH_CORE_HEADERS
    <QByteArray> <QString> <QStringList> <QList> <QHash> <QMap> <QObject> <QFile> <QDir> <QFileInfo>
    <QDateTime> <QLocale> <QVariant> <QPointer> <QTimer>
    <functional> <memory> <optional> <vector> <algorithm>)
set(QV_PCH_WIDGET_HEADERS ${QV_PCH_CORE_HEADERS}
    <QApplication> <QWidget> <QDialog> <QLabel> <QPushButton> <QLineEdit> <QComboBox> <QCheckBox>
    <QListWidget> <QTreeWidget> <QTreeView> <QListView> <QHeaderView> <QTextEdit> <QMenu> <QAction>
    <QMainWindow> <QMessageBox> <QTabBar> <QToolBar> <QPainter> <QMdiArea> <QMdiSubWindow>)
set(QV_PCH_TEST_HEADERS ${QV_PCH_WIDGET_HEADERS} <QTest> <QSignalSpy> <QTemporaryDir> <QScopeGuard>)

# The Qt modules every test links, so that all tests share one precompiled header
# (it is valid only for files compiled with the same definitions).
set(QV_TEST_QT_LIBS qv_qt_test Qt6::Widgets Qt6::Network Qt6::PrintSupport)

function(qv_precompile target)
    if(NOT QV_PCH)
        return()
    endif()
    get_target_property(libs ${target} LINK_LIBRARIES)
    if("Qt6::Widgets" IN_LIST libs)
        target_precompile_headers(${target} PRIVATE ${QV_PCH_WIDGET_HEADERS})
    else()
        target_precompile_headers(${target} PRIVATE ${QV_PCH_CORE_HEADERS})
    endif()
endfunction()

# Qt's test module, without the per-folder definitions it gives each test (its build
# and source folder, which only QFINDTESTDATA reads; the tests take their data folder
# from the environment). With them every folder would need a precompiled header of
# its own, as one is used only where the definitions agree.
if(NOT TARGET qv_qt_test)
    add_library(qv_qt_test INTERFACE)
    target_link_libraries(qv_qt_test INTERFACE $<LINK_ONLY:Qt6::Test> Qt6::Core)
    target_include_directories(qv_qt_test SYSTEM INTERFACE
        $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(qv_qt_test INTERFACE QT_TESTLIB_LIB)
endif()

# The target whose precompiled header every test reuses, made on first use.
function(qv_test_pch_host)
    if(TARGET qv_test_pch_host)
        return()
    endif()
    set(src ${PROJECT_BINARY_DIR}/qv_test_pch_host.cpp)
    if(NOT EXISTS ${src})
        file(WRITE ${src} "int main() { return 0; }\n")
    endif()
    add_executable(qv_test_pch_host ${src})
    target_link_libraries(qv_test_pch_host PRIVATE ${QV_TEST_QT_LIBS})
    qv_target_defaults(qv_test_pch_host)
    target_precompile_headers(qv_test_pch_host PRIVATE ${QV_PCH_TEST_HEADERS})
endfunction()

# qv_add_library(NAME SOURCES ... [LIBS ...])
# One static library per subsystem folder; its headers are reached as "core/...", "filerc/..." etc.
function(qv_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    qv_target_defaults(${name})
    qv_precompile(${name})
endfunction()

# qv_add_test(NAME LABEL subsystem SOURCES ... [LIBS ...])
# A QtTest executable run offscreen by CTest, labelled with its subsystem folder. The XDG
# folders point into the build tree so that no test can touch the user's own settings or desktop.
# Any test may reach a share over SMB, whose client library keeps one block for the life of the
# process: the leak checker is told so (tests/lsan.supp).
function(qv_add_test name)
    cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${QV_TEST_QT_LIBS} qv_test_support ${ARG_LIBS})
    qv_target_defaults(${name})
    if(QV_PCH)
        qv_test_pch_host()
        target_precompile_headers(${name} REUSE_FROM qv_test_pch_host)
        # The test's own moc output is included by its source; the generated collection
        # file is all but empty and would only pay for loading the header.
        set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
            PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        LABELS "${ARG_LABEL}"
        TIMEOUT ${QV_TEST_TIMEOUT}
        ENVIRONMENT "QTEST_FUNCTION_TIMEOUT=${QV_TEST_TIMEOUT}000;QT_QPA_PLATFORM=offscreen;QV_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/data;QV_SOURCE_DIR=${PROJECT_SOURCE_DIR};XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/config;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/data;XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/test-home/cache;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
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
