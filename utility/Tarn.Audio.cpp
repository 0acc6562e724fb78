/*
 * Plays sounds through BASS streams and measures peak levels through separate decode-only streams.
 * A player or decoder owns one stream handle, and its getters and setters mostly pass that handle
 * straight to the engine. Players that play are counted under one process-wide mutex: the first
 * one starts the device and the last one to let go pauses it. InitializeAudio has to come before
 * the first stream is opened, and FinalizeAudio frees the streams, so a handle kept past it no
 * longer works.
 */
#include "utility/Tarn.Audio.h"

#include <cmath>
#include <filesystem>
#include <mutex>

using namespace bass;

namespace Tarn {

namespace {

// The all-ones result with which the engine's 64-bit calls report failure; the 32-bit calls are
// compared with ~DWORD(0) instead.
constexpr QWORD NoValue = ~QWORD(0);

// The program's device (opened by the first sound after InitializeAudio) runs only while a player
// plays: each playing player holds it once, and the last one to stop lets it pause, so an idle
// program mixes nothing.
std::mutex DeviceUseLock;
// Equals the number of players whose hold flag is set. Flag and count change together under
// DeviceUseLock, so the count cannot drop below zero.
int DeviceUsers = 0;
// While false, holds are still counted but the device is neither started nor paused.
bool DeviceManaged = false;

// The flag belongs to the calling player, so playing twice counts once: A plays (0 to 1, device
// starts), A plays again (nothing), B plays (1 to 2, already running).
void HoldDevice(bool& holds) {
    std::lock_guard guard(DeviceUseLock);
    if (holds)
        return;
    holds = true;
    if (DeviceUsers++ == 0 && DeviceManaged)
        BASS_Start();
}

// Does nothing without a hold, so callers need not check first. With two holders the first release
// leaves 1 and the device runs on; the second reaches 0 and pauses it.
void ReleaseDevice(bool& holds) {
    std::lock_guard guard(DeviceUseLock);
    if (!holds)
        return;
    holds = false;
    if (--DeviceUsers == 0 && DeviceManaged)
        BASS_Pause();
}

// Takes a UTF-8 path. A folder counts as missing, and a failed lookup gives false through the
// error code instead of throwing.
bool FileExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::u8path(path), error);
}

} // namespace

// ---- TAudioDecoder ----

TAudioDecoder::~TAudioDecoder() {
    if (GetFileOpened())
        CloseFile();
}

bool TAudioDecoder::OpenFile(const std::string& filePath) {
    CloseFile();
    // Set before the outcome is known, so it stays sotFile after a failed open; GetFileOpened
    // tells whether there is a stream.
    FOpenedType = sotFile;
    FDecoder = BASS_StreamCreateFile(BASS_FALSE, filePath, 0, 0, BASS_UNICODE | BASS_STREAM_DECODE);
    return GetFileOpened();
}

bool TAudioDecoder::OpenURL(const std::string& url) {
    CloseFile();
    FOpenedType = sotURL;
    FDecoder = BASS_StreamCreateURL(url, 0, BASS_UNICODE | BASS_STREAM_DECODE, nullptr, nullptr);
    return GetFileOpened();
}

void TAudioDecoder::CloseFile() {
    if (FDecoder != 0)
        BASS_StreamFree(FDecoder);
    FDecoder = 0;
    FOpenedType = sotClosed;
}

bool TAudioDecoder::GetFileOpened() const {
    // A nonzero handle is not enough: the engine is asked too, because BASS_Free may have freed
    // the stream behind it.
    return FDecoder != 0 && BASS_StreamGetFilePosition(FDecoder, BASS_FILEPOS_CURRENT) != NoValue;
}

BASS_CHANNELINFO TAudioDecoder::GetSampleInfo() const {
    BASS_CHANNELINFO info;
    BASS_ChannelGetInfo(FDecoder, &info);
    return info;
}

