// Hidden/Internal-Clear, fragment stage: the vertices' colour.
#include <metal_stdlib>
using namespace metal;
struct VertexOut { float4 position [[position]]; float4 v_Color; };
fragment half4 xlatMtlMain(VertexOut in [[stage_in]]) {
    return half4(in.v_Color);
}
