#include "AppExit.h"

#include <cstdlib>
#include <map>

namespace {
std::map<int, std::function<void()>> &cleanups()
{
    static std::map<int, std::function<void()>> m;
    return m;
}
int g_next = 1;
std::function<void(int)> g_hook;
} // namespace

namespace AppExit {

int addCleanup(std::function<void()> fn)
{
    cleanups()[g_next] = std::move(fn);
    return g_next++;
}

void removeCleanup(int handle)
{
    cleanups().erase(handle);
}

void runCleanups()
{
    auto &m = cleanups();
    while (!m.empty()) {
        auto it = std::prev(m.end());
        auto fn = std::move(it->second);
        m.erase(it);
        fn();
    }
}

void exit(int code)
{
    if (g_hook) {
        g_hook(code);
        throw Requested{code}; // a hook that returns still must not go on
    }
    runCleanups();
    std::exit(code);
}

void setHook(std::function<void(int)> hook)
{
    g_hook = std::move(hook);
}

void throwOnExit()
{
    g_hook = [](int code) { throw Requested{code}; };
}

} // namespace AppExit
