#include "services/message_budget.h"

#include <gtest/gtest.h>

namespace inkvale {
namespace {

TEST(MessageBudget, ABurstThenSoManyASecond) {
    MessageBudget budget(10, 3);
    int taken = 0;
    for (int i = 0; i < 10; ++i)
        taken += budget.take(0) ? 1 : 0;
    EXPECT_EQ(taken, 3) << "the burst";
    EXPECT_EQ(budget.msUntilNext(0), 100);
    EXPECT_FALSE(budget.take(99));
    EXPECT_TRUE(budget.take(100));
    EXPECT_FALSE(budget.take(100));
    // A long quiet refills no more than the burst.
    taken = 0;
    for (int i = 0; i < 10; ++i)
        taken += budget.take(60'000) ? 1 : 0;
    EXPECT_EQ(taken, 3);
    EXPECT_FALSE(budget.take(59'000)) << "a clock that goes back refills nothing";
}

} // namespace
} // namespace inkvale
