#pragma once

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

// Built-in shader parameters: the values the engine fills itself, and their names.

enum
{
    kBuiltinPerDrawMatrixCount = 6,
    kBuiltinVectorCount = 118,
    kBuiltinMatrixCount = 17,
    kBuiltinTexEnvCount = 24,
};

// Indices the base device state maintains itself.
enum
{
    kBuiltinVectorLightPosition0 = 8,
    kBuiltinVectorProjectionParams = 38,
    kBuiltinVectorLODFade = 60,
    kBuiltinMatrixProjection = 1,
};

// Name ids with a top-bit tag name built-in parameters: vector, matrix or texture, index below.
constexpr uint32_t kBuiltinVectorTag = 0x40000000u;
constexpr uint32_t kBuiltinMatrixTag = 0x80000000u;
constexpr uint32_t kBuiltinTexEnvTag = 0xC0000000u;
constexpr uint32_t kBuiltinTagMask = 0xC0000000u;
constexpr uint32_t kBuiltinIndexMask = 0x3FFFFFFFu;

// A built-in texture entry: texture id, dimension, required dimension, default name.
struct BuiltinTexEnvParam
{
    int32_t values[4];
};

// The device's block of built-in values: 118 vectors, 17 matrices, 24 texture entries.
struct BuiltinShaderParamValues
{
    Vector4f vectors[kBuiltinVectorCount];
    Matrix4x4f matrices[kBuiltinMatrixCount];
    BuiltinTexEnvParam texEnvs[kBuiltinTexEnvCount];

    BuiltinShaderParamValues();
    Vector4f& GetVector(int index) { return vectors[index]; }
    const Vector4f& GetVector(int index) const { return vectors[index]; }
    Matrix4x4f& GetMatrix(int index) { return matrices[index]; }
    const Matrix4x4f& GetMatrix(int index) const { return matrices[index]; }
    BuiltinTexEnvParam& GetTexEnv(int index) { return texEnvs[index]; }
    const BuiltinTexEnvParam& GetTexEnv(int index) const { return texEnvs[index]; }
};
static_assert(sizeof(BuiltinShaderParamValues) == 3360);

// One record per built-in per-draw matrix: where the active program reads it.
struct BuiltinMatrixParamBinding
{
    int32_t index;  // -1 unbound
    uint16_t rows;
    uint16_t cols;
    int32_t extra;
};
static_assert(sizeof(BuiltinMatrixParamBinding) == 12);

struct BuiltinMatrixBinding
{
    BuiltinMatrixParamBinding params[kBuiltinPerDrawMatrixCount];

    BuiltinMatrixBinding() { Reset(); }
    void Reset()
    {
        for (BuiltinMatrixParamBinding& p : params)
            p = BuiltinMatrixParamBinding{-1, 0, 0, 0};
    }
    // Stores the binding when name is a per-draw matrix.
    bool Set(const char* name, int32_t index, uint16_t rows, uint16_t cols, int32_t extra);
};

// Builds the sorted name index once; later calls do nothing.
void InitBuiltinParamNames();
void CleanupBuiltinParamNames();

bool FindBuiltinPerDrawMatrix(const char* name, int* index);
bool FindBuiltinVectorParam(const char* name, int* index);
bool FindBuiltinMatrixParam(const char* name, int* index);
bool FindBuiltinTexEnvParam(const char* name, int* index);

// No range check: callers pass valid indices.
const char* GetBuiltinPerDrawMatrixName(int index);
const char* GetBuiltinVectorParamName(int index);
const char* GetBuiltinMatrixParamName(int index);
const char* GetBuiltinTexEnvParamName(int index);

// Vertex-input semantic ("VERTEX" ... "TANGENT", any letter case) -> channel 0-7, or -1.
int GetShaderChannelFromName(const char* name);
