#include "server/rest/preferences.h"

Preferences Preferences::fromHeaders(const QList<QByteArray> &values)
{
    Preferences preferences;
    for (const QByteArray &value : values) {
        for (const QByteArray &item : value.split(',')) {
            const QByteArray preference = item.trimmed();
            if (preference == "return=representation")
                preferences.representation = true;
            else if (preference == "return=minimal" || preference == "return=headers-only")
                preferences.representation = false;
            else if (preference == "count=exact" || preference == "count=planned" || preference == "count=estimated")
                preferences.count = true;
            else if (preference == "resolution=merge-duplicates")
                preferences.resolution = Resolution::MergeDuplicates;
            else if (preference == "resolution=ignore-duplicates")
                preferences.resolution = Resolution::IgnoreDuplicates;
            else if (preference == "missing=default")
                preferences.missingDefault = true;
        }
    }
    return preferences;
}
