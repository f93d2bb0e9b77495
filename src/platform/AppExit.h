#pragma once
// Ends the process with an exit code after the registered clean-ups (connections, embedded server).
// Tests replace the ending with a function that throws, so the code can be checked.
#include <functional>

namespace AppExit {

struct Requested {
    int code;
};

[[noreturn]] void exit(int code);
// Clean-ups run last registered first; a handle lets the owner remove its own.
int addCleanup(std::function<void()> fn);
void removeCleanup(int handle);
// Runs and forgets every clean-up now.
void runCleanups();
// Null restores the real exit. The hook must not return.
void setHook(std::function<void(int)> hook);
// Convenience for tests: throw Requested{code}.
void throwOnExit();

} // namespace AppExit
