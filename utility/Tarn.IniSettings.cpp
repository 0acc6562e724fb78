/*
 * Keeps settings in an ini file and reaches them by name and section. The base class owns the
 * TIniFile and forwards lookups and deletions to it, swapping the name-first arguments into the
 * section-first order the file takes. TSettingsManager passes the same calls on to the base, and
 * its typed Get and Put work on the same file object through Ini().
 */
#include "utility/Tarn.IniSettings.h"

namespace Tarn {

TCustomSettingsManager::TCustomSettingsManager(const std::string& settingPath)
    : FMan(std::make_unique<rtl::TIniFile>(settingPath)), FPath(settingPath) {}

TCustomSettingsManager::~TCustomSettingsManager() = default;

// After the swap the parameter holds the previous object, which goes back to the caller. FPath
// stays as constructed, so FilePath does not follow the new object. Pass a real object, since the
// other methods dereference FMan unchecked.
std::unique_ptr<rtl::TIniFile> TCustomSettingsManager::SetIni(std::unique_ptr<rtl::TIniFile> ini) {
    std::swap(FMan, ini);
    return ini;
}

bool TCustomSettingsManager::Exists(const std::string& name, const std::string& section) {
    return FMan->ValueExists(section, name);
}

std::vector<std::string> TCustomSettingsManager::GetValues(const std::string& section) {
    return FMan->ReadSectionValues(section);
}

bool TCustomSettingsManager::ValueExists(const std::string& name, const std::string& section) {
    return FMan->ValueExists(section, name);
}

void TCustomSettingsManager::DeleteValue(const std::string& name, const std::string& section) {
    FMan->DeleteKey(section, name);
}

std::vector<std::string> TCustomSettingsManager::GetSections() {
    return FMan->ReadSections();
}

bool TCustomSettingsManager::SectionExists(const std::string& section) {
    return FMan->SectionExists(section);
}

void TCustomSettingsManager::DeleteSection(const std::string& section) {
    FMan->EraseSection(section);
}

// Get calls this first and returns the caller's default when it answers false.
bool TSettingsManager::Exists(const std::string& name, const std::string& section) {
    return TCustomSettingsManager::Exists(name, section);
}

std::vector<std::string> TSettingsManager::GetValues(const std::string& section) {
    return TCustomSettingsManager::GetValues(section);
}

bool TSettingsManager::ValueExists(const std::string& name, const std::string& section) {
    return TCustomSettingsManager::ValueExists(name, section);
}

void TSettingsManager::DeleteValue(const std::string& name, const std::string& section) {
    TCustomSettingsManager::DeleteValue(name, section);
}

std::vector<std::string> TSettingsManager::GetSections() {
    return TCustomSettingsManager::GetSections();
}

bool TSettingsManager::SectionExists(const std::string& section) {
    return TCustomSettingsManager::SectionExists(section);
}

void TSettingsManager::DeleteSection(const std::string& section) {
    TCustomSettingsManager::DeleteSection(section);
}

// Get and Put end here for types that none of their branches take; being noreturn, it lets Get
// finish without a result.
void TSettingsManager::RaiseNotSupported() {
    throw rtl::Exception("Type not supported.");
}

} // namespace Tarn
