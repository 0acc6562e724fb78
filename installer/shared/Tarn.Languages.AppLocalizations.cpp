/*
 * Looks up language pages in a ZIP archive by entry name and lists the languages the archive
 * offers. The resource reader only supplies the archive, opened from a stream inside the program;
 * lookups stay with the base reader. Separately, the user's locale name is turned into a language
 * identifier.
 */
#include "installer/shared/Tarn.Languages.AppLocalizations.h"

#include "platform/resources/Resources.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/ZipFile.h"
#include "platform/win/Locale.h"

#include <algorithm>

namespace Tarn {

namespace {

const std::string RootPageName = "*";
const std::string PageExtension = ".locbin";

} // namespace

// ---- TLanguageManagerZipReader ----

TLanguageManagerZipReader::TLanguageManagerZipReader() : FZipFile(std::make_unique<rtl::TZipFile>()) {}

TLanguageManagerZipReader::~TLanguageManagerZipReader() = default;

std::unique_ptr<rtl::TStream> TLanguageManagerZipReader::ReadPage(const std::string& PageName,
                                                                  TLanguageISO639 Language) {
    // An identifier past the table would index outside ISO639LanguageTable, so it counts as a
    // missing page.
    if (Language >= LanguageCount)
        return nullptr;
    const std::string code = LanguageCodeToText(ISO639LanguageTable[Language].LanguageCode);
    // With code "de", page "*" is read from "de.locbin" and page "Main" from "de/Main.locbin".
    const std::string entry =
        PageName == RootPageName ? code + PageExtension : code + "/" + PageName + PageExtension;
    const int index = FZipFile->IndexOf(entry);
    if (index < 0)
        return nullptr;
    return std::make_unique<rtl::TMemoryStream>(FZipFile->Read(index));
}

std::vector<TLanguageISO639> TLanguageManagerZipReader::GetLanguages() {
    std::vector<ISO639_LanguageCode> codes;
    for (const std::string& name : FZipFile->FileNames()) {
        // Entries inside a folder are pages of a language; without a root entry that language is
        // not listed.
        if (name.find('/') != std::string::npos)
            continue;
        const ISO639_LanguageCode code = TextToLanguageCode(rtl::ChangeFileExt(name, ""));
        if (std::find(codes.begin(), codes.end(), code) == codes.end())
            codes.push_back(code);
    }
    return CodesToLanguages(codes);
}

// ---- TLanguageManagerResourceReader ----

TLanguageManagerResourceReader::TLanguageManagerResourceReader(const std::string& ResourceName)
    : FResStream(std::make_unique<rtl::TResourceStream>(ResourceName)) {
    // The base class has created the archive object and the stream member is initialised before
    // this body runs, so both exist here.
    ZipFile().Open(*FResStream);
}

// The resource stream goes first, then the archive (with the base class).
TLanguageManagerResourceReader::~TLanguageManagerResourceReader() = default;

// ---- GetUserLanguage ----

TLanguageISO639 GetUserLanguage() {
    std::string locale;
    if (!winapi::GetUserDefaultLocaleName(locale))
        return ISO_xx;
    // The locale is lower-cased before the code lookup, so "de-DE" is looked up as "de-de".
    return CodeToLanguage(TextToLanguageCode(rtl::LowerCase(locale)));
}

} // namespace Tarn
