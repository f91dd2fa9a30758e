// The two-point kinds: each of the eight is a line kind, a rectangle kind or
// neither, and the view reaches the payload's own fields in order.
#include "core/annotate/two_points.h"

#include <gtest/gtest.h>

namespace {

using namespace annotation;

TEST(TwoPoints, EveryKindIsClassifiedOnceAndTheViewReadsAndWritesItsOwnPoints) {
    struct Case {
        const char* name;
        AnnotationKind kind;
        bool line, rectangle;
        AnnotationKind written;  // after (x1, y1, x2, y2) = (5, 6, 7, 8) through the view
    };
    const Case cases[] = {
        {"Arrow", Arrow{1, 2, 3, 4}, true, false, Arrow{5, 6, 7, 8}},
        {"Line", Line{1, 2, 3, 4}, true, false, Line{5, 6, 7, 8}},
        {"Box", Box{1, 2, 3, 4}, false, true, Box{5, 6, 7, 8}},
        {"Oval", Oval{1, 2, 3, 4}, false, true, Oval{5, 6, 7, 8}},
        {"Mark", Mark{1, 2, 3, 4}, false, true, Mark{5, 6, 7, 8}},
        {"Text", Text{"ab", 1, 2}, false, false, Text{"ab", 1, 2}},
        {"Blur", Blur{1, 2, 3, 4}, false, true, Blur{5, 6, 7, 8}},
        {"Step", Step{1, 2, 9}, false, false, Step{1, 2, 9}},
    };
    static_assert(std::size(cases) == std::variant_size_v<AnnotationKind>);
    for (const Case& c : cases) {
        EXPECT_EQ(is_line_kind(c.kind), c.line) << c.name;
        EXPECT_EQ(is_rectangle_kind(c.kind), c.rectangle) << c.name;
        const auto read = two_points(c.kind);
        ASSERT_EQ(read.has_value(), c.line || c.rectangle) << c.name;
        if (read) {
            EXPECT_EQ(read->x1, 1) << c.name;
            EXPECT_EQ(read->y1, 2) << c.name;
            EXPECT_EQ(read->x2, 3) << c.name;
            EXPECT_EQ(read->y2, 4) << c.name;
        }
        AnnotationKind kind = c.kind;
        if (const auto write = two_points(kind)) {
            write->x1 = 5;
            write->y1 = 6;
            write->x2 = 7;
            write->y2 = 8;
        }
        EXPECT_EQ(kind, c.written) << c.name;
    }
}

}  // namespace
