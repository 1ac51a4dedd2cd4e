#include "core/state/derived_state.h"

void DerivedState::addSource(ObservableState *source)
{
    m_sources.append(source);
    connect(source, &ObservableState::changed, this, &DerivedState::recompute);
}

bool DerivedState::sourcesReady()
{
    for (const ObservableState *source : std::as_const(m_sources)) {
        if (source->status() == Status::Error) {
            markError(source->errorText());
            return false;
        }
    }
    for (const ObservableState *source : std::as_const(m_sources)) {
        if (!source->hasValue())
            return false;
    }
    return true;
}
