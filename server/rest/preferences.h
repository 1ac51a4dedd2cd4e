#pragma once

#include <QByteArray>
#include <QList>

// What a table request asks for in its `Prefer` headers (comma-separated, possibly several
// headers): `return=minimal|representation|headers-only`, `count=exact|planned|estimated`,
// `resolution=merge-duplicates|ignore-duplicates`, `missing=default`. Unknown preferences are
// ignored, as PostgREST does by default.
struct Preferences
{
    enum class Resolution
    {
        None,
        MergeDuplicates,
        IgnoreDuplicates
    };

    bool representation = false; // return=representation
    bool count = false; // any count=…; every count here is exact
    Resolution resolution = Resolution::None;
    bool missingDefault = false; // missing=default

    static Preferences fromHeaders(const QList<QByteArray> &values);
};
