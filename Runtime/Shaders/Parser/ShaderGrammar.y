%{
// The shader language: one LALR(1) parse with no error recovery. Render state goes into a stack
// of state blocks so that category, subshader and pass each work on a copy of their enclosure.
#include <cstring>
#include <string>
#include <utility>

#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Graphics/BuiltinShaderParams.h"
#include "Runtime/Shaders/Parser/ShaderParserInternal.h"
#include "Runtime/Shaders/Parser/ShaderParseActions.h"
#include "Runtime/Utilities/Word.h"

#define YYSTYPE_IS_TRIVIAL 1
%}

%define api.prefix {palvo_shader_yy}
%define api.token.prefix {SHADER_TOK_}
%define parse.error simple

%code requires {
#include "Runtime/Shaders/Parser/ShaderParserInternal.h"
}

%code {
int palvo_shader_yylex();
static void palvo_shader_yyerror(const char* message) { ReportShaderParseError(message); }
}

%union {
    ShaderTokenValue token;
    ParserValue value;
    int32_t integer;
}

%token PROPERTIES RANGE BINDCHANNELS TAGS LOD SHADER SUBSHADER CATEGORY FALLBACK DEPENDENCY CUSTOMEDITOR
%token SEPARATESPECULAR OFFSET NAME ZWRITE ALPHATOMASK CULL MATERIAL AMBIENT DIFFUSE SPECULAR EMISSION
%token SHININESS LIGHTING GPUPROGRAMID ON OFF COLOR BIND ZTEST ALPHATEST FOG STENCIL COLORMATERIAL BLEND
%token BLENDOP PASS GRABPASS USEPASS PROGRAM SUBPROGRAM SETTEXTURE FLOAT VECTOR MATRIX MATRIXHALF KEYWORDS
%token CONSTBUFFER BINDCB SETBUFFER GPUPROGRAMINDEX VECTORINT SCALARINT VECTORBOOL SCALARBOOL VECTORHALF
%token SCALARHALF VECTORSHORT SCALARSHORT CONSTANTCOLOR COMBINE ONE QUAD DOUBLE LERP DOT3 DOT3RGBA
%token LIGHTMAPMODE TEXGEN MODE DENSITY REF READMASK WRITEMASK COMP COMPFRONT COMPBACK STENCILPASS FAIL
%token ZFAIL PASSFRONT FAILFRONT ZFAILFRONT PASSBACK FAILBACK ZFAILBACK
%token <token> COLORMASK CHANNEL COMPAREFUNC TEXGENMODE CULLFACE BLENDFACTOR BLENDOPVALUE TEXDIM
%token <token> COMBINERSOURCE FOGMODE STENCILOP COLORMATERIALMODE
%token <token> NUMBER STRING IDENT BRACKETED

%type <value> value onoff compare_value blend_factor blend_op stencil_op cull_face
%type <integer> combiner combiner_source scale

%%

shader:
    SHADER STRING {
        gShaderParse.result->name = $2.text;
        VozoreVar::SetCurrentShaderName($2.text);
        FreeShaderTempString($2.text);
    } '{' opt_properties body_items '}'
    ;

opt_properties:
    %empty
    | PROPERTIES '{' property_items '}'
    ;

property_items:
    %empty
    | property_items property
    ;

property:
    attributes IDENT '(' STRING ',' {
        ShaderParse::property.name = $2.text;
        ShaderParse::property.description = $4.text;
        FreeShaderTempString($2.text);
        FreeShaderTempString($4.text);
    } property_kind {
        gShaderParse.result->properties.push_back(std::move(ShaderParse::property));
    }
    ;

attributes:
    %empty { ShaderParse::property = ParserProperty(); }
    | attributes BRACKETED { ShaderParse::AddPropertyAttribute($2.text); FreeShaderTempString($2.text); }
    ;

