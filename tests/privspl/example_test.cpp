// The port-administration and control-panel example runs clean on a fresh
// drive C.
#include "script_run.h"

using namespace spltest;

namespace {

TEST(PrivSplExample, ScriptHoldsEveryExpectation) {
    Root root;
    Transcript t = root.Script(Slurp(std::string(PRNPROBE_EXAMPLES) + "/privspl.pps"));
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    EXPECT_EQ(t.boxes.size(), 11u) << t.out;
}

} // namespace