// Nothing here seeks: on a decode stream, BASS_ChannelGetLevel itself reads a short stretch of
// sound and moves the position on, which is what ends the loop. The stream is used up afterwards
// and has to be opened again for another envelope.
std::vector<TLevel> TAudioDecoder::GetLevels(int levelCount) {
    if (levelCount <= 0)
        return {};
    std::vector<TLevel> levels(static_cast<size_t>(levelCount));
    const QWORD length = BASS_ChannelGetLength(FDecoder, BASS_POS_BYTE);
    if (length == NoValue || length == 0)
        return levels;
    // At least 1, or a stream with fewer bytes than parts would cause a division by zero below.
    // 1000 bytes in 3 parts give 333; a read starting at byte 999 gives index 3, lowered to 2.
    const QWORD segment = std::max<QWORD>(1, length / static_cast<QWORD>(levelCount));
    while (BASS_ChannelIsActive(FDecoder) == BASS_ACTIVE_PLAYING) {
        const QWORD from = BASS_ChannelGetPosition(FDecoder, BASS_POS_BYTE);
        const DWORD level = BASS_ChannelGetLevel(FDecoder);
        if (from == NoValue || level == ~DWORD(0))
            break;
        // Each read counts for the part in which it started; the rest of the division goes
        // to the last part.
        const size_t index = static_cast<size_t>(std::min<QWORD>(from / segment, levels.size() - 1));
        TLevel& entry = levels[index];
        // The low word is the left peak and the high word the right: 0x40002000 gives Left 8192
        // and Right 16384.
        entry.Left = std::max<int32_t>(entry.Left, static_cast<int32_t>(level & 0xFFFF));
        entry.Right = std::max<int32_t>(entry.Right, static_cast<int32_t>(level >> 16));
    }
    return levels;
}

// ---- TAudioPlayer ----

TAudioPlayer::~TAudioPlayer() {
    if (IsFileOpen())
        CloseFile();
    // Matters when CloseFile was skipped because the engine had already freed the stream: a hold
    // left behind would keep the device count above zero for good.
    ReleaseDevice(FHoldsDevice);
}

bool TAudioPlayer::OpenFile(const std::string& filePath) {
    if (IsFileOpen())
        CloseFile();
    FOpenedType = sotFile;
    FStream = 0;
    if (FileExists(filePath))
        FStream = BASS_StreamCreateFile(BASS_FALSE, filePath, 0, 0, BASS_UNICODE);
    return IsFileOpen();
}

bool TAudioPlayer::OpenURL(const std::string& url) {
    if (IsFileOpen())
        CloseFile();
    FOpenedType = sotURL;
    FStream =
        BASS_StreamCreateURL(url, 0, BASS_UNICODE | BASS_STREAM_STATUS | BASS_STREAM_BLOCK, nullptr, nullptr);
    return IsFileOpen();
}

void TAudioPlayer::CloseFile() {
    if (FStream != 0)
        BASS_StreamFree(FStream);
    FStream = 0;
    FOpenedType = sotClosed;
    ReleaseDevice(FHoldsDevice);
}

void TAudioPlayer::ReopenFile() {
    if (!IsFileOpen())
        return;
    // Copied before reopening, since OpenFile and OpenURL free the stream that supplies the name.
    const std::string source = GetSampleInfo().filename;
    if (FOpenedType == sotFile)
        OpenFile(source);
    else if (FOpenedType == sotURL)
        OpenURL(source);
}

void TAudioPlayer::Stop() {
    // Held still first: the output's thread would otherwise go on mixing between the rewind and
    // the stop, and the stopped sound would stand (and later resume) past its start.
    const DWORD active = BASS_ChannelIsActive(FStream);
    if (active == BASS_ACTIVE_PLAYING || active == BASS_ACTIVE_STALLED)
        BASS_ChannelPause(FStream);
    // For a URL with FStreamDecoding on, this can reopen the download and play it, so the stop has
    // to come after it.
    SetPosition(0);
    SetPlayStatus(psStopped);
}

