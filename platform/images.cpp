// The picture decoders. Each one checks the picture's size against the caps before
// the library allocates its pixels, and every library failure comes back as a
// reason instead of an exit.
#include "images.h"

#include <SDL.h>
#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "files.h"
#include "kit_internal.h"
#include "large_buffer.h"
#include "little_endian.h"

namespace kit {
namespace {

constexpr uint8_t kPngMagic[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t kJpegMagic[] = {0xFF, 0xD8, 0xFF};
constexpr uint8_t kBmpMagic[] = {'B', 'M'};

// The BMP header fields SDL reads its size from: the size of the info header, then
// the width and height (16-bit in the oldest header, 32-bit in every later one).
constexpr std::size_t kBmpInfoSizeAt = 14;
constexpr std::size_t kBmpWidthAt = 18;
constexpr uint32_t kBmpCoreInfoSize = 12;
constexpr std::size_t kBmpCoreHeightAt = 20;
constexpr std::size_t kBmpHeightAt = 22;
// What the common kind of BMP, 24-bit and uncompressed, is read by without SDL.
constexpr std::size_t kBmpPixelsOffsetAt = 10;
constexpr std::size_t kBmpBitsAt = 28;
constexpr std::size_t kBmpCompressionAt = 30;
constexpr uint32_t kBmpInfoSize = 40;  // the later headers only add to it
constexpr uint32_t kBmpTrueColourBits = 24;
constexpr uint32_t kBmpUncompressed = 0;

// libjpeg's working memory, which a progressive picture of the largest size allowed
// still fits in for its colour data.
constexpr long kMaxJpegMemory = 256L * 1024 * 1024;

constexpr int kRgbBytes = 3;

constexpr const char* kFileTooLarge = "the file is larger than 256 MiB";

template <std::size_t N>
bool StartsWith(const uint8_t* bytes, std::size_t size, const uint8_t (&magic)[N]) {
  return size >= N && std::memcmp(bytes, magic, N) == 0;
}

bool CheckPictureSize(int64_t width, int64_t height, std::string& error) {
  if (width <= 0 || height <= 0) {
    error = "the picture has no pixels";
    return false;
  }
  if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels) {
    error = "the picture is " + std::to_string(width) + " x " + std::to_string(height) +
            " pixels, larger than the kit takes (" + std::to_string(kMaxPictureSide) + " a side, " +
            std::to_string(kMaxPicturePixels) + " pixels in all)";
    return false;
  }
  return true;
}

void StoreRgbRows(const uint8_t* rgb, int width, int height, std::size_t stride, Picture& picture) {
  picture.width = width;
  picture.height = height;
  picture.pixels.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const uint8_t* from = rgb + y * stride;
    uint32_t* to = picture.pixels.data() + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x, from += kRgbBytes) {
      to[x] = static_cast<uint32_t>(from[0]) << 16 | from[1] << 8 | from[2];
    }
  }
}

// --- BMP ------------------------------------------------------------------------------

// Straight from the file's rows into the picture, where SDL would make a surface of
// them and then convert it. Like SDL it asks no padding after the last row.
bool DecodeTrueColourBmp(const uint8_t* bytes, std::size_t size, int width, int height,
                         bool topRowFirst, Picture& picture, std::string& error) {
  const std::size_t offset = ReadLittle32(bytes + kBmpPixelsOffsetAt);
  const std::size_t rowBytes = static_cast<std::size_t>(width) * kRgbBytes;
  const std::size_t stride = (rowBytes + 3) / 4 * 4;
  if (offset > size || size - offset < rowBytes ||
      (size - offset - rowBytes) / stride < static_cast<std::size_t>(height - 1)) {
    error = "damaged BMP: its pixel rows run past the end of the file";
    return false;
  }
  picture.width = width;
  picture.height = height;
  picture.pixels.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const uint8_t* from = bytes + offset + stride * (topRowFirst ? y : height - 1 - y);
    uint32_t* to = picture.pixels.data() + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x, from += kRgbBytes) {
      to[x] = static_cast<uint32_t>(from[2]) << 16 | from[1] << 8 | from[0];
    }
  }
  return true;
}