property_kind:
    COLOR ')' '=' vector { ShaderParse::SetPropertyVector(ParserProperty::kColor); }
    | VECTOR ')' '=' vector { ShaderParse::SetPropertyVector(ParserProperty::kVector); }
    | FLOAT ')' '=' vector { ShaderParse::SetPropertyVector(ParserProperty::kVector); }
    | FLOAT ')' '=' NUMBER {
        ShaderParse::property.kind = ParserProperty::kFloat;
        ShaderParse::property.defaults[0] = $4.number;
    }
    | RANGE '(' NUMBER ',' NUMBER ')' ')' '=' NUMBER {
        ShaderParse::property.kind = ParserProperty::kRange;
        ShaderParse::property.defaults[0] = $9.number;
        ShaderParse::property.defaults[1] = $3.number;
        ShaderParse::property.defaults[2] = $5.number;
    }
    | TEXDIM ')' '=' STRING texture_options_block {
        ShaderParse::property.kind = ParserProperty::kTexture;
        ShaderParse::property.textureDimension = $1.code;
        ShaderParse::property.defaultTexture = $4.text;
        FreeShaderTempString($4.text);
    }
    ;

vector:
    '(' NUMBER ',' NUMBER ',' NUMBER ')' { ShaderParse::SetVector($2.number, $4.number, $6.number, 1.0f); }
    | '(' NUMBER ',' NUMBER ',' NUMBER ',' NUMBER ')' { ShaderParse::SetVector($2.number, $4.number, $6.number, $8.number); }
    ;

texture_options_block:
    %empty
    | '{' texture_options '}'
    ;

texture_options:
    %empty
    | texture_options texture_option
    ;

texture_option:
    TEXDIM
    | TEXGEN TEXGENMODE { ShaderParse::Warning("Fixed function TexGen used; it doesn't do anything now"); }
    | MATRIX BRACKETED { ShaderParse::MatrixWarning($2.text); FreeShaderTempString($2.text); }
    | LIGHTMAPMODE
    ;

body_items:
    %empty
    | body_items category
    | body_items subshader
    | body_items FALLBACK STRING { gShaderParse.result->fallbackName = $3.text; FreeShaderTempString($3.text); }
    | body_items FALLBACK STRING ',' NUMBER { gShaderParse.result->fallbackName = $3.text; FreeShaderTempString($3.text); }
    | body_items FALLBACK OFF { gShaderParse.result->fallbackOff = true; }
    | body_items DEPENDENCY STRING '=' STRING {
        gShaderParse.result->dependencies.emplace_back($3.text, $5.text);
        FreeShaderTempString($3.text);
        FreeShaderTempString($5.text);
    }
    | body_items CUSTOMEDITOR STRING { gShaderParse.result->customEditorName = $3.text; FreeShaderTempString($3.text); }
    ;

category:
    CATEGORY '{' { ShaderParse::PushState(); } state_commands body_items '}' { ShaderParse::PopState(); }
    ;

subshader:
    SUBSHADER '{' { ShaderParse::PushState(); } subshader_items '}' { ShaderParse::EndSubShader(); }
    ;

subshader_items:
    state_commands any_pass
    | subshader_items state_commands any_pass
    ;

any_pass:
    PASS '{' { ShaderParse::BeginPass(); } state_commands texture_stages '}' { ShaderParse::EndPass(); }
    | USEPASS STRING {
        ShaderParse::passes.push_back(new VozoreVar::ParserUsePass($2.text));
        FreeShaderTempString($2.text);
    }
    | GRABPASS '{' { ShaderParse::BeginGrabPass(); } grab_items '}' { ShaderParse::EndGrabPass(); }
    ;

grab_items:
    %empty
    | grab_items grab_item
    ;

grab_item:
    TAGS '{' { ShaderParse::tagList.clear(); } tag_items '}' {
        for (const auto& tag : ShaderParse::tagList)
            ShaderParse::grabPass->tags[tag.first] = tag.second;
    }
    | NAME STRING { ShaderParse::grabPass->name = ShaderParse::UpperCase($2.text); FreeShaderTempString($2.text); }
    | STRING { ShaderParse::grabPass->textureName = $1.text; FreeShaderTempString($1.text); }
    ;

