#pragma once

// The six stream kinds that run every class's transfer function. A class describes its
// serialized fields once:
//
//     template<class TransferFunction> void Transfer(TransferFunction& transfer)
//     {
//         Super::Transfer(transfer);
//         transfer.SetVersion(4);
//         transfer.Transfer(m_Layer, "m_Layer");
//         transfer.Transfer(m_Name, "m_Name");      // strings are aligned to 4 by the stream
//     }
//
// What a transfer function may ask of its stream: Transfer(value, name[, metaFlags]),
// SetVersion(version), Align(), GetFlags() (the option word), IsVersionSmallerOrEqual(version)
// (only a reader of stored data answers true), IsReading() and IsByteSwapped() (a reader of data
// stored in the other byte order). The streams live in TransferStreams.h beside it.
class StreamedWriteTransfer;
class StreamedReadTransfer;
class RemapTransfer;
class TypeTreeTransfer;
class StreamedReadSwappedTransfer;
class CheckedReadTransfer;

// Bits of the option word every stream carries.
enum TransferOptionBits : unsigned
{
    kTransferSerializedFile = 0x1,
    kTransferUnnumberedMetaNodes = 0x20,  // type trees leave nodes with meta flag 0x1000 unnumbered
    kTransferSwapBytes = 0x200,           // the data is in the other byte order
    kTransferNoGameObjectLinks = 0x4000,
    kTransferThreadSafeReferences = 0x800000,
};

// Meta flag that marks fields hidden from the inspector and not copied with the object.
constexpr int kTransferMetaFlagsGameObjectLink = 65601;

// The per-stream entry points (Object slots 16-21) of a class that serializes fields: each runs
// the class's one Transfer function over its stream.
#define PALVO_DECLARE_TRANSFERS()                                                  \
public:                                                                            \
    void TransferStreamedWrite(StreamedWriteTransfer& stream) override;            \
    void TransferStreamedRead(StreamedReadTransfer& stream) override;              \
    void TransferRemap(RemapTransfer& stream) override;                            \
    void TransferTypeTree(TypeTreeTransfer& stream) override;                      \
    void TransferStreamedReadSwapped(StreamedReadSwappedTransfer& stream) override; \
    void TransferChecked(CheckedReadTransfer& stream) override;                    \
                                                                                   \
private:

#define PALVO_IMPLEMENT_TRANSFERS(Class)                                                              \
    void Class::TransferStreamedWrite(StreamedWriteTransfer& stream) { Transfer(stream); }             \
    void Class::TransferStreamedRead(StreamedReadTransfer& stream) { Transfer(stream); }               \
    void Class::TransferRemap(RemapTransfer& stream) { Transfer(stream); }                             \
    void Class::TransferTypeTree(TypeTreeTransfer& stream) { Transfer(stream); }                       \
    void Class::TransferStreamedReadSwapped(StreamedReadSwappedTransfer& stream) { Transfer(stream); } \
    void Class::TransferChecked(CheckedReadTransfer& stream) { Transfer(stream); }

#include "Runtime/BaseClasses/TransferStreams.h"
