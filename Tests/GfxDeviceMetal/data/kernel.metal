// A compute kernel where the fragment stage of "Sample/Unlit Color" belongs: the shading-language
// subset has no kernels, so the library does not compile and the player says where.
#include <metal_stdlib>
using namespace metal;

struct Globals { float4 _Color; };

// The kernel, at line 9.
kernel void xlatMtlMain(device float4* out [[buffer(0)]], uint id [[thread_position_in_grid]]) {
    out[id] = float4(1.0);
}