// Items written into the list rule itself: one reduction per item.
state_commands:
    %empty
    | state_commands LOD NUMBER { ShaderParse::Top().lod = ShaderParse::ToInt($3.number); }
    | state_commands NAME STRING { ShaderParse::Top().name = ShaderParse::UpperCase($3.text); FreeShaderTempString($3.text); }
    | state_commands TAGS '{' { ShaderParse::tagList.clear(); } tag_items '}' {
        for (const auto& tag : ShaderParse::tagList)
            ShaderParse::Top().tags.insert(tag);
    }
    | state_commands BINDCHANNELS '{' channel_bindings '}'
    | state_commands MATERIAL '{' { ShaderParse::PushState(); } material_items '}' { ShaderParse::PopMaterial(); }
    | state_commands FOG '{' { ShaderParse::PushState(); } fog_items '}' { ShaderParse::PopFog(); }
    | state_commands STENCIL '{' { ShaderParse::PushState(); } stencil_items '}' { ShaderParse::PopStencil(); }
    | state_commands COLOR color { ShaderParse::Top().color = ShaderParse::color; }
    | state_commands LIGHTING onoff { ShaderParse::Top().lighting = $3.val != 0; }
    | state_commands SEPARATESPECULAR onoff { ShaderParse::Top().separateSpecular = $3.val != 0; }
    | state_commands COLORMATERIAL COLORMATERIALMODE { ShaderParse::Top().colorMaterial = $3.code; }
    | state_commands ALPHATOMASK onoff { ShaderParse::Top().alphaToMask = $3; }
    | state_commands ALPHATOMASK BRACKETED { ShaderParse::Top().alphaToMask = ShaderParse::Reference($3.text); }
    | state_commands ZTEST compare_value { ShaderParse::Top().zTest = $3; }
    | state_commands ZTEST ON { ShaderParse::Top().zTest = ParserValue::Literal(4); }
    | state_commands ZTEST OFF { ShaderParse::Top().zTest = ParserValue::Literal(0); }
    | state_commands ZWRITE onoff { ShaderParse::Top().zWrite = $3; }
    | state_commands ZWRITE BRACKETED { ShaderParse::Top().zWrite = ShaderParse::Reference($3.text); }
    | state_commands COLORMASK COLORMASK { ShaderParse::Top().colorMask = ParserValue::Literal(static_cast<float>($3.code)); }
    | state_commands COLORMASK BRACKETED { ShaderParse::Top().colorMask = ShaderParse::Reference($3.text); }
    | state_commands COLORMASK OFF { ShaderParse::Top().colorMask = ParserValue::Literal(0); }
    | state_commands ALPHATEST compare_value value {
        ShaderParse::Top().alphaTest = ShaderParse::ToInt($3.val);
        ShaderParse::Top().alphaTestRef = $4;
    }
    | state_commands ALPHATEST ON value {
        ShaderParse::Top().alphaTest = 4;
        ShaderParse::Top().alphaTestRef = $4;
    }
    | state_commands ALPHATEST OFF { ShaderParse::Top().alphaTest = 0; }
    | state_commands CULL cull_face { ShaderParse::Top().cull = $3; }
    | state_commands CULL OFF { ShaderParse::Top().cull = ParserValue::Literal(0); }
    | state_commands BLEND blend_factor blend_factor {
        ShaderParse::Top().srcBlend = ShaderParse::Top().srcBlendAlpha = $3;
        ShaderParse::Top().destBlend = ShaderParse::Top().destBlendAlpha = $4;
    }
    | state_commands BLEND blend_factor blend_factor ',' blend_factor blend_factor {
        ShaderParse::Top().srcBlend = $3;
        ShaderParse::Top().destBlend = $4;
        ShaderParse::Top().srcBlendAlpha = $6;
        ShaderParse::Top().destBlendAlpha = $7;
    }
    | state_commands BLEND OFF {
        ShaderParse::Top().srcBlend = ShaderParse::Top().srcBlendAlpha = ParserValue::Literal(1);
        ShaderParse::Top().destBlend = ShaderParse::Top().destBlendAlpha = ParserValue::Literal(0);
    }
    | state_commands BLENDOP blend_op { ShaderParse::Top().blendOp = ShaderParse::Top().blendOpAlpha = $3; }
    | state_commands BLENDOP blend_op ',' blend_op {
        ShaderParse::Top().blendOp = $3;
        ShaderParse::Top().blendOpAlpha = $5;
    }
    | state_commands OFFSET value ',' value {
        ShaderParse::Top().offsetFactor = $3;
        ShaderParse::Top().offsetUnits = $5;
    }
    | state_commands GPUPROGRAMID NUMBER { ShaderParse::Top().gpuProgramID = ShaderParse::ToInt($3.number); }
    | state_commands PROGRAM STRING '{' { ShaderParse::BeginProgram(); } sub_programs '}' {
        ShaderParse::EndProgram($3.text);
        FreeShaderTempString($3.text);
    }
    ;


