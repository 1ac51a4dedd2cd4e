# CPack reads this once per generator: which component goes into which package, in which
# layout (see CMakeLists.txt beside this file).

if(CPACK_GENERATOR STREQUAL "DEB")
    set(CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_PENNYLOFT_BUILD_DIR};Pennyloft;system;/")
    set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")

    # dpkg-shlibdeps finds the packages of the libraries the programs link. What Qt loads at run
    # time — the QML modules, the plugins — and the fonts are found here, by asking dpkg which
    # packages hold them.
    include("${CPACK_PENNYLOFT_QT_RUNTIME}")
    pennyloft_qml_modules(qml_modules
        SCANNER "${CPACK_PENNYLOFT_QMLIMPORTSCANNER}"
        SOURCE_DIR "${CPACK_PENNYLOFT_QML_SOURCE_DIR}"
        QML_DIR "${CPACK_PENNYLOFT_QT_QML_DIR}")
    pennyloft_qt_plugins(plugins PLUGIN_DIR "${CPACK_PENNYLOFT_QT_PLUGIN_DIR}")
    # Only the plugins the program cannot do without; the others are a bonus where installed.
    list(FILTER plugins INCLUDE REGEX "/(platforms/libqxcb|sqldrivers/libqsqlite|tls/libqopenssl)")
    set(needed ${plugins} ${CPACK_PENNYLOFT_FONT_FILES})
    foreach(module IN LISTS qml_modules)
        list(APPEND needed "${CPACK_PENNYLOFT_QT_QML_DIR}/${module}/qmldir")
    endforeach()

    set(packages "")
    foreach(path IN LISTS needed)
        # dpkg knows a file by the path its package installed, which may be a link's target.
        file(REAL_PATH "${path}" real)
        execute_process(COMMAND dpkg-query -S "${real}"
                        OUTPUT_VARIABLE owner RESULT_VARIABLE result ERROR_QUIET)
        if(NOT result EQUAL 0)
            execute_process(COMMAND dpkg-query -S "${path}"
                            OUTPUT_VARIABLE owner RESULT_VARIABLE result ERROR_QUIET)
        endif()
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "No Debian package holds ${path}, which the program loads at run time")
        endif()
        string(REGEX REPLACE "[:,].*" "" package "${owner}")
        list(APPEND packages "${package}")
    endforeach()
    list(REMOVE_DUPLICATES packages)
    list(SORT packages)
    list(JOIN packages ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
    message(STATUS "Run-time packages beside the linked libraries: ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
elseif(CPACK_GENERATOR STREQUAL "TGZ" OR CPACK_GENERATOR STREQUAL "ZIP")
    set(CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_PENNYLOFT_BUILD_DIR};Pennyloft;bundle;/")
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
    if(CPACK_GENERATOR STREQUAL "ZIP")
        set(CPACK_PACKAGE_FILE_NAME "Pennyloft_Windows")
    else()
        set(CPACK_PACKAGE_FILE_NAME "Pennyloft_Linux")
    endif()
endif()
