# The Windows side of the "bundle" component (see CMakeLists.txt beside this file): after
# pennyloft.exe and pennyloft-server.exe are installed, windeployqt puts Qt's DLLs, plugins and
# the QML modules the screens import beside them; the other libraries (vcpkg's QCoro,
# QtKeychain, libsodium, libiconv, SQLite, libzip) and the compiler's runtime are copied too,
# so the folder runs on a Windows without Qt or Visual Studio.

find_program(PENNYLOFT_WINDEPLOYQT windeployqt HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" REQUIRED)

install(TARGETS pennyloft pennyloft-server RUNTIME_DEPENDENCY_SET pennyloft_windows_libraries
        RUNTIME DESTINATION . COMPONENT bundle)

# Where the DLLs of the libraries are: Qt's bin folder, vcpkg's, and those of CMAKE_PREFIX_PATH.
set(library_dirs "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}")
if(DEFINED VCPKG_INSTALLED_DIR AND DEFINED VCPKG_TARGET_TRIPLET)
    list(APPEND library_dirs "${VCPKG_INSTALLED_DIR}/${VCPKG_TARGET_TRIPLET}/bin")
endif()
foreach(prefix IN LISTS CMAKE_PREFIX_PATH)
    list(APPEND library_dirs "${prefix}/bin")
endforeach()
install(RUNTIME_DEPENDENCY_SET pennyloft_windows_libraries
        DESTINATION . COMPONENT bundle
        # Windows' own DLLs stay Windows'; Qt's come from windeployqt below.
        PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-" "^Qt6"
        POST_EXCLUDE_REGEXES "[/\\\\][Ss]ystem32[/\\\\]" "[/\\\\][Ww]in[Ss]x[Ss][/\\\\]"
        DIRECTORIES ${library_dirs})

install(CODE "
    execute_process(
        COMMAND \"${PENNYLOFT_WINDEPLOYQT}\" --release --no-translations --no-system-d3d-compiler
                --qmldir \"${PROJECT_SOURCE_DIR}/src\"
                --dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\"
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/pennyloft.exe\"
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/pennyloft-server.exe\"
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR \"windeployqt failed (\${result})\")
    endif()
    # Qt finds its plugins and QML modules beside the program.
    file(WRITE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/qt.conf\"
         \"[Paths]\\nPrefix = .\\nPlugins = plugins\\nQmlImports = qml\\n\")
" COMPONENT bundle)

# The Visual C++ runtime, app-local.
set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION .)
set(CMAKE_INSTALL_SYSTEM_RUNTIME_COMPONENT bundle)
include(InstallRequiredSystemLibraries)
