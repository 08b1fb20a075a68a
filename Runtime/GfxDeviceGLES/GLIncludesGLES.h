/*
 * Supplies the GL types and enum values the GLES layer compiles against: the ES headers first,
 * then desktop and vendor values, then function pointer types for entry points. It holds no code
 * and no state.
 */
#pragma once

// GL types and enums for the GLES layer. No GL function is declared: every call goes through
// the entry points that ApiWrapperGLES resolves by name.
#define GL_GLES_PROTOTYPES 0
#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>

// Desktop GL names the ES headers lack (the same code drives core contexts).
#define GL_COLOR_LOGIC_OP 0x0BF2
// None of these defines is guarded, so a name that an included header also defines must have the
// same value written the same way, or the compiler reports a redefinition.
#define GL_LINE_SMOOTH 0x0B20
#define GL_POLYGON_SMOOTH 0x0B41
#define GL_POLYGON_OFFSET_POINT 0x2A01
#define GL_POLYGON_OFFSET_LINE 0x2A02
#define GL_LINE 0x1B01
#define GL_FILL 0x1B02
#define GL_MULTISAMPLE 0x809D
#define GL_SAMPLE_ALPHA_TO_ONE 0x809F
#define GL_TEXTURE_LOD_BIAS 0x8501
#define GL_PROGRAM_POINT_SIZE 0x8642
#define GL_DEPTH_CLAMP 0x864F
#define GL_TEXTURE_CUBE_MAP_SEAMLESS 0x884F
#define GL_FRAMEBUFFER_SRGB 0x8DB9
#define GL_PRIMITIVE_RESTART 0x8F9D
#define GL_QUERY_BUFFER 0x9192
#define GL_MAX_TRANSFORM_FEEDBACK_BUFFERS 0x8E70
#define GL_PARAMETER_BUFFER_ARB 0x80EE
#define GL_ALPHA8 0x803C
#define GL_ALPHA16 0x803E
#define GL_R16 0x822A
#define GL_DEPTH_COMPONENT16_NONLINEAR_NV 0x8E2C
#define GL_COVERAGE_COMPONENT4_NV 0x8ED1
#define GL_COVERAGE_BUFFERS_NV 0x8ED3
#define GL_COVERAGE_SAMPLES_NV 0x8ED4
#define GL_ATC_RGB_AMD 0x8C92
#define GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD 0x87EE
#define GL_VIRTUAL_PAGE_SIZE_X_ARB 0x9195
#define GL_VIRTUAL_PAGE_SIZE_Y_ARB 0x9196
#define GL_TEXTURE_SPARSE_ARB 0x91A6
#define GL_NUM_SPARSE_LEVELS_ARB 0x91AA
#define GL_SCALED_RESOLVE_FASTEST_EXT 0x90BA
#define GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE_ANY 0x8D56

// GL_APIENTRYP carries the platform's calling convention; a pointer type without it could call a
// driver function wrongly where that convention differs from the default.
typedef void(GL_APIENTRYP PFNGLDRAWBUFFERPROC)(GLenum buf);
typedef void(GL_APIENTRYP PFNGLPOLYGONMODEPROC)(GLenum face, GLenum mode);
// Desktop GL takes a double here, unlike the float of glClearDepthf in ES, so the two pointers are
// not interchangeable.
typedef void(GL_APIENTRYP PFNGLCLEARDEPTHPROC)(double depth);
typedef void(GL_APIENTRYP PFNGLPATCHPARAMETERFVPROC)(GLenum pname, const GLfloat* values);
typedef void(GL_APIENTRYP PFNGLCLEARBUFFERDATAPROC)(GLenum target, GLenum internalformat, GLenum format, GLenum type, const void* data);
typedef void(GL_APIENTRYP PFNGLCLEARBUFFERSUBDATAPROC)(GLenum target, GLenum internalformat, GLintptr offset, GLsizeiptr size,
                                                       GLenum format, GLenum type, const void* data);
