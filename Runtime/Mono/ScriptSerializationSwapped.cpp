// The commands of the byte-swapped read of script fields: the streamed read's layout, with every
// number of two or more bytes stored in the other byte order. Strings and single bytes keep their
// order; a 32-bit colour keeps its four bytes as stored.
#include <cstring>
#include <string>

#include "Runtime/Mono/ScriptSerializationStreamedRead.h"

namespace
{
using ScriptStreamedRead::FieldAddress;
using ScriptStreamedRead::ReaderOf;

// The engine types' own swapped transfer reverses each number (a matrix arrives row by row and
// lands column by column; a 32-bit colour is reversed back).
template<class T>
void ReadValue(StreamedReadSwappedTransfer& reader, T& value)
{
    reader.Transfer(value, "data");
}

template<class T>
void ReadSingle(const FieldCommandArgs& args, FieldTransferContext& context)
{
    StreamedReadSwappedTransfer& reader = ReaderOf<StreamedReadSwappedTransfer>(context);
    T value{};
    ReadValue(reader, value);
    if (void* address = FieldAddress(args, context))
        std::memcpy(address, static_cast<const void*>(&value), sizeof(T));
    if constexpr (sizeof(T) < 4)
        reader.Align();
}

template<class T>
void ReadElements(const FieldCommandArgs& args, FieldTransferContext& context)
{
    auto readValues = [](auto& reader, auto& buffer)
    {
        for (auto& element : buffer)
            ReadValue(reader, element);
    };
    ScriptStreamedRead::ReadElements<StreamedReadSwappedTransfer, T>(args, context, readValues);
}
}  // namespace

#define PALVO_READ_SINGLE(T) &ReadSingle<T>
#define PALVO_READ_ELEMENTS(T) &ReadElements<T>
#define PALVO_READ_VALUE_CLASS(T) &ScriptStreamedRead::ReadValueClass<StreamedReadSwappedTransfer, T>
#define PALVO_READ_VALUE_CLASS_ELEMENTS(T) &ScriptStreamedRead::ReadValueClassElements<StreamedReadSwappedTransfer, T>

const ScriptStreamCommands kStreamedReadSwappedScriptCommands = {
    {PALVO_PLAIN_KINDS(PALVO_READ_SINGLE), &ScriptStreamedRead::ReadString<StreamedReadSwappedTransfer>, PALVO_VALUE_KINDS(PALVO_READ_SINGLE),
     PALVO_OBJECT_VALUE_KINDS(PALVO_READ_VALUE_CLASS), &ScriptStreamedRead::ReadObjectReference<StreamedReadSwappedTransfer>},
    {PALVO_PLAIN_KINDS(PALVO_READ_ELEMENTS), &ReadElements<std::string>, PALVO_VALUE_KINDS(PALVO_READ_ELEMENTS),
     PALVO_OBJECT_VALUE_KINDS(PALVO_READ_VALUE_CLASS_ELEMENTS), &ReadElements<ScriptInstanceIDElement>},
    &RunReadArrayCommand,
    &RunNestedClassCommand,
    &ScriptStreamedRead::ReadNestedElements<StreamedReadSwappedTransfer>,
};
