/* A native plug-in for the tests: it prints what its entry functions receive and keeps the same
 * lines for the tests to read. It links nothing of the engine: the structures below are the
 * plug-in interface as docs/native-plugins.md describes it. */

#include <stdint.h>
#include <stdio.h>
#include <string.h>

typedef struct
{
    uint64_t high;
    uint64_t low;
} PluginGUID;

typedef struct
{
    void* (*GetInterface)(const PluginGUID* guid);
    void (*RegisterInterface)(const PluginGUID* guid, void* ptr);
} PluginRegistry;

typedef struct
{
    int32_t (*GetRenderer)(void);
    void (*RegisterDeviceEventCallback)(void (*callback)(int eventType));
    void (*UnregisterDeviceEventCallback)(void (*callback)(int eventType));
} GraphicsInterface;

static char s_Log[4096];

static void Say(const char* line)
{
    printf("%s\n", line);
    fflush(stdout);
    if (strlen(s_Log) + strlen(line) + 2 < sizeof(s_Log))
    {
        strcat(s_Log, line);
        strcat(s_Log, "\n");
    }
}

__attribute__((visibility("default"))) void PalvoPluginLoad(PluginRegistry* registry)
{
    static const PluginGUID kGraphics = {0x7CBA0A9CA4DDB544ull, 0x8C5AD4926EB17B11ull};
    const GraphicsInterface* graphics = registry != NULL ? (const GraphicsInterface*)registry->GetInterface(&kGraphics) : NULL;
    char line[128];
    if (graphics != NULL)
        snprintf(line, sizeof(line), "test plugin: loaded, graphics interface found, renderer %d", (int)graphics->GetRenderer());
    else
        snprintf(line, sizeof(line), "test plugin: loaded, no graphics interface");
    Say(line);
}

__attribute__((visibility("default"))) void PalvoPluginDeviceEvent(void* device, int32_t deviceType, int32_t eventType)
{
    (void)device;
    char line[128];
    snprintf(line, sizeof(line), "test plugin: device event %d, type %d", (int)eventType, (int)deviceType);
    Say(line);
}

__attribute__((visibility("default"))) void PalvoPluginRenderEvent(int32_t eventID)
{
    char line[128];
    snprintf(line, sizeof(line), "test plugin: render event %d", (int)eventID);
    Say(line);
}

/* What the entries received so far, one line each. */
__attribute__((visibility("default"))) const char* PalvoTestPluginLog(void)
{
    return s_Log;
}
