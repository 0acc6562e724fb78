#pragma once
// Streams from HTTP(S) URLs: a download thread fetches the file with libcurl while a decoding
// thread turns what has arrived into frames, so the sound plays as it arrives.

#include "platform/audio/ChannelSource.h"

namespace bass {

// Connects and waits until the format is known (or the download failed: nullptr, *error set).
std::unique_ptr<TChannelSource> OpenUrlSource(const std::string& url, int* error);

} // namespace bass
