// Property sheets for the device tests.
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
