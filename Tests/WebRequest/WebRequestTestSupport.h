#pragma once

#include <string>

#include "Runtime/AssetBundles/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/Preload/PreloadManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/WebRequest/AssetBundleStreamDownload.h"
#include "Runtime/WebRequest/WWW.h"
#include "Runtime/WebRequest/iPhoneWWW.h"
#include "Tests/AssetBundles/AssetBundleStreamTestSupport.h"
#include "Tests/Common/WaitFor.h"
#include "Tests/WebRequest/LoopbackHttpServer.h"

// Downloads against a server on 127.0.0.1, driven frame by frame as the player loop does.
class WebRequestTest : public AssetBundleStreamTest
{
protected:
    // Runs frames (web polling, then the preload manager) until the condition holds.
    template<class Condition>
    bool RunFrames(Condition done)
    {
        for (int frame = 0; frame < 30000 && !done(); ++frame)
        {
            PollWebRequests();
            GetPreloadManager().UpdatePreloading();
            Thread::Sleep(0.001);
        }
        return done();
    }

    // Runs frames until the download is done and any bundle operation it queued has finished.
    void Finish(WWW& www)
    {
        EXPECT_TRUE(RunFrames([&] {
            if (!www.IsDone())
                return false;
            AssetBundleStreamDownload* download = www.GetAssetBundleDownload();
            return download == nullptr || download->HasFailed() || download->GetOperation()->IsDone();
        }));
    }

    static AssetBundle* BundleOf(WWW& www)
    {
        AssetBundleStreamDownload* download = www.GetAssetBundleDownload();
        return download != nullptr ? download->GetOperation()->GetAssetBundle() : nullptr;
    }
    static int32_t ResultOf(WWW& www)
    {
        AssetBundleStreamDownload* download = www.GetAssetBundleDownload();
        return download != nullptr ? download->GetOperation()->GetResult() : -1;
    }
};
