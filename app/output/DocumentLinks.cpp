// DocumentLinks.cpp - writing and reading the targets of the document's links.
#include "output/DocumentLinks.h"

#include <charconv>
#include <cstdio>

namespace lintrove {
namespace {

// Turns a file path and a match position into a link target and back. OpenFileLink encodes the
// path and appends line and column behind the delimiters; DecodeOpenFileLink finds those
// delimiters first and decodes only the path between them. That order works because encoding
// leaves no raw delimiter in the path. The functions share no state, and malformed targets yield
// an empty optional rather than a partial result.
bool KeptInLink(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A text made only of decimal digits whose value fits in Number.
template <class Number> std::optional<Number> ParseNumber(std::string_view text) {
    Number value = 0;
    // The digit test comes first because from_chars would accept a minus sign for these signed
    // types.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace

std::string EncodeLinkPath(std::string_view path) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (const char ch : path) {
        // Made unsigned so that the shift and mask below give indexes 0 to 15 for bytes above 127
        // too: byte 0xC3 becomes %C3.
        const auto c = static_cast<unsigned char>(ch);
        if (KeptInLink(c)) {
            out += ch;
        } else {
            out += '%';
            out += Hex[c >> 4];
            out += Hex[c & 15];
        }
    }
    return out;
}

std::string DecodeLinkPath(std::string_view encoded) {
    std::string out;
    out.reserve(encoded.size());
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        // Two characters must follow the percent sign, so a trailing "%4" is copied unchanged.
        if (encoded[i] == '%' && i + 2 < encoded.size()) {
            const int high = HexValue(encoded[i + 1]);
            const int low = HexValue(encoded[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                // Together with the loop's own step this passes the whole escape. Decoded bytes
                // are not scanned again: "%2541" gives "%41", not "A".
                i += 2;
                continue;
            }
        }
        out += encoded[i];
    }
    return out;
}

std::string OpenFileLink(std::string_view path, int64_t lineNumber, int32_t startPos) {
    std::string link(LinkOpenFile);
    link += EncodeLinkPath(path);
    link += '&';
    link += std::to_string(lineNumber);
    link += '|';
    link += std::to_string(startPos);
    return link;
}

std::optional<TOpenFileLink> DecodeOpenFileLink(std::string_view target) {
    static constexpr std::string_view Prefix = "openfile";
    static constexpr std::size_t MaxColumnChars = 10;
    if (target.substr(0, Prefix.size()) != Prefix) return std::nullopt;
    const auto question = target.find('?');
    const auto amp = target.find('&');
    const auto bar = target.find('|');
    if (question == std::string_view::npos || amp == std::string_view::npos ||
        bar == std::string_view::npos || !(question < amp && amp < bar))
        return std::nullopt;

    const auto line = ParseNumber<int64_t>(target.substr(amp + 1, bar - amp - 1));
    // Ten characters hold the largest 32-bit column, 2147483647. Text after the leading digits is
    // ignored, so "12 x" reads as 12.
    std::string_view columnText = target.substr(bar + 1, MaxColumnChars);
    std::size_t digits = 0;
    while (digits < columnText.size() && columnText[digits] >= '0' && columnText[digits] <= '9')
        ++digits;
    const auto column = ParseNumber<int32_t>(columnText.substr(0, digits));
    if (!line || !column) return std::nullopt;

    TOpenFileLink link;
    link.Path = DecodeLinkPath(target.substr(question + 1, amp - question - 1));
    link.Line = *line;
    link.Column = *column;
    return link;
}

std::string FormatLineNumber(int64_t lineNumber) {
    char buffer[32];
    // The precision is a minimum: 1234567 keeps all its digits. Even a 19-digit number with sign,
    // colon and terminator fits the buffer.
    const int n =
        std::snprintf(buffer, sizeof buffer, "%.05lld:", static_cast<long long>(lineNumber));
    return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

std::string LineAnchorName(int64_t lineNumber) {
    return "Line" + FormatLineNumber(lineNumber);
}

} // namespace lintrove
