/*
 * Turns what a managed call throws into plain strings that a test can compare, and makes managed
 * strings for arguments. RaisedBy runs the call and, on a managed exception, fills a Raised using
 * MessageOf; RaisedText flattens that to one line.
 */
#pragma once
// What a managed call raised, and managed strings made from test text.
#include <functional>
#include <string>

#include "KovraSet/Layouts.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/EmbeddingApi.h"
#include "libkovra/vm/Exception.h"

inline System_String* Str(const char* text)
{
    return reinterpret_cast<System_String*>(ScriptingStringNew(text));
}

inline std::string MessageOf(const KovraExceptionWrapper& wrapper)
{
    KovraString* message = kovra::vm::Exception::GetMessage(wrapper.exception());
    // A null message gives a placeholder, so it can be told from an empty one.
    return message != nullptr ? kovra::utils::ConvertUtf16ToUtf8(message->chars) : "<none>";
}

struct Raised
{
    std::string className;  // empty: nothing was raised
    std::string message;

    // "ClassName: message", or "" when nothing was raised.
    std::string Text() const
    {
        if (className.empty())
            return "";
        std::string text = className;
        text += ": ";
        text += message;
        return text;
    }
};

inline Raised RaisedBy(const std::function<void()>& call)
{
    // Only managed exceptions are caught; any other C++ exception passes on to the caller.
    try
    {
        call();
    }
    catch (const KovraExceptionWrapper& wrapper)
    {
        return Raised{kovra_name_of_class(kovra_class_of_object(wrapper.exception())), MessageOf(wrapper)};
    }
    return Raised{};
}

// RaisedBy(call).Text().
inline std::string RaisedText(const std::function<void()>& call)
{
    return RaisedBy(call).Text();
}