value:
    NUMBER { $$ = ParserValue::Literal($1.number); }
    | BRACKETED { $$ = ShaderParse::Reference($1.text); }
    ;

onoff:
    ON { $$ = ParserValue::Literal(1); }
    | OFF { $$ = ParserValue::Literal(0); }
    ;

compare_value:
    COMPAREFUNC { $$ = ParserValue::Literal(static_cast<float>($1.code)); }
    | BRACKETED { $$ = ShaderParse::Reference($1.text); }
    ;

blend_factor:
    BLENDFACTOR { $$ = ParserValue::Literal(static_cast<float>($1.code)); }
    | BRACKETED { $$ = ShaderParse::Reference($1.text); }
    ;

blend_op:
    BLENDOPVALUE { $$ = ParserValue::Literal(static_cast<float>($1.code)); }
    | BRACKETED { $$ = ShaderParse::Reference($1.text); }
    ;

stencil_op:
    STENCILOP { $$ = ParserValue::Literal(static_cast<float>($1.code)); }
    | BRACKETED { $$ = ShaderParse::Reference($1.text); }
    ;

cull_face:
    CULLFACE { $$ = ParserValue::Literal(static_cast<float>($1.code)); }
    | BRACKETED { $$ = ShaderParse::Reference($1.text); }
    ;

color:
    '(' value ',' value ',' value ')' { ShaderParse::color = ParserColorValue{$2, $4, $6, ParserValue::Literal(1), -1}; }
    | '(' value ',' value ',' value ',' value ')' { ShaderParse::color = ParserColorValue{$2, $4, $6, $8, -1}; }
    | BRACKETED {
        ShaderParse::color = ParserColorValue::Literal(0, 0, 0, 0);
        ShaderParse::color.ref = ShaderParse::Reference($1.text).ref;
    }
    ;

tag_items:
    %empty
    | tag_items IDENT '=' IDENT { ShaderParse::AddTag($2.text, $4.text); }
    | tag_items STRING '=' STRING { ShaderParse::AddTag($2.text, $4.text); }
    ;

channel_bindings:
    channel_binding
    | channel_bindings channel_binding
    ;

channel_binding:
    BIND STRING ',' CHANNEL { ShaderParse::BindChannel($2.text, $4.code); FreeShaderTempString($2.text); }
    ;

material_items:
    %empty
    | material_items material_item
    ;

material_item:
    AMBIENT color { ShaderParse::Top().ambient = ShaderParse::color; }
    | DIFFUSE color { ShaderParse::Top().diffuse = ShaderParse::color; }
    | SPECULAR color { ShaderParse::Top().specular = ShaderParse::color; }
    | EMISSION color { ShaderParse::Top().emission = ShaderParse::color; }
    | SHININESS value { ShaderParse::Top().shininess = $2; }
    ;

fog_items:
    %empty
    | fog_items fog_item
    ;

