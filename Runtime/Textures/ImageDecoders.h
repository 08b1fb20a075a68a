#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class ImageReference;
class Texture2D;

// Reads PNG or JPEG bytes into pixels of a chosen format. Used once: a source (which reads the
// header), optionally the size, Decode, destruction. After any failure every call does nothing
// and the sizes read 0.
class ImageDecoder
{
public:
    // Returns the bytes delivered; fewer than asked at the end of the data.
    typedef size_t (*ReadFunction)(void* context, uint8_t* buffer, size_t count);

    virtual ~ImageDecoder() = default;
    void SetReader(void* context, ReadFunction read);
    virtual void ReadHeader() = 0;
    // Writes the whole image; with flipVertically the file's first row becomes the last.
    virtual void Decode(uint8_t* pixels, int rowBytes, bool flipVertically, int format) = 0;
    // Reads from memory; null data marks the decoder failed.
    void SetMemorySource(const void* data, size_t size);

    bool IsFailed() const { return m_Failed; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    // The memory source's read: copies what is left, up to count.
    size_t ReadFromMemory(uint8_t* buffer, size_t count);

protected:
    void Fail()
    {
        m_Failed = true;
        m_Width = m_Height = 0;
    }
    size_t Read(uint8_t* buffer, size_t count) { return m_Read != nullptr ? m_Read(m_ReadContext, buffer, count) : 0; }

    bool m_Failed = false;
    int m_Width = 0;
    int m_Height = 0;
    void* m_ReadContext = nullptr;
    ReadFunction m_Read = nullptr;
    const uint8_t* m_MemoryData = nullptr;
    size_t m_MemoryLeft = 0;
};

// Serves RGBA32, ARGB32 and BGRA32.
class PngDecoder : public ImageDecoder
{
public:
    ~PngDecoder() override;
    void ReadHeader() override;
    void Decode(uint8_t* pixels, int rowBytes, bool flipVertically, int format) override;

private:
    void Release();
    std::pair<ReadFunction, void*> m_ReadBridge;
    void* m_Png = nullptr;
    void* m_Info = nullptr;
    // CRC errors are tolerated unless set; no caller sets it.
    bool m_CheckCRC = false;
};

// Serves RGB24, RGBA32, ARGB32, BGR24 and BGRA32.
class JpegDecoder : public ImageDecoder
{
public:
    ~JpegDecoder() override;
    void ReadHeader() override;
    void Decode(uint8_t* pixels, int rowBytes, bool flipVertically, int format) override;

private:
    void Release();
    void* m_Decompress = nullptr;
    void* m_Error = nullptr;
};

// Decodes PNG (first byte 0x89) or JPEG (0xFF) bytes into the texture, re-shaping it to the
// image's size; anything undecodable leaves the 8x8 question-mark picture, which still counts
// as a load. With compress (and a device with DXT), DXT5 levels are made from the pixels.
bool LoadImageIntoTexture(Texture2D& texture, const uint8_t* data, size_t size, bool compress, bool markNonReadable);

// Appends a PNG of the image: RGBA when its format carries alpha, else RGB.
bool EncodeImageToPNG(const ImageReference& image, std::vector<uint8_t>& outBytes);
// An 8-bit RGB (format 3) or RGBA (any other format) PNG at compression level 1, rows from the
// last image row to the first; appendFunction receives the bytes.
typedef void (*PNGAppendFunction)(void* context, const uint8_t* bytes, size_t count);
bool WritePNG(const uint8_t* pixels, int width, int height, int rowBytes, int format, void* writeContext, PNGAppendFunction appendFunction);
