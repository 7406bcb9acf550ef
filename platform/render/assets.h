// The plain asset kinds: fonts, meshes, text, audio and animation clips, animator
// controllers and navigation-mesh data. Each holds data only; the services that play or use
// them live elsewhere.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/render/font.h"

namespace engine {

class Mesh final : public Object {
public:
    using Object::Object;
    const char* TypeName() const override { return "Mesh"; }
    std::vector<Vector3> vertices;
    std::vector<Vector2> uv;
    std::vector<Color> colors;
    std::vector<int> triangles;
    // Empties every list.
    void Clear();
    // A mesh that changes often (rebuilt text); a hint only.
    void MarkDynamic() { _dynamic = true; }
    bool isDynamic() const { return _dynamic; }

private:
    bool _dynamic = false;
};

// Raw bytes (scripts, archives, text) kept as an asset.
class TextAsset final : public Object {
public:
    TextAsset(std::string name, std::vector<uint8_t> bytes) : Object(std::move(name)), _bytes(std::move(bytes)) {}
    const char* TypeName() const override { return "TextAsset"; }
    const std::vector<uint8_t>& bytes() const { return _bytes; }
    std::string text() const { return std::string(_bytes.begin(), _bytes.end()); }

private:
    std::vector<uint8_t> _bytes;
};

class AudioClip final : public Object {
public:
    AudioClip(std::string name, float length) : Object(std::move(name)), _length(length) {}
    const char* TypeName() const override { return "AudioClip"; }
    float length() const { return _length; }

private:
    float _length;
};

class AnimationClip final : public Object {
public:
    AnimationClip(std::string name, float length, bool loop = false)
        : Object(std::move(name)), _length(length), _loop(loop) {}
    const char* TypeName() const override { return "AnimationClip"; }
    float length() const { return _length; }
    bool isLooping() const { return _loop; }

private:
    float _length;
    bool _loop;
};

// An animator controller: named states, each playing one clip.
class RuntimeAnimatorController : public Object {
public:
    struct State {
        std::string name;
        Ref<AnimationClip> clip;
    };
    using Object::Object;
    const char* TypeName() const override { return "RuntimeAnimatorController"; }
    std::vector<State> states;
    // The clips the states play, in state order.
    std::vector<AnimationClip*> animationClips() const;
};

// Walkable polygons of a navigation mesh, as convex polygons on the ground plane (x, z) with
// a height each, and an area per polygon.
class NavMeshData final : public Object {
public:
    struct Polygon {
        std::vector<Vector3> points;
        int area = 0;
    };
    using Object::Object;
    const char* TypeName() const override { return "NavMeshData"; }
    std::vector<Polygon> polygons;
};

}  // namespace engine
