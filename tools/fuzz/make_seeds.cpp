// Writes the seed corpus of the bundle-reader fuzz target into a folder: small sound bundles,
// together holding every engine asset kind.
//
//   bundle_fuzz_seeds <folder>
#include <cstdio>
#include <string>
#include <vector>

#include "pictures/pictures.h"
#include "platform/bundles/bundle_writer.h"

namespace {

struct Seed {
    std::string file;
    engine::BundleWriter writer;
};

// Wraps AddAsset so that a refused asset is named on stderr and the caller gets a plain bool. The
// blob is taken by value and moved on; an asset described by its fields alone leaves it empty.
bool Add(engine::BundleWriter& w, const char* name, const char* type, const char* fields,
         std::vector<uint8_t> blob = {}) {
    engine::BundleStatus s = w.AddAsset(name, type, fields, std::move(blob));
    if (!s.ok()) std::fprintf(stderr, "bundle_fuzz_seeds: %s: %s\n", name, s.message.c_str());
    return s.ok();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    std::string out = argv[1];
    // Every later step is joined with &=, which does not short-circuit: after one failure the
    // remaining assets are still added and each failure gets its own message.
    bool ok = true;

    engine::BundleWriter pictures("seed/pictures.ab");
    // One byte per channel: 4 x 4 pixels of four channels make 64 bytes, 8 x 8 of three make 192.
    // The sizes must agree with those passed to the encoders below.
    std::vector<uint8_t> rgba(4 * 4 * 4, 200), rgb(8 * 8 * 3, 90);
    ok &= Add(pictures, "png", "Texture2D", "{}", tools::EncodePng(4, 4, rgba));
    ok &= Add(pictures, "jpeg", "Texture2D", "{}", tools::EncodeJpeg(8, 8, rgb));
    // No blob here: the size comes from the fields, where the two encoded textures above carry a
    // picture and empty fields.
    ok &= Add(pictures, "blank", "Texture2D", R"({"width": 16, "height": 16})");
    // The rect covers 2 x 2 of the 4 x 4 "png" texture, named without a bundle because it is in
    // this one.
    ok &= Add(pictures, "sprite", "Sprite",
              R"({"texture": {"asset": "png"}, "rect": [0, 0, 2, 2], "pivot": [0.5, 0.5]})");

    engine::BundleWriter render("seed/render.ab");
    // The material below takes its texture from this bundle, so the name must match the one its
    // writer was given.
    ok &= render.AddDependency("seed/pictures.ab").ok();
    ok &= Add(
        render, "shader", "Shader",
        R"({"name": "UI/Default", "properties": [{"name": "_Color", "type": "Color"}, {"name": "_MainTex", "type": "Texture"}]})");
    // One property for each value form: colour, texture, float, int and vector.
    ok &= Add(
        render, "material", "Material",
        R"({"shader": {"asset": "shader"}, "renderQueue": 3000, "properties": [{"name": "_Color", "color": [1, 1, 1, 1]}, {"name": "_MainTex", "texture": {"bundle": "seed/pictures.ab", "asset": "png"}}, {"name": "_F", "float": 0.5}, {"name": "_I", "int": 2}, {"name": "_V", "vector": [1, 2, 3, 4]}]})");
    ok &= Add(render, "font", "Font", R"({"baseSize": 18})");
    ok &= Add(render, "mesh", "Mesh",
              R"({"vertices": [[0,0,0],[1,0,0],[0,1,0]], "uv": [[0,0],[1,0],[0,1]], "triangles": [0,1,2]})");
    ok &= Add(render, "nav", "NavMeshData", R"({"polygons": [{"points": [[0,0,0],[1,0,0],[1,0,1]], "area": 1}]})");

    engine::BundleWriter misc("seed/misc.ab");
    ok &= Add(misc, "text", "TextAsset", R"({"text": "hello"})");
    ok &= Add(misc, "bytes", "TextAsset", "{}", {0, 1, 2, 3});
    ok &= Add(misc, "sound", "AudioClip", R"({"length": 2.5})");
    ok &= Add(misc, "clip", "AnimationClip", R"({"length": 1, "loop": true})");
    ok &= Add(misc, "controller", "RuntimeAnimatorController",
              R"({"states": [{"name": "Idle", "clip": {"asset": "clip"}}]})");
    ok &= Add(
        misc, "prefab", "Prefab",
        R"({"root": {"name": "Root", "layer": 5, "transform": {"position": [1, 2, 3], "euler": [0, 90, 0]}, "components": [{"type": "Image", "fields": {"sprite": {"asset": "text"}}}], "children": [{"name": "Child", "active": false, "children": [{"name": "Leaf"}]}]}})");

    struct Out {
        const char* file;
        engine::BundleWriter* w;
    } outs[] = {{"pictures.ab", &pictures}, {"render.ab", &render}, {"misc.ab", &misc}};
    // A failed write does not stop the loop, and bundles are written even when an asset was
    // refused; the exit status of 1 tells of either.
    for (auto& o : outs) {
        engine::BundleStatus s = o.w->WriteFile(out + "/" + o.file);
        if (!s.ok()) {
            std::fprintf(stderr, "bundle_fuzz_seeds: %s\n", s.message.c_str());
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
