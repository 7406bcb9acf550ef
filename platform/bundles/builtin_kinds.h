// The engine's own asset kinds, which AssetKinds holds from the start. Their fields:
//
//   TextAsset       the blob as bytes, or {"text": "..."}
//   Texture2D       a PNG or JPEG blob, or {"width": w, "height": h} for a texture without
//                   pixels; either way within the texture caps
//   Sprite          {"texture": ref, "rect": [x, y, w, h], "pivot": [x, y], "pixelsPerUnit": n};
//                   rect defaults to the whole texture, pivot to the centre
//   Shader          {"name": shader name (the asset name when absent),
//                    "properties": [{"name": "_Color", "type": "Color"}, ...]} with the types
//                   Color, Vector, Float, Range, Texture, Int
//   Material        {"shader": ref, "renderQueue": n, "properties": [{"name": "_Color",
//                    "color": [r, g, b, a]} | {"name", "vector": [4]} | {"name", "float": x} |
//                    {"name", "int": n} | {"name", "texture": ref}]}
//   Font            {"baseSize": n}
//   Mesh            {"vertices": [[x, y, z], ...], "uv": [[u, v], ...], "triangles": [i, ...]}
//   NavMeshData     {"polygons": [{"points": [[x, y, z], ...], "area": n}, ...]}
//   AudioClip       {"length": seconds}
//   AnimationClip   {"length": seconds, "loop": bool}
//   RuntimeAnimatorController  {"states": [{"name": "Idle", "clip": ref}, ...]}
//   Prefab          a scene-object template (prefab.h)
#pragma once

#include <vector>

#include "platform/bundles/asset_kinds.h"

namespace engine {

std::vector<AssetKind> BuiltinAssetKinds();

}  // namespace engine
