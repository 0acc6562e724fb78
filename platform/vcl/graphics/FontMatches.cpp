// The file holds a first line naming its form, the fontconfig version, the environment variables
// and the files and folders (with their modification times and sizes) that fontconfig's matches
// depend on, then one match a line: family, weight and size separated by tabs, then the matched
// pattern as fontconfig writes patterns as text (without its character set and languages, which
// drawing from the file does not need).

#include "platform/vcl/graphics/FontMatches.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"

#include <fontconfig/fontconfig.h>
#include <glib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <vector>

namespace vcl {

namespace {

constexpr const char* FormLine = "font matches 1";
constexpr size_t MostMatches = 256;

// What fontconfig reads from the environment to find its configuration, the user's fonts and the
// default language.
constexpr const char* EnvironmentNames[] = {"FONTCONFIG_FILE",
                                            "FONTCONFIG_PATH",
                                            "FONTCONFIG_SYSROOT",
                                            "HOME",
                                            "XDG_CONFIG_HOME",
                                            "XDG_DATA_HOME",
                                            "XDG_CACHE_HOME",
                                            "FC_LANG",
                                            "LC_ALL",
                                            "LC_CTYPE",
                                            "LANG"};

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A file's or folder's modification time (in nanoseconds) and size, or "-" when it is missing.
std::string PathState(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return "-";
    return std::to_string(info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec) + ' ' +
           std::to_string(info.st_size);
}

void AddAll(FcStrList* list, std::set<std::string>& paths) {
    if (!list)
        return;
    while (FcChar8* path = FcStrListNext(list))
        paths.insert(reinterpret_cast<const char*>(path));
    FcStrListDone(list);
}

// The paths whose changes may change what fontconfig matches: the configuration's files and their
// folders, where the user's would be, the font folders and the matched fonts' files.
std::set<std::string> DependedPaths(FcConfig* config, const std::vector<std::string>& fontFiles) {
    std::set<std::string> paths(fontFiles.begin(), fontFiles.end());
    std::set<std::string> configFiles;
    AddAll(FcConfigGetConfigFiles(config), configFiles);
    for (const std::string& file : configFiles) // where configuration files may be added
        paths.insert(rtl::ExtractFileDir(file));
    paths.insert(configFiles.begin(), configFiles.end());
    AddAll(FcConfigGetConfigDirs(config), paths);
    AddAll(FcConfigGetFontDirs(config), paths); // with the folders below them
    const std::string home = EnvironmentValue("HOME");
    std::string configHome = EnvironmentValue("XDG_CONFIG_HOME");
    if (configHome.empty() && !home.empty())
        configHome = home + "/.config";
    if (!configHome.empty())
        for (const char* name : {"/fontconfig", "/fontconfig/fonts.conf", "/fontconfig/conf.d"})
            paths.insert(configHome + name);
    if (!home.empty())
        for (const char* name : {"/.fonts.conf", "/.fonts.conf.d", "/.fonts"})
            paths.insert(home + name);
    paths.erase("");
    return paths;
}

// The lines that describe, now, what the matches depend on.
std::string DependencyLines(FcConfig* config, const std::vector<std::string>& fontFiles) {
    std::string lines = "fontconfig " + std::to_string(FcGetVersion()) + '\n';
    for (const char* name : EnvironmentNames)
        lines += std::string("env ") + name + '=' + EnvironmentValue(name) + '\n';
    for (const std::string& path : DependedPaths(config, fontFiles))
        lines += "path " + PathState(path) + ' ' + path + '\n';
    return lines;
}

// Whether a line of the file's first part still holds.
bool DependencyHolds(const std::string& line) {
    if (line.rfind("fontconfig ", 0) == 0)
        return line == "fontconfig " + std::to_string(FcGetVersion());
    if (line.rfind("env ", 0) == 0) {
        const size_t equals = line.find('=');
        return equals != std::string::npos &&
               EnvironmentValue(line.substr(4, equals - 4).c_str()) == line.substr(equals + 1);
    }
    if (line.rfind("path ", 0) == 0) {
        // "path - PATH" or "path TIME SIZE PATH"
        const size_t first = line.find(' ', 5);
        if (first == std::string::npos)
            return false;
        if (line.compare(5, first - 5, "-") == 0)
            return PathState(line.substr(first + 1)) == "-";
        const size_t second = line.find(' ', first + 1);
        return second != std::string::npos &&
               PathState(line.substr(second + 1)) == line.substr(5, second - 5);
    }
    return false;
}

bool ParseNumber(const std::string& text, int& value) {
    if (text.empty() || text.size() > 9)
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    value = std::stoi(text);
    return true;
}

// "family<TAB>weight<TAB>size<TAB>pattern"
bool ParseMatch(const std::string& line, TFontMatchKey& key, std::string& pattern) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t tab = line.find('\t', start);
        if (tab == std::string::npos)
            return false;
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    key.Family = fields[0];
    pattern = line.substr(start);
    return !key.Family.empty() && ParseNumber(fields[1], key.Weight) && ParseNumber(fields[2], key.Size) &&
           !pattern.empty();
}

std::string FileOf(const std::string& pattern) {
    FcPattern* parsed = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    FcChar8* file = nullptr;
    std::string found;
    if (parsed && FcPatternGetString(parsed, FC_FILE, 0, &file) == FcResultMatch)
        found = reinterpret_cast<const char*>(file);
    if (parsed)
        FcPatternDestroy(parsed);
    return found;
}

} // namespace