// Freed on every way out, a picture too large for the memory left included.
using OwnedSurface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

bool DecodeBmp(const uint8_t* bytes, std::size_t size, Picture& picture, std::string& error) {
  if (size < kBmpHeightAt + 4) {
    error = "the BMP header is cut short";
    return false;
  }
  int64_t width;
  int64_t height;
  if (ReadLittle32(bytes + kBmpInfoSizeAt) == kBmpCoreInfoSize) {
    width = ReadLittle16(bytes + kBmpWidthAt);
    height = ReadLittle16(bytes + kBmpCoreHeightAt);
  } else {
    width = static_cast<int32_t>(ReadLittle32(bytes + kBmpWidthAt));
    height = static_cast<int32_t>(ReadLittle32(bytes + kBmpHeightAt));
    if (height < 0) height = -height;  // rows stored from the top
  }
  if (!CheckPictureSize(width, height, error)) return false;
  if (ReadLittle32(bytes + kBmpInfoSizeAt) >= kBmpInfoSize && size >= kBmpCompressionAt + 4 &&
      ReadLittle16(bytes + kBmpBitsAt) == kBmpTrueColourBits &&
      ReadLittle32(bytes + kBmpCompressionAt) == kBmpUncompressed) {
    const bool topRowFirst = static_cast<int32_t>(ReadLittle32(bytes + kBmpHeightAt)) < 0;
    return DecodeTrueColourBmp(bytes, size, static_cast<int>(width), static_cast<int>(height),
                               topRowFirst, picture, error);
  }

  SDL_RWops* source = SDL_RWFromConstMem(bytes, static_cast<int>(size));
  const OwnedSurface loaded(source ? SDL_LoadBMP_RW(source, 1) : nullptr, SDL_FreeSurface);
  if (!loaded) {
    error = std::string("damaged BMP: ") + SDL_GetError();
    return false;
  }
  const OwnedSurface owned(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGB888, 0),
                           SDL_FreeSurface);
  if (!owned) {
    error = std::string("cannot convert the BMP: ") + SDL_GetError();
    return false;
  }
  const SDL_Surface* converted = owned.get();
  picture.width = converted->w;
  picture.height = converted->h;
  picture.pixels.resize(static_cast<std::size_t>(converted->w) * converted->h);
  const auto* rows = static_cast<const uint8_t*>(converted->pixels);
  for (int y = 0; y < converted->h; ++y) {
    const auto* from = reinterpret_cast<const uint32_t*>(rows + y * converted->pitch);
    uint32_t* to = picture.pixels.data() + static_cast<std::size_t>(y) * converted->w;
    for (int x = 0; x < converted->w; ++x) to[x] = from[x] & 0x00FFFFFF;
  }
  return true;
}

// --- PNG ------------------------------------------------------------------------------

bool DecodePng(const uint8_t* bytes, std::size_t size, Picture& picture, std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  // Freed on every way out, a picture too large for the memory left included.
  const std::unique_ptr<png_image, decltype(&png_image_free)> owned(&image, png_image_free);
  if (!png_image_begin_read_from_memory(&image, bytes, size)) {
    error = std::string("damaged PNG: ") + image.message;
    return false;
  }
  if (!CheckPictureSize(image.width, image.height, error)) return false;
  // Transparent parts come out black, which the kit's transparent drawing leaves out.
  image.format = PNG_FORMAT_RGB;
  const png_color black = {0, 0, 0};
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, &black, rgb.data(), 0, nullptr)) {
    error = std::string("damaged PNG: ") + image.message;
    return false;
  }
  StoreRgbRows(rgb.data(), image.width, image.height, PNG_IMAGE_ROW_STRIDE(image), picture);
  return true;
}

// --- JPEG -----------------------------------------------------------------------------

