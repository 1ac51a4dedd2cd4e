#pragma once

#include "core/state/observable_state.h"

#include <QList>

// A state computed from other states: it recomputes whenever one of its sources changes.
//
// A derived class registers its sources in its constructor with addSource(), then implements
// recompute(), which typically starts with `if (!sourcesReady()) return;`, computes its value
// from the sources' values and calls markData().
class DerivedState : public ObservableState
{
    Q_OBJECT
public:
    using ObservableState::ObservableState;

    // Recomputes from the sources' current values.
    void restart() override { recompute(); }

protected:
    void addSource(ObservableState *source);

    virtual void recompute() = 0;

    // True when every source holds a value. Otherwise the state follows its sources: it shows
    // the first source error, or stays as it is while a source is still loading.
    bool sourcesReady();

private:
    QList<ObservableState *> m_sources;
};
