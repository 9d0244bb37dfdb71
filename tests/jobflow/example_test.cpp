// examples/jobflow.pps runs clean: every expectation in it holds.
#include "script_run.h"

namespace {

using namespace spltest;

TEST(Example, JobflowScriptRunsClean) {
    Root root;
    Transcript t = root.Script(Slurp(std::string(PRNPROBE_EXAMPLES) + "/jobflow.pps"));
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    EXPECT_GT(t.logs.size(), 5u);
}

} // namespace
