// Textures: RGBA8 images decoded from PNG (the generated house textures and
// any others under textures/), kept on the CPU and uploaded by the GL back end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Result.h"

namespace gh {

// Pictures larger than this on either side are refused from their header, before decoding
// (a lightmap is 2048 x 2048; one of 4096 x 4096 takes 64 MB decoded).
constexpr int kMaxPictureSide = 4096;
// Picture files larger than this are not read.
constexpr size_t kMaxPictureFileBytes = size_t(64) << 20;

class Texture {
public:
    Texture();
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // RGBA8, first row at the top of the image
    bool repeat = true;          // wrap mode: repeat (tiling) or clamp to the edge
    bool mipmaps = true;
    // Off for a picture that is only drawn (a lightmap): once the GL back end has it, its pixels
    // go (ReleasePixels) instead of being held twice, and are read again from its file when needed.
    bool keepPixels = true;

    // Decodes a PNG (or any format stb_image reads) from a file of at most kMaxPictureFileBytes,
    // a picture of at most kMaxPictureSide on each side (larger ones fail). While a load batch is open
    // (LoadJobs: a scene load) only the picture's size is read here and its pixels are
    // decoded on a worker (or read from the data folder's cache of large decoded pictures);
    // when the batch ends they are there, or pixels is empty and decodeError() says why.
    static Result<std::shared_ptr<Texture>> Load(const std::string& path);
    // Starts decoding a picture that the open load batch will Load later (a scene's
    // lightmaps, named in its settings, which are read after its objects).
    static void Prefetch(const std::string& path);
    const std::string& decodeError() const { return m_decodeError; }
    // Whether the picture is there to draw: its pixels, or released ones that can be read again.
    bool loaded() const { return !pixels.empty() || m_released; }
    // Lets the pixels go (keepPixels off, a picture read from a file); RestorePixels reads them
    // again (from the data folder's cache of decoded pictures, else the file), false and
    // nothing loaded when that fails.
    void ReleasePixels();
    bool RestorePixels();
    // A texture of one colour (fallbacks, tests).
    static std::shared_ptr<Texture> Solid(Color c, int size = 4);

    void MarkChanged() { ++m_version; }
    uint64_t serial() const { return m_serial; }
    uint32_t version() const { return m_version; }

private:
    uint64_t m_serial;
    uint32_t m_version = 1;
    std::string m_decodeError; // written by a load job, read once its batch has ended
    std::string m_source;      // the file it was read from
    bool m_released = false;   // the pixels went after their upload
};

// Registers the loader: "textures/<name>.png" over the asset search paths.
void RegisterTextureLoader();

} // namespace gh
