#include "StartTimes.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace StartTimes {

namespace {
std::FILE *file()
{
    static std::FILE *const f = [] {
        const char *path = std::getenv("VANTREL_TRACE");
        return path && *path ? std::fopen(path, "ae") : nullptr;
    }();
    return f;
}
} // namespace

bool enabled() { return file() != nullptr; }

void mark(const char *name)
{
    std::FILE *f = file();
    if (!f)
        return;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    static std::mutex m;
    const std::lock_guard<std::mutex> lock(m);
    std::fprintf(f, "%lld %s\n", static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000, name);
    std::fflush(f);
}

} // namespace StartTimes
