// A model-based randomized test: loads, unloads, polls and frames in random order over a random
// dependency graph, checked after every step against a model of the reference counts.
#include <random>
#include <set>

#include "assets_fixture.h"
#include "platform/bundles/asset_bundle.h"

using namespace GameClient;

namespace {

// Three lists that share one index per bundle. A bundle with hasFile false is known to the
// manager, but its loads must fail.
struct Graph {
    std::vector<std::string> names;
    std::vector<std::vector<int>> deps;  // indices below the bundle's own: no cycles
    std::vector<bool> hasFile;
};

// What the model knows of a request not yet released. The reported count may go from 0 to 1 and no
// further.
struct Held {
    int bundle;
    bool assetExists;
    int reported = 0;
};

class AssetModelTest : public AssetsTest {
protected:
    // Draws everything from the passed generator, so a seed that fails builds the same graph
    // again.
    Graph MakeGraph(std::mt19937& rng, uint32_t seed) {
        Graph g;
        int n = std::uniform_int_distribution<int>(6, 14)(rng);
        std::bernoulli_distribution edge(0.25), file(0.9);
        for (int i = 0; i < n; ++i) {
            // The seed in the name keeps the graphs apart, as in s5/b0.ab, so one seed's files and
            // dependency lists do not meet another's.
            g.names.push_back("s" + std::to_string(seed) + "/b" + std::to_string(i) + ".ab");
            std::vector<int> d;
            for (int j = 0; j < i; ++j)
                if (edge(rng) && d.size() < 3) d.push_back(j);
            g.deps.push_back(d);
            g.hasFile.push_back(file(rng));
            if (!d.empty()) {
                std::vector<std::string> depNames;
                for (int j : d) depNames.push_back(g.names[j]);
                // Done before any record of the graph exists, because records are wired when they
                // are made.
                mgr->AddDependency(g.names[i], depNames);
            }
            if (g.hasFile.back())
                WriteBundle(g.names[i], {{"a0", "TextAsset", R"({"text":"0"})"},
                                         {"a1", "Font", "{}"},
                                         {"a2", "Texture2D", R"({"width":1,"height":1})"}});
        }
        return g;
    }

    // The counts the records must hold: one per live request on the bundle, plus one per
    // referenced record that lists it as a direct dependency.
    std::vector<int> ExpectedCounts(const Graph& g, const std::set<int>& liveIds) {
        std::vector<int> ref(g.names.size(), 0);
        for (int id : liveIds) {
            // Null for an id whose request is gone. A request released while its load runs is
            // still found and still counts, which is why the issued ids are passed in and not just
            // the held ones.
            const AssetLoadRequest* r = mgr->FindRequest(id);
            if (!r) continue;
            for (size_t b = 0; b < g.names.size(); ++b)
                if (r->BundleInfo == mgr->GetBundleInfo(g.names[b])) ++ref[b];
        }
        // Goes from the highest index down. Dependencies have lower indices, so a count is final
        // when its turn comes. With 2 on 1 on 0 and one request on 2, the counts become 1, 1 and
        // 1.
        for (int i = static_cast<int>(g.names.size()) - 1; i >= 0; --i) {
            if (ref[i] == 0) continue;
            for (int j : g.deps[i]) ++ref[j];
        }
        return ref;
    }

    void CheckInvariants(const Graph& g, const std::set<int>& everIssued, const std::map<int, Held>& held) {
        std::vector<int> expected = ExpectedCounts(g, everIssued);
        int loaded = 0;
        for (size_t b = 0; b < g.names.size(); ++b) {
            auto& info = mgr->GetBundleInfo(g.names[b]);
            ASSERT_GE(info->RefCount(), 0) << g.names[b];
            ASSERT_EQ(info->RefCount(), expected[b]) << g.names[b];
            // Checked in this direction only: a record at 0 may still be loaded until its unload
            // task has run.
            if (info->RefCount() > 0) {
                ASSERT_NE(info->State(), AssetState::Unload) << g.names[b];
            }
            loaded += info->IsLoaded();
        }
        ASSERT_EQ(AssetManager::GetBundleNum(), loaded);
        // A request that was reported holds its object as long as it is held.
        for (auto& [id, h] : held) {
            if (!h.reported || !h.assetExists || !g.hasFile[h.bundle]) continue;
            const AssetLoadRequest* r = mgr->FindRequest(id);
            ASSERT_NE(r, nullptr);
            ASSERT_NE(mgr->GetAssetObj(g.names[h.bundle], r->AssetName), nullptr) << id;
        }
    }

