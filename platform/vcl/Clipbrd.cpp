/*
 * Passes clipboard and primary-selection text straight through to the current window backend. Each
 * call asks for the backend again and nothing is cached here, so a read returns what that backend
 * reports at that moment, and the two accessor functions can share one object each.
 */
#include "platform/vcl/Clipbrd.h"

#include "platform/vcl/backend/WindowBackend.h"

namespace vcl {

std::string TClipboard::AsText() const {
    return backend::CurrentBackend().ClipboardText();
}

void TClipboard::SetAsText(const std::string& text) const {
    backend::CurrentBackend().SetClipboardText(text);
}

bool TClipboard::HasText() const {
    return backend::CurrentBackend().HasClipboardText();
}

TClipboard& Clipboard() {
    static TClipboard clipboard; // stateless: the text lives in the backend
    return clipboard;
}

std::string TPrimarySelection::AsText() const {
    return backend::CurrentBackend().PrimarySelectionText();
}

void TPrimarySelection::SetAsText(const std::string& text) const {
    backend::CurrentBackend().SetPrimarySelectionText(text);
}

TPrimarySelection& PrimarySelection() {
    static TPrimarySelection selection; // stateless: the text lives in the backend
    return selection;
}

} // namespace vcl
