/*
 * Blurs 24-bit bitmaps by running one weighted line filter over the rows and then over the columns
 * of that result. The kernel is built once per call and serves both passes, and each line is
 * filtered into a scratch buffer because its later pixels still need the unblurred neighbours. To
 * make a large radius cheap, a picture can first be shrunk, blurred at the small size and then
 * stretched back over the original. The small copy is created as 24-bit, so sources in other pixel
 * formats still pass the format check of the in-place blur.
 */
#include "design/core/Lumo.BlurFunctions.h"

#include "design/core/Lumo.GDI.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Lumo {

using namespace vcl;

namespace {

constexpr int PixelBytes = 3; // B, G, R

// The fraction is cut, not rounded: 254.9999 becomes 254, which is why MakeGaussianKernel nudges
// the centre weight upward. NaN fails both tests and ends as 0.
uint8_t ClampChannel(double S) {
    if (S >= 255)
        return 255;
    if (S >= 0)
        return uint8_t(S); // truncated
    return 0;
}

// Blurs Line (Count pixels of B, G, R) into Work, then copies the result back over Line. The
// line's ends are repeated beyond it.
void BlurLine(const TKernel& Kernel, uint8_t* Line, uint8_t* Work, int Count) {
    const int size = Kernel.Size;
    for (int j = 0; j < Count; ++j) {
        double sum[PixelBytes] = {0, 0, 0};
        for (int n = -size; n <= size; ++n) {
            // Clamping the index repeats the end pixels: with Count 5 and j 0, tap -2 reads pixel
            // 0. Count must be at least 1, or the clamp range would be reversed.
            const uint8_t* p = Line + PixelBytes * std::clamp(j - n, 0, Count - 1);
            const double w = Kernel.Weight(n);
            for (int c = 0; c < PixelBytes; ++c)
                sum[c] += w * p[c];
        }
        for (int c = 0; c < PixelBytes; ++c)
            Work[PixelBytes * j + c] = ClampChannel(sum[c]);
    }
    std::memcpy(Line, Work, size_t(PixelBytes) * size_t(Count));
}

// Shrinks a 24- or 32-bit picture into Small (24-bit) by averaging the block of pixels that each
// small pixel covers: the plain stretch of a picture that is blurred afterwards, at a small part of
// the cost of a filtered scaling. 32-bit pixels are taken as they are stored (premultiplied), as
// drawn on black. False, leaving Small untouched, for another pixel format.
bool ShrinkByAveraging(const TBitmap& Source, TBitmap& Small) {
    const TPixelFormat format = Source.PixelFormat();
    if (format != pf24bit && format != pf32bit)
        return false;
    const int sourceBytes = format == pf32bit ? 4 : 3;
    const int width = Source.Width(), height = Source.Height();
    const int smallWidth = Small.Width(), smallHeight = Small.Height();
    std::vector<int> columnStart(size_t(smallWidth) + 1);
    // The extra last entry is the end of the last block. Width 10 into 4 columns gives the bounds
    // 0, 2, 5, 7, 10, so blocks are 2 or 3 pixels wide and no source column is lost.
    for (int x = 0; x <= smallWidth; ++x)
        columnStart[size_t(x)] = int(int64_t(x) * width / smallWidth);
    std::vector<uint32_t> sums(size_t(smallWidth) * PixelBytes);
    for (int y = 0; y < smallHeight; ++y) {
        // A small picture larger than the source repeats source rows and columns.
        const int top = int(int64_t(y) * height / smallHeight);
        const int bottom = std::max(top + 1, int(int64_t(y + 1) * height / smallHeight));
        std::fill(sums.begin(), sums.end(), 0u);
        for (int row = top; row < bottom; ++row) {
            const uint8_t* line = Source.ScanLine(row);
            for (int x = 0; x < smallWidth; ++x) {
                const int left = columnStart[size_t(x)];
                // At least one column is taken, otherwise an enlarged block could be empty and the
                // division by count below would be by zero.
                const int right = std::max(left + 1, columnStart[size_t(x) + 1]);
                uint32_t* sum = &sums[size_t(x) * PixelBytes];
                for (const uint8_t* p = line + left * sourceBytes; p < line + right * sourceBytes;
                     p += sourceBytes) {
                    sum[0] += p[0];
                    sum[1] += p[1];
                    sum[2] += p[2];
                }
            }
        }
        uint8_t* out = Small.ScanLine(y);
        for (int x = 0; x < smallWidth; ++x) {
            const int left = columnStart[size_t(x)];
            // Must use the same bounds as the summing loops above, since it is the divisor for
            // what they added up.
            const uint32_t count =
                uint32_t(std::max(left + 1, columnStart[size_t(x) + 1]) - left) * uint32_t(bottom - top);
            // Adding half the count rounds to nearest: a sum of 5 over 2 pixels gives (5 + 1) / 2
            // = 3.
            for (int c = 0; c < PixelBytes; ++c)
                out[x * PixelBytes + c] = uint8_t((sums[size_t(x) * PixelBytes + c] + count / 2) / count);
        }
    }
    Small.Modified();
    return true;
}

} // namespace