// The cast relies on TPlayStatus having the engine's own numbers. Though const, the call may give
// up the device hold, so a sound that ran out keeps the device running until someone asks for its
// status.
TPlayStatus TAudioPlayer::GetPlayStatus() const {
    const auto status = static_cast<TPlayStatus>(BASS_ChannelIsActive(FStream));
    // A sound that has ended by itself no longer needs the device.
    if (status == psStopped || status == psPaused)
        ReleaseDevice(FHoldsDevice);
    return status;
}

void TAudioPlayer::SetPlayStatus(TPlayStatus value) {
    switch (value) {
    case psStopped:
        BASS_ChannelStop(FStream);
        ReleaseDevice(FHoldsDevice);
        break;
    case psPlaying:
        // Held before playing so that the device is running when the channel starts; a failed
        // start gives the hold back.
        HoldDevice(FHoldsDevice);
        if (!BASS_ChannelPlay(FStream, BASS_FALSE))
            ReleaseDevice(FHoldsDevice);
        break;
    case psPaused:
        BASS_ChannelPause(FStream);
        ReleaseDevice(FHoldsDevice);
        break;
    case psStalled:
        break;
    }
}

int64_t TAudioPlayer::Milliseconds(QWORD bytes) const {
    if (bytes == NoValue)
        return 0;
    const double seconds = BASS_ChannelBytes2Seconds(FStream, bytes);
    // Rounded to the nearest millisecond: 88200 bytes of 16-bit stereo at 44100 Hz are 0.5
    // seconds, so 500. The engine's negative error result becomes 0.
    return seconds < 0 ? 0 : static_cast<int64_t>(std::nearbyint(seconds * 1000.0));
}

QWORD TAudioPlayer::Bytes(int64_t milliseconds) const {
    return BASS_ChannelSeconds2Bytes(FStream,
                                     static_cast<double>(std::max<int64_t>(milliseconds, 0)) / 1000.0);
}

int64_t TAudioPlayer::GetDuration() const {
    return Milliseconds(BASS_ChannelGetLength(FStream, BASS_POS_BYTE));
}

int64_t TAudioPlayer::GetPosition() const {
    return Milliseconds(BASS_ChannelGetPosition(FStream, BASS_POS_BYTE));
}

void TAudioPlayer::SetPosition(int64_t value) {
    // From 5000 ms, a move to 8000 only decodes onward, while a move to 2000 reopens the source,
    // plays it and decodes up to 2000.
    if (FOpenedType == sotURL && FStreamDecoding) {
        // A download cannot seek: going back starts it again.
        if (value < GetPosition()) {
            ReopenFile();
            Play();
        }
        DecodeToPosition(value);
        return;
    }
    BASS_ChannelSetPosition(FStream, Bytes(value), BASS_POS_BYTE);
}

void TAudioPlayer::DecodeToPosition(int64_t value) {
    BASS_ChannelSetPosition(FStream, Bytes(value), BASS_POS_DECODETO);
}

float TAudioPlayer::GetSpeed() const {
    float frequency = 0.0f;
    BASS_CHANNELINFO info;
    if (!BASS_ChannelGetAttribute(FStream, BASS_ATTRIB_FREQ, &frequency) ||
        !BASS_ChannelGetInfo(FStream, &info) || info.freq == 0)
        return 0.0f;
    return frequency / static_cast<float>(info.freq);
}

// Works by changing the playback rate, so the pitch moves too: 1.5 plays a 44100 Hz sound at 66150
// Hz.
void TAudioPlayer::SetSpeed(float value) {
    BASS_CHANNELINFO info;
    if (BASS_ChannelGetInfo(FStream, &info))
        BASS_ChannelSetAttribute(FStream, BASS_ATTRIB_FREQ, value * static_cast<float>(info.freq));
}

