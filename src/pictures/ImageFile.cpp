#include "pictures/ImageFile.h"

#include <cstring>
#include <new>

#include "pictures/ImageStream.h"
#include "pictures/RasterImage.h"

namespace wirbelix {

namespace {

std::string g_lastError;
int g_lastCount = -1;

// A failure's text, cut to at most 511 bytes on a character boundary.
std::string ErrorText(std::string_view text) {
    constexpr std::size_t kMax = 511;
    std::size_t n = text.size() < kMax ? text.size() : kMax;
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return std::string(text.data(), n);
}

ImageReadResult Failure(int code, std::string_view text) { return {code, ErrorText(text), std::nullopt}; }

int Remember(const ImageReadResult& result) {
    g_lastError = result.error;
    if (result.count) g_lastCount = *result.count;
    return result.code;
}

int ResultOfKind(int kind) {
    switch (kind) {
        case kGraphicsPicSize: return kImageTooLarge;
        case kGraphicsWrongColor: return kImageWrongColour;
        case kGraphicsMemory: return kImageOutOfMemory;
        default: return kImageReaderError;
    }
}

}  // namespace

ImageReadResult ReadImageFile(std::string_view name, RasterImage& image, std::string* text) {
    ImageStream stream;
    if (!stream.Open(name)) return Failure(kImageCannotOpen, texts::kCannotOpenFile);
    return ReadImageFile(stream, image, text);
}

ImageReadResult ReadImageFile(ImageStream& stream, RasterImage& image, std::string* text) {
    if (!stream.isOpen() || !stream.Seek(0)) return Failure(kImageCannotOpen, texts::kCannotOpenFile);
    std::uint8_t probe[kFormatProbeBytes] = {};
    const std::size_t got = stream.Read(probe, sizeof probe);

    const ImageFormat format = DetectImageFormat(std::span<const std::uint8_t>(probe, got));
    if (format == ImageFormat::Unknown) {
        stream.Close();
        return Failure(kImageUnknownFormat, texts::kUnknownFileFormat);
    }

    ImageReadResult result;
    try {
        std::unique_ptr<ImageReader> reader = MakeImageReader(format);
        reader->SetProgress(image.progressCallback(), image.progressUser());
        stream.Seek(0);
        reader->Read(stream, image);
        if (text != nullptr && !reader->text().empty()) *text = reader->text();
        result.count = format == ImageFormat::Gif ? reader->imageCount() : -1;
    } catch (const EGraphicsException& e) {
        result = Failure(ResultOfKind(e.kind()), e.text());
    } catch (...) {
        result = Failure(kImageOtherFailure, texts::kOtherFailure);
    }
    if (result.code != kImageOk) result.count = -1;
    stream.Close();
    return result;
}

int LoadImageFile(std::string_view name, RasterImage& image, std::string* text) {
    return Remember(ReadImageFile(name, image, text));
}

int LoadImageFile(ImageStream& stream, RasterImage& image, std::string* text) {
    return Remember(ReadImageFile(stream, image, text));
}

const std::string& LastImageError() { return g_lastError; }
int LastImageCount() { return g_lastCount; }

}  // namespace wirbelix
