#pragma once
// Streams from HTTP(S) URLs: a download thread fetches the file with libcurl while the source's
// worker decodes what has arrived, so the sound plays as it arrives. A bounded download (asked for
// with block, and always for a stream without a length) keeps a window of the data around the
// decoder instead of the whole file.

#include "platform/audio/ChannelSource.h"

namespace bass {

// Connects and waits until the format is known (or the download failed: nullptr, *error set).
std::unique_ptr<TChannelSource> OpenUrlSource(const std::string& url, bool block, int* error);

} // namespace bass
