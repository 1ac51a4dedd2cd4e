/*
 * Turns a collection's load status into what a screen shows; the caller's empty flag counts only
 * once data is there.
 */
#include "core/view/content_view.h"

namespace ContentView {

State of(const ObservableState &collection, bool empty)
{
    switch (collection.status()) {
    case ObservableState::Status::Loading:
        return State::Loading;
    case ObservableState::Status::Error:
        return State::Error;
    case ObservableState::Status::Data:
        break;
    }
    return empty ? State::Empty : State::Content;
}

} // namespace ContentView
