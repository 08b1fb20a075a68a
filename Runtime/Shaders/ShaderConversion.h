#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Shaders/ShaderParserTypes.h"
#include "Runtime/Shaders/VozoreVarPassState.h"
#include "Runtime/Shaders/VozoreVarProgram.h"
#include "Runtime/Shaders/VozoreVarShader.h"

class Shader;

// Parsed shaders into runtime shaders. dependencies: the shader asset's list of shader instance
// ids; with resolveThroughList names are found in it, else the list is rebuilt.
VozoreVar::RuntimeShader* ConvertParsedShader(const ParserShader& parsed, std::vector<int32_t>& dependencies, bool resolveThroughList,
                                              VozoreVar::ShaderErrors& errors, Shader* shader);
VozoreVar::SubShader* ConvertParsedSubShader(const ParserSubShader& parsed, std::vector<int32_t>& dependencies, bool resolveThroughList,
                                             VozoreVar::ShaderErrors& errors, Shader* shader);
VozoreVar::Pass* ConvertParsedPass(const VozoreVar::ParserPass& parsed, Shader* shader);
VozoreVar::Pass* ConvertParsedGrabPass(const VozoreVar::ParserGrabPass& parsed);
void ConvertParsedPassState(VozoreVar::PassState& state, const ParserShaderState& parsed, std::vector<int32_t>& usedProperties);
// A fallback or dependency shader by name: in the list only, or through the script mapper (the
// found shader then joins the list once). Defined with the script mapper.
Shader* FindDependencyShader(const std::string& name, std::vector<int32_t>& dependencies, bool resolveThroughList);

// GPU programs from sub-program records; records naming a stored variant read it from the shader.
VozoreVar::Program* CreateShaderProgram(const ParserSubProgramList& records, int stage, int32_t gpuProgramID, std::vector<int32_t>* usedProperties,
                                        Shader* shader);
VozoreVar::SubProgram* CreateSubProgramFromParsed(const ParserSubProgram& record, std::vector<int32_t>* usedProperties, Shader* shader);
void AddParsedParameters(GpuProgramParameters& parameters, const std::vector<ParserMatrixParam>& matrices,
                         const std::vector<ParserValueParam>& values, int constantBuffer, std::vector<int32_t>* usedProperties);

// Parses and converts; the parse result goes to parsedOut (null when the parse failed) and
// belongs to the caller. Null when the text has errors or the shader keeps no subshader.
VozoreVar::RuntimeShader* CompileShaderText(const char* text, size_t length, std::vector<int32_t>& dependencies, bool resolveThroughList,
                                            ParserShader*& parsedOut, VozoreVar::ShaderErrors& errors, int apiKind, Shader* shader);
