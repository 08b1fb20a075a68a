#pragma once

#include <cstdint>

#include "Platform/Physics3D/PhysicsKit.h"

// The stream cooked meshes are written into and read from: either a buffer of its own that grows
// as it is written, or a caller's bytes it only reads. Reads stop at the bytes there are: the
// written length of its own buffer, the size of a wrapped one.
class MemoryStream final : public physx::PxOutputStream, public physx::PxInputData
{
public:
    // With a buffer: wraps `size` bytes of it (not owned). With null: owns `size` bytes of capacity.
    MemoryStream(uint8_t* buffer, uint32_t size);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    physx::PxU32 write(const void* src, physx::PxU32 count) override;
    physx::PxU32 read(void* dest, physx::PxU32 count) override;
    physx::PxU32 getLength() const override { return ReadableEnd(); }
    physx::PxU32 tell() const override { return m_ReadPosition; }

    const uint8_t* GetData() const { return m_Buffer; }
    uint32_t GetWrittenLength() const { return m_WrittenLength; }
    uint32_t GetCapacity() const { return m_Capacity; }
    uint32_t GetReadPosition() const { return m_ReadPosition; }

private:
    uint32_t ReadableEnd() const { return m_OwnsBuffer ? m_WrittenLength : m_Capacity; }

    uint8_t* m_Buffer;
    bool m_OwnsBuffer;
    uint32_t m_ReadPosition = 0;
    uint32_t m_WrittenLength = 0;
    uint32_t m_Capacity;
};
