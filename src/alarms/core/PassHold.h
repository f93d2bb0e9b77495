#pragma once
// Holds the background pass off while a whole-database operation runs (the pack swaps the tables the pass
// writes): a pass asked for meanwhile is not started, as one asked for while another runs.
#include <atomic>

namespace PassHold {

inline std::atomic<int> &depth()
{
    static std::atomic<int> d{0};
    return d;
}
inline bool held() { return depth().load() > 0; }

// Held for the scope; holds nest.
class Scope {
public:
    Scope() { ++depth(); }
    ~Scope() { --depth(); }
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
};

} // namespace PassHold
