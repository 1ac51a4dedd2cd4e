# pennyloft_add_test(<name> SOURCES <files...> [LIBS <targets...>] [ENV <VAR=value...>] [TIMEOUT <s>])
#
# A Qt Test executable registered with CTest. Every test runs with a fixed time zone and the
# offscreen platform, so results do not depend on the machine's zone or display.
function(pennyloft_add_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    add_test(NAME ${name} COMMAND ${name})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "TZ=Asia/Shanghai;QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;${ARG_ENV}")
endfunction()

# pennyloft_add_qml_module(<target> URI <uri> [USES <targets...>] [SOURCES <c++ files...>]
#                          [QML_FILES <qml files...>])
#
# A QML module (`Pennyloft` for core's views, `Pennyloft.<Feature>` for a feature's screens) on a
# static library <target>, defined in the folder that holds its QML files: CMake attaches the QML
# compiler's output only to targets of the same folder. USES names the libraries the layering lets
# the screens use; a feature's module also imports core's (`import Pennyloft`) and nothing of
# another feature. The program imports each module's plugin (app/qml_modules.h).
function(pennyloft_add_qml_module target)
    cmake_parse_arguments(ARG "" "URI" "USES;SOURCES;QML_FILES" ${ARGN})
    string(REPLACE "." "/" module_path "${ARG_URI}")
    set(dependencies QtQuick)
    if(NOT ARG_URI STREQUAL "Pennyloft")
        list(APPEND dependencies Pennyloft)
    endif()
    qt_add_library(${target} STATIC)
    # C++ types expose QtQuick's value types (QColor, QFont …); DEPENDENCIES names the modules
    # that declare them and core's types, so the tools (qmllint, qmlcachegen) find them.
    qt_add_qml_module(${target}
        URI ${ARG_URI}
        VERSION 1.0
        RESOURCE_PREFIX /qt/qml
        OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/qml/${module_path}"
        DEPENDENCIES ${dependencies}
        NO_PLUGIN_OPTIONAL
        SOURCES ${ARG_SOURCES}
        QML_FILES ${ARG_QML_FILES})
    # The generated type registration includes each header by its bare name.
    target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
    target_link_libraries(${target} PUBLIC
        ${ARG_USES}
        Qt6::Gui Qt6::Qml Qt6::Quick Qt6::QuickControls2
        QCoro6::Qml QCoro6::Quick)
    pennyloft_add_link_check(${target})
endfunction()

# pennyloft_add_library(<target> [USES <targets...>])
#
# A static library of the program's own code; its folders add their files with
# target_sources(<target> PRIVATE …). USES names the libraries the layering lets it use
# (docs/conventions.md), and nothing else is linked. A link check then links the whole archive
# with just those: code that calls into a library it may not use fails the build at the link,
# not only the include check.
function(pennyloft_add_library target)
    cmake_parse_arguments(ARG "" "" "USES" ${ARGN})
    add_library(${target} STATIC)
    target_link_libraries(${target} PUBLIC ${ARG_USES})
    # Screens' C++ types hold or derive from its classes; the QML tools read their meta-types.
    qt_extract_metatypes(${target})
    pennyloft_add_link_check(${target})
endfunction()

# pennyloft_add_link_check(<target>): an executable (never run) built from every object of the
# static library <target> and what <target> links, so an undefined symbol stops the build.
function(pennyloft_add_link_check target)
    add_executable(${target}_link_check "${PROJECT_SOURCE_DIR}/cmake/link_check_main.cpp")
    target_link_libraries(${target}_link_check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}>")
    set_target_properties(${target}_link_check PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/link_checks")
endfunction()
