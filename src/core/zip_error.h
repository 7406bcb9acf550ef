// The error the ZIP and bzip2 helpers raise: a bad or unsupported archive, a stream that does
// not decode, a file that cannot be written. The text names the cause and never a password.
#pragma once

#include <stdexcept>

namespace GameClient {

class ZipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace GameClient
