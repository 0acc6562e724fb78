#pragma once
// Language pages served from a ZIP archive, and the language of the user's locale.
//
// A language archive holds one root entry "<code>.locbin" per language (it makes the language
// available and is its page "*") and one entry "<code>/<page>.locbin" per page. Entry names are
// compared exactly: case and the "/" separator count.

#include "utility/Tarn.Languages.AppLocalizations.h"
#include "utility/Tarn.Languages.h"

#include <memory>
#include <string>
#include <vector>

namespace rtl {
class TResourceStream;
class TZipFile;
} // namespace rtl

namespace Tarn {

// Pages of the archive that ZipFile() has opened (from a file or a stream); without an open
// archive there are no pages and no languages. A damaged entry raises rtl::EZipException.
class TLanguageManagerZipReader : public TLanguageManagerReader {
public:
    TLanguageManagerZipReader();
    ~TLanguageManagerZipReader() override;

    std::unique_ptr<rtl::TStream> ReadPage(const std::string& PageName, TLanguageISO639 Language) override;
    // The languages of the root entries (their names cut to two characters), each once, in
    // archive order.
    std::vector<TLanguageISO639> GetLanguages() override;

    rtl::TZipFile& ZipFile() { return *FZipFile; }

private:
    std::unique_ptr<rtl::TZipFile> FZipFile;
};

// Pages of the archive embedded in the program as a resource ("localizations").
class TLanguageManagerResourceReader : public TLanguageManagerZipReader {
public:
    // Raises rtl::EResNotFound when the program holds no such resource and rtl::EZipException when
    // the resource is no valid archive.
    explicit TLanguageManagerResourceReader(const std::string& ResourceName);
    ~TLanguageManagerResourceReader() override;

private:
    std::unique_ptr<rtl::TResourceStream> FResStream;
};

// The language of the user's locale ("de-DE" gives ISO_de); ISO_xx when the locale cannot be read
// or its language has no identifier.
TLanguageISO639 GetUserLanguage();

} // namespace Tarn
