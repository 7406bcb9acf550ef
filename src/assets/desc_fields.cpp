/*
 * Each reader takes the text of a descriptor field and passes it through one shared check, handing
 * back the path rule's result in place of the text as written.
 */
#include "assets/desc_fields.h"

#include "core/resource_path.h"

namespace GameClient::DescFields {

namespace {
std::string Checked(const engine::Fields& f, std::string_view key, const std::string& value, bool allowEmpty) {
    auto path = ResourcePath::Validate(value, allowEmpty);
    // The dereference below relies on Fail not returning, since path holds no value here.
    if (!path) f.Fail(key, "'" + value + "' is not a safe relative path");
    return *path;
}
}  // namespace

std::string BundleName(const engine::Fields& f, std::string_view key) { return Checked(f, key, f.String(key), false); }

std::vector<std::string> BundleNames(const engine::Fields& f, std::string_view key) {
    std::vector<std::string> out;
    for (const std::string& name : f.Strings(key)) out.push_back(Checked(f, key, name, false));
    return out;
}

std::string TransformPath(const engine::Fields& f, std::string_view key) {
    return Checked(f, key, f.String(key), true);
}

}  // namespace GameClient::DescFields
