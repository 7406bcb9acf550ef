// The naming rules shared by bundle files, the source folders they are packed from and the
// built-in resources folder.
//
// A bundle name is a relative path ("ui/ui_initial.ab"). Its source folder, and its place in the
// resources folder, is the name without its last '.' and what follows ("ui/ui_initial"); a name
// without '.' is used whole. An asset is one file "<asset name>.json" in that folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/relative_path.h"

namespace engine {

// A bundle name that passes NormalizeRelativePath, normalised; none otherwise.
std::optional<std::string> NormalizeBundleName(std::string_view name);

// The folder of a bundle: "ui/ui_initial.ab" -> "ui/ui_initial", "default" -> "default".
// The rule is textual: pass what it makes through NormalizeRelativePath before use.
std::string BundleFolderOf(std::string_view bundleName);

// Asset names are one path part: 1 to 255 bytes, no '/', '\\', NUL or control character,
// not starting with '.' (which keeps "." and ".." out, and the folder's own files apart).
bool IsValidAssetName(std::string_view name);

// Type names of asset kinds: 1 to 128 bytes of letters, digits, '_' and '.'.
bool IsValidTypeName(std::string_view name);

}  // namespace engine
