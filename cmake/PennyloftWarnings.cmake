# The warnings every target of the project is built with, and the Qt switches that keep the
# string and connect rules of docs/conventions.md. Qt's and the libraries' headers come in as
# system headers, so only our own code is held to them.
if(MSVC)
    add_compile_options(/W4)
else()
    # Designated initialisers leave the fields they do not name at their defaults on purpose,
    # so a missing initialiser is not a fault here.
    add_compile_options(-Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual
                        -Wimplicit-fallthrough -Wno-missing-field-initializers)
endif()
set(CMAKE_COMPILE_WARNING_AS_ERROR ${PENNYLOFT_WERROR})

add_compile_definitions(
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    # signals, slots and emit are spelled Q_SIGNALS, Q_SLOTS and Q_EMIT
    QT_NO_KEYWORDS)

# The program's code (src/, server/, tools/) turns a text into a QString, a byte array or a URL
# only where it says so. Tests keep Qt Test's idiom of plain literals in tables and comparisons.
function(pennyloft_strict_strings)
    add_compile_definitions(
        QT_NO_CAST_FROM_ASCII
        QT_NO_CAST_TO_ASCII
        QT_NO_URL_CAST_FROM_STRING)
endfunction()
