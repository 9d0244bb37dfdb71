// The spooler example script runs clean on a fresh drive C.
#include "script_run.h"

using namespace spltest;

namespace {

TEST(Example, SpoolerScriptHoldsEveryExpectation) {
    Root root;
    Transcript t = root.Script(Slurp(std::string(PRNPROBE_EXAMPLES) + "/spooler.pps"));
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    EXPECT_GE(t.logs.size(), 15u);
}

} // namespace