    // A request succeeds exactly when its own bundle has a file. A missing asset or a dependency
    // without a file does not make it fail.
    void Report(int id, bool ok, const Graph& g, std::map<int, Held>& held, const std::set<int>& released) {
        ASSERT_FALSE(released.count(id)) << "a released id was reported: " << id;
        auto it = held.find(id);
        ASSERT_NE(it, held.end()) << "an unknown id was reported: " << id;
        ASSERT_EQ(it->second.reported, 0) << "reported twice: " << id;
        ++it->second.reported;
        ASSERT_EQ(ok, static_cast<bool>(g.hasFile[it->second.bundle])) << id;
    }

    void RunSeed(uint32_t seed) {
        std::mt19937 rng(seed);
        Graph g = MakeGraph(rng, seed);
        AssetTask::SetMaxTaskNum(std::uniform_int_distribution<int>(1, 6)(rng));
        std::map<int, Held> held;
        std::set<int> released, everIssued;
        std::uniform_int_distribution<int> op(0, 99), pickBundle(0, static_cast<int>(g.names.size()) - 1),
            pickAsset(0, 3);
        // Needs at least one held request: with none, size minus one would wrap around to a huge
        // index. Both callers check first.
        auto randomHeld = [&]() {
            auto it = held.begin();
            std::advance(it, std::uniform_int_distribution<size_t>(0, held.size() - 1)(rng));
            return it->first;
        };
        for (int step = 0; step < 400; ++step) {
            // Of 100 values, 35 load, 25 unload, 20 poll and 20 run a frame. With nothing held,
            // the unload share falls through to polling.
            int o = op(rng);
            if (o < 35) {
                int b = pickBundle(rng), a = pickAsset(rng);
                int id = mgr->LoadAssetAsync(g.names[b], "a" + std::to_string(a));
                // The insert fails if an id was issued before, even one released long ago.
                ASSERT_TRUE(everIssued.insert(id).second);
                // Assets a0 to a2 are written and a3 is not, so about a quarter of the loads ask
                // for an asset that does not exist.
                held[id] = {b, a < 3};
            } else if (o < 60 && !held.empty()) {
                int id = randomHeld();
                mgr->Unload(id);
                held.erase(id);
                released.insert(id);
            } else if (o < 80) {
                bool ok = false;
                if (!held.empty() && op(rng) < 50) {
                    int id = randomHeld();
                    if (mgr->TakeFinishRequest(id, ok)) Report(id, ok, g, held, released);
                } else if (int id = mgr->GetFinishRequest(ok)) {
                    Report(id, ok, g, held, released);
                }
            } else {
                Step();
            }
            // A fatal assertion in a helper leaves just that helper, so the failure has to be
            // passed on by hand here.
            if (HasFatalFailure()) return;
            CheckInvariants(g, everIssued, held);
            if (HasFatalFailure()) return;
        }
        // Everything still held finishes and is reported exactly once.
        for (int f = 0; f < 200 && mgr->GetTaskNum() > 0; ++f) Step();
        bool ok = false;
        while (int id = mgr->GetFinishRequest(ok)) {
            Report(id, ok, g, held, released);
            if (HasFatalFailure()) return;
        }
        for (auto& [id, h] : held) EXPECT_EQ(h.reported, 1) << id;
        // Release everything: every record goes back to zero and unloads.
        for (auto& [id, h] : held) mgr->Unload(id);
        for (int f = 0; f < 200 && mgr->GetTaskNum() > 0; ++f) Step();
        EXPECT_EQ(mgr->GetTaskNum(), 0);
        EXPECT_EQ(mgr->LiveRequestCount(), 0u);
        // A static counter, so a value left above 0 would carry over into the next seed's manager.
        EXPECT_EQ(AssetTask::CurTaskNum, 0);
        for (const std::string& n : g.names) {
            EXPECT_EQ(mgr->GetBundleInfo(n)->RefCount(), 0) << n;
            EXPECT_EQ(mgr->GetBundleInfo(n)->State(), AssetState::Unload) << n;
        }
        EXPECT_EQ(AssetManager::GetBundleNum(), 0);
        EXPECT_TRUE(engine::AssetBundle::GetAllLoadedAssetBundles().empty());
    }
};

}  // namespace

TEST_F(AssetModelTest, RandomTrafficOverARandomGraphKeepsTheCountsAndUnloadsEverything) {
    for (uint32_t seed : {1u, 2u, 3u, 5u, 8u, 13u, 21u, 34u, 55u, 89u, 144u, 233u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // The new manager is constructed before the assignment destroys the previous one, so the
        // two exist together for a moment.
        mgr = std::make_unique<AssetManager>();
        Start();
        RunSeed(seed);
        if (HasFatalFailure()) return;
    }
}
