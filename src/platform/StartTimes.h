#pragma once
// Times of the start-up's phases for measuring: when the environment variable VANTREL_TRACE names a file, each
// mark appends one line "<microseconds of CLOCK_MONOTONIC> <name>" to it. Without it a mark costs one test.
// Safe to call from any thread.
namespace StartTimes {

void mark(const char *name);
bool enabled();

} // namespace StartTimes
