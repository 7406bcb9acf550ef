/*
 * Drives an asset manager through its public calls, one frame at a time, and checks ids, reference
 * counts, bundle states and logged messages. A load call returns an id at once; frames then run
 * the queued tasks, and the result is collected by polling, either directly or through the
 * fixture's finished map. Unloading an id drops its reference, and a record that reaches zero
 * closes its bundle in a later frame. Dependencies must be registered before a bundle's record is
 * first made, because wiring happens at that moment. Most frame counts are exact, so a change to
 * how tasks are scheduled shows up here first.
 */
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include <unistd.h>

#include "assets/ui_atlas_desc.h"
#include "assets/ui_prefab_desc.h"
#include "assets_fixture.h"
#include "platform/bundles/asset_bundle.h"
#include "platform/bundles/resources.h"
#include "platform/render/sprite.h"

using namespace GameClient;

namespace {

// The fields of a TextAsset as JSON; the text inside, hello, is what the loaded object must give
// back.
const char* kText = R"({"text":"hello"})";

struct AssetManagerTest : AssetsTest {
    // Opened in binary mode so that the bytes compare as written. A file that cannot be opened
    // gives an empty string, which then fails the comparison in the calling test.
    std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

}  // namespace

// Calls that would queue work throw before the start, while lookups, counts and the frame update
// answer with an empty result.
TEST_F(AssetManagerTest, BeforeStartLoadsRaiseAndGettersGiveNone) {
    EXPECT_THROW(mgr->LoadAssetAsync("a.ab", "t"), AssetManagerError);
    EXPECT_THROW(mgr->UnloadUnusedAsset(), AssetManagerError);
    EXPECT_THROW(mgr->LoadStreamingAssetAsync("x.txt"), AssetManagerError);
    EXPECT_EQ(mgr->GetAssetObj("a.ab", "t"), nullptr);
    EXPECT_EQ(mgr->GetSprite("a.ab", "t"), nullptr);
    EXPECT_EQ(mgr->GetTaskNum(), 0);
    mgr->Update();  // nothing to run yet
    // Starts as true so that the false below proves the call wrote to it, not that it was left
    // alone.
    bool ok = true;
    EXPECT_EQ(mgr->GetFinishRequest(ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(mgr->LiveRequestCount(), 0u);
    // A record can be made before the start too, and it begins without references.
    EXPECT_EQ(mgr->GetBundleInfo("a.ab")->RefCount(), 0);
}

// Keeps two things apart that are easy to mix up: the id, which goes up with each call, and the
// request object behind it, which returns to a pool and serves again.
TEST_F(AssetManagerTest, IdsCountFromOneAndStayConsecutiveWhileRequestObjectsAreReused) {
    Start();
    WriteBundle("a.ab", {{"t", "TextAsset", kText}});
    int first = mgr->LoadAssetAsync("a.ab", "t");
    EXPECT_EQ(first, 1);
    // Open the bundle, then load the asset: one visit starts each task, a later one ends it.
    EXPECT_EQ(FramesUntilFinished(first), 3);
    EXPECT_TRUE(finished[first]);
    ASSERT_NE(mgr->GetTextAsset("a.ab", "t"), nullptr);
    EXPECT_EQ(mgr->GetTextAsset("a.ab", "t")->text(), "hello");
    // Remembered to compare after the second load: the same pointer means that the bundle was not
    // closed and opened again in between.
    engine::AssetBundle* opened = mgr->GetBundleInfo("a.ab")->assetBundle();
    ASSERT_NE(opened, nullptr);

    // The request has finished, so its release takes effect within this call: no frame runs before
    // the live count is 0 and the pool holds the object.
    mgr->Unload(first);
    EXPECT_EQ(mgr->LiveRequestCount(), 0u);
    EXPECT_EQ(mgr->PooledRequestCount(), 1u);
    // Requested again before its unload task ran: the bundle stays open, the object is reused.
    int second = mgr->LoadAssetAsync("a.ab", "t");
    EXPECT_EQ(second, 2);
    EXPECT_EQ(mgr->PooledRequestCount(), 0u);
    EXPECT_EQ(FramesUntilFinished(second), 3);  // the unload task leaves first, in its second visit
    EXPECT_EQ(mgr->GetBundleInfo("a.ab")->assetBundle(), opened);
    EXPECT_EQ(mgr->GetBundleInfo("a.ab")->State(), AssetState::Loaded);
    // The id goes on to 3 even though one pooled object has already served two requests.
    EXPECT_EQ(mgr->LoadAssetAsync("a.ab", "t"), 3);
}

// Fixes the timing that callers may rely on: an id is not reported before the call that returns it
// has come back, even with nothing left to load.
TEST_F(AssetManagerTest, AnAssetAlreadyLoadedStillFinishesInTheSecondRunAfterTheCall) {
    Start();
    WriteBundle("a.ab", {{"t", "TextAsset", kText}});
    int first = mgr->LoadAssetAsync("a.ab", "t");
    ASSERT_EQ(FramesUntilFinished(first), 3);
    int again = mgr->LoadAssetAsync("a.ab", "t");
    DrainFinished();
    // Looks the id up with count because finished[again] would insert an entry, and the later
    // check for absence would then fail.
    EXPECT_FALSE(finished.count(again));  // never within the call
    Step();
    DrainFinished();
    EXPECT_FALSE(finished.count(again));  // the first run only starts its task
    Step();
    DrainFinished();
    EXPECT_TRUE(finished.at(again));
}

// Each request adds its own reference to the record, so two loads of one asset need two unloads.
TEST_F(AssetManagerTest, TwoRequestsForOneAssetFinishTogetherWithOneObject) {
    Start();
    WriteBundle("a.ab", {{"t", "TextAsset", kText}});
    int a = mgr->LoadAssetAsync("a.ab", "t");
    int b = mgr->LoadAssetAsync("a.ab", "t");
    EXPECT_EQ(mgr->GetBundleInfo("a.ab")->RefCount(), 2);
    Frames(3);
    bool ok = false;
    // Results come out in the order of the requests. Once the queue is empty the call returns 0
    // and sets ok to false, so 0 can serve as the end mark of a polling loop.
    EXPECT_EQ(mgr->GetFinishRequest(ok), a);
    EXPECT_TRUE(ok);
    EXPECT_EQ(mgr->GetFinishRequest(ok), b);
    EXPECT_TRUE(ok);
    EXPECT_EQ(mgr->GetFinishRequest(ok), 0);
    EXPECT_FALSE(ok);
}

// A load that has been queued is not cancelled. The release is remembered and carried out when the
// load ends, and the id is not reported to anyone.
TEST_F(AssetManagerTest, UnloadOfARunningRequestLetsTheLoadEndThenDropsTheReference) {
    Start();
    WriteBundle("a.ab", {{"t", "TextAsset", kText}});
    int id = mgr->LoadAssetAsync("a.ab", "t");
    mgr->Unload(id);
    auto info = mgr->GetBundleInfo("a.ab");
    EXPECT_EQ(info->RefCount(), 1);  // still held: the load runs on
    EXPECT_EQ(mgr->LiveRequestCount(), 1u);
    Frames(3);
    DrainFinished();
    EXPECT_FALSE(finished.count(id));
    // The reference went without a second Unload call: the end of the load dropped it and returned
    // the request to the pool.
    EXPECT_EQ(info->RefCount(), 0);
    EXPECT_EQ(mgr->LiveRequestCount(), 0u);
    EXPECT_EQ(mgr->PooledRequestCount(), 1u);
    Frames(2);  // the unload task
    EXPECT_EQ(info->State(), AssetState::Unload);
    EXPECT_EQ(AssetManager::GetBundleNum(), 0);
    // Asks the platform layer as well, so a record that was merely marked as unloaded while its
    // bundle stayed open would fail here.
    EXPECT_EQ(engine::AssetBundle::GetLoaded("a.ab"), nullptr);
}

// Releasing a finished id has to take it out of the results too, or the poll would hand out an id
// whose request is gone.
TEST_F(AssetManagerTest, ReleasedAndUnknownIdsAreSkippedOrIgnored) {
    Start();
    WriteBundle("a.ab", {{"t", "TextAsset", kText}});
    int a = mgr->LoadAssetAsync("a.ab", "t");
    int b = mgr->LoadAssetAsync("a.ab", "t");
    Frames(3);
    mgr->Unload(a);  // finished but not yet polled
    // 0 is the value that means no request, -1 is negative and 999 was not issued. None of them
    // may touch a count, so the record below still holds the 1 that belongs to b.
    for (int unknown : {0, -1, 999}) mgr->Unload(unknown);
    bool ok = false;
    EXPECT_EQ(mgr->GetFinishRequest(ok), b);
    EXPECT_TRUE(ok);
    EXPECT_EQ(mgr->GetFinishRequest(ok), 0);
    EXPECT_EQ(mgr->GetBundleInfo("a.ab")->RefCount(), 1);
}

// Lets one caller wait for its own id without consuming the results of others, as a plain poll
// would.
TEST_F(AssetManagerTest, TakeFinishRequestTakesOnlyTheGivenId) {
    Start();
    WriteBundle("a.ab", {{"t", "TextAsset", kText}});
    int a = mgr->LoadAssetAsync("a.ab", "t");
    int b = mgr->LoadAssetAsync("a.ab", "t");
    // The bundle has no such asset. This request is there to be released before anyone takes its
    // result.
    int c = mgr->LoadAssetAsync("a.ab", "missing");
    bool ok = true;
    EXPECT_FALSE(mgr->TakeFinishRequest(b, ok));  // not finished yet
    EXPECT_FALSE(ok);
    Frames(3);
    EXPECT_TRUE(mgr->TakeFinishRequest(b, ok));
    EXPECT_TRUE(ok);
    EXPECT_FALSE(mgr->TakeFinishRequest(b, ok));  // taken once
    mgr->Unload(c);
    EXPECT_FALSE(mgr->TakeFinishRequest(c, ok));  // released: not live
    EXPECT_FALSE(mgr->TakeFinishRequest(12345, ok));
    // The other callers' ids are still queued, in order.
    EXPECT_EQ(mgr->GetFinishRequest(ok), a);
    // Neither b, which was taken by id, nor c, which was released, may still be in the queue
    // behind a.
    EXPECT_EQ(mgr->GetFinishRequest(ok), 0);
}

// Follows one dependency through its whole life: the loads run from the dependency up, the unloads
// from the dependent down.
TEST_F(AssetManagerTest, ADependencyLoadsFirstAndTheAssetWaitsForIt) {
    Start();
    // Has to come before the first use of a.ab, since a record reads its dependency list when it
    // is made.
    mgr->AddDependency("a.ab", {"b.ab"});
    WriteBundle("b.ab", {{"tex", "Texture2D", R"({"width":4,"height":2})"}});
    WriteBundle("a.ab", {{"spr", "Sprite", R"({"texture":{"bundle":"b.ab","asset":"tex"}})"}});
    AssetTask::SetMaxTaskNum(1);  // one task at a time shows the queue's order
    int id = mgr->LoadAssetAsync("a.ab", "spr");
    auto a = mgr->GetBundleInfo("a.ab");
    auto b = mgr->GetBundleInfo("b.ab");
    EXPECT_EQ(mgr->GetTaskNum(), 3);  // b's bundle, a's bundle, a's asset
    // The 1 on a comes from the request, the 1 on b from a's record. The request itself does not
    // count on b.
    EXPECT_EQ(a->RefCount(), 1);
    EXPECT_EQ(b->RefCount(), 1);
    // With one task at a time, two runs are enough to finish b's bundle and to start a's, which is
    // why the two states differ here.
    Frames(2);
    EXPECT_EQ(b->State(), AssetState::Loaded);
    EXPECT_EQ(a->State(), AssetState::Loading);
    ASSERT_GT(FramesUntilFinished(id), 0);
    EXPECT_TRUE(finished[id]);
    // The sprite's texture reference resolved, so b was open when a's asset was built.
    engine::Sprite* spr = mgr->GetAssetObjWithType<engine::Sprite>("a.ab", "spr");
    ASSERT_NE(spr, nullptr);
    ASSERT_NE(spr->texture(), nullptr);
    // The same pointer on both sides shows that the sprite refers to the object inside b.ab and
    // not to a copy of it.
    EXPECT_EQ(spr->texture(), engine::AssetBundle::GetLoaded("b.ab")->LoadAsset("tex"));

    // Brings a to 0, and a record at 0 gives up its hold on its dependencies, so b falls to 0
    // within the same call.
    mgr->Unload(id);
    EXPECT_EQ(mgr->GetTaskNum(), 2);  // unload tasks for a, then b
    EXPECT_EQ(a->RefCount(), 0);
    EXPECT_EQ(b->RefCount(), 0);
    Frames(3);
    EXPECT_EQ(a->State(), AssetState::Unload);
    EXPECT_EQ(b->State(), AssetState::Unload);
    EXPECT_EQ(AssetManager::GetBundleNum(), 0);
    EXPECT_TRUE(engine::AssetBundle::GetAllLoadedAssetBundles().empty());
}

// Counts pass along the graph only when a record goes from 0 to 1 or from 1 to 0, not with each
// request.
TEST_F(AssetManagerTest, ReferenceCountsFollowDependencyChains) {
    Start();
    // a -> b -> c and d -> c.
    mgr->AddDependency("a.ab", {"b.ab"});
    mgr->AddDependency("b.ab", {"c.ab"});
    mgr->AddDependency("d.ab", {"c.ab"});
    for (const char* n : {"a.ab", "b.ab", "c.ab", "d.ab"}) WriteBundle(n, {{"t", "TextAsset", kText}});
    int a1 = mgr->LoadAssetAsync("a.ab", "t");
    int a2 = mgr->LoadAssetAsync("a.ab", "t");
    int d1 = mgr->LoadAssetAsync("d.ab", "t");
    auto count = [&](const char* n) { return mgr->GetBundleInfo(n)->RefCount(); };
    // A referenced record holds each direct dependency once, however many requests hold it.
    EXPECT_EQ(count("a.ab"), 2);
    // b has 1 from a, although a has two requests. c has 2, one from b and one from d, and d has 1
    // from its own request.
    EXPECT_EQ(count("b.ab"), 1);
    EXPECT_EQ(count("c.ab"), 2);
    EXPECT_EQ(count("d.ab"), 1);
    Frames(8);
    EXPECT_EQ(AssetManager::GetBundleNum(), 4);

    // a goes from 2 to 1 and is still referenced, so nothing changes for b.
    mgr->Unload(a1);
    EXPECT_EQ(count("a.ab"), 1);
    EXPECT_EQ(count("b.ab"), 1);
    // Now a reaches 0 and releases b, b reaches 0 and releases c, and c goes from 2 to 1 because d
    // still holds it.
    mgr->Unload(a2);
    EXPECT_EQ(count("a.ab"), 0);
    EXPECT_EQ(count("b.ab"), 0);
    EXPECT_EQ(count("c.ab"), 1);
    Frames(3);
    EXPECT_EQ(mgr->GetBundleInfo("a.ab")->State(), AssetState::Unload);
    EXPECT_EQ(mgr->GetBundleInfo("b.ab")->State(), AssetState::Unload);
    EXPECT_EQ(mgr->GetBundleInfo("c.ab")->State(), AssetState::Loaded);  // d still needs it
    EXPECT_NE(mgr->GetTextAsset("d.ab", "t"), nullptr);

    mgr->Unload(d1);
    Frames(3);
    for (const char* n : {"a.ab", "b.ab", "c.ab", "d.ab"}) {
        EXPECT_EQ(count(n), 0) << n;
        EXPECT_EQ(mgr->GetBundleInfo(n)->State(), AssetState::Unload) << n;
    }
    EXPECT_EQ(AssetManager::GetBundleNum(), 0);
}

// Registration and wiring are separate steps. A list that arrives after the record was made is
// stored and can be read back, but the existing record does not take it up.
TEST_F(AssetManagerTest, DependenciesAreWiredOnceWhenTheRecordIsMade) {
    Start();
    EXPECT_EQ(mgr->GetAssetObj("late.ab", "x"), nullptr);  // a getter makes the record
    mgr->AddDependency("late.ab", {"dep.ab"});
    EXPECT_TRUE(mgr->GetBundleInfo("late.ab")->DirectDependencies().empty());
    ASSERT_NE(mgr->GetDependency("late.ab"), nullptr);

    mgr->AddDependency("x.ab", {"first.ab"});
    mgr->AddDependency("x.ab", {"second.ab"});  // the first registration stays
    EXPECT_EQ(*mgr->GetDependency("x.ab"), std::vector<std::string>{"first.ab"});
    // Wiring uses the stored list, so the record gets first.ab alone and second.ab has no effect
    // on it.
    auto& deps = mgr->GetBundleInfo("x.ab")->DirectDependencies();
    ASSERT_EQ(deps.size(), 1u);
    EXPECT_EQ(deps[0]->AssetBundleName(), "first.ab");
    // Names are one record whatever their slashes.
    EXPECT_EQ(mgr->GetBundleInfo("ui\\y.ab"), mgr->GetBundleInfo("ui/y.ab"));
    EXPECT_EQ(mgr->GetDependency("x.ab/"), mgr->GetDependency("x.ab"));
}

// Records in a cycle would hold each other above 0 for good, so the edge that closes it has to be
// left out during wiring.
TEST_F(AssetManagerTest, ADependencyCycleIsCutWhenWiredAndNothingStaysLoaded) {
    Start();
    // The lists are registered in the order given, and the first bundle named is the one from
    // which the wiring starts.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::vector<std::string>>> deps;
    };
    const Case cases[] = {
        {"self", {{"s.ab", {"s.ab"}}}},
        {"pair", {{"p1.ab", {"p2.ab"}}, {"p2.ab", {"p1.ab"}}}},
        {"triangle", {{"t1.ab", {"t2.ab"}}, {"t2.ab", {"t3.ab"}}, {"t3.ab", {"t1.ab", "t4.ab"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, because the message of an earlier cycle would otherwise satisfy
        // the check.
        logs.clear();
        for (auto& [bundle, list] : c.deps) {
            mgr->AddDependency(bundle, list);
            WriteBundle(bundle, {{"t", "TextAsset", kText}});
        }
        // Only the triangle depends on t4.ab, and it has no list of its own there, so the loop
        // above does not write its file.
        WriteBundle("t4.ab", {{"t", "TextAsset", kText}});
        // Making the first record wires what it can reach. For the pair, p1 wires p2, and the edge
        // from p2 back to p1 is the one refused.
        mgr->GetBundleInfo(c.deps[0].first);
        EXPECT_TRUE(Logged(engine::LogType::Error, "closes a cycle"));
        std::vector<int> ids;
        for (auto& [bundle, list] : c.deps) {
            auto& info = mgr->GetBundleInfo(bundle);
            // No direct dependency may lead back to its holder by any path, which is the condition
            // for counts to be able to return to 0.
            for (auto& d : info->DirectDependencies()) EXPECT_FALSE(d->DependsOn(*info)) << bundle;
            ids.push_back(mgr->LoadAssetAsync(bundle, "t"));
        }
        Frames(10);
        DrainFinished();
        for (int id : ids) {
            EXPECT_TRUE(finished.at(id));
            mgr->Unload(id);
        }
        Frames(4);
        for (auto& [bundle, list] : c.deps) {
            EXPECT_EQ(mgr->GetBundleInfo(bundle)->RefCount(), 0) << bundle;
            EXPECT_EQ(mgr->GetBundleInfo(bundle)->State(), AssetState::Unload) << bundle;
        }
        EXPECT_EQ(AssetManager::GetBundleNum(), 0);
    }
    // The triangle's edge that is not part of the cycle stays.
    auto& t3 = mgr->GetBundleInfo("t3.ab")->DirectDependencies();
    EXPECT_TRUE(std::any_of(t3.begin(), t3.end(), [](auto& d) { return d->AssetBundleName() == "t4.ab"; }));
}

// A cycle is cut on its back edge, the one into the record still being wired: the bundle that
// is loaded keeps its own dependency, so its references into it resolve.
TEST_F(AssetManagerTest, ACycleIsCutOnItsBackEdgeSoTheLoadedBundleKeepsItsDependency) {
    Start();
    // Both directions are registered before a record exists. The load of a.ab then makes a's
    // record first, which wires b, and b's entry for a closes the cycle. Starting with b.ab would
    // cut the other edge.
    mgr->AddDependency("a.ab", {"b.ab"});
    mgr->AddDependency("b.ab", {"a.ab"});
    WriteBundle("b.ab", {{"tex", "Texture2D", R"({"width":4,"height":2})"}});
    WriteBundle("a.ab", {{"spr", "Sprite", R"({"texture":{"bundle":"b.ab","asset":"tex"}})"}});
    int id = mgr->LoadAssetAsync("a.ab", "spr");
    EXPECT_TRUE(Logged(engine::LogType::Error, "the dependency of 'b.ab' on 'a.ab' closes a cycle"));
    auto& a = mgr->GetBundleInfo("a.ab");
    ASSERT_EQ(a->DirectDependencies().size(), 1u);
    EXPECT_EQ(a->DirectDependencies()[0]->AssetBundleName(), "b.ab");
    EXPECT_TRUE(mgr->GetBundleInfo("b.ab")->DirectDependencies().empty());
    ASSERT_GT(FramesUntilFinished(id), 0);
    EXPECT_TRUE(finished[id]);
    engine::Sprite* spr = mgr->GetAssetObjWithType<engine::Sprite>("a.ab", "spr");
    ASSERT_NE(spr, nullptr);
    EXPECT_NE(spr->texture(), nullptr);
}

// Whatever goes wrong, the id still finishes, so a caller that waits for it does not wait forever.
TEST_F(AssetManagerTest, FailuresAreReportedThroughTheRequest) {
    // The setup puts the files in place or damages them, and success is the flag that the request
    // must report. It is true for a missing asset: the bundle opened, so the request succeeds with
    // a warning, and the caller learns of the gap from a getter that returns null.
    struct Case {
        const char* name;
        std::function<void(AssetManagerTest&)> setup;
        std::string bundle, asset;
        bool success;
        engine::LogType logType;
        const char* logPart;
    };
    const Case cases[] = {
        {"missing bundle file", [](AssetManagerTest&) {}, "nothing.ab", "t", false, engine::LogType::Error,
         "Unable to open the AssetBundle"},
        {"missing asset",
         [](AssetManagerTest& t) {
             t.WriteBundle("m.ab", {{"t", "TextAsset", kText}});
         },
         "m.ab", "absent", true, engine::LogType::Warning, "has no asset 'absent'"},
        {"truncated file",
         [](AssetManagerTest& t) {
             std::string p = t.WriteBundle("cut.ab", {{"t", "TextAsset", kText}});
             // Cuts the file to half its length, so that its start is still there but the rest is
             // gone.
             std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2);
         },
         "cut.ab", "t", false, engine::LogType::Error, "Unable to open the AssetBundle"},
        {"corrupt byte",
         [](AssetManagerTest& t) {
             std::string p = t.WriteBundle("bad.ab", {{"t", "TextAsset", kText}});
             // Opening for both reading and writing keeps the content; output mode alone would
             // empty the file before the byte is replaced.
             std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(static_cast<std::streamoff>(std::filesystem::file_size(p) / 2));
             f.put('\x5a');
         },
         "bad.ab", "t", false, engine::LogType::Error, "Unable to open the AssetBundle"},
        {"unsafe bundle name", [](AssetManagerTest& t) { t.dir.Write("streaming/evil.ab", "not even a bundle"); },
         "../evil.ab", "t", false, engine::LogType::Error, "not a safe relative path"},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logs.clear();
        c.setup(*this);
        int id = mgr->LoadAssetAsync(c.bundle, c.asset);
        ASSERT_GT(FramesUntilFinished(id), 0);
        EXPECT_EQ(finished[id], c.success);
        EXPECT_TRUE(Logged(c.logType, c.logPart));
        EXPECT_EQ(mgr->GetAssetObj(c.bundle, c.asset), nullptr);
        // A failed open also ends in the Loaded state. The record has completed its load, so its
        // release takes the normal unload path.
        EXPECT_EQ(mgr->GetBundleInfo(c.bundle)->State(), AssetState::Loaded);
        mgr->Unload(id);
        Frames(2);
        EXPECT_EQ(mgr->GetBundleInfo(c.bundle)->State(), AssetState::Unload);
    }
    EXPECT_EQ(AssetManager::GetBundleNum(), 0);
}

// A downloaded bundle whose file is damaged or gone is not trusted again: its row goes, the
// packaged copy stands in memory, and the stored version is cleared so that the next check
// compares the list again. A file that is whole but whose name another open bundle holds is
// no damage: its row stays.
TEST_F(AssetManagerTest, ADownloadedBundleThatCannotBeOpenedLosesItsRowAndTheStoredVersion) {
    Start();
    auto& paths = AssetPathCache::GetInstance();
    paths.InitDB();
    auto& records = UserRecord::GetInstance();
    // Writes a bundle into the persistent folder and adds a row for it with the checksum text 77.
    // The file name and the name stored inside are separate arguments, so that they can be made to
    // disagree.
    auto download = [&](const std::string& name, const std::string& internal) {
        engine::BundleWriter w(internal);
        EXPECT_TRUE(w.AddAsset("t", "TextAsset", kText).ok());
        std::string path = AssetConfig::PersistentDataPath() + name;
        EXPECT_TRUE(w.WriteFile(path).ok());
        EXPECT_TRUE(paths.UpdateDBCache(name, name, "77", 1));
        return path;
    };
    // The spoil step runs after the row was written, as damage to a file already recorded would.
    // The dropped flag tells whether the row is expected to go.
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> spoil;
        bool dropped;
    };
    const Case cases[] = {
        {"gone.ab", [](const std::string& p) { std::filesystem::remove(p); }, true},
        {"cut.ab", [](const std::string& p) { std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2); },
         true},
        {"clash.ab", [](const std::string&) {}, false},
    };
    WriteBundle("first.ab", {{"t", "TextAsset", kText}});
    int first = mgr->LoadAssetAsync("first.ab", "t");  // holds the name that clash.ab's file carries too
    ASSERT_GT(FramesUntilFinished(first), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, since a dropped row resets it to 0 and the next case needs a
        // value that can be seen to change.
        records.SetInt("ResVersion", 5);
        std::string path = download(c.name, std::string(c.name) == "clash.ab" ? "first.ab" : c.name);
        c.spoil(path);
        int id = mgr->LoadAssetAsync(c.name, "t");
        ASSERT_GT(FramesUntilFinished(id), 0);
        EXPECT_FALSE(finished[id]);
        // The request fails in each case; what differs is the cleanup. A dropped row leaves
        // version 0 and no checksum, a kept one leaves 5 and 77, and the bundle still resolves to
        // the downloaded path.
        EXPECT_EQ(records.GetInt("ResVersion", -1), c.dropped ? 0 : 5);
        EXPECT_EQ(paths.GetFileCrc(c.name), c.dropped ? std::nullopt : std::optional<std::string>("77"));
        EXPECT_EQ(paths.GetBundlePath(c.name) == path, !c.dropped);
        EXPECT_EQ(
            Logged(engine::LogType::Warning, std::string("the downloaded bundle ") + c.name + " cannot be opened"),
            c.dropped);
    }
}

// A getter checks the type of the loaded object, so a wrong guess gives null instead of a pointer
// to the wrong class.
TEST_F(AssetManagerTest, TypedGettersGiveOnlyTheirType) {
    Start();
    WriteBundle("mix.ab", {{"text", "TextAsset", kText},
                           {"tex", "Texture2D", R"({"width":1,"height":1})"},
                           {"font", "Font", "{}"},
                           {"clip", "AudioClip", R"({"length":2})"},
                           {"mesh", "Mesh", "{}"},
                           {"nav", "NavMeshData", "{}"},
                           {"ctl", "RuntimeAnimatorController", "{}"},
                           {"obj", "Prefab", R"({"root":{"name":"Root"}})"}});
    std::vector<int> ids;
    for (const char* a : {"text", "tex", "font", "clip", "mesh", "nav", "ctl", "obj"})
        ids.push_back(mgr->LoadAssetAsync("mix.ab", a));
    Frames(4);
    DrainFinished();
    // Uses at, which throws for an id that did not finish, so the test fails instead of reading a
    // default value.
    for (int id : ids) EXPECT_TRUE(finished.at(id));
    EXPECT_NE(mgr->GetTextAsset("mix.ab", "text"), nullptr);
    EXPECT_NE(mgr->GetTexture2D("mix.ab", "tex"), nullptr);
    EXPECT_NE(mgr->GetFont("mix.ab", "font"), nullptr);
    EXPECT_NE(mgr->GetAudioClip("mix.ab", "clip"), nullptr);
    EXPECT_NE(mgr->GetMesh("mix.ab", "mesh"), nullptr);
    EXPECT_NE(mgr->GetNavMeshData("mix.ab", "nav"), nullptr);
    EXPECT_NE(mgr->GetAnimatorController("mix.ab", "ctl"), nullptr);
    EXPECT_NE(mgr->GetSceneObject("mix.ab", "obj"), nullptr);
    // The wrong type gives none; the generic getter gives any type.
    EXPECT_EQ(mgr->GetTexture2D("mix.ab", "text"), nullptr);
    EXPECT_EQ(mgr->GetMaterial("mix.ab", "tex"), nullptr);
    EXPECT_EQ(mgr->GetUIPrefabDesc("mix.ab", "obj"), nullptr);
    EXPECT_NE(mgr->GetAssetObj("mix.ab", "text"), nullptr);
    // A name never loaded, and a bundle never loaded, give none.
    EXPECT_EQ(mgr->GetTextAsset("mix.ab", "other"), nullptr);
    // A getter does not start a load; it can only answer from what requests have brought in.
    EXPECT_EQ(mgr->GetTextAsset("never.ab", "text"), nullptr);
}

// A loaded sprite is not enough for GetSprite: the lookup goes through the bundle's ui_atlas_desc
// asset, which has to be requested as well.
TEST_F(AssetManagerTest, SpritesComeThroughTheBundlesAtlasDescriptorOnceItIsLoaded) {
    Start();
    WriteBundle("atlas.ab",
                {{"atlas", "Texture2D", R"({"width":8,"height":8})"},
                 {"atlas_alpha", "Texture2D", R"({"width":8,"height":8})"},
                 {"icon", "Sprite", R"({"texture":{"asset":"atlas"},"rect":[0,0,4,4]})"},
                 {"ui_atlas_desc", "UIAtlasDesc",
                  R"({"sprites":[{"asset":"icon"}],"textures":[{"asset":"atlas"},{"asset":"atlas_alpha"}]})"}});
    // Has an asset under the descriptor's name but of another type, to show that the name alone is
    // not accepted.
    WriteBundle("fake.ab", {{"ui_atlas_desc", "TextAsset", kText}});
    EXPECT_EQ(mgr->GetSprite("atlas.ab", "icon"), nullptr);
    int icon = mgr->LoadAssetAsync("atlas.ab", "icon");
    ASSERT_GT(FramesUntilFinished(icon), 0);
    EXPECT_EQ(mgr->GetSprite("atlas.ab", "icon"), nullptr);  // the descriptor is not loaded yet
    int desc = mgr->LoadAssetAsync("atlas.ab", "ui_atlas_desc");
    ASSERT_GT(FramesUntilFinished(desc), 0);
    engine::Sprite* s = mgr->GetSprite("atlas.ab", "icon");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s, mgr->GetAssetObj("atlas.ab", "icon"));
    // The alpha texture is asked for by the name of its base texture: atlas leads to atlas_alpha.
    ASSERT_NE(mgr->GetAlphaTexture("atlas.ab", "atlas"), nullptr);
    EXPECT_EQ(mgr->GetAlphaTexture("atlas.ab", "atlas")->name(), "atlas_alpha");
    EXPECT_EQ(mgr->GetSprite("atlas.ab", "nope"), nullptr);

    int fake = mgr->LoadAssetAsync("fake.ab", "ui_atlas_desc");
    ASSERT_GT(FramesUntilFinished(fake), 0);
    EXPECT_EQ(mgr->GetSprite("fake.ab", "icon"), nullptr);  // not an atlas descriptor
}

TEST_F(AssetManagerTest, RawResourceModeLoadsFromTheResourcesFolderByTheFolderRule) {
    Start(true);
    // The folder is the bundle name without its final .ab, and the asset name becomes a JSON file
    // in it. Earlier dots stay: two.dots.ab with y gives two.dots/y.json, and noext is used
    // unchanged.
    struct Case {
        const char* bundle;
        const char* asset;
        const char* file;  // below the resources folder
    };
    const Case cases[] = {
        {"default.ab", "mat_ui_default", "default/mat_ui_default.json"},
        {"ui/ui_initial.ab", "ui_init_view_desc", "ui/ui_initial/ui_init_view_desc.json"},
        {"noext", "a", "noext/a.json"},
        {"a.b/c.ab", "x", "a.b/c/x.json"},
        {"two.dots.ab", "y", "two.dots/y.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bundle);
        dir.Write(std::string("resources/") + c.file, R"({"type":"TextAsset","fields":{"text":"raw"}})");
        int id = mgr->LoadAssetAsync(c.bundle, c.asset);
        ASSERT_GT(FramesUntilFinished(id), 0);
        EXPECT_TRUE(finished[id]);
        ASSERT_NE(mgr->GetTextAsset(c.bundle, c.asset), nullptr);
        EXPECT_EQ(mgr->GetTextAsset(c.bundle, c.asset)->text(), "raw");
        EXPECT_EQ(mgr->GetBundleInfo(c.bundle)->assetBundle(), nullptr);  // no bundle file is opened
    }
    // Descriptor kinds load from the folder too.
    dir.Write("resources/ui/ui_login/ui_login_desc.json",
              R"({"type":"UIPrefabDesc","fields":{"atlasBundles":["ui/common.ab"]}})");
    int d = mgr->LoadAssetAsync("ui/ui_login.ab", "ui_login_desc");
    ASSERT_GT(FramesUntilFinished(d), 0);
    ASSERT_NE(mgr->GetUIPrefabDesc("ui/ui_login.ab", "ui_login_desc"), nullptr);
    EXPECT_EQ(mgr->GetUIPrefabDesc("ui/ui_login.ab", "ui_login_desc")->GetDependBundleList(),
              std::vector<std::string>{"ui/common.ab"});
    // A name whose folder would climb out finds nothing.
    dir.Write("escape.json", R"({"type":"TextAsset","fields":{"text":"outside"}})");
    logs.clear();
    // Without its final .ab this name is just two dots, the parent folder, where escape.json does
    // exist. The load has to fail on the name, not for want of a file.
    int bad = mgr->LoadAssetAsync("...ab", "escape");
    ASSERT_GT(FramesUntilFinished(bad), 0);
    EXPECT_FALSE(finished[bad]);
    EXPECT_TRUE(Logged(engine::LogType::Error, "no safe folder"));
}

TEST_F(AssetManagerTest, UnloadUnusedAssetRunsAloneAndLeaves) {
    Start();
    WriteBundle("a.ab", {{"t", "TextAsset", kText}});
    // Queued ahead of the load, so the count of 3 below is this task, the bundle's and the
    // asset's.
    mgr->UnloadUnusedAsset();
    int id = mgr->LoadAssetAsync("a.ab", "t");
    EXPECT_EQ(mgr->GetTaskNum(), 3);
    Step();
    EXPECT_EQ(mgr->GetBundleInfo("a.ab")->assetBundle(), nullptr);  // nothing behind it ran
    EXPECT_GT(FramesUntilFinished(id), 0);
    EXPECT_EQ(mgr->GetTaskNum(), 0);
}

// In raw-resource mode no bundle goes away with its objects, so releasing what is unused is
// the only way an asset ever leaves memory: a live request keeps its asset, a released one not.
TEST_F(AssetManagerTest, UnloadUnusedAssetReleasesTheRawResourcesNoRequestHolds) {
    Start(true);
    dir.Write("resources/a/t.json", R"({"type":"TextAsset","fields":{"text":"kept"}})");
    dir.Write("resources/b/u.json", R"({"type":"TextAsset","fields":{"text":"released"}})");
    int kept = mgr->LoadAssetAsync("a.ab", "t");
    int released = mgr->LoadAssetAsync("b.ab", "u");
    ASSERT_GT(FramesUntilFinished(kept), 0);
    ASSERT_GT(FramesUntilFinished(released), 0);
    // A weak pointer watches the object without keeping it alive; a shared one would itself
    // prevent the release being tested.
    std::weak_ptr<engine::Object> u = mgr->GetTextAsset("b.ab", "u")->weak_from_this();
    mgr->Unload(released);
    Frames(2);  // the record's unload task
    // Called after the frames that unload b's record, so that the record no longer holds the asset
    // when unused ones are released.
    mgr->UnloadUnusedAsset();
    Frames(3);
    EXPECT_TRUE(u.expired());
    ASSERT_NE(mgr->GetTextAsset("a.ab", "t"), nullptr);
    EXPECT_EQ(engine::Resources::LoadedCount(), 1u);
    // A released asset loads again.
    int again = mgr->LoadAssetAsync("b.ab", "u");
    ASSERT_GT(FramesUntilFinished(again), 0);
    ASSERT_NE(mgr->GetTextAsset("b.ab", "u"), nullptr);
    EXPECT_EQ(mgr->GetTextAsset("b.ab", "u")->text(), "released");
}

// The report lists requested assets, not the contents of a bundle: none appears without a type
// because it was not found, and u is absent because nobody asked for it.
TEST_F(AssetManagerTest, DebugWritesTheReportOnceAndNeverOverwrites) {
    Start();
    mgr->AddDependency("a.ab", {"b.ab"});
    WriteBundle("a.ab", {{"t", "TextAsset", kText}});
    WriteBundle("b.ab", {{"u", "TextAsset", kText}});
    int t = mgr->LoadAssetAsync("a.ab", "t");
    int n = mgr->LoadAssetAsync("a.ab", "none");
    ASSERT_GT(FramesUntilFinished(t), 0);
    ASSERT_GT(FramesUntilFinished(n), 0);
    const std::string expected =
        "Asset Bundle Num: 2\n"
        "===================================\n"
        "a.ab: Loaded\n"
        "Direct Dependency:\n"
        "\tb.ab\tLoaded\n"
        "Asset List:\n"
        "\tt\tt (TextAsset)\n"
        "\tnone\t\n"
        "===================================\n"
        "b.ab: Loaded\n"
        "Direct Dependency:\n"
        "Asset List:\n";
    EXPECT_EQ(mgr->DebugText(), expected);

    // The report goes to the current directory, so the test moves into its own folder first. It
    // moves back before the checks, since later tests share the process and its directory.
    auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    bool first = mgr->Debug();
    mgr->Unload(t);
    Frames(1);
    bool second = mgr->Debug();
    std::filesystem::current_path(previous);
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    EXPECT_TRUE(Logged(engine::LogType::Error, "asset_debug.txt"));
    // Still the text of the first report: the second call found the file in place, returned false
    // and logged an error with its name.
    EXPECT_EQ(ReadFile(dir / "asset_debug.txt"), expected);
}
