#include "utility/misc/ConsistencyCheck.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

void FailCheck() {
    int counterIndex = 3, CounterCount = 2;
    TW_CHECK(counterIndex < CounterCount, "./utility/misc/ArrayCounter", 38);
}

// The report goes to standard output; route it to standard error so the
// death test can see it.
void FailCheckWithOutputOnStderr() {
    std::fflush(stdout);
    std::freopen("/dev/stderr", "w", stdout);
    FailCheck();
}

TEST(ConsistencyCheckTest, FailedCheckPrintsTheReportAndEnds) {
    EXPECT_EXIT(FailCheckWithOutputOnStderr(), testing::ExitedWithCode(kFailedCheckExitStatus),
                "^\\[assert\\] expr\\(counterIndex < CounterCount\\)\n         file\\(\\./utility/misc/ArrayCounter\\)\n"
                "         line\\(38\\)\n$");
}

TEST(ConsistencyCheckTest, PassingCheckDoesNothing) {
    int calls = 0;
    TW_CHECK(++calls == 1, "./core/CoreData", 1);
    EXPECT_EQ(calls, 1);
}

}  // namespace
