#pragma once

// How much one table request may ask for. Past a limit the request is refused with 400 before
// any SQL runs, so a query string can neither exhaust SQLite's limits nor tie up the server.
struct QueryLimits
{
    int maxConditions = 100; // filter conditions, counting every part of `or`/`and` trees
    int maxListValues = 1000; // values in all `in.(…)` and `(any)`/`(all)` lists together
    int maxNesting = 10; // depth of nested `and(…)`/`or(…)`
    int maxOrderTerms = 20; // terms of `order=`
    int maxSelectItems = 100; // items of `select=`
};
