// The picture decoders on small pictures made here: whole, damaged and absurdly large.
#include "images.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Five pixels of 3 bytes make a 15-byte row, padded to 16.
constexpr int kWidth = 5;  // odd, so BMP rows carry padding
constexpr int kHeight = 3;

// Each channel stays within a byte for the 5×3 picture: red up to 200, green up to 200, blue up to
// 120. No channel spills into another, and every (x, y) gives a distinct pixel.
uint32_t PixelAt(int x, int y) { return (x * 50) << 16 | (y * 100) << 8 | (x + y) * 20; }

std::vector<uint32_t> SamplePixels() {
  std::vector<uint32_t> pixels;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) pixels.push_back(PixelAt(x, y));
  }
  return pixels;
}

// Put16 and Put32 append least significant byte first, as BMP stores numbers. PatchBig32 writes
// most significant byte first, as PNG does.
void Put16(Bytes& b, uint32_t v) {
  for (int i = 0; i < 2; ++i) b.push_back(v >> (8 * i) & 0xFF);
}
void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(v >> (8 * i) & 0xFF);
}
void Patch32(Bytes& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = v >> (8 * i) & 0xFF;
}
void PatchBig32(Bytes& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = v >> (8 * (3 - i)) & 0xFF;
}

// A 24-bit BMP stored bottom row first.
Bytes EncodeBmp() {
  // (5·3 + 3) / 4 · 4 = 16 bytes a row, so the file is 54 + 48 = 102 bytes. The 54 is a 14-byte
  // file header plus a 40-byte info header.
  const int rowBytes = (kWidth * 3 + 3) / 4 * 4;
  Bytes b = {'B', 'M'};
  Put32(b, 54 + rowBytes * kHeight);
  Put32(b, 0);
  Put32(b, 54);
  Put32(b, 40);
  Put32(b, kWidth);
  Put32(b, kHeight);
  Put16(b, 1);
  Put16(b, 24);
  // These are the info header's remaining fields in order: compression 0, the size of the pixel
  // data, two resolutions and two palette counts.
  for (uint32_t v : {0, rowBytes * kHeight, 2835, 2835, 0, 0}) Put32(b, v);
  for (int y = kHeight - 1; y >= 0; --y) {
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t p = PixelAt(x, y);
      // The bytes go blue, green, red, the order a 24-bit BMP keeps.
      b.insert(b.end(), {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16)});
    }
    // Zero bytes fill each row up to its multiple of 4, one byte here.
    b.resize(b.size() + rowBytes - kWidth * 3);
  }
  return b;
}

// The same picture stored top row first, as a negative height says.
Bytes EncodeTopRowFirstBmp() {
  const Bytes bottomUp = EncodeBmp();
  // (102 − 54) / 3 = 16 bytes a row, padding included.
  const std::size_t rowBytes = (bottomUp.size() - 54) / kHeight;
  Bytes b(bottomUp.begin(), bottomUp.begin() + 54);
  // −3 becomes its two's-complement uint32, the signed height that marks top-row-first storage.
  Patch32(b, 22, -kHeight);
  // The stored rows run bottom first, so copying them last to first leaves row y = 0 first.
  for (int row = kHeight - 1; row >= 0; --row) {
    const auto from = bottomUp.begin() + 54 + row * rowBytes;
    b.insert(b.end(), from, from + rowBytes);
  }
  return b;
}

// Readers of BMP files take one without the padding after its last row.
Bytes BmpWithoutLastPadding() {
  Bytes b = EncodeBmp();
  // Removes the one padding byte (16 − 15) that follows the final stored row.
  b.resize(b.size() - ((kWidth * 3 + 3) / 4 * 4 - kWidth * 3));
  return b;
}

// The first call, with no buffer, only reports the size needed. The second writes into a buffer of
// that size, which is then trimmed to what was written. A row stride of 0 lets libpng compute it
// from width and format.
Bytes EncodePng(const std::vector<uint8_t>& samples, uint32_t format) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kWidth;
  image.height = kHeight;
  image.format = format;
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, samples.data(), 0, nullptr));
  Bytes b(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, b.data(), &size, 0, samples.data(), 0, nullptr));
  b.resize(size);
  return b;
}

