// The misbehaviours the test server can show, one per request (fault_script.h plays them). A
// route's faults form a queue: each request to the route takes the next one, and once the
// queue is empty the route answers normally again.
#pragma once

#include <cstddef>
#include <string>

namespace testsupport {

struct Fault {
    enum class Kind {
        Status,            // answer with `status` (and a short text body) instead of the route's reply
        CloseBeforeReply,  // read the request, then close the connection without a byte
        Reset,             // read the request, then reset the connection (RST) without a byte
        ResetAfter,        // send the head and `bytes` of the body, then reset
        Truncate,          // announce the full length, send `bytes` of the body, then close
        TruncateNoLength,  // no length announced (close-delimited): `bytes` of the body, then close
        CorruptByte,       // the whole reply, with the body byte at `bytes` inverted
        Delay,             // wait `seconds` before the reply
        Throttle,          // send the body at `bytes` per second
        Stall,             // send the head and `bytes` of the body, send nothing for `seconds`, go on
    };

    Kind kind = Kind::Status;
    int status = 0;
    size_t bytes = 0;
    double seconds = 0;

    static Fault Status(int code) { return {Kind::Status, code, 0, 0}; }
    static Fault CloseBeforeReply() { return {Kind::CloseBeforeReply, 0, 0, 0}; }
    static Fault Reset() { return {Kind::Reset, 0, 0, 0}; }
    static Fault ResetAfter(size_t bodyBytes) { return {Kind::ResetAfter, 0, bodyBytes, 0}; }
    static Fault Truncate(size_t bodyBytes) { return {Kind::Truncate, 0, bodyBytes, 0}; }
    static Fault TruncateNoLength(size_t bodyBytes) { return {Kind::TruncateNoLength, 0, bodyBytes, 0}; }
    static Fault CorruptByte(size_t offset) { return {Kind::CorruptByte, 0, offset, 0}; }
    static Fault Delay(double seconds) { return {Kind::Delay, 0, 0, seconds}; }
    static Fault Throttle(size_t bytesPerSecond) { return {Kind::Throttle, 0, bytesPerSecond, 0}; }
    // The stall is bounded by the script's maxStallSeconds.
    static Fault Stall(size_t afterBodyBytes, double seconds) { return {Kind::Stall, 0, afterBodyBytes, seconds}; }
};

}  // namespace testsupport
