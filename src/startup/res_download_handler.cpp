/*
 * Gathers the chunks of one transfer in a reusable buffer while tracking length, checksum and
 * progress.
 */
#include "startup/res_download_handler.h"

#include <limits>

#include "core/game_tool.h"

namespace GameClient {

ResDownloadHandler::ResDownloadHandler(std::span<uint8_t> receiveBuffer, std::vector<uint8_t> store, size_t presize,
                                       int tag)
    : engine::web::DownloadHandler(receiveBuffer), _receiveBuffer(std::move(store)), _tag(tag) {
    // clear keeps the capacity, so reserve allocates only when presize exceeds it.
    _receiveBuffer.clear();
    _receiveBuffer.reserve(presize);
}

bool ResDownloadHandler::ReceiveData(const uint8_t* data, size_t length) {
    if (!data || length == 0 || _isCanceled) return false;
    _receiveLength += static_cast<int64_t>(length);
    _receiveBuffer.insert(_receiveBuffer.end(), data, data + length);
    // Runs before the checksum is updated, so GetCrc called from the callback does not yet cover
    // this chunk.
    if (_receiveCallback) _receiveCallback(static_cast<int64_t>(length), _tag);
    _crc = GameTool::GetCRC32(std::span<const uint8_t>(data, length), _crc);
    return true;
}

void ResDownloadHandler::ReceiveContentLength(uint64_t length) {
    // Clamped because a plain cast could turn negative, and a negative length means "not
    // announced".
    _expectLength = length > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                        ? std::numeric_limits<int64_t>::max()
                        : static_cast<int64_t>(length);
}

float ResDownloadHandler::GetProgress() const {
    if (_expectLength < 0) return 0.0f;
    if (_expectLength == 0) return 1.0f;
    // 50 bytes of an announced 200 give 0.25.
    return static_cast<float>(_receiveLength) / static_cast<float>(_expectLength);
}

}  // namespace GameClient
