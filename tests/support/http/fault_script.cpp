/*
 * Bends HTTP replies by installing a delivery hook on the server. For each request the hook locks
 * the queues, takes the first fault of the request's path and returns a delivery holding a copy of
 * it; a path with nothing queued gets a default Delivery. Deliver runs outside that lock and
 * either leaves the sending to the server (SendReply) or writes to the socket itself and says
 * whether the connection goes on.
 */
#include "http/fault_script.h"

#include <algorithm>
#include <string_view>

#include "loopback_http/socket_io.h"

namespace testsupport {

namespace {

using tools::HttpServer;
using After = HttpServer::AfterDelivery;

// Sends the request's reply bent by `fault`.
After Deliver(const Fault& fault, double maxStallSeconds, HttpServer::Outgoing& out) {
    tools::SocketIo& io = out.io;
    tools::HttpReply& reply = out.reply;
    const bool keepAlive = out.keepAlive;
    const bool sendBody = out.sendBody;
    const std::string& body = reply.body;
    // Clamped to the body, and empty when no body may be sent, so the faults built on it then send
    // the head alone.
    auto part = [&](size_t n) { return sendBody ? body.substr(0, std::min(n, body.size())) : std::string(); };
    auto stallFor = [&](double s) { return io.Sleep(std::min(s, maxStallSeconds)); };
    auto next = [&] { return keepAlive ? After::NextRequest : After::EndConnection; };

    switch (fault.kind) {
        case Fault::Kind::Status: reply = tools::StatusReply(fault.status); return After::SendReply;
        case Fault::Kind::CloseBeforeReply: io.Close(); return After::EndConnection;
        case Fault::Kind::Reset: io.Reset(); return After::EndConnection;
        case Fault::Kind::ResetAfter:
            io.SendAll(tools::ReplyHead(reply, true, keepAlive) + part(fault.bytes));
            io.Reset();
            return After::EndConnection;
        case Fault::Kind::Truncate:
            // The head announces the full length but not keep-alive, so a 1000-byte body cut at
            // 300 leaves the client 700 bytes short at the close.
            io.SendAll(tools::ReplyHead(reply, true, false) + part(fault.bytes));
            io.Close();
            return After::EndConnection;
        case Fault::Kind::TruncateNoLength:
            io.SendAll(tools::ReplyHead(reply, false, false) + part(fault.bytes));
            io.Close();
            return After::EndConnection;
        case Fault::Kind::CorruptByte:
            // An offset past the end hits the last byte. The empty check matters because size() -
            // 1 would wrap around. The size stays the same, so the length still fits.
            if (!reply.body.empty()) reply.body[std::min(fault.bytes, reply.body.size() - 1)] ^= '\xff';
            return After::SendReply;
        case Fault::Kind::Delay: return stallFor(fault.seconds) ? After::SendReply : After::EndConnection;
        case Fault::Kind::Throttle:
            if (!io.SendAll(tools::ReplyHead(reply, true, keepAlive))) return After::EndConnection;
            if (sendBody && !io.SendPaced(body, fault.bytes)) return After::EndConnection;
            return next();
        case Fault::Kind::Stall: {
            // Also the offset where sending resumes: Stall(10, s) on 2000 bytes sends 10, pauses,
            // then sends 1990.
            size_t first = std::min(fault.bytes, body.size());
            if (!io.SendAll(tools::ReplyHead(reply, true, keepAlive) + part(first))) return After::EndConnection;
            if (!stallFor(fault.seconds)) return After::EndConnection;
            if (sendBody && !io.SendAll(std::string_view(body).substr(first))) return After::EndConnection;
            return next();
        }
    }
    return After::SendReply;
}

}  // namespace

FaultScript::FaultScript(tools::HttpServer& server, double maxStallSeconds)
    : _server(server), _queues(std::make_shared<Queues>()) {
    // Captures the shared queues and not `this`, so a hook call under way doesn't depend on the
    // script's lifetime.
    _server.SetDeliveryHook([queues = _queues, maxStallSeconds](const tools::HttpRequestInfo& request) {
        std::lock_guard lock(queues->mutex);
        auto f = queues->byPath.find(request.path);
        if (f == queues->byPath.end() || f->second.empty()) return HttpServer::Delivery();
        // Copied before the erase, which would leave a reference dangling.
        Fault fault = f->second.front();
        f->second.erase(f->second.begin());
        return HttpServer::Delivery(
            [fault, maxStallSeconds](HttpServer::Outgoing& out) { return Deliver(fault, maxStallSeconds, out); });
    });
}

// Where the script is a member of the server class, this runs before the server base is destroyed.
FaultScript::~FaultScript() { _server.SetDeliveryHook({}); }

void FaultScript::AddFaults(const std::string& path, const std::vector<Fault>& faults) {
    std::lock_guard lock(_queues->mutex);
    auto& queue = _queues->byPath[path];
    queue.insert(queue.end(), faults.begin(), faults.end());
}

size_t FaultScript::PendingFaults(const std::string& path) const {
    std::lock_guard lock(_queues->mutex);
    auto f = _queues->byPath.find(path);
    // Looks up with find, so asking about an unknown path adds no queue.
    return f == _queues->byPath.end() ? 0 : f->second.size();
}

}  // namespace testsupport