// libjpeg's own error handler ends the process; this one carries the message back
// to the setjmp in DecodeJpeg.
struct JpegErrors {
  jpeg_error_mgr manager;  // first, so the library's pointer to it is one to this
  std::jmp_buf escape;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void FailJpeg(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  info->err->format_message(info, errors->message);
  std::longjmp(errors->escape, 1);
}

// A warning is how libjpeg reports damaged or missing data that it papers over with
// grey, so it fails the picture; the other levels are traces.
void EmitJpegMessage(j_common_ptr info, int level) {
  if (level < 0) FailJpeg(info);
}

// libjpeg's state, destroyed on every way out of DecodeJpeg: made before the setjmp,
// it is skipped by no jump back, and a picture too large for the memory left still
// frees what the library holds.
struct JpegDecompressor {
  JpegDecompressor() {
    std::memset(&info, 0, sizeof info);
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = FailJpeg;
    errors.manager.emit_message = EmitJpegMessage;
  }
  ~JpegDecompressor() { jpeg_destroy_decompress(&info); }
  JpegDecompressor(const JpegDecompressor&) = delete;
  JpegDecompressor& operator=(const JpegDecompressor&) = delete;

  jpeg_decompress_struct info;
  JpegErrors errors;
};

// Nothing with a destructor may be created between the setjmp and the last library
// call, since the jump back skips it.
bool DecodeJpeg(const uint8_t* bytes, std::size_t size, Picture& picture, std::string& error) {
  JpegDecompressor decompressor;
  jpeg_decompress_struct& info = decompressor.info;
  std::vector<uint8_t> row;
  if (setjmp(decompressor.errors.escape)) {
    error = std::string("damaged JPEG: ") + decompressor.errors.message;
    return false;
  }
  jpeg_create_decompress(&info);
  info.mem->max_memory_to_use = kMaxJpegMemory;
  jpeg_mem_src(&info, bytes, size);
  jpeg_read_header(&info, TRUE);
  if (!CheckPictureSize(info.image_width, info.image_height, error)) return false;
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  const int width = static_cast<int>(info.output_width);
  const int height = static_cast<int>(info.output_height);
  picture.width = width;
  picture.height = height;
  picture.pixels.resize(static_cast<std::size_t>(width) * height);
  row.resize(static_cast<std::size_t>(width) * kRgbBytes);
  while (info.output_scanline < info.output_height) {
    const int y = static_cast<int>(info.output_scanline);
    JSAMPROW rows[] = {row.data()};
    jpeg_read_scanlines(&info, rows, 1);
    uint32_t* to = picture.pixels.data() + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      const uint8_t* from = row.data() + x * kRgbBytes;
      to[x] = static_cast<uint32_t>(from[0]) << 16 | from[1] << 8 | from[2];
    }
  }
  jpeg_finish_decompress(&info);
  return true;
}

}  // namespace

bool DecodePicture(const uint8_t* bytes, std::size_t size, Picture& picture, std::string& error) {
  if (size > kMaxPictureFileBytes) {
    error = kFileTooLarge;
    return false;
  }
  if (StartsWith(bytes, size, kBmpMagic)) return DecodeBmp(bytes, size, picture, error);
  if (StartsWith(bytes, size, kPngMagic)) return DecodePng(bytes, size, picture, error);
  if (StartsWith(bytes, size, kJpegMagic)) return DecodeJpeg(bytes, size, picture, error);
  error = "not a BMP, PNG or JPEG picture";
  return false;
}

bool LoadPicture(const char* path, Picture& picture) {
  if (!path) {
    Log("cannot load a picture without a path");
    return false;
  }
  const std::string platformPath = PlatformPath(path);
  LargeVector<uint8_t> bytes;
  std::string error;
  if (!ReadWholeFile(platformPath, kMaxPictureFileBytes, bytes, error) ||
      !DecodePicture(bytes.data(), bytes.size(), picture, error)) {
    if (!error.empty()) Log("cannot load the picture %s: %s", platformPath.c_str(), error.c_str());
    return false;
  }
  ReleaseUnusedRoom(picture.pixels);
  return true;
}

}  // namespace kit
