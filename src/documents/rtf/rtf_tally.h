#pragma once

#include <QtGlobal>

#include <array>
#include <utility>
#include <vector>

namespace qv {

// The most frequent of the states, by weight; the first few distinct ones seen are
// counted. A crafted document may give every run a state of its own, so a state is
// found by its hash, never by walking the ones counted.
template<typename State, typename Hash>
class Tally
{
public:
    void add(const State &state, qsizetype weight)
    {
        const size_t hash = Hash{}(state);
        for (size_t slot = hash % Slots;; slot = (slot + 1) % Slots) {
            const int index = m_slots[slot];
            if (index < 0) {
                if (m_entries.size() < Counted) {
                    m_slots[slot] = int(m_entries.size());
                    m_entries.emplace_back(state, weight);
                }
                return;
            }
            if (m_entries[size_t(index)].first == state) {
                m_entries[size_t(index)].second += weight;
                return;
            }
        }
    }
    State top() const
    {
        State best{};
        qsizetype weight = -1;
        for (const auto &entry : m_entries)
            if (entry.second > weight) {
                best = entry.first;
                weight = entry.second;
            }
        return best;
    }

private:
    static constexpr size_t Counted = 32;
    static constexpr size_t Slots = 2 * Counted; // never full, so every probe ends
    std::array<int, Slots> m_slots = [] {
        std::array<int, Slots> empty;
        empty.fill(-1);
        return empty;
    }();
    std::vector<std::pair<State, qsizetype>> m_entries;
};

} // namespace qv
