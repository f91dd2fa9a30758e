#pragma once
// Fresh memory for a big picture without faulting every page on one thread.
#include <cstddef>
#include <cstdint>
#include <vector>

// Sizes pixels to bytes. Fresh pages fault in one at a time, and the zeroing that
// resize does would fault them all on the calling thread: the program's threads
// touch them first, a page each, so the faults run side by side and the zeroing
// finds the pages in place. Bytes the vector already holds keep their values.
void resize_faulting_in_parallel(std::vector<std::uint8_t>& pixels, std::size_t bytes);
