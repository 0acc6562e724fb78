#pragma once
// Clipboard text: the desktop's clipboard through the window backend (in-process on the offscreen
// backend, so it works without a display).

#include <string>

namespace vcl {

class TClipboard {
public:
    std::string AsText() const;
    void SetAsText(const std::string& text) const;
    bool HasText() const;
};

TClipboard& Clipboard();

} // namespace vcl
