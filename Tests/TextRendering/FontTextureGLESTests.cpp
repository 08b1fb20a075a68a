// The dynamic font's texture on the GLES device of real headless contexts: glyphs uploaded as
// Alpha8 sub-rectangles (7 and 17 bytes a row) and read back through a draw.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/GfxDeviceGLES/GLESTestContext.h"

namespace font_gles_test
{
using TextRenderingPrivate::Font;

// With no system font to fall back on, the glyphs can come only from the bytes given to the font,
// which the fixed pixel positions in the test rely on.
FontRasterizer::SystemFontRecord FindNoSystemFont(const char*, bool, bool)
{
    return FontRasterizer::SystemFontRecord{};
}

std::vector<char> DejaVuSans()
{
    // A missing file gives an empty vector, not an error here.
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FontTextureGLESTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        const GLESTestContextInfo& context = GetGLESTestContext();
        ASSERT_TRUE(context.created) << "No headless GL context \"" << context.name << "\": " << context.error;
        // The device comes before the object model, so that textures created later have a GL
        // device to live on; TearDown goes the other way and destroys it last.
        device = CreateTestDeviceGLES(context.level);
        ASSERT_NE(device, nullptr);
        ObjectModelTest::SetUp();
        FontRasterizer::SetFindSystemFontFunction(&FindNoSystemFont);
    }
    void TearDown() override
    {
        ObjectModelTest::TearDown();
        FontRasterizer::SetFindSystemFontFunction(nullptr);
        DestroyTestDeviceGLES(device);
    }

    // Texels (0, 0) to (w - 1, h - 1) of the texture's alpha, drawn 1:1 into a colour target.
    std::vector<uint8_t> ReadAlpha(TextureID texture, int textureWidth, int textureHeight, int w, int h)
    {
        // GLES reads pixels back only from a framebuffer, so the texture is sampled in a draw and
        // the colour target is read. The caller passes the texture's real size and a w and h no
        // larger than it; the result has w * h bytes, row by row from texel row 0.
        ApiWrapperGLES& api = device->GetApi();
        // GLSL ES 1.00 and 3.00 name their inputs and outputs differently, so each context level
        // gets its own text for the same two shaders.
        const bool es2 = GetGLESTestContext().name == "gles2";
        const std::string head = es2 ? "#version 100\nprecision highp float;\n" : "#version 300 es\nprecision highp float;\n";
        const std::string vertex = head + (es2 ? "attribute vec2 pos; varying vec2 uv;\n" : "in vec2 pos; out vec2 uv;\n") +
                                   "uniform vec2 scale;\nvoid main() { uv = (pos * 0.5 + 0.5) * scale; gl_Position = vec4(pos, 0.0, 1.0); }\n";
        const std::string fragment = head + (es2 ? "varying vec2 uv; uniform sampler2D tex;\nvoid main() { gl_FragColor = vec4(texture2D(tex, uv).a); }\n"
                                                 : "in vec2 uv; uniform sampler2D tex; out vec4 colour;\nvoid main() { colour = vec4(texture(tex, uv).a); }\n");
        auto compile = [&api](GLenum stage, const std::string& text) {
            const GLuint shader = api.glCreateShader(stage);
            const char* source = text.c_str();
            api.glShaderSource(shader, 1, &source, nullptr);
            api.glCompileShader(shader);
            GLint ok = 0;
            api.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
            // An EXPECT and not an ASSERT, since ASSERT can only be used in functions returning
            // void.
            EXPECT_EQ(ok, 1) << text;
            return shader;
        };
        const GLuint vs = compile(GL_VERTEX_SHADER, vertex), fs = compile(GL_FRAGMENT_SHADER, fragment);
        const GLuint program = api.glCreateProgram();
        api.glAttachShader(program, vs);
        api.glAttachShader(program, fs);
        // An attribute binding takes effect only at the next link, so it has to come before
        // glLinkProgram; the draw relies on location 0.
        api.glBindAttribLocation(program, 0, "pos");
        api.glLinkProgram(program);
        GLint linked = 0;
        api.glGetProgramiv(program, GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, 1);

        GLuint target = 0, framebuffer = 0, buffer = 0;
        api.glGenTextures(1, &target);
        api.glActiveTexture(GL_TEXTURE0);
        api.glBindTexture(GL_TEXTURE_2D, target);
        api.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        api.glGenFramebuffers(1, &framebuffer);
        api.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        api.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        EXPECT_EQ(api.glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        const GLuint font = static_cast<GLuint>(reinterpret_cast<uintptr_t>(device->GetNativeTexturePointer(texture)));
        // This also takes the colour target off texture unit 0, so the draw does not sample the
        // texture it is writing to.
        api.glBindTexture(GL_TEXTURE_2D, font);
        // Nearest filtering returns single texels unblended, and as a minifying filter without
        // mipmaps it needs only level 0 to be present.
        api.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        api.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        api.glUseProgram(program);
        api.glUniform1i(api.glGetUniformLocation(program, "tex"), 0);
        // Makes one target pixel cover one texel. For w = 16 of 256 the scale is 0.0625, so the
        // centre of pixel 3 samples at 3.5 / 16 * 0.0625 = 3.5 / 256, the centre of texel 3.
        const float scale[2] = {static_cast<float>(w) / textureWidth, static_cast<float>(h) / textureHeight};
        api.glUniform2fv(api.glGetUniformLocation(program, "scale"), 1, scale);
        const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        api.glGenBuffers(1, &buffer);
        api.glBindBuffer(GL_ARRAY_BUFFER, buffer);
        api.glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
        // Vertex array objects are core only from ES 3.0; there the default one is bound so that
        // the attribute setup does not alter one the device left bound.
        if (!es2)
            api.glBindVertexArray(0);
        api.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        api.glEnableVertexAttribArray(0);
        // The device may have left any of these on, and each could drop or change pixels of the
        // draw.
        api.glDisable(GL_BLEND);
        api.glDisable(GL_DEPTH_TEST);
        api.glDisable(GL_SCISSOR_TEST);
        api.glDisable(GL_CULL_FACE);
        api.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        api.glViewport(0, 0, w, h);
        api.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        // Filled with a value other than 0, so pixels that were never read back cannot pass for
        // empty texels.
        std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4, 0xCD);
        api.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        api.glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        EXPECT_EQ(api.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        api.glDisableVertexAttribArray(0);
        api.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        api.glDeleteFramebuffers(1, &framebuffer);
        api.glDeleteTextures(1, &target);
        api.glDeleteBuffers(1, &buffer);
        api.glDeleteProgram(program);
        api.glDeleteShader(vs);
        api.glDeleteShader(fs);
        // The calls above changed GL state without the device knowing, so what it remembers of
        // that state has to be dropped before it is used again.
        device->InvalidateState();
        std::vector<uint8_t> alpha(static_cast<size_t>(w) * h);
        // The fragment shader writes the alpha to all four channels, so the first byte of each
        // pixel is enough.
        for (size_t i = 0; i < alpha.size(); ++i)
            alpha[i] = rgba[i * 4];
        return alpha;
    }

    GfxDeviceGLES* device = nullptr;
};
}  // namespace font_gles_test

