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

# pennyloft_add_views([SOURCES <c++ files...>] [QML_FILES <qml files...>])
#
# Adds a feature's screen classes and QML files to the one QML module `Pennyloft`
# (target pennyloft_ui). A QML file is addressed by its bare file name inside the module, so
# each feature keeps its views in its own folder while QML imports just `Pennyloft`.
# The QML files are collected here and handed to the module by pennyloft_finish_views(), called
# where the module is defined: CMake attaches the QML compiler's generated files only to
# targets of that same folder.
function(pennyloft_add_views)
    cmake_parse_arguments(ARG "" "" "SOURCES;QML_FILES" ${ARGN})
    if(ARG_SOURCES)
        target_sources(pennyloft_ui PRIVATE ${ARG_SOURCES})
        # The generated type registration includes each header by its bare name.
        target_include_directories(pennyloft_ui PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
    foreach(qml IN LISTS ARG_QML_FILES)
        get_filename_component(path "${qml}" ABSOLUTE)
        set_property(GLOBAL APPEND PROPERTY PENNYLOFT_QML_FILES "${path}")
    endforeach()
endfunction()

function(pennyloft_finish_views)
    get_property(files GLOBAL PROPERTY PENNYLOFT_QML_FILES)
    foreach(qml IN LISTS files)
        get_filename_component(alias "${qml}" NAME)
        set_source_files_properties(${qml} PROPERTIES QT_RESOURCE_ALIAS "${alias}")
    endforeach()
    qt_target_qml_sources(pennyloft_ui QML_FILES ${files})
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
