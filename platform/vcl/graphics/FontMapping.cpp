#include "platform/vcl/graphics/FontMapping.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

namespace vcl {

namespace {

std::string Lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool EqualsIgnoringCase(const std::string& name, std::string_view lower) {
    return name.size() == lower.size() &&
           std::equal(name.begin(), name.end(), lower.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// Icon-font code points the programs draw, each with the Material Icons glyph that shows the same
// idea. Sorted by code point for the binary search.
constexpr std::pair<char32_t, char32_t> IconGlyphs[] = {
    {0xE001, 0xE5CA}, // check mark (legacy)          -> check
    {0xE003, 0xE835}, // empty check box (legacy)     -> check_box_outline_blank
    {0xE005, 0xE834}, // ticked check box (legacy)    -> check_box
    {0xE0B4, 0xE043}, // random                       -> shuffle
    {0xE10A, 0xE5CD}, // cancel (legacy)              -> close
    {0xE118, 0xE2C4}, // download (legacy)            -> file_download
    {0xE16F, 0xE14D}, // copy (legacy)                -> content_copy
    {0xE62E, 0xE1A2}, // paused                       -> pause_circle
    {0xE700, 0xE5D2}, // navigation button            -> menu
    {0xE70D, 0xE5CF}, // chevron down                 -> expand_more
    {0xE70E, 0xE5CE}, // chevron up                   -> expand_less
    {0xE710, 0xE145}, // add                          -> add
    {0xE711, 0xE5CD}, // cancel                       -> close
    {0xE712, 0xE5D3}, // more                         -> more_horiz
    {0xE713, 0xE8B8}, // settings                     -> settings
    {0xE716, 0xE7EF}, // people                       -> group
    {0xE71A, 0xE047}, // stop                         -> stop
    {0xE71B, 0xE157}, // link                         -> link
    {0xE71C, 0xE152}, // filter                       -> filter_list
    {0xE721, 0xE8B6}, // search                       -> search
    {0xE724, 0xE163}, // send                         -> send
    {0xE72A, 0xE5C8}, // forward                      -> arrow_forward
    {0xE72B, 0xE5C4}, // back                         -> arrow_back
    {0xE72C, 0xE5D5}, // refresh                      -> refresh
    {0xE734, 0xE838}, // favourite star               -> star
    {0xE73B, 0xEB36}, // filled check box             -> square
    {0xE73C, 0xE15B}, // indeterminate check box      -> remove
    {0xE73E, 0xE5CA}, // check mark                   -> check
    {0xE74D, 0xE872}, // delete                       -> delete
    {0xE768, 0xE037}, // play                         -> play_arrow
    {0xE769, 0xE034}, // pause                        -> pause
    {0xE76B, 0xE5CB}, // chevron left                 -> chevron_left
    {0xE76C, 0xE5CC}, // chevron right                -> chevron_right
    {0xE774, 0xE894}, // globe                        -> language
    {0xE77B, 0xE7FD}, // contact                      -> person
    {0xE77F, 0xE14F}, // paste                        -> content_paste
    {0xE783, 0xE001}, // error                        -> error_outline
    {0xE7A7, 0xE166}, // undo                         -> undo
    {0xE7BA, 0xE002}, // warning                      -> warning
    {0xE80F, 0xE88A}, // home                         -> home
    {0xE838, 0xE2C7}, // folder                       -> folder
    {0xE896, 0xE2C4}, // download                     -> file_download
    {0xE897, 0xE887}, // help                         -> help
    {0xE8B3, 0xE162}, // select all                   -> select_all
    {0xE8B9, 0xE3F4}, // picture                      -> image
    {0xE8BB, 0xE5CD}, // close                        -> close
    {0xE8C6, 0xE14E}, // cut                          -> content_cut
    {0xE8C8, 0xE14D}, // copy                         -> content_copy
    {0xE8D6, 0xE405}, // audio                        -> music_note
    {0xE8E5, 0xE2C7}, // open file                    -> folder
    {0xE8EE, 0xE040}, // repeat all                   -> repeat
    {0xE915, 0xE061}, // radio bullet                 -> fiber_manual_record
    {0xE917, 0xE855}, // alarm clock                  -> alarm
    {0xE91F, 0xEF4A}, // filled circle                -> circle (the radio button's disc)
    {0xE921, 0xE15B}, // minimise                     -> remove
    {0xE922, 0xE3C6}, // maximise                     -> crop_square
    {0xE923, 0xE3E0}, // restore                      -> filter_none
    {0xE930, 0xE86C}, // completed                    -> check_circle
    {0xE946, 0xE88E}, // information                  -> info
    {0xEA39, 0xE000}, // error badge                  -> error
    {0xEC4F, 0xE405}, // music note                   -> music_note
    {0xECCA, 0xE836}, // radio button off             -> radio_button_unchecked
    {0xECCC, 0xEBF3}, // radio bullet, half the disc  -> noise_control_off (a small dot)
    {0xECE4, 0xE14B}, // blocked                      -> block
    {0xEE57, 0xE853}, // contact                      -> account_circle
    {0xEE95, 0xE5C9}, // ended                        -> cancel
    {0xF182, 0xE425}, // timer                        -> timer
    {0xF271, 0xE3F4}, // image file                   -> image
    {0xF2A8, 0xE046}, // snooze                       -> snooze
    {0xF2B7, 0xE894}, // language                     -> language
    {0xF5B0, 0xE037}, // play (solid)                 -> play_arrow
};

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

bool IsIconFontName(const std::string& name) {
    return EqualsIgnoringCase(name, "segoe fluent icons") || EqualsIgnoringCase(name, "segoe mdl2 assets");
}

TResolvedFont ResolveFontName(const std::string& name) {
    if (IsIconFontName(name))
        return {"Material Icons", false, 400, true};
    const std::string n = Lower(name);
    if (n == "segoe ui bold")
        return {"DejaVu Sans", true, 700, false};
    if (n == "segoe ui semibold")
        return {"DejaVu Sans", false, 600, false};
    if (n == "segoe ui light" || n == "segoe ui semilight")
        return {"DejaVu Sans", false, 300, false};
    if (n.empty() || n == "segoe ui" || n == "segoe ui variable" || n == "calibri" || n == "tahoma" ||
        n == "arial" || n == "verdana" || n == "ms sans serif" || n == "default")
        return {"DejaVu Sans", false, 400, false};
    if (n == "consolas" || n == "courier new" || n == "cascadia code" || n == "cascadia mono")
        return {"DejaVu Sans Mono", false, 400, false};
    if (n == "times new roman" || n == "georgia" || n == "cambria")
        return {"DejaVu Serif", false, 400, false};
    return {name, false, 400, false};
}

const std::vector<std::string>& MappedFontNames() {
    static const std::vector<std::string> names{"Arial",
                                                "Calibri",
                                                "Cambria",
                                                "Cascadia Code",
                                                "Cascadia Mono",
                                                "Consolas",
                                                "Courier New",
                                                "Georgia",
                                                "MS Sans Serif",
                                                "Segoe Fluent Icons",
                                                "Segoe MDL2 Assets",
                                                "Segoe UI",
                                                "Segoe UI Bold",
                                                "Segoe UI Light",
                                                "Segoe UI Semibold",
                                                "Segoe UI Semilight",
                                                "Segoe UI Variable",
                                                "Tahoma",
                                                "Times New Roman",
                                                "Verdana"};
    return names;
}

char32_t IconFontGlyph(char32_t codePoint) {
    const auto* end = std::end(IconGlyphs);
    const auto* it = std::lower_bound(std::begin(IconGlyphs), end, codePoint,
                                      [](const auto& entry, char32_t c) { return entry.first < c; });
    return it != end && it->first == codePoint ? it->second : 0;
}

std::string IconFontText(const std::string& utf8) {
    std::string out;
    size_t i = 0;
    while (i < utf8.size()) {
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
        if (i + len > utf8.size())
            len = 1;
        char32_t c = len == 1 ? b : len == 2 ? b & 0x1F : len == 3 ? b & 0x0F : b & 0x07;
        for (int k = 1; k < len; ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += len;
        if (c >= 0xE000 && c <= 0xF8FF) {
            if (const char32_t glyph = IconFontGlyph(c))
                AppendUtf8(out, glyph);
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}

} // namespace vcl
