#pragma once

#include <QtGlobal>

#include <algorithm>
#include <utility>
#include <vector>

// What the list model's parts share: its reading, sorting and typed search.

// Where each ID stands among those given (the first place of an ID given twice): a table
// by ID where the IDs are dense, as a campaign's are, else a search among them in order.
class IdPlaces
{
public:
    explicit IdPlaces(const std::vector<qint64> &ids)
    {
        qint64 top = 0;
        bool dense = true;
        for (qint64 id : ids) {
            dense = dense && id >= 0;
            top = std::max(top, id);
        }
        if (dense && top <= qint64(ids.size()) * 4 + 1024) {
            m_table.assign(size_t(top) + 1, -1);
            for (size_t i = ids.size(); i-- > 0;)
                m_table[size_t(ids[i])] = int(i);
            return;
        }
        m_sorted.reserve(ids.size());
        for (size_t i = 0; i < ids.size(); ++i)
            m_sorted.push_back({ids[i], int(i)});
        std::sort(m_sorted.begin(), m_sorted.end());
    }
    int find(qint64 id) const // -1 when not given
    {
        if (m_sorted.empty())
            return id >= 0 && size_t(id) < m_table.size() ? m_table[size_t(id)] : -1;
        const auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), std::pair<qint64, int>{id, -1});
        return it != m_sorted.end() && it->first == id ? it->second : -1;
    }

private:
    std::vector<int> m_table;
    std::vector<std::pair<qint64, int>> m_sorted;
};
