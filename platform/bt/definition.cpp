/*
 * Turns definition bytes into a JSON document by feeding parser events to a builder. Every value
 * passes through Place, which makes it the root or puts it into the innermost open container;
 * start events push that container and end events pop it. Errors leave as LoadError exceptions
 * thrown inside the callbacks, so the callbacks that return at all return true, and
 * ParseDefinition has no need to look at the parser's own result.
 */
#include "platform/bt/definition.h"

#include <vector>

namespace engine::bt {

namespace {

using json = nlohmann::json;

// Builds the document from parser events, refusing excess nesting before it is built. Open
// containers are held by pointer: a container is only added to while it is the innermost
// open one, so the pointers of its open ancestors stay valid.
class DocumentBuilder final : public nlohmann::json_sax<json> {
public:
    explicit DocumentBuilder(int maxNesting) : _maxNesting(maxNesting) {}
    json document;

    bool null() override { return Add(nullptr); }
    bool boolean(bool v) override { return Add(v); }
    bool number_integer(number_integer_t v) override { return Add(v); }
    bool number_unsigned(number_unsigned_t v) override { return Add(v); }
    bool number_float(number_float_t v, const string_t&) override { return Add(v); }
    bool string(string_t& v) override { return Add(std::move(v)); }
    // CBOR and MessagePack can carry binary values, JSON text cannot, so refusing them keeps the
    // three formats to the same kinds of value.
    bool binary(binary_t&) override { throw LoadError(LoadResult::ParseError, "binary values are not allowed"); }
    bool start_object(std::size_t) override { return Open(json::object()); }
    bool key(string_t& k) override {
        // Checked here because the assignment through operator[] in Place would silently replace
        // the earlier value.
        if (_open.back()->contains(k)) throw LoadError(LoadResult::ParseError, "key '" + k + "' is given twice");
        _key = std::move(k);
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(json::array()); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        throw LoadError(LoadResult::ParseError, e.what());
    }

private:
    json* Place(json v) {
        if (_open.empty()) {
            document = std::move(v);
            return &document;
        }
        json& parent = *_open.back();
        // _key is the key read last. A nested object overwrites it with its own keys, which does
        // no harm: the container's slot in the parent was filled when it opened.
        if (parent.is_object()) return &(parent[_key] = std::move(v));
        parent.push_back(std::move(v));
        return &parent.back();
    }
    bool Add(json v) {
        Place(std::move(v));
        return true;
    }
    bool Open(json container) {
        // Counts the containers already open: with a limit of 2, "[[1]]" is read, while the third
        // bracket of "[[[1]]]" finds two open and throws before anything is stored for it.
        if (static_cast<int>(_open.size()) >= _maxNesting)
            throw LoadError(LoadResult::TooDeep,
                            "the definition nests deeper than " + std::to_string(_maxNesting) + " levels");
        _open.push_back(Place(std::move(container)));
        return true;
    }
    bool Close() {
        _open.pop_back();
        return true;
    }

    int _maxNesting;
    std::vector<json*> _open;
    std::string _key;
};

nlohmann::json::input_format_t InputFormat(FileFormat format) {
    switch (format) {
        case FileFormat::Cbor: return json::input_format_t::cbor;
        case FileFormat::MessagePack: return json::input_format_t::msgpack;
        case FileFormat::Json: break;
    }
    return json::input_format_t::json;
}

}  // namespace

nlohmann::json ParseDefinition(std::string_view bytes, FileFormat format, int maxNesting) {
    DocumentBuilder builder(maxNesting);
    const auto* begin = reinterpret_cast<const uint8_t*>(bytes.data());
    // Input left over after the first complete value is a parse error too, as is empty input, so
    // both end in parse_error above.
    json::sax_parse(begin, begin + bytes.size(), &builder, InputFormat(format));
    return std::move(builder.document);
}

}  // namespace engine::bt
