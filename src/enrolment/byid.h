#pragma once

#include <QtGlobal>

#include <algorithm>
#include <unordered_map>
#include <vector>

// Values kept by ID for every row of a year: in a table indexed by ID where the IDs are dense
// (as a campaign's are), in a hash otherwise; a year's many rows look their IDs up cheaply.
template <class T>
class ById
{
public:
    // ids: every ID that will be asked for (any range over qint64); none: the value of one unset.
    template <class Ids>
    ById(const Ids &ids, T none)
        : m_none(none)
    {
        qint64 top = -1;
        size_t count = 0;
        bool dense = true;
        for (qint64 id : ids) {
            top = std::max(top, id);
            dense = dense && id >= 0;
            ++count;
        }
        m_dense = dense && size_t(top + 1) <= count * 4 + 1024;
        if (m_dense)
            m_table.assign(size_t(top + 1), none);
    }

    // The value of the ID, set to none first if it has none.
    T &operator[](qint64 id) { return m_dense ? m_table[size_t(id)] : m_hash.try_emplace(id, m_none).first->second; }
    T value(qint64 id) const
    {
        if (m_dense)
            return id >= 0 && id < qint64(m_table.size()) ? m_table[size_t(id)] : m_none;
        const auto it = m_hash.find(id);
        return it == m_hash.end() ? m_none : it->second;
    }

private:
    T m_none;
    bool m_dense = false;
    std::vector<T> m_table;
    std::unordered_map<qint64, T> m_hash;
};
