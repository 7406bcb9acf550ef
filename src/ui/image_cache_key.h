// How the web image cache names a picture. An address may carry a time stamp: after "?time="
// (any letter case), or as a `time` parameter elsewhere in its query ("?v=2&time=100"). The rest
// of the address, the head, names the picture; the time stamp says how new the copy behind the
// address is.
//
// The key is a 32-bit hash of the head's UTF-16 code units (h = h * 31 + c, modulo 2^32, read
// as signed), written in decimal: "abc" gives 96354 and the empty head 0. Keys name the cached
// files, so the hash must stay exactly this one; and since a key is only digits and a sign, no
// address can name a file outside the cache folder. Different heads can share a key: the cache
// keeps the head with the copy's record and compares it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace GameClient {

struct ImageAddress {
    // The address without its time stamp: before "?time=", or the address with its "&time="
    // parameter taken out. The whole address when it has none.
    std::string head;
    // After the first "?time=" up to the next one or the end; or the value of the first "&time="
    // parameter of the query, up to the next '&' or '#'.
    std::string time;
    bool hasTime = false;

    static ImageAddress Split(const std::string& url);
};

int32_t ImageKeyHash(std::u16string_view text);
// The key text of a head given as UTF-8 (scripts' text).
std::string ImageKeyText(std::string_view head);
// Whether a text is a key as ImageKeyText writes it (a record line whose key is not is
// damaged).
bool IsImageKeyText(std::string_view text);

// The number a time stamp text starts with (after white space; a sign allowed), as a 64-bit
// integer: "100&v=2" and "100,1" give 100, so that what follows the stamp does not hide it. None
// for a text that starts with no number, or one beyond 64 bits.
std::optional<int64_t> ParseImageTime(std::string_view text);

// Whether a copy fetched for the time stamp `recorded` (none: unknown) is outdated for the
// address: never for an address without a time stamp; always for one whose time stamp is not a
// number, or when the copy's is unknown; else when the address's is 86400 (a day) or more newer.
bool ImageTimeOutdated(std::optional<int64_t> recorded, const ImageAddress& address);

}  // namespace GameClient
