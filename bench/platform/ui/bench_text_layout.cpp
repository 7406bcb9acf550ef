// The text layout service on a long chat log: 200 lines of mark-up (colour, size and bold tags,
// an image placeholder, wide characters) wrapped in a 600 px column, against the same characters
// laid out as plain text. Each call lays out anew (two texts alternate), so the figure is the
// whole layout: mark-up, glyph requests, line breaks, truncation and the vertices.
#include <cstdio>
#include <string>

#include "bench/core/timing.h"
#include "platform/render/font.h"
#include "platform/ui/text_generator.h"

using namespace engine;
using namespace engine::ui;

namespace {
constexpr int kLines = 200;

std::u16string ChatLog() {
    std::u16string s;
    for (int i = 0; i < kLines; ++i) {
        s += u"<color=#ffcc00>[player";
        s += static_cast<char16_t>(u'a' + i % 26);
        s += u"]</color> <b>says</b> <size=24>hello</size> there <quad size=20 width=1/> \u4f60\u597d ";
        s += u"and a few more words to wrap the line\n";
    }
    return s;
}

// One layout: the two texts alternate so that the generator's cache never answers.
void LayOut(TextGenerator& generator, const TextGenerationSettings& settings, const std::u16string& a,
            const std::u16string& b, int& turn) {
    generator.Populate((turn++ & 1) ? a : b, settings);
}
}  // namespace

int main() {
    auto* font = Object::New<Font>("Arial", 16);
    TextGenerationSettings rich;
    rich.font = font;
    rich.fontSize = 18;
    rich.generationExtents = {600, 100000};
    TextGenerationSettings plain = rich;
    plain.richText = false;

    const std::u16string log = ChatLog(), log2 = log + u".";
    TextGenerator richGenerator, plainGenerator;
    int turnRich = 0, turnPlain = 0;
    bench::Pair p = bench::MedianOfTurns(
        41, [&] { LayOut(richGenerator, rich, log, log2, turnRich); },
        [&] { LayOut(plainGenerator, plain, log, log2, turnPlain); });
    std::printf("text_layout: %zu code units, %d lines laid out, %d vertices\n", log.size(), richGenerator.lineCount(),
                richGenerator.vertexCount());
    bench::PrintFigure("text_layout_rich_chat_log", p.candidate * 1e3, "ms", "same_text_plain", p.baseline * 1e3,
                       p.baseline / p.candidate);
    return 0;
}
