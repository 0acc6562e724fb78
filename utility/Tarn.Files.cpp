/*
 * Writes byte sizes with a unit, expands folder names and variables in paths, and breaks long
 * paths onto lines. SizeToText only picks the unit and leaves the number and suffix to
 * SizeToTextUnit. ExpandPath resolves shell folders before variables, so a variable inside a
 * folder's registry value is expanded as well.
 */
#include "utility/Tarn.Files.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Environment.h"
#include "platform/win/Registry.h"

#include <cmath>
#include <cstdlib>

namespace Tarn {

std::string SizeToText(int64_t size, int fromUnit, int decimals) {
    // Negated as unsigned, because the lowest int64_t has no positive counterpart.
    const uint64_t magnitude = size < 0 ? 0 - static_cast<uint64_t>(size) : static_cast<uint64_t>(size);
    // The size is already counted in fromUnit: 5000 with fromUnit 1 (KB) moves up one step and
    // reads 4.88 MB at 2 decimals. The result is capped at PB below.
    int unit = fromUnit;
    if (magnitude < 1024)
        unit += 0;
    else if (magnitude < 1048576)
        unit += 1;
    else if (magnitude < 1073741824)
        unit += 2;
    else
        unit += 3;
    return SizeToTextUnit(size, fromUnit, std::min(unit, 5), decimals);
}

std::string SizeToTextUnit(int64_t size, int fromUnit, int toUnit, int decimals) {
    static const char* const names[] = {"B", "KB", "MB", "GB", "TB", "PB"};
    // 1536 from unit 0 to unit 1 is 1.5. A toUnit below fromUnit multiplies instead.
    const double value = static_cast<double>(size) / std::pow(1024.0, toUnit - fromUnit);
    const std::string format = "%0." + std::to_string(decimals) + "f";
    std::string text = rtl::Format(format, {value}, rtl::FormatSettings()) + " ";
    if (toUnit >= 0 && toUnit <= 5)
        text += names[toUnit];
    return text;
}

std::string GetFileSizeText(const std::string& fileName) {
    if (!rtl::FileExists(fileName))
        return "NaN";
    return SizeToText(rtl::GetFileSize(fileName), 0, 2);
}

std::string ExpandPath(const std::string& path) {
    return ReplaceEnvironmentVariables(ReplaceShellFolders(path));
}

std::string ReplaceEnvironmentVariables(const std::string& text) {
    std::string result;
    size_t copied = 0; // text before this position is in the result already
    size_t first = text.find('%');
    while (first != std::string::npos) {
        const size_t second = text.find('%', first + 1);
        if (second == std::string::npos)
            break;
        // A pair that shares its first sign with an already replaced pair has nothing left to replace.
        if (first >= copied) {
            const auto value = winapi::GetEnvironmentVariable(text.substr(first + 1, second - first - 1));
            if (value && !value->empty()) {
                result.append(text, copied, first - copied);
                result += *value;
                copied = second + 1;
            }
        }
        // Steps to the closing sign, not past it, so that it can open the next pair: in
        // "50%x%TEMP%" with x undefined, TEMP is still found.
        first = second;
    }
    result.append(text, copied, std::string::npos);
    return result;
}

std::string ReplaceShellFolders(const std::string& path) {
    if (path.find("shell:") == std::string::npos)
        return path;
    std::string result = path;
    const std::pair<winapi::HKEY, const char*> keys[] = {
        {winapi::HKEY_LOCAL_MACHINE,
         "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\"},
        {winapi::HKEY_CURRENT_USER,
         "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\"}};
    for (const auto& [hive, key] : keys) {
        winapi::TRegistry registry(winapi::KEY_READ);
        registry.SetRootKey(hive);
        if (!registry.OpenKeyReadOnly(key))
            continue;
        for (const std::string& name : registry.GetValueNames()) {
            const std::string pattern = "shell:" + rtl::AnsiLowerCase(name);
            // Tested first so that the registry value is read only for names the path uses. The
            // result is lowered for the test alone and keeps its own case.
            if (rtl::AnsiLowerCase(result).find(pattern) == std::string::npos)
                continue;
            std::string value;
            try {
                value = registry.ReadString(name);
            } catch (const rtl::Exception&) {
                continue; // not a text value
            }
            result = rtl::StringReplace(result, pattern, value, rtl::rfReplaceAll | rtl::rfIgnoreCase);
        }
    }
    return result;
}

std::string PathOnLines(const std::string& path, size_t maxLine) {
    std::string text, line;
    size_t start = 0;
    while (start < path.size()) {
        const size_t slash = path.find('/', start);
        const size_t end = slash == std::string::npos ? path.size() : slash + 1;
        const std::string piece = path.substr(start, end - start);
        // With maxLine 10, "C:/ab/cdefgh/i" becomes "C:/ab/" and "cdefgh/i", since 6 + 7 exceeds
        // 10. A single piece longer than maxLine stays whole. Lengths are in bytes, so a non-ASCII
        // UTF-8 letter counts more than once.
        if (!line.empty() && line.size() + piece.size() > maxLine) {
            text += line + "\n";
            line.clear();
        }
        line += piece;
        start = end;
    }
    return text + line;
}

} // namespace Tarn
