// The library's flat hash map against std::unordered_map: long random runs of sets, finds and
// erases over keys that collide in runs (sequential ids, like the area of interest's), where a
// wrong shift on erase loses entries behind the hole.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>

#include "platform/native/tolvane/flat_map.h"

namespace {

template <class Map, class Key>
void Agree(Map& flat, const std::unordered_map<Key, int>& model, Key probe) {
    const int* got = flat.Find(probe);
    auto it = model.find(probe);
    ASSERT_EQ(got != nullptr, it != model.end()) << "key " << probe;
    if (got) {
        ASSERT_EQ(*got, it->second) << "key " << probe;
    }
}

}  // namespace

TEST(FlatMap, AgreesWithAnUnorderedMapThroughLongRunsOfSetsAndErases) {
    struct Case {
        uint64_t keySpan;  // keys from 1 to this: small spans collide and churn
        int steps;
    };
    for (const Case c : {Case{40, 20000}, Case{5000, 60000}, Case{uint64_t{1} << 40, 20000}}) {
        tolvane::FlatMap<uint64_t, int, 0> flat;
        std::unordered_map<uint64_t, int> model;
        std::mt19937_64 rng(c.keySpan);
        std::uniform_int_distribution<uint64_t> key(1, c.keySpan);
        for (int step = 0; step < c.steps; ++step) {
            const uint64_t k = key(rng);
            switch (rng() % 3) {
                case 0:
                    flat.Set(k, step);
                    model[k] = step;
                    break;
                case 1: ASSERT_EQ(flat.Erase(k), model.erase(k) == 1) << "key " << k; break;
                default: break;
            }
            Agree(flat, model, k);
            ASSERT_EQ(flat.size(), model.size());
        }
        // Every key still there is found, and nothing else is.
        for (uint64_t k = 1; k <= std::min<uint64_t>(c.keySpan, 6000); ++k) Agree(flat, model, k);
        size_t seen = 0;
        flat.ForEach([&](uint64_t k, int v) {
            ++seen;
            EXPECT_EQ(model.at(k), v);
        });
        EXPECT_EQ(seen, model.size());
        flat.Clear();
        EXPECT_TRUE(flat.empty());
        EXPECT_EQ(flat.Find(1), nullptr);
    }
}

TEST(FlatMap, PointerKeysWithNullAsTheFreeMark) {
    tolvane::FlatMap<const void*, int, nullptr> flat;
    int cells[64];
    for (int i = 0; i < 64; ++i) flat.Set(&cells[i], i);
    for (int i = 0; i < 64; i += 2) EXPECT_TRUE(flat.Erase(&cells[i]));
    EXPECT_FALSE(flat.Erase(&cells[0]));
    for (int i = 0; i < 64; ++i) {
        const int* v = flat.Find(&cells[i]);
        if (i % 2) {
            ASSERT_NE(v, nullptr) << i;
            EXPECT_EQ(*v, i);
        } else {
            EXPECT_EQ(v, nullptr) << i;
        }
    }
}
