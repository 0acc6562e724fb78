/*
 * Implements byte streams over a file descriptor and over a string in memory. Derived classes
 * supply Read, Write and Seek; the base builds size, exact transfers, copying and read-to-end on
 * those three, so they all work from the stream's one position. Read and Write may move fewer
 * bytes than asked, and ReadBuffer and WriteBuffer turn such a shortfall into an exception.
 */
#include "platform/rtl/Streams.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace rtl {

int64_t TStream::Size() {
    // Measures by seeking to the end and then puts the position back, so the stream must support
    // seeking.
    const int64_t position = Position();
    const int64_t size = Seek(0, TSeekOrigin::soEnd);
    Seek(position, TSeekOrigin::soBeginning);
    return size;
}

void TStream::SetSize(int64_t) {
    throw EStreamError("Stream size cannot be changed");
}

void TStream::ReadBuffer(void* buffer, int64_t count) {
    if (count > 0 && Read(buffer, count) != count)
        throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
    if (count > 0 && Write(buffer, count) != count)
        throw EWriteError("Stream write error");
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
    // A count of 0 means the whole source, so it is rewound first. Other counts start at its
    // current position: 100000 bytes go as 65536 and then 34464. If the source ends early,
    // ReadBuffer throws and the blocks already written stay.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    char buffer[65536];
    int64_t left = count;
    while (left > 0) {
        const int64_t n = std::min<int64_t>(left, sizeof buffer);
        source.ReadBuffer(buffer, n);
        WriteBuffer(buffer, n);
        left -= n;
    }
    return count;
}

std::string TStream::ReadRest() {
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const int64_t n = Read(buffer, sizeof buffer);
        if (n <= 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
}

TFileStream::TFileStream(const std::string& fileName, unsigned mode) : FFileName(fileName) {
    // fmCreate is several bits, so the test asks for all of them.
    if ((mode & fmCreate) == fmCreate) {
        FHandle = open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (FHandle < 0)
            throw EFCreateError("Cannot create file \"" + fileName + "\". " + std::strerror(errno));
        return;
    }
    const unsigned access = mode & 3;
    const int flags = access == fmOpenWrite ? O_WRONLY : access == fmOpenReadWrite ? O_RDWR : O_RDONLY;
    FHandle = open(fileName.c_str(), flags | O_CLOEXEC);
    // Linux lets a directory be opened for reading, so it is refused here as EISDIR. The
    // destructor does not run when a constructor throws, which is why the descriptor is closed by
    // hand.
    if (FHandle < 0 || DirectoryExists(fileName)) {
        const int code = FHandle < 0 ? errno : EISDIR;
        if (FHandle >= 0)
            close(FHandle);
        FHandle = -1;
        throw EFOpenError("Cannot open file \"" + fileName + "\". " + std::strerror(code));
    }
}

TFileStream::~TFileStream() {
    if (FHandle >= 0)
        close(FHandle);
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = read(FHandle, static_cast<char*>(buffer) + done, static_cast<size_t>(count - done));
        // A signal that interrupts the call before any byte moved is not an error; the loop tries
        // again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
    int64_t done = 0;
    while (done < count) {
        const ssize_t n =
            write(FHandle, static_cast<const char*>(buffer) + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET
                       : origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                          : SEEK_END;
    return lseek(FHandle, offset, whence);
}

void TFileStream::SetSize(int64_t size) {
    if (ftruncate(FHandle, size) != 0)
        RaiseLastOSError();
}

bool TFileStream::Flush() {
    return fsync(FHandle) == 0;
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
    // A position past the end makes the difference negative; the clamp turns that into 0 bytes
    // read.
    const int64_t n = std::clamp<int64_t>(Size() - FPosition, 0, std::max<int64_t>(count, 0));
    if (n > 0)
        std::memcpy(buffer, FData.data() + FPosition, static_cast<size_t>(n));
    FPosition += n;
    return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
    if (count <= 0)
        return 0;
    // Writing after a seek past the end fills the gap with zero bytes: position 10 in an empty
    // stream plus 4 bytes gives size 14.
    if (FPosition + count > Size())
        FData.resize(static_cast<size_t>(FPosition + count));
    std::memcpy(FData.data() + FPosition, buffer, static_cast<size_t>(count));
    FPosition += count;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    const int64_t base = origin == TSeekOrigin::soBeginning ? 0
                         : origin == TSeekOrigin::soCurrent ? FPosition
                                                            : Size();
    FPosition = std::max<int64_t>(0, base + offset);
    return FPosition;
}

void TMemoryStream::SetSize(int64_t size) {
    FData.resize(static_cast<size_t>(std::max<int64_t>(size, 0)));
    // Shrinking pulls a position beyond the new end back to it.
    FPosition = std::min(FPosition, Size());
}

void TMemoryStream::Clear() {
    FData.clear();
    FPosition = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
    FData = ReadFileBytes(fileName);
    FPosition = 0;
}

void TMemoryStream::SaveToFile(const std::string& fileName) {
    WriteFileAtomically(fileName, FData);
}

} // namespace rtl
