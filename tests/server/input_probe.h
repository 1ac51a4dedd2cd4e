#pragma once

#include <QByteArray>
#include <QString>

// Feeds one outside input to the table request parsers: `query` as the URL query of every
// table, `body` as JSON values for every column. Bad input may only end in a PostgREST-shaped
// error (status 400, a code and a message); anything else is described in the returned text,
// which is empty when all went well. Shared by the randomized test and the libFuzzer target.
QString probeTableInput(const QByteArray &query, const QByteArray &body);
