/*
 * Both converters run the text through DecodeUtf8 and let Keep store the copy in mMemList, which
 * owns it.
 */
#include "voice/encoding_helper.h"

#include <cstring>

#include "voice/utf8_text.h"

char* EncodingHelper::Keep(const std::string& encoded) {
    auto block = std::make_unique<char[]>(encoded.size() + 1);
    std::memcpy(block.get(), encoded.data(), encoded.size());
    block[encoded.size()] = '\0';
    // A growing list moves the pointers and not the blocks, so addresses handed out earlier stay
    // valid.
    mMemList.push_back(std::move(block));
    return mMemList.back().get();
}

char* EncodingHelper::string2utf8(const std::string& text) { return Keep(CloudVoiceIM::DecodeUtf8(text)); }

char* EncodingHelper::string2default(const std::string& text) { return Keep(CloudVoiceIM::DecodeUtf8(text)); }

void EncodingHelper::clearMems() { mMemList.clear(); }

void EncodingHelper::OnApplicationQuit() {
    if (EncodingHelper* helper = Base().m_Instance.Get()) helper->clearMems();
}
