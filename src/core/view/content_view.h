#pragma once

#include "core/state/observable_state.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// What a screen, or a section of one, shows for the collection it follows: a spinner while the
// collection loads, its error, an empty text, or its content. The one mapping from a
// collection's status for every screen; QML compares a state's property with
// `ContentView.Loading` and so on.
namespace ContentView {
Q_NAMESPACE
QML_ELEMENT

enum class State
{
    Loading,
    Error,
    Empty,
    Content
};
Q_ENUM_NS(State)

// Loading and Error as the collection's status says; once it holds a value, Empty or Content as
// `empty` says (a section whose value is never empty passes false).
State of(const ObservableState &collection, bool empty);

} // namespace ContentView
