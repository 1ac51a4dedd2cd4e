# What of Qt the program loads at run time, beyond the libraries it links: the QML modules its
# screens import and the plugins it needs. Used when the relocatable folder is assembled
# (linux_bundle.cmake) and when the Debian package's dependencies are worked out
# (cpack_generators.cmake), so both always name the same pieces.
#
# Works in script mode as well (install and CPack time).

# Plugins by folder below Qt's plugin directory. Globs that match nothing are skipped, so a Qt
# built without Wayland simply has no Wayland plugins to ship.
set(PENNYLOFT_QT_PLUGIN_GLOBS
    platforms/libqxcb.so                 # X11 and XWayland
    platforms/libqwayland*.so            # Wayland, where Qt has it
    platforms/libqoffscreen.so           # headless runs
    wayland-*/*.so
    xcbglintegrations/*.so
    platforminputcontexts/*.so           # compose key, IBus (Chinese input methods)
    imageformats/*.so
    iconengines/*.so
    tls/*.so                             # https: backend, fund quotes, updates, AI
    networkinformation/*.so
    sqldrivers/libqsqlite.so)            # the embedded backend's database

# pennyloft_qml_modules(<out-var> SCANNER <qmlimportscanner> SOURCE_DIR <dir> QML_DIR <dir>)
#
# The folders (below QML_DIR) of every QML module that the QML files under SOURCE_DIR import,
# directly or through other modules, as qmlimportscanner finds them.
function(pennyloft_qml_modules out)
    cmake_parse_arguments(ARG "" "SCANNER;SOURCE_DIR;QML_DIR" "" ${ARGN})
    execute_process(
        COMMAND "${ARG_SCANNER}" -rootPath "${ARG_SOURCE_DIR}" -importPath "${ARG_QML_DIR}"
        OUTPUT_VARIABLE json
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "qmlimportscanner failed (${result}); cannot tell which QML modules to ship")
    endif()
    set(modules "")
    string(JSON count LENGTH "${json}")
    if(count GREATER 0)
        math(EXPR last "${count} - 1")
        foreach(i RANGE ${last})
            string(JSON relative ERROR_VARIABLE missing GET "${json}" ${i} relativePath)
            if(NOT missing AND NOT relative STREQUAL "")
                list(APPEND modules "${relative}")
            endif()
        endforeach()
    endif()
    list(REMOVE_DUPLICATES modules)
    list(SORT modules)
    set(${out} "${modules}" PARENT_SCOPE)
endfunction()

# pennyloft_qt_plugins(<out-var> PLUGIN_DIR <dir>)
#
# The plugin files (absolute paths) of PENNYLOFT_QT_PLUGIN_GLOBS found in PLUGIN_DIR.
function(pennyloft_qt_plugins out)
    cmake_parse_arguments(ARG "" "PLUGIN_DIR" "" ${ARGN})
    set(plugins "")
    foreach(pattern IN LISTS PENNYLOFT_QT_PLUGIN_GLOBS)
        file(GLOB found "${ARG_PLUGIN_DIR}/${pattern}")
        list(APPEND plugins ${found})
    endforeach()
    list(REMOVE_DUPLICATES plugins)
    set(${out} "${plugins}" PARENT_SCOPE)
endfunction()