fog_item:
    COLOR color { ShaderParse::Top().fogColor = ShaderParse::color; }
    | MODE FOGMODE { ShaderParse::Top().fogMode = $2.code; }
    | DENSITY value { ShaderParse::Top().fogDensity = $2; }
    | RANGE value ',' value {
        ShaderParse::Top().fogStart = $2;
        ShaderParse::Top().fogEnd = $4;
    }
    ;

stencil_items:
    %empty
    | stencil_items REF value { ShaderParse::Top().stencilRef = $3; }
    | stencil_items READMASK value { ShaderParse::Top().stencilReadMask = $3; }
    | stencil_items WRITEMASK value { ShaderParse::Top().stencilWriteMask = $3; }
    | stencil_items COMP compare_value { ShaderParse::Top().stencilOp.comp = $3; }
    | stencil_items COMPFRONT compare_value { ShaderParse::Top().stencilOpFront.comp = $3; }
    | stencil_items COMPBACK compare_value { ShaderParse::Top().stencilOpBack.comp = $3; }
    | stencil_items STENCILPASS stencil_op { ShaderParse::Top().stencilOp.pass = $3; }
    | stencil_items FAIL stencil_op { ShaderParse::Top().stencilOp.fail = $3; }
    | stencil_items ZFAIL stencil_op { ShaderParse::Top().stencilOp.zFail = $3; }
    | stencil_items PASSFRONT stencil_op { ShaderParse::Top().stencilOpFront.pass = $3; }
    | stencil_items FAILFRONT stencil_op { ShaderParse::Top().stencilOpFront.fail = $3; }
    | stencil_items ZFAILFRONT stencil_op { ShaderParse::Top().stencilOpFront.zFail = $3; }
    | stencil_items PASSBACK stencil_op { ShaderParse::Top().stencilOpBack.pass = $3; }
    | stencil_items FAILBACK stencil_op { ShaderParse::Top().stencilOpBack.fail = $3; }
    | stencil_items ZFAILBACK stencil_op { ShaderParse::Top().stencilOpBack.zFail = $3; }
    ;

sub_programs:
    %empty
    | sub_programs SUBPROGRAM STRING '{' { ShaderParse::BeginSubProgram($3.text); FreeShaderTempString($3.text); } sub_program_statements '}' {
        ShaderParse::EndSubProgram();
    }
    | sub_programs SUBPROGRAM '{' { ShaderParse::BeginSubProgram(nullptr); } sub_program_statements '}' { ShaderParse::EndSubProgram(); }
    ;