using namespace font_gles_test;

TEST_F(FontTextureGLESTest, GlyphsReadBackWhereTheyWerePacked)
{
    Font* font = NewObjectWithInstanceID<Font>(kMemFont);
    font->ResetToDefaults();
    font->SetName("Arial");
    font->m_ConvertCase = -2;
    font->m_FontSize = 16;
    font->m_FontNames = {"Arial"};
    font->m_FontData = DejaVuSans();
    Texture2D* texture = NewObjectWithInstanceID<Texture2D>(kMemTexture);
    font->m_Texture = PPtr<Texture>(texture);
    // Fields and texture have to be set before this, and the characters requested after it.
    font->OnAfterLoad(1);
    const uint16_t text[] = {'I', '-'};
    ASSERT_TRUE(font->RequestCharacters(text, 2, 64, 0, std::vector<FormatChange>(), 1.0f));
    // Row r of the read is texel row r: 'I' fills columns 0-6 of rows 0-46, column 7 is the spacing,
    // the turned '-' fills columns 8-14 of rows 0-16.
    const int w = 16, h = 48;
    // The texture is taken to be 256 by 256 after the request; with another size the scale would
    // be wrong and the read would hit other texels.
    const std::vector<uint8_t> alpha = ReadAlpha(texture->GetTextureID(), 256, 256, w, h);
    auto at = [&alpha](int x, int y) { return static_cast<int>(alpha[static_cast<size_t>(y) * w + x]); };
    // The stem of 'I' is tested in the middle and near both ends. Its rows are 7 bytes long, not a
    // multiple of 4, so an upload that assumed padded rows would shift each row further and move
    // the stem out of column 3.
    EXPECT_GT(at(3, 20), 200);
    EXPECT_GT(at(3, 1), 200);
    EXPECT_GT(at(3, 45), 200);
    // The spacing column must stay empty, or neighbouring glyphs would bleed into each other when
    // filtered.
    EXPECT_EQ(at(7, 20), 0);
    EXPECT_GT(at(11, 8), 200);
    EXPECT_GT(at(9, 3), 150);
    // Column 11 belongs to '-' only down to row 16, so row 30 is empty; the corner at (15, 47)
    // lies outside both glyphs.
    EXPECT_EQ(at(11, 30), 0);
    EXPECT_EQ(at(15, 47), 0);
}
