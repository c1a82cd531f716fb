// RegistryFileFuzz.cpp - the settings store's REGEDIT4 reader on arbitrary
// files, and the merge that writes it back.
//
// Input: a key path, a value name, a value (string or DWORD), then the
// file's bytes. The file is read and every key below HKEY_CURRENT_USER is
// walked through the public interface. One value is written and flushed;
// the file read again must hold exactly what the store held before the
// flush (nothing of a parsable file is lost, and the written value is
// there). An unparsable file must have been kept aside, byte for byte.
#include "FuzzSupport.h"

#include "platform/persistence/AtomicFile.h"
#include "platform/persistence/Registry.h"

namespace {

using lintrove::TRegDataType;
using lintrove::TRegistry;

// The keys below path (absolute, "" for the root) and their values in
// stored order, as one text.
void Walk(TRegistry& reg, const std::string& path, int depth, std::string& out) {
    out += "K[" + path + "]\n";
    if (!reg.OpenKey("\\" + path, false)) {
        FUZZ_CHECK(path.empty()); // only the root key may be missing (an empty store)
        return;
    }
    for (const std::string& name : reg.GetValueNames()) {
        FUZZ_CHECK(reg.ValueExists(name));
        out += "V[" + name + "]";
        switch (reg.GetDataType(name)) {
        case TRegDataType::String: {
            const auto s = reg.TryReadString(name);
            FUZZ_CHECK(s.has_value() && !reg.TryReadInteger(name));
            FUZZ_CHECK(s->find_first_of("\r\n") == std::string::npos);
            out += "S[" + *s + "]\n";
            break;
        }
        case TRegDataType::DWord: {
            const auto v = reg.TryReadInteger(name);
            FUZZ_CHECK(v.has_value() && !reg.TryReadString(name));
            out += "D" + std::to_string(*v) + "\n";
            break;
        }
        case TRegDataType::Other:
            FUZZ_CHECK(!reg.TryReadString(name) && !reg.TryReadInteger(name));
            out += "O\n";
            break;
        case TRegDataType::None:
            FUZZ_CHECK(false);
        }
    }
    FUZZ_CHECK(depth < 4096);
    for (const std::string& key : reg.GetKeyNames()) {
        FUZZ_CHECK(!key.empty() && key.find('\\') == std::string::npos);
        Walk(reg, path.empty() ? key : path + "\\" + key, depth + 1, out);
    }
}

std::string Snapshot(TRegistry& reg) {
    std::string out;
    Walk(reg, "", 0, out);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    lintrove::fuzz::TFuzzInput in(data, size);
    const std::string key = in.Text(40);
    const std::string name = in.Text(20);
    const bool asString = in.Bool();
    const std::string value = in.Text(64);
    const std::string text = in.Rest();

    const std::string path = lintrove::fuzz::WriteScratchFile("registry.reg", text);
    const std::string aside = path + ".bad";
    ::unlink(aside.c_str());

    bool unparsable = false;
    std::string before;
    {
        TRegistry reg(path);
        unparsable = reg.Unparsable();
        Snapshot(reg);
        if (!reg.OpenKey(key, true)) reg.OpenKey("\\", true);
        const bool written = asString ? reg.WriteString(name, value)
                                      : reg.WriteInteger(name, static_cast<int32_t>(value.size()));
        if (!written) return 0; // a name that cannot be stored: nothing to merge
        before = Snapshot(reg);
        FUZZ_CHECK(reg.Flush());
        FUZZ_CHECK(!reg.Unparsable());
        FUZZ_CHECK(Snapshot(reg) == before);
    }
    TRegistry reread(path);
    FUZZ_CHECK(!reread.Unparsable());
    FUZZ_CHECK(Snapshot(reread) == before);

    std::string kept;
    const bool hasAside =
        lintrove::ReadWholeFile(aside, text.size() + 1, kept) == lintrove::TReadResult::Read;
    FUZZ_CHECK(hasAside == unparsable);
    if (hasAside) FUZZ_CHECK(kept == text);
    return 0;
}
