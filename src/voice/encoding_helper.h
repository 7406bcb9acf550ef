// Native copies of texts for code that hands texts to native functions by address. Each copy
// is a NUL-terminated block that stays valid until clearMems (or the helper's end); the
// helper frees all of them at the application quit.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "voice/mono_singleton.h"

class EncodingHelper : public CloudVoiceIM::MonoSingleton<EncodingHelper> {
public:
    static constexpr const char* kFullName = "EncodingHelper";
    const char* TypeName() const override { return "EncodingHelper"; }

    // The text in UTF-8, ill-formed bytes as U+FFFD, with a NUL after it.
    char* string2utf8(const std::string& text);
    // The text in the platform's default encoding, which here, as on the phone, is UTF-8.
    char* string2default(const std::string& text);
    // Frees every block handed out.
    void clearMems();
    size_t blockCount() const { return mMemList.size(); }

protected:
    void OnApplicationQuit() override;

private:
    char* Keep(const std::string& encoded);
    std::vector<std::unique_ptr<char[]>> mMemList;
};
