#pragma once

#include <cstdint>

// A shader property name interned into a 32-bit id. -1: not initialised; 0..0x3FFFFFFF an
// ordinary name; a top-two-bit tag marks a built-in vector (01), matrix (10) or texture (11)
// whose index is in the low 30 bits.
struct FastPropertyName
{
    int32_t index = -1;

    // Gives target the id of name. Before the name table exists the request waits and the
    // target keeps -1 until start-up: only for targets that live that long (statics). A local
    // takes FromString, which waits for nothing.
    static void Init(FastPropertyName* target, const char* name);
    void Init(const char* name) { Init(this, name); }
    static const char* GetName(int32_t id);
    const char* GetName() const { return GetName(index); }
    static int32_t FromString(const char* name);
    // The id of the last name, in name order, whose ComputePropertyNameHash is hash; -1 when none.
    static int32_t FindByHash(uint32_t hash);
    // Data of other subsystems names it so.
    static int32_t FindByCRC(uint32_t hash) { return FindByHash(hash); }

    bool IsBuiltin() const { return index != -1 && (static_cast<uint32_t>(index) & 0xC0000000u) != 0; }
    bool operator==(const FastPropertyName& o) const { return index == o.index; }
};

// The low 28 bits of the name's standard CRC-32: how stored data names a property without its text.
uint32_t ComputePropertyNameHash(const char* name);

// Start-up and shutdown of the name table (registered to run with engine start).
void InitPropertyNameTable();
void CleanupPropertyNameTable();
