#pragma once

#include "core/state/observable_state.h"

#include <QList>

#include <functional>

// A list that a screen follows: the observable state behind it (its status, error text and
// change signal) and a way to read its current records. The program hands a screen its live
// collections this way; tests hand it a state of their own.
template<typename Model>
struct ListSource
{
    ObservableState *state = nullptr;
    // The current records; read only while the state has a value.
    std::function<QList<Model>()> list;

    // A collection whose value() is the list (a live collection of the program).
    template<typename Collection>
    static ListSource of(Collection *collection)
    {
        return {collection, [collection] { return collection->value(); }};
    }

    // The records, or none while the state has no value yet.
    QList<Model> records() const { return state->hasValue() ? list() : QList<Model>(); }
};
