#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/SharedString.h"

// Visitors that run a class's Transfer function outside the serialized-file streams: one that
// visits (and may rewrite) every object reference, and a writer/reader pair that copies an
// object's fields into another object of the same class through a memory stream of 256-byte
// blocks. Cloning and unused-asset collection use them; each class that takes part registers
// its Transfer function by ClassID (PALVO_REGISTER_REFERENCE_TRANSFER), and an object runs the
// function of its own class or of its nearest registered base.

// Maps one referenced instance ID to another (or marks it, returning it unchanged).
class InstanceIDRemapFunction
{
public:
    virtual int32_t VisitInstanceID(int32_t instanceID, int metaFlags) = 0;

protected:
    ~InstanceIDRemapFunction() = default;
};

template<class T, class V>
concept HasTransferFunction = requires(T& value, V& visitor) { value.Transfer(visitor); };

class ReferenceRemapVisitor
{
public:
    ReferenceRemapVisitor(unsigned flags, bool writeBack, InstanceIDRemapFunction* function)
        : m_Flags(flags), m_WriteBack(writeBack), m_Function(function) {}

    template<class T>
    void Transfer(T& value, const char* name, int metaFlags = 0)
    {
        (void)name;
        Visit(value, metaFlags);
    }
    void SetVersion(int) {}
    void Align() {}
    unsigned GetFlags() const { return m_Flags; }
    bool IsReading() const { return false; }
    bool IsWriting() const { return false; }
    bool IsVersionSmallerOrEqual(int) const { return false; }

private:
    template<class T>
    void Visit(PPtr<T>& reference, int metaFlags)
    {
        const int32_t id = m_Function->VisitInstanceID(reference.GetInstanceID(), metaFlags);
        if (m_WriteBack)
            reference.SetInstanceID(id);
    }
    template<class T>
    void Visit(ImmediatePtr<T>& reference, int metaFlags)
    {
        const int32_t id = m_Function->VisitInstanceID(reference.GetInstanceID(), metaFlags);
        if (m_WriteBack && id != reference.GetInstanceID())
            reference.SetFromInstanceID(id, m_Flags);
    }
    template<class T, class A>
    void Visit(std::vector<T, A>& values, int metaFlags)
    {
        for (T& v : values)
            Visit(v, metaFlags);
    }
    template<class T>
    void Visit(T& value, int)
    {
        if constexpr (HasTransferFunction<T, ReferenceRemapVisitor>)
            value.Transfer(*this);
    }

    unsigned m_Flags;
    bool m_WriteBack;
    InstanceIDRemapFunction* m_Function;
};

// A growable memory stream of 256-byte blocks, kept allocated until destroyed.
class BlockMemoryStream
{
public:
    static constexpr size_t kBlockSize = 256;

    explicit BlockMemoryStream(int32_t memoryLabel) : m_Label(memoryLabel) { m_Blocks.reserve(256); }
    ~BlockMemoryStream();
    BlockMemoryStream(const BlockMemoryStream&) = delete;
    BlockMemoryStream& operator=(const BlockMemoryStream&) = delete;

    void Write(size_t position, const void* data, size_t size);
    // False when the range lies past what was written.
    bool Read(size_t position, void* data, size_t size) const;
    void SetSize(size_t size) { m_Size = size; }
    size_t GetSize() const { return m_Size; }
    size_t GetBlockCount() const { return m_Blocks.size(); }

private:
    int32_t m_Label;
    size_t m_Size = 0;
    std::vector<uint8_t*> m_Blocks;
};

class CopyWriteVisitor
{
public:
    CopyWriteVisitor(BlockMemoryStream& stream, unsigned flags) : m_Stream(stream), m_Flags(flags) {}

    template<class T>
    void Transfer(T& value, const char* name, int metaFlags = 0)
    {
        (void)name;
        (void)metaFlags;
        Put(value);
    }
    void SetVersion(int) {}
    void Align() {}
    unsigned GetFlags() const { return m_Flags; }
    bool IsReading() const { return false; }
    bool IsWriting() const { return true; }
    bool IsVersionSmallerOrEqual(int) const { return false; }
    // Finishes the write: the stream's size is what was written.
    void Complete() { m_Stream.SetSize(m_Position); }

private:
    void Bytes(const void* data, size_t size)
    {
        m_Stream.Write(m_Position, data, size);
        m_Position += size;
    }
    template<class T>
    void Put(PPtr<T>& reference) { PutID(reference.GetInstanceID()); }
    template<class T>
    void Put(ImmediatePtr<T>& reference) { PutID(reference.GetInstanceID()); }
    void PutID(int32_t id) { Bytes(&id, sizeof(id)); }
    void Put(SharedString& text) { PutText(text.c_str()); }
    void Put(std::string& text) { PutText(text.c_str()); }
    void PutText(const char* text)
    {
        const uint32_t length = static_cast<uint32_t>(std::strlen(text));
        Bytes(&length, sizeof(length));
        Bytes(text, length);
    }
    template<class T, class A>
    void Put(std::vector<T, A>& values)
    {
        const uint32_t count = static_cast<uint32_t>(values.size());
        Bytes(&count, sizeof(count));
        for (T& v : values)
            Put(v);
    }
    template<class T>
    void Put(T& value)
    {
        if constexpr (HasTransferFunction<T, CopyWriteVisitor>)
            value.Transfer(*this);
        else
        {
            static_assert(std::is_trivially_copyable_v<T>, "a field type the copy stream cannot write");
            Bytes(&value, sizeof(T));
        }
    }

