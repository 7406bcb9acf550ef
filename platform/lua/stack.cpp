/*
 * Names an integer type from its byte size and signedness for range errors: 2 and true give int16.
 */
#include "platform/lua/stack.h"

namespace scriptbind::detail {

const char* IntegerName(size_t size, bool isSigned) {
    switch (size) {
        case 1: return isSigned ? "int8" : "uint8";
        case 2: return isSigned ? "int16" : "uint16";
        case 4: return isSigned ? "int32" : "uint32";
        default: return isSigned ? "int64" : "uint64";
    }
}

}  // namespace scriptbind::detail
