// Texts: the SDK's UTF-8 as the bridge reads it, log placeholders, native text copies.
#include <gtest/gtest.h>

#include <cstring>

#include "common/utf8_cases.h"
#include "voice/utf8_text.h"
#include "voice_fixture.h"

using CloudVoiceIM::CloudVoiceImInterface;
using CloudVoiceIM::FormatText;

// Each case pairs raw bytes with the characters expected from them. Its name is printed on
// failure, since the bytes alone would be hard to tell apart.
TEST(VoiceText, IllFormedUtf8BecomesOneReplacementPerMaximalBadPart) {
    for (const auto& c : test_utf8::Cases())
        EXPECT_EQ(CloudVoiceIM::DecodeUtf8(c.bytes), test_utf8::ToUtf8(c.chars)) << c.name;

    EXPECT_EQ(CloudVoiceImInterface::IntPtrToString(nullptr), "");
    EXPECT_EQ(CloudVoiceImInterface::IntPtrToString(""), "");
    // The text ends at the embedded NUL, so "after" is not read.
    EXPECT_EQ(CloudVoiceImInterface::IntPtrToString("h\xC3\xA9llo\0after"), "h\xC3\xA9llo");
}

TEST(VoiceText, PlaceholdersFillInOrderAndOtherBracesStay) {
    EXPECT_EQ(FormatText("a:{0},b:{1},a:{0}", {"x", "y"}), "a:x,b:y,a:x");
    // Two values fill only indexes 0 and 1, so {2} stays as written, as do the braces that hold no
    // number.
    EXPECT_EQ(FormatText("{2}{x}{}{", {"p", "q"}), "{2}{x}{}{");
    EXPECT_EQ(FormatText("v:{0}", {""}), "v:");
}

class EncodingHelperTest : public VoiceTest {};

TEST_F(EncodingHelperTest, CopiesAreNulTerminatedAndFreedByClearMemsAndAtQuit) {
    EncodingHelper* helper = EncodingHelper::instance();
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->gameObject()->name(), "Singleton of EncodingHelper");
    char* a = helper->string2utf8("h\xC3\xA9");
    // The byte FF can occur nowhere in UTF-8, so it comes back as U+FFFD, the three bytes EF BF
    // BD.
    char* b = helper->string2default("bad\xFF");
    EXPECT_STREQ(a, "h\xC3\xA9");
    EXPECT_STREQ(b, "bad\xEF\xBF\xBD");
    EXPECT_EQ(helper->blockCount(), 2u);
    helper->clearMems();
    EXPECT_EQ(helper->blockCount(), 0u);

    helper->string2utf8("kept until the quit");
    // Starts at a count the helper does not have, so the check below also fails if the probe is
    // never called.
    size_t atQuit = 99;
    // The probe was added after the helper, so it hears the quit after it, before the destroys.
    engine::GameObject::Create("probe")->AddComponent<QuitProbe>()->onQuit = [&] { atQuit = helper->blockCount(); };
    engine::Player::Instance().Shutdown();
    EXPECT_EQ(atQuit, 0u);
}