    BlockMemoryStream& m_Stream;
    unsigned m_Flags;
    size_t m_Position = 0;
};

class CopyReadVisitor
{
public:
    CopyReadVisitor(const BlockMemoryStream& stream, unsigned flags, int32_t memoryLabel)
        : m_Stream(stream), m_Flags(flags), m_Label(memoryLabel) {}

    template<class T>
    void Transfer(T& value, const char* name, int metaFlags = 0)
    {
        (void)name;
        (void)metaFlags;
        Get(value);
    }
    void SetVersion(int) {}
    void Align() {}
    unsigned GetFlags() const { return m_Flags; }
    bool IsReading() const { return true; }
    bool IsWriting() const { return false; }
    bool IsVersionSmallerOrEqual(int) const { return false; }
    // False once a read went past the written data (the rest of the fields keep their values).
    bool IsValid() const { return m_Valid; }

private:
    bool Bytes(void* data, size_t size)
    {
        if (!m_Valid || !m_Stream.Read(m_Position, data, size))
            return m_Valid = false;
        m_Position += size;
        return true;
    }
    template<class T>
    void Get(PPtr<T>& reference)
    {
        int32_t id = 0;
        if (Bytes(&id, sizeof(id)))
            reference.SetInstanceID(id);
    }
    template<class T>
    void Get(ImmediatePtr<T>& reference)
    {
        int32_t id = 0;
        if (Bytes(&id, sizeof(id)))
            reference.SetFromInstanceID(id, m_Flags);
    }
    void Get(SharedString& text)
    {
        std::string value;
        if (GetText(value))
            text.Assign(value.c_str(), m_Label);
    }
    void Get(std::string& text) { GetText(text); }
    bool GetText(std::string& out);
    template<class T, class A>
    void Get(std::vector<T, A>& values)
    {
        uint32_t count = 0;
        if (!Bytes(&count, sizeof(count)) || count > m_Stream.GetSize())
        {
            m_Valid = false;
            return;
        }
        values.resize(count);
        for (T& v : values)
            Get(v);
    }
    template<class T>
    void Get(T& value)
    {
        if constexpr (HasTransferFunction<T, CopyReadVisitor>)
            value.Transfer(*this);
        else
            Bytes(&value, sizeof(T));
    }

    const BlockMemoryStream& m_Stream;
    unsigned m_Flags;
    int32_t m_Label;
    size_t m_Position = 0;
    bool m_Valid = true;
};

// The per-class entry points, by ClassID.
struct ReferenceTransferFunctions
{
    void (*remap)(Object& object, ReferenceRemapVisitor& visitor);
    void (*write)(Object& object, CopyWriteVisitor& visitor);
    void (*read)(Object& object, CopyReadVisitor& visitor);
};

void SetReferenceTransferFunctions(int32_t classID, const ReferenceTransferFunctions& functions);
// The functions of the class or of its nearest registered base; null when none is registered.
const ReferenceTransferFunctions* FindReferenceTransferFunctions(int32_t classID);

template<class T>
void RegisterReferenceTransfer()
{
    SetReferenceTransferFunctions(
        T::kClassID,
        ReferenceTransferFunctions{
            [](Object& o, ReferenceRemapVisitor& v) { static_cast<T&>(o).Transfer(v); },
            [](Object& o, CopyWriteVisitor& v) { static_cast<T&>(o).Transfer(v); },
            [](Object& o, CopyReadVisitor& v) { static_cast<T&>(o).Transfer(v); }});
}

struct ReferenceTransferRegistrar
{
    explicit ReferenceTransferRegistrar(void (*registerFunction)()) { registerFunction(); }
};

#define PALVO_REGISTER_REFERENCE_TRANSFER(Class) \
    static ReferenceTransferRegistrar s_ReferenceTransfer_##Class(&RegisterReferenceTransfer<Class>);

// Runs the object's Transfer function with the visitor; false when its class has none.
bool RemapObjectReferences(Object& object, ReferenceRemapVisitor& visitor);
bool WriteObjectFields(Object& object, CopyWriteVisitor& visitor);
bool ReadObjectFields(Object& object, CopyReadVisitor& visitor);
