#pragma once
// Gaussian blur of 24-bit bitmaps with a separable kernel (rows, then columns), directly or through
// a down-scaled copy so that a large radius costs little.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace vcl {
class TBitmap;
}

namespace Lumo {

// Weights of the taps -50..50 (Weights[50] is the centre); only -Size..Size are used.
struct TKernel {
    static constexpr int MaxSize = 50;
    uint8_t Size = 1;
    std::array<float, 2 * MaxSize + 1> Weights{};
    float Weight(int Tap) const { return Weights[std::size_t(Tap + MaxSize)]; }
};

// The normalised Gaussian of Radius, cut where its two tails together weigh less than half a grey
// level. A radius that is not positive gives the identity kernel.
TKernel MakeGaussianKernel(double Radius);

// Blurs a 24-bit bitmap in place; the border pixels repeat outward. Raises rtl::Exception for
// any other pixel format and leaves the bitmap unchanged; a radius that is not positive changes
// nothing.
void GaussBlur24(vcl::TBitmap& Bitmap, double Radius);

// Blurs the bitmap's look through a 24-bit copy Factor times smaller (at least 4 x 4), scaled down
// with high-quality interpolation or the plain stretch, then drawn back over the whole bitmap. Any
// pixel format works.
void BlurScaledCopy(vcl::TBitmap& Bitmap, double Radius, int Factor, bool HighQualityDownscale);

// The blurred, Factor times smaller 24-bit copy that BlurScaledCopy draws back: for a picture that
// is shown scaled up anyway, it costs a hundredth of the memory of the full one.
std::unique_ptr<vcl::TBitmap> BlurredSmallCopy(const vcl::TBitmap& Bitmap, double Radius, int Factor,
                                               bool HighQualityDownscale);

} // namespace Lumo
