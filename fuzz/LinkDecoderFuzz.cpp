// LinkDecoderFuzz.cpp - the results document's link decoder on arbitrary
// link targets, and the encoder's round trip.
//
// Any text either decodes or gives nothing, without fault. An encoded path
// is plain ASCII of the safe set and decodes to the exact bytes; a link made
// by OpenFileLink decodes to its path, line and column.
#include "FuzzSupport.h"

#include "output/DocumentLinks.h"

#include <cctype>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    lintrove::fuzz::TFuzzInput in(data, size);
    const int32_t line = static_cast<int32_t>((in.Word() << 15) ^ in.Word()) & 0x7fffffff;
    const int32_t column = static_cast<int32_t>(in.Word());
    const std::string text = in.Rest();

    if (const auto link = lintrove::DecodeOpenFileLink(text)) {
        FUZZ_CHECK(text.rfind("openfile", 0) == 0);
        FUZZ_CHECK(link->Line >= 0 && link->Column >= 0);
    }
    (void)lintrove::DecodeLinkPath(text);

    const std::string encoded = lintrove::EncodeLinkPath(text);
    for (char c : encoded) {
        const unsigned char u = static_cast<unsigned char>(c);
        FUZZ_CHECK(std::isalnum(u) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/' ||
                   c == '%');
    }
    FUZZ_CHECK(lintrove::DecodeLinkPath(encoded) == text);

    const auto link = lintrove::DecodeOpenFileLink(lintrove::OpenFileLink(text, line, column));
    FUZZ_CHECK(link.has_value());
    FUZZ_CHECK(link->Path == text && link->Line == line && link->Column == column);
    return 0;
}