float TAudioPlayer::GetVolume() const {
    float volume = 0.0f;
    BASS_ChannelGetAttribute(FStream, BASS_ATTRIB_VOL, &volume);
    return volume;
}

void TAudioPlayer::SetVolume(float value) {
    BASS_ChannelSetAttribute(FStream, BASS_ATTRIB_VOL, value);
}

float TAudioPlayer::GetSystemVolume() const {
    return BASS_GetVolume();
}

void TAudioPlayer::SetSystemVolume(float value) {
    BASS_SetVolume(value);
}

bool TAudioPlayer::IsFileOpen() const {
    return FStream != 0 && BASS_StreamGetFilePosition(FStream, BASS_FILEPOS_CURRENT) != NoValue;
}

bool TAudioPlayer::GetLoop() const {
    // An empty mask changes nothing and only reads the flags. The failure value has every bit set
    // and would otherwise look like a looping stream.
    const DWORD flags = BASS_ChannelFlags(FStream, 0, 0);
    return flags != ~DWORD(0) && (flags & BASS_SAMPLE_LOOP) != 0;
}

void TAudioPlayer::SetLoop(bool value) {
    if (GetLoop() != value)
        BASS_ChannelFlags(FStream, value ? BASS_SAMPLE_LOOP : 0, BASS_SAMPLE_LOOP);
}

int TAudioPlayer::GetOutputDevice() const {
    return static_cast<int>(BASS_ChannelGetDevice(FStream));
}

bool TAudioPlayer::SetOutputDevice(int& value) {
    // A negative number is refused before the cast would turn it into a huge device number.
    return value >= 0 && BASS_ChannelSetDevice(FStream, static_cast<DWORD>(value));
}

std::vector<std::string> TAudioPlayer::GetOutputDevices() const {
    std::vector<std::string> names;
    BASS_DEVICEINFO info;
    // Numbers run from 0 without gaps, so a name's index in the list is the number SetOutputDevice
    // takes.
    for (DWORD device = 0; BASS_GetDeviceInfo(device, &info); ++device)
        names.push_back(info.name);
    return names;
}

float TAudioPlayer::GetCPUUsage() const {
    return BASS_GetCPU();
}

BASS_CHANNELINFO TAudioPlayer::GetSampleInfo() const {
    BASS_CHANNELINFO info;
    BASS_ChannelGetInfo(FStream, &info);
    return info;
}

int64_t TAudioPlayer::GetByteLength() const {
    const QWORD length = BASS_ChannelGetLength(FStream, BASS_POS_BYTE);
    return length == NoValue ? -1 : static_cast<int64_t>(length);
}

// The decoder has its own stream, so reading levels does not move the player. The result is never
// null, even if the source could not be opened.
std::unique_ptr<TAudioDecoder> TAudioPlayer::GetDecoder() const {
    auto decoder = std::make_unique<TAudioDecoder>();
    if (FOpenedType == sotFile)
        decoder->OpenFile(GetSampleInfo().filename);
    else if (FOpenedType == sotURL)
        decoder->OpenURL(GetSampleInfo().filename);
    return decoder;
}

// ---- start-up and shutdown ----

void InitializeAudio() {
    // Most sessions play nothing: the audio system is loaded and the device opened by the first
    // sound (HoldDevice), not here.
    BASS_Init(-1, 44100, BASS_DEVICE_PAUSED, nullptr, nullptr);
    // A player may have taken its hold before the device was managed; HoldDevice did not start it
    // then, so it is started here.
    std::lock_guard guard(DeviceUseLock);
    DeviceManaged = true;
    if (DeviceUsers > 0)
        BASS_Start();
}

void FinalizeAudio() {
    {
        std::lock_guard guard(DeviceUseLock);
        // Cleared before BASS_Free, so a player released later does not try to pause a freed
        // device.
        DeviceManaged = false;
    }
    BASS_Free();
}

} // namespace Tarn