Bytes EncodeRgbPng() {
  std::vector<uint8_t> samples;
  for (uint32_t p : SamplePixels())
    samples.insert(samples.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
  return EncodePng(samples, PNG_FORMAT_RGB);
}

// Every pixel white, and fully transparent on the top row.
Bytes EncodeTransparentPng() {
  std::vector<uint8_t> samples;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x)
      samples.insert(samples.end(), {255, 255, 255, uint8_t(y == 0 ? 0 : 255)});
  }
  return EncodePng(samples, PNG_FORMAT_RGBA);
}

constexpr uint32_t kJpegColor = 0x3080C0;
constexpr int kJpegWidth = 16;
constexpr int kJpegHeight = 8;

// One flat colour, so the lossy round trip stays within a few steps of it.
Bytes EncodeJpeg() {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = kJpegWidth;
  info.image_height = kJpegHeight;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row;
  // Every row holds the same flat colour, byte for byte the channels of kJpegColor.
  for (int x = 0; x < kJpegWidth; ++x) row.insert(row.end(), {0x30, 0x80, 0xC0});
  // next_scanline advances with each row written, so this writes all 8 rows from the one buffer.
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // The bytes are copied out before the buffer that jpeg_mem_dest filled is released.
  Bytes b(out, out + size);
  std::free(out);
  return b;
}

// Bitwise CRC-32, the checksum a PNG chunk carries. 0u − (crc & 1) is all ones only when the low
// bit is set, so the polynomial is XORed in just then.
uint32_t Crc32(const uint8_t* data, std::size_t size) {
  uint32_t crc = 0xFFFFFFFF;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = crc >> 1 ^ (0xEDB88320 & (0u - (crc & 1)));
  }
  return ~crc;
}

// --- damaged and oversized variants ----------------------------------------------------

Bytes Truncated(Bytes b) {
  // Keeps the first half. For the 102-byte BMP that is 51 bytes.
  b.resize(b.size() / 2);
  return b;
}

Bytes BmpSized(int32_t width, int32_t height) {
  Bytes b = EncodeBmp();
  // Width sits at offset 18 and height at 22 of the BMP header.
  Patch32(b, 18, width);
  Patch32(b, 22, height);
  return b;
}

Bytes BmpWithBitsPerPixel(uint16_t bits) {
  Bytes b = EncodeBmp();
  // Bits per pixel is the 16-bit little-endian field at offset 28.
  b[28] = bits & 0xFF;
  b[29] = bits >> 8;
  return b;
}

// The IHDR chunk follows the 8-byte signature: length, type, width, height, ..., CRC.
Bytes PngSized(uint32_t width, uint32_t height) {
  Bytes b = EncodeRgbPng();
  // After the 8-byte signature, 4-byte length and 4-byte type, width fills bytes 16–19 and height
  // 20–23. The CRC at 29 covers the type and the 13 data bytes, 17 bytes from offset 12. It is
  // recomputed so the header stays valid and only the size is wrong.
  PatchBig32(b, 16, width);
  PatchBig32(b, 20, height);
  PatchBig32(b, 29, Crc32(b.data() + 12, 17));
  return b;
}

Bytes PngWithDamagedData() {
  Bytes b = EncodeRgbPng();
  // The closing IEND chunk is 12 bytes and the data chunk's CRC the 4 before it, so size − 20 is
  // the fourth-last byte of image data.
  b[b.size() - 20] ^= 0xFF;  // inside the image data, whose checksum then fails
  return b;
}

// The frame header: FF C0, length, precision, height, width.
Bytes JpegSized(uint16_t width, uint16_t height) {
  Bytes b = EncodeJpeg();
  // i + 9 < size keeps i + 8 readable. Only the first FF C0 found is patched.
  for (std::size_t i = 0; i + 9 < b.size(); ++i) {
    if (b[i] == 0xFF && b[i + 1] == 0xC0) {
      b[i + 5] = height >> 8;
      b[i + 6] = height & 0xFF;
      b[i + 7] = width >> 8;
      b[i + 8] = width & 0xFF;
      break;
    }
  }
  return b;
}

struct Refusal {
  const char* name;
  Bytes bytes;
  const char* reasonPart;  // a piece of the reason given
};

