#pragma once
// Downloading one address into one file.

#include <functional>
#include <string>

namespace Lumo {

// Fetches URL into FileName and answers whether the whole file arrived. Only https addresses are
// fetched, with the certificate checked, and redirects are followed only to https addresses.
// FileName must not exist yet: it is created for the owner alone, never through an existing file
// or link. Success needs a 2xx reply received completely (the announced length, when there is one);
// on any failure a partly written file is removed. Cancelled, when given, is polled during the
// transfer and ends it. Never raises.
bool DownloadToFile(const std::string& URL, const std::string& FileName,
                    const std::function<bool()>& Cancelled = nullptr);

} // namespace Lumo
