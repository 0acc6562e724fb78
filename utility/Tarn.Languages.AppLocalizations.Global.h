#pragma once
// The process-wide language manager and the one-call helpers over it. The program creates it at
// start-up (InitLanguageManager) and frees it at shutdown (FreeLanguageManager).

#include "utility/Tarn.Languages.AppLocalizations.h"

#include <memory>
#include <string>

namespace vcl {
class TComponent;
}

namespace Tarn {

// The current manager, or nullptr before one has been created.
TLanguageManagerClass* GlobalLanguageManager();

// Replaces the manager by a new one without a reader: a manager with fallback when the fallback
// differs from the language and is not ISO_xx, else a single-language manager.
void CreateLanguageManager(TLanguageISO639 ALanguage, TLanguageISO639 ALanguageFallback);
// CreateLanguageManager, then hands the reader to the new manager, which owns it.
void InitLanguageManager(TLanguageISO639 ALanguage, TLanguageISO639 ALanguageFallback,
                         std::unique_ptr<TLanguageManagerReader> Reader);
void FreeLanguageManager();

// The helpers below raise an error when no global manager exists.
// The text of key AString on page APage, or the reference "[[APage@AString]]".
std::string LangStr(const std::string& AString, const std::string& APage);
// Every reference inside the text replaced.
std::string LangParse(const std::string& AString);
// Translates the component (and with Recursive its owned components and child controls) through
// the global manager; see ApplyLanguageToComponent. Nothing happens for a nil component.
void LangApplyToComponent(vcl::TComponent* Component, bool Recursive);

} // namespace Tarn
