#pragma once
// Data resources compiled into the executable and found by name, as the build embeds them
// (cmake/EmbedResources.cmake: quellora_embed_resources). Read-only and alive for the whole process.

#include "platform/rtl/Exception.h"
#include "platform/rtl/Streams.h"

#include <string>
#include <string_view>
#include <vector>

namespace rtl {

// "Resource <name> not found"
class EResNotFound : public Exception {
public:
    using Exception::Exception;
};

// The bytes of the embedded resource with exactly this name; false when there is none.
bool FindResource(std::string_view name, std::string_view& bytes);
// Names of every resource embedded in the running program, in link order.
std::vector<std::string> ResourceNames();

// A read-only stream over an embedded resource (no copy is made).
class TResourceStream final : public TStream {
public:
    // Raises EResNotFound when the program holds no resource of that name.
    explicit TResourceStream(const std::string& name);

    int64_t Read(void* buffer, int64_t count) override;
    // Raises EStreamError: resources cannot be written.
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return static_cast<int64_t>(FBytes.size()); }
    void SetSize(int64_t size) override;

    std::string_view Bytes() const { return FBytes; }
    // Writes the whole resource to a file (created or replaced); EFCreateError or EWriteError.
    void SaveToFile(const std::string& fileName) const;

private:
    std::string_view FBytes;
    int64_t FPosition = 0;
};

} // namespace rtl
