/*
 * Checks which instance a type-keyed lookup finds and in what order a set takes its instances
 * down. The newest open set answers the static calls, and closing it brings the one below back.
 * The helper types write to a shared journal from their destructors, so most closing tests open a
 * set in an inner block and read the journal after it.
 */
#include "platform/engine/instance_set.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using engine::InstanceSet;

namespace {
// At namespace scope because it is written by destructors that run while a set closes, and read
// after that set is gone.
std::vector<std::string> g_journal;

struct Counter {
    int value = 0;
};

// Writes its end in the journal; `Late` uses `Early`, made before it, from its destructor.
struct Early {
    int uses = 0;
    ~Early() { g_journal.push_back("early"); }
};
struct Late {
    ~Late() {
        // Works because Early was made first and is therefore destroyed later.
        ++InstanceSet::Get<Early>().uses;
        g_journal.push_back("late");
    }
};
// First used only while the set closes, by Opener's destructor.
struct MadeWhileClosing {
    ~MadeWhileClosing() { g_journal.push_back("made while closing"); }
};
struct Opener {
    ~Opener() {
        // Makes a new instance in a set that is already closing.
        InstanceSet::Get<MadeWhileClosing>();
        g_journal.push_back("opener");
    }
};

struct WithOptions {
    explicit WithOptions(std::string name) : name(std::move(name)) {}
    std::string name;
};

struct InstanceSetTest : ::testing::Test {
    // Each test opens its own sets; the journal is what they share, so it starts empty.
    void SetUp() override { g_journal.clear(); }
};
}  // namespace

TEST_F(InstanceSetTest, AFreshSetMakesFreshInstancesAndClosingBringsBackTheOuterOnes) {
    InstanceSet outer;
    Counter& kept = InstanceSet::Get<Counter>();
    kept.value = 7;
    EXPECT_EQ(&InstanceSet::Get<Counter>(), &kept);
    {
        // While this set is open the same call gives a different Counter, starting at 0; the 9
        // written to it goes with it and the outer one still holds 7.
        InstanceSet inner;
        Counter& fresh = InstanceSet::Get<Counter>();
        EXPECT_NE(&fresh, &kept);
        EXPECT_EQ(fresh.value, 0);
        fresh.value = 9;
    }
    EXPECT_EQ(&InstanceSet::Get<Counter>(), &kept);
    EXPECT_EQ(InstanceSet::Get<Counter>().value, 7);
}

TEST_F(InstanceSetTest, ClosingDestroysNewestFirstAndWhatItsDestructorsFirstUse) {
    {
        InstanceSet set;
        // Made in the order Opener, Early, Late, and so destroyed in the order Late, Early,
        // Opener.
        InstanceSet::Get<Opener>();
        InstanceSet::Get<Early>();
        InstanceSet::Get<Late>();
    }
    // Late goes first and still finds Early; Opener's destructor makes an instance that the
    // closing set destroys in its turn.
    EXPECT_EQ(g_journal, (std::vector<std::string>{"late", "early", "opener", "made while closing"}));
    InstanceSet after;
    // Find looks without making, so null shows that nothing from the closed set is left over.
    EXPECT_EQ(InstanceSet::Find<MadeWhileClosing>(), nullptr);
    EXPECT_EQ(InstanceSet::Find<Early>(), nullptr);
}

TEST_F(InstanceSetTest, ClosingStepsRunFirstWhileEveryInstanceIsThere) {
    {
        InstanceSet set;
        InstanceSet::Get<Early>();
        // Steps run last-registered first, and all of them before any destructor, even that of
        // Late, which is made after this step is registered. Hence a count of 1 here: Late's own
        // use of Early comes later.
        InstanceSet::AtClose(
            [] { g_journal.push_back("first step, early used " + std::to_string(++InstanceSet::Get<Early>().uses)); });
        InstanceSet::Get<Late>();
        InstanceSet::AtClose([] { g_journal.push_back("second step"); });
    }
    EXPECT_EQ(g_journal, (std::vector<std::string>{"second step", "first step, early used 1", "late", "early"}));
}

TEST_F(InstanceSetTest, MakeHandsOptionsToTheConstructorOnceAndFindMakesNothing) {
    InstanceSet set;
    EXPECT_EQ(InstanceSet::Find<WithOptions>(), nullptr);
    WithOptions& made = InstanceSet::Make<WithOptions>("root");
    EXPECT_EQ(InstanceSet::Find<WithOptions>(), &made);
    // The factory is not used because an instance exists, so the name stays "root".
    EXPECT_EQ(InstanceSet::Get<WithOptions>([] { return new WithOptions("first use"); }).name, "root");
    // A second Make throws and leaves the first instance as it was.
    EXPECT_THROW(InstanceSet::Make<WithOptions>("again"), std::logic_error);
    EXPECT_EQ(made.name, "root");
}

TEST_F(InstanceSetTest, ThreadsUsingATypeFirstAtOnceShareOneInstance) {
    InstanceSet set;
    // Sized before the threads start, so each writes to its own slot without a lock; the slots are
    // read after the joins.
    std::vector<Counter*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &InstanceSet::Get<Counter>(); });
    for (auto& t : threads) t.join();
    for (Counter* c : seen) EXPECT_EQ(c, &InstanceSet::Get<Counter>());
}
