// The BIDI set example script runs clean on a fresh drive C.
#include "script_run.h"

using namespace spltest;

namespace {

TEST(Example, BidiSetScriptHoldsEveryExpectation) {
    Root root;
    Transcript t = root.Script(Slurp(std::string(PRNPROBE_EXAMPLES) + "/bidi_set.pps"));
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    EXPECT_EQ(t.Log(), std::vector<std::string>{"PrtAbortDoc rc=0 : Device=4096, cbData=4"});
    EXPECT_EQ(t.boxes.size(), 5u) << t.out;
}

} // namespace