TKernel MakeGaussianKernel(double Radius) {
    TKernel kernel;
    constexpr int M = TKernel::MaxSize;
    auto weight = [&kernel](int Tap) -> float& { return kernel.Weights[size_t(Tap + M)]; };
    // Written as a negated comparison so that NaN also lands in the identity branch.
    if (!(Radius > 0)) {
        kernel.Size = 1;
        weight(0) = 1.0f;
    } else {
        double sum = 0;
        // Radius acts as the standard deviation. The centre term is exp(0) = 1, so the sum cannot
        // be zero even for a tiny radius.
        for (int j = -M; j <= M; ++j) {
            const double x = j / Radius;
            weight(j) = float(std::exp(-x * x / 2));
            sum += weight(j);
        }
        for (float& w : kernel.Weights)
            w = float(w / sum);
        // Drop the tail that together weighs less than half a grey level (1 / (2 * 255)).
        constexpr double Delta = 1.0 / (2 * 255);
        int size = M;
        double tail = 0;
        while (tail < Delta && size > 1) {
            tail += 2 * weight(size);
            --size;
        }
        kernel.Size = uint8_t(size);
        // The dropped taps leave the rest summing to less than 1, which would darken the picture,
        // so the remaining weights are scaled up again.
        sum = 0;
        for (int j = -size; j <= size; ++j)
            sum += weight(j);
        for (int j = -size; j <= size; ++j)
            weight(j) = float(weight(j) / sum);
    }
    // A whole grey level stays whole despite rounding in the weights.
    weight(0) += 0.000001f;
    return kernel;
}

void GaussBlur24(TBitmap& Bitmap, double Radius) {
    // Checked before the radius, so a wrong format raises even when there would be nothing to
    // blur.
    if (Bitmap.PixelFormat() != pf24bit)
        throw rtl::Exception("GaussianBlur only works for 24-bit bitmaps");
    const int width = Bitmap.Width(), height = Bitmap.Height();
    if (!(Radius > 0) || width == 0 || height == 0)
        return;
    const TKernel kernel = MakeGaussianKernel(Radius);
    std::vector<uint8_t*> rows(size_t(height), nullptr);
    for (int y = 0; y < height; ++y)
        rows[size_t(y)] = Bitmap.ScanLine(y);
    std::vector<uint8_t> column(size_t(PixelBytes) * size_t(height));
    // Both passes share this buffer, so it has to hold the longer side.
    std::vector<uint8_t> work(size_t(PixelBytes) * size_t(std::max(width, height)));
    for (int y = 0; y < height; ++y)
        BlurLine(kernel, rows[size_t(y)], work.data(), width);
    // BlurLine needs adjacent pixels, so each column is gathered into a packed buffer, blurred
    // there and scattered back to its rows.
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y)
            std::memcpy(&column[size_t(PixelBytes) * size_t(y)], rows[size_t(y)] + PixelBytes * x,
                        PixelBytes);
        BlurLine(kernel, column.data(), work.data(), height);
        for (int y = 0; y < height; ++y)
            std::memcpy(rows[size_t(y)] + PixelBytes * x, &column[size_t(PixelBytes) * size_t(y)],
                        PixelBytes);
    }
    Bitmap.Modified();
}

std::unique_ptr<TBitmap> BlurredSmallCopy(const TBitmap& Bitmap, double Radius, int Factor,
                                          bool HighQualityDownscale) {
    Factor = std::max(Factor, 1);
    // Radius counts in pixels of this copy: 800 x 600 with Factor 8 becomes 100 x 75, and Radius 4
    // then spreads like about 32 source pixels.
    auto small = std::make_unique<TBitmap>(std::max(Bitmap.Width() / Factor, 4),
                                           std::max(Bitmap.Height() / Factor, 4), pf24bit);
    const TRect smallRect(0, 0, small->Width(), small->Height());
    // ShrinkByAveraging refuses formats other than 24 and 32 bits before writing anything, and
    // StretchDraw then fills the copy instead.
    if (HighQualityDownscale)
        DrawBitmapHighQuality(small->Canvas(), smallRect, Bitmap, 255, false, true);
    else if (!ShrinkByAveraging(Bitmap, *small))
        small->Canvas().StretchDraw(smallRect, Bitmap);
    GaussBlur24(*small, Radius);
    return small;
}

void BlurScaledCopy(TBitmap& Bitmap, double Radius, int Factor, bool HighQualityDownscale) {
    if (Bitmap.Empty())
        return;
    const auto small = BlurredSmallCopy(Bitmap, Radius, Factor, HighQualityDownscale);
    DrawBitmapHighQuality(Bitmap.Canvas(), TRect(0, 0, Bitmap.Width(), Bitmap.Height()), *small, 255, false,
                          true);
}

} // namespace Lumo
