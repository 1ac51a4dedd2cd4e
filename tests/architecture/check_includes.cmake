# cmake -DSRC=<the src folder> -DRULE=core|features -P check_includes.cmake
#
# Fails, naming every offending line, when an #include goes against the folder rules of
# docs/conventions.md:
#   core      a file under src/core includes a feature or the program's root (src/app);
#   features  a feature includes the root, or another feature's repository or view.
file(GLOB_RECURSE files LIST_DIRECTORIES false "${SRC}/${RULE}/*.h" "${SRC}/${RULE}/*.cpp")
set(offences "")
foreach(file IN LISTS files)
    file(RELATIVE_PATH path "${SRC}" "${file}")
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"(app|features)/")
    string(REGEX MATCH "^features/([^/]+)/" owner "${path}")
    set(owner "${CMAKE_MATCH_1}")
    foreach(line IN LISTS includes)
        if(RULE STREQUAL "core" OR line MATCHES "\"app/")
            list(APPEND offences "${path}: ${line}")
        elseif(line MATCHES "\"features/([^/]+)/(repository|view)/" AND NOT CMAKE_MATCH_1 STREQUAL owner)
            list(APPEND offences "${path}: ${line}")
        endif()
    endforeach()
endforeach()
if(NOT files)
    message(FATAL_ERROR "no sources found under ${SRC}/${RULE}")
endif()
if(offences)
    list(JOIN offences "\n" text)
    message(FATAL_ERROR "includes against the folder rules (docs/conventions.md):\n${text}")
endif()
