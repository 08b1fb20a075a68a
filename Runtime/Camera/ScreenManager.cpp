#include "Runtime/Camera/ScreenManager.h"

namespace
{
ScreenManager* s_Screen;
ScreenManagerFactory s_Factory;
}

void SetScreenManagerFactory(ScreenManagerFactory factory)
{
    s_Factory = factory;
}

void CreateScreenManager()
{
    if (s_Screen == nullptr)
        s_Screen = s_Factory != nullptr ? s_Factory() : new ScreenManager(0, 0);
}

void DestroyScreenManager()
{
    delete s_Screen;
    s_Screen = nullptr;
}

ScreenManager* GetScreenManagerPtr()
{
    return s_Screen;
}

ScreenManager& GetScreenManager()
{
    return *s_Screen;
}
