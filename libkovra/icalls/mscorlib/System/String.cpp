// String allocation and splitting.
#include <vector>

#include "KovraSet/InternalCalls.h"
#include "libkovra/icalls/ManagedText.h"
#include "libkovra/vm/Array.h"
#include "libkovra/vm/Exception.h"
#include "libkovra/vm/Runtime.h"
#include "libkovra/vm/String.h"

namespace kovra::icalls::mscorlib::System::String
{
    System_String* AllocateZeroed(int32_t length)
    {
        KovraString* s = vm::String::NewSize(length);
        for (int32_t i = 0; i < length; ++i) s->chars[i] = 0;
        return reinterpret_cast<System_String*>(s);
    }

    // Options bit 0 drops empty pieces. At most count pieces: the last holds the rest of the text.
    KovraArray* SplitAtSeparators(System_String* __this, KovraArray* separators, int32_t count, int32_t options)
    {
        const char16_t* text = CharsOf(__this);
        const int32_t length = __this->length;
        const char16_t* seps = separators ? reinterpret_cast<const char16_t*>(separators->elements) : nullptr;
        const uint32_t sepCount = separators ? separators->length : 0;
        const bool removeEmpty = options & 1;
        auto isSeparator = [&](char16_t c) {
            for (uint32_t i = 0; i < sepCount; ++i)
                if (seps[i] == c) return true;
            return false;
        };
        auto piece = [&](int32_t from, int32_t to) {
            return reinterpret_cast<KovraObject*>(vm::String::NewUtf16(text + from, to - from));
        };
        auto single = [&](KovraObject* s) {
            KovraArray* result = vm::Array::New(vm::g_CoreClasses.stringClass, 1);
            reinterpret_cast<KovraObject**>(result->elements)[0] = s;
            return result;
        };

        int32_t pieces = 1;
        if (count >= 2)
        {
            if (!removeEmpty)
            {
                if (length > 0)
                    for (int32_t i = 0; i < length && pieces < count; ++i)
                        if (isSeparator(text[i])) ++pieces;
            }
            else
            {
                pieces = 0;
                bool inRun = false;
                for (int32_t i = 0; i < length && pieces < count; ++i)
                {
                    const bool sep = isSeparator(text[i]);
                    if (!sep && !inRun) ++pieces;
                    inRun = !sep;
                }
                if (pieces == 0) return vm::Array::New(vm::g_CoreClasses.stringClass, 0);
            }
        }
        if (pieces <= 1)
        {
            if (removeEmpty && count != 1)
            {
                int32_t from = 0, to = length;
                while (from < to && isSeparator(text[from])) ++from;
                while (to > from && isSeparator(text[to - 1])) --to;
                return single(piece(from, to));
            }
            return single(reinterpret_cast<KovraObject*>(__this));
        }

        std::vector<std::pair<int32_t, int32_t>> ranges;
        int32_t start = 0;
        int32_t restFrom = length;
        for (int32_t i = 0; i < length; ++i)
        {
            if (!isSeparator(text[i])) continue;
            if (!removeEmpty || i > start) ranges.emplace_back(start, i);
            start = i + 1;
            if (int32_t(ranges.size()) == pieces - 1)
            {
                restFrom = start;
                break;
            }
        }
        if (int32_t(ranges.size()) == pieces - 1)
        {
            int32_t from = restFrom;
            int32_t to = length;
            if (removeEmpty)
            {
                while (from < to && isSeparator(text[from])) ++from;
                if (pieces < count)
                    while (to > from && isSeparator(text[to - 1])) --to;
            }
            ranges.emplace_back(from, to);
        }
        KovraArray* result = vm::Array::New(vm::g_CoreClasses.stringClass, int32_t(ranges.size()));
        for (size_t i = 0; i < ranges.size(); ++i)
            reinterpret_cast<KovraObject**>(result->elements)[i] = piece(ranges[i].first, ranges[i].second);
        return result;
    }

    void RedirectToCreateString(System_String*)
    {
        vm::Exception::RaiseUnsupportedCall("libkovra/icalls/mscorlib/System/String.cpp", 24, "String::RedirectToCreateString",
                                            "All String constructors should be redirected to String.CreateString.", vm::Exception::Reason::kQuoted);
    }
}