sub_program_statements:
    %empty
    | sub_program_statements STRING { ShaderParse::SetSource($2.text); }
    | sub_program_statements GPUPROGRAMINDEX NUMBER { if (ShaderParse::subProgram) ShaderParse::subProgram->gpuProgramIndex = ShaderParse::ToInt($3.number); }
    | sub_program_statements BIND STRING CHANNEL {
        if (ShaderParse::subProgram)
            ShaderParse::subProgram->channels.Bind(GetShaderChannelFromName($3.text), $4.code);
        FreeShaderTempString($3.text);
    }
    | sub_program_statements FLOAT NUMBER BRACKETED { ShaderParse::ValueParam($4.text, kParserValueFloat, $3.number, 1); }
    | sub_program_statements VECTOR NUMBER BRACKETED { ShaderParse::ValueParam($4.text, kParserValueFloat, $3.number, 4); }
    | sub_program_statements VECTOR NUMBER BRACKETED NUMBER {
        ShaderParse::ValueParam($4.text, kParserValueFloat, $3.number, ShaderParse::CountOr($5.number, 4));
    }
    | sub_program_statements SCALARINT NUMBER BRACKETED { ShaderParse::ValueParam($4.text, kParserValueInt, $3.number, 1); }
    | sub_program_statements SCALARBOOL NUMBER BRACKETED { ShaderParse::ValueParam($4.text, kParserValueBool, $3.number, 1); }
    | sub_program_statements SCALARHALF NUMBER BRACKETED { ShaderParse::ValueParam($4.text, kParserValueHalf, $3.number, 1); }
    | sub_program_statements SCALARSHORT NUMBER BRACKETED { ShaderParse::ValueParam($4.text, kParserValueShort, $3.number, 1); }
    | sub_program_statements VECTORINT NUMBER BRACKETED NUMBER { ShaderParse::ValueParam($4.text, kParserValueInt, $3.number, ShaderParse::ToInt($5.number)); }
    | sub_program_statements VECTORBOOL NUMBER BRACKETED NUMBER { ShaderParse::ValueParam($4.text, kParserValueBool, $3.number, ShaderParse::ToInt($5.number)); }
    | sub_program_statements VECTORHALF NUMBER BRACKETED NUMBER { ShaderParse::ValueParam($4.text, kParserValueHalf, $3.number, ShaderParse::ToInt($5.number)); }
    | sub_program_statements VECTORSHORT NUMBER BRACKETED NUMBER { ShaderParse::ValueParam($4.text, kParserValueShort, $3.number, ShaderParse::ToInt($5.number)); }
    | sub_program_statements MATRIX NUMBER BRACKETED { ShaderParse::MatrixParam($4.text, kParserValueFloat, $3.number, 4); }
    | sub_program_statements MATRIX NUMBER BRACKETED NUMBER {
        ShaderParse::MatrixParam($4.text, kParserValueFloat, $3.number, ShaderParse::CountOr($5.number, 4));
    }
    | sub_program_statements MATRIXHALF NUMBER BRACKETED { ShaderParse::MatrixParam($4.text, kParserValueHalf, $3.number, 4); }
    | sub_program_statements MATRIXHALF NUMBER BRACKETED NUMBER {
        ShaderParse::MatrixParam($4.text, kParserValueHalf, $3.number, ShaderParse::CountOr($5.number, 4));
    }
    | sub_program_statements SETTEXTURE NUMBER BRACKETED TEXDIM {
        int index = ShaderParse::ToInt($3.number);
        ShaderParse::TextureParam($4.text, index, index, $5.code);
    }
    | sub_program_statements SETTEXTURE NUMBER BRACKETED TEXDIM NUMBER {
        int index = ShaderParse::ToInt($3.number);
        ShaderParse::TextureParam($4.text, index, ShaderParse::CountOr($6.number, index), $5.code);
    }
    | sub_program_statements SETTEXTURE BRACKETED TEXDIM {
        int index = ShaderParse::subProgram ? static_cast<int>(ShaderParse::subProgram->textureParams.size()) : 0;
        ShaderParse::TextureParam($3.text, index, index, $4.code);
    }
    | sub_program_statements KEYWORDS '{' { if (ShaderParse::subProgram) ShaderParse::subProgram->keywords.Reset(); } keyword_names '}'
    | sub_program_statements CONSTBUFFER STRING NUMBER {
        if (ShaderParse::subProgram)
            ShaderParse::subProgram->constantBuffers.push_back(ParserConstantBuffer{$3.text, ShaderParse::ToInt($4.number), {}, {}});
        FreeShaderTempString($3.text);
    }
    | sub_program_statements BINDCB STRING NUMBER {
        if (ShaderParse::subProgram)
            ShaderParse::subProgram->constantBufferBindings.push_back(ParserConstantBufferBinding{$3.text, ShaderParse::ToInt($4.number)});
        FreeShaderTempString($3.text);
    }
    | sub_program_statements SETBUFFER NUMBER BRACKETED {
        if (ShaderParse::subProgram)
            ShaderParse::subProgram->bufferParams.push_back(ParserBufferParam{$4.text, ShaderParse::ToInt($3.number)});
        FreeShaderTempString($4.text);
    }
    ;

keyword_names:
    STRING { ShaderParse::AddKeyword($1.text); }
    | keyword_names STRING { ShaderParse::AddKeyword($2.text); }
    ;

