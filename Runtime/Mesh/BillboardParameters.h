#pragma once

// What billboard shaders read of the camera: its horizontal facing and side directions, its
// position with the facing angle, and whether billboards face its position.

#include "Runtime/Graphics/BuiltinShaderParams.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Graphics/ShaderKeywords.h"

enum
{
    kBuiltinVectorBillboardNormal = 115,
    kBuiltinVectorBillboardTangent = 116,
    kBuiltinVectorBillboardCameraParams = 117,
};

// The index of "BILLBOARD_FACE_CAMERA_POS", fetched at engine start.
int GetBillboardFaceCameraPositionKeyword();
void InitializeBillboardSupport();

// Tangent and normal lie in the horizontal plane; the angle is in [0, 2 pi).
void CalculateBillboardProperties(const Matrix4x4f& view, Vector3f& tangent, Vector3f& normal, float& angle);
// Sets or clears the keyword and writes the three vectors; returns the angle.
float SetBillboardShaderParameters(ShaderKeywordSet& keywords, BuiltinShaderParamValues& params, bool faceCameraPosition,
                                   const Matrix4x4f& view, const Vector3f& cameraPosition);

// Puts back the keyword and the three vectors on destruction when Set was called.
class BillboardShaderParameterScope
{
public:
    BillboardShaderParameterScope(ShaderKeywordSet& keywords, BuiltinShaderParamValues& params);
    ~BillboardShaderParameterScope();
    BillboardShaderParameterScope(const BillboardShaderParameterScope&) = delete;
    BillboardShaderParameterScope& operator=(const BillboardShaderParameterScope&) = delete;

    float Set(bool faceCameraPosition, const Matrix4x4f& view, const Vector3f& cameraPosition);

private:
    ShaderKeywordSet& m_Keywords;
    BuiltinShaderParamValues& m_Params;
    bool m_KeywordWasOn;
    Vector4f m_Saved[3];
    bool m_Changed = false;
};
