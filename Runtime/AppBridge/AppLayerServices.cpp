/*
 * Holds the process-wide tables of application-layer and movie functions, and opens the system
 * keyboard for scripts in two steps: constructing a record creates it and marks a show as pending,
 * and the next PalvoShowPendingKeyboard call shows it.
 */
#include "Runtime/AppBridge/AppLayerServices.h"
#include "Runtime/AppBridge/MovieServices.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/AppBridge/PlayerEntryPoints.h"

namespace
{
AppLayerServices s_Services;
bool s_KeyboardShowPending;

char* CopyText(const char* text)
{
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (length != 0)
        std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}
}

MovieServices& GetMovieServices()
{
    static MovieServices s_Movies;
    return s_Movies;
}

AppLayerServices& GetAppLayerServices()
{
    return s_Services;
}

TouchKeyboardRecord::TouchKeyboardRecord(int type, const char* initialText, bool autocorrect, bool multi, bool secureEntry, bool alertLook,
                                         const char* placeholder)
    : keyboardType(type), text(CopyText(initialText)), autocorrection(autocorrect), multiline(multi), secure(secureEntry), alert(alertLook)
{
    // Passes the record's own copy, so a null initial text arrives as an empty string.
    if (s_Services.keyboardCreate != nullptr)
        s_Services.keyboardCreate(type, autocorrect, multi, secureEntry, alertLook, text, placeholder != nullptr ? placeholder : "");
    s_KeyboardShowPending = true;
}

TouchKeyboardRecord::~TouchKeyboardRecord()
{
    std::free(text);
}

void PalvoShowPendingKeyboard()
{
    if (!s_KeyboardShowPending)
        return;
    // Cleared before the call, so a keyboard requested while showing stays pending for the next
    // repaint.
    s_KeyboardShowPending = false;
    if (s_Services.keyboardShow != nullptr)
        s_Services.keyboardShow();
}
