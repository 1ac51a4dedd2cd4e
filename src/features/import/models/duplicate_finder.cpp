#include "features/import/models/duplicate_finder.h"

#include "core/format/money_text.h"

#include <algorithm>
#include <cmath>

DuplicateFinder::DuplicateFinder(const QList<Entry> &ledger)
{
    for (const Entry &entry : ledger) {
        if (!entry.orderId.isEmpty())
            m_orderIds.insert(entry.orderId);
        if (entry.account)
            m_byKey[keyOf(entry)].push_back({entry.timeMs, false});
    }
    for (auto &[key, candidates] : m_byKey) {
        std::sort(candidates.begin(), candidates.end(),
                  [](const Candidate &a, const Candidate &b) { return a.timeMs < b.timeMs; });
    }
}

DuplicateFinder::Key DuplicateFinder::keyOf(const Entry &entry)
{
    return {*entry.account, entry.type, centsOf(entry.amount)};
}

bool DuplicateFinder::takeDuplicate(const Entry &row)
{
    if (!row.orderId.isEmpty() && m_orderIds.contains(row.orderId))
        return true;
    if (!row.account)
        return false;
    const auto found = m_byKey.find(keyOf(row));
    if (found == m_byKey.end())
        return false;
    std::vector<Candidate> &candidates = found->second;
    auto it = std::lower_bound(candidates.begin(), candidates.end(), row.timeMs - window,
                               [](const Candidate &candidate, qint64 time) { return candidate.timeMs < time; });
    Candidate *nearest = nullptr;
    for (; it != candidates.end() && it->timeMs <= row.timeMs + window; ++it) {
        if (!it->used && (!nearest || std::abs(it->timeMs - row.timeMs) < std::abs(nearest->timeMs - row.timeMs)))
            nearest = &*it;
    }
    if (!nearest)
        return false;
    nearest->used = true;
    return true;
}
