/*
 * Turns a module name and an entry name into an address. Get shares one Module per name; Resolve,
 * under that module's lock, answers from the table when one is in use, else has Open load the
 * library and asks dlsym. The Use methods switch the source under the same lock and raise the
 * generation, which makes Entry look up its cached address again.
 */
#include "platform/native/resolver.h"

#include <dlfcn.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace native {

namespace {
std::string ExecutableDir() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string path(buf, static_cast<size_t>(n));
    auto slash = path.rfind('/');
    // "/opt/app/bin/game" gives "/opt/app/bin"; "/game" gives an empty string, and Open then skips
    // the search beside the program.
    return slash == std::string::npos ? std::string{} : path.substr(0, slash);
}
}  // namespace

Module& Module::Get(std::string_view name) {
    static std::mutex mutex;
    static std::unordered_map<std::string, std::unique_ptr<Module>> modules;
    std::lock_guard lock(mutex);
    auto& m = modules[std::string(name)];
    if (!m) m = std::make_unique<Module>(std::string(name));
    return *m;
}

Module::~Module() = default;  // the library stays loaded: code of it may still be running

void* Module::Open() {
    if (_handle) return _handle;
    const std::string file = "lib" + _name + ".so";
    if (!_folder.empty()) return _handle = dlopen((_folder + "/" + file).c_str(), RTLD_NOW | RTLD_LOCAL);
    // Beside the program (the build tree), in the library folder of its installation, then the
    // loader's own search path.
    if (std::string dir = ExecutableDir(); !dir.empty()) {
        for (const std::string& folder : {dir, dir + "/" + NATIVE_INSTALLED_LIBRARY_DIR}) {
            _handle = dlopen((folder + "/" + file).c_str(), RTLD_NOW | RTLD_LOCAL);
            if (_handle) return _handle;
        }
    }
    return _handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* Module::Resolve(std::string_view entry) {
    std::lock_guard lock(_mutex);
    // A name missing from the table yields null, with no fallback to the library.
    if (_useTable) {
        auto it = _table.find(std::string(entry));
        return it == _table.end() ? nullptr : it->second;
    }
    void* h = Open();
    return h ? dlsym(h, std::string(entry).c_str()) : nullptr;
}

void Module::UseTable(std::unordered_map<std::string, void*> entries) {
    std::lock_guard lock(_mutex);
    _useTable = true;
    _table = std::move(entries);
    ++_generation;
}

void Module::UseLibrary() {
    std::lock_guard lock(_mutex);
    _useTable = false;
    _table.clear();
    ++_generation;
}

void Module::UseFolder(std::string folder) {
    std::lock_guard lock(_mutex);
    _folder = std::move(folder);
    // Forgotten without dlclose, so addresses already handed out stay valid while the next Open
    // loads afresh.
    _handle = nullptr;
    ++_generation;
}

}  // namespace native
