/*
 * Holds the one language manager in a file-local pointer that the functions here share.
 * CreateLanguageManager must run before the lookup helpers, because they reach the manager through
 * RequireManager, which throws while the pointer is empty. FreeLanguageManager empties it again.
 */
#include "utility/Tarn.Languages.AppLocalizations.Global.h"

#include "utility/Tarn.Languages.AppLocalizations.Objects.h"

#include "platform/rtl/Exception.h"

namespace Tarn {

namespace {

std::unique_ptr<TLanguageManagerClass> Manager;

TLanguageManagerClass& RequireManager() {
    if (!Manager)
        throw rtl::Exception("There is no global language manager.");
    return *Manager;
}

} // namespace

TLanguageManagerClass* GlobalLanguageManager() {
    return Manager.get();
}

void CreateLanguageManager(TLanguageISO639 ALanguage, TLanguageISO639 ALanguageFallback) {
    // Dropping the old manager first means that a constructor that throws leaves no manager, not
    // the former one.
    Manager.reset();
    if (ALanguageFallback != ALanguage && ALanguageFallback != ISO_xx)
        Manager = std::make_unique<TLanguageManagerWithFallback>(ALanguage, ALanguageFallback);
    else
        Manager = std::make_unique<TLanguageManager>(ALanguage);
}

void InitLanguageManager(TLanguageISO639 ALanguage, TLanguageISO639 ALanguageFallback,
                         std::unique_ptr<TLanguageManagerReader> Reader) {
    CreateLanguageManager(ALanguage, ALanguageFallback);
    Manager->SetReader(std::move(Reader));
}

void FreeLanguageManager() {
    Manager.reset();
}

std::string LangStr(const std::string& AString, const std::string& APage) {
    return RequireManager().S(AString, APage);
}

std::string LangParse(const std::string& AString) {
    return RequireManager().ParseStrAll(AString);
}

void LangApplyToComponent(vcl::TComponent* Component, bool Recursive) {
    // This test comes before RequireManager, so a null component returns quietly even with no
    // manager.
    if (!Component)
        return;
    ApplyLanguageToComponent(Component, RequireManager(), Recursive);
}

} // namespace Tarn
