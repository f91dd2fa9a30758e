#pragma once
// The program's worker threads: started on first use, one fewer than there are
// hardware threads (the caller of a parallel job always works too), and kept for
// the life of the process, so that a composition or an encode does not pay for new
// threads and their fresh stacks on every call.
#include <cstddef>
#include <functional>

// Runs task(i) once for every i in [0, count): on the calling thread and on up to
// `helpers` pool threads at once, each taking the next index in turn. Returns when
// every task has finished. Safe from any thread, also from inside a task: the
// caller never waits for a helper that has not started, so a busy pool only makes
// the caller do more of the work itself. Tasks must not throw.
void run_on_pool(std::size_t count, std::size_t helpers, const std::function<void(std::size_t)>& task);

// The number of pool threads (started on first use); 0 when none could be made.
std::size_t pool_thread_count();