TFontMatches::TFontMatches(std::string path) : FPath(std::move(path)) {
    std::string bytes;
    if (FPath.empty() || !rtl::TryReadFileBytes(FPath, bytes))
        return;
    std::istringstream in(bytes);
    std::string line;
    if (!std::getline(in, line) || line != FormLine)
        return;
    std::map<TFontMatchKey, std::string> matches;
    while (std::getline(in, line)) {
        if (line.rfind("match ", 0) == 0) {
            TFontMatchKey key;
            std::string pattern;
            if (!ParseMatch(line.substr(6), key, pattern))
                return;
            matches[key] = pattern;
        } else if (!matches.empty() || !DependencyHolds(line)) {
            return;
        }
    }
    FMatches = std::move(matches);
}

FcPattern* TFontMatches::Find(const TFontMatchKey& key) const {
    const auto found = FMatches.find(key);
    if (found == FMatches.end())
        return nullptr;
    return FcNameParse(reinterpret_cast<const FcChar8*>(found->second.c_str()));
}

void TFontMatches::Add(const TFontMatchKey& key, const FcPattern* match, FcConfig* config) {
    if (!match || !config || FMatches.size() >= MostMatches || key.Family.empty() ||
        key.Family.find_first_of("\t\n") != std::string::npos || key.Weight < 0 || key.Size < 0)
        return;
    FcPattern* kept = FcPatternDuplicate(match);
    FcPatternDel(kept, FC_CHARSET);
    FcPatternDel(kept, FC_LANG);
    FcChar8* text = FcNameUnparse(kept);
    FcPatternDestroy(kept);
    if (!text)
        return;
    const std::string pattern = reinterpret_cast<const char*>(text);
    FcStrFree(text);
    if (pattern.empty() || pattern.find_first_of("\n") != std::string::npos)
        return;
    FMatches[key] = pattern;
    FConfig = config;
    FUnsaved = true;
}

bool TFontMatches::Save() {
    if (FPath.empty() || !FConfig)
        return false;
    // The folder is made first: it may lie in a folder the matches depend on.
    rtl::ForceDirectories(rtl::ExtractFileDir(FPath));
    std::vector<std::string> fontFiles;
    for (const auto& [key, pattern] : FMatches)
        fontFiles.push_back(FileOf(pattern));
    std::string text = std::string(FormLine) + '\n' + DependencyLines(FConfig, fontFiles);
    for (const auto& [key, pattern] : FMatches)
        text += "match " + key.Family + '\t' + std::to_string(key.Weight) + '\t' + std::to_string(key.Size) +
                '\t' + pattern + '\n';
    try {
        rtl::WriteFileAtomically(FPath, text);
    } catch (const rtl::Exception&) {
        return false;
    }
    FUnsaved = false;
    return true;
}

namespace {

struct TProcessMatches {
    std::mutex Lock;
    std::string Path;
    std::unique_ptr<TFontMatches> Matches; // read at the first use
    guint SaveSource = 0;

    TFontMatches* Loaded() {
        if (!Matches && !Path.empty())
            Matches = std::make_unique<TFontMatches>(Path);
        return Matches.get();
    }
};

TProcessMatches& Process() {
    static TProcessMatches process;
    return process;
}

} // namespace

void KeepFontMatchesIn(const std::string& path) {
    TProcessMatches& process = Process();
    const std::lock_guard guard(process.Lock);
    process.Path = path;
    process.Matches.reset();
}

bool FontMatchesRemembered() {
    TProcessMatches& process = Process();
    const std::lock_guard guard(process.Lock);
    const TFontMatches* matches = process.Loaded();
    return matches && !matches->Empty();
}

FcPattern* RememberedFontMatch(const TFontMatchKey& key) {
    TProcessMatches& process = Process();
    const std::lock_guard guard(process.Lock);
    const TFontMatches* matches = process.Loaded();
    return matches ? matches->Find(key) : nullptr;
}

void RememberFontMatch(const TFontMatchKey& key, const FcPattern* match, FcConfig* config) {
    TProcessMatches& process = Process();
    const std::lock_guard guard(process.Lock);
    TFontMatches* matches = process.Loaded();
    if (!matches)
        return;
    matches->Add(key, match, config);
    if (!matches->Unsaved() || process.SaveSource)
        return;
    // Written once the first frame is out: the loop is idle then.
    process.SaveSource = g_idle_add_full(
        G_PRIORITY_LOW,
        [](gpointer) -> gboolean {
            TProcessMatches& process = Process();
            const std::lock_guard guard(process.Lock);
            process.SaveSource = 0;
            if (process.Matches)
                process.Matches->Save();
            return G_SOURCE_REMOVE;
        },
        nullptr, nullptr);
}

} // namespace vcl
