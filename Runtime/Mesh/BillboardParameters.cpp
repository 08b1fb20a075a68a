/*
 * Turns a camera's view matrix into horizontal side and facing directions plus a facing angle, and
 * hands them to shaders through three built-in vectors and one keyword.
 * SetBillboardShaderParameters does the writing, and the scope class wraps it so that the earlier
 * state returns when the scope ends. The keyword index is cached in a file variable that the init
 * callback or the first request fills and cleanup sets back to -1.
 */
#include "Runtime/Mesh/BillboardParameters.h"

#include <cmath>

#include "Runtime/Core/InitCleanup.h"

namespace
{
int s_FaceCameraPositionKeyword = -1;

void InitCallback(void*) { InitializeBillboardSupport(); }
void CleanupCallback(void*) { s_FaceCameraPositionKeyword = -1; }
// After the keyword table exists.
InitCleanupRegistrar s_BillboardRegistration(&InitCallback, &CleanupCallback, 1, nullptr);
}

void InitializeBillboardSupport()
{
    s_FaceCameraPositionKeyword = GetShaderKeywordIndex("BILLBOARD_FACE_CAMERA_POS");
}

int GetBillboardFaceCameraPositionKeyword()
{
    if (s_FaceCameraPositionKeyword < 0)
        InitializeBillboardSupport();
    return s_FaceCameraPositionKeyword;
}

void CalculateBillboardProperties(const Matrix4x4f& view, Vector3f& tangent, Vector3f& normal, float& angle)
{
    Matrix4x4f transposed = view;
    transposed.Transpose();
    // Elements 8, 9 and 10 of the transpose are elements 2, 6 and 10 of the view matrix.
    const Vector3f forward(transposed[8], transposed[9], transposed[10]);
    Vector3f t(-forward.z, 0.0f, forward.x);
    // Looking straight up or down leaves no horizontal forward: the side axis as it is.
    if (SqrMagnitude(t) <= 1e-6f)
        t = Vector3f(transposed[0], transposed[1], transposed[2]);
    else
        t = Normalize(t);
    tangent = t;
    normal = Normalize(Vector3f(t.z, 0.0f, -t.x));
    // Forward (0, 0, 1) gives t = (-1, 0, 0), normal (0, 0, 1) and angle pi/2. Forward (0, 0, -1)
    // gives -pi/2, which the next step lifts to 3 pi/2.
    angle = std::atan2(-t.x, t.z);
    if (angle < 0.0f)
        angle += 6.2831855f;
}

float SetBillboardShaderParameters(ShaderKeywordSet& keywords, BuiltinShaderParamValues& params, bool faceCameraPosition,
                                   const Matrix4x4f& view, const Vector3f& cameraPosition)
{
    const int keyword = GetBillboardFaceCameraPositionKeyword();
    if (faceCameraPosition)
        keywords.Enable(keyword);
    else
        keywords.Disable(keyword);
    Vector3f tangent, normal;
    float angle = 0.0f;
    CalculateBillboardProperties(view, tangent, normal, angle);
    params.GetVector(kBuiltinVectorBillboardNormal) = Vector4f(normal.x, normal.y, normal.z, 0.0f);
    params.GetVector(kBuiltinVectorBillboardTangent) = Vector4f(tangent.x, tangent.y, tangent.z, 0.0f);
    params.GetVector(kBuiltinVectorBillboardCameraParams) = Vector4f(cameraPosition.x, cameraPosition.y, cameraPosition.z, angle);
    return angle;
}

BillboardShaderParameterScope::BillboardShaderParameterScope(ShaderKeywordSet& keywords, BuiltinShaderParamValues& params)
    : m_Keywords(keywords), m_Params(params), m_KeywordWasOn(keywords.IsEnabled(GetBillboardFaceCameraPositionKeyword()))
{
    // Relies on the three vector indices being consecutive, 115 to 117. Saving here rather than in
    // Set means that repeated Set calls still lead back to the state at construction.
    for (int i = 0; i < 3; ++i)
        m_Saved[i] = params.GetVector(kBuiltinVectorBillboardNormal + i);
}

BillboardShaderParameterScope::~BillboardShaderParameterScope()
{
    // Without a Set call nothing is written back, so changes made elsewhere during the scope
    // survive.
    if (!m_Changed)
        return;
    const int keyword = GetBillboardFaceCameraPositionKeyword();
    if (m_KeywordWasOn)
        m_Keywords.Enable(keyword);
    else
        m_Keywords.Disable(keyword);
    for (int i = 0; i < 3; ++i)
        m_Params.GetVector(kBuiltinVectorBillboardNormal + i) = m_Saved[i];
}

float BillboardShaderParameterScope::Set(bool faceCameraPosition, const Matrix4x4f& view, const Vector3f& cameraPosition)
{
    const float angle = SetBillboardShaderParameters(m_Keywords, m_Params, faceCameraPosition, view, cameraPosition);
    m_Changed = true;
    return angle;
}
