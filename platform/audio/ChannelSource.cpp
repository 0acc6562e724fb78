#include "platform/audio/ChannelSource.h"

#include "platform/audio/SoundDecoder.h"

namespace bass {

namespace {

class TDecoderSource final : public TChannelSource {
public:
    explicit TDecoderSource(std::unique_ptr<TSoundDecoder> decoder) : FDecoder(std::move(decoder)) {}

    int Rate() const override { return FDecoder->Rate(); }
    int Channels() const override { return FDecoder->Channels(); }
    uint32_t Kind() const override { return FDecoder->Kind(); }
    uint32_t Bits() const override { return FDecoder->Bits(); }
    int64_t Frames() override { return FDecoder->Frames(); }
    int64_t Read(float* buffer, int64_t frames) override { return FDecoder->Read(buffer, frames); }
    bool Seek(int64_t frame) override { return FDecoder->Seek(frame); }
    int64_t FilePosition() override { return FDecoder->Reader().Tell(); }
    int64_t FileSize() override { return FDecoder->Reader().Size(); }

private:
    std::unique_ptr<TSoundDecoder> FDecoder;
};

} // namespace

std::unique_ptr<TChannelSource> MakeDecoderSource(std::unique_ptr<TSoundDecoder> decoder) {
    return std::make_unique<TDecoderSource>(std::move(decoder));
}

} // namespace bass
