// The receive side of one try of a download: keeps the bytes as they arrive and folds them
// into the download checksum on the way, so the file is checked without a second pass.
//
// It is a streaming handler over the downloader's one receive buffer (platform/web/web_request.h):
// every chunk is copied out before ReceiveData returns, so all handlers share that buffer.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/web/web_request.h"

namespace GameClient {

class ResDownloadHandler final : public engine::web::DownloadHandler {
public:
    // Told of every chunk: its length and the pass number the handler was made with.
    using ReceiveCallback = std::function<void(int64_t length, int tag)>;

    // The bytes go to `store` (emptied first, its capacity kept, so a buffer can serve file
    // after file), which is made to hold `presize` bytes at first; the caller bounds that,
    // since the listed size comes from the server.
    ResDownloadHandler(std::span<uint8_t> receiveBuffer, std::vector<uint8_t> store, size_t presize, int tag);
    ~ResDownloadHandler() override = default;

    void RegisterReceiveDataCallback(ReceiveCallback callback) { _receiveCallback = std::move(callback); }
    // The running checksum: 0xFFFFFFFF before any byte, never inverted at the end.
    uint64_t GetCrc() const { return _crc; }
    // Hands over every byte received, leaving the handler empty (a file is not copied).
    std::vector<uint8_t> TakeDownloadData() { return std::move(_receiveBuffer); }

    // False (ending the transfer) for an empty chunk or once cancelled.
    bool ReceiveData(const uint8_t* data, size_t length) override;
    void ReceiveContentLength(uint64_t length) override;
    void CompleteContent() override {}
    const std::vector<uint8_t>& data() const override { return _receiveBuffer; }

    // 0 until a length is announced, then the share received (1 for an announced 0).
    float GetProgress() const;
    // Refuses every further chunk, which ends the transfer as a failure.
    void Cancel() { _isCanceled = true; }

private:
    ReceiveCallback _receiveCallback;
    int64_t _expectLength = -1;
    int64_t _receiveLength = 0;
    bool _isCanceled = false;
    std::vector<uint8_t> _receiveBuffer;
    uint64_t _crc = 0xFFFFFFFF;
    int _tag;
};

}  // namespace GameClient
