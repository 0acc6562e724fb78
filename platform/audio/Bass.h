#pragma once
// The audio engine: one output device at 44100 Hz stereo on which every playing stream is mixed,
// file and URL streams decoded to that rate, and decode-only streams for analysis. Every function
// is thread-safe. Each stream decodes ahead on a worker thread of its own: the mix only takes
// frames that are ready, so a slow disk or download holds up its own stream (which reads
// BASS_ACTIVE_STALLED meanwhile) and no other. A stream is named by a handle that is never reused; a call on
// a freed or unknown handle fails (FALSE, -1 or 0 as the function documents) and sets the error code to
// BASS_ERROR_HANDLE. When no audio device can be opened the engine runs a silent device that keeps
// time like a real one, so streams play silently with the right status and position.
//
// The device is created by BASS_Init at program start-up and released by BASS_Free at shutdown.
// With BASS_DEVICE_PAUSED it is opened, and the audio system started, only by the first
// BASS_Start, so that a program that plays nothing never loads the audio system.

#include <cstdint>
#include <string>

namespace bass {

using DWORD = uint32_t;
using QWORD = uint64_t;
using BOOL = int;
using HSTREAM = DWORD;
using HCHANNEL = DWORD;

constexpr BOOL BASS_TRUE = 1;
constexpr BOOL BASS_FALSE = 0;

// Error codes (BASS_ErrorGetCode).
enum : int {
    BASS_OK = 0,
    BASS_ERROR_MEM = 1,
    BASS_ERROR_FILEOPEN = 2,
    BASS_ERROR_DRIVER = 3,
    BASS_ERROR_HANDLE = 5,
    BASS_ERROR_FORMAT = 6,
    BASS_ERROR_POSITION = 7,
    BASS_ERROR_INIT = 8,
    BASS_ERROR_ALREADY = 14,
    BASS_ERROR_ILLPARAM = 20,
    BASS_ERROR_DEVICE = 23,
    BASS_ERROR_NOPLAY = 24,
    BASS_ERROR_NOTAVAIL = 37,
    BASS_ERROR_DECODE = 38,
    BASS_ERROR_FILEFORM = 41,
    BASS_ERROR_TIMEOUT = 40,
    BASS_ERROR_ENDED = 45,
    BASS_ERROR_UNKNOWN = -1,
};

// Stream creation flags.
constexpr DWORD BASS_SAMPLE_LOOP = 0x4;
constexpr DWORD BASS_STREAM_DECODE = 0x200000;
constexpr DWORD BASS_STREAM_BLOCK = 0x100000;
constexpr DWORD BASS_STREAM_STATUS = 0x800000;
constexpr DWORD BASS_UNICODE = 0x80000000u; // names are UTF-8 here; accepted and ignored

// BASS_ChannelIsActive results.
constexpr DWORD BASS_ACTIVE_STOPPED = 0;
constexpr DWORD BASS_ACTIVE_PLAYING = 1;
constexpr DWORD BASS_ACTIVE_STALLED = 2;
constexpr DWORD BASS_ACTIVE_PAUSED = 3;

// Channel attributes.
constexpr DWORD BASS_ATTRIB_FREQ = 1;
constexpr DWORD BASS_ATTRIB_VOL = 2;

// Position modes.
constexpr DWORD BASS_POS_BYTE = 0;
constexpr DWORD BASS_POS_DECODETO = 0x20000000;

// BASS_StreamGetFilePosition modes.
constexpr DWORD BASS_FILEPOS_CURRENT = 0;
constexpr DWORD BASS_FILEPOS_SIZE = 8;

// BASS_Init flags.
constexpr DWORD BASS_DEVICE_PAUSED = 0x1000000;

// Device info flags.
constexpr DWORD BASS_DEVICE_ENABLED = 1;
constexpr DWORD BASS_DEVICE_DEFAULT = 2;
constexpr DWORD BASS_DEVICE_INIT = 4;

// Kinds of source (BASS_CHANNELINFO::ctype).
enum : DWORD {
    BASS_CTYPE_STREAM = 0x10000,
    BASS_CTYPE_STREAM_WAV = 0x10001,
    BASS_CTYPE_STREAM_MP3 = 0x10002,
    BASS_CTYPE_STREAM_OGG = 0x10003,
    BASS_CTYPE_STREAM_FLAC = 0x10004,
    BASS_CTYPE_STREAM_OPUS = 0x10005,
};

struct BASS_DEVICEINFO {
    std::string name;
    std::string driver;
    DWORD flags = 0;
};

struct BASS_CHANNELINFO {
    DWORD freq = 0;    // sample rate of the source
    DWORD chans = 0;   // channels of the source
    DWORD flags = 0;   // creation flags (with BASS_SAMPLE_LOOP as currently set)
    DWORD ctype = 0;   // BASS_CTYPE_STREAM_...
    DWORD origres = 0; // bits per sample of the source, 0 when not known
    DWORD plugin = 0;
    DWORD sample = 0;
    DWORD padding = 0;
    std::string filename; // the file name or URL the stream was created from
};

// The error code of the last call made by this thread.
int BASS_ErrorGetCode();

// Opens the output device (-1 = the default device, 0 = no sound) at freq Hz stereo. Falls back to
// the silent device when the audio system or the device cannot be opened. With BASS_DEVICE_PAUSED
// in flags nothing is opened yet: the engine starts stopped and the first BASS_Start opens the
// device (the streams report the device asked for until then). Other flags, win and clsid are
// accepted for compatibility. FALSE with BASS_ERROR_ALREADY when already initialised.
BOOL BASS_Init(int device, DWORD freq, DWORD flags, void* win, const void* clsid);
// Frees every stream and closes the device. FALSE with BASS_ERROR_INIT when not initialised.
BOOL BASS_Free();
// Stops the output: nothing is mixed and no output thread runs until BASS_Start; streams keep their
// state and position. FALSE with BASS_ERROR_INIT when not initialised.
BOOL BASS_Pause();
// Starts the output again (opening the device the first time after a paused BASS_Init); TRUE at
// once when it runs.
BOOL BASS_Start();
// Whether the output runs (1) or is stopped (0); 0 when not initialised.
DWORD BASS_IsStarted();
// Device 0 is "No sound", 1 the default output, 2... the named outputs of the audio system.
BOOL BASS_GetDeviceInfo(DWORD device, BASS_DEVICEINFO* info);
// The device's master volume, 0 to 1; -1 without a device.
float BASS_GetVolume();
BOOL BASS_SetVolume(float volume);
// Share of real time spent mixing, in percent.
float BASS_GetCPU();

HSTREAM BASS_StreamCreateFile(BOOL mem, const std::string& file, QWORD offset, QWORD length, DWORD flags);
// Connects, waits until the start of the data has arrived and the format is known, then returns;
// the rest downloads in the background and plays as it arrives. With BASS_STREAM_BLOCK, and always
// for a stream without a length (a live stream), only a bounded window of the download is kept.
// A download cannot seek.
HSTREAM BASS_StreamCreateURL(const std::string& url, DWORD offset, DWORD flags, void* proc, void* user);
BOOL BASS_StreamFree(HSTREAM handle);
// Byte offset in the source file of what has been read (BASS_FILEPOS_CURRENT) or the file's size
// (BASS_FILEPOS_SIZE); -1 (all bits set) for a dead handle.
QWORD BASS_StreamGetFilePosition(HSTREAM handle, DWORD mode);

BOOL BASS_ChannelPlay(DWORD handle, BOOL restart);
BOOL BASS_ChannelPause(DWORD handle);
// Stops playing and keeps the position.
BOOL BASS_ChannelStop(DWORD handle);
DWORD BASS_ChannelIsActive(DWORD handle);
BOOL BASS_ChannelGetInfo(DWORD handle, BASS_CHANNELINFO* info);
// Returns the flags after the change: (flags & mask) are set, the rest of mask cleared. Only
// BASS_SAMPLE_LOOP can change. -1 (all bits set) for a dead handle.
DWORD BASS_ChannelFlags(DWORD handle, DWORD flags, DWORD mask);
BOOL BASS_ChannelSetAttribute(DWORD handle, DWORD attrib, float value);
BOOL BASS_ChannelGetAttribute(DWORD handle, DWORD attrib, float* value);
// Lengths and positions count bytes of the source's channels at its rate as 16-bit samples.
QWORD BASS_ChannelGetLength(DWORD handle, DWORD mode);
QWORD BASS_ChannelGetPosition(DWORD handle, DWORD mode);
BOOL BASS_ChannelSetPosition(DWORD handle, QWORD pos, DWORD mode);
double BASS_ChannelBytes2Seconds(DWORD handle, QWORD pos);
QWORD BASS_ChannelSeconds2Bytes(DWORD handle, double pos);
// The channel's device (see BASS_GetDeviceInfo); -1 (all bits set) for a dead handle.
DWORD BASS_ChannelGetDevice(DWORD handle);
BOOL BASS_ChannelSetDevice(DWORD handle, DWORD device);
// Peak level of the last 20 ms: left in the low word, right in the high word, 0 to 32768. A
// decode stream decodes its next 20 ms for it. -1 (all bits set) when not playing or ended.
DWORD BASS_ChannelGetLevel(DWORD handle);

} // namespace bass
