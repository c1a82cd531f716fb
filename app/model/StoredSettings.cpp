// StoredSettings.cpp - stored lists, column widths and window bounds.
#include "model/StoredSettings.h"

#include "platform/files/Paths.h"
#include "platform/persistence/ConfigFolder.h"
#include "platform/persistence/Registry.h"

#include <algorithm>
#include <cstdint>

namespace lintrove {
namespace {

// The full path of a key named by the caller: absolute when it begins with
// a backslash, else below the settings key.
std::string KeyPath(const std::string& key) {
    return !key.empty() && key.front() == '\\' ? key : SettingsKeyPath(key);
}

} // namespace

std::string DefaultParFileName() {
    return JoinPath(ConfigFolder(), "default.par");
}

void ReadHistoryList(TRegistry& registry, const std::string& key, TStringList& list) {
    if (!registry.OpenKey(KeyPath(key), false)) return;
    try {
        for (int n = 0; n <= StoredListLast; ++n) {
            const std::string name = std::to_string(n);
            if (!registry.ValueExists(name)) continue;
            std::string item = registry.ReadString(name);
            if (!item.empty()) list.push_back(std::move(item));
        }
    } catch (const ERegistryError&) {
        // Ends this list; what was read is kept.
    }
}

void WriteHistoryList(TRegistry& registry, const std::string& key, const TStringList& list) {
    if (!registry.OpenKey(KeyPath(key), true)) return;
    for (std::size_t n = 0; n < list.size(); ++n)
        registry.WriteString(std::to_string(n), list[n]);
}

bool ReadFilespecChoices(TRegistry& registry, TStringList& choices) {
    if (!registry.OpenKey(KeyPath(FilespecChoicesKey), false)) return false;
    // A "0" that is not a text would empty the list and then end the reading
    // at once; such a key is treated as having no "0".
    if (registry.GetDataType("0") != TRegDataType::String) return false;
    choices.clear();
    try {
        for (int n = 0; n <= StoredListLast; ++n) {
            const std::string name = std::to_string(n);
            if (registry.ValueExists(name)) choices.push_back(registry.ReadString(name));
        }
    } catch (const ERegistryError&) {
        // Ends the reading; what was read is kept.
    }
    return true;
}

void WriteFilespecChoices(TRegistry& registry, const TStringList& choices) {
    if (!registry.OpenKey(KeyPath(FilespecChoicesKey), true)) return;
    for (std::size_t n = 0; n < choices.size(); ++n)
        registry.WriteString(std::to_string(n), choices[n]);
}

void ReadColumnWidths(TRegistry& registry, std::vector<TColumnWidth>& columns) {
    try {
        for (TColumnWidth& column : columns)
            if (registry.OpenKey(KeyPath(std::string(ColumnsKey) + "\\" + column.Caption), false))
                column.Width = registry.ReadInteger("Width");
    } catch (const ERegistryError&) {
        // Ends the reading; the columns not reached keep their widths.
    }
}

void WriteColumnWidths(TRegistry& registry, const std::vector<TColumnWidth>& columns) {
    for (const TColumnWidth& column : columns)
        if (registry.OpenKey(KeyPath(std::string(ColumnsKey) + "\\" + column.Caption), true))
            registry.WriteInteger("Width", column.Width);
}

bool TPlace32::RestorePlacement(TRegistry& registry, TPlacement& bounds, std::string& error) const {
    error.clear();
    if (!registry.OpenKey(KeyPath(RegKeyName + "\\" + OwnerName), false)) return true;
    try {
        bounds.Left = registry.ReadInteger("Left");
        bounds.Width = registry.ReadInteger("Width");
        bounds.Top = registry.ReadInteger("Top");
        bounds.Height = registry.ReadInteger("Height");
    } catch (const ERegistryError& e) {
        // Not swallowed: the caller reports it to the user.
        error = e.what();
        return false;
    }
    return true;
}

TPlacement ClampPlacement(const TPlacement& bounds, const TPlacement& area) {
    // In 64 bits: the sums of stored 32-bit values must not wrap.
    const auto fit = [](int64_t start, int64_t length, int64_t areaStart, int64_t areaLength,
                        int32_t& outStart, int32_t& outLength) {
        const int64_t room = std::max<int64_t>(1, areaLength);
        length = std::clamp<int64_t>(length, 1, room);
        start = std::clamp<int64_t>(start, areaStart, areaStart + room - length);
        outStart = static_cast<int32_t>(start);
        outLength = static_cast<int32_t>(length);
    };
    TPlacement out;
    fit(bounds.Left, bounds.Width, area.Left, area.Width, out.Left, out.Width);
    fit(bounds.Top, bounds.Height, area.Top, area.Height, out.Top, out.Height);
    return out;
}

void TPlace32::SavePlacement(TRegistry& registry, const TPlacement& bounds) const {
    if (!registry.OpenKey(KeyPath(RegKeyName + "\\" + OwnerName), true)) return;
    registry.WriteInteger("Left", bounds.Left);
    registry.WriteInteger("Width", bounds.Width);
    registry.WriteInteger("Top", bounds.Top);
    registry.WriteInteger("Height", bounds.Height);
}

} // namespace lintrove
