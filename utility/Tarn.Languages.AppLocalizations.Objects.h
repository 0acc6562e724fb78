#pragma once
// Translation of a component tree: every published string property that holds one whole
// "[[page@key]]" reference is replaced by its text.

#include "utility/Tarn.Languages.AppLocalizations.h"

namespace vcl {
class TComponent;
}

namespace Tarn {

// Translates Component's string properties that have a setter, in the order of their names. With
// Recursive: then every component it owns (in Components order) and, for a windowed control, every
// child control (in Controls order), each the same way. Nothing happens for a nil component.
void ApplyLanguageToComponent(vcl::TComponent* Component, TLanguageManagerClass& Manager, bool Recursive);

} // namespace Tarn
