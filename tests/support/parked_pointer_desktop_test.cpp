// Every desktop test starts with the pointer in the screen's top-left corner. The X
// pointer stays wherever the test before left it, and a window that opens under it
// takes it for a hover: a picker strip opening there would select the tile under
// it, so the style a key confirms would depend on the order the tests ran in.
#include <gtest/gtest.h>

#include "support/desktop_win.h"

namespace {

class ParkedPointer : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(move_pointer(0, 0)); }
};

const ::testing::Environment* const parked_pointer = ::testing::AddGlobalTestEnvironment(new ParkedPointer);

}  // namespace
