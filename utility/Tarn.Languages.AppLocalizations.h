#pragma once
// Language pages and the managers that look texts up in them.
//
// A page (.locbin) is a sequence of key/value entries up to the end of the file; each text is a
// 32-bit little-endian count of UTF-16 units followed by that many UTF-16LE units. Under a language
// folder, "<code>.locbin" is a language's root file (its presence makes the language available;
// it is also the page "*") and "<code>/<page>.locbin" one page of that language.
// Window and message texts refer to a key as "[[page@key]]", which the managers replace.

#include "platform/rtl/Streams.h"
#include "utility/Tarn.Languages.h"

#include <memory>
#include <string>
#include <vector>

namespace Tarn {

// A source of pages.
class TLanguageManagerReader {
public:
    virtual ~TLanguageManagerReader() = default;
    // The page as a new stream, or nullptr when the language has no such page.
    virtual std::unique_ptr<rtl::TStream> ReadPage(const std::string& PageName, TLanguageISO639 Language) = 0;
    // The languages this source has.
    virtual std::vector<TLanguageISO639> GetLanguages() = 0;
};

// Pages in a folder.
class TLanguageManagerDirectoryReader : public TLanguageManagerReader {
public:
    // DirPath is an existing folder (relative to the current folder), or a folder below the program
    // file's folder; when neither exists, raises "Language directory does not exist.".
    explicit TLanguageManagerDirectoryReader(const std::string& DirPath);

    std::unique_ptr<rtl::TStream> ReadPage(const std::string& PageName, TLanguageISO639 Language) override;
    std::vector<TLanguageISO639> GetLanguages() override;
    // The folder, with a trailing delimiter.
    const std::string& Dir() const { return FDir; }

private:
    std::string FDir;
};

// A manager of texts for one language (or a language with a fallback).
class TLanguageManagerClass {
public:
    virtual ~TLanguageManagerClass() = default;
    // The manager owns its reader from now on.
    virtual void SetReader(std::unique_ptr<TLanguageManagerReader> Value) = 0;
    virtual TLanguageManagerReader* GetReader() const = 0;
    virtual TLanguageISO639 GetLanguage() const = 0;
    // The text of key AString on page APage, or an empty text when there is none.
    virtual std::string StringN(const std::string& AString, const std::string& APage) = 0;
    // The text, or the reference "[[APage@AString]]" when there is none.
    virtual std::string Str(const std::string& AString, const std::string& APage) = 0;

    std::string S(const std::string& AString, const std::string& APage) { return Str(AString, APage); }
    std::string SN(const std::string& AString, const std::string& APage) { return StringN(AString, APage); }

    // When the whole text is one "[[page@key]]" reference: replaces it by S(key, page), true.
    // Otherwise the text stays as it is, false. The text is split at the first "@".
    bool ParseStrInplace(std::string& AString);
    std::string ParseStr(const std::string& AString);
    // Replaces every reference inside a text; replaced text is not searched again.
    std::string ParseStrAll(const std::string& AString);

    // The reference text for a key that has no text.
    static std::string Reference(const std::string& AString, const std::string& APage);
};

class TLanguageManagerWithFallback;

// One language; each page is read once, on its first lookup.
class TLanguageManager : public TLanguageManagerClass {
public:
    template <class T> struct TListID {
        std::string ID;
        T Value;
    };
    using TPage = std::vector<TListID<std::string>>;

    explicit TLanguageManager(TLanguageISO639 ALanguage);
    ~TLanguageManager() override;

    void SetReader(std::unique_ptr<TLanguageManagerReader> Value) override;
    TLanguageManagerReader* GetReader() const override { return FReader; }
    TLanguageISO639 GetLanguage() const override { return FLanguage; }
    std::string StringN(const std::string& AString, const std::string& APage) override;
    std::string Str(const std::string& AString, const std::string& APage) override;

    bool TryStringN(const std::string& AString, const std::string& APage, std::string& Value);
    // Loads a page through the reader; a missing page is remembered as empty. Raises "There is no
    // language reader assigned." without a reader and EReadError for a damaged page (which is then
    // not remembered, so the next lookup tries again).
    void InitializePage(const std::string& PageName);
    // Reads a page's entries from the start of the stream and sorts them by key.
    // Raises EReadError when the stream ends inside an entry.
    static void ReadPageStream(rtl::TStream& Stream, TPage& List);

private:
    friend class TLanguageManagerWithFallback;
    // Uses a reader that someone else owns.
    void ShareReader(TLanguageManagerReader* Value);

    TLanguageISO639 FLanguage;
    std::unique_ptr<TLanguageManagerReader> FOwnedReader;
    TLanguageManagerReader* FReader = nullptr;
    std::vector<TListID<TPage>> FFile;
};

// A language whose missing texts come from a fallback language; both share one reader.
class TLanguageManagerWithFallback : public TLanguageManagerClass {
public:
    TLanguageManagerWithFallback(TLanguageISO639 ALanguage, TLanguageISO639 ALanguageFallback);
    ~TLanguageManagerWithFallback() override;

    void SetReader(std::unique_ptr<TLanguageManagerReader> Value) override;
    TLanguageManagerReader* GetReader() const override { return FReader.get(); }
    TLanguageISO639 GetLanguage() const override { return FPrimary->GetLanguage(); }
    TLanguageISO639 GetFallbackLanguage() const { return FFallback->GetLanguage(); }
    std::string StringN(const std::string& AString, const std::string& APage) override;
    std::string Str(const std::string& AString, const std::string& APage) override;

private:
    std::unique_ptr<TLanguageManager> FPrimary;
    std::unique_ptr<TLanguageManager> FFallback;
    std::unique_ptr<TLanguageManagerReader> FReader;
};

} // namespace Tarn
