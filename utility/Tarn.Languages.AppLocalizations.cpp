/*
 * Finds texts by page and key in per-language files and puts them in place of references inside
 * strings. The parse methods split a reference and call S, which reaches the virtual Str; the
 * lookup then goes through TryStringN, which loads an unseen page through the reader, sorts it and
 * keeps it in FFile. A reader must therefore be set before the first lookup. The manager with
 * fallback holds two single-language managers and asks the second only when the first lacks the
 * key.
 */
#include "utility/Tarn.Languages.AppLocalizations.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Params.h"
#include "platform/rtl/Utf16.h"

#include <algorithm>
#include <cstring>

namespace Tarn {

namespace {

const std::string RootPageName = "*";
const std::string PageExtension = ".locbin";

[[noreturn]] void RaiseReadError() {
    throw rtl::EReadError("Stream read error");
}

// A page name names one file in the language's folder: names that would step into another
// folder are no page at all.
bool IsPlainPageName(const std::string& name) {
    // "." and ".." need their own tests because they contain no slash; "../a" already fails on the
    // slash.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Reads one counted UTF-16LE text at pos; checks the count against the bytes left first.
std::string ReadText(const std::string& bytes, size_t& pos) {
    // pos never passes the end of bytes, so this unsigned subtraction cannot wrap.
    if (bytes.size() - pos < 4)
        RaiseReadError();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + pos);
    const uint64_t count = uint64_t(p[0]) | uint64_t(p[1]) << 8 | uint64_t(p[2]) << 16 | uint64_t(p[3]) << 24;
    pos += 4;
    // Dividing the bytes left avoids doubling the count, and the test precedes the allocation, so
    // a damaged count cannot request a huge buffer. With 7 bytes left a count of 3 passes and 4
    // raises.
    if (count > (bytes.size() - pos) / 2)
        RaiseReadError();
    std::u16string units(count, u'\0');
    for (size_t i = 0; i < count; ++i, pos += 2) {
        const auto* u = reinterpret_cast<const unsigned char*>(bytes.data() + pos);
        units[i] = static_cast<char16_t>(u[0] | u[1] << 8);
    }
    return rtl::Utf16ToUtf8(units);
}

} // namespace

// ---- TLanguageManagerDirectoryReader ----

TLanguageManagerDirectoryReader::TLanguageManagerDirectoryReader(const std::string& DirPath) {
    if (rtl::DirectoryExists(DirPath)) {
        FDir = rtl::IncludeTrailingPathDelimiter(DirPath);
        return;
    }
    // The program's folder is only the second choice: a folder that DirPath reaches from the
    // current folder wins.
    FDir =
        rtl::IncludeTrailingPathDelimiter(rtl::ExtractFileDir(rtl::ParamStr(0))) + DirPath + rtl::PathDelim;
    if (!rtl::DirectoryExists(FDir))
        throw rtl::Exception("Language directory does not exist.\r" + FDir);
}

std::unique_ptr<rtl::TStream> TLanguageManagerDirectoryReader::ReadPage(const std::string& PageName,
                                                                        TLanguageISO639 Language) {
    if (Language >= LanguageCount)
        return nullptr;
    const std::string code = LanguageCodeToText(ISO639LanguageTable[Language].LanguageCode);
    std::string path;
    // The root name is tested first because "*" would also pass IsPlainPageName and then be sought
    // as a file inside the language's subfolder.
    if (PageName == RootPageName)
        path = FDir + code + PageExtension;
    else if (IsPlainPageName(PageName))
        path = FDir + code + rtl::PathDelim + PageName + PageExtension;
    else
        return nullptr;
    if (!rtl::FileExists(path))
        return nullptr;
    // While the stream is open, other openers may read the file but not write to it.
    return std::make_unique<rtl::TFileStream>(path, rtl::fmOpenRead | rtl::fmShareDenyWrite);
}

std::vector<TLanguageISO639> TLanguageManagerDirectoryReader::GetLanguages() {
    std::vector<ISO639_LanguageCode> codes;
    for (const std::string& file : rtl::TDirectory::GetFiles(FDir, "*" + PageExtension)) {
        const ISO639_LanguageCode code =
            TextToLanguageCode(rtl::ChangeFileExt(rtl::ExtractFileName(file), ""));
        // Each code is kept once, in the order its first file was listed.
        if (std::find(codes.begin(), codes.end(), code) == codes.end())
            codes.push_back(code);
    }
    return CodesToLanguages(codes);
}

// ---- TLanguageManagerClass ----

std::string TLanguageManagerClass::Reference(const std::string& AString, const std::string& APage) {
    return "[[" + APage + "@" + AString + "]]";
}

bool TLanguageManagerClass::ParseStrInplace(std::string& AString) {
    if (AString.size() < 4 || !AString.starts_with("[[") || !AString.ends_with("]]"))
        return false;
    const std::string inside = AString.substr(2, AString.size() - 4);
    // For "[[Main@Title@2]]" the inside is "Main@Title@2", which gives page "Main" and key
    // "Title@2". So a key may contain "@" but a page name may not.
    const size_t at = inside.find('@');
    if (at == std::string::npos)
        return false;
    AString = S(inside.substr(at + 1), inside.substr(0, at));
    return true;
}

std::string TLanguageManagerClass::ParseStr(const std::string& AString) {
    std::string result = AString;
    ParseStrInplace(result);
    return result;
}

std::string TLanguageManagerClass::ParseStrAll(const std::string& AString) {
    std::string result = AString;
    size_t pos = 0;
    while (pos < result.size()) {
        const size_t open = result.find("[[", pos);
        if (open == std::string::npos)
            break;
        // The closing brackets belong to this reference only when they come after its opening.
        const size_t close = result.find("]]", open + 2);
        if (close == std::string::npos)
            break;
        // In "a [[P@K]] b" open is 2 and close is 7, so the span is 7 characters long. If its text
        // is "Hello", pos becomes 2 + 5 = 7, just past the new text. A span without "@" comes back
        // unchanged and is stepped over.
        std::string span = result.substr(open, close + 2 - open);
        ParseStrInplace(span);
        result.replace(open, close + 2 - open, span);
        pos = open + span.size();
    }
    return result;
}

// ---- TLanguageManager ----

TLanguageManager::TLanguageManager(TLanguageISO639 ALanguage) : FLanguage(ALanguage) {}

TLanguageManager::~TLanguageManager() = default;

// Pages already in FFile stay there, so a new reader serves only pages that have not been looked
// up yet.
void TLanguageManager::SetReader(std::unique_ptr<TLanguageManagerReader> Value) {
    FOwnedReader = std::move(Value);
    FReader = FOwnedReader.get();
}

// The caller must keep the reader alive while it is set here. With null, a lookup on a page not
// yet loaded raises.
void TLanguageManager::ShareReader(TLanguageManagerReader* Value) {
    FOwnedReader.reset();
    FReader = Value;
}

bool TLanguageManager::TryStringN(const std::string& AString, const std::string& APage, std::string& Value) {
    auto page =
        std::find_if(FFile.begin(), FFile.end(), [&](const TListID<TPage>& p) { return p.ID == APage; });
    if (page == FFile.end()) {
        InitializePage(APage);
        // InitializePage appends to FFile, which invalidates the old iterator; the new page is the
        // last element.
        page = std::prev(FFile.end());
    }
    const TPage& keys = page->Value;
    // The page is sorted by key (equal keys in file order): the first equal key wins.
    const auto found =
        std::lower_bound(keys.begin(), keys.end(), AString,
                         [](const TListID<std::string>& e, const std::string& k) { return e.ID < k; });
    // lower_bound yields the first key not less than AString, so equality must still be checked:
    // with keys "a" and "c", a search for "b" lands on "c".
    if (found != keys.end() && found->ID == AString) {
        Value = found->Value;
        return true;
    }
    // StringN ignores the result and relies on this clearing to return an empty text.
    Value.clear();
    return false;
}

void TLanguageManager::InitializePage(const std::string& PageName) {
    if (!FReader)
        throw rtl::Exception("There is no language reader assigned.");
    TPage keys;
    if (std::unique_ptr<rtl::TStream> stream = FReader->ReadPage(PageName, FLanguage)) {
        // A zero-length file is a valid page without entries, not a damaged one.
        if (stream->Size() > 0)
            ReadPageStream(*stream, keys);
    }
    FFile.push_back({PageName, std::move(keys)});
}

void TLanguageManager::ReadPageStream(rtl::TStream& Stream, TPage& List) {
    List.clear();
    Stream.SetPosition(0);
    const std::string bytes = Stream.ReadRest();
    // Entries are gathered apart from List, so a read error leaves List empty, not half filled.
    TPage entries;
    size_t pos = 0;
    while (pos < bytes.size()) {
        std::string key = ReadText(bytes, pos);
        // A stream that ends right after a key raises here, because not even the count of the
        // value is left.
        std::string value = ReadText(bytes, pos);
        entries.push_back({std::move(key), std::move(value)});
    }
    // This order must match the comparison in TryStringN's binary search, or existing keys would
    // be missed.
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const TListID<std::string>& a, const TListID<std::string>& b) { return a.ID < b.ID; });
    List = std::move(entries);
}

