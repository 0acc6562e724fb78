#pragma once
// Clipboard text: the desktop's clipboard and X's primary selection through the window backend
// (in-process on the offscreen backend, so it works without a display).

#include <string>

namespace vcl {

class TClipboard {
public:
    std::string AsText() const;
    void SetAsText(const std::string& text) const;
    bool HasText() const;
};

TClipboard& Clipboard();

// The primary selection: a program offers the text the user selects; a middle click pastes it.
class TPrimarySelection {
public:
    std::string AsText() const;
    void SetAsText(const std::string& text) const;
};

TPrimarySelection& PrimarySelection();

} // namespace vcl
