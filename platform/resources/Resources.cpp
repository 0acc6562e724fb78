/*
 * Finds embedded data by walking the table of records the linker has gathered in one section, and
 * serves it as a read-only stream. Lookups and streams hand out views straight into the program's
 * image, so nothing is allocated or freed for the bytes.
 */
#include "platform/resources/Resources.h"

#include <algorithm>
#include <cstring>

namespace {

// One record per resource, placed by the generated assembler into the section "quellora_resources";
// the linker marks the section's bounds with __start_/__stop_ symbols.
struct TResourceRecord {
    const char* Name;
    const char* Begin;
    const char* End;
};

} // namespace

extern "C" {
// Weak, so a program that embeds nothing still links; both symbols are then null, which
// ForEachResource treats as an empty table.
extern const TResourceRecord __start_quellora_resources[] __attribute__((weak));
extern const TResourceRecord __stop_quellora_resources[] __attribute__((weak));
}

namespace rtl {

namespace {

// The visitor returns true to stop the walk, and that becomes the result.
template <typename Visit> bool ForEachResource(Visit visit) {
    const TResourceRecord* record = __start_quellora_resources;
    const TResourceRecord* end = __stop_quellora_resources;
    if (!record || !end)
        return false;
    for (; record < end; ++record)
        if (visit(*record))
            return true;
    return false;
}

} // namespace

// The first record with the name wins; without a match, bytes is left unchanged.
bool FindResource(std::string_view name, std::string_view& bytes) {
    return ForEachResource([&](const TResourceRecord& record) {
        if (name != record.Name)
            return false;
        bytes = std::string_view(record.Begin, static_cast<size_t>(record.End - record.Begin));
        return true;
    });
}

std::vector<std::string> ResourceNames() {
    std::vector<std::string> names;
    ForEachResource([&](const TResourceRecord& record) {
        names.emplace_back(record.Name);
        return false;
    });
    return names;
}

TResourceStream::TResourceStream(const std::string& name) {
    if (!FindResource(name, FBytes))
        throw EResNotFound("Resource " + name + " not found");
}

int64_t TResourceStream::Read(void* buffer, int64_t count) {
    // Seek may leave the position past the end: at 120 in a 100-byte resource this gives 0 instead
    // of -20, and the read returns nothing.
    const int64_t available = std::max<int64_t>(0, Size() - FPosition);
    const int64_t n = std::clamp<int64_t>(count, 0, available);
    if (n > 0)
        std::memcpy(buffer, FBytes.data() + FPosition, static_cast<size_t>(n));
    FPosition += n;
    return n;
}

int64_t TResourceStream::Write(const void*, int64_t) {
    throw EStreamError("Can't write to a read-only resource stream");
}

void TResourceStream::SetSize(int64_t) {
    throw EStreamError("Can't write to a read-only resource stream");
}

int64_t TResourceStream::Seek(int64_t offset, TSeekOrigin origin) {
    int64_t base = 0;
    if (origin == TSeekOrigin::soCurrent)
        base = FPosition;
    else if (origin == TSeekOrigin::soEnd)
        base = Size();
    // Held at 0 from below only: moving -10 from position 4 gives 0, not an error.
    FPosition = std::max<int64_t>(0, base + offset);
    return FPosition;
}

void TResourceStream::SaveToFile(const std::string& fileName) const {
    TFileStream file(fileName, fmCreate);
    file.WriteString(FBytes);
    // Buffered data may fail to reach the file only now, so the result is checked before
    // returning.
    if (!file.Flush())
        throw EWriteError("Stream write error");
}

} // namespace rtl