// Each case must be refused with a reason containing its part. 8192 × 8192 is 67,108,864 pixels, a
// case where the total rather than one side is too large.
TEST(DecodePicture, RefusesDamagedAndOversizedPictures) {
  const std::vector<Refusal> cases = {
      {"empty", {}, "not a BMP, PNG or JPEG"},
      {"some other format", {'G', 'I', 'F', '8', '9', 'a', 0, 0}, "not a BMP, PNG or JPEG"},
      {"BMP header cut short", Bytes{'B', 'M', 0, 0, 0}, "cut short"},
      {"BMP truncated", Truncated(EncodeBmp()), "damaged BMP"},
      {"BMP of 7 bits a pixel", BmpWithBitsPerPixel(7), "damaged BMP"},
      {"BMP absurdly wide", BmpSized(100000, 3), "larger"},
      {"BMP absurdly tall, top row first", BmpSized(5, -100000), "larger"},
      {"BMP of too many pixels in all", BmpSized(8192, 8192), "larger"},
      {"BMP of no pixels", BmpSized(0, 3), "no pixels"},
      {"PNG truncated", Truncated(EncodeRgbPng()), "damaged PNG"},
      {"PNG with damaged data", PngWithDamagedData(), "damaged PNG"},
      {"PNG absurdly large", PngSized(100000, 100000), "larger"},
      {"JPEG truncated", Truncated(EncodeJpeg()), "damaged JPEG"},
      {"JPEG absurdly large", JpegSized(60000, 60000), "larger"},
  };
  for (const Refusal& c : cases) {
    kit::Picture picture;
    std::string error;
    EXPECT_FALSE(kit::DecodePicture(c.bytes.data(), c.bytes.size(), picture, error)) << c.name;
    EXPECT_NE(error.find(c.reasonPart), std::string::npos) << c.name << ": " << error;
  }
}

// All four encodings must decode to the same 5×3 pixels. This includes the BMP whose last row
// lacks its padding byte.
TEST(DecodePicture, DecodesBmpAndPngExactly) {
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"BMP", EncodeBmp()},
      {"BMP top row first", EncodeTopRowFirstBmp()},
      {"BMP without the last row's padding", BmpWithoutLastPadding()},
      {"PNG", EncodeRgbPng()}};
  for (const auto& [name, bytes] : cases) {
    kit::Picture picture;
    std::string error;
    ASSERT_TRUE(kit::DecodePicture(bytes.data(), bytes.size(), picture, error))
        << name << ": " << error;
    EXPECT_EQ(picture.width, kWidth) << name;
    EXPECT_EQ(picture.height, kHeight) << name;
    EXPECT_EQ(std::vector<uint32_t>(picture.pixels.begin(), picture.pixels.end()), SamplePixels())
        << name;
  }
}

TEST(DecodePicture, TransparentPngPixelsTurnBlack) {
  const Bytes bytes = EncodeTransparentPng();
  kit::Picture picture;
  std::string error;
  ASSERT_TRUE(kit::DecodePicture(bytes.data(), bytes.size(), picture, error)) << error;
  for (int x = 0; x < kWidth; ++x) {
    // Row 0 was fully transparent and comes out black. Row 1 was opaque and stays white.
    EXPECT_EQ(picture.pixels[x], 0x000000u);
    EXPECT_EQ(picture.pixels[kWidth + x], 0xFFFFFFu);
  }
}

TEST(DecodePicture, DecodesJpegCloseToItsColour) {
  const Bytes bytes = EncodeJpeg();
  kit::Picture picture;
  std::string error;
  ASSERT_TRUE(kit::DecodePicture(bytes.data(), bytes.size(), picture, error)) << error;
  ASSERT_EQ(picture.width, kJpegWidth);
  ASSERT_EQ(picture.height, kJpegHeight);
  for (uint32_t p : picture.pixels) {
    for (int shift : {16, 8, 0}) {
      // The lossy round trip may move each channel by up to 4 steps.
      EXPECT_NEAR(static_cast<int>(p >> shift & 0xFF), static_cast<int>(kJpegColor >> shift & 0xFF),
                  4);
    }
    // Nothing may be set above the 24 colour bits.
    EXPECT_EQ(p >> 24, 0u);
  }
}

}  // namespace
