// Parallel policies: when a parallel succeeds or fails, which children it ticks again and
// what becomes of children still running when it ends.
#include "bt_fixture.h"

namespace {

// P(policies) is a parallel over A'a' and A'b' with the given fields.
const SemanticsCase kParallel[] = {
    {"by default all must succeed and a finished child is not ticked again", "P{}", "{b={R, S}}", 2, "RS|a,b,b"},
    {"fail-on-one fails at the first failure", "P{}", "{a={F}, b={R}}", 1, "F|a,b"},
    {"succeed-on-one succeeds at the first success", "P{successPolicy='SucceedOnOne'}", "{b={R}}", 1, "S|a,b"},
    {"fail-on-all waits for the last failure", "P{failurePolicy='FailOnAll', successPolicy='SucceedOnOne'}",
     "{a={F}, b={R, F}}", 2, "RF|a,b,b"},
    {"fail-on-all ignores one failure when another succeeds",
     "P{failurePolicy='FailOnAll', successPolicy='SucceedOnOne'}", "{a={F}, b={R, S}}", 2, "RS|a,b,b"},
    {"when neither policy can be met any more it fails", "P{failurePolicy='FailOnAll', successPolicy='SucceedOnAll'}",
     "{a={F}}", 1, "F|a,b"},
    {"failure is checked before success", "P{successPolicy='SucceedOnOne'}", "{b={F}}", 1, "F|a,b"},
    {"child-loop ticks finished children again", "P{childFinishPolicy='ChildLoop'}", "{b={R, S}}", 2, "RS|a,b,a,b"},
    {"policies may be given as numbers", "P{successPolicy=bt.SuccessPolicy.SucceedOnOne}", "{b={R}}", 1, "S|a,b"},
};

class ParallelTest : public BtTest {
protected:
    void SetUp() override {
        BtTest::SetUp();
        Run(R"(
            function P(fields)
                fields.type, fields.children = 'Parallel', {A'a', A'b'}
                return fields
            end)");
    }
};

}  // namespace

TEST_F(ParallelTest, PoliciesDecideTheResult) {
    for (const auto& c : kParallel) EXPECT_EQ(Case(c.root, c.plan, c.ticks), c.expected) << c.what;
}

TEST_F(ParallelTest, TheExitPolicyDecidesWhetherChildrenLeftRunningResume) {
    // The second child is a sequence still running when the parallel succeeds through the first.
    const char* tree = "P2{successPolicy='SucceedOnOne', exitPolicy=%s}";
    Run(R"(
        function P2(fields)
            fields.type = 'Parallel'
            fields.children = {A'a', {type='Sequence', children={A'x', A'y'}}}
            return fields
        end)");
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, tree, "'ExitNone'");
    // Left running, the sequence resumes at y when the parallel runs again.
    EXPECT_EQ(Case(buffer, "{y={R}}", 2), "SS|a,x,y,a,y");
    std::snprintf(buffer, sizeof buffer, tree, "'ExitAbortRunningSiblings'");
    EXPECT_EQ(Case(buffer, "{y={R}}", 2), "SS|a,x,y,a,x,y");
    EXPECT_EQ(RunAs<lua_Integer>("return agent.rootTask:GetChild(0):GetChild(1).status"), 0);
}
