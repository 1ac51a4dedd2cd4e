# Install step of the "bundle" component on Linux: turns the folder that holds the programs into
# one that runs from wherever it is unpacked, on a desktop without Qt.
#
#   <folder>/pennyloft, pennyloft-server   RUNPATH $ORIGIN/lib
#   <folder>/qt.conf                       points Qt at the folders below, relative to itself
#   <folder>/lib/                          Qt and every library that is not part of a desktop
#   <folder>/plugins/<kind>/               the Qt plugins of qt_runtime.cmake
#   <folder>/qml/                          the QML modules the screens import
#   <folder>/fonts/                        installed beside it by the install rules
#   <folder>/licenses/                     the copyright files of the Debian packages shipped
#
# Runs inside cmake_install.cmake; linux_bundle_settings.cmake (written at configure time) says
# where Qt and its tools are.

include("${CMAKE_CURRENT_LIST_DIR}/qt_runtime.cmake")

set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
message(STATUS "Assembling the relocatable folder in ${root}")

find_program(PATCHELF patchelf)
if(NOT PATCHELF)
    message(FATAL_ERROR "patchelf is needed to make the folder relocatable (Debian: apt-get install patchelf)")
endif()

# Libraries every Linux desktop has, kept from the system: the C and C++ runtimes (whatever
# runs our glibc has a libstdc++ at least as new as ours), the graphics drivers' stack, X11's
# core, fonts, D-Bus, GLib, and the security libraries that the system must keep up to date
# (OpenSSL, Kerberos).
set(system_libraries
    "^ld-linux" "^libc\\.so" "^libm\\.so" "^libdl\\.so" "^libpthread\\.so" "^librt\\.so"
    "^libresolv\\.so" "^libutil\\.so" "^libstdc\\+\\+\\.so" "^libgcc_s\\.so"
    "^libGL\\.so" "^libGLX\\.so" "^libGLdispatch\\.so" "^libOpenGL\\.so" "^libEGL\\.so"
    "^libgbm\\.so" "^libdrm\\.so" "^libglapi\\.so" "^libvulkan\\.so"
    "^libX11\\.so" "^libX11-xcb\\.so" "^libxcb\\.so" "^libXau\\.so" "^libXdmcp\\.so" "^libXext\\.so"
    "^libICE\\.so" "^libSM\\.so" "^libbsd\\.so" "^libmd\\.so"
    "^libfontconfig\\.so" "^libfreetype\\.so" "^libexpat\\.so" "^libz\\.so"
    "^libdbus-1\\.so" "^libsystemd\\.so" "^libudev\\.so"
    "^libglib-2\\.0\\.so" "^libgobject-2\\.0\\.so" "^libgio-2\\.0\\.so" "^libgmodule-2\\.0\\.so"
    "^libgthread-2\\.0\\.so" "^libffi\\.so" "^libmount\\.so" "^libblkid\\.so" "^libselinux\\.so"
    "^libpcre2-8\\.so" "^libuuid\\.so"
    "^libssl\\.so" "^libcrypto\\.so"
    "^libgssapi_krb5\\.so" "^libkrb5\\.so" "^libk5crypto\\.so" "^libkrb5support\\.so"
    "^libcom_err\\.so" "^libkeyutils\\.so")

# Copies the file behind path (following links) to dir/name; returns the copy's path.
function(copy_resolved path dir name out)
    file(REAL_PATH "${path}" real)
    file(MAKE_DIRECTORY "${dir}")
    file(COPY_FILE "${real}" "${dir}/${name}" ONLY_IF_DIFFERENT)
    set(${out} "${dir}/${name}" PARENT_SCOPE)
endfunction()

# Every ELF file copied from the system, for the dependency scan, the RUNPATHs and the licenses.
set(shipped_sources "")
set(modules "")

# Qt plugins, each in its kind's folder.
pennyloft_qt_plugins(plugins PLUGIN_DIR "${PENNYLOFT_QT_PLUGIN_DIR}")
foreach(plugin IN LISTS plugins)
    file(RELATIVE_PATH relative "${PENNYLOFT_QT_PLUGIN_DIR}" "${plugin}")
    get_filename_component(kind "${relative}" DIRECTORY)
    get_filename_component(name "${plugin}" NAME)
    copy_resolved("${plugin}" "${root}/plugins/${kind}" "${name}" copy)
    list(APPEND modules "${copy}")
    list(APPEND shipped_sources "${plugin}")
