// Names of the runtime's enumerations, as tree definitions and scripts spell them. Every
// enumeration numbers its values 0, 1, 2, ... and specialises EnumNames beside itself with
// the names in that order.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace engine::bt {

template <class E>
struct EnumNames;  // static constexpr const char* kNames[]

template <class E>
constexpr size_t EnumCount() {
    return std::size(EnumNames<E>::kNames);
}

template <class E>
const char* NameOf(E value) {
    auto i = static_cast<size_t>(value);
    return i < EnumCount<E>() ? EnumNames<E>::kNames[i] : "?";
}

template <class E>
std::optional<E> ParseName(std::string_view name) {
    for (size_t i = 0; i < EnumCount<E>(); ++i)
        if (name == EnumNames<E>::kNames[i]) return static_cast<E>(i);
    return std::nullopt;
}

}  // namespace engine::bt
