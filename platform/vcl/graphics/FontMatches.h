#pragma once
// The fonts fontconfig matched for the program's plain and icon texts, remembered in a file between
// runs. Reading the font configuration (tens of XML files) is most of the CPU a start spends on
// fonts: a run whose configuration files, font folders, fontconfig version and locale are those the
// file was written with takes its matches from the file, and draws its first frame without reading
// the configuration at all.

#include <compare>
#include <map>
#include <string>

typedef struct _FcPattern FcPattern;
typedef struct _FcConfig FcConfig;

namespace vcl {

// What a match was asked for: a family, an OpenType weight and a size in pango units (0: any size).
struct TFontMatchKey {
    std::string Family;
    int Weight = 0;
    int Size = 0;
    auto operator<=>(const TFontMatchKey&) const = default;
};

// The matches of one file.
class TFontMatches {
public:
    // Reads the file; the matches are none when it is missing or damaged, or when anything they
    // depend on differs from what it was when the file was written.
    explicit TFontMatches(std::string path);

    bool Empty() const { return FMatches.empty(); }
    bool Unsaved() const { return FUnsaved; }

    // A new pattern the caller destroys, or nullptr when the key has no remembered match.
    FcPattern* Find(const TFontMatchKey& key) const;
    // Remembers what fontconfig matched for the key with config (which has to outlive the next
    // Save). Ignored for keys the file cannot hold and beyond a few hundred matches.
    void Add(const TFontMatchKey& key, const FcPattern* match, FcConfig* config);
    // Writes the matches with the state of what they depend on; false when the file cannot be
    // written.
    bool Save();

private:
    std::string FPath;
    std::map<TFontMatchKey, std::string> FMatches; // the matches in fontconfig's text form
    FcConfig* FConfig = nullptr;                   // the configuration of the matches added
    bool FUnsaved = false;
};

// The process's file of matches: set once, before any text is measured. Without it (an empty
// path, the tests) nothing is remembered.
void KeepFontMatchesIn(const std::string& path);
// Whether the process's file has matches to give: the font configuration may then never be read.
bool FontMatchesRemembered();
// The process's remembered match (see TFontMatches::Find), or nullptr.
FcPattern* RememberedFontMatch(const TFontMatchKey& key);
// Remembers a match for the process; the file is written when the main loop is next idle.
void RememberFontMatch(const TFontMatchKey& key, const FcPattern* match, FcConfig* config);

} // namespace vcl
