// How the web image cache names a picture. An address may carry a time stamp after "?time="
// (any letter case); the part before it, the head, names the picture, and the time stamp says
// how new the copy behind the address is.
//
// The key is a 32-bit hash of the head's UTF-16 code units (h = h * 31 + c, modulo 2^32, read
// as signed), written in decimal: "abc" gives 96354 and the empty head 0. Keys name the cached
// files, so the hash must stay exactly this one; and since a key is only digits and a sign, no
// address can name a file outside the cache folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace GameClient {

struct ImageAddress {
    std::string head;   // the whole address when it has no time stamp
    std::string time;   // after the first "?time=", up to the next one or the end
    bool hasTime = false;

    static ImageAddress Split(const std::string& url);
};

int32_t ImageKeyHash(std::u16string_view text);
// The key text of a head given as UTF-8 (scripts' text).
std::string ImageKeyText(std::string_view head);
// Whether a text is a key as ImageKeyText writes it (a record line whose key is not is
// damaged).
bool IsImageKeyText(std::string_view text);

// A time stamp text as a decimal 32-bit integer (sign and surrounding white space allowed);
// none for anything else, such as the empty time of an address that had no time stamp.
std::optional<int32_t> ParseImageTime(std::string_view text);

}  // namespace GameClient
