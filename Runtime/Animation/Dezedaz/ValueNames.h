#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Animation/Dezedaz/Memory.h"

// Values the runtime addresses by the CRC-32 of a name: the fixed table of predefined value
// names, and the constant that says which identifier lives at which place of a value array.
namespace dezedaz
{
// The standard CRC-32 of a text (without its terminator).
uint32_t CRC32OfText(const char* text, size_t length);
uint32_t CRC32OfText(const char* text);

// The shared CRC-32 table is zlib's, ready from the start: nothing to fill.
inline void InitializeCRC32Table() {}

struct ValueName
{
    uint32_t id;
    const char* name;
};

constexpr int kValueNameCount = 103;
// Indices other code refers to.
enum ValueNameIndex : int
{
    kGravityWeightValueName = 43,
    kPositionXValueName = 92,
    kQuaternionXValueName = 95,
    kScaleXValueName = 99,
};

// Built on first use (from any thread) and unchanged afterwards.
const ValueName* GetValueNameTable();
// The identifier of entry index (0 to 102).
uint32_t GetValueNameId(int index);
// The animator's name for the same lookup.
inline uint32_t GetAnimatorConstantNameID(int index) { return GetValueNameId(index); }

// One place of a value array: the value's identifier, the CRC-32 of its value name, its kind and
// its index within its kind.
struct ValueConstant
{
    static constexpr const char* kTransferTypeName = "ValueConstant";
    static constexpr size_t kStreamedSize = 16;
    uint32_t m_ID = 0;
    uint32_t m_TypeID = 0;
    uint32_t m_Type = 10;
    uint32_t m_Index = 0;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_TypeID, "m_TypeID");
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_Index, "m_Index");
    }
};

struct ValueArrayConstant
{
    static constexpr const char* kTransferTypeName = "ValueArrayConstant";
    uint32_t m_Count = 0;
    OffsetPtr<ValueConstant> m_ValueArray;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Sets the count and, for a count above 0, allocates the entries: entry i {0, 0, type, i}.
void InitValueArrayConstant(ValueArrayConstant* constant, uint32_t type, uint32_t count, memory::Allocator& allocator);
ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t count, memory::Allocator& allocator);
// A new constant with copies of the first count entries.
ValueArrayConstant* CopyValueArrayConstant(const ValueArrayConstant* constant, uint32_t count, memory::Allocator& allocator);
void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator);
// The first entry whose identifier is id, or -1 (also for a null constant).
int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id);
}  // namespace dezedaz
