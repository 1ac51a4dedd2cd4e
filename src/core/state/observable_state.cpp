#include "core/state/observable_state.h"

void ObservableState::markData()
{
    m_status = Status::Data;
    m_errorText.clear();
    m_hasValue = true;
    Q_EMIT changed();
}

void ObservableState::markError(const QString &text)
{
    m_status = Status::Error;
    m_errorText = text;
    Q_EMIT changed();
}