endforeach()

# QML modules: each module's own files; a subfolder without a qmldir belongs to its module
# (images, shaders), one with a qmldir is a module of its own and comes when it is imported.
pennyloft_qml_modules(qml_modules
    SCANNER "${PENNYLOFT_QMLIMPORTSCANNER}"
    SOURCE_DIR "${PENNYLOFT_QML_SOURCE_DIR}"
    QML_DIR "${PENNYLOFT_QT_QML_DIR}")
foreach(module IN LISTS qml_modules)
    set(from "${PENNYLOFT_QT_QML_DIR}/${module}")
    file(GLOB entries LIST_DIRECTORIES true "${from}/*")
    foreach(entry IN LISTS entries)
        get_filename_component(name "${entry}" NAME)
        if(IS_DIRECTORY "${entry}")
            if(NOT EXISTS "${entry}/qmldir")
                file(COPY "${entry}" DESTINATION "${root}/qml/${module}")
            endif()
        else()
            copy_resolved("${entry}" "${root}/qml/${module}" "${name}" copy)
            if(name MATCHES "\\.so$")
                list(APPEND modules "${copy}")
            endif()
        endif()
    endforeach()
    list(APPEND shipped_sources "${from}/qmldir")
endforeach()

# The libraries the programs, plugins and QML modules need, and the ones those need in turn.
set(programs "")
foreach(program IN LISTS PENNYLOFT_BUNDLE_PROGRAMS)
    list(APPEND programs "${root}/${program}")
endforeach()
file(GET_RUNTIME_DEPENDENCIES
    EXECUTABLES ${programs}
    MODULES ${modules}
    RESOLVED_DEPENDENCIES_VAR libraries
    UNRESOLVED_DEPENDENCIES_VAR unresolved
    PRE_EXCLUDE_REGEXES ${system_libraries})
if(unresolved)
    message(FATAL_ERROR "Libraries the program needs were not found on this system: ${unresolved}")
endif()
foreach(library IN LISTS libraries)
    get_filename_component(name "${library}" NAME)
    copy_resolved("${library}" "${root}/lib" "${name}" copy)
    list(APPEND shipped_sources "${library}")
endforeach()

# Each ELF file finds the bundled libraries relative to its own place.
function(set_runpath file)
    get_filename_component(dir "${file}" DIRECTORY)
    file(RELATIVE_PATH to_lib "${dir}" "${root}/lib")
    if(to_lib STREQUAL "")
        set(runpath "\$ORIGIN")
    else()
        set(runpath "\$ORIGIN/${to_lib}")
    endif()
    execute_process(COMMAND "${PATCHELF}" --set-rpath "${runpath}" "${file}" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "patchelf could not set the RUNPATH of ${file}")
    endif()
endfunction()
file(GLOB bundled_libraries "${root}/lib/*.so*")
foreach(file IN LISTS programs modules bundled_libraries)
    set_runpath("${file}")
endforeach()

# Qt reads qt.conf beside the program; relative paths are taken from the folder that holds it.
file(WRITE "${root}/qt.conf" "[Paths]\nPrefix = .\nLibraries = lib\nPlugins = plugins\nQmlImports = qml\n")

# The copyright files of the Debian packages whose files are shipped (Qt's LGPL, ICU, the
# fonts' OFL …), found through dpkg.
find_program(DPKG dpkg)
if(DPKG)
    set(patterns "")
    foreach(path IN LISTS shipped_sources PENNYLOFT_FONT_SOURCES)
        file(REAL_PATH "${path}" real)
        get_filename_component(name "${real}" NAME)
        list(APPEND patterns "*/${name}")
    endforeach()
    list(REMOVE_DUPLICATES patterns)
    execute_process(COMMAND "${DPKG}" -S ${patterns} OUTPUT_VARIABLE owners ERROR_QUIET)
    string(REGEX MATCHALL "(^|\n)[^:\n]+" packages "${owners}")
    list(TRANSFORM packages STRIP)
    list(REMOVE_DUPLICATES packages)
    file(MAKE_DIRECTORY "${root}/licenses")
    foreach(package IN LISTS packages)
        string(REGEX REPLACE ":.*" "" package "${package}")
        if(EXISTS "/usr/share/doc/${package}/copyright")
            file(COPY_FILE "/usr/share/doc/${package}/copyright" "${root}/licenses/${package}.copyright")
        endif()
    endforeach()
endif()
