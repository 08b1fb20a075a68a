#pragma once

struct BuiltinShaderParamValues;

// Writes the time ("_Time", "_SinTime", "_CosTime", "_PiTime", "palvo_DeltaTime") and colour-space
// ("palvo_ColorSpace...") built-in vectors into the current device's block. A negative time
// means the time manager's current time; the delta times are the time manager's.
void SetBuiltinTimeAndColorSpaceParams(float time);
// The same with every input given: delta times are clamped to [0.005, 0.2].
void SetBuiltinTimeAndColorSpaceValues(BuiltinShaderParamValues& values, float time, float deltaTime, float smoothDeltaTime, bool linear);