texture_stages:
    %empty
    | texture_stages texture_stage
    ;

texture_stage:
    SETTEXTURE BRACKETED {
        ShaderParse::stage = ParserTextureStage();
        ShaderParse::stage.texture = ShaderParse::Reference($2.text).ref;
    } stage_block { ShaderParse::stages.push_back(ShaderParse::stage); }
    ;

stage_block:
    %empty
    | '{' stage_items '}'
    ;

stage_items:
    %empty
    | stage_items stage_item
    ;

stage_item:
    CONSTANTCOLOR color {
        ShaderParse::stage.constantColor = ShaderParse::color;
        ShaderParse::stage.hasConstantColor = true;
    }
    | COMBINE combiner { ShaderParse::stage.colorCombiner = $2; ShaderParse::stage.alphaCombiner = $2; }
    | COMBINE combiner ',' combiner { ShaderParse::stage.colorCombiner = $2; ShaderParse::stage.alphaCombiner = ShaderParse::AlphaForm($4); }
    | MATRIX BRACKETED {
        if (std::strcmp($2.text, "palvo_LightmapMatrix") == 0)
            ShaderParse::stage.lightmapMatrix = true;
        else
            ShaderParse::MatrixWarning($2.text);
        FreeShaderTempString($2.text);
    }
    ;

combiner_source:
    COMBINERSOURCE { $$ = $1.code; }
    | ONE '-' COMBINERSOURCE { $$ = $3.code + 8; }
    ;

scale:
    %empty { $$ = 1; }
    | DOUBLE { $$ = 2; }
    | QUAD { $$ = 4; }
    ;

combiner:
    combiner_source scale { $$ = ShaderParse::Combiner($2, $1, kCombineReplace, 0, 0); }
    | combiner_source '+' combiner_source scale { $$ = ShaderParse::Combiner($4, $1, kCombineAdd, $3, 0); }
    | combiner_source '-' combiner_source scale { $$ = ShaderParse::Combiner($4, $1, kCombineSubtract, $3, 0); }
    | combiner_source '+' '-' combiner_source scale {
        ShaderParse::Warning("Support for SetTexture combiner +- has been removed");
        $$ = ShaderParse::Combiner($5, $1, kCombineAdd, $4, 0);
    }
    | combiner_source DOT3 combiner_source scale {
        ShaderParse::Warning("Support for SetTexture combiner dot3 has been removed");
        $$ = ShaderParse::Combiner($4, $1, kCombineAdd, $3, 0);
    }
    | combiner_source DOT3RGBA combiner_source scale {
        ShaderParse::Warning("Support for SetTexture combiner dot3rgba has been removed");
        $$ = ShaderParse::Combiner($4, $1, kCombineAdd, $3, 0);
    }
    | combiner_source LERP '(' combiner_source ')' combiner_source scale {
        $$ = ShaderParse::Combiner($7, $1, kCombineLerp, $6, $4);
    }
    | combiner_source '*' combiner_source scale { $$ = ShaderParse::Combiner($4, $1, kCombineModulate, $3, 0); }
    | combiner_source '*' combiner_source '+' combiner_source scale {
        $$ = ShaderParse::Combiner($6, $1, kCombineMultiplyAdd, $3, $5);
    }
    | combiner_source '*' combiner_source '+' '-' combiner_source scale {
        ShaderParse::Warning("Support for SetTexture combiner *+- has been removed");
        $$ = ShaderParse::Combiner($7, $1, kCombineMultiplyAdd, $3, $6);
    }
    | combiner_source '*' combiner_source '-' combiner_source scale {
        ShaderParse::Warning("Support for SetTexture combiner *- has been removed");
        $$ = ShaderParse::Combiner($6, $1, kCombineMultiplyAdd, $3, $5);
    }
    ;

%%

int palvo_shader_yylex()
{
    int token = NextShaderToken();
    palvo_shader_yylval.token = gShaderTokenValue;
    return token;
}

int ParseShaderTokens()
{
    return palvo_shader_yyparse();
}
