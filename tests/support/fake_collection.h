#pragma once

#include "core/state/list_source.h"
#include "core/state/observable_state.h"

#include <QList>

// A list state whose status and records the test sets, standing in for a live collection.
template<typename Model>
class FakeCollection : public ObservableState
{
public:
    QList<Model> list;

    void deliver(QList<Model> records)
    {
        list = std::move(records);
        markData();
    }
    void fail(const QString &text) { markError(text); }
    void restart() override {}

    ListSource<Model> source()
    {
        return {this, [this] { return list; }};
    }
};
