#pragma once
// A settings file with typed reads and writes by name and section (name first). A read gives the
// caller's default only when the value is absent; every write reaches the file before it returns.

#include "platform/rtl/Exception.h"
#include "platform/rtl/IniFiles.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace Tarn {

// The highest ordinal of an enumeration that settings read. Declare it for every enumeration used
// with Get, e.g. `template <> inline constexpr int EnumHigh<TTheme> = 2;`: a stored ordinal above
// it reads as the caller's default.
template <class T> inline constexpr int EnumHigh = -1;

class TCustomSettingsManager {
public:
    // Opens the file object; the file is neither read nor created until an operation needs it.
    explicit TCustomSettingsManager(const std::string& settingPath);
    virtual ~TCustomSettingsManager();
    TCustomSettingsManager(const TCustomSettingsManager&) = delete;
    TCustomSettingsManager& operator=(const TCustomSettingsManager&) = delete;

    rtl::TIniFile& Ini() { return *FMan; }
    // Replaces the file object and hands the previous one back to the caller.
    std::unique_ptr<rtl::TIniFile> SetIni(std::unique_ptr<rtl::TIniFile> ini);
    const std::string& FilePath() const { return FPath; }

    // Names compare without regard to case; an empty value counts as present.
    virtual bool Exists(const std::string& name, const std::string& section);
    // Every line of the section as "name=value", in file order.
    virtual std::vector<std::string> GetValues(const std::string& section);
    virtual bool ValueExists(const std::string& name, const std::string& section);
    virtual void DeleteValue(const std::string& name, const std::string& section);
    virtual std::vector<std::string> GetSections();
    // A section header without values counts as absent.
    virtual bool SectionExists(const std::string& section);
    virtual void DeleteSection(const std::string& section);

private:
    std::unique_ptr<rtl::TIniFile> FMan;
    std::string FPath;
};

class TSettingsManager : public TCustomSettingsManager {
public:
    using TCustomSettingsManager::TCustomSettingsManager;

    bool Exists(const std::string& name, const std::string& section) override;
    std::vector<std::string> GetValues(const std::string& section) override;
    bool ValueExists(const std::string& name, const std::string& section) override;
    void DeleteValue(const std::string& name, const std::string& section) override;
    std::vector<std::string> GetSections() override;
    bool SectionExists(const std::string& section) override;
    void DeleteSection(const std::string& section) override;

    // Integers of up to 32 bits, enumerations and bool, float and double, and std::string; other
    // types raise "Type not supported." (Get only when the value is present). A present value that
    // does not convert reads as 0 (false, the first enumerator); an enumeration's ordinal above its
    // EnumHigh reads as the default.
    template <class T> T Get(const std::string& name, const std::string& section, const T& defaultValue);
    template <class T> void Put(const std::string& name, const std::string& section, const T& value);

private:
    template <class T> static constexpr bool IsIntegerKind() {
        return std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
               !std::is_same_v<T, wchar_t> && !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> &&
               !std::is_same_v<T, char32_t> && sizeof(T) <= 4;
    }
    [[noreturn]] static void RaiseNotSupported();
};

template <class T>
T TSettingsManager::Get(const std::string& name, const std::string& section, const T& defaultValue) {
    if (!Exists(name, section))
        return defaultValue;
    if constexpr (IsIntegerKind<T>()) {
        return static_cast<T>(Ini().ReadInteger(section, name, 0));
    } else if constexpr (std::is_same_v<T, bool>) {
        return (Ini().ReadInteger(section, name, 0) & 0xFF) != 0;
    } else if constexpr (std::is_enum_v<T>) {
        static_assert(EnumHigh<T> >= 0, "declare Tarn::EnumHigh for this enumeration");
        const int ordinal = Ini().ReadInteger(section, name, 0) & 0xFF;
        return ordinal <= EnumHigh<T> ? static_cast<T>(ordinal) : defaultValue;
    } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
        return static_cast<T>(Ini().ReadFloat(section, name, 0.0));
    } else if constexpr (std::is_same_v<T, std::string>) {
        return Ini().ReadString(section, name, "");
    } else {
        RaiseNotSupported();
    }
}

template <class T>
void TSettingsManager::Put(const std::string& name, const std::string& section, const T& value) {
    if constexpr (IsIntegerKind<T>()) {
        // Unsigned values of 2^31 and more are stored as their two's-complement reading.
        Ini().WriteInteger(section, name, static_cast<int32_t>(value));
    } else if constexpr (std::is_same_v<T, bool>) {
        Ini().WriteInteger(section, name, value ? 1 : 0);
    } else if constexpr (std::is_enum_v<T>) {
        Ini().WriteInteger(section, name, static_cast<int32_t>(value) & 0xFF);
    } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
        Ini().WriteFloat(section, name, static_cast<double>(value));
    } else if constexpr (std::is_convertible_v<const T&, std::string>) {
        Ini().WriteString(section, name, value);
    } else {
        RaiseNotSupported();
    }
}

} // namespace Tarn
