// Finders for the shell's own text mark-up, each the exact set of matches of one regular
// expression, found left to right without overlap, in code units. They are written by hand so
// that every scan is linear in the text: each one looks forward through tables of the next
// closing tag, built once per text, instead of searching again from every candidate.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// One match: where it starts and how long it is.
struct MarkupMatch {
    size_t pos = 0, len = 0;
};

// \[[0-9]+\]  — an emoji code such as [12].
std::vector<MarkupMatch> FindEmojiCodes(std::u16string_view text);

// <under=#[0-9a-f]{6}>([^\n]+?)</under>  — an underline span. contentEnd is where the first
// closing-tag opener "</" after the opening tag lies (at most the start of "</under>").
struct UnderlineMatch : MarkupMatch {
    size_t contentEnd = 0;
};
std::vector<UnderlineMatch> FindUnderlineTags(std::u16string_view text);

// <link color=#(.*?)>(.*?)(</link>)  with a dot that also matches a line feed — a link.
struct LinkMatch : MarkupMatch {
    size_t colourPos = 0, colourLen = 0;  // the first group
    size_t textPos = 0, textLen = 0;      // the second group
};
std::vector<LinkMatch> FindLinkTags(std::u16string_view text);