std::string TLanguageManager::StringN(const std::string& AString, const std::string& APage) {
    std::string value;
    TryStringN(AString, APage, value);
    return value;
}

std::string TLanguageManager::Str(const std::string& AString, const std::string& APage) {
    std::string value;
    if (TryStringN(AString, APage, value))
        return value;
    return Reference(AString, APage);
}

// ---- TLanguageManagerWithFallback ----

TLanguageManagerWithFallback::TLanguageManagerWithFallback(TLanguageISO639 ALanguage,
                                                           TLanguageISO639 ALanguageFallback)
    : FPrimary(std::make_unique<TLanguageManager>(ALanguage)),
      FFallback(std::make_unique<TLanguageManager>(ALanguageFallback)) {}

TLanguageManagerWithFallback::~TLanguageManagerWithFallback() {
    // FReader is declared last and so destroyed first; clearing both borrowed pointers keeps the
    // inner managers from holding a dead reader.
    FPrimary->ShareReader(nullptr);
    FFallback->ShareReader(nullptr);
}

void TLanguageManagerWithFallback::SetReader(std::unique_ptr<TLanguageManagerReader> Value) {
    FReader = std::move(Value);
    FPrimary->ShareReader(FReader.get());
    FFallback->ShareReader(FReader.get());
}

std::string TLanguageManagerWithFallback::StringN(const std::string& AString, const std::string& APage) {
    std::string value;
    // A key whose text is empty still counts as found, so the fallback is not asked. StringN could
    // not tell that case from a missing key.
    if (FPrimary->TryStringN(AString, APage, value))
        return value;
    return FFallback->StringN(AString, APage);
}

std::string TLanguageManagerWithFallback::Str(const std::string& AString, const std::string& APage) {
    std::string value;
    if (FPrimary->TryStringN(AString, APage, value))
        return value;
    return FFallback->Str(AString, APage);
}

} // namespace Tarn
