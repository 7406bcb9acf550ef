// What each decorator does to its child's run and result, tick by tick.
#include "bt_fixture.h"

namespace {

// Loop spends one tick on each run, while Repeat does its runs within a tick. For Repeat with
// count=3 and a={S, R, S}, tick 1 finishes run 1 and leaves run 2 running; tick 2 finishes run 2
// and does run 3, so a is called four times. CountLimit with count=1 and a={R, R, S} counts ticks
// 1 to 3 as one start, then fails tick 4 without calling a. SuccessUntil still calls its child on
// the tick where it fails.
const SemanticsCase kDecorators[] = {
    {"not swaps success for failure", "{type='Not', child=A'a'}", "{}", 1, "F|a"},
    {"not swaps failure for success", "{type='Not', child=A'a'}", "{a={F}}", 1, "S|a"},
    {"not leaves running alone", "{type='Not', child=A'a'}", "{a={R}}", 1, "R|a"},
    {"always success turns a failure into success", "{type='AlwaysSuccess', child=A'a'}", "{a={F}}", 1, "S|a"},
    {"always success waits for a running child", "{type='AlwaysSuccess', child=A'a'}", "{a={R, F}}", 2, "RS|a,a"},
    {"always failure turns a success into failure", "{type='AlwaysFailure', child=A'a'}", "{}", 1, "F|a"},
    {"always running runs its child again and again", "{type='AlwaysRunning', child=A'a'}", "{a={F}}", 3, "RRR|a,a,a"},
    {"a loop runs its child count times, one run per tick", "{type='Loop', count=3, child=A'a'}", "{}", 4,
     "RRSR|a,a,a,a"},
    {"a loop counts failed runs too", "{type='Loop', count=2, child=A'a'}", "{a={F}}", 2, "RS|a,a"},
    {"a loop waits for a running child", "{type='Loop', count=2, child=A'a'}", "{a={R, S}}", 3, "RRS|a,a,a"},
    {"a loop of zero succeeds without running its child", "{type='Loop', count=0, child=A'a'}", "{}", 1, "S|"},
    {"an endless loop never ends", "{type='Loop', child=A'a'}", "{}", 3, "RRR|a,a,a"},
    {"loop-until stops at the wanted status", "{type='LoopUntil', untilStatus='Failure', child=A'a'}", "{a={S, S, F}}",
     3, "RRS|a,a,a"},
    {"loop-until gives up after count runs", "{type='LoopUntil', count=2, child=A'a'}", "{a={F}}", 2, "RF|a,a"},
    {"repeat runs its child count times within one tick", "{type='Repeat', count=3, child=A'a'}", "{}", 1, "S|a,a,a"},
    {"repeat fails at the first failure", "{type='Repeat', count=3, child=A'a'}", "{a={S, F}}", 1, "F|a,a"},
    {"repeat resumes a running child on the next tick", "{type='Repeat', count=3, child=A'a'}", "{a={S, R, S}}", 2,
     "RS|a,a,a,a"},
    {"success-until succeeds count times, then fails", "{type='SuccessUntil', count=2, child=A'a'}", "{a={F}}", 3,
     "SSF|a,a,a"},
    {"failure-until fails count times, then succeeds", "{type='FailureUntil', count=1, child=A'a'}", "{}", 3,
     "FSS|a,a,a"},
    {"a count limit lets its child start count times", "{type='CountLimit', count=2, child=A'a'}", "{}", 3, "SSF|a,a"},
    {"a count limit counts starts, not ticks", "{type='CountLimit', count=1, child=A'a'}", "{a={R, R, S}}", 4,
     "RRSF|a,a,a"},
    {"log passes its child's result through", "{type='Log', message='hello', child=A'a'}", "{a={F}}", 1, "F|a"},
};

using DecoratorsTest = BtTest;

}  // namespace

TEST_F(DecoratorsTest, EachDecoratorChangesItsChild) {
    // The row's text is added to a failed check, since all rows share this one line.
    for (const auto& c : kDecorators) EXPECT_EQ(Case(c.root, c.plan, c.ticks), c.expected) << c.what;
}

TEST_F(DecoratorsTest, LogWritesItsMessageEachTimeItStarts) {
    // Tick 1 starts the node and leaves it running, tick 2 resumes and finishes it, and tick 3
    // starts it again. That makes three calls of a but only two starts, hence two messages.
    EXPECT_EQ(Case("{type='Log', message='guard up', level='Warning', child=A'a'}", "{a={R, S}}", 3), "RSS|a,a,a");
    int count = 0;
    for (const auto& m : logs)
        if (m.type == engine::LogType::Warning && m.message.find("guard up") != std::string::npos) ++count;
    EXPECT_EQ(count, 2);
    // The message prefix names the agent and its tree; "probe" and "case" are the defaults of
    // MakeAgent and LoadRoot.
    EXPECT_TRUE(Logged(engine::LogType::Warning, "bt: probe (case #"));
}
