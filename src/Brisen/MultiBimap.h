// A many-to-many relation between two key types that can be read from either side: every key
// of one side has the ordered set of the keys of the other side related to it.
#pragma once

#include <cstdint>
#include <map>
#include <set>

namespace Morv {

template <typename A, typename B, template <typename...> class ForwardMap = std::map,
          template <typename...> class BackwardMap = std::map, template <typename...> class SetOfB = std::set,
          template <typename...> class SetOfA = std::set>
class MultiBimap {
public:
    typedef SetOfB<B> BSet;
    typedef SetOfA<A> ASet;
    typedef ForwardMap<A, BSet> Forward;
    typedef BackwardMap<B, ASet> Backward;

    MultiBimap() = default;
    MultiBimap(const MultiBimap&) = default;
    MultiBimap(MultiBimap&&) = default;
    MultiBimap& operator=(const MultiBimap&) = default;
    MultiBimap& operator=(MultiBimap&&) = default;
    virtual ~MultiBimap() = default;

    // Adds the pair; a pair already held changes nothing. When an allocation fails the
    // relation is left as it was before the call.
    void insert(const A& a, const B& b) {
        const auto [forward, forwardAdded] = m_forward.try_emplace(a);
        bool related = false;
        try {
            related = forward->second.insert(b).second;
            if (related) {
                const auto [backward, backwardAdded] = m_backward.try_emplace(b);
                try {
                    backward->second.insert(a);
                } catch (...) {
                    if (backwardAdded) m_backward.erase(backward);
                    throw;
                }
            }
        } catch (...) {
            if (related) forward->second.erase(b);
            if (forwardAdded) m_forward.erase(forward);
            throw;
        }
        if (related) ++m_count;
    }

    // Each pair of the range, in order.
    template <typename Iterator>
    void insert(Iterator first, Iterator last) {
        for (; first != last; ++first) insert(first->first, first->second);
    }

    // The number of distinct pairs.
    int32_t count() const { return m_count; }
    // Each A with the B related to it; only keys that have a pair occur.
    const Forward& forward() const { return m_forward; }
    // Each B with the A related to it.
    const Backward& backward() const { return m_backward; }

private:
    int32_t m_count = 0;
    // Declared before the backward map, so the backward map is released first.
    Forward m_forward;
    Backward m_backward;
};

}  // namespace Morv
