// Property sheets for the device tests.
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"

ShaderPropertySheet* NewSheetWithVector(const char* name, float x, float y, float z, float w)
{
    auto* sheet = new ShaderPropertySheet();
    sheet->SetVector(FastPropertyName::FromString(name), Vector4f(x, y, z, w));
    return sheet;
}

void DeleteSheet(ShaderPropertySheet* sheet) { delete sheet; }

// A float, a vector and a matrix (its 16 floats column by column) under the given names.
ShaderPropertySheet* NewSheetWithValues(const char* floatName, float value, const char* vectorName, const float* vector, const char* matrixName,
                                        const float* matrix)
{
    auto* sheet = new ShaderPropertySheet();
    sheet->SetFloat(FastPropertyName::FromString(floatName), value);
    sheet->SetVector(FastPropertyName::FromString(vectorName), Vector4f(vector[0], vector[1], vector[2], vector[3]));
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m.GetPtr()[i] = matrix[i];
    sheet->SetMatrix(FastPropertyName::FromString(matrixName), m);
    return sheet;
}
