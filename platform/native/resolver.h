// Native libraries loaded at run time by module name, and their entries looked up by name at
// first call. A missing library or entry raises NotSupportedError naming it; the next call
// looks again, so a library that appears later is found. Tests hand a module a table of
// entries in place of its library, or a folder holding another build of it.
//
// The library of module "tolvane" is the file libtolvane.so, looked for beside the program
// (the build tree), then in the library folder of the program's installation (bin/../lib),
// then by the dynamic loader's own search (LD_LIBRARY_PATH, the system's folders).
//
//   native::Entry<int()> getKey{"tolvane", "GameTool_GetDecryptKey"};
//   int key = getKey();
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

namespace native {

class NotSupportedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Module {
public:
    // The process-wide module of that name ("tolvane" is the file libtolvane.so), made on
    // first use. Safe from any thread.
    static Module& Get(std::string_view name);

    // The address of the entry, or null when the library or the entry is missing.
    void* Resolve(std::string_view entry);

    // Serve entries from this table instead of the library (tests); `UseLibrary` goes back.
    void UseTable(std::unordered_map<std::string, void*> entries);
    void UseLibrary();
    // Loads the library from this folder only, from the next lookup on (tests: the build of a
    // library with its test hooks). A library loaded before stays loaded.
    void UseFolder(std::string folder);
    // Grows whenever the source of entries changes, so cached addresses are looked up again.
    uint64_t generation() const { return _generation.load(); }
    const std::string& name() const { return _name; }

    explicit Module(std::string name) : _name(std::move(name)) {}
    ~Module();

private:
    void* Open();
    std::string _name;
    std::mutex _mutex;
    void* _handle = nullptr;
    std::string _folder;
    bool _useTable = false;
    std::unordered_map<std::string, void*> _table;
    std::atomic<uint64_t> _generation{1};
};

template <class Sig>
class Entry;

// One entry of a module with its C signature. Calls are thread-safe.
template <class R, class... A>
class Entry<R(A...)> {
public:
    using Fn = R (*)(A...);
    Entry(const char* module, const char* entry) : _module(module), _entry(entry) {}

    R operator()(A... args) const { return Address()(args...); }
    // True when the entry can be called now.
    bool Available() const {
        try {
            Address();
            return true;
        } catch (const NotSupportedError&) {
            return false;
        }
    }

private:
    Fn Address() const {
        // Modules are never dropped, so the one found first serves every later call without the
        // by-name look-up (a lock and a hash per call).
        Module* module = _moduleOf.load(std::memory_order_acquire);
        if (!module) {
            module = &Module::Get(_module);
            _moduleOf.store(module, std::memory_order_release);
        }
        Module& m = *module;
        uint64_t gen = m.generation();
        if (_fn.load() && _gen.load() == gen) return _fn.load();
        void* p = m.Resolve(_entry);
        if (!p) {
            throw NotSupportedError(std::string("Native entry ") + _entry + " of " + _module +
                                    " is not supported (library or entry missing)");
        }
        _fn.store(reinterpret_cast<Fn>(p));
        _gen.store(gen);
        return reinterpret_cast<Fn>(p);
    }
    const char* _module;
    const char* _entry;
    mutable std::atomic<Module*> _moduleOf{nullptr};
    mutable std::atomic<Fn> _fn{nullptr};
    mutable std::atomic<uint64_t> _gen{0};
};

}  // namespace native
