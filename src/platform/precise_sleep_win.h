#pragma once
// Short sleeps that last what they say (_win.cpp only). Sleep(4) waits a whole
// scheduler tick (15.6 ms by default); a high-resolution waitable timer does not.
#include <chrono>

// Sleeps about duration on the calling thread: a high-resolution waitable timer,
// else an ordinary one, else Sleep rounded up to whole milliseconds.
void precise_sleep(std::chrono::nanoseconds duration);
